// The project reader on any bytes: no crash, bounded time and memory, and a
// project that reads back as itself once written.
#include "model/projectfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorlin;
    const ProjectReadResult r =
        ParseProjectDocument(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!r.ok)
        return 0;
    const QByteArray once = SerializeProject(r.project);
    const ProjectReadResult again = ParseProjectDocument(once);
    if (!again.ok || SerializeProject(again.project) != once)
        std::abort(); // read -> save -> read -> save must be a fixed point
    return 0;
}

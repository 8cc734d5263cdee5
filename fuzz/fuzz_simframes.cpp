// The virtual controller's serial frame parser on any byte stream: wake-ups,
// headers and data frames cut by its state, answers queued, no crash.
#include "fuzzsupport.h"

#include "sim/faultplan.h"
#include "sim/serialsession.h"
#include "sim/simconfig.h"
#include "sim/simoutput.h"
#include "sim/virtualcontroller.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    quorlin::fuzz::InitGui(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorlin;
    SimConfig config;
    config.outDir = fuzz::ScratchFolder();
    SimOutput output;
    QString error;
    if (!output.open(config.outDir, error))
        return 0;
    VirtualController controller(config, output);
    FaultPlan faults(config);
    SerialSession session(config, controller, faults);
    // Fed in two pieces: the parser must not depend on how reads cut the stream.
    const QByteArray bytes = fuzz::Bytes(data, size);
    const qsizetype half = bytes.size() / 2;
    session.feed(bytes.left(half), 0);
    session.feed(bytes.mid(half), 1);
    return 0;
}

// What the sender makes of a controller's answers: the parameter block it
// reads back and the discovery result lines it takes into a screen.
#include "comm/comsenddata.h"
#include "comm/discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorlin;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto card = DecodeParamBlock(bytes)) {
        // A block decoded from the wire encodes back without fault.
        BuildParamBlock(*card);
    }
    TScrSendParam send;
    const QString line = QString::fromUtf8(bytes);
    TakeDiscoveryResult(send, line, true);
    TakeDiscoveryResult(send, line, false);
    return 0;
}

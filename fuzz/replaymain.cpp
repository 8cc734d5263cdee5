// Runs fuzz targets over files instead of under libFuzzer, in the normal test
// build: CTest replays each target's seeds and the inputs of past findings,
// so that a fault once found stays fixed.
//
//   quorlin-fuzz-replay NAME FOLDER...
//
// Every regular file in the folders (names starting with a dot left out) is
// one input. A missing folder counts as empty; no input at all is an error,
// so that a misspelt path cannot pass.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#define QUORLIN_REPLAY_TARGET(name)                                                                \
    extern "C" int QuorlinReplay_##name##_TestOneInput(const std::uint8_t*, std::size_t);          \
    extern "C" int QuorlinReplay_##name##_Initialize(int*, char***) __attribute__((weak));
#include "replaytargets.inc"
#undef QUORLIN_REPLAY_TARGET

namespace {

struct Target {
    const char* name;
    int (*run)(const std::uint8_t*, std::size_t);
    int (*initialize)(int*, char***);
};

#define QUORLIN_REPLAY_TARGET(name)                                                                \
    {#name, QuorlinReplay_##name##_TestOneInput, QuorlinReplay_##name##_Initialize},
const Target kTargets[] = {
#include "replaytargets.inc"
};
#undef QUORLIN_REPLAY_TARGET

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s NAME FOLDER...\n", argv[0]);
        return 2;
    }
    const Target* target = nullptr;
    for (const Target& t : kTargets)
        if (std::strcmp(t.name, argv[1]) == 0)
            target = &t;
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
        return 2;
    }
    QStringList inputs;
    for (int i = 2; i < argc; ++i) {
        const QDir folder(QString::fromLocal8Bit(argv[i]));
        for (const QFileInfo& f : folder.entryInfoList(QDir::Files, QDir::Name))
            inputs << f.filePath();
    }
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "no inputs for %s\n", target->name);
        return 2;
    }
    // libFuzzer's own arguments: the program name alone.
    int fuzzArgc = 1;
    char** fuzzArgv = argv;
    if (target->initialize)
        target->initialize(&fuzzArgc, &fuzzArgv);
    for (const QString& path : inputs) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 2;
        }
        const QByteArray bytes = file.readAll();
        std::fprintf(stderr, "%s: %s (%lld bytes)\n", target->name, qPrintable(path),
                     static_cast<long long>(bytes.size()));
        target->run(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size()));
    }
    std::printf("%s: replayed %lld inputs\n", target->name, static_cast<long long>(inputs.size()));
    return 0;
}

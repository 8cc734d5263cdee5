#pragma once

// The main() of every benchmark program: the programs' own memory setting,
// the LED fonts before Qt reads the font configuration, a GUI application
// on the offscreen platform (text and pictures need one), then Google
// Benchmark.

#include "model/processmemory.h"
#include "render/fontmap.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace quorlin {

inline int RunBenchmarks(int argc, char** argv) {
    KeepFreedMemory();
    PrepareLedFonts();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace quorlin

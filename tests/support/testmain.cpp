#include "testmain.h"
#include "childprocess.h"

#include "render/fontmap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace quorlin::test {

namespace {

struct Registration {
    ApplicationFactory application = nullptr;
    unsigned needs = 0;
    std::function<void()> setUp;
};

// Filled by the program's one Program object during static initialisation.
Registration& Registered() {
    static Registration program;
    return program;
}

} // namespace

Program::Program(ApplicationFactory application, unsigned needs, std::function<void()> setUp) {
    Registered() = Registration{application, needs, std::move(setUp)};
}

std::unique_ptr<QCoreApplication> CoreApplication(int& argc, char** argv) {
    return std::make_unique<QCoreApplication>(argc, argv);
}

std::unique_ptr<QCoreApplication> GuiApplication(int& argc, char** argv) {
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace quorlin::test

int main(int argc, char** argv) {
    using namespace quorlin::test;
    const Registration& program = Registered();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // This process parsed its sanitizer options already; children that
    // inherit the environment get their own exit code on a report.
    const QProcessEnvironment child = ChildEnvironment();
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        qputenv(name, child.value(QLatin1String(name)).toLocal8Bit());
    // Per-user data that the code and the programs under test write (the
    // send journals) lands in a folder of this run, never in the user's own.
    const QTemporaryDir dataHome;
    if (dataHome.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    if (program.needs & kLedFonts)
        quorlin::PrepareLedFonts();
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (program.application)
        app = program.application(argc, argv);
    if (program.needs & kRequiredFonts) {
        QStringList missing;
        if (!quorlin::RequiredFontsPresent(&missing)) {
            std::fprintf(stderr, "missing fonts: %s\n",
                         qPrintable(missing.join(QStringLiteral(", "))));
            return 1;
        }
    }
    if (program.setUp)
        program.setUp();
    const int failed = RUN_ALL_TESTS();
    // A run of many cases that skipped some and failed none says so in its
    // exit code; one that failed a case fails, whatever else it skipped.
    if (failed == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return QUORLIN_TEST_SKIP_EXIT_CODE;
    return failed;
}

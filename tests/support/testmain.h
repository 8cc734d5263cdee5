#pragma once

#include <QCoreApplication>

#include <functional>
#include <memory>

// Every test program runs the one main() in testmain.cpp. A program that
// needs more than GoogleTest alone says so once, at namespace scope:
//
//   const quorlin::test::Program kProgram(quorlin::test::GuiApplication, quorlin::test::kLedFonts);
namespace quorlin::test {

using ApplicationFactory = std::unique_ptr<QCoreApplication> (*)(int& argc, char** argv);

std::unique_ptr<QCoreApplication> CoreApplication(int& argc, char** argv);
// On the offscreen platform unless QT_QPA_PLATFORM says otherwise.
std::unique_ptr<QCoreApplication> GuiApplication(int& argc, char** argv);
// Any other kind, QApplication for the widget tests: Application<QApplication>.
template <class App> std::unique_ptr<QCoreApplication> Application(int& argc, char** argv) {
    return std::make_unique<App>(argc, argv);
}

enum ProgramNeed : unsigned {
    kLedFonts = 1,      // PrepareLedFonts() before the application exists
    kRequiredFonts = 2, // stop with a message when a face of the font table is missing
};

class Program {
public:
    // `setUp` runs once the application exists, before the tests.
    explicit Program(ApplicationFactory application, unsigned needs = 0,
                     std::function<void()> setUp = {});
};

} // namespace quorlin::test

// A program that keeps a LibreOffice and ends without closing it, as a window
// that crashed or was killed would: test_tablepicture.cpp looks at what it
// leaves behind.
//   quorlin-office-child WORKBOOK OUTDIR kill|abort
// Converts WORKBOOK through an instance with the converter found beside the
// program, prints "GROUP PROFILE" of the kept LibreOffice, then waits on its
// standard input: to be killed, or to abort on the next line.

#include "render/officeconvert.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4 || (std::strcmp(argv[3], "kill") != 0 && std::strcmp(argv[3], "abort") != 0)) {
        std::fprintf(stderr, "usage: quorlin-office-child WORKBOOK OUTDIR kill|abort\n");
        return 64;
    }
    quorlin::OfficeInstance office;
    quorlin::OfficeOptions options;
    options.instance = &office;
    // What is looked at is the end of a kept LibreOffice, not its start: on a
    // loaded machine a LibreOffice that ended while it started is given
    // another try (each start has a profile of its own).
    quorlin::OfficeResult result;
    for (int attempt = 0; attempt < 3 && office.processGroup() <= 0; ++attempt)
        result = quorlin::ConvertToFlatOds(QString::fromLocal8Bit(argv[1]),
                                           QString::fromLocal8Bit(argv[2]), options);
    if (result.failure != quorlin::OfficeFailure::None || office.processGroup() <= 0) {
        std::fprintf(stderr, "no kept LibreOffice (failure %d, %d starts): %s\n",
                     int(result.failure), office.starts(), qPrintable(result.detail));
        return 1;
    }
    std::printf("%d %s\n", int(office.processGroup()), qPrintable(office.profileFolder()));
    std::fflush(stdout);
    // "abort" aborts on a line of input; "kill" is killed while it waits.
    // Should the test end first, the end of the input lets the instance close
    // as usual.
    for (int c; (c = std::getchar()) != EOF;)
        if (c == '\n' && std::strcmp(argv[3], "abort") == 0)
            std::abort();
    return 0;
}

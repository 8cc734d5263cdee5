/*
 * Helps tests run sanitized child programs. ChildEnvironment appends sanitizer options so that a
 * report ends the child with kSanitizerExitCode. The two Expect functions then tell that code, and
 * a death by signal, apart from ordinary exits, adding a gtest failure that shows the tail of
 * standard error.
 */
#include "childprocess.h"

#include <gtest/gtest.h>

namespace quorlin::test {

namespace {

// Later options win in the sanitizers' option parser, so appending is enough.
QString Extended(const QString& options, const QString& ours) {
    return options.isEmpty() ? ours : options + QLatin1Char(':') + ours;
}

} // namespace

QProcessEnvironment ChildEnvironment(QProcessEnvironment base) {
    const QString code = QString::number(kSanitizerExitCode);
    base.insert(QStringLiteral("ASAN_OPTIONS"),
                Extended(base.value(QStringLiteral("ASAN_OPTIONS")),
                         QStringLiteral("detect_leaks=0:abort_on_error=0:exitcode=") + code));
    base.insert(QStringLiteral("UBSAN_OPTIONS"),
                Extended(base.value(QStringLiteral("UBSAN_OPTIONS")),
                         QStringLiteral("print_stacktrace=1:halt_on_error=1:exitcode=") + code));
    return base;
}

bool ExpectNoSanitizerReport(const QProcess& process, const QString& what, const QByteArray& err) {
    // Any other ending, a crash included, passes here; crashes are ExpectNoCrash's to catch.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != kSanitizerExitCode)
        return true;
    // Only the last 8000 bytes of standard error are shown.
    ADD_FAILURE() << what.toStdString() << " exited with the sanitizers' exit code "
                  << kSanitizerExitCode << "\n"
                  << err.right(8000).toStdString();
    return false;
}

bool ExpectNoCrash(const QProcess& process, const QString& what, const QByteArray& err) {
    if (process.exitStatus() == QProcess::NormalExit)
        return true;
    ADD_FAILURE() << what.toStdString() << " did not end by itself (killed by a signal)\n"
                  << err.right(8000).toStdString();
    return false;
}

} // namespace quorlin::test

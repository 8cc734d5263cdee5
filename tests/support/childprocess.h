#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace quorlin::test {

// The exit code of a sanitized program whose AddressSanitizer or UBSan found
// an error. The programs under test exit 1 and 2 on refusals; a sanitizer
// report must never pass for one of them.
inline constexpr int kSanitizerExitCode = QUORLIN_SANITIZER_EXIT_CODE;

// `base` (by default this process's environment) with the sanitizers set up
// for a child: no leak check (Qt's caches), no abort, kSanitizerExitCode on a
// report. Options already present are kept unless they contradict these.
QProcessEnvironment
ChildEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

// Fails the running test when `process` ended with kSanitizerExitCode.
// `what` names the child in the failure, `err` is its standard error when the
// caller has read it. Returns false then.
bool ExpectNoSanitizerReport(const QProcess& process, const QString& what,
                             const QByteArray& err = {});

// Fails the running test when `process` did not end by itself (a signal
// killed it: an abort, a segmentation fault): a crash never reads as a
// refusal's exit code. Returns false then.
bool ExpectNoCrash(const QProcess& process, const QString& what, const QByteArray& err = {});

} // namespace quorlin::test

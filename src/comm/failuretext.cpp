/*
 * Turns a recorded communication failure into localized text, using one OwnLabel key per failure
 * kind, and appends that text to a status line. An empty failure yields empty text, and the line
 * is left unchanged.
 */
#include "failuretext.h"

#include "lang/ownlabels.h"

namespace quorlin {

QString DescribeFailure(const CommFailure& f, int language) {
    const auto L = [language](const char* key) { return OwnLabel(language, key); };
    QString text;
    switch (f.kind) {
    case FailureKind::None:
        return {};
    case FailureKind::Cancelled:
        return L("comm.cancelled");
    case FailureKind::NoAnswer:
        text = L("comm.noAnswer").arg(f.peer).arg(f.waitMs);
        break;
    case FailureKind::AnswerLength:
        // A one-byte answer has its own wording, without the received count.
        text = f.got == 1 ? L("comm.answerOneByte").arg(f.expected)
                          : L("comm.answerLength").arg(f.got).arg(f.expected);
        break;
    case FailureKind::WrongAnswer:
        text = L("comm.wrongAnswer").arg(f.peer);
        break;
    case FailureKind::PortVanished:
        text = L("comm.portVanished").arg(f.peer);
        break;
    case FailureKind::PortOpen:
        return L("comm.portFailed").arg(f.peer);
    case FailureKind::Bind:
        return L("comm.bindFailed").arg(f.peer);
    case FailureKind::SendFailed:
        text = L("comm.sendFailed").arg(f.peer);
        break;
    case FailureKind::UsbWrite:
        return L("comm.usbWrite");
    case FailureKind::JournalBusy:
        return L("journal.busy");
    }
    // Only the kinds that break out of the switch can get the frame suffix, and only when frame is
    // positive. Kinds that return early, such as Bind or PortOpen, never mention a frame.
    return f.frame > 0 ? L("comm.atFrame").arg(text).arg(f.frame) : text;
}

QString WithReason(const QString& line, const CommFailure& f, int language) {
    const QString reason = DescribeFailure(f, language);
    return reason.isEmpty() ? line
                            : OwnLabel(language, "comm.lineWithReason").arg(line.trimmed(), reason);
}

} // namespace quorlin

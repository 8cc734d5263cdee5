/*
 * Chooses a fault for each answered message and supplies random bytes for garbage answers.
 */
#include "faultplan.h"

namespace quorlin {

FaultPlan::Action FaultPlan::next() {
    // Counted before any check, so the first message is 1; a constant silent setting outranks the
    // per-message lists, then wrong, then garbage.
    ++count_;
    if (config_.silent || config_.silentAt.contains(count_))
        return Action::Silent;
    if (config_.wrongAt.contains(count_))
        return Action::Wrong;
    if (config_.garbageAt.contains(count_))
        return Action::Garbage;
    return Action::Answer;
}

QByteArray FaultPlan::garbage(int size) {
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(random_.bounded(256));
    return bytes;
}

QString FaultPlan::actionName(Action action) {
    switch (action) {
    case Action::Answer:
        return QStringLiteral("answer");
    case Action::Silent:
        return QStringLiteral("silent");
    case Action::Wrong:
        return QStringLiteral("wrong");
    case Action::Garbage:
        return QStringLiteral("garbage");
    }
    return {};
}

} // namespace quorlin

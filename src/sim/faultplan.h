#pragma once

#include "simconfig.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace quorlin {

// Decides, message by message, whether an answer goes out as it should.
// Messages are counted from 1 over both links together.
class FaultPlan {
public:
    enum class Action { Answer, Silent, Wrong, Garbage };

    explicit FaultPlan(const SimConfig& config) : config_(config) {}

    Action next();
    int count() const { return count_; }
    QByteArray garbage(int size);
    static QString actionName(Action action);

private:
    const SimConfig& config_;
    int count_ = 0;
    // Fixed seed: a failing test run can be repeated byte for byte.
    QRandomGenerator random_{20090307u};
};

} // namespace quorlin

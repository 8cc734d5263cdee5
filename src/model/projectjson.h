#pragma once

#include "scrparamunit.h"

#include <QJsonObject>

namespace quorlin {

// The whole project as JSON, every field under the name the project file uses;
// for inspection from the command line and in tests.
QJsonObject ProjectToJson(const TProject& project);

} // namespace quorlin

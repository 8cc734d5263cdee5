#pragma once

#include "scrparamunit.h"

#include "lang/labeltables.h"

#include <QString>
#include <QStringList>

namespace quorlin {

// The number at the end of a name: every non-digit resets the accumulator, so
// "Page12" gives 12 and a name ending in a letter gives 0.
int TrailingNumber(const QString& name);
// Type word + one more than the largest trailing number among the siblings.
QString NextName(const QString& word, const QStringList& siblingNames);

// Send parameters of a new screen: serial line, "192.168.0.198", local port
// 11024, COM1, 38400 baud, address 1, brightness 16.
TScrSendParam NewScreenSendParam();
// Card parameters of a new screen whose group is width x height.
TScrCardParam NewScreenCardParam(int width, int height);
// A whole new screen named `name`.
TScrParam NewScreen(const QString& name, int groupWidth, int groupHeight);

// Resets the card-type library to the built-in entries when it holds 4 or
// fewer; names come from LanCardTypeStr of the current language.
void InitCardTypes(TCardLibrary& library, const LabelTables& labels);

} // namespace quorlin

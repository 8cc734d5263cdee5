#pragma once

#include <QString>

#include <functional>

namespace quorlin {

struct Session;

// The layout chooser's page: a page from template `t` (0..15) after the
// current page of the current group, made current. Template 15 also gets its
// running border, a row of asterisks in each of the four strips circling
// the centre area, in the default font and colour of a new text. False
// (nothing changed) as AddPageWithTemplate refuses: no current group, the
// page limit (`refusal` gets the message) or a bad template.
// `borderText`, when given, makes the text of a strip of `count` asterisks.
bool AddTemplatePage(Session& s, int t, QString* refusal = nullptr,
                     const std::function<QString(const Session&, int count)>& borderText = {});

} // namespace quorlin

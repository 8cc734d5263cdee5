#pragma once

#include "lang/captionkey.h"

class QWidget;

namespace quorlin {

class LabelTables;

// The caption key of the window's control `control` (a menu item, a tool bar
// button, an entry of the clock menu): the undo label of its command.
CaptionKey WindowCaption(const char* control);

// The main window's own captions (menus, tool bar, clock menu) and the tool
// tips of the tool bar and of the fields whose unit or place is not plain
// from their caption, in the current language.
void ApplyWindowCaptions(QWidget* window, const LabelTables& labels, int language);

} // namespace quorlin

#pragma once

class QWidget;

namespace quorlin {

class LabelTables;

// The main window's own captions (menus, tool bar, clock menu) and the tool
// tips of the tool bar and of the fields whose unit or place is not plain
// from their caption, in the current language.
void ApplyWindowCaptions(QWidget* window, const LabelTables& labels, int language);

} // namespace quorlin

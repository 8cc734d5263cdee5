#pragma once

#include <QString>

namespace quorlin {

// The window's look: panels and tool bar in RGB(247, 244, 206), the preview
// black. Every colour that text is drawn on is set here together with the
// text colour, so the window reads the same under a dark or a light theme.
QString SkinStyleSheet();

} // namespace quorlin

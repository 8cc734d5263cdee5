#pragma once

#include <QString>

class QTextDocument;

namespace quorlin {

// The document as RTF in the form Windows rich-edit controls write on a
// Simplified Chinese system (\ansicpg936), ASCII only: Chinese faces are
// declared \fcharset134 and their text is written as GBK \'hh escapes, every
// other character that is not ASCII as \uN with a '?' fallback. Per character:
// font, size in half points, bold, italic, underline, colour and highlight;
// per paragraph: alignment. Every paragraph, the last one too, ends with \par.
// An unset size is taken from the document's default font; an unset face is
// written as a font entry with an empty name.
//
// ReadRtf gives the same document back, and writing that again gives the same
// bytes.
QString WriteRtf(const QTextDocument& doc);

} // namespace quorlin

#pragma once

#include <QString>

class QTextDocument;

namespace quorlin {

// Replaces the content of `doc` with the rich text `rtf`: the RTF that
// WriteRtf produces and the RTF of Windows rich-edit controls, which projects
// made on Windows carry. `rtf` holds the RTF bytes one per character (ASCII
// with \'hh escapes); any other character stands for itself.
//
// Every character gets its font family (when the font table names one), point
// size, weight, italic, underline, and its colour and highlight when set; every
// paragraph its alignment. An empty paragraph also keeps, as its block char
// format, the format in force at its paragraph mark.
//
// Damaged RTF reads as far as it makes sense and never fails. Returns false
// when `rtf` is not RTF at all (does not start with "{\rtf"): it is then read
// as plain text, one paragraph per line.
bool ReadRtf(const QString& rtf, QTextDocument* doc);

} // namespace quorlin

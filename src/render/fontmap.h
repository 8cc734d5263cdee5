#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace quorlin {

// Font names in projects are Windows face names ("宋体", "Times New Roman",
// "Terminal"). LedFont maps them onto the faces this system installs, in one
// table, so that the editor, the preview, the sender and the tests all draw the
// same pixels. Every LED font is drawn without antialiasing: the controller
// thresholds the picture, and grey fringes would turn into stray dots.

// Pixels of an em at 96 dots per inch, the resolution of every drawing surface
// (12 pt -> 16 px).
int LedPixelSize(qreal points);

// The font to draw `face` with at `points` (fractions come from RTF half points).
// "宋体" at a size that WenQuanYi Bitmap Song holds (12 to 16 px) uses that
// bitmap face; at other sizes, and when bold or italic (the bitmap face has no
// such styles), WenQuanYi Zen Hei Sharp. A face that is neither in the table
// nor one of the LED faces themselves is drawn with WenQuanYi Zen Hei Sharp:
// other outline faces drop strokes without antialiasing. Needs a
// QGuiApplication.
QFont LedFont(const QString& face, qreal points, bool bold, bool italic, bool underline);

// The rows one line of text in `font` takes on a sign, and where its
// baseline lies within them. A Chinese face fills a cell of its pixel size
// exactly, as the controllers' own dot-matrix fonts do (12 pt: 16 rows, two
// lines in 32), with every row of its ideographs inside the cell; the
// fonts' own line height (18 px for the 16-px Song) would cut a row off a
// 16-dot sign. Other faces keep their own height and ascent.
struct LedLineCell {
    int height = 0;
    int ascent = 0;
};
LedLineCell LineCellOf(const QFont& font);

// The Windows face names the table knows, in its order: the faces the text
// editor offers.
QStringList LedFontFaces();

// True when every face the table maps to is installed. `missing` receives
// "family (Debian package)" for each absent one. Needs a QGuiApplication.
bool RequiredFontsPresent(QStringList* missing);

// Call first thing in main(), before any QGuiApplication exists (quorlin,
// quorlin-cli, the test programs). Points fontconfig at a configuration that
// includes the system's and accepts WenQuanYi Bitmap Song even where the
// system rejects bitmap faces. Does nothing when FONTCONFIG_FILE is already set.
void PrepareLedFonts();

} // namespace quorlin

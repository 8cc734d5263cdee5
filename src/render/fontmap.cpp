#include "render/fontmap.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <array>

namespace quorlin {
namespace {

const QString kBitmapSong = QStringLiteral("WenQuanYi Bitmap Song");
const QString kZenHeiSharp = QStringLiteral("WenQuanYi Zen Hei Sharp");
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kSans = QStringLiteral("Liberation Sans");
const QString kMono = QStringLiteral("Liberation Mono");

// Pixel sizes of the bitmap strikes in xfonts-wqy (9, 10, 11 and 12 pt and 13 px).
constexpr int kBitmapSongMinPx = 12;
constexpr int kBitmapSongMaxPx = 16;
// Cells beyond this are measured by the face's own metrics.
constexpr int kMaxMeasuredCell = 256;

// How a Windows face is drawn here.
enum class Kind {
    Song,   // bitmap Song where a strike exists, else the sharp outline Hei
    CjkHei, // sharp outline Hei at every size
    Serif,
    Sans,
    Mono,
    Installed, // one of the LED faces, named as it is installed
};

struct FaceEntry {
    const char16_t* face;
    Kind kind;
};

// The Song faces of Simplified and Traditional Windows, the other Chinese faces
// the font dialog offers there, and the Latin faces that come with every Windows.
// "Terminal" is a fixed-pitch console face.
constexpr std::array kFaces{
    FaceEntry{u"宋体", Kind::Song},          FaceEntry{u"新宋体", Kind::Song},
    FaceEntry{u"SimSun", Kind::Song},        FaceEntry{u"NSimSun", Kind::Song},
    FaceEntry{u"細明體", Kind::Song},        FaceEntry{u"新細明體", Kind::Song},
    FaceEntry{u"MingLiU", Kind::Song},       FaceEntry{u"PMingLiU", Kind::Song},
    FaceEntry{u"黑体", Kind::CjkHei},        FaceEntry{u"SimHei", Kind::CjkHei},
    FaceEntry{u"微软雅黑", Kind::CjkHei},    FaceEntry{u"Microsoft YaHei", Kind::CjkHei},
    FaceEntry{u"楷体", Kind::CjkHei},        FaceEntry{u"楷体_GB2312", Kind::CjkHei},
    FaceEntry{u"KaiTi", Kind::CjkHei},       FaceEntry{u"仿宋", Kind::CjkHei},
    FaceEntry{u"仿宋_GB2312", Kind::CjkHei}, FaceEntry{u"FangSong", Kind::CjkHei},
    FaceEntry{u"標楷體", Kind::CjkHei},      FaceEntry{u"Times New Roman", Kind::Serif},
    FaceEntry{u"Arial", Kind::Sans},         FaceEntry{u"Courier New", Kind::Mono},
    FaceEntry{u"Terminal", Kind::Mono},
};

struct RequiredFamily {
    const QString& family;
    const char* package;
};

const std::array kRequired{
    RequiredFamily{kBitmapSong, "xfonts-wqy"},   RequiredFamily{kZenHeiSharp, "fonts-wqy-zenhei"},
    RequiredFamily{kSerif, "fonts-liberation2"}, RequiredFamily{kSans, "fonts-liberation2"},
    RequiredFamily{kMono, "fonts-liberation2"},
};

QString FaceName(const QString& face) {
    // Windows lists vertical variants of the Chinese faces as "@宋体".
    QString name = face.trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    return name;
}

// A face the table does not know is drawn with the LED face of that name if
// it is one, else with the sharp Hei face, which holds both Latin and
// Chinese. Other installed faces (LibreOffice's outline Asian default among
// them) lose strokes when drawn without antialiasing at sign sizes.
Kind KindOf(const QString& name) {
    if (name.isEmpty())
        return Kind::Song;
    for (const FaceEntry& e : kFaces) {
        if (name.compare(QString::fromUtf16(e.face), Qt::CaseInsensitive) == 0)
            return e.kind;
    }
    for (const RequiredFamily& r : kRequired) {
        if (name.compare(r.family, Qt::CaseInsensitive) == 0)
            return r.family == kBitmapSong ? Kind::Song : Kind::Installed;
    }
    return Kind::CjkHei;
}

QString FamilyOf(Kind kind, const QString& name, int px, bool bold, bool italic) {
    switch (kind) {
    case Kind::Song:
        // The bitmap strikes have neither bold nor italic; the outline face
        // draws those synthetically.
        if (px >= kBitmapSongMinPx && px <= kBitmapSongMaxPx && !bold && !italic)
            return kBitmapSong;
        return kZenHeiSharp;
    case Kind::CjkHei:
        return kZenHeiSharp;
    case Kind::Serif:
        return kSerif;
    case Kind::Sans:
        return kSans;
    case Kind::Mono:
        return kMono;
    case Kind::Installed:
        return name;
    }
    return kZenHeiSharp;
}

const char kFontsConf[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">fonts.conf</include>
  <selectfont>
    <acceptfont>
      <pattern><patelt name="family"><string>WenQuanYi Bitmap Song</string></patelt></pattern>
    </acceptfont>
  </selectfont>
</fontconfig>
)";

} // namespace

int LedPixelSize(qreal points) {
    // Beyond any sign, and small enough that a glyph cache stays bounded.
    return std::clamp(qRound(points * 96.0 / 72.0), 1, 4096);
}

QFont LedFont(const QString& face, qreal points, bool bold, bool italic, bool underline) {
    const int px = LedPixelSize(points);
    const QString name = FaceName(face);
    const QString family = FamilyOf(KindOf(name), name, px, bold, italic);

    QFont font;
    // Characters the face lacks come from the Hei face rather than from
    // whatever fontconfig would pick.
    QStringList families{family};
    if (family != kZenHeiSharp)
        families.append(kZenHeiSharp);
    font.setFamilies(families);
    font.setPixelSize(px);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(family == kBitmapSong
                              ? QFont::StyleStrategy(QFont::PreferBitmap | QFont::NoAntialias)
                              : QFont::NoAntialias);
    return font;
}

LedLineCell LineCellOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const QStringList families = font.families();
    const int px = font.pixelSize();
    if (families.isEmpty() ||
        (families.first() != kBitmapSong && families.first() != kZenHeiSharp) || px <= 0 ||
        px > kMaxMeasuredCell)
        return {metrics.height(), metrics.ascent()};
    // The ink of the ideographs, measured as drawn: the faces' own boxes
    // are not exact for their bitmap strikes.
    const int margin = px;
    QImage probe(px * 8 + 2 * margin, px + 2 * margin, QImage::Format_RGB32);
    probe.fill(Qt::black);
    {
        QPainter painter(&probe);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(margin, margin + px), QStringLiteral("国欢迎光临龍鬱"));
    }
    int top = probe.height(), bottom = -1;
    for (int y = 0; y < probe.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        for (int x = 0; x < probe.width(); ++x)
            if (qGray(row[x]) >= 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                break;
            }
    }
    if (bottom < 0)
        return {metrics.height(), metrics.ascent()};
    // Relative to the baseline.
    top -= margin + px;
    bottom -= margin + px;
    const int ink = bottom - top + 1;
    // The ideographs end on the cell's last row; one taller than the cell
    // (no face here has one) is centred.
    const int ascent = ink <= px ? px - 1 - bottom : -top - (ink - px) / 2;
    return {px, ascent};
}

QStringList LedFontFaces() {
    QStringList faces;
    for (const FaceEntry& e : kFaces)
        faces << QString::fromUtf16(e.face);
    return faces;
}

bool RequiredFontsPresent(QStringList* missing) {
    const QStringList families = QFontDatabase::families();
    bool all = true;
    for (const RequiredFamily& r : kRequired) {
        if (families.contains(r.family))
            continue;
        all = false;
        if (missing)
            missing->append(r.family + QStringLiteral(" (") + QLatin1String(r.package) +
                            QLatin1Char(')'));
    }
    return all;
}

void PrepareLedFonts() {
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return;
    // Kept until the process ends; fontconfig may read the file again whenever
    // it rescans its configuration.
    static QTemporaryFile conf;
    conf.setFileTemplate(QDir::tempPath() + QStringLiteral("/quorlin-fonts-XXXXXX.conf"));
    if (!conf.open())
        return;
    const qint64 size = static_cast<qint64>(sizeof kFontsConf) - 1;
    if (conf.write(kFontsConf, size) != size || !conf.flush())
        return;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf.fileName()));
}

} // namespace quorlin

/*
 * Applies a scripted edit to one item in two stages. Check validates the request against the
 * item's type and turns its numbers and files into a CheckedRequest without touching the project.
 * EditText or EditPicture then feed those values through the same panel operations the editors
 * use. ApplyItemEditRequest works on a copy of the item, which replaces the original only after
 * every check has passed, and then moves the session cursor onto the item.
 */
#include "itemedit.h"

#include "pictureitemops.h"
#include "textitemops.h"

#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "render/picturerender.h"
#include "render/rendercontext.h"
#include "render/rtfreader.h"
#include "render/rtfwriter.h"
#include "render/tabletopicture.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quorlin {
namespace {

constexpr int kLastOfferedEffect = 21;

// A whole number within [low, high], or nothing.
std::optional<int> NumberIn(const QString& text, int low, int high) {
    bool ok = false;
    // Trimmed before parsing, so " 7 " gives 7, while "3.5" or "7x" fail toInt and give nothing,
    // as does any value outside the bounds.
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

QString Own(const Session& s, const char* key) {
    return OwnLabel(s.Language, key);
}

// The checked request: numbers parsed and files read, ready to be written.
struct CheckedRequest {
    // Filled either from the RTF file or from the text turned into rich text by
    // PlainTextInItemFormat; Check refuses requests that set both, so only one source writes it.
    std::optional<QString> rtf;
    std::optional<QString> picture;
    std::optional<QString> table; // the workbook, with its picture in tableSavestr
    QString tableSavestr;
    QString tableNotice; // the parts of the table left out
    // Set only for options present in the request that passed their range check; the edit
    // functions fall back to the item's own value when unset.
    std::optional<int> effect;
    std::optional<int> speed;
    std::optional<int> stay;
};

// Returns an empty string when the request is accepted and `out` is filled, otherwise the first
// refusal found: type conflicts first, then number parsing, then file reads. On refusal `out` may
// be partly written, but the caller discards it.
QString Check(const Session& s, const TItemParam& item, const ItemEditRequest& r,
              CheckedRequest* out) {
    if (r.text && r.rtfFile)
        return Own(s, "cli.textAndRtf");
    if ((r.text || r.rtfFile) && item.ItemType != 1)
        return Own(s, "cli.notText");
    if ((r.picture || r.table) && item.ItemType != 2)
        return Own(s, "cli.notPicture");
    if (r.picture && r.table)
        return Own(s, "table.pictureAndTable");
    // One row per numeric option: the text to parse, where the parsed value goes, the option name
    // and its inclusive bounds, so all three share one parse and one message.
    const struct {
        const std::optional<QString>& value;
        std::optional<int>* target;
        const char* name;
        int low;
        int high;
    } numbers[] = {{r.effect, &out->effect, "--effect", 0, kLastOfferedEffect},
                   {r.speed, &out->speed, "--speed", 1, 16},
                   {r.stay, &out->stay, "--stay", 0, 255}};
    for (const auto& n : numbers) {
        if (!n.value)
            continue;
        *n.target = NumberIn(*n.value, n.low, n.high);
        // The message receives name, low, high and the rejected text in that order, e.g. --speed
        // 20 gives "--speed", 1, 16, "20".
        if (!*n.target)
            return Own(s, "cli.badValue")
                .arg(QLatin1String(n.name))
                .arg(n.low)
                .arg(n.high)
                .arg(*n.value);
    }
    if (r.rtfFile) {
        QFile f(*r.rtfFile);
        if (!f.open(QIODevice::ReadOnly))
            return Own(s, "cli.cannotRead").arg(*r.rtfFile);
        // RTF is 7-bit text with escapes: one character per byte.
        const QString rtf = QString::fromLatin1(f.readAll());
        // A file without the RTF header is refused, so another kind of text never becomes the
        // item's text.
        if (!rtf.startsWith(QLatin1String("{\\rtf")))
            return Own(s, "cli.notRtf").arg(*r.rtfFile);
        out->rtf = rtf;
    }
    if (r.text)
        out->rtf = PlainTextInItemFormat(s, item.text, *r.text);
    if (r.picture) {
        // Made absolute because the project stores this path, which must not depend on the
        // command's working directory.
        const QString path = QFileInfo(*r.picture).absoluteFilePath();
        if (!QFileInfo(path).isFile())
            return Own(s, "cli.cannotRead").arg(*r.picture);
        // Decided by the content, as the renderer decides.
        if (PictureFileFormat(path).isEmpty())
            return Own(s, "cli.notPictureFile").arg(*r.picture);
        // The project stores the name; the ending tells animations apart.
        out->picture = path;
    }
    if (r.table) {
        // LibreOffice runs here, before anything of the item changes.
        const QString path = QFileInfo(*r.table).absoluteFilePath();
        // A drawTable callback in the request takes precedence. The picture is drawn here, during
        // checking, so a failed drawing refuses the request before any item field changes.
        const TablePicture picture = r.drawTable ? r.drawTable(path) : MakeTablePicture(path);
        if (picture.failure != TableFailure::None)
            return TableFailureText(picture, path, s.Language);
        out->table = path;
        out->tableSavestr = picture.savestr;
        // Computed again on success so that the caller can be told which rows and columns the
        // picture left out.
        out->tableNotice = TableFailureText(picture, path, s.Language);
    }
    return {};
}

// Fills text panel values from the item, replacing only what the request set, and lets
// ApplyTextEditsToItem write them back. The running border flag always comes from the item's
// ShowMode.
void EditText(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
              const TItemScrParam& a, TItemParam& item, const CheckedRequest& c) {
    TextPanelValues v;
    v.text = c.rtf.value_or(item.text);
    v.Horizontal = item.Horizontal;
    v.Vertical = item.Vertical;
    v.Effect = c.effect.value_or(EffectOf(item.ShowMode));
    v.RunningBorder = RunningBorderOf(item.ShowMode);
    v.ShowSpeed = QString::number(c.speed.value_or(item.ShowSpeed));
    v.ShowTime = QString::number(c.stay.value_or(item.ShowTime));
    v.scrx = QString::number(item.scrx);
    v.scry = QString::number(item.scry);
    v.OneLine = item.OneLine != 0;
    v.PicContinue = item.PicContinue != 0;
    v.MengWenShuPai = item.MengWenShuPai != 0;
    v.backColor = item.backColor;
    v.currimg = item.currimg;
    ApplyTextEditsToItem(ctx, g, p, a, item, v);
}

void EditPicture(const RenderContext& ctx, const TGroupParam& g, const TPageParam& p,
                 const TItemScrParam& a, TItemParam& item, const CheckedRequest& c) {
    PicturePanelState panel;
    panel.FileBox = item.text;
    panel.Horizontal = item.Horizontal;
    panel.Vertical = item.Vertical;
    panel.RunningBorder = RunningBorderOf(item.ShowMode);
    panel.SpeedText = QString::number(item.ShowSpeed);
    panel.StayTimeText = QString::number(item.ShowTime);
    panel.SelectedFrame = item.currimg;
    // For GIF items this loads the frame list, frame times and gamma, and also replaces the
    // stay-time box with the selected frame's time, which is why the request's stay is applied
    // only afterwards.
    if (!item.GifFrameStr.isEmpty())
        ShowGifItemInPanel(ctx, item, panel);
    const int effect = c.effect.value_or(EffectOf(item.ShowMode));
    // ApplyPictureEdits looks the effect up again by its label text; without a label table the
    // text stays empty and the effect becomes 0.
    panel.EffectText = ctx.labels ? ctx.labels->Text(Lan::LanShowModeStr, effect) : QString();
    if (c.speed)
        panel.SpeedText = QString::number(*c.speed);
    if (c.stay)
        panel.StayTimeText = QString::number(*c.stay);
    if (c.picture)
        ChoosePicture(ctx, g, p, a, item, panel, *c.picture);
    else if (c.table)
        ChoosePicture(ctx, g, p, a, item, panel, *c.table, [&c](TItemParam& it, const QString&) {
            it.savestr = c.tableSavestr;
            return true;
        });
    else
        ApplyPictureEdits(ctx, g, p, a, item, panel);
}

} // namespace

// Takes the character and block formats from the first character of the item's rich text, or
// builds a default character format when there is no readable text. Each line of `plain` is then
// written as one paragraph in those formats.
QString PlainTextInItemFormat(const Session& s, const QString& itemRtf, const QString& plain) {
    QTextDocument old;
    QTextCharFormat chars;
    QTextBlockFormat block;
    if (!itemRtf.isEmpty() && ReadRtf(itemRtf, &old) && !old.isEmpty()) {
        QTextCursor first(&old);
        // Selecting the first character makes charFormat report that character's format rather
        // than the format at the document start.
        first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        chars = first.charFormat();
        block = old.begin().blockFormat();
    } else {
        chars.setFontFamilies({s.labels.Text(Lan::LanShowMessageStr0, 14)});
        chars.setFontPointSize(DigitsToInt(s.labels.Text(Lan::LanShowMessageStr0, 15)));
        // The colour value has red in the low byte: the fallback 0x00FFFF splits into red 255,
        // green 255, blue 0.
        const std::uint32_t bgr = s.labels.TextColorValues.value(3, 0x00FFFF);
        chars.setForeground(QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    }
    QTextDocument doc;
    QTextCursor c(&doc);
    c.setBlockFormat(block);
    c.setBlockCharFormat(chars);
    // Carriage returns are dropped so Windows line ends split the same way: "a\r\nb" gives two
    // paragraphs, and empty text gives one empty paragraph.
    const QStringList lines = QString(plain).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first line goes into the document's initial block, formatted above; each later line
        // opens a new block with the same formats.
        if (i > 0)
            c.insertBlock(block, chars);
        c.insertText(lines[i], chars);
    }
    return WriteRtf(doc);
}

QString ApplyItemEditRequest(Session& s, const ItemAddress& at, const ItemEditRequest& request,
                             QString* notice) {
    const TProject& pr = s.project;
    // Messages give 1-based numbers next to the count, so group index 3 with 2 groups is reported
    // as 4 of 2.
    if (at.group < 0 || at.group >= pr.groups.size())
        return Own(s, "cli.noGroup").arg(at.group + 1).arg(pr.groups.size());
    const TGroupParam& g = pr.groups[at.group];
    if (at.page < 0 || at.page >= g.pages.size())
        return Own(s, "cli.noPage").arg(at.page + 1).arg(g.pages.size());
    const TPageParam& p = g.pages[at.page];
    if (at.area < 0 || at.area >= p.areas.size())
        return Own(s, "cli.noArea").arg(at.area + 1).arg(p.areas.size());
    const TItemScrParam& a = p.areas[at.area];
    if (at.item < 0 || at.item >= a.items.size())
        return Own(s, "cli.noItem").arg(at.item + 1).arg(a.items.size());
    // drawTable alone does not count as an edit.
    if (!request.text && !request.rtfFile && !request.picture && !request.table &&
        !request.effect && !request.speed && !request.stay)
        return Own(s, "cli.nothingToEdit");

    CheckedRequest checked;
    // Check runs against the stored item, so file reads and table drawing finish before the copy
    // below is made.
    if (QString refusal = Check(s, a.items[at.item], request, &checked); !refusal.isEmpty())
        return refusal;

    // Written into a copy of the item, which replaces the original at the end.
    TItemParam item = a.items[at.item];
    const RenderContext ctx = RenderContextOf(s);
    if (item.ItemType == 1)
        EditText(ctx, g, p, a, item, checked);
    else if (item.ItemType == 2)
        EditPicture(ctx, g, p, a, item, checked);
    else if (checked.effect || checked.speed || checked.stay) {
        // Other item types take only effect, speed and stay, since Check refused text or picture
        // for them; the running border bit survives an effect change.
        if (checked.effect)
            item.ShowMode = ComposeShowMode(*checked.effect, RunningBorderOf(item.ShowMode));
        item.ShowSpeed = checked.speed.value_or(item.ShowSpeed);
        item.ShowTime = checked.stay.value_or(item.ShowTime);
    }
    // This single assignment is the only write to the project.
    s.project.groups[at.group].pages[at.page].areas[at.area].items[at.item] = std::move(item);
    s.cursor.SelKind = SelItem;
    s.cursor.CurGroup = at.group;
    s.cursor.CurPage = at.page;
    s.cursor.CurArea = at.area;
    s.cursor.CurItem = at.item;
    s.cursor.CurClock = -1;
    s.Modified = true;
    // Written only on acceptance; it stays empty when no table was given.
    if (notice)
        *notice = checked.tableNotice;
    return {};
}

} // namespace quorlin

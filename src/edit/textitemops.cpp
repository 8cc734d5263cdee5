/*
 * Maps the alignment and effect boxes to item values and writes the text panel into a text item,
 * recounting its sub-pages by rendering it. It also keeps long texts from re-rendering on every
 * key stroke. ApplyTextEdits checks the cursor, hands the item to ApplyTextEditsToItem, then
 * clears the pending mark and raises Modified.
 */
#include "textitemops.h"

#include "render/textrender.h"

#include "lang/genformfun.h"
#include "model/limits.h"

#include <QTextDocument>

#include <algorithm>

namespace quorlin {

int AlignmentBoxIndex(Qt::Alignment alignment) {
    // Centre is tested first and right before left, so AlignRight gives 2 and a justified
    // paragraph gives 1.
    if (alignment & Qt::AlignHCenter)
        return 0;
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        return 2;
    if (alignment & (Qt::AlignLeft | Qt::AlignLeading))
        return 1;
    // A paragraph without an alignment of its own is a left one.
    return 1;
}

Qt::Alignment AlignmentOfBox(int index) {
    if (index == 1)
        return Qt::AlignLeft;
    if (index == 2)
        return Qt::AlignRight;
    // Any other index, -1 included, means centre.
    return Qt::AlignHCenter;
}

int EffectIndexOfText(const LabelTables& labels, const QString& effectText) {
    return IndexOfString(effectText, labels.Table(Lan::LanShowModeStr), 0);
}

TextApplyResult ApplyTextEditsToItem(const RenderContext& ctx, const TGroupParam& g,
                                     const TPageParam& p, const TItemScrParam& a, TItemParam& item,
                                     const TextPanelValues& v) {
    TextApplyResult r;
    item.text = v.text;
    item.Horizontal = v.Horizontal;
    item.Vertical = v.Vertical;
    // An unselected effect box (-1) is stored as effect 0.
    item.ShowMode = ComposeShowMode(std::max(0, v.Effect), v.RunningBorder);
    // The speed wraps at 256, so "300" is stored as 44.
    if (const auto speed = ParseInt32(DigitsOnly(v.ShowSpeed)))
        item.ShowSpeed = *speed % 256;
    r.ShowTime = DigitsOnly(v.ShowTime);
    if (const auto stay = ParseInt32(r.ShowTime))
        item.ShowTime = *stay;
    if (const auto sx = ParseInt32(LeadingSignedInteger(v.scrx)))
        item.scrx = *sx;
    if (const auto sy = ParseInt32(LeadingSignedInteger(v.scry)))
        item.scry = *sy;
    item.OneLine = v.OneLine ? 1 : 0;
    r.ContinueEnabled = v.OneLine;
    item.PicContinue = v.PicContinue ? 1 : 0;
    item.MengWenShuPai = v.MengWenShuPai ? 1 : 0;
    item.backColor = v.backColor;
    item.currimg = v.currimg;

    QImage scratch;
    const int n = RenderTextItem(ctx, g, p, a, item, -2, &scratch);
    if (n > 0) {
        // Sub-pages beyond the documented limit are not kept: no file could
        // carry their count.
        item.txtPageCount = std::min(n, kMaxFrames) - 1;
        // A render of 3 sub-pages gives txtPageCount 2, and a selected sub-page 5 becomes 2.
        item.currimg = std::clamp(item.currimg, 0, item.txtPageCount);
    }
    r.PageCount = item.txtPageCount + 1;
    r.currimg = item.currimg;
    r.applied = true;
    return r;
}

TextApplyResult ApplyTextEdits(Session& s, const RenderContext& ctx, const TextPanelValues& v,
                               PendingText* pending) {
    // Below item level the result has applied false and nothing changes.
    if (s.cursor.SelKind < SelItem)
        return {};
    TGroupParam* g = s.CurrentGroup();
    TPageParam* p = s.CurrentPage();
    TItemScrParam* a = s.CurrentArea();
    TItemParam* item = s.CurrentItem();
    if (!g || !p || !a || !item || item->ItemType != 1)
        return {};
    TextApplyResult r = ApplyTextEditsToItem(ctx, *g, *p, *a, *item, v);
    if (pending)
        pending->Clear();
    s.Modified = true;
    return r;
}

bool PendingText::TextChanged(int plainTextLength) {
    if (plainTextLength > kApplyAtOnceMax) {
        // Only a long text sets the mark; a short one leaves an earlier mark in place for the next
        // apply to clear.
        pending_ = true;
        return false;
    }
    return true;
}

bool PendingText::TextChanged(const QTextDocument& doc) {
    return TextChanged(PlainTextLength(doc));
}

// Two paragraphs "ab" and "cd" give characterCount 6 and blockCount 2, so 6 - 1 + 2 - 1 = 6, the
// length of "ab" CR LF "cd"; an empty document gives 0.
int PlainTextLength(const QTextDocument& doc) {
    // characterCount() holds one separator per paragraph, the last one too.
    return std::max(0, doc.characterCount() - 1 + doc.blockCount() - 1);
}

TextCheckStates ToggleVerticalWriting(bool MengWenShuPai, TextCheckStates current) {
    // Unticking re-enables single line only; the single-line tick and the continuous box stay as
    // they were.
    if (MengWenShuPai)
        return {false, false, false};
    current.OneLineEnabled = true;
    return current;
}

} // namespace quorlin

#pragma once

#include "render/itemstyle.h"
#include "render/rendercontext.h"

#include "model/scrparamunit.h"
#include "model/session.h"

#include <QString>

class QTextDocument;

namespace quorlin {

// The alignment box: 0 centre, 1 left, 2 right.
int AlignmentBoxIndex(Qt::Alignment alignment);
Qt::Alignment AlignmentOfBox(int index);

// Position of the effect box's text in the effect label list, the last match
// when it occurs twice; 0 when it is not there.
int EffectIndexOfText(const LabelTables& labels, const QString& effectText);

// What the text panel holds when it applies.
struct TextPanelValues {
    QString text; // the editor document as RTF
    int Horizontal = 0;
    int Vertical = 0;
    int Effect = 0; // position of the effect box's text in the effect label list
    bool RunningBorder = false;
    QString ShowSpeed;
    QString ShowTime;
    QString scrx;
    QString scry;
    bool OneLine = false;
    bool PicContinue = false;
    bool MengWenShuPai = false;
    int backColor = 0;
    int currimg = 0; // the sub-page selected in the list
};

// What the panel shows after an apply.
struct TextApplyResult {
    bool applied = false;
    QString ShowTime; // the stay-time box, rewritten with its digits
    bool ContinueEnabled = false;
    int PageCount = 0; // the sub-page list holds "1".."PageCount"
    int currimg = 0;   // and selects this entry
};

// Writes the panel into `item` and recounts its sub-pages (txtPageCount,
// currimg kept within them). `item` may be an item of `a`. A number too large
// for an integer leaves its field as it was.
TextApplyResult ApplyTextEditsToItem(const RenderContext& ctx, const TGroupParam& g,
                                     const TPageParam& p, const TItemScrParam& a, TItemParam& item,
                                     const TextPanelValues& v);

class PendingText;

// The text branch of ApplyItemEdits on the item under the cursor. Does
// nothing unless a group is selected, SelKind is at least SelItem and the item
// is a text item; otherwise applies, clears `pending` and sets Modified.
TextApplyResult ApplyTextEdits(Session& s, const RenderContext& ctx, const TextPanelValues& v,
                               PendingText* pending);

// Long texts are not re-rendered on every key stroke: while the text is longer
// than kApplyAtOnceMax characters a change only marks it pending, and it is
// applied when the editor loses the focus, when a send or export starts, or
// with the next apply of any kind.
class PendingText {
public:
    static constexpr int kApplyAtOnceMax = 199;

    // A change of the editor's text; true when it is to be applied now,
    // false when it was only marked.
    bool TextChanged(int plainTextLength);
    bool TextChanged(const QTextDocument& doc);
    bool Pending() const { return pending_; }
    void Clear() { pending_ = false; }

private:
    bool pending_ = false;
};

// Characters of the document's plain text as the layout counts them, a
// paragraph break being CR LF.
int PlainTextLength(const QTextDocument& doc);

// The check boxes "单行显示" (single line) and "连续效果" (continuous) after
// "蒙文竖排" (vertical writing) is ticked or unticked.
struct TextCheckStates {
    bool OneLine = false;
    bool OneLineEnabled = true;
    bool ContinueEnabled = false;
};
TextCheckStates ToggleVerticalWriting(bool MengWenShuPai, TextCheckStates current);

} // namespace quorlin

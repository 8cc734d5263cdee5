/*
 * Implements the editor panel for a text item: Fill copies the session's current item into the
 * controls, and each operator change runs ApplyItemEdits, which reads every control back into one
 * TextPanelValues and applies it through the ProjectEditor as a single edit step. The rich text
 * editor holds the item's text; the font, colour and alignment controls merge formats into it and
 * then apply the whole text again as RTF. The filling_ flag mutes the handlers while the panel
 * changes its own controls. pending_ tracks typed text that has not yet been committed; leaving
 * the editor commits it.
 */
#include "txtpagepanel.h"

#include "captions.h"
#include "contentdialogs.h"
#include "effectbox.h"
#include "panelkit.h"
#include "ui_txtpagepanel.h"

#include "edit/editorcontroller.h"
#include "edit/textitemops.h"
#include "lang/genformfun.h"
#include "model/session.h"
#include "render/fontmap.h"
#include "render/itemstyle.h"
#include "render/pictodata.h"
#include "render/rtfreader.h"
#include "render/rtfwriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorlin {
namespace {

// Value of the first screen's ScrColorSign that selects the larger colour table (entries 0 to 7)
// instead of entries 0 to 3.
constexpr int kFullColour = 2;
// Index the font colour box starts at, and falls back to when the caret's colour has no foreground
// or maps past the end of the box.
constexpr int kFontColourStart = 3;
// The colour chooser button shows only when ModelCode of the first screen's card mode is at least
// this value.
constexpr int kFreeColourModelCode = 0xC0;

// Back and font colour boxes share one index space; TextColor turns an index into the RGB value
// that the editor and the colour boxes use.
QColor ColourOf(int index) {
    return QColor::fromRgb(TextColor(index));
}

// The editor shows the item's back colour, whatever the window's skin says
// about editors: yellow text on white cannot be judged. The palette keeps
// the colour for the colour box; the editor's own style sheet draws it.
void ShowBackColour(QTextEdit* edit, int index) {
    const QColor colour = ColourOf(index);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, colour);
    edit->setPalette(pal);
    // The selector uses the editor's object name, so the rule affects only this editor;
    // colour.name() yields the #rrggbb form the style sheet needs.
    edit->setStyleSheet(QStringLiteral("QTextEdit#%1 { background-color: %2; }")
                            .arg(edit->objectName(), colour.name()));
}

// The group's first screen decides which colours the text may take.
const TScrParam* FirstScreen(const Session& s) {
    const TGroupParam* g = s.CurrentGroup();
    // Null when there is no group or the group has no screens; Fill then uses the small colour
    // table and hides the colour chooser.
    return g && g->ScrCount() > 0 ? &g->screens[0] : nullptr;
}

// The captions of the panel; the effect box's controls carry the panel's names.
constexpr CaptionRow kTxtPageCaptions[] = {
    {"Label18", Lan::LanLabelStr, 18},
    {"Label19", Lan::LanLabelStr, 19},
    {"Label20", Lan::LanLabelStr, 20},
    {"Label21", Lan::LanLabelStr, 21},
    {"Label22", Lan::LanLabelStr, 22},
    {"Label23", Lan::LanLabelStr, 23},
    {"Label24", Lan::LanLabelStr, 24},
    {"Label25", Lan::LanLabelStr, 25},
    {"Label77", Lan::LanLabelStr, 74},
    {"LabelScrX", Lan::LanLabelStr, 4},
    {"LabelScrY", Lan::LanLabelStr, 43},
    {"CmdTxtFont", Lan::LanButtonStr, 12},
    {"CmdTxtSetColor", Lan::LanButtonStr, 13},
    {"cmdTxtShow", Lan::LanButtonStr, 11},
    {"CheckBoxOneLine", Lan::LanCheckboxStr, 0},
    {"CheckBoxContinue", Lan::LanCheckboxStr, 1},
    {"CheckBoxtxtshowmode", Lan::LanLabelStr, 85},
    {"CheckBoxMengWen", Lan::LanLabelStr, 87},
    {"cmdTxtAlignLeft", Lan::lanTxtHeStr, 1},
    {"cmdTxtAlignCenter", Lan::lanTxtHeStr, 0},
    {"cmdTxtAlignRight", Lan::lanTxtHeStr, 2},
};

} // namespace

// pending_ and ui_ are owned by the panel; dialogs_ may be null, and the font and colour choosers
// then do nothing.
TxtPagePanel::TxtPagePanel(const Session& session, ProjectEditor& editor, ContentDialogs* dialogs,
                           QWidget* parent)
    : EditorPanel(parent), s_(session), editor_(editor), dialogs_(dialogs),
      pending_(std::make_unique<PendingText>()), ui_(std::make_unique<Ui::TxtPagePanel>()) {
    setObjectName(QStringLiteral("TxtPagePanel"));
    setAttribute(Qt::WA_StyledBackground);

    ui_->setupUi(this);
    // ApplyItemEdits later reads the show mode, running border, speed and stay time back through
    // effects_.
    effects_ = new EffectBox(
        {ui_->ComTxtShowMode, ui_->CheckBoxtxtshowmode, ui_->ComTxtShowSpeed, ui_->txtTxtShowTime},
        this);
    ui_->ComTxtFontName->addItems(LedFontFaces());
    // These are only suggestions: the size box's line edit takes any typed size, which
    // ComTxtFontSizeChange checks.
    for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        ui_->ComTxtFontSize->addItem(QString::number(size));
    // Left, centre, right, as the paragraph alignment box indexes 1, 0, 2.
    const struct {
        QToolButton* button;
        int index;
    } align[] = {
        {ui_->cmdTxtAlignLeft, 1}, {ui_->cmdTxtAlignCenter, 0}, {ui_->cmdTxtAlignRight, 2}};
    for (const auto& a : align) {
        const int index = a.index;
        // The index is copied into the lambda because the align array is local. setCurrentIndex
        // does not raise activated, so the click calls the box's handler itself.
        connect(a.button, &QToolButton::clicked, this, [this, index] {
            ui_->ComTxtHe->setCurrentIndex(index);
            ComTxtHeChange();
        });
    }
    // The filter sees the editor's FocusOut, which commits pending text (see eventFilter).
    ui_->txtPageContent->installEventFilter(this);

    connect(ui_->txtPageContent, &QTextEdit::textChanged, this, [this] { txtPageContentChange(); });
    connect(ui_->txtPageContent, &QTextEdit::cursorPositionChanged, this,
            [this] { TextSelectionChanged(); });
    // Lists report the operator's choices only (activated), never the
    // selections that filling the panel makes.
    connect(ui_->ComTxtHe, &QComboBox::activated, this, [this] { ComTxtHeChange(); });
    connect(ui_->ComTxtVer, &QComboBox::activated, this, [this] { ComTxtVerChange(); });
    connect(effects_, &EffectBox::effectChosen, this, [this] { ComTxtShowModeChange(); });
    connect(effects_, &EffectBox::speedChanged, this, [this] { ComTxtShowSpeedChange(); });
    connect(ui_->ComFontColor, &QComboBox::activated, this, [this] { ComFontColorChange(); });
    connect(ui_->ComBackColor, &QComboBox::activated, this, [this] { ComBackColorChange(); });
    connect(ui_->ComTxtFontName, &QComboBox::activated, this, [this] { ComTxtFontNameChange(); });
    connect(ui_->ComTxtFontSize, &QComboBox::activated, this, [this] { ComTxtFontSizeChange(); });
    // A typed size is committed on Return as well as when a size is picked from the list.
    connect(ui_->ComTxtFontSize->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { ComTxtFontSizeChange(); });
    connect(ui_->CmdTxtFont, &QPushButton::clicked, this, [this] { CmdTxtFontClick(); });
    connect(ui_->CmdTxtSetColor, &QPushButton::clicked, this, [this] { CmdTxtSetColorClick(); });
    connect(ui_->cmdTxtShow, &QPushButton::clicked, this, [this] { cmdTxtShowClick(); });
    connect(ui_->CheckBoxOneLine, &QCheckBox::clicked, this, [this] { CheckBoxOneLineMouseUp(); });
    connect(ui_->CheckBoxContinue, &QCheckBox::clicked, this,
            [this] { CheckBoxContinueMouseUp(); });
    connect(ui_->CheckBoxMengWen, &QCheckBox::clicked, this, [this] { CheckBoxMengWenMouseUp(); });
    connect(effects_, &EffectBox::runningBorderClicked, this,
            [this] { CheckBoxtxtshowmodeClick(); });
    connect(effects_, &EffectBox::stayEdited, this, [this] { txtTxtShowTimeKeyUp(); });
    connect(ui_->txtScrX, &QLineEdit::textEdited, this, [this] { txtScrXKeyUp(); });
    connect(ui_->txtScrY, &QLineEdit::textEdited, this, [this] { txtScrYKeyUp(); });
    connect(ui_->ListTxtPageBox, &QListWidget::itemClicked, this,
            [this] { ListTxtPageBoxClick(); });
    connect(ui_->ComTxtCurrPage, &QComboBox::activated, this, [this] { ComTxtCurrPageChange(); });
}

TxtPagePanel::~TxtPagePanel() = default;

// The two alignment boxes are refilled at their current index (clamped to 0 when empty). filling_
// is restored rather than cleared, so that a call made during a fill keeps its muting.
void TxtPagePanel::retranslate(const LabelTables& labels) {
    ApplyCaptionRows(this, labels, s_.Language, kTxtPageCaptions);
    const bool wasFilling = filling_;
    filling_ = true;
    RefillCombo(ui_->ComTxtHe, TableEntries(labels, Lan::lanTxtHeStr, 0, 2),
                std::max(0, ui_->ComTxtHe->currentIndex()));
    RefillCombo(ui_->ComTxtVer, TableEntries(labels, Lan::LanTxtVerStr, 0, 2),
                std::max(0, ui_->ComTxtVer->currentIndex()));
    effects_->retranslate(labels);
    filling_ = wasFilling;
}

// True only when the selection reaches item level and the current item is of type 1; every format
// handler checks this before touching the text.
bool TxtPagePanel::TextItemSelected() const {
    const TItemParam* item = s_.CurrentItem();
    return s_.cursor.SelKind >= SelItem && item && item->ItemType == 1;
}

// Change and Typed name the edit step after the control's caption; Typed builds the typed kind of
// step that text entry and format changes use.
EditStep TxtPagePanel::Change(const char* control, const char* field) const {
    return EditStep::Of(s_, CaptionOf(kTxtPageCaptions, control), field);
}

EditStep TxtPagePanel::Typed(const char* control, const char* field) const {
    return EditStep::Typed(s_, CaptionOf(kTxtPageCaptions, control), field);
}

// Returns at once without a current item, leaving the controls as they were. On a screen whose
// ScrColorSign is not kFullColour, both colour boxes get 4 entries, so kFontColourStart (3) is the
// last entry.
void TxtPagePanel::Fill() {
    const TItemParam* item = s_.CurrentItem();
    if (!item)
        return;
    filling_ = true;
    const LabelTables& labels = s_.labels;
    const TScrParam* first = FirstScreen(s_);
    const bool fullColour = first && first->CardParam.ScrColorSign == kFullColour;
    const QStringList colours = fullColour ? TableEntries(labels, Lan::LanColorStr2, 0, 7)
                                           : TableEntries(labels, Lan::LanColorStr, 0, 3);
    RefillCombo(ui_->ComBackColor, colours, 0);
    RefillCombo(ui_->ComFontColor, colours, kFontColourStart);
    SelectQuietly(ui_->ComTxtVer, item->Vertical);
    SelectQuietly(ui_->ComTxtHe, item->Horizontal);

    effects_->Show(labels, item->ShowMode, item->ShowSpeed, item->ShowTime);
    SelectQuietly(ui_->ComBackColor, item->backColor);
    // Only a placeholder: TextSelectionChanged at the end replaces it with the caret's colour.
    SelectQuietly(ui_->ComFontColor, kFontColourStart);
    ui_->txtScrX->setText(QString::number(item->scrx));
    ui_->txtScrY->setText(QString::number(item->scry));

    // Hidden as well when the group has no first screen.
    ui_->CmdTxtSetColor->setVisible(first && ModelCode(first->CardParam.ScrCardMode) >=
                                                 kFreeColourModelCode);

    // Continue is usable only with one-line mode, and one-line mode is locked while vertical
    // writing (MengWenShuPai) is on.
    ui_->CheckBoxOneLine->setChecked(item->OneLine >= 1);
    ui_->CheckBoxContinue->setEnabled(item->OneLine >= 1);
    ui_->CheckBoxContinue->setChecked(item->PicContinue >= 1);
    ui_->CheckBoxMengWen->setChecked(item->MengWenShuPai >= 1);
    ui_->CheckBoxOneLine->setEnabled(item->MengWenShuPai < 1);

    // The box shows txtPageCount + 1 pages; for example, a txtPageCount of 0 shows the single page
    // "1".
    ShowSubPages(item->txtPageCount + 1, item->currimg);

    QTextDocument* doc = ui_->txtPageContent->document();
    const QColor fontColour = ColourOf(ui_->ComFontColor->currentIndex());
    if (!item->text.isEmpty()) {
        // The text keeps every colour it holds: the font colour box only
        // shows the caret's colour (TextSelectionChanged below).
        ReadRtf(item->text, doc);
    } else {
        doc->clear();
        // An empty item starts with the face and point size read from entries 14 and 15 of the
        // LanShowMessageStr0 table, in the font colour chosen above.
        QFont font(labels.Text(Lan::LanShowMessageStr0, 14));
        font.setPointSize(DigitsToInt(labels.Text(Lan::LanShowMessageStr0, 15), 12));
        doc->setDefaultFont(font);
        QTextCharFormat f;
        f.setFontFamilies({labels.Text(Lan::LanShowMessageStr0, 14)});
        f.setFontPointSize(font.pointSizeF());
        f.setForeground(fontColour);
        ui_->txtPageContent->setCurrentCharFormat(f);
    }
    // Clearing the stacks stops the editor's own undo from reaching back into the previous item's
    // text.
    doc->clearUndoRedoStacks();
    ShowBackColour(ui_->txtPageContent, ui_->ComBackColor->currentIndex());
    // Freshly filled text is not an uncommitted edit, so a later focus-out commits nothing.
    pending_->Clear();
    filling_ = false;
    // Runs after filling_ is cleared, because TextSelectionChanged returns at once while filling.
    TextSelectionChanged();
}

// count is at least 1, and an out-of-range current selects the first page. For example, count 3
// with current 5 shows pages 1 to 3 with page 1 chosen. The list's signals are blocked so that
// refilling it does not raise a click.
void TxtPagePanel::ShowSubPages(int count, int current) {
    count = std::max(1, count);
    const QStringList pages = NumberEntries(1, count);
    const int selected = current >= 0 && current < count ? current : 0;
    RefillCombo(ui_->ComTxtCurrPage, pages, selected);
    const QSignalBlocker block(ui_->ListTxtPageBox);
    ui_->ListTxtPageBox->clear();
    ui_->ListTxtPageBox->addItems(pages);
    ui_->ListTxtPageBox->setCurrentRow(selected);
}

// Every control is read, not just the one that changed. Nothing happens while filling, without a
// group, or when no text item is selected; the max(0, …) calls turn an empty box's -1 into 0.
void TxtPagePanel::ApplyItemEdits(const EditStep& step) {
    if (filling_ || !s_.CurrentGroup() || !TextItemSelected())
        return;
    TextPanelValues v;
    v.text = WriteRtf(*ui_->txtPageContent->document());
    v.Horizontal = std::max(0, ui_->ComTxtHe->currentIndex());
    v.Vertical = std::max(0, ui_->ComTxtVer->currentIndex());
    v.Effect = EffectIndexOfText(s_.labels, effects_->effect()->currentText());
    v.RunningBorder = effects_->runningBorder()->isChecked();
    v.ShowSpeed = effects_->speed()->currentText();
    v.ShowTime = effects_->stay()->text();
    v.scrx = ui_->txtScrX->text();
    v.scry = ui_->txtScrY->text();
    v.OneLine = ui_->CheckBoxOneLine->isChecked();
    v.PicContinue = ui_->CheckBoxContinue->isChecked();
    v.MengWenShuPai = ui_->CheckBoxMengWen->isChecked();
    v.backColor = std::max(0, ui_->ComBackColor->currentIndex());
    v.currimg = std::max(0, ui_->ComTxtCurrPage->currentIndex());

    TextApplyResult r;
    editor_.Apply(step, [&](Session& s) {
        // The Apply callback always returns true; r carries ApplyTextEdits' result out so the
        // panel can show it afterwards.
        r = ApplyTextEdits(s, RenderContextOf(s), v, pending_.get());
        return true;
    });
    if (r.applied) {
        // The values that ApplyTextEdits returns are written back while muted. The stay time is
        // replaced only when it differs, so an unchanged edit keeps its caret.
        filling_ = true;
        if (effects_->stay()->text() != r.ShowTime)
            effects_->stay()->setText(r.ShowTime);
        ui_->CheckBoxContinue->setEnabled(r.ContinueEnabled);
        ShowSubPages(r.PageCount, r.currimg);
        filling_ = false;
    }
}

void TxtPagePanel::txtPageContentChange() {
    if (filling_)
        return;
    // A typed step is made only when pending_ reports that the document really changed.
    if (pending_->TextChanged(*ui_->txtPageContent->document()))
        ApplyItemEdits(Typed("Label18", "text"));
}

// Commits outstanding typed text as a change step; does nothing when nothing is pending.
void TxtPagePanel::txtPageContentExit() {
    if (pending_->Pending())
        ApplyItemEdits(Change("Label18", "text"));
}

void TxtPagePanel::ApplyPendingText() {
    txtPageContentExit();
}

bool TxtPagePanel::HasPendingText() const {
    return pending_->Pending();
}

bool TxtPagePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->txtPageContent && event->type() == QEvent::FocusOut)
        txtPageContentExit();
    // The base result is returned, so the editor still handles its own focus-out.
    return QWidget::eventFilter(watched, event);
}

// The format boxes follow the caret. Their signals are blocked, so following it never applies an
// edit.
void TxtPagePanel::TextSelectionChanged() {
    if (filling_)
        return;
    const QTextCursor cursor = ui_->txtPageContent->textCursor();
    const QTextCharFormat f = cursor.charFormat();
    const QSignalBlocker b1(ui_->ComFontColor), b2(ui_->ComBackColor), b3(ui_->ComTxtHe),
        b4(ui_->ComTxtFontName), b5(ui_->ComTxtFontSize);
    const int colour = f.hasProperty(QTextFormat::ForegroundBrush)
                           ? TextColorIndex(f.foreground().color().rgb(), kFontColourStart)
                           : kFontColourStart;
    // A colour index past the box's end, for example index 6 on a 4-entry box, shows
    // kFontColourStart instead.
    ui_->ComFontColor->setCurrentIndex(colour < ui_->ComFontColor->count() ? colour
                                                                           : kFontColourStart);
    // The back colour is read from the palette base that ShowBackColour set, not from the item.
    ui_->ComBackColor->setCurrentIndex(
        std::max(0, TextColorIndex(ui_->txtPageContent->palette().color(QPalette::Base).rgb(), 0)));
    ui_->ComTxtHe->setCurrentIndex(AlignmentBoxIndex(cursor.blockFormat().alignment()));
    const QString face = f.fontFamilies().toStringList().value(0);
    // A face that is not in the font list leaves the box as it was, and a size of 0 or less
    // (unset) leaves the size text alone.
    if (!face.isEmpty()) {
        const int at = ui_->ComTxtFontName->findText(face);
        if (at >= 0)
            ui_->ComTxtFontName->setCurrentIndex(at);
    }
    if (f.fontPointSize() > 0)
        ui_->ComTxtFontSize->setEditText(QString::number(f.fontPointSize()));
}

// The format carries only the properties that change sets and is merged into the selection, or
// into the caret's format when nothing is selected. Focus goes back to the editor so the operator
// can keep typing.
void TxtPagePanel::FormatSelection(const char* control,
                                   const std::function<void(QTextCharFormat&)>& change) {
    if (!TextItemSelected())
        return;
    QTextCharFormat f;
    change(f);
    const bool wasFilling = filling_;
    // The format change is one edit: the text change it raises is applied below.
    filling_ = true;
    ui_->txtPageContent->mergeCurrentCharFormat(f);
    filling_ = wasFilling;
    ui_->txtPageContent->setFocus();
    ApplyItemEdits(Typed(control, "text"));
}

void TxtPagePanel::ComFontColorChange() {
    const QColor colour = ColourOf(ui_->ComFontColor->currentIndex());
    FormatSelection("Label24", [&](QTextCharFormat& f) { f.setForeground(colour); });
}

// The back colour applies to the whole editor, not to the selection; ApplyItemEdits reads it from
// the box as backColor.
void TxtPagePanel::ComBackColorChange() {
    if (!TextItemSelected())
        return;
    ShowBackColour(ui_->txtPageContent, ui_->ComBackColor->currentIndex());
    ui_->txtPageContent->setFocus();
    ApplyItemEdits(Typed("Label25", "text"));
}

void TxtPagePanel::ComTxtFontNameChange() {
    const QString face = ui_->ComTxtFontName->currentText();
    FormatSelection("CmdTxtFont",
                    [&](QTextCharFormat& f) { f.setFontFamilies(QStringList{face}); });
}

void TxtPagePanel::ComTxtFontSizeChange() {
    bool ok = false;
    // Accepts 1 to 400 inclusive; for example "12.5" is applied, while "0", "500" or "abc" is
    // silently ignored.
    const double points = ui_->ComTxtFontSize->currentText().trimmed().toDouble(&ok);
    // Sizes are stored in half points; anything outside a sign's range is a typo.
    if (!ok || points < 1 || points > 400)
        return;
    FormatSelection("CmdTxtFont", [&](QTextCharFormat& f) { f.setFontPointSize(points); });
}

// The chooser starts from the caret's format, with 12 points when the size is unset; a cancelled
// chooser changes nothing.
void TxtPagePanel::CmdTxtFontClick() {
    if (!dialogs_ || !TextItemSelected())
        return;
    const QTextCharFormat current = ui_->txtPageContent->textCursor().charFormat();
    QFont initial(current.fontFamilies().toStringList().value(0));
    initial.setPointSizeF(current.fontPointSize() > 0 ? current.fontPointSize() : 12);
    // DemiBold or heavier counts as bold, and the chosen font is written back as plain Bold or
    // Normal.
    initial.setBold(current.fontWeight() >= QFont::DemiBold);
    initial.setItalic(current.fontItalic());
    initial.setUnderline(current.fontUnderline());
    const std::optional<QFont> chosen = dialogs_->ChooseFont(initial);
    if (!chosen)
        return;
    FormatSelection("CmdTxtFont", [&](QTextCharFormat& f) {
        f.setFontFamilies(QStringList{chosen->family()});
        f.setFontPointSize(chosen->pointSizeF() > 0 ? chosen->pointSizeF() : 12);
        f.setFontWeight(chosen->bold() ? QFont::Bold : QFont::Normal);
        f.setFontItalic(chosen->italic());
        f.setFontUnderline(chosen->underline());
    });
}

// Starts from the caret's foreground; a cancelled chooser changes nothing.
void TxtPagePanel::CmdTxtSetColorClick() {
    if (!dialogs_ || !TextItemSelected())
        return;
    const QTextCharFormat current = ui_->txtPageContent->textCursor().charFormat();
    const std::optional<QColor> chosen = dialogs_->ChooseColor(current.foreground().color());
    if (!chosen)
        return;
    // toRgb converts a colour given in another colour model, such as HSV, to RGB before it is
    // stored.
    const QColor colour = chosen->toRgb();
    FormatSelection("CmdTxtSetColor", [&](QTextCharFormat& f) { f.setForeground(colour); });
}

void TxtPagePanel::ComTxtHeChange() {
    // setAlignment changes the paragraphs under the cursor and raises textChanged, which is muted
    // so that the single typed step below records it.
    if (filling_ || !TextItemSelected())
        return;
    {
        const bool wasFilling = filling_;
        filling_ = true;
        ui_->txtPageContent->setAlignment(AlignmentOfBox(ui_->ComTxtHe->currentIndex()));
        filling_ = wasFilling;
    }
    ui_->txtPageContent->setFocus();
    ApplyItemEdits(Typed("Label19", "text"));
}

// The button stays disabled during the apply, so a second click cannot start another one. The step
// names no field.
void TxtPagePanel::cmdTxtShowClick() {
    ui_->cmdTxtShow->setEnabled(false);
    ApplyItemEdits(Change("cmdTxtShow"));
    ui_->cmdTxtShow->setEnabled(true);
}

void TxtPagePanel::ComTxtVerChange() {
    ApplyItemEdits(Change("Label20", "Vertical"));
}

void TxtPagePanel::ComTxtShowModeChange() {
    ApplyItemEdits(Change("Label21", "ShowMode"));
}

// Speed, stay time and position are typed steps; the modes and check boxes make change steps.
void TxtPagePanel::ComTxtShowSpeedChange() {
    ApplyItemEdits(Typed("Label22", "ShowSpeed"));
}

void TxtPagePanel::CheckBoxtxtshowmodeClick() {
    ApplyItemEdits(Change("CheckBoxtxtshowmode", "ShowMode"));
}

void TxtPagePanel::txtTxtShowTimeKeyUp() {
    ApplyItemEdits(Typed("Label23", "ShowTime"));
}

void TxtPagePanel::txtScrXKeyUp() {
    ApplyItemEdits(Typed("LabelScrX", "scrx"));
}

void TxtPagePanel::txtScrYKeyUp() {
    ApplyItemEdits(Typed("LabelScrY", "scry"));
}

// Keeps the rule that Fill uses: Continue is usable only while one-line mode is checked.
void TxtPagePanel::CheckBoxOneLineMouseUp() {
    ui_->CheckBoxContinue->setEnabled(ui_->CheckBoxOneLine->isChecked());
    ApplyItemEdits(Change("CheckBoxOneLine", "OneLine"));
}

void TxtPagePanel::CheckBoxContinueMouseUp() {
    ApplyItemEdits(Change("CheckBoxContinue", "PicContinue"));
}

// ToggleVerticalWriting derives the one-line check and the enable states from the new
// vertical-writing state. They are set before ApplyItemEdits reads the boxes.
void TxtPagePanel::CheckBoxMengWenMouseUp() {
    TextCheckStates states{ui_->CheckBoxOneLine->isChecked(), ui_->CheckBoxOneLine->isEnabled(),
                           ui_->CheckBoxContinue->isEnabled()};
    states = ToggleVerticalWriting(ui_->CheckBoxMengWen->isChecked(), states);
    ui_->CheckBoxOneLine->setChecked(states.OneLine);
    ui_->CheckBoxOneLine->setEnabled(states.OneLineEnabled);
    ui_->CheckBoxContinue->setEnabled(states.ContinueEnabled);
    ApplyItemEdits(Change("CheckBoxMengWen", "MengWenShuPai"));
}

// Clicks that leave no row chosen are ignored. The page box is set quietly because ApplyItemEdits
// reads currimg from it.
void TxtPagePanel::ListTxtPageBoxClick() {
    if (filling_ || ui_->ListTxtPageBox->currentRow() < 0)
        return;
    SelectQuietly(ui_->ComTxtCurrPage, ui_->ListTxtPageBox->currentRow());
    ApplyItemEdits(Change("Label77", "currimg"));
}

void TxtPagePanel::ComTxtCurrPageChange() {
    if (filling_)
        return;
    {
        // The list follows the box with its signals blocked, so no click handler runs a second
        // apply.
        const QSignalBlocker block(ui_->ListTxtPageBox);
        ui_->ListTxtPageBox->setCurrentRow(ui_->ComTxtCurrPage->currentIndex());
    }
    ApplyItemEdits(Change("Label77", "currimg"));
}

} // namespace quorlin

#include "txtpagepanel.h"

#include "contentdialogs.h"
#include "panelkit.h"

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

constexpr int kFullColour = 2;
constexpr int kFontColourStart = 3;
constexpr int kFreeColourModelCode = 0xC0;
// The effect lists offer entries 0..21; entry 22 is never offered.
constexpr int kLastOfferedEffect = 21;

QColor ColourOf(int index) {
    return QColor::fromRgb(TextColor(index));
}

// The group's first screen decides which colours the text may take.
const TScrParam* FirstScreen(Session& s) {
    TGroupParam* g = s.CurrentGroup();
    return g && g->ScrCount() > 0 ? &g->screens[0] : nullptr;
}

} // namespace

TxtPagePanel::TxtPagePanel(Session& session, ContentDialogs* dialogs, QWidget* parent)
    : QWidget(parent), s_(session), dialogs_(dialogs), pending_(std::make_unique<PendingText>()) {
    setObjectName(QStringLiteral("TxtPagePanel"));
    setAttribute(Qt::WA_StyledBackground);

    auto* columns = new QHBoxLayout(this);
    auto* editorColumn = new QVBoxLayout;
    auto* formatRow = new QHBoxLayout;
    ComTxtFontName_ = NamedCombo(this, "ComTxtFontName");
    ComTxtFontName_->addItems(LedFontFaces());
    ComTxtFontSize_ = NamedCombo(this, "ComTxtFontSize", true);
    for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        ComTxtFontSize_->addItem(QString::number(size));
    ComTxtFontSize_->setMaximumWidth(60);
    CmdTxtFont_ = NamedButton(this, "CmdTxtFont");
    formatRow->addWidget(ComTxtFontName_);
    formatRow->addWidget(ComTxtFontSize_);
    formatRow->addWidget(CmdTxtFont_);
    // Left, centre, right, as the paragraph alignment box indexes 1, 0, 2.
    const char* alignNames[3] = {"cmdTxtAlignLeft", "cmdTxtAlignCenter", "cmdTxtAlignRight"};
    const int alignIndex[3] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        alignButtons_[i] = new QToolButton(this);
        alignButtons_[i]->setObjectName(QLatin1String(alignNames[i]));
        const int index = alignIndex[i];
        connect(alignButtons_[i], &QToolButton::clicked, this, [this, index] {
            ComTxtHe_->setCurrentIndex(index);
            ComTxtHeChange();
        });
        formatRow->addWidget(alignButtons_[i]);
    }
    formatRow->addStretch(1);
    editorColumn->addLayout(formatRow);

    auto* colourRow = new QHBoxLayout;
    Label24_ = NamedLabel(this, "Label24");
    ComFontColor_ = NamedCombo(this, "ComFontColor");
    Label25_ = NamedLabel(this, "Label25");
    ComBackColor_ = NamedCombo(this, "ComBackColor");
    CmdTxtSetColor_ = NamedButton(this, "CmdTxtSetColor");
    colourRow->addWidget(Label24_);
    colourRow->addWidget(ComFontColor_);
    colourRow->addWidget(Label25_);
    colourRow->addWidget(ComBackColor_);
    colourRow->addWidget(CmdTxtSetColor_);
    colourRow->addStretch(1);
    editorColumn->addLayout(colourRow);

    Label18_ = NamedLabel(this, "Label18");
    editorColumn->addWidget(Label18_);
    txtPageContent_ = new QTextEdit(this);
    txtPageContent_->setObjectName(QStringLiteral("txtPageContent"));
    txtPageContent_->setAcceptRichText(true);
    txtPageContent_->setMinimumSize(420, 120);
    txtPageContent_->installEventFilter(this);
    editorColumn->addWidget(txtPageContent_, 1);
    columns->addLayout(editorColumn, 1);

    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](QLabel* label, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    Label19_ = NamedLabel(this, "Label19");
    ComTxtHe_ = NamedCombo(this, "ComTxtHe");
    addRow(Label19_, ComTxtHe_);
    Label20_ = NamedLabel(this, "Label20");
    ComTxtVer_ = NamedCombo(this, "ComTxtVer");
    addRow(Label20_, ComTxtVer_);
    Label21_ = NamedLabel(this, "Label21");
    ComTxtShowMode_ = NamedCombo(this, "ComTxtShowMode");
    CheckBoxtxtshowmode_ = NamedCheck(this, "CheckBoxtxtshowmode");
    addRow(Label21_, ComTxtShowMode_, CheckBoxtxtshowmode_);
    Label22_ = NamedLabel(this, "Label22");
    ComTxtShowSpeed_ = NamedCombo(this, "ComTxtShowSpeed", true);
    ComTxtShowSpeed_->addItems(NumberEntries(1, 16));
    ComTxtShowSpeed_->setCurrentIndex(5);
    addRow(Label22_, ComTxtShowSpeed_);
    Label23_ = NamedLabel(this, "Label23");
    txtTxtShowTime_ = NamedEdit(this, "txtTxtShowTime");
    txtTxtShowTime_->setText(QStringLiteral("6"));
    addRow(Label23_, txtTxtShowTime_);
    LabelScrX_ = NamedLabel(this, "LabelScrX");
    txtScrX_ = NamedEdit(this, "txtScrX");
    addRow(LabelScrX_, txtScrX_);
    LabelScrY_ = NamedLabel(this, "LabelScrY");
    txtScrY_ = NamedEdit(this, "txtScrY");
    addRow(LabelScrY_, txtScrY_);
    CheckBoxOneLine_ = NamedCheck(this, "CheckBoxOneLine");
    CheckBoxContinue_ = NamedCheck(this, "CheckBoxContinue");
    grid->addWidget(CheckBoxOneLine_, row, 0);
    grid->addWidget(CheckBoxContinue_, row++, 1);
    CheckBoxMengWen_ = NamedCheck(this, "CheckBoxMengWen");
    cmdTxtShow_ = NamedButton(this, "cmdTxtShow");
    grid->addWidget(CheckBoxMengWen_, row, 0);
    grid->addWidget(cmdTxtShow_, row++, 1);
    columns->addLayout(grid);

    auto* pagesColumn = new QVBoxLayout;
    Label77_ = NamedLabel(this, "Label77");
    ComTxtCurrPage_ = NamedCombo(this, "ComTxtCurrPage");
    ListTxtPageBox_ = new QListWidget(this);
    ListTxtPageBox_->setObjectName(QStringLiteral("ListTxtPageBox"));
    ListTxtPageBox_->setMaximumWidth(70);
    pagesColumn->addWidget(Label77_);
    pagesColumn->addWidget(ComTxtCurrPage_);
    pagesColumn->addWidget(ListTxtPageBox_, 1);
    columns->addLayout(pagesColumn);

    connect(txtPageContent_, &QTextEdit::textChanged, this, [this] { txtPageContentChange(); });
    connect(txtPageContent_, &QTextEdit::cursorPositionChanged, this,
            [this] { TextSelectionChanged(); });
    // Lists report the operator's choices only (activated), never the
    // selections that filling the panel makes.
    connect(ComTxtHe_, &QComboBox::activated, this, [this] { ComTxtHeChange(); });
    connect(ComTxtVer_, &QComboBox::activated, this, [this] { ComTxtVerChange(); });
    connect(ComTxtShowMode_, &QComboBox::activated, this, [this] { ComTxtShowModeChange(); });
    connect(ComTxtShowSpeed_, &QComboBox::activated, this, [this] { ComTxtShowSpeedChange(); });
    connect(ComTxtShowSpeed_->lineEdit(), &QLineEdit::textEdited, this,
            [this] { ComTxtShowSpeedChange(); });
    connect(ComFontColor_, &QComboBox::activated, this, [this] { ComFontColorChange(); });
    connect(ComBackColor_, &QComboBox::activated, this, [this] { ComBackColorChange(); });
    connect(ComTxtFontName_, &QComboBox::activated, this, [this] { ComTxtFontNameChange(); });
    connect(ComTxtFontSize_, &QComboBox::activated, this, [this] { ComTxtFontSizeChange(); });
    connect(ComTxtFontSize_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { ComTxtFontSizeChange(); });
    connect(CmdTxtFont_, &QPushButton::clicked, this, [this] { CmdTxtFontClick(); });
    connect(CmdTxtSetColor_, &QPushButton::clicked, this, [this] { CmdTxtSetColorClick(); });
    connect(cmdTxtShow_, &QPushButton::clicked, this, [this] { cmdTxtShowClick(); });
    connect(CheckBoxOneLine_, &QCheckBox::clicked, this, [this] { CheckBoxOneLineMouseUp(); });
    connect(CheckBoxContinue_, &QCheckBox::clicked, this, [this] { CheckBoxContinueMouseUp(); });
    connect(CheckBoxMengWen_, &QCheckBox::clicked, this, [this] { CheckBoxMengWenMouseUp(); });
    connect(CheckBoxtxtshowmode_, &QCheckBox::clicked, this,
            [this] { CheckBoxtxtshowmodeClick(); });
    connect(txtTxtShowTime_, &QLineEdit::textEdited, this, [this] { txtTxtShowTimeKeyUp(); });
    connect(txtScrX_, &QLineEdit::textEdited, this, [this] { txtScrXKeyUp(); });
    connect(txtScrY_, &QLineEdit::textEdited, this, [this] { txtScrYKeyUp(); });
    connect(ListTxtPageBox_, &QListWidget::itemClicked, this, [this] { ListTxtPageBoxClick(); });
    connect(ComTxtCurrPage_, &QComboBox::activated, this, [this] { ComTxtCurrPageChange(); });

    setMinimumSize(900, 230);
}

TxtPagePanel::~TxtPagePanel() = default;

void TxtPagePanel::retranslate(const LabelTables& labels) {
    const struct {
        QLabel* label;
        int entry;
    } captions[] = {{Label18_, 18}, {Label19_, 19},  {Label20_, 20},  {Label21_, 21},
                    {Label22_, 22}, {Label23_, 23},  {Label24_, 24},  {Label25_, 25},
                    {Label77_, 74}, {LabelScrX_, 4}, {LabelScrY_, 43}};
    for (const auto& c : captions)
        c.label->setText(labels.Text(Lan::LanLabelStr, c.entry));
    CmdTxtFont_->setText(labels.Text(Lan::LanButtonStr, 12));
    CmdTxtSetColor_->setText(labels.Text(Lan::LanButtonStr, 13));
    cmdTxtShow_->setText(labels.Text(Lan::LanButtonStr, 11));
    CheckBoxOneLine_->setText(labels.Text(Lan::LanCheckboxStr, 0));
    CheckBoxContinue_->setText(labels.Text(Lan::LanCheckboxStr, 1));
    CheckBoxtxtshowmode_->setText(labels.Text(Lan::LanLabelStr, 85));
    CheckBoxMengWen_->setText(labels.Text(Lan::LanLabelStr, 87));
    alignButtons_[0]->setText(labels.Text(Lan::lanTxtHeStr, 1));
    alignButtons_[1]->setText(labels.Text(Lan::lanTxtHeStr, 0));
    alignButtons_[2]->setText(labels.Text(Lan::lanTxtHeStr, 2));
    const bool wasFilling = filling_;
    filling_ = true;
    RefillCombo(ComTxtHe_, TableEntries(labels, Lan::lanTxtHeStr, 0, 2),
                std::max(0, ComTxtHe_->currentIndex()));
    RefillCombo(ComTxtVer_, TableEntries(labels, Lan::LanTxtVerStr, 0, 2),
                std::max(0, ComTxtVer_->currentIndex()));
    RefillCombo(ComTxtShowMode_, TableEntries(labels, Lan::LanShowModeStr, 0, kLastOfferedEffect),
                std::max(0, ComTxtShowMode_->currentIndex()));
    filling_ = wasFilling;
}

bool TxtPagePanel::TextItemSelected() const {
    Session& s = s_;
    const TItemParam* item = s.CurrentItem();
    return s.cursor.SelKind >= SelItem && item && item->ItemType == 1;
}

QString TxtPagePanel::Step(const QLabel* label) const {
    return StepName(label->text());
}

void TxtPagePanel::Fill() {
    TItemParam* item = s_.CurrentItem();
    if (!item)
        return;
    filling_ = true;
    const LabelTables& labels = s_.labels;
    const TScrParam* first = FirstScreen(s_);
    const bool fullColour = first && first->CardParam.ScrColorSign == kFullColour;
    const QStringList colours = fullColour ? TableEntries(labels, Lan::LanColorStr2, 0, 7)
                                           : TableEntries(labels, Lan::LanColorStr, 0, 3);
    RefillCombo(ComBackColor_, colours, 0);
    RefillCombo(ComFontColor_, colours, kFontColourStart);
    SelectQuietly(ComTxtVer_, item->Vertical);
    SelectQuietly(ComTxtHe_, item->Horizontal);

    const int effect = EffectOf(item->ShowMode);
    const QString effectText = labels.Text(Lan::LanShowModeStr, effect);
    SelectQuietly(ComTxtShowMode_, std::max(0, ComTxtShowMode_->findText(effectText)));
    CheckBoxtxtshowmode_->setChecked(RunningBorderOf(item->ShowMode));

    {
        const QSignalBlocker block(ComTxtShowSpeed_);
        ComTxtShowSpeed_->setEditText(QString::number(item->ShowSpeed));
    }
    txtTxtShowTime_->setText(QString::number(item->ShowTime));
    SelectQuietly(ComBackColor_, item->backColor);
    SelectQuietly(ComFontColor_, kFontColourStart);
    txtScrX_->setText(QString::number(item->scrx));
    txtScrY_->setText(QString::number(item->scry));

    CmdTxtSetColor_->setVisible(first &&
                                ModelCode(first->CardParam.ScrCardMode) >= kFreeColourModelCode);

    CheckBoxOneLine_->setChecked(item->OneLine >= 1);
    CheckBoxContinue_->setEnabled(item->OneLine >= 1);
    CheckBoxContinue_->setChecked(item->PicContinue >= 1);
    CheckBoxMengWen_->setChecked(item->MengWenShuPai >= 1);
    CheckBoxOneLine_->setEnabled(item->MengWenShuPai < 1);

    ShowSubPages(item->txtPageCount + 1, item->currimg);

    QTextDocument* doc = txtPageContent_->document();
    const QColor fontColour = ColourOf(ComFontColor_->currentIndex());
    if (!item->text.isEmpty()) {
        // The text keeps every colour it holds: the font colour box only
        // shows the caret's colour (TextSelectionChanged below).
        ReadRtf(item->text, doc);
    } else {
        doc->clear();
        QFont font(labels.Text(Lan::LanShowMessageStr0, 14));
        font.setPointSize(DigitsToInt(labels.Text(Lan::LanShowMessageStr0, 15), 12));
        doc->setDefaultFont(font);
        QTextCharFormat f;
        f.setFontFamilies({labels.Text(Lan::LanShowMessageStr0, 14)});
        f.setFontPointSize(font.pointSizeF());
        f.setForeground(fontColour);
        txtPageContent_->setCurrentCharFormat(f);
    }
    doc->clearUndoRedoStacks();
    QPalette pal = txtPageContent_->palette();
    pal.setColor(QPalette::Base, ColourOf(ComBackColor_->currentIndex()));
    txtPageContent_->setPalette(pal);
    pending_->Clear();
    filling_ = false;
    TextSelectionChanged();
}

void TxtPagePanel::ShowSubPages(int count, int current) {
    count = std::max(1, count);
    const QStringList pages = NumberEntries(1, count);
    const int selected = current >= 0 && current < count ? current : 0;
    RefillCombo(ComTxtCurrPage_, pages, selected);
    const QSignalBlocker block(ListTxtPageBox_);
    ListTxtPageBox_->clear();
    ListTxtPageBox_->addItems(pages);
    ListTxtPageBox_->setCurrentRow(selected);
}

void TxtPagePanel::ApplyItemEdits(const QString& step) {
    if (filling_ || !s_.CurrentGroup() || !TextItemSelected())
        return;
    TextPanelValues v;
    v.text = WriteRtf(*txtPageContent_->document());
    v.Horizontal = std::max(0, ComTxtHe_->currentIndex());
    v.Vertical = std::max(0, ComTxtVer_->currentIndex());
    v.Effect = EffectIndexOfText(s_.labels, ComTxtShowMode_->currentText());
    v.RunningBorder = CheckBoxtxtshowmode_->isChecked();
    v.ShowSpeed = ComTxtShowSpeed_->currentText();
    v.ShowTime = txtTxtShowTime_->text();
    v.scrx = txtScrX_->text();
    v.scry = txtScrY_->text();
    v.OneLine = CheckBoxOneLine_->isChecked();
    v.PicContinue = CheckBoxContinue_->isChecked();
    v.MengWenShuPai = CheckBoxMengWen_->isChecked();
    v.backColor = std::max(0, ComBackColor_->currentIndex());
    v.currimg = std::max(0, ComTxtCurrPage_->currentIndex());

    emit aboutToChange(step);
    const TextApplyResult r = ApplyTextEdits(s_, RenderContextOf(s_), v, pending_.get());
    if (r.applied) {
        filling_ = true;
        if (txtTxtShowTime_->text() != r.ShowTime)
            txtTxtShowTime_->setText(r.ShowTime);
        CheckBoxContinue_->setEnabled(r.ContinueEnabled);
        ShowSubPages(r.PageCount, r.currimg);
        filling_ = false;
    }
    emit changed();
}

void TxtPagePanel::txtPageContentChange() {
    if (filling_)
        return;
    if (pending_->TextChanged(*txtPageContent_->document()))
        ApplyItemEdits(Step(Label18_));
}

void TxtPagePanel::txtPageContentExit() {
    if (pending_->Pending())
        ApplyItemEdits(Step(Label18_));
}

void TxtPagePanel::ApplyPendingText() {
    txtPageContentExit();
}

bool TxtPagePanel::HasPendingText() const {
    return pending_->Pending();
}

bool TxtPagePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPageContent_ && event->type() == QEvent::FocusOut)
        txtPageContentExit();
    return QWidget::eventFilter(watched, event);
}

void TxtPagePanel::TextSelectionChanged() {
    if (filling_)
        return;
    const QTextCursor cursor = txtPageContent_->textCursor();
    const QTextCharFormat f = cursor.charFormat();
    const QSignalBlocker b1(ComFontColor_), b2(ComBackColor_), b3(ComTxtHe_), b4(ComTxtFontName_),
        b5(ComTxtFontSize_);
    const int colour = f.hasProperty(QTextFormat::ForegroundBrush)
                           ? TextColorIndex(f.foreground().color().rgb(), kFontColourStart)
                           : kFontColourStart;
    ComFontColor_->setCurrentIndex(colour < ComFontColor_->count() ? colour : kFontColourStart);
    ComBackColor_->setCurrentIndex(
        std::max(0, TextColorIndex(txtPageContent_->palette().color(QPalette::Base).rgb(), 0)));
    ComTxtHe_->setCurrentIndex(AlignmentBoxIndex(cursor.blockFormat().alignment()));
    const QString face = f.fontFamilies().toStringList().value(0);
    if (!face.isEmpty()) {
        const int at = ComTxtFontName_->findText(face);
        if (at >= 0)
            ComTxtFontName_->setCurrentIndex(at);
    }
    if (f.fontPointSize() > 0)
        ComTxtFontSize_->setEditText(QString::number(f.fontPointSize()));
}

void TxtPagePanel::FormatSelection(const QString& step,
                                   const std::function<void(QTextCharFormat&)>& change) {
    if (!TextItemSelected())
        return;
    QTextCharFormat f;
    change(f);
    const bool wasFilling = filling_;
    // The format change is one edit: the text change it raises is applied below.
    filling_ = true;
    txtPageContent_->mergeCurrentCharFormat(f);
    filling_ = wasFilling;
    txtPageContent_->setFocus();
    ApplyItemEdits(step);
}

void TxtPagePanel::ComFontColorChange() {
    const QColor colour = ColourOf(ComFontColor_->currentIndex());
    FormatSelection(Step(Label24_), [&](QTextCharFormat& f) { f.setForeground(colour); });
}

void TxtPagePanel::ComBackColorChange() {
    if (!TextItemSelected())
        return;
    QPalette pal = txtPageContent_->palette();
    pal.setColor(QPalette::Base, ColourOf(ComBackColor_->currentIndex()));
    txtPageContent_->setPalette(pal);
    txtPageContent_->setFocus();
    ApplyItemEdits(Step(Label25_));
}

void TxtPagePanel::ComTxtFontNameChange() {
    const QString face = ComTxtFontName_->currentText();
    FormatSelection(CmdTxtFont_->text(),
                    [&](QTextCharFormat& f) { f.setFontFamilies(QStringList{face}); });
}

void TxtPagePanel::ComTxtFontSizeChange() {
    bool ok = false;
    const double points = ComTxtFontSize_->currentText().trimmed().toDouble(&ok);
    // Sizes are stored in half points; anything outside a sign's range is a typo.
    if (!ok || points < 1 || points > 400)
        return;
    FormatSelection(CmdTxtFont_->text(), [&](QTextCharFormat& f) { f.setFontPointSize(points); });
}

void TxtPagePanel::CmdTxtFontClick() {
    if (!dialogs_ || !TextItemSelected())
        return;
    const QTextCharFormat current = txtPageContent_->textCursor().charFormat();
    QFont initial(current.fontFamilies().toStringList().value(0));
    initial.setPointSizeF(current.fontPointSize() > 0 ? current.fontPointSize() : 12);
    initial.setBold(current.fontWeight() >= QFont::DemiBold);
    initial.setItalic(current.fontItalic());
    initial.setUnderline(current.fontUnderline());
    const std::optional<QFont> chosen = dialogs_->ChooseFont(initial);
    if (!chosen)
        return;
    FormatSelection(CmdTxtFont_->text(), [&](QTextCharFormat& f) {
        f.setFontFamilies(QStringList{chosen->family()});
        f.setFontPointSize(chosen->pointSizeF() > 0 ? chosen->pointSizeF() : 12);
        f.setFontWeight(chosen->bold() ? QFont::Bold : QFont::Normal);
        f.setFontItalic(chosen->italic());
        f.setFontUnderline(chosen->underline());
    });
}

void TxtPagePanel::CmdTxtSetColorClick() {
    if (!dialogs_ || !TextItemSelected())
        return;
    const QTextCharFormat current = txtPageContent_->textCursor().charFormat();
    const std::optional<QColor> chosen = dialogs_->ChooseColor(current.foreground().color());
    if (!chosen)
        return;
    const QColor colour = chosen->toRgb();
    FormatSelection(CmdTxtSetColor_->text(), [&](QTextCharFormat& f) { f.setForeground(colour); });
}

void TxtPagePanel::ComTxtHeChange() {
    if (filling_ || !TextItemSelected())
        return;
    {
        const bool wasFilling = filling_;
        filling_ = true;
        txtPageContent_->setAlignment(AlignmentOfBox(ComTxtHe_->currentIndex()));
        filling_ = wasFilling;
    }
    txtPageContent_->setFocus();
    ApplyItemEdits(Step(Label19_));
}

void TxtPagePanel::cmdTxtShowClick() {
    cmdTxtShow_->setEnabled(false);
    ApplyItemEdits(cmdTxtShow_->text());
    cmdTxtShow_->setEnabled(true);
}

void TxtPagePanel::ComTxtVerChange() {
    ApplyItemEdits(Step(Label20_));
}

void TxtPagePanel::ComTxtShowModeChange() {
    ApplyItemEdits(Step(Label21_));
}

void TxtPagePanel::ComTxtShowSpeedChange() {
    ApplyItemEdits(Step(Label22_));
}

void TxtPagePanel::CheckBoxtxtshowmodeClick() {
    ApplyItemEdits(CheckBoxtxtshowmode_->text().trimmed());
}

void TxtPagePanel::txtTxtShowTimeKeyUp() {
    ApplyItemEdits(Step(Label23_));
}

void TxtPagePanel::txtScrXKeyUp() {
    ApplyItemEdits(Step(LabelScrX_));
}

void TxtPagePanel::txtScrYKeyUp() {
    ApplyItemEdits(Step(LabelScrY_));
}

void TxtPagePanel::CheckBoxOneLineMouseUp() {
    CheckBoxContinue_->setEnabled(CheckBoxOneLine_->isChecked());
    ApplyItemEdits(CheckBoxOneLine_->text().trimmed());
}

void TxtPagePanel::CheckBoxContinueMouseUp() {
    ApplyItemEdits(CheckBoxContinue_->text().trimmed());
}

void TxtPagePanel::CheckBoxMengWenMouseUp() {
    TextCheckStates states{CheckBoxOneLine_->isChecked(), CheckBoxOneLine_->isEnabled(),
                           CheckBoxContinue_->isEnabled()};
    states = ToggleVerticalWriting(CheckBoxMengWen_->isChecked(), states);
    CheckBoxOneLine_->setChecked(states.OneLine);
    CheckBoxOneLine_->setEnabled(states.OneLineEnabled);
    CheckBoxContinue_->setEnabled(states.ContinueEnabled);
    ApplyItemEdits(CheckBoxMengWen_->text().trimmed());
}

void TxtPagePanel::ListTxtPageBoxClick() {
    if (filling_ || ListTxtPageBox_->currentRow() < 0)
        return;
    SelectQuietly(ComTxtCurrPage_, ListTxtPageBox_->currentRow());
    ApplyItemEdits(Step(Label77_));
}

void TxtPagePanel::ComTxtCurrPageChange() {
    if (filling_)
        return;
    {
        const QSignalBlocker block(ListTxtPageBox_);
        ListTxtPageBox_->setCurrentRow(ComTxtCurrPage_->currentIndex());
    }
    ApplyItemEdits(Step(Label77_));
}

} // namespace quorlin

/*
 * Keeps a clock field's editor panel in step with the selected clock and saves each edit as it
 * happens. Fill reads the field through ViewClockField and loads both the digital and the analogue
 * controls. During that load filling_ is set, so the controls' signals save nothing. After it,
 * each control's signal builds an EditStep captioned from kClockFieldCaptions. SaveDigital or
 * SaveAnalogue then reads every control of its group and passes the values to the clock save
 * operation inside one editor Apply. The class list decides which group box the stack shows and
 * which of the two saves stores the class.
 */
#include "clockfieldpanel.h"

#include "captions.h"
#include "panelkit.h"
#include "ui_clockfieldpanel.h"

#include "edit/clockfieldops.h"
#include "edit/editorcontroller.h"
#include "lang/genformfun.h"
#include "model/session.h"
#include "render/clockformat.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace quorlin {
namespace {

// Indices of ComClockFieldType: kind 1 and kind 2 are the timers that use the date and time
// pickers. Any other kind leaves the pickers disabled.
constexpr int kCountUp = 1;
constexpr int kCountDown = 2;

// The label table that lists the style choices, indexed by the field's kind (0 to 3).
const Lan kStyleTables[4] = {Lan::LanClockFieldStylestr0, Lan::LanClockFieldStylestr1,
                             Lan::LanClockFieldStylestr2, Lan::LanClockFieldStylestr3};
// The last entry passed to TableEntries for each kind's style table. Kind 0 asks for entries 0 to
// 6, and the other kinds for entries 0 to 1.
const int kStyleLast[4] = {6, 1, 1, 1};

// Turns a day count from 1899-12-30 into a date and time. The whole part picks the day and the
// fraction picks the time of day. For example, 1.5 gives 1899-12-31 12:00. For -0.25 the floor is
// -1 and the fraction is 0.75, which gives 1899-12-29 18:00.
QDateTime DaysToDateTime(double days) {
    const double whole = std::floor(days);
    const qint64 ms = std::llround((days - whole) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(whole)), QTime(0, 0))
        .addMSecs(ms);
}

// Maps each control's object name to its label table and entry. Several controls share one entry,
// for example Label95, Label98 and Label101 all show entry 81. Change and Typed find their caption
// in this table by name.
constexpr CaptionRow kClockFieldCaptions[] = {
    {"Label51", Lan::LanLabelStr, 51},           {"Label52", Lan::LanLabelStr, 52},
    {"Label53", Lan::LanLabelStr, 53},           {"Label54", Lan::LanLabelStr, 54},
    {"Label50", Lan::LanLabelStr, 50},           {"Label69", Lan::LanLabelStr, 69},
    {"Label70", Lan::LanLabelStr, 70},           {"Label45", Lan::LanLabelStr, 45},
    {"Label43", Lan::LanLabelStr, 43},           {"Label49", Lan::LanLabelStr, 49},
    {"Label85", Lan::LanLabelStr, 73},           {"Label90", Lan::LanLabelStr, 76},
    {"Label91", Lan::LanLabelStr, 77},           {"Label92", Lan::LanLabelStr, 78},
    {"Label93", Lan::LanLabelStr, 79},           {"Label94", Lan::LanLabelStr, 80},
    {"Label95", Lan::LanLabelStr, 81},           {"Label98", Lan::LanLabelStr, 81},
    {"Label101", Lan::LanLabelStr, 81},          {"Label96", Lan::LanLabelStr, 95},
    {"Label99", Lan::LanLabelStr, 95},           {"Label102", Lan::LanLabelStr, 95},
    {"Label97", Lan::LanLabelStr, 82},           {"Label100", Lan::LanLabelStr, 82},
    {"Label103", Lan::LanLabelStr, 82},          {"Label104", Lan::LanLabelStr, 84},
    {"Label105", Lan::LanLabelStr, 83},          {"Label125", Lan::LanLabelStr, 96},
    {"Label127", Lan::LanLabelStr, 97},          {"Label46", Lan::LanLabelStr, 46},
    {"cmdSaveClockField", Lan::LanButtonStr, 6}, {"Button10", Lan::LanButtonStr, 6},
};

// The time pickers' caption follows the field's kind.
int TimeCaptionEntry(int kind) {
    // For example, kind 2 gives entry 72, and kind 0 or a missing selection (-1) gives entry 70.
    return kind == kCountUp ? 71 : kind == kCountDown ? 72 : 70;
}

} // namespace

// All connections below go through Change or Typed, so each saved edit carries the caption of the
// control that made it.
ClockFieldPanel::ClockFieldPanel(const Session& session, ProjectEditor& editor, QWidget* parent)
    : EditorPanel(parent), s_(session), editor_(editor),
      ui_(std::make_unique<Ui::ClockFieldPanel>()) {
    setObjectName(QStringLiteral("ClockFieldPanel"));
    setAttribute(Qt::WA_StyledBackground);
    ui_->setupUi(this);
    // The pen width list offers the entries from NumberEntries(0, 3), and the three hand widths
    // offer those from NumberEntries(1, 5). Fill and ReadAnalogue work with item indices into
    // these lists.
    ui_->ComClockPenWidth->addItems(NumberEntries(0, 3));
    for (QComboBox* width : {ui_->comHourW, ui_->ComMinuteW, ui_->comSecondW})
        width->addItems(NumberEntries(1, 5));

    connect(ui_->ComClockfieldClass, &QComboBox::activated, this,
            [this] { ComClockfieldClassChange(); });
    connect(ui_->ComClockFieldType, &QComboBox::activated, this,
            [this] { ComClockFieldTypeChange(); });
    connect(ui_->ComClockFieldStyle, &QComboBox::activated, this,
            [this] { ComClockFieldStyleChange(); });
    connect(ui_->cmdSaveClockField, &QPushButton::clicked, this,
            [this] { cmdSaveClockFieldClick(); });
    // textEdited fires only on keystrokes, not on setText. As a result, the format that
    // ComClockFieldStyleChange writes into this box does not save twice.
    connect(ui_->txtClockValue, &QLineEdit::textEdited, this,
            [this] { SaveDigital(Typed("Label69", "text")); });
    const struct {
        QComboBox* box;
        const char* label;
    } digitalLists[] = {{ui_->ComClockFieldSize, "Label53"},
                        {ui_->ComClockFieldBackColor, "Label54"},
                        {ui_->ComClockFieldColor, "Label50"},
                        {ui_->ComClockFieldX, "Label45"},
                        {ui_->comClockFieldY, "Label43"}};
    // Only activated is connected here. ComClockFieldY's typing is connected separately below.
    for (const auto& l : digitalLists) {
        const char* label = l.label;
        // A list that takes typing makes typing bursts, also when picked from.
        const bool typed = l.box->isEditable();
        connect(l.box, &QComboBox::activated, this,
                [this, label, typed] { SaveDigital(typed ? Typed(label) : Change(label)); });
    }
    connect(ui_->comClockFieldY->lineEdit(), &QLineEdit::textEdited, this,
            [this] { SaveDigital(Typed("Label43", "Top")); });
    // Fill sets these pickers under a QSignalBlocker, so only the operator's changes reach this
    // save.
    connect(ui_->PointDate, &QDateEdit::dateChanged, this,
            [this] { SaveDigital(Change("Label70")); });
    connect(ui_->PointTime, &QTimeEdit::timeChanged, this,
            [this] { SaveDigital(Change("Label70")); });

    connect(ui_->Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    // The dial width has no entry in the lists below. Both typing and picking go through
    // txtClockW1Change, which also derives the height and the hand lengths before saving.
    connect(ui_->txtClockW->lineEdit(), &QLineEdit::textEdited, this,
            [this] { txtClockW1Change(); });
    connect(ui_->txtClockW, &QComboBox::activated, this, [this] { txtClockW1Change(); });
    // Each box writes its own field of the dial; the caption names the change.
    const struct {
        QComboBox* box;
        const char* label;
        const char* field;
    } analogueLists[] = {{ui_->ComClockType, "Label125", "ClockType"},
                         {ui_->ComClockPenWidth, "Label127", "PenWidth"},
                         {ui_->txtClockX, "Label90", "left"},
                         {ui_->txtClockY, "Label90", "Top"},
                         {ui_->txtClockH, "Label91", "height0"},
                         {ui_->comHourW, "Label92", "width1"},
                         {ui_->ComMinuteW, "Label93", "width2"},
                         {ui_->comSecondW, "Label94", "width3"},
                         {ui_->comHourColor, "Label92", "color1"},
                         {ui_->ComMinuteColor, "Label93", "color2"},
                         {ui_->comSecondColor, "Label94", "color3"},
                         {ui_->ComClockColor, "Label105", "ClockColor"},
                         {ui_->ComClockColor2, "Label104", "ClockColor2"}};
    // Editable boxes save on picking and on every keystroke. Fixed lists save on picking alone.
    // txtClockX and txtClockY share the Label90 caption but write different fields.
    for (const auto& l : analogueLists) {
        const char* label = l.label;
        const char* field = l.field;
        const bool typed = l.box->isEditable();
        connect(l.box, &QComboBox::activated, this, [this, label, field, typed] {
            SaveAnalogue(typed ? Typed(label, field) : Change(label, field));
        });
        if (typed)
            connect(l.box->lineEdit(), &QLineEdit::textEdited, this,
                    [this, label, field] { SaveAnalogue(Typed(label, field)); });
    }
    const struct {
        QLineEdit* edit;
        const char* label;
        const char* field;
    } analogueEdits[] = {{ui_->txtHourL, "Label92", "Length1"},
                         {ui_->txtminuteL, "Label93", "length2"},
                         {ui_->txtSecondL, "Label94", "length3"}};
    for (const auto& e : analogueEdits) {
        const char* label = e.label;
        const char* field = e.field;
        connect(e.edit, &QLineEdit::textEdited, this,
                [this, label, field] { SaveAnalogue(Typed(label, field)); });
    }
}

ClockFieldPanel::~ClockFieldPanel() = default;

// When no field is given, the label name also serves as the step's field name.
EditStep ClockFieldPanel::Change(const char* label, const char* field) const {
    CaptionKey caption = CaptionOf(kClockFieldCaptions, label);
    // Label70 is the time pickers' caption, whose entry depends on the kind. A change made while
    // the kind is 1 is therefore captioned with entry 71, not 70.
    if (caption.index == 70)
        caption.index = TimeCaptionEntry(ui_->ComClockFieldType->currentIndex());
    return EditStep::Of(s_, caption, field ? field : label);
}

EditStep ClockFieldPanel::Typed(const char* label, const char* field) const {
    // Without a field of its own, the control is told apart by its caption.
    return EditStep::Typed(s_, CaptionOf(kClockFieldCaptions, label), field ? field : label);
}

void ClockFieldPanel::retranslate(const LabelTables& labels) {
    ApplyCaptionRows(this, labels, s_.Language, kClockFieldCaptions);
    // The time caption is not in the static rows, so it is reapplied only while a clock is
    // selected. Without a clock, the panel holds no kind to read.
    if (s_.cursor.SelKind == SelClock && s_.CurrentClock())
        ShowTimerCaption(ui_->ComClockFieldType->currentIndex());
}

// True while Fill runs and while the panel writes derived values back into its own controls. Every
// handler and save returns at once while it is true.
bool ClockFieldPanel::Quiet() const {
    return filling_;
}

void ClockFieldPanel::FillStyles(int kind, int selected) {
    // A kind outside 0 to 3, such as -1 when nothing is selected, empties the style list instead
    // of indexing past the tables.
    if (kind < 0 || kind > 3) {
        RefillCombo(ui_->ComClockFieldStyle, {}, -1);
        return;
    }
    RefillCombo(ui_->ComClockFieldStyle,
                TableEntries(s_.labels, kStyleTables[kind], 0, kStyleLast[kind]), selected);
}

// The time pickers serve the timers only: the start of a count-up, the end of
// a countdown.
void ClockFieldPanel::ShowTimerCaption(int kind) {
    const bool timer = kind == kCountUp || kind == kCountDown;
    ui_->PointDate->setEnabled(timer);
    ui_->PointTime->setEnabled(timer);
    ui_->Label70->setText(s_.labels.Text(Lan::LanLabelStr, TimeCaptionEntry(kind)));
}

void ClockFieldPanel::Fill() {
    ClockFieldView view;
    // When the view cannot be built, the panel keeps whatever it showed before, and filling_ is
    // never set.
    if (!ViewClockField(s_, QDateTime::currentDateTime(), view))
        return;
    const TClockFieldPage* f = &view.field;
    filling_ = true;
    const LabelTables& labels = s_.labels;

    // Item 0 is the digital class and item 1 the analogue class. The stack switch at the end of
    // Fill and ComClockfieldClassChange both read index 1 as analogue.
    RefillCombo(ui_->ComClockfieldClass,
                {labels.Text(Lan::LanCheckscrstr, 16), labels.Text(Lan::LanCheckscrstr, 15)},
                f->ClockClass);
    ui_->clockfieldGroupbox->setTitle(f->ClockName);
    ui_->ClockGroupbox->setTitle(f->ClockName);

    // Digital part.
    const QStringList clockColours = view.fullColour
                                         ? TableEntries(labels, Lan::LanColorStr3, 0, 6)
                                         : TableEntries(labels, Lan::LanColorStr1, 0, 2);
    RefillCombo(ui_->ComClockFieldType, TableEntries(labels, Lan::LanClockFieldTypeStr, 0, 3),
                f->ClockType);
    RefillCombo(ui_->ComClockFieldSize, TableEntries(labels, Lan::LanClockFieldSizeStr, 0, 2),
                f->size);
    RefillCombo(ui_->ComClockFieldBackColor, clockColours, f->backColor);
    RefillCombo(ui_->ComClockFieldColor, clockColours, f->color);
    FillStyles(f->ClockType, f->ClockMode);
    ShowTimerCaption(f->ClockType);
    // Converted before the blocker scope, so only the two setter calls are silenced.
    const QDateTime point = DaysToDateTime(f->PointDateTime);
    {
        const QSignalBlocker b1(ui_->PointDate), b2(ui_->PointTime);
        ui_->PointDate->setDate(point.date());
        ui_->PointTime->setTime(point.time());
    }
    ui_->txtClockValue->setText(f->text);
    // X and width select an item by dividing by eight. For example, a left of 24 selects item 3,
    // and ReadDigital sends back that index, not a pixel value.
    RefillCombo(ui_->ComClockFieldX, MultiplesOfEight(view.areaWidth), f->left / 8);
    RefillCombo(ui_->ComClockFieldW, MultiplesOfEight(view.areaWidth), f->width / 8);
    // Y and height select no item and show the stored number as text. This way a value that is not
    // a multiple of eight is shown as it is.
    RefillCombo(ui_->comClockFieldY, MultiplesOfEight(view.areaHeight), -1);
    ui_->comClockFieldY->setEditText(QString::number(f->Top));
    RefillCombo(ui_->ComClockFieldH, MultiplesOfEight(view.areaHeight), -1);
    ui_->ComClockFieldH->setEditText(QString::number(f->height));

    // Analogue part. Its position boxes show the dial's corner, which its
    // save reads back.
    RefillCombo(ui_->ComClockType, TableEntries(labels, Lan::LanCheckscrstr, 17, 19), f->ClockType);
    // The hand and dial colour lists are refilled with no selection and then selected quietly from
    // the field below.
    const QStringList handColours = TableEntries(labels, Lan::LanColorStr1, 0, 2);
    for (QComboBox* c : {ui_->comHourColor, ui_->ComMinuteColor, ui_->comSecondColor,
                         ui_->ComClockColor, ui_->ComClockColor2})
        RefillCombo(c, handColours, -1);
    const struct {
        QComboBox* box;
        int limit;
        int value;
    } boxes[] = {{ui_->txtClockX, view.itemWidth, f->left},
                 {ui_->txtClockW, view.itemWidth, f->width0},
                 {ui_->txtClockY, view.itemHeight, f->Top},
                 {ui_->txtClockH, view.itemHeight, f->height0}};
    // Each analogue position or size box gets a list limited by the item's size and shows the
    // stored number in its edit text.
    for (const auto& b : boxes) {
        RefillCombo(b.box, MultiplesOfEight(b.limit), -1);
        b.box->setEditText(QString::number(b.value));
    }
    SelectQuietly(ui_->ComClockPenWidth, f->PenWidth);
    SelectQuietly(ui_->ComClockType, f->ClockType);
    ui_->txtHourL->setText(QString::number(f->Length1));
    ui_->txtminuteL->setText(QString::number(f->length2));
    ui_->txtSecondL->setText(QString::number(f->length3));
    SelectQuietly(ui_->comHourW, f->width1);
    SelectQuietly(ui_->ComMinuteW, f->width2);
    SelectQuietly(ui_->comSecondW, f->width3);
    SelectQuietly(ui_->comHourColor, f->color1);
    SelectQuietly(ui_->ComMinuteColor, f->color2);
    SelectQuietly(ui_->comSecondColor, f->color3);
    SelectQuietly(ui_->ComClockColor, f->ClockColor);
    SelectQuietly(ui_->ComClockColor2, f->ClockColor2);

    // Done before filling_ is cleared, so the switch itself saves nothing.
    ui_->ClockStack->setCurrentWidget(ui_->ComClockfieldClass->currentIndex() == 1
                                          ? static_cast<QWidget*>(ui_->ClockGroupbox)
                                          : static_cast<QWidget*>(ui_->clockfieldGroupbox));
    // Only now do control signals save again.
    filling_ = false;
}

// Each index passes through std::max(0, ...), so an empty list or a missing selection (-1) is read
// as item 0.
DigitalClockPanel ClockFieldPanel::ReadDigital() const {
    DigitalClockPanel p;
    p.kind = std::max(0, ui_->ComClockFieldType->currentIndex());
    p.format = std::max(0, ui_->ComClockFieldStyle->currentIndex());
    p.size = std::max(0, ui_->ComClockFieldSize->currentIndex());
    p.backColor = std::max(0, ui_->ComClockFieldBackColor->currentIndex());
    p.color = std::max(0, ui_->ComClockFieldColor->currentIndex());
    p.xIndex = std::max(0, ui_->ComClockFieldX->currentIndex());
    p.y = ui_->comClockFieldY->currentText();
    p.text = ui_->txtClockValue->text();
    p.date = ui_->PointDate->date();
    p.time = ui_->PointTime->time();
    p.widthIndex = std::max(0, ui_->ComClockFieldW->currentIndex());
    // The height box is free text, so it is parsed with DigitsToInt rather than read as an index.
    p.height = DigitsToInt(ui_->ComClockFieldH->currentText());
    return p;
}

AnalogueClockPanel ClockFieldPanel::ReadAnalogue() const {
    AnalogueClockPanel p;
    p.style = std::max(0, ui_->ComClockType->currentIndex());
    p.x = ui_->txtClockX->currentText();
    p.y = ui_->txtClockY->currentText();
    p.size = ui_->txtClockW->currentText();
    p.height = ui_->txtClockH->currentText();
    p.lineWidth = std::max(0, ui_->ComClockPenWidth->currentIndex());
    p.length1 = ui_->txtHourL->text();
    p.length2 = ui_->txtminuteL->text();
    p.length3 = ui_->txtSecondL->text();
    p.width1 = std::max(0, ui_->comHourW->currentIndex());
    p.width2 = std::max(0, ui_->ComMinuteW->currentIndex());
    p.width3 = std::max(0, ui_->comSecondW->currentIndex());
    p.color1 = std::max(0, ui_->comHourColor->currentIndex());
    p.color2 = std::max(0, ui_->ComMinuteColor->currentIndex());
    p.color3 = std::max(0, ui_->comSecondColor->currentIndex());
    p.circleColor = std::max(0, ui_->ComClockColor->currentIndex());
    p.markColor = std::max(0, ui_->ComClockColor2->currentIndex());
    return p;
}

// Saves only when not filling and when the cursor is on a clock that exists. Otherwise an edit
// after the clock was removed would reach no field.
void ClockFieldPanel::SaveDigital(const EditStep& step) {
    if (Quiet() || s_.cursor.SelKind != SelClock || !s_.CurrentClock())
        return;
    DigitalClockPanel p = ReadDigital();
    bool saved = false;
    // A refused value leaves the field as it was; the panel shows it again.
    editor_.Apply(step, [&](Session& s) {
        // The callback always returns true. Whether the value was taken is carried out through
        // saved.
        saved = SaveDigitalClock(s, p);
        return true;
    });
    // After a successful save, the width index and height in p are written back into their boxes.
    // filling_ is set meanwhile so those writes do not save again.
    if (saved) {
        filling_ = true;
        SelectQuietly(ui_->ComClockFieldW, p.widthIndex);
        ui_->ComClockFieldH->setEditText(QString::number(p.height));
        filling_ = false;
    }
}

// Has the same guard as SaveDigital. There is no write-back, because analogue sizes are derived in
// txtClockW1Change before the save.
void ClockFieldPanel::SaveAnalogue(const EditStep& step) {
    if (Quiet() || s_.cursor.SelKind != SelClock || !s_.CurrentClock())
        return;
    const AnalogueClockPanel p = ReadAnalogue();
    editor_.Apply(step, [&p](Session& s) {
        SaveAnalogueClock(s, p);
        return true;
    });
}

void ClockFieldPanel::cmdSaveClockFieldClick() {
    SaveDigital(Change("cmdSaveClockField"));
}

void ClockFieldPanel::Button10Click() {
    SaveAnalogue(Change("Button10"));
}

// The stack changes first, then one save runs from the group now shown, with the class caption
// Label46.
void ClockFieldPanel::ComClockfieldClassChange() {
    if (Quiet())
        return;
    const bool analogue = ui_->ComClockfieldClass->currentIndex() == 1;
    ui_->ClockStack->setCurrentWidget(analogue ? static_cast<QWidget*>(ui_->ClockGroupbox)
                                               : static_cast<QWidget*>(ui_->clockfieldGroupbox));
    // The class is stored by the save of the settings now in front.
    if (analogue)
        SaveAnalogue(Change("Label46"));
    else
        SaveDigital(Change("Label46"));
}

// A new kind resets the style to item 0 and updates the pickers' caption. The style handler then
// writes the preset and makes the one save for this change.
void ClockFieldPanel::ComClockFieldTypeChange() {
    if (Quiet())
        return;
    const int kind = ui_->ComClockFieldType->currentIndex();
    FillStyles(kind, 0);
    ShowTimerCaption(kind);
    ComClockFieldStyleChange();
}

void ClockFieldPanel::ComClockFieldStyleChange() {
    if (Quiet())
        return;
    const QString format = ClockFormatPreset(ui_->ComClockFieldType->currentIndex(),
                                             ui_->ComClockFieldStyle->currentIndex(), s_.Language);
    // The preset depends on kind, style and language, and it replaces whatever was typed.
    ui_->txtClockValue->setText(format);
    SaveDigital(Change("Label52"));
}

void ClockFieldPanel::txtClockW1Change() {
    if (Quiet())
        return;
    AnalogueClockPanel p = ReadAnalogue();
    // SetDialSize fills p's height and the three hand lengths from its size. Those values are
    // shown quietly, then the whole dial is saved as a width0 keystroke.
    SetDialSize(p);
    filling_ = true;
    ui_->txtClockH->setEditText(p.height);
    ui_->txtHourL->setText(p.length1);
    ui_->txtminuteL->setText(p.length2);
    ui_->txtSecondL->setText(p.length3);
    filling_ = false;
    SaveAnalogue(Typed("Label91", "width0"));
}

} // namespace quorlin

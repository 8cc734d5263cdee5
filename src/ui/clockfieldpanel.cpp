#include "clockfieldpanel.h"

#include "panelkit.h"

#include "edit/clockfieldops.h"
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

constexpr int kFullColour = 2;
constexpr int kCountUp = 1;
constexpr int kCountDown = 2;

const Lan kStyleTables[4] = {Lan::LanClockFieldStylestr0, Lan::LanClockFieldStylestr1,
                             Lan::LanClockFieldStylestr2, Lan::LanClockFieldStylestr3};
const int kStyleLast[4] = {6, 1, 1, 1};

QDateTime DaysToDateTime(double days) {
    const double whole = std::floor(days);
    const qint64 ms = std::llround((days - whole) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(whole)), QTime(0, 0))
        .addMSecs(ms);
}

} // namespace

ClockFieldPanel::ClockFieldPanel(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
    setObjectName(QStringLiteral("ClockFieldPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    auto* classRow = new QHBoxLayout;
    Label46_ = NamedLabel(this, "Label46");
    ComClockfieldClass_ = NamedCombo(this, "ComClockfieldClass");
    classRow->addWidget(Label46_);
    classRow->addWidget(ComClockfieldClass_);
    classRow->addStretch(1);
    column->addLayout(classRow);
    ClockStack_ = new QStackedWidget(this);
    ClockStack_->setObjectName(QStringLiteral("ClockStack"));
    column->addWidget(ClockStack_, 1);

    // Digital settings.
    clockfieldGroupbox_ = new QGroupBox(ClockStack_);
    clockfieldGroupbox_->setObjectName(QStringLiteral("clockfieldGroupbox"));
    QWidget* d = clockfieldGroupbox_;
    auto* dg = new QGridLayout(d);
    Label51_ = NamedLabel(d, "Label51");
    ComClockFieldType_ = NamedCombo(d, "ComClockFieldType");
    Label52_ = NamedLabel(d, "Label52");
    ComClockFieldStyle_ = NamedCombo(d, "ComClockFieldStyle");
    Label53_ = NamedLabel(d, "Label53");
    ComClockFieldSize_ = NamedCombo(d, "ComClockFieldSize");
    Label54_ = NamedLabel(d, "Label54");
    ComClockFieldBackColor_ = NamedCombo(d, "ComClockFieldBackColor");
    Label50_ = NamedLabel(d, "Label50");
    ComClockFieldColor_ = NamedCombo(d, "ComClockFieldColor");
    Label69_ = NamedLabel(d, "Label69");
    txtClockValue_ = NamedEdit(d, "txtClockValue", 0);
    Label70_ = NamedLabel(d, "Label70");
    PointDate_ = new QDateEdit(d);
    PointDate_->setObjectName(QStringLiteral("PointDate"));
    PointDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    PointTime_ = new QTimeEdit(d);
    PointTime_->setObjectName(QStringLiteral("PointTime"));
    PointTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    Label45_ = NamedLabel(d, "Label45");
    ComClockFieldX_ = NamedCombo(d, "ComClockFieldX");
    Label43_ = NamedLabel(d, "Label43");
    comClockFieldY_ = NamedCombo(d, "comClockFieldY", true);
    Label49_ = NamedLabel(d, "Label49");
    ComClockFieldW_ = NamedCombo(d, "ComClockFieldW");
    Label85_ = NamedLabel(d, "Label85");
    ComClockFieldH_ = NamedCombo(d, "ComClockFieldH", true);
    // Width and height follow the format and the size; they are shown only.
    ComClockFieldW_->setEnabled(false);
    ComClockFieldH_->setEnabled(false);
    cmdSaveClockField_ = NamedButton(d, "cmdSaveClockField");
    dg->addWidget(Label51_, 0, 0);
    dg->addWidget(ComClockFieldType_, 0, 1);
    dg->addWidget(Label52_, 0, 2);
    dg->addWidget(ComClockFieldStyle_, 0, 3);
    dg->addWidget(Label53_, 0, 4);
    dg->addWidget(ComClockFieldSize_, 0, 5);
    dg->addWidget(Label54_, 1, 0);
    dg->addWidget(ComClockFieldBackColor_, 1, 1);
    dg->addWidget(Label50_, 1, 2);
    dg->addWidget(ComClockFieldColor_, 1, 3);
    dg->addWidget(Label69_, 2, 0);
    dg->addWidget(txtClockValue_, 2, 1, 1, 3);
    dg->addWidget(Label70_, 3, 0);
    dg->addWidget(PointDate_, 3, 1);
    dg->addWidget(PointTime_, 3, 2);
    dg->addWidget(Label45_, 4, 0);
    dg->addWidget(ComClockFieldX_, 4, 1);
    dg->addWidget(Label43_, 4, 2);
    dg->addWidget(comClockFieldY_, 4, 3);
    dg->addWidget(Label49_, 5, 0);
    dg->addWidget(ComClockFieldW_, 5, 1);
    dg->addWidget(Label85_, 5, 2);
    dg->addWidget(ComClockFieldH_, 5, 3);
    dg->addWidget(cmdSaveClockField_, 5, 5);
    ClockStack_->addWidget(clockfieldGroupbox_);

    // Analogue settings.
    ClockGroupbox_ = new QGroupBox(ClockStack_);
    ClockGroupbox_->setObjectName(QStringLiteral("ClockGroupbox"));
    QWidget* a = ClockGroupbox_;
    auto* ag = new QGridLayout(a);
    Label125_ = NamedLabel(a, "Label125");
    ComClockType_ = NamedCombo(a, "ComClockType");
    Label127_ = NamedLabel(a, "Label127");
    ComClockPenWidth_ = NamedCombo(a, "ComClockPenWidth");
    ComClockPenWidth_->addItems(NumberEntries(0, 3));
    ag->addWidget(Label125_, 0, 0);
    ag->addWidget(ComClockType_, 0, 1);
    ag->addWidget(Label127_, 0, 2);
    ag->addWidget(ComClockPenWidth_, 0, 3);
    Label90_ = NamedLabel(a, "Label90");
    txtClockX_ = NamedCombo(a, "txtClockX", true);
    txtClockY_ = NamedCombo(a, "txtClockY", true);
    Label91_ = NamedLabel(a, "Label91");
    txtClockW_ = NamedCombo(a, "txtClockW", true);
    txtClockH_ = NamedCombo(a, "txtClockH", true);
    ag->addWidget(Label90_, 1, 0);
    ag->addWidget(txtClockX_, 1, 1);
    ag->addWidget(txtClockY_, 1, 2);
    ag->addWidget(Label91_, 2, 0);
    ag->addWidget(txtClockW_, 2, 1);
    ag->addWidget(txtClockH_, 2, 2);
    struct Hand {
        const char* caption;
        const char* lengthLabel;
        const char* length;
        const char* widthLabel;
        const char* width;
        const char* colourLabel;
        const char* colour;
    };
    const Hand hands[3] = {
        {"Label92", "Label95", "txtHourL", "Label96", "comHourW", "Label97", "comHourColor"},
        {"Label93", "Label98", "txtminuteL", "Label99", "ComMinuteW", "Label100", "ComMinuteColor"},
        {"Label94", "Label101", "txtSecondL", "Label102", "comSecondW", "Label103",
         "comSecondColor"},
    };
    QLabel** handLabels[3][4] = {{&Label92_, &Label95_, &Label96_, &Label97_},
                                 {&Label93_, &Label98_, &Label99_, &Label100_},
                                 {&Label94_, &Label101_, &Label102_, &Label103_}};
    QLineEdit** lengths[3] = {&txtHourL_, &txtminuteL_, &txtSecondL_};
    QComboBox** widths[3] = {&comHourW_, &ComMinuteW_, &comSecondW_};
    QComboBox** colours[3] = {&comHourColor_, &ComMinuteColor_, &comSecondColor_};
    for (int h = 0; h < 3; ++h) {
        const int r = 3 + h;
        *handLabels[h][0] = NamedLabel(a, hands[h].caption);
        *handLabels[h][1] = NamedLabel(a, hands[h].lengthLabel);
        *lengths[h] = NamedEdit(a, hands[h].length, 50);
        *handLabels[h][2] = NamedLabel(a, hands[h].widthLabel);
        *widths[h] = NamedCombo(a, hands[h].width);
        (*widths[h])->addItems(NumberEntries(1, 5));
        *handLabels[h][3] = NamedLabel(a, hands[h].colourLabel);
        *colours[h] = NamedCombo(a, hands[h].colour);
        ag->addWidget(*handLabels[h][0], r, 0);
        ag->addWidget(*handLabels[h][1], r, 1);
        ag->addWidget(*lengths[h], r, 2);
        ag->addWidget(*handLabels[h][2], r, 3);
        ag->addWidget(*widths[h], r, 4);
        ag->addWidget(*handLabels[h][3], r, 5);
        ag->addWidget(*colours[h], r, 6);
    }
    Label105_ = NamedLabel(a, "Label105");
    ComClockColor_ = NamedCombo(a, "ComClockColor");
    Label104_ = NamedLabel(a, "Label104");
    ComClockColor2_ = NamedCombo(a, "ComClockColor2");
    Button10_ = NamedButton(a, "Button10");
    ag->addWidget(Label105_, 6, 0);
    ag->addWidget(ComClockColor_, 6, 1);
    ag->addWidget(Label104_, 6, 3);
    ag->addWidget(ComClockColor2_, 6, 4);
    ag->addWidget(Button10_, 6, 6);
    ClockStack_->addWidget(ClockGroupbox_);

    connect(ComClockfieldClass_, &QComboBox::activated, this,
            [this] { ComClockfieldClassChange(); });
    connect(ComClockFieldType_, &QComboBox::activated, this, [this] { ComClockFieldTypeChange(); });
    connect(ComClockFieldStyle_, &QComboBox::activated, this,
            [this] { ComClockFieldStyleChange(); });
    connect(cmdSaveClockField_, &QPushButton::clicked, this, [this] { cmdSaveClockFieldClick(); });
    connect(txtClockValue_, &QLineEdit::textEdited, this, [this] { SaveDigital(Step(Label69_)); });
    const struct {
        QComboBox* box;
        QLabel* label;
    } digitalLists[] = {{ComClockFieldSize_, Label53_},
                        {ComClockFieldBackColor_, Label54_},
                        {ComClockFieldColor_, Label50_},
                        {ComClockFieldX_, Label45_},
                        {comClockFieldY_, Label43_}};
    for (const auto& l : digitalLists) {
        QLabel* label = l.label;
        connect(l.box, &QComboBox::activated, this, [this, label] { SaveDigital(Step(label)); });
    }
    connect(comClockFieldY_->lineEdit(), &QLineEdit::textEdited, this,
            [this] { SaveDigital(Step(Label43_)); });
    connect(PointDate_, &QDateEdit::dateChanged, this, [this] { SaveDigital(Step(Label70_)); });
    connect(PointTime_, &QTimeEdit::timeChanged, this, [this] { SaveDigital(Step(Label70_)); });

    connect(Button10_, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(txtClockW_->lineEdit(), &QLineEdit::textEdited, this, [this] { txtClockW1Change(); });
    connect(txtClockW_, &QComboBox::activated, this, [this] { txtClockW1Change(); });
    const struct {
        QComboBox* box;
        QLabel* label;
    } analogueLists[] = {
        {ComClockType_, Label125_},  {ComClockPenWidth_, Label127_}, {txtClockX_, Label90_},
        {txtClockY_, Label90_},      {txtClockH_, Label91_},         {comHourW_, Label92_},
        {ComMinuteW_, Label93_},     {comSecondW_, Label94_},        {comHourColor_, Label92_},
        {ComMinuteColor_, Label93_}, {comSecondColor_, Label94_},    {ComClockColor_, Label105_},
        {ComClockColor2_, Label104_}};
    for (const auto& l : analogueLists) {
        QLabel* label = l.label;
        connect(l.box, &QComboBox::activated, this, [this, label] { SaveAnalogue(Step(label)); });
        if (l.box->isEditable())
            connect(l.box->lineEdit(), &QLineEdit::textEdited, this,
                    [this, label] { SaveAnalogue(Step(label)); });
    }
    const struct {
        QLineEdit* edit;
        QLabel* label;
    } analogueEdits[] = {{txtHourL_, Label92_}, {txtminuteL_, Label93_}, {txtSecondL_, Label94_}};
    for (const auto& e : analogueEdits) {
        QLabel* label = e.label;
        connect(e.edit, &QLineEdit::textEdited, this, [this, label] { SaveAnalogue(Step(label)); });
    }
    setMinimumSize(640, 260);
}

QString ClockFieldPanel::Step(const QLabel* label) const {
    return StepName(label->text());
}

void ClockFieldPanel::retranslate(const LabelTables& labels) {
    const struct {
        QLabel* label;
        int entry;
    } captions[] = {
        {Label51_, 51},  {Label52_, 52},  {Label53_, 53},  {Label54_, 54},  {Label50_, 50},
        {Label69_, 69},  {Label70_, 70},  {Label45_, 45},  {Label43_, 43},  {Label49_, 49},
        {Label85_, 73},  {Label90_, 76},  {Label91_, 77},  {Label92_, 78},  {Label93_, 79},
        {Label94_, 80},  {Label95_, 81},  {Label98_, 81},  {Label101_, 81}, {Label96_, 95},
        {Label99_, 95},  {Label102_, 95}, {Label97_, 82},  {Label100_, 82}, {Label103_, 82},
        {Label104_, 84}, {Label105_, 83}, {Label125_, 96}, {Label127_, 97}, {Label46_, 46},
    };
    for (const auto& c : captions)
        c.label->setText(labels.Text(Lan::LanLabelStr, c.entry));
    cmdSaveClockField_->setText(labels.Text(Lan::LanButtonStr, 6));
    Button10_->setText(labels.Text(Lan::LanButtonStr, 6));
    if (s_.cursor.SelKind == SelClock && s_.CurrentClock())
        ShowTimerCaption(ComClockFieldType_->currentIndex());
}

bool ClockFieldPanel::Quiet() const {
    return filling_;
}

void ClockFieldPanel::FillStyles(int kind, int selected) {
    if (kind < 0 || kind > 3) {
        RefillCombo(ComClockFieldStyle_, {}, -1);
        return;
    }
    RefillCombo(ComClockFieldStyle_,
                TableEntries(s_.labels, kStyleTables[kind], 0, kStyleLast[kind]), selected);
}

// The time pickers serve the timers only: the start of a count-up, the end of
// a countdown.
void ClockFieldPanel::ShowTimerCaption(int kind) {
    const bool timer = kind == kCountUp || kind == kCountDown;
    PointDate_->setEnabled(timer);
    PointTime_->setEnabled(timer);
    const int entry = kind == kCountUp ? 71 : kind == kCountDown ? 72 : 70;
    Label70_->setText(s_.labels.Text(Lan::LanLabelStr, entry));
}

void ClockFieldPanel::Fill() {
    TClockFieldPage* f = s_.CurrentClock();
    const TItemScrParam* area = s_.CurrentArea();
    const TItemParam* item = s_.CurrentItem();
    TGroupParam* g = s_.CurrentGroup();
    if (!f || !area || !item || !g)
        return;
    // The save handlers act on a clock-field selection only: none while filling.
    const int kind = s_.cursor.SelKind;
    s_.cursor.SelKind = SelNothing;
    filling_ = true;
    const LabelTables& labels = s_.labels;

    RefillCombo(ComClockfieldClass_,
                {labels.Text(Lan::LanCheckscrstr, 16), labels.Text(Lan::LanCheckscrstr, 15)},
                f->ClockClass);
    clockfieldGroupbox_->setTitle(f->ClockName);
    ClockGroupbox_->setTitle(f->ClockName);

    // Digital part.
    const bool fullColour =
        g->ScrCount() > 0 && g->screens[0].CardParam.ScrColorSign == kFullColour;
    const QStringList clockColours = fullColour ? TableEntries(labels, Lan::LanColorStr3, 0, 6)
                                                : TableEntries(labels, Lan::LanColorStr1, 0, 2);
    RefillCombo(ComClockFieldType_, TableEntries(labels, Lan::LanClockFieldTypeStr, 0, 3),
                f->ClockType);
    RefillCombo(ComClockFieldSize_, TableEntries(labels, Lan::LanClockFieldSizeStr, 0, 2), f->size);
    RefillCombo(ComClockFieldBackColor_, clockColours, f->backColor);
    RefillCombo(ComClockFieldColor_, clockColours, f->color);
    FillStyles(f->ClockType, f->ClockMode);
    ShowTimerCaption(f->ClockType);
    if (f->PointDateTime == 0)
        f->PointDateTime = DateTimeToDays(QDateTime::currentDateTime());
    const QDateTime point = DaysToDateTime(f->PointDateTime);
    {
        const QSignalBlocker b1(PointDate_), b2(PointTime_);
        PointDate_->setDate(point.date());
        PointTime_->setTime(point.time());
    }
    txtClockValue_->setText(f->text);
    RefillCombo(ComClockFieldX_, MultiplesOfEight(area->Width), f->left / 8);
    RefillCombo(ComClockFieldW_, MultiplesOfEight(area->Width), f->width / 8);
    RefillCombo(comClockFieldY_, MultiplesOfEight(area->Height), -1);
    comClockFieldY_->setEditText(QString::number(f->Top));
    RefillCombo(ComClockFieldH_, MultiplesOfEight(area->Height), -1);
    ComClockFieldH_->setEditText(QString::number(f->height));

    // Analogue part. Its position boxes show the dial's corner, which its
    // save reads back.
    RefillCombo(ComClockType_, TableEntries(labels, Lan::LanCheckscrstr, 17, 19), f->ClockType);
    const QStringList handColours = TableEntries(labels, Lan::LanColorStr1, 0, 2);
    for (QComboBox* c :
         {comHourColor_, ComMinuteColor_, comSecondColor_, ComClockColor_, ComClockColor2_})
        RefillCombo(c, handColours, -1);
    const struct {
        QComboBox* box;
        int limit;
        int value;
    } boxes[] = {{txtClockX_, item->Width, f->left},
                 {txtClockW_, item->Width, f->width0},
                 {txtClockY_, item->Height, f->Top},
                 {txtClockH_, item->Height, f->height0}};
    for (const auto& b : boxes) {
        RefillCombo(b.box, MultiplesOfEight(b.limit), -1);
        b.box->setEditText(QString::number(b.value));
    }
    SelectQuietly(ComClockPenWidth_, f->PenWidth);
    SelectQuietly(ComClockType_, f->ClockType);
    txtHourL_->setText(QString::number(f->Length1));
    txtminuteL_->setText(QString::number(f->length2));
    txtSecondL_->setText(QString::number(f->length3));
    SelectQuietly(comHourW_, f->width1);
    SelectQuietly(ComMinuteW_, f->width2);
    SelectQuietly(comSecondW_, f->width3);
    SelectQuietly(comHourColor_, f->color1);
    SelectQuietly(ComMinuteColor_, f->color2);
    SelectQuietly(comSecondColor_, f->color3);
    SelectQuietly(ComClockColor_, f->ClockColor);
    SelectQuietly(ComClockColor2_, f->ClockColor2);

    ClockStack_->setCurrentWidget(ComClockfieldClass_->currentIndex() == 1
                                      ? static_cast<QWidget*>(ClockGroupbox_)
                                      : static_cast<QWidget*>(clockfieldGroupbox_));
    filling_ = false;
    s_.cursor.SelKind = kind;
}

DigitalClockPanel ClockFieldPanel::ReadDigital() const {
    DigitalClockPanel p;
    p.kind = std::max(0, ComClockFieldType_->currentIndex());
    p.format = std::max(0, ComClockFieldStyle_->currentIndex());
    p.size = std::max(0, ComClockFieldSize_->currentIndex());
    p.backColor = std::max(0, ComClockFieldBackColor_->currentIndex());
    p.color = std::max(0, ComClockFieldColor_->currentIndex());
    p.xIndex = std::max(0, ComClockFieldX_->currentIndex());
    p.y = comClockFieldY_->currentText();
    p.text = txtClockValue_->text();
    p.date = PointDate_->date();
    p.time = PointTime_->time();
    p.widthIndex = std::max(0, ComClockFieldW_->currentIndex());
    p.height = DigitsToInt(ComClockFieldH_->currentText());
    return p;
}

AnalogueClockPanel ClockFieldPanel::ReadAnalogue() const {
    AnalogueClockPanel p;
    p.style = std::max(0, ComClockType_->currentIndex());
    p.x = txtClockX_->currentText();
    p.y = txtClockY_->currentText();
    p.size = txtClockW_->currentText();
    p.height = txtClockH_->currentText();
    p.lineWidth = std::max(0, ComClockPenWidth_->currentIndex());
    p.length1 = txtHourL_->text();
    p.length2 = txtminuteL_->text();
    p.length3 = txtSecondL_->text();
    p.width1 = std::max(0, comHourW_->currentIndex());
    p.width2 = std::max(0, ComMinuteW_->currentIndex());
    p.width3 = std::max(0, comSecondW_->currentIndex());
    p.color1 = std::max(0, comHourColor_->currentIndex());
    p.color2 = std::max(0, ComMinuteColor_->currentIndex());
    p.color3 = std::max(0, comSecondColor_->currentIndex());
    p.circleColor = std::max(0, ComClockColor_->currentIndex());
    p.markColor = std::max(0, ComClockColor2_->currentIndex());
    return p;
}

void ClockFieldPanel::SaveDigital(const QString& step) {
    if (Quiet() || s_.cursor.SelKind != SelClock || !s_.CurrentClock())
        return;
    DigitalClockPanel p = ReadDigital();
    emit aboutToChange(step);
    if (SaveDigitalClock(s_, p)) {
        filling_ = true;
        SelectQuietly(ComClockFieldW_, p.widthIndex);
        ComClockFieldH_->setEditText(QString::number(p.height));
        filling_ = false;
    }
    emit changed();
}

void ClockFieldPanel::SaveAnalogue(const QString& step) {
    if (Quiet() || s_.cursor.SelKind != SelClock || !s_.CurrentClock())
        return;
    const AnalogueClockPanel p = ReadAnalogue();
    emit aboutToChange(step);
    SaveAnalogueClock(s_, p);
    emit changed();
}

void ClockFieldPanel::cmdSaveClockFieldClick() {
    SaveDigital(cmdSaveClockField_->text());
}

void ClockFieldPanel::Button10Click() {
    SaveAnalogue(Button10_->text());
}

void ClockFieldPanel::ComClockfieldClassChange() {
    if (Quiet())
        return;
    const bool analogue = ComClockfieldClass_->currentIndex() == 1;
    ClockStack_->setCurrentWidget(analogue ? static_cast<QWidget*>(ClockGroupbox_)
                                           : static_cast<QWidget*>(clockfieldGroupbox_));
    // The class is stored by the save of the settings now in front.
    if (analogue)
        SaveAnalogue(Step(Label46_));
    else
        SaveDigital(Step(Label46_));
}

void ClockFieldPanel::ComClockFieldTypeChange() {
    if (Quiet())
        return;
    const int kind = ComClockFieldType_->currentIndex();
    FillStyles(kind, 0);
    ShowTimerCaption(kind);
    ComClockFieldStyleChange();
}

void ClockFieldPanel::ComClockFieldStyleChange() {
    if (Quiet())
        return;
    const QString format = ClockFormatPreset(ComClockFieldType_->currentIndex(),
                                             ComClockFieldStyle_->currentIndex(), s_.Language);
    txtClockValue_->setText(format);
    SaveDigital(Step(Label52_));
}

void ClockFieldPanel::txtClockW1Change() {
    if (Quiet())
        return;
    AnalogueClockPanel p = ReadAnalogue();
    SetDialSize(p);
    filling_ = true;
    txtClockH_->setEditText(p.height);
    txtHourL_->setText(p.length1);
    txtminuteL_->setText(p.length2);
    txtSecondL_->setText(p.length3);
    filling_ = false;
    SaveAnalogue(Step(Label91_));
}

} // namespace quorlin

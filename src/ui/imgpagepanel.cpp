#include "imgpagepanel.h"

#include "jobrunner.h"
#include "jobs/jobs.h"

#include "contentdialogs.h"
#include "panelkit.h"

#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/session.h"
#include "render/itemstyle.h"
#include "render/picturerender.h"
#include "render/tabletemplate.h"
#include "render/tabletopicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace quorlin {
namespace {

constexpr int kLastOfferedEffect = 21;

// Still pictures, animations and spreadsheet tables.
const QString kPictureFilter = QStringLiteral(
    "*.bmp *.jpg (*.bmp *.jpg);;*.gif (*.gif);;*.xls *.xlsx *.ods (*.xls *.xlsx *.ods)");

} // namespace

ImgPagePanel::ImgPagePanel(Session& session, ContentDialogs* dialogs, QWidget* parent)
    : QWidget(parent), s_(session), dialogs_(dialogs), player_(new QTimer(this)) {
    setObjectName(QStringLiteral("ImgPagePanel"));
    setAttribute(Qt::WA_StyledBackground);
    player_->setSingleShot(true);
    connect(player_, &QTimer::timeout, this, [this] { PlayNextFrame(); });

    auto* columns = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](QLabel* label, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    Label12_ = NamedLabel(this, "Label12");
    TxtPicFileName_ = NamedEdit(this, "TxtPicFileName", 0);
    TxtPicFileName_->setReadOnly(true);
    TxtPicFileName_->setMinimumWidth(260);
    CmdSelPic_ = NamedButton(this, "CmdSelPic");
    addRow(Label12_, TxtPicFileName_, CmdSelPic_);
    Button5_ = NamedButton(this, "Button5");
    grid->addWidget(Button5_, row++, 2);
    Label13_ = NamedLabel(this, "Label13");
    ComPicHe_ = NamedCombo(this, "ComPicHe");
    addRow(Label13_, ComPicHe_);
    Label14_ = NamedLabel(this, "Label14");
    ComPicVer_ = NamedCombo(this, "ComPicVer");
    addRow(Label14_, ComPicVer_);
    Label15_ = NamedLabel(this, "Label15");
    ComPicShowMode_ = NamedCombo(this, "ComPicShowMode");
    CheckBoxImgshowmode_ = NamedCheck(this, "CheckBoxImgshowmode");
    addRow(Label15_, ComPicShowMode_, CheckBoxImgshowmode_);
    Label16_ = NamedLabel(this, "Label16");
    ComPicShowSpeed_ = NamedCombo(this, "ComPicShowSpeed", true);
    ComPicShowSpeed_->addItems(NumberEntries(1, 16));
    ComPicShowSpeed_->setCurrentIndex(5);
    addRow(Label16_, ComPicShowSpeed_);
    Label17_ = NamedLabel(this, "Label17");
    TxtPicShowTime_ = NamedEdit(this, "TxtPicShowTime");
    TxtPicShowTime_->setText(QStringLiteral("6"));
    Label107_ = NamedLabel(this, "Label107");
    addRow(Label17_, TxtPicShowTime_, Label107_);
    Label108_ = NamedLabel(this, "Label108");
    txtGammaVal_ = NamedEdit(this, "txtGammaVal");
    txtGammaVal_->setReadOnly(true);
    addRow(Label108_, txtGammaVal_);
    TrackBar1_ = new QSlider(Qt::Horizontal, this);
    TrackBar1_->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1_->setRange(kGammaTrackMin, kGammaTrackMax);
    TrackBar1_->setValue(50);
    grid->addWidget(TrackBar1_, row++, 1, 1, 2);
    ComGifpages_ = NamedCombo(this, "ComGifpages");
    ComGifpages_->hide();
    columns->addLayout(grid);

    auto* frames = new QVBoxLayout;
    Label106_ = NamedLabel(this, "Label106");
    CheckListBoxGif_ = new QListWidget(this);
    CheckListBoxGif_->setObjectName(QStringLiteral("CheckListBoxGif"));
    CheckListBoxGif_->setMaximumWidth(110);
    cmdchangeFramesTime_ = NamedButton(this, "cmdchangeFramesTime");
    cmdPicShow_ = NamedButton(this, "cmdPicShow");
    frames->addWidget(Label106_);
    frames->addWidget(CheckListBoxGif_, 1);
    frames->addWidget(cmdchangeFramesTime_);
    frames->addWidget(cmdPicShow_);
    columns->addLayout(frames);

    connect(CmdSelPic_, &QPushButton::clicked, this, [this] { CmdSelPicClick(); });
    connect(Button5_, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(ComPicHe_, &QComboBox::activated, this, [this] { ComPicHeChange(); });
    connect(ComPicVer_, &QComboBox::activated, this, [this] { ComPicVerChange(); });
    connect(ComPicShowMode_, &QComboBox::activated, this, [this] { ComPicShowModeChange(); });
    connect(ComPicShowSpeed_, &QComboBox::activated, this, [this] { ComPicShowSpeedChange(); });
    connect(ComPicShowSpeed_->lineEdit(), &QLineEdit::textEdited, this,
            [this] { ComPicShowSpeedChange(); });
    connect(TxtPicShowTime_, &QLineEdit::textEdited, this, [this] { TxtPicShowTimeKeyUp(); });
    connect(ComGifpages_, &QComboBox::activated, this, [this] { ComGifpagesChange(); });
    connect(CheckBoxImgshowmode_, &QCheckBox::clicked, this,
            [this] { CheckBoxImgshowmodeClick(); });
    connect(TrackBar1_, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(CheckListBoxGif_, &QListWidget::itemSelectionChanged, this,
            [this] { CheckListBoxGifClick(); });
    connect(CheckListBoxGif_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        CheckListBoxGifClickCheck(CheckListBoxGif_->row(item));
    });
    connect(cmdchangeFramesTime_, &QPushButton::clicked, this,
            [this] { cmdchangeFramesTimeClick(); });
    connect(cmdPicShow_, &QPushButton::clicked, this, [this] { cmdPicShowClick(); });
    ShowGifControls(false);
    setMinimumSize(640, 230);
}

void ImgPagePanel::retranslate(const LabelTables& labels) {
    const struct {
        QLabel* label;
        int entry;
    } captions[] = {{Label12_, 12}, {Label13_, 13}, {Label14_, 14}, {Label15_, 15},
                    {Label16_, 16}, {Label17_, 17}, {Label106_, 86}};
    for (const auto& c : captions)
        c.label->setText(labels.Text(Lan::LanLabelStr, c.entry));
    Label108_->setText(OwnLabel(s_.Language, "panel.gamma"));
    CmdSelPic_->setText(labels.Text(Lan::LanButtonStr, 10));
    cmdPicShow_->setText(labels.Text(Lan::LanButtonStr, 11));
    Button5_->setText(labels.Text(Lan::LanButtonStr, 19));
    cmdchangeFramesTime_->setText(labels.Text(Lan::LanButtonStr, 22));
    CheckBoxImgshowmode_->setText(labels.Text(Lan::LanLabelStr, 85));
    RefillCombo(ComPicHe_, TableEntries(labels, Lan::lanTxtHeStr, 0, 3),
                std::max(0, ComPicHe_->currentIndex()));
    RefillCombo(ComPicVer_, TableEntries(labels, Lan::LanTxtVerStr, 0, 3),
                std::max(0, ComPicVer_->currentIndex()));
    RefillCombo(ComPicShowMode_, TableEntries(labels, Lan::LanShowModeStr, 0, kLastOfferedEffect),
                std::max(0, ComPicShowMode_->currentIndex()));
}

TItemParam* ImgPagePanel::PictureItem() const {
    TItemParam* item = s_.CurrentItem();
    return s_.cursor.SelKind >= SelItem && item && item->ItemType == 2 ? item : nullptr;
}

QString ImgPagePanel::Step(const QLabel* label) const {
    return StepName(label->text());
}

bool ImgPagePanel::playing() const {
    return !playFrames_.isEmpty();
}

void ImgPagePanel::ShowGifControls(bool gif) {
    for (QWidget* w :
         {static_cast<QWidget*>(cmdPicShow_), static_cast<QWidget*>(Label106_),
          static_cast<QWidget*>(CheckListBoxGif_), static_cast<QWidget*>(cmdchangeFramesTime_)})
        w->setVisible(gif);
    Label107_->setText(gif ? QStringLiteral("MS") : QStringLiteral("S"));
}

void ImgPagePanel::Fill() {
    StopPlaying();
    TItemParam* item = s_.CurrentItem();
    if (!item)
        return;
    filling_ = true;
    const RenderContext ctx = RenderContextOf(s_);
    TxtPicFileName_->setText(item->text);
    SelectQuietly(ComPicHe_, item->Horizontal);
    SelectQuietly(ComPicVer_, item->Vertical);
    const QString effectText = s_.labels.Text(Lan::LanShowModeStr, EffectOf(item->ShowMode));
    SelectQuietly(ComPicShowMode_, std::max(0, ComPicShowMode_->findText(effectText)));
    CheckBoxImgshowmode_->setChecked(RunningBorderOf(item->ShowMode));
    {
        const QSignalBlocker block(ComPicShowSpeed_);
        ComPicShowSpeed_->setEditText(QString::number(item->ShowSpeed));
    }
    TxtPicShowTime_->setText(QString::number(item->ShowTime));

    // The selected frame is kept within the frames, and stored so.
    const int last = std::max(0, item->txtPageCount);
    item->currimg = std::clamp(item->currimg, 0, last);
    RefillCombo(ComGifpages_, NumberEntries(1, last + 1), item->currimg);

    if (item->gammaval.isEmpty())
        item->gammaval = ctx.DefaultGamma;
    state_ = PicturePanelState{};
    state_.FileBox = item->text;
    ShowGifItemInPanel(ctx, *item, state_);
    // The gamma box shows the stored text as it is.
    state_.GammaText = item->gammaval;

    const bool gif = IsGifPath(item->text);
    ShowGifControls(gif);
    if (gif)
        TxtPicShowTime_->setText(state_.StayTimeText);
    ShowState();
    filling_ = false;
}

// The frame list, the selected frame and the gamma controls as the state holds them.
void ImgPagePanel::ShowState() {
    const bool wasFilling = filling_;
    filling_ = true;
    {
        const QSignalBlocker block(CheckListBoxGif_);
        CheckListBoxGif_->clear();
        for (int i = 0; i < state_.FrameTicked.size(); ++i) {
            auto* entry = new QListWidgetItem(QString::number(i + 1), CheckListBoxGif_);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(state_.FrameTicked[i] ? Qt::Checked : Qt::Unchecked);
        }
        if (state_.SelectedFrame >= 0 && state_.SelectedFrame < CheckListBoxGif_->count())
            CheckListBoxGif_->setCurrentRow(state_.SelectedFrame);
    }
    txtGammaVal_->setText(state_.GammaText);
    {
        const QSignalBlocker block(TrackBar1_);
        TrackBar1_->setValue(state_.GammaPosition);
    }
    filling_ = wasFilling;
}

void ImgPagePanel::ReadPanel() {
    state_.FileBox = TxtPicFileName_->text();
    state_.Horizontal = std::max(0, ComPicHe_->currentIndex());
    state_.Vertical = std::max(0, ComPicVer_->currentIndex());
    state_.EffectText = ComPicShowMode_->currentText();
    state_.RunningBorder = CheckBoxImgshowmode_->isChecked();
    state_.SpeedText = ComPicShowSpeed_->currentText();
    state_.StayTimeText = TxtPicShowTime_->text();
    state_.SelectedFrame = std::max(0, ComGifpages_->currentIndex());
    state_.FrameTicked.resize(CheckListBoxGif_->count());
    for (int i = 0; i < CheckListBoxGif_->count(); ++i)
        state_.FrameTicked[i] = CheckListBoxGif_->item(i)->checkState() == Qt::Checked;
}

void ImgPagePanel::ApplyItemEdits(const QString& step) {
    if (filling_ || !PictureItem())
        return;
    ReadPanel();
    emit aboutToChange(step);
    // The item is taken after the checkpoint: the undo copy shares the
    // project's data until it is written.
    TItemParam* item = PictureItem();
    ApplyPictureEdits(RenderContextOf(s_), *s_.CurrentGroup(), *s_.CurrentPage(), *s_.CurrentArea(),
                      *item, state_);
    s_.Modified = true;
    filling_ = true;
    if (TxtPicShowTime_->text() != state_.StayTimeText)
        TxtPicShowTime_->setText(state_.StayTimeText);
    RefillCombo(ComGifpages_, NumberEntries(1, item->txtPageCount + 1), item->currimg);
    state_.SelectedFrame = item->currimg;
    ShowState();
    filling_ = false;
    emit changed();
}

void ImgPagePanel::CmdSelPicClick() {
    if (!PictureItem() || !dialogs_ || converting_)
        return;
    const QString current = TxtPicFileName_->text();
    const QString start = current.isEmpty() ? s_.paths.programFolder : QFileInfo(current).path();
    const std::optional<QString> chosen = dialogs_->ChoosePictureFile(start, kPictureFilter);
    if (chosen && IsTablePath(*chosen)) {
        StartTablePicture(*chosen);
        return;
    }
    TakeFile(chosen, {});
}

// LibreOffice may take seconds: it runs on a thread of its own while a busy
// dialog keeps the window painted and its commands out of reach. Nothing of
// the item changes until the picture is there.
void ImgPagePanel::StartTablePicture(const QString& path) {
    converting_ = true;
    const TSelectionCursor cursor = s_.cursor;
    auto* busy = new QProgressDialog(OwnLabel(s_.Language, "table.busy"), QString(), 0, 0, this);
    busy->setObjectName(QStringLiteral("TableBusy"));
    busy->setWindowModality(Qt::WindowModal);
    busy->setMinimumDuration(0);
    busy->setCancelButton(nullptr);
    busy->show();
    auto job = std::make_shared<TableJob>(path);
    JobRunner::RunBeside(
        this, [job] { job->Run(); },
        [this, busy, job, path, cursor] {
            const TablePicture* result = &job->result();
            busy->close();
            busy->deleteLater();
            converting_ = false;
            // The busy dialog kept the selection; should it have moved all the same,
            // the picture is dropped rather than given to another item.
            if (!(s_.cursor == cursor) || !PictureItem())
                return;
            if (result->failure != TableFailure::None) {
                if (dialogs_)
                    dialogs_->ShowMessage(TableFailureText(*result, path, s_.Language));
                return;
            }
            if (result->truncated && dialogs_)
                dialogs_->ShowMessage(TableFailureText(*result, path, s_.Language));
            const QString savestr = result->savestr;
            TakeFile(path, [savestr](TItemParam& item, const QString&) {
                item.savestr = savestr;
                return true;
            });
            emit tablePictureDone();
        });
}

void ImgPagePanel::TakeFile(const std::optional<QString>& chosen,
                            const TableToPictureFn& tableToPicture) {
    ReadPanel();
    emit aboutToChange(Step(Label12_));
    TItemParam* item = PictureItem();
    if (chosen) {
        TxtPicFileName_->setText(QDir::toNativeSeparators(*chosen));
        ShowGifControls(IsGifPath(*chosen));
        // The new file's frames replace the old ones.
        {
            const QSignalBlocker block(CheckListBoxGif_);
            CheckListBoxGif_->clear();
        }
        state_.FrameTicked.clear();
        state_.FT.clear();
        state_.SelectedFrame = 0;
        SelectQuietly(ComGifpages_, 0);
    }
    ChoosePicture(RenderContextOf(s_), *s_.CurrentGroup(), *s_.CurrentPage(), *s_.CurrentArea(),
                  *item, state_,
                  chosen ? std::optional<QString>(TxtPicFileName_->text()) : std::nullopt,
                  tableToPicture);
    s_.Modified = true;
    filling_ = true;
    if (IsGifPath(item->text) && item->currimg < state_.FT.size())
        TxtPicShowTime_->setText(QString::number(state_.FT[item->currimg]));
    RefillCombo(ComGifpages_, NumberEntries(1, item->txtPageCount + 1), item->currimg);
    state_.SelectedFrame = item->currimg;
    ShowState();
    filling_ = false;
    emit changed();
}

void ImgPagePanel::ComPicHeChange() {
    ApplyItemEdits(Step(Label13_));
}

void ImgPagePanel::ComPicVerChange() {
    ApplyItemEdits(Step(Label14_));
}

void ImgPagePanel::ComPicShowModeChange() {
    ApplyItemEdits(Step(Label15_));
}

void ImgPagePanel::ComPicShowSpeedChange() {
    ApplyItemEdits(Step(Label16_));
}

void ImgPagePanel::TxtPicShowTimeKeyUp() {
    ApplyItemEdits(Step(Label17_));
}

void ImgPagePanel::ComGifpagesChange() {
    ApplyItemEdits(Step(Label106_));
}

void ImgPagePanel::CheckBoxImgshowmodeClick() {
    ApplyItemEdits(CheckBoxImgshowmode_->text().trimmed());
}

void ImgPagePanel::TrackBar1Change() {
    if (filling_ || !PictureItem())
        return;
    emit aboutToChange(Step(Label108_));
    TItemParam* item = PictureItem();
    SetGammaFromTrackBar(*item, state_, TrackBar1_->value());
    s_.Modified = true;
    txtGammaVal_->setText(state_.GammaText);
    emit changed();
}

void ImgPagePanel::CheckListBoxGifClick() {
    if (filling_ || !PictureItem())
        return;
    int highest = -1;
    for (const QListWidgetItem* selected : CheckListBoxGif_->selectedItems())
        highest = std::max(highest, CheckListBoxGif_->row(selected));
    emit aboutToChange(Step(Label106_));
    TItemParam* item = PictureItem();
    SelectGifFrame(*item, state_, highest);
    filling_ = true;
    TxtPicShowTime_->setText(state_.StayTimeText);
    SelectQuietly(ComGifpages_, item->currimg);
    filling_ = false;
    emit changed();
}

void ImgPagePanel::CheckListBoxGifClickCheck(int frame) {
    if (filling_ || !PictureItem() || frame < 0 || frame >= CheckListBoxGif_->count())
        return;
    ApplyItemEdits(Step(Label106_));
}

void ImgPagePanel::cmdchangeFramesTimeClick() {
    if (filling_ || !PictureItem())
        return;
    ReadPanel();
    emit aboutToChange(cmdchangeFramesTime_->text().trimmed());
    TItemParam* item = PictureItem();
    SetFrameTimes(*item, state_);
    s_.Modified = true;
    emit changed();
}

void ImgPagePanel::Button5Click() {
    if (!PictureItem() || !dialogs_)
        return;
    const TableEditTarget target = PrepareTableEdit(TxtPicFileName_->text(), RenderContextOf(s_));
    if (target.path.isEmpty()) {
        dialogs_->ShowMessage(target.message);
        return;
    }
    if (!dialogs_->OpenInDesktop(target.path))
        dialogs_->ShowMessage(OwnLabel(s_.Language, "table.noEditor").arg(target.path));
    emit editTableRequested();
}

void ImgPagePanel::cmdPicShowClick() {
    if (playing()) {
        StopPlaying();
        emit previewOutdated();
        return;
    }
    if (!PictureItem())
        return;
    playFrames_.clear();
    for (int i = 0; i < CheckListBoxGif_->count(); ++i)
        if (CheckListBoxGif_->item(i)->checkState() == Qt::Checked)
            playFrames_ << i;
    if (playFrames_.isEmpty())
        return;
    // While the animation runs only its own button (which stops it) is live.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != cmdPicShow_)
            w->setEnabled(false);
    playAt_ = 0;
    PlayNextFrame();
}

void ImgPagePanel::PlayNextFrame() {
    TItemParam* item = PictureItem();
    if (!item || playAt_ >= playFrames_.size()) {
        StopPlaying();
        emit previewOutdated();
        return;
    }
    const int frame = playFrames_[playAt_++];
    QImage bitmap;
    RenderPictureItem(RenderContextOf(s_), *s_.CurrentGroup(), *s_.CurrentPage(), *s_.CurrentArea(),
                      *item, frame, &bitmap);
    emit showFrame(bitmap);
    filling_ = true;
    {
        const QSignalBlocker block(CheckListBoxGif_);
        CheckListBoxGif_->setCurrentRow(frame);
    }
    const int time = frame < state_.FT.size() ? state_.FT[frame] : 0;
    TxtPicShowTime_->setText(QString::number(time));
    filling_ = false;
    player_->start(std::max(1, time));
}

void ImgPagePanel::StopPlaying() {
    player_->stop();
    if (playFrames_.isEmpty())
        return;
    playFrames_.clear();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(true);
    // The boxes show the selected frame again.
    if (const TItemParam* item = PictureItem()) {
        filling_ = true;
        const QSignalBlocker block(CheckListBoxGif_);
        CheckListBoxGif_->setCurrentRow(item->currimg);
        if (IsGifPath(item->text) && item->currimg < state_.FT.size())
            TxtPicShowTime_->setText(QString::number(state_.FT[item->currimg]));
        filling_ = false;
    }
}

} // namespace quorlin

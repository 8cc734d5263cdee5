/*
 * Edits the selected picture item (ItemType 2): its file, placement, effect, gamma and, for GIF
 * files, the ticked frames and their times. Fill copies a shown form of the item into the controls
 * and into a PicturePanelState. Each handler reads the controls back into that state and hands it
 * to a picture operation inside one editor_.Apply, then redraws the frame box, frame list and stay
 * box from the item. filling_ keeps handlers from writing while the panel sets its own controls. A
 * workbook is converted by the job service off the user-interface thread behind a window-modal
 * busy dialog. A single-shot timer steps through the ticked frames for a preview while every other
 * direct control is disabled.
 */
#include "imgpagepanel.h"

#include "captions.h"
#include "contentdialogs.h"
#include "effectbox.h"
#include "jobs/jobs.h"
#include "jobs/jobservice.h"
#include "panelkit.h"
#include "ui_imgpagepanel.h"

#include "edit/editorcontroller.h"
#include "lang/genformfun.h"
#include "lang/ownlabels.h"
#include "model/session.h"
#include "model/userstate.h"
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
#include <QPointer>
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

// Still pictures, animations and spreadsheet tables.
// Every file a picture item takes first, then each kind on its own.
QString PictureFilter(int language) {
    // Qt's file dialog separates filters with ";;", and each filter carries its patterns in
    // parentheses.
    return OwnLabel(language, "picture.allSupported") +
           QStringLiteral(" (*.bmp *.jpg *.jpeg *.jfif *.png *.gif *.xls *.xlsx *.ods *.fods);;"
                          "*.bmp *.jpg *.jpeg *.jfif *.png (*.bmp *.jpg *.jpeg *.jfif *.png);;"
                          "*.gif (*.gif);;*.xls *.xlsx *.ods *.fods (*.xls *.xlsx *.ods *.fods)");
}

// The captions of the panel; the effect box's controls carry the panel's names.
constexpr CaptionRow kImgPageCaptions[] = {
    {"Label12", Lan::LanLabelStr, 12},
    {"Label13", Lan::LanLabelStr, 13},
    {"Label14", Lan::LanLabelStr, 14},
    {"Label15", Lan::LanLabelStr, 15},
    {"Label16", Lan::LanLabelStr, 16},
    {"Label17", Lan::LanLabelStr, 17},
    {"Label106", Lan::LanLabelStr, 86},
    {"Label108", "panel.gamma"},
    {"CmdSelPic", Lan::LanButtonStr, 10},
    {"cmdPicShow", Lan::LanButtonStr, 11},
    {"Button5", Lan::LanButtonStr, 19},
    {"cmdchangeFramesTime", Lan::LanButtonStr, 22},
    {"CheckBoxImgshowmode", Lan::LanLabelStr, 85},
};

} // namespace

ImgPagePanel::ImgPagePanel(const Session& session, ProjectEditor& editor, JobService& jobs,
                           ContentDialogs* dialogs, QWidget* parent)
    : EditorPanel(parent), s_(session), editor_(editor), jobs_(jobs), dialogs_(dialogs),
      player_(new QTimer(this)), ui_(std::make_unique<Ui::ImgPagePanel>()) {
    setObjectName(QStringLiteral("ImgPagePanel"));
    setAttribute(Qt::WA_StyledBackground);
    // Single-shot, because PlayNextFrame restarts it with each frame's own time, so frames can
    // last for different lengths of time.
    player_->setSingleShot(true);
    connect(player_, &QTimer::timeout, this, [this] { PlayNextFrame(); });

    ui_->setupUi(this);
    // The effect box takes over these four controls, and its signals stand in for theirs in the
    // connections below.
    effects_ = new EffectBox(
        {ui_->ComPicShowMode, ui_->CheckBoxImgshowmode, ui_->ComPicShowSpeed, ui_->TxtPicShowTime},
        this);
    ui_->TrackBar1->setRange(kGammaTrackMin, kGammaTrackMax);
    // A start position only: Fill, through ShowState, moves the slider to the state's
    // GammaPosition.
    ui_->TrackBar1->setValue(50);
    // The frame box only carries the selected frame; the frame list shows it.
    ui_->ComGifpages->hide();

    connect(ui_->CmdSelPic, &QPushButton::clicked, this, [this] { CmdSelPicClick(); });
    connect(ui_->Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(ui_->ComPicHe, &QComboBox::activated, this, [this] { ComPicHeChange(); });
    connect(ui_->ComPicVer, &QComboBox::activated, this, [this] { ComPicVerChange(); });
    connect(effects_, &EffectBox::effectChosen, this, [this] { ComPicShowModeChange(); });
    connect(effects_, &EffectBox::speedChanged, this, [this] { ComPicShowSpeedChange(); });
    connect(effects_, &EffectBox::stayEdited, this, [this] { TxtPicShowTimeKeyUp(); });
    connect(ui_->ComGifpages, &QComboBox::activated, this, [this] { ComGifpagesChange(); });
    connect(effects_, &EffectBox::runningBorderClicked, this,
            [this] { CheckBoxImgshowmodeClick(); });
    connect(ui_->TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(ui_->CheckListBoxGif, &QListWidget::itemSelectionChanged, this,
            [this] { CheckListBoxGifClick(); });
    // itemChanged also fires when a tick changes; the row is passed on, and
    // CheckListBoxGifClickCheck drops rows outside the list.
    connect(ui_->CheckListBoxGif, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        CheckListBoxGifClickCheck(ui_->CheckListBoxGif->row(item));
    });
    connect(ui_->cmdchangeFramesTime, &QPushButton::clicked, this,
            [this] { cmdchangeFramesTimeClick(); });
    connect(ui_->cmdPicShow, &QPushButton::clicked, this, [this] { cmdPicShowClick(); });
    // The GIF controls stay hidden until Fill or a chosen file shows a GIF.
    ShowGifControls(false);
}

ImgPagePanel::~ImgPagePanel() = default;

void ImgPagePanel::retranslate(const LabelTables& labels) {
    ApplyCaptionRows(this, labels, s_.Language, kImgPageCaptions);
    // RefillCombo gets the current index back; max turns the -1 of an empty combo into 0.
    RefillCombo(ui_->ComPicHe, TableEntries(labels, Lan::lanTxtHeStr, 0, 3),
                std::max(0, ui_->ComPicHe->currentIndex()));
    RefillCombo(ui_->ComPicVer, TableEntries(labels, Lan::LanTxtVerStr, 0, 3),
                std::max(0, ui_->ComPicVer->currentIndex()));
    effects_->retranslate(labels);
}

const TItemParam* ImgPagePanel::PictureItem() const {
    const TItemParam* item = s_.CurrentItem();
    // A null result makes every handler do nothing when the selection kind is below SelItem, when
    // there is no item, or when the item is of another type.
    return s_.cursor.SelKind >= SelItem && item && item->ItemType == 2 ? item : nullptr;
}

EditStep ImgPagePanel::Change(const char* control, const char* field) const {
    // The undo step takes its name from the caption row of the control.
    return EditStep::Of(s_, CaptionOf(kImgPageCaptions, control), field);
}

EditStep ImgPagePanel::Typed(const char* control, const char* field) const {
    return EditStep::Typed(s_, CaptionOf(kImgPageCaptions, control), field);
}

bool ImgPagePanel::playing() const {
    // The preview counts as running while frames are queued; StopPlaying empties the queue.
    return !playFrames_.isEmpty();
}

void ImgPagePanel::ShowGifControls(bool gif) {
    for (QWidget* w : {static_cast<QWidget*>(ui_->cmdPicShow), static_cast<QWidget*>(ui_->Label106),
                       static_cast<QWidget*>(ui_->CheckListBoxGif),
                       static_cast<QWidget*>(ui_->cmdchangeFramesTime)})
        w->setVisible(gif);
    ui_->Label107->setText(gif ? QStringLiteral("MS") : QStringLiteral("S"));
}

void ImgPagePanel::Fill() {
    // A running preview is stopped first, so its disabled controls are enabled again before they
    // are filled.
    StopPlaying();
    const TItemParam* stored = s_.CurrentItem();
    // This checks CurrentItem rather than PictureItem; without an item the controls and state keep
    // their old contents.
    if (!stored)
        return;
    filling_ = true;
    const RenderContext ctx = RenderContextOf(s_);
    // The controls show ShownPictureItem's copy, not the stored record; item points at that local
    // copy.
    const TItemParam shown = ShownPictureItem(ctx, *stored);
    const TItemParam* item = &shown;
    ui_->TxtPicFileName->setText(item->text);
    SelectQuietly(ui_->ComPicHe, item->Horizontal);
    SelectQuietly(ui_->ComPicVer, item->Vertical);
    effects_->Show(s_.labels, item->ShowMode, item->ShowSpeed, item->ShowTime);

    // A negative txtPageCount is counted as zero frames.
    RefillCombo(ui_->ComGifpages, NumberEntries(1, std::max(0, item->txtPageCount) + 1),
                item->currimg);

    // The state is reset so that frame ticks and times of the previous item do not carry over.
    state_ = PicturePanelState{};
    state_.FileBox = item->text;
    ShowGifItemInPanel(ctx, *item, state_);
    // The gamma box shows the stored text as it is.
    state_.GammaText = item->gammaval;

    const bool gif = IsGifPath(item->text);
    ShowGifControls(gif);
    if (gif)
        effects_->stay()->setText(state_.StayTimeText);
    ShowState();
    filling_ = false;
}

// The frame list, the selected frame and the gamma controls as the state holds them.
void ImgPagePanel::ShowState() {
    // ShowState is also called inside other filling sections, so the caller's guard is restored
    // rather than cleared.
    const bool wasFilling = filling_;
    filling_ = true;
    {
        // The blocker keeps the rebuild from firing itemChanged or itemSelectionChanged, whose
        // handlers would write to the item.
        const QSignalBlocker block(ui_->CheckListBoxGif);
        ui_->CheckListBoxGif->clear();
        for (int i = 0; i < state_.FrameTicked.size(); ++i) {
            auto* entry = new QListWidgetItem(QString::number(i + 1), ui_->CheckListBoxGif);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(state_.FrameTicked[i] ? Qt::Checked : Qt::Unchecked);
        }
        // A selected frame outside the list leaves no row selected.
        if (state_.SelectedFrame >= 0 && state_.SelectedFrame < ui_->CheckListBoxGif->count())
            ui_->CheckListBoxGif->setCurrentRow(state_.SelectedFrame);
    }
    ui_->txtGammaVal->setText(state_.GammaText);
    {
        const QSignalBlocker block(ui_->TrackBar1);
        // Blocked so that moving the slider does not reach TrackBar1Change and write the gamma
        // again.
        ui_->TrackBar1->setValue(state_.GammaPosition);
    }
    filling_ = wasFilling;
}

// Copies every control into the state; gamma is not read here, and the state keeps the value set
// by Fill or the slider.
void ImgPagePanel::ReadPanel() {
    state_.FileBox = ui_->TxtPicFileName->text();
    state_.Horizontal = std::max(0, ui_->ComPicHe->currentIndex());
    state_.Vertical = std::max(0, ui_->ComPicVer->currentIndex());
    state_.EffectText = effects_->effect()->currentText();
    state_.RunningBorder = effects_->runningBorder()->isChecked();
    state_.SpeedText = effects_->speed()->currentText();
    state_.StayTimeText = effects_->stay()->text();
    // max turns the -1 of an empty frame box into frame 0.
    state_.SelectedFrame = std::max(0, ui_->ComGifpages->currentIndex());
    // The ticks are sized to the list as it stands, one per row.
    state_.FrameTicked.resize(ui_->CheckListBoxGif->count());
    for (int i = 0; i < ui_->CheckListBoxGif->count(); ++i)
        state_.FrameTicked[i] = ui_->CheckListBoxGif->item(i)->checkState() == Qt::Checked;
}

void ImgPagePanel::ApplyItemEdits(const EditStep& step) {
    if (filling_ || !PictureItem())
        return;
    // The state must hold the controls before the change, since the picture operation reads the
    // change from it.
    ReadPanel();
    editor_.Apply(step, [this](Session& s) {
        // The records are taken inside the change: the undo copy shares the
        // project's data until it is written.
        ApplyPictureEdits(RenderContextOf(s), *s.CurrentGroup(), *s.CurrentPage(), *s.CurrentArea(),
                          *s.CurrentItem(), state_);
        s.Modified = true;
        return true;
    });
    // Read again after Apply, because the operation may have changed currimg, the frame count or
    // the stay time.
    const TItemParam* item = PictureItem();
    filling_ = true;
    // Rewriting the box only when the operation changed its text leaves a box that is being typed
    // in untouched.
    if (effects_->stay()->text() != state_.StayTimeText)
        effects_->stay()->setText(state_.StayTimeText);
    RefillCombo(ui_->ComGifpages, NumberEntries(1, item->txtPageCount + 1), item->currimg);
    state_.SelectedFrame = item->currimg;
    ShowState();
    filling_ = false;
}

void ImgPagePanel::CmdSelPicClick() {
    // converting_ keeps a second file choice from starting while a table is still being converted.
    if (!PictureItem() || !dialogs_ || converting_)
        return;
    const QString current = ui_->TxtPicFileName->text();
    // The folder of the last file chosen (also in an earlier run), else the
    // item's own, else the program's.
    UserState remembered(s_.paths.UserStateFile());
    const QString lastFolder = remembered.LastFolder(QStringLiteral("Picture"));
    // For example, with no remembered folder, a box holding "/pics/a.png" starts in "/pics", and
    // an empty box starts in the program folder.
    const QString start = !lastFolder.isEmpty() ? lastFolder
                          : current.isEmpty()   ? s_.paths.programFolder
                                                : QFileInfo(current).path();
    const std::optional<QString> chosen =
        dialogs_->ChoosePictureFile(start, PictureFilter(s_.Language));
    // The folder is remembered as soon as a file is chosen, even a workbook whose conversion later
    // fails.
    if (chosen)
        remembered.SetLastFolder(QStringLiteral("Picture"), QFileInfo(*chosen).path());
    // A workbook leaves the item as it is here; TablePictureMade takes it only once the picture
    // exists.
    if (chosen && IsTablePath(*chosen)) {
        StartTablePicture(*chosen);
        return;
    }
    // A cancelled dialog still goes through TakeFile with no file, so ChoosePicture runs on the
    // panel's current values.
    TakeFile(chosen, {});
}

// LibreOffice may take seconds: it runs on a thread of its own while a busy
// dialog keeps the window painted and its commands out of reach. Nothing of
// the item changes until the picture is there.
void ImgPagePanel::StartTablePicture(const QString& path) {
    // converting_ is set before the dialog, so CmdSelPicClick and converting() see the job from
    // its start.
    converting_ = true;
    // A copy of the selection, checked against the session when the picture arrives.
    const TSelectionCursor cursor = s_.cursor;
    // A range of 0 to 0 gives a busy indicator without a percentage; a minimum duration of 0 shows
    // it at once.
    auto* busy = new QProgressDialog(OwnLabel(s_.Language, "table.busy"),
                                     OwnLabel(s_.Language, "job.cancel"), 0, 0, this);
    busy->setObjectName(QStringLiteral("TableBusy"));
    busy->setWindowModality(Qt::WindowModal);
    busy->setMinimumDuration(0);
    // Cancel ends LibreOffice at once; the job then reports as cancelled.
    connect(busy, &QProgressDialog::canceled, this, [this] { jobs_.CancelTable(); });
    busy->show();
    // The panel may be destroyed before the job ends; the callback then does nothing, and the busy
    // dialog, a child of the panel, goes with it.
    QPointer<ImgPagePanel> self(this);
    jobs_.ConvertTable(path, [self, busy, path, cursor](const TableJob& job) {
        if (!self)
            return;
        self->TablePictureMade(busy, job, path, cursor);
    });
}

void ImgPagePanel::TablePictureMade(QProgressDialog* busy, const TableJob& job, const QString& path,
                                    const TSelectionCursor& cursor) {
    const TablePicture* result = &job.result();
    // The dialog is closed and converting_ is cleared before any check, so every outcome ends the
    // busy state.
    busy->close();
    busy->deleteLater();
    converting_ = false;
    // The busy dialog kept the selection; should it have moved all the same,
    // the picture is dropped rather than given to another item.
    if (!(s_.cursor == cursor) || !PictureItem())
        return;
    // A failure only reports; a truncated table is reported but its picture is still taken.
    if (result->failure != TableFailure::None) {
        if (dialogs_)
            dialogs_->ShowMessage(TableFailureText(*result, path, s_.Language));
        return;
    }
    if (result->truncated && dialogs_)
        dialogs_->ShowMessage(TableFailureText(*result, path, s_.Language));
    const QString savestr = result->savestr;
    // savestr is copied into the function, which ChoosePicture receives and which puts the
    // converted result into the item's savestr.
    TakeFile(path, [savestr](TItemParam& item, const QString&) {
        item.savestr = savestr;
        return true;
    });
    // Emitted only when the picture went into the item.
    emit tablePictureDone();
}

void ImgPagePanel::TakeFile(const std::optional<QString>& chosen,
                            const TableToPictureFn& tableToPicture) {
    // The state takes the controls before the new file clears the frame data.
    ReadPanel();
    if (chosen) {
        // The box shows native separators, and the file handed on is read back from the box, so
        // both use the same form.
        ui_->TxtPicFileName->setText(QDir::toNativeSeparators(*chosen));
        ShowGifControls(IsGifPath(*chosen));
        // The new file's frames replace the old ones.
        {
            const QSignalBlocker block(ui_->CheckListBoxGif);
            ui_->CheckListBoxGif->clear();
        }
        state_.FrameTicked.clear();
        state_.FT.clear();
        state_.SelectedFrame = 0;
        SelectQuietly(ui_->ComGifpages, 0);
    }
    const std::optional<QString> file =
        chosen ? std::optional<QString>(ui_->TxtPicFileName->text()) : std::nullopt;
    editor_.Apply(Change("Label12", "text"), [&](Session& s) {
        ChoosePicture(RenderContextOf(s), *s.CurrentGroup(), *s.CurrentPage(), *s.CurrentArea(),
                      *s.CurrentItem(), state_, file, tableToPicture);
        s.Modified = true;
        return true;
    });
    const TItemParam* item = PictureItem();
    filling_ = true;
    // The stay box shows the current frame's time only for a GIF whose currimg has a time in FT.
    if (IsGifPath(item->text) && item->currimg < state_.FT.size())
        effects_->stay()->setText(QString::number(state_.FT[item->currimg]));
    RefillCombo(ui_->ComGifpages, NumberEntries(1, item->txtPageCount + 1), item->currimg);
    state_.SelectedFrame = item->currimg;
    ShowState();
    filling_ = false;
}

void ImgPagePanel::ComPicHeChange() {
    ApplyItemEdits(Change("Label13", "Horizontal"));
}

void ImgPagePanel::ComPicVerChange() {
    ApplyItemEdits(Change("Label14", "Vertical"));
}

void ImgPagePanel::ComPicShowModeChange() {
    ApplyItemEdits(Change("Label15", "ShowMode"));
}

void ImgPagePanel::ComPicShowSpeedChange() {
    // The speed and the stay time are built as Typed steps, unlike the picks of the other
    // handlers.
    ApplyItemEdits(Typed("Label16", "ShowSpeed"));
}

void ImgPagePanel::TxtPicShowTimeKeyUp() {
    ApplyItemEdits(Typed("Label17", "ShowTime"));
}

void ImgPagePanel::ComGifpagesChange() {
    ApplyItemEdits(Change("Label106", "currimg"));
}

void ImgPagePanel::CheckBoxImgshowmodeClick() {
    ApplyItemEdits(Change("CheckBoxImgshowmode", "ShowMode"));
}

// The slider does not go through ApplyItemEdits: the panel is not read again, only the gamma is
// written from the position, and the text box follows the state.
void ImgPagePanel::TrackBar1Change() {
    if (filling_ || !PictureItem())
        return;
    const int position = ui_->TrackBar1->value();
    editor_.Apply(Change("Label108", "gammaval"), [&](Session& s) {
        SetGammaFromTrackBar(*s.CurrentItem(), state_, position);
        s.Modified = true;
        return true;
    });
    ui_->txtGammaVal->setText(state_.GammaText);
}

void ImgPagePanel::CheckListBoxGifClick() {
    if (filling_ || !PictureItem())
        return;
    // The highest selected row, or -1 when none is selected; for example, rows 2 and 5 selected
    // give 5.
    int highest = -1;
    for (const QListWidgetItem* selected : ui_->CheckListBoxGif->selectedItems())
        highest = std::max(highest, ui_->CheckListBoxGif->row(selected));
    editor_.Apply(Change("Label106", "currimg"), [&](Session& s) {
        SelectGifFrame(*s.CurrentItem(), state_, highest);
        return true;
    });
    filling_ = true;
    // The stay box and frame box then show the time and number of the frame the operation
    // selected.
    effects_->stay()->setText(state_.StayTimeText);
    SelectQuietly(ui_->ComGifpages, PictureItem()->currimg);
    filling_ = false;
}

void ImgPagePanel::CheckListBoxGifClickCheck(int frame) {
    // Rows outside the list, which itemChanged can report, are dropped before any change is made.
    if (filling_ || !PictureItem() || frame < 0 || frame >= ui_->CheckListBoxGif->count())
        return;
    ApplyItemEdits(Change("Label106", "GifFrameStr"));
}

void ImgPagePanel::cmdchangeFramesTimeClick() {
    if (filling_ || !PictureItem())
        return;
    // SetFrameTimes reads the stay time and ticks from the state, so the panel is read first; the
    // controls are not redrawn afterwards.
    ReadPanel();
    editor_.Apply(Change("cmdchangeFramesTime", "GifFrameStr"), [this](Session& s) {
        SetFrameTimes(*s.CurrentItem(), state_);
        s.Modified = true;
        return true;
    });
}

void ImgPagePanel::Button5Click() {
    if (!PictureItem() || !dialogs_)
        return;
    // PrepareTableEdit returns either a path to open or a message explaining why there is none.
    const TableEditTarget target =
        PrepareTableEdit(ui_->TxtPicFileName->text(), RenderContextOf(s_));
    if (target.path.isEmpty()) {
        dialogs_->ShowMessage(target.message);
        return;
    }
    // A failed open is reported, but editTableRequested is still emitted; an empty path returns
    // before it.
    if (!dialogs_->OpenInDesktop(target.path))
        dialogs_->ShowMessage(OwnLabel(s_.Language, "table.noEditor").arg(target.path));
    emit editTableRequested();
}

void ImgPagePanel::cmdPicShowClick() {
    // The same button starts and stops the preview; stopping asks for the item to be shown again.
    if (playing()) {
        StopPlaying();
        emit previewOutdated();
        return;
    }
    if (!PictureItem())
        return;
    playFrames_.clear();
    // The ticked rows in list order; with none ticked nothing starts and the controls stay
    // enabled.
    for (int i = 0; i < ui_->CheckListBoxGif->count(); ++i)
        if (ui_->CheckListBoxGif->item(i)->checkState() == Qt::Checked)
            playFrames_ << i;
    if (playFrames_.isEmpty())
        return;
    // While the animation runs only its own button (which stops it) is live.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != ui_->cmdPicShow)
            w->setEnabled(false);
    playAt_ = 0;
    PlayNextFrame();
}

void ImgPagePanel::PlayNextFrame() {
    const TItemParam* item = PictureItem();
    // For example, with frames {0, 2}, frame 0 and then frame 2 are shown, and the third timeout
    // finds playAt_ at 2 and stops.
    if (!item || playAt_ >= playFrames_.size()) {
        StopPlaying();
        emit previewOutdated();
        return;
    }
    const int frame = playFrames_[playAt_++];
    QImage bitmap;
    // The frame is drawn into a local image for the preview only; the item is not changed.
    RenderPictureItem(RenderContextOf(s_), *s_.CurrentGroup(), *s_.CurrentPage(), *s_.CurrentArea(),
                      *item, frame, &bitmap);
    emit showFrame(bitmap);
    filling_ = true;
    {
        const QSignalBlocker block(ui_->CheckListBoxGif);
        ui_->CheckListBoxGif->setCurrentRow(frame);
    }
    // A frame without a time counts as 0, and the timer waits at least 1 ms, so the preview still
    // moves on.
    const int time = frame < state_.FT.size() ? state_.FT[frame] : 0;
    effects_->stay()->setText(QString::number(time));
    filling_ = false;
    player_->start(std::max(1, time));
}

void ImgPagePanel::StopPlaying() {
    // The timer is always stopped; the rest runs only while playing, so Fill's call on an idle
    // panel enables nothing.
    player_->stop();
    if (playFrames_.isEmpty())
        return;
    playFrames_.clear();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(true);
    // The boxes show the selected frame again.
    if (const TItemParam* item = PictureItem()) {
        filling_ = true;
        const QSignalBlocker block(ui_->CheckListBoxGif);
        // The list goes back to the item's currimg rather than the last frame played.
        ui_->CheckListBoxGif->setCurrentRow(item->currimg);
        if (IsGifPath(item->text) && item->currimg < state_.FT.size())
            effects_->stay()->setText(QString::number(state_.FT[item->currimg]));
        filling_ = false;
    }
}

} // namespace quorlin

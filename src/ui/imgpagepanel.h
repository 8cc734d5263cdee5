#pragma once

#include "editorpanel.h"

#include "edit/pictureitemops.h"
#include "lang/labeltables.h"
#include "model/session.h"

#include <QImage>

#include <atomic>
#include <memory>

class QLabel;
class QProgressDialog;
class QTimer;

namespace Ui {
class ImgPagePanel;
}

namespace quorlin {

class EffectBox;
struct Session;
struct EditStep;
class ContentDialogs;
class JobService;
class ProjectEditor;
class TableJob;

// The editor panel of a picture or animation item: the file, its placement,
// effect and timing, the gamma, and for GIF files the frame list with the
// time of every frame and an animation preview. Workbooks are drawn by the
// job service's kept LibreOffice. Every change is written into the item at
// once through the picture operations, one Apply each.
class ImgPagePanel : public EditorPanel {
    Q_OBJECT
public:
    ImgPagePanel(const Session& session, ProjectEditor& editor, JobService& jobs,
                 ContentDialogs* dialogs, QWidget* parent = nullptr);
    ~ImgPagePanel() override;

    void setDialogs(ContentDialogs* dialogs) { dialogs_ = dialogs; }
    void Fill() override;
    void retranslate(const LabelTables& labels) override;
    bool playing() const;

    // Handlers, named after their controls.
    void CmdSelPicClick();
    void ComPicHeChange();
    void ComPicVerChange();
    void ComPicShowModeChange();
    void ComPicShowSpeedChange();
    void TxtPicShowTimeKeyUp();
    void ComGifpagesChange();
    void CheckBoxImgshowmodeClick();
    void TrackBar1Change();
    void CheckListBoxGifClick();
    void CheckListBoxGifClickCheck(int frame);
    void cmdchangeFramesTimeClick();
    void cmdPicShowClick();
    // "编辑表格": opens the item's workbook, or a new table, in the desktop's
    // spreadsheet application.
    void Button5Click();
    // A table picture is being made off the user-interface thread.
    bool converting() const { return converting_; }

signals:
    // The preview shows the item again without a change of the item (the
    // animation preview ended).
    void previewOutdated();
    // The animation preview shows `frame` in the item's area.
    void showFrame(const QImage& frame);
    // The operator asked to edit the item's table.
    void editTableRequested();
    // A chosen workbook's table picture is in the item.
    void tablePictureDone();

private:
    void ApplyItemEdits(const EditStep& step);
    void StartTablePicture(const QString& path);
    void TablePictureMade(QProgressDialog* busy, const TableJob& job, const QString& path,
                          const TSelectionCursor& cursor);
    void TakeFile(const std::optional<QString>& chosen, const TableToPictureFn& tableToPicture);
    void ReadPanel();
    void ShowState();
    void ShowGifControls(bool gif);
    void PlayNextFrame();
    void StopPlaying();
    // A change through `control` of the item's `field`; typed: a keystroke.
    EditStep Change(const char* control, const char* field = nullptr) const;
    EditStep Typed(const char* control, const char* field) const;
    const TItemParam* PictureItem() const;

    const Session& s_;
    ProjectEditor& editor_;
    JobService& jobs_;
    ContentDialogs* dialogs_;
    PicturePanelState state_;
    bool filling_ = false;
    bool converting_ = false;
    QTimer* player_;
    QList<int> playFrames_;
    int playAt_ = 0;

    EffectBox* effects_ = nullptr;
    std::unique_ptr<Ui::ImgPagePanel> ui_;
};

} // namespace quorlin

#pragma once

#include "edit/pictureitemops.h"
#include "lang/labeltables.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTimer;

namespace quorlin {

struct Session;
class ContentDialogs;

// The editor panel of a picture or animation item: the file, its placement,
// effect and timing, the gamma, and for GIF files the frame list with the
// time of every frame and an animation preview. Every change is written into
// the item at once through the picture operations, between aboutToChange()
// and changed().
class ImgPagePanel : public QWidget {
    Q_OBJECT
public:
    ImgPagePanel(Session& session, ContentDialogs* dialogs, QWidget* parent = nullptr);

    void setDialogs(ContentDialogs* dialogs) { dialogs_ = dialogs; }
    void Fill();
    void retranslate(const LabelTables& labels);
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
    void aboutToChange(const QString& step);
    void changed();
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
    void ApplyItemEdits(const QString& step);
    void StartTablePicture(const QString& path);
    void TakeFile(const std::optional<QString>& chosen, const TableToPictureFn& tableToPicture);
    void ReadPanel();
    void ShowState();
    void ShowGifControls(bool gif);
    void PlayNextFrame();
    void StopPlaying();
    QString Step(const QLabel* label) const;
    TItemParam* PictureItem() const;

    Session& s_;
    ContentDialogs* dialogs_;
    PicturePanelState state_;
    bool filling_ = false;
    bool converting_ = false;
    QTimer* player_;
    QList<int> playFrames_;
    int playAt_ = 0;

    QLineEdit* TxtPicFileName_;
    QPushButton* CmdSelPic_;
    QPushButton* Button5_;
    QComboBox* ComPicHe_;
    QComboBox* ComPicVer_;
    QComboBox* ComPicShowMode_;
    QCheckBox* CheckBoxImgshowmode_;
    QComboBox* ComPicShowSpeed_;
    QLineEdit* TxtPicShowTime_;
    QComboBox* ComGifpages_;
    QLineEdit* txtGammaVal_;
    QSlider* TrackBar1_;
    QPushButton* cmdPicShow_;
    QListWidget* CheckListBoxGif_;
    QPushButton* cmdchangeFramesTime_;
    QLabel* Label12_;
    QLabel* Label13_;
    QLabel* Label14_;
    QLabel* Label15_;
    QLabel* Label16_;
    QLabel* Label17_;
    QLabel* Label106_;
    QLabel* Label107_;
    QLabel* Label108_;
};

} // namespace quorlin

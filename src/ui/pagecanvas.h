#pragma once

#include "edit/treeedit.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <QDateTime>

#include <array>
#include <functional>

class QMenu;

namespace quorlin {

class LabelTables;
class ProjectEditor;
struct Session;
class PageCanvas;

// One area of the page: a picture of the area's size less one pixel column
// and row, so that neighbours stay apart by a black line.
class AreaPicture : public QWidget {
    Q_OBJECT
public:
    AreaPicture(PageCanvas* canvas, int index);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PageCanvas* canvas_;
    int index_;
    QImage picture_;
};

// The drag handle of one split line.
class SplitHandle : public QWidget {
    Q_OBJECT
public:
    SplitHandle(PageCanvas* canvas, int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PageCanvas* canvas_;
    int index_;
};

// The black preview panel `ScrPanel`: the current page at LED pixel size,
// every LED pixel drawn as a zoom x zoom square. All coordinates the model
// sees stay in LED pixels.
class PageCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxZoom = 8;

    PageCanvas(const Session& session, ProjectEditor& editor, QWidget* parent = nullptr);

    int zoom() const { return zoom_; }
    void setZoom(int zoom);
    // The panel's size in LED pixels.
    void SetLedSize(int width, int height);
    QSize ledSize() const { return ledSize_; }

    // Empties the canvas: no area pictures, no handles.
    void ClearCanvas();
    void DrawPageLayout();
    void RefreshPagePreview();

    // Redraws only the clock fields over the content last rendered, so that
    // the preview shows the time running.
    void RefreshClockFields();
    // True when the pictures show content with clock fields.
    bool ShowsClockFields() const;
    // Shows `frame` (an area-sized picture) in area `i` as it is.
    void ShowAreaFrame(int i, const QImage& frame);
    // The clock the preview's clock fields show (tests fix it).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    AreaPicture* areaPicture(int i) const;
    SplitHandle* splitHandle(int i) const;
    QMenu* splitMenu() const { return PopupMenu1_; }
    void retranslate(const LabelTables& labels);

    // Mouse handlers of the area pictures and split handles.
    void AreaClick(int area);
    void AreaMouseUp(int area, Qt::MouseButton button);
    void SplitMouseDown(int k, QPoint globalPos);
    void SplitMouseMove(int k, QPoint globalPos);
    void SplitMouseUp(int k, QPoint globalPos);
    bool dragging() const { return dragging_; }

signals:
    // The selection moved to an area (tree and panels follow).
    void areaSelected();
    // The split menu split the current area.
    void layoutChanged();
    // The split box shows line k at (x, y) while it is dragged.
    void splitDragShown(int k, int x, int y);
    // A split line was dropped and the areas derived again.
    void splitDropped();
    // A refusal for a message box.
    void message(const QString& text);

private:
    void PlaceArea(int i);
    QImage NumberedBlank(int i, int width, int height) const;
    void DrawNumber(QImage& image, int i) const;
    QImage RenderAreaContent(int i, bool allClockFields);
    QImage ComposeArea(int i) const;
    QImage AsTheSignShows(const QImage& picture) const;
    void SplitArea(bool leftRight);
    int DragPosition(int k, QPoint globalPos) const;

    const Session& s_;
    ProjectEditor& editor_;
    int zoom_ = 1;
    QSize ledSize_;
    std::array<AreaPicture*, 32> areas_{};
    std::array<SplitHandle*, 31> handles_{};
    QMenu* PopupMenu1_;
    // What the pictures show, so that the fast path only runs over a drawn page.
    int drawnGroup_ = -1;
    int drawnPage_ = -1;
    // Every area shows its content, not only its number.
    bool contentDrawn_ = false;
    // The content of every area picture before its clock fields, number and
    // cut were added: the clock tick draws only the fields again over it.
    struct ShownContent {
        QImage base;
        int item = -1;
        bool clocks = false;   // clock fields drawn over the content
        bool numbered = false; // the number drawn before the clock fields
    };
    std::array<ShownContent, 32> shown_{};
    std::function<QDateTime()> now_;

    bool dragging_ = false;
    QPoint dragStart_;
    int dragLeft_ = 0;
    int dragTop_ = 0;
    SplitDragBounds bounds_;
};

} // namespace quorlin

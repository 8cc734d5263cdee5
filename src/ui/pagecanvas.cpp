/*
 * Shows the current page of the current group at an integer zoom, as one child picture per area
 * and one draggable handle per split line. Clicks and drags on these children become selections
 * and undoable edits through the ProjectEditor, never direct writes to the session; both child
 * kinds forward their mouse events to the canvas. For each area, shown_ keeps the rendered base
 * frame and which item and overlays it carries, so ComposeArea can redraw clock fields over that
 * base without rendering the item again. drawnGroup_, drawnPage_ and contentDrawn_ record what the
 * pictures show. RefreshPagePreview uses them to redraw only the current area when the selection
 * stays on the same page.
 */
#include "pagecanvas.h"

#include "captions.h"

#include "edit/editorcontroller.h"
#include "model/pagelayout.h"
#include "model/session.h"
#include "play/playbuild.h"
#include "render/renderitem.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quorlin {
namespace {

// Handles are thicker than the one-pixel line so that a mouse can catch them.
constexpr int kHandleThickness = 5;

// The split menu's entries, which also name the splits for undo.
constexpr CaptionRow kCanvasCaptions[] = {
    {"SplitLeftRight", "window.splitLeftRight"},
    {"SplitTopBottom", "window.splitTopBottom"},
};

// Areas are shown one pixel narrower and shorter than their Width and Height, matching PlaceArea:
// an area 64 wide gives a 63-pixel picture, and a size under 2 still yields one pixel.
QImage CropToPicture(const QImage& bitmap, const TItemScrParam& a) {
    return bitmap.copy(0, 0, std::max(1, a.Width - 1), std::max(1, a.Height - 1));
}

} // namespace

AreaPicture::AreaPicture(PageCanvas* canvas, int index)
    : QWidget(canvas), canvas_(canvas), index_(index) {
    setObjectName(QStringLiteral("AreaImage%1").arg(index));
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void AreaPicture::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void AreaPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With WA_OpaquePaintEvent set, the widget must paint every pixel itself, hence the black
    // fill. The picture is then scaled by the canvas zoom, so a 63 x 31 picture at zoom 3 fills
    // 189 x 93.
    painter.fillRect(rect(), Qt::black);
    if (!picture_.isNull())
        painter.drawImage(QRect(QPoint(0, 0), picture_.size() * canvas_->zoom()), picture_);
}

void AreaPicture::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button selects; any other button goes to AreaMouseUp, which opens the split
    // menu.
    if (event->button() == Qt::LeftButton)
        canvas_->AreaClick(index_);
    else
        canvas_->AreaMouseUp(index_, event->button());
}

SplitHandle::SplitHandle(PageCanvas* canvas, int index)
    : QWidget(canvas), canvas_(canvas), index_(index) {
    setObjectName(QStringLiteral("SplitHandle%1").arg(index));
    hide();
}

void SplitHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), canvas_->dragging() ? QColor(255, 220, 0) : QColor(128, 128, 128));
}

void SplitHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        canvas_->SplitMouseDown(index_, event->globalPosition().toPoint());
}

void SplitHandle::mouseMoveEvent(QMouseEvent* event) {
    // Moves are forwarded with or without a pressed button, and SplitMouseMove ignores them unless
    // a drag started. Global positions keep the delta right while the handle itself moves under
    // the mouse.
    canvas_->SplitMouseMove(index_, event->globalPosition().toPoint());
}

void SplitHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        canvas_->SplitMouseUp(index_, event->globalPosition().toPoint());
}

PageCanvas::PageCanvas(const Session& session, ProjectEditor& editor, QWidget* parent)
    : QWidget(parent), s_(session), editor_(editor) {
    setObjectName(QStringLiteral("ScrPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // The pictures and handles are a fixed pool, created once and afterwards only hidden or shown;
    // the menu entries get their text in retranslate.
    for (int i = 0; i < static_cast<int>(areas_.size()); ++i)
        areas_[i] = new AreaPicture(this, i);
    for (int i = 0; i < static_cast<int>(handles_.size()); ++i)
        handles_[i] = new SplitHandle(this, i);
    PopupMenu1_ = new QMenu(this);
    PopupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* leftRight = PopupMenu1_->addAction(QString());
    leftRight->setObjectName(QStringLiteral("SplitLeftRight"));
    QAction* topBottom = PopupMenu1_->addAction(QString());
    topBottom->setObjectName(QStringLiteral("SplitTopBottom"));
    connect(leftRight, &QAction::triggered, this, [this] { SplitArea(true); });
    connect(topBottom, &QAction::triggered, this, [this] { SplitArea(false); });
    // The canvas stays 0 x 0 until a group's LED size is set.
    SetLedSize(0, 0);
}

void PageCanvas::retranslate(const LabelTables& labels) {
    ApplyCaptionRows(this, labels, s_.Language, kCanvasCaptions);
}

void PageCanvas::setZoom(int zoom) {
    zoom = std::clamp(zoom, 1, kMaxZoom);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    SetLedSize(ledSize_.width(), ledSize_.height());
    if (drawnPage_ >= 0) {
        // Every area changes its size: the quick redraw of one area would
        // leave the others at the old zoom.
        drawnGroup_ = drawnPage_ = -1;
        RefreshPagePreview();
    }
}

void PageCanvas::SetLedSize(int width, int height) {
    ledSize_ = QSize(std::max(0, width), std::max(0, height));
    // The canvas takes the LED size times the zoom, so 128 x 32 at zoom 4 gives 512 x 128;
    // negative sizes become 0.
    setFixedSize(ledSize_ * zoom_);
}

AreaPicture* PageCanvas::areaPicture(int i) const {
    return i >= 0 && i < static_cast<int>(areas_.size()) ? areas_[i] : nullptr;
}

SplitHandle* PageCanvas::splitHandle(int i) const {
    return i >= 0 && i < static_cast<int>(handles_.size()) ? handles_[i] : nullptr;
}

void PageCanvas::ClearCanvas() {
    // Forgetting shown_ and the drawn markers makes the next refresh take the full path and stops
    // clock refreshes until content is drawn again.
    shown_.fill({});
    for (AreaPicture* a : areas_) {
        a->setPicture(QImage());
        a->hide();
    }
    for (SplitHandle* h : handles_)
        h->hide();
    drawnGroup_ = drawnPage_ = -1;
    contentDrawn_ = false;
}

void PageCanvas::PlaceArea(int i) {
    const TItemScrParam& a = s_.CurrentPage()->areas[i];
    const int z = zoom_;
    AreaPicture* pic = areas_[i];
    // An area of width or height 1 or less has no pixels left after the one-pixel trim, so it
    // stays hidden.
    if (a.Width <= 1 || a.Height <= 1) {
        pic->hide();
        return;
    }
    pic->setGeometry(a.Left * z, a.Top * z, (a.Width - 1) * z, (a.Height - 1) * z);
    pic->show();
}

void PageCanvas::DrawNumber(QImage& image, int i) const {
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setFont(QFont(s_.labels.Text(Lan::LanShowMessageStr0, 14), 10));
    // The current area's number is magenta and the others are white, centred in the picture.
    painter.setPen(i == s_.cursor.CurArea ? QColor(255, 0, 255) : QColor(Qt::white));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i + 1));
}

QImage PageCanvas::NumberedBlank(int i, int width, int height) const {
    // A placeholder until content is rendered: blue for the current area, black for the others,
    // always at least 1 x 1.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(i == s_.cursor.CurArea ? QColor(Qt::blue) : QColor(Qt::black));
    DrawNumber(image, i);
    return image;
}

void PageCanvas::DrawPageLayout() {
    const TGroupParam* g = s_.CurrentGroup();
    const TPageParam* p = s_.CurrentPage();
    if (!g || !p)
        return;
    SetLedSize(g->width, g->height);
    shown_.fill({});
    for (AreaPicture* a : areas_)
        a->hide();
    for (SplitHandle* h : handles_)
        h->hide();
    const int z = zoom_;
    // One handle per split line, never more than the area count minus one nor more than the stored
    // lines: 3 areas with 2 lines give 2 handles.
    const int lines = std::min<int>(p->itemscrcount() - 1, p->splits.size());
    for (int i = 0; i < lines && i < static_cast<int>(handles_.size()); ++i) {
        const TItemSplParam& l = p->splits[i];
        SplitHandle* h = handles_[i];
        // The handle is at least 5 pixels thick and centred on the zoomed pixel of its line: at
        // zoom 4 and left = 10 it is 5 wide, starting at x = 40 + 2 - 2 = 40. SplType 1 is a
        // vertical line dragged along x; any other type is horizontal.
        const int thick = std::max(z, kHandleThickness);
        if (l.SplType == 1) {
            const int x = l.left * z + z / 2 - thick / 2;
            h->setGeometry(x, l.Top * z, thick, std::max(1, (l.Bottom - l.Top) * z));
            h->setCursor(Qt::SizeHorCursor);
        } else {
            const int y = l.Top * z + z / 2 - thick / 2;
            h->setGeometry(l.left * z, y, std::max(1, (l.right - l.left) * z), thick);
            h->setCursor(Qt::SizeVerCursor);
        }
        h->show();
        h->raise();
    }
    for (int i = 0; i < p->itemscrcount() && i < static_cast<int>(areas_.size()); ++i) {
        const TItemScrParam& a = p->areas[i];
        PlaceArea(i);
        areas_[i]->setPicture(NumberedBlank(i, a.Width - 1, a.Height - 1));
    }
    drawnGroup_ = s_.cursor.CurGroup;
    drawnPage_ = s_.cursor.CurPage;
    // The areas show their numbers only: the next refresh draws every area.
    contentDrawn_ = false;
}

QImage PageCanvas::RenderAreaContent(int i, bool allClockFields) {
    const TGroupParam& g = *s_.CurrentGroup();
    const TPageParam& p = *s_.CurrentPage();
    const TItemScrParam& a = p.areas[i];
    ShownContent& shown = shown_[i];
    shown = {};
    if (a.itemcount() == 0) {
        shown.base = RenderBlankArea(a.Width, a.Height);
        return shown.base;
    }
    // The current area shows the selected item, clamped to the last one: with 3 items and CurItem
    // 5 it shows item 2. Other areas show their own CurrentItem, clamped into range.
    const int itemIndex = i == s_.cursor.CurArea && s_.cursor.CurItem >= 0
                              ? std::min(s_.cursor.CurItem, a.itemcount() - 1)
                              : std::clamp(a.CurrentItem, 0, a.itemcount() - 1);
    const TItemParam& item = a.items[itemIndex];
    RenderContext ctx = RenderContextOf(s_);
    // When now_ is set, it replaces the clock time of the context, here and in ComposeArea.
    if (now_)
        ctx.Now = now_;
    shown.base = RenderItemFrame(ctx, g, p, a, item, std::max(0, item.currimg));
    shown.item = itemIndex;
    shown.numbered = allClockFields;
    // A numbered render draws clock fields over every frame; otherwise they are drawn only when
    // frame 0 is shown.
    shown.clocks = allClockFields || item.currimg == 0;
    return ComposeArea(i);
}

QImage PageCanvas::ComposeArea(int i) const {
    const ShownContent& shown = shown_[i];
    QImage bitmap = shown.base;
    if (shown.item < 0)
        return bitmap;
    const TGroupParam& g = *s_.CurrentGroup();
    const TPageParam& p = *s_.CurrentPage();
    const TItemScrParam& a = p.areas[i];
    if (shown.clocks && shown.item < a.itemcount()) {
        RenderContext ctx = RenderContextOf(s_);
        if (now_)
            ctx.Now = now_;
        DrawClockFieldsOver(ctx, g, p, a, a.items[shown.item], false, &bitmap);
    }
    // Colours are mapped after the clock fields and before the number, so the number keeps its own
    // magenta or white.
    bitmap = AsTheSignShows(bitmap);
    if (shown.numbered)
        DrawNumber(bitmap, i);
    return bitmap;
}

QImage PageCanvas::AsTheSignShows(const QImage& picture) const {
    // The colours the playback and the sign show: white on a red and green
    // screen is yellow, dim colours under the threshold are off.
    const TGroupParam* g = s_.CurrentGroup();
    if (!g)
        return picture;
    // A group without screens passes -1; otherwise the current screen is passed, with a negative
    // cursor taken as 0.
    const int screen = g->ScrCount() > 0 ? std::max(s_.cursor.CurScreen, 0) : -1;
    return AsSignShows(s_, s_.cursor.CurGroup, screen, s_.settings.ColorSetValue, picture);
}

void PageCanvas::RefreshPagePreview() {
    const TPageParam* p = s_.CurrentPage();
    if (!s_.CurrentGroup() || !p)
        return;
    const TSelectionCursor& c = s_.cursor;
    const bool sameLevel = c.SelKind == SelItem || c.SelKind == SelClock;
    // The fast path needs an item or clock selection whose previous selection had the same kind,
    // group and page. It also needs a canvas already drawn with content for that page, and a
    // current area that exists.
    const bool fast = sameLevel && c.PrevSel[0] == c.SelKind && c.PrevSel[1] == c.CurGroup &&
                      c.PrevSel[3] == c.CurPage && drawnGroup_ == c.CurGroup &&
                      drawnPage_ == c.CurPage && contentDrawn_ && p->areas.at(c.CurArea);
    if (fast) {
        const TItemScrParam& a = p->areas[c.CurArea];
        if (a.itemcount() > 0)
            areas_[c.CurArea]->setPicture(CropToPicture(RenderAreaContent(c.CurArea, true), a));
    } else {
        DrawPageLayout();
        // Below item level the numbered blanks stay; from item level on, every area is rendered
        // without numbers.
        if (c.SelKind >= SelItem) {
            for (int i = 0; i < p->itemscrcount() && i < static_cast<int>(areas_.size()); ++i)
                areas_[i]->setPicture(CropToPicture(RenderAreaContent(i, false), p->areas[i]));
            contentDrawn_ = true;
        }
    }
    // Whichever path ran, the numbers are painted over every area's picture last.
    for (int i = 0; i < p->itemscrcount() && i < static_cast<int>(areas_.size()); ++i) {
        QImage picture = areas_[i]->picture();
        DrawNumber(picture, i);
        areas_[i]->setPicture(picture);
    }
}

bool PageCanvas::ShowsClockFields() const {
    const TPageParam* p = s_.CurrentPage();
    // Cached overlays count only for the page actually drawn; after a page change nothing is
    // refreshed until that page is drawn.
    if (!p || drawnPage_ != s_.cursor.CurPage || drawnGroup_ != s_.cursor.CurGroup)
        return false;
    for (int i = 0; i < p->itemscrcount() && i < static_cast<int>(shown_.size()); ++i) {
        const ShownContent& shown = shown_[i];
        if (shown.clocks && shown.item >= 0 && shown.item < p->areas[i].itemcount() &&
            p->areas[i].items[shown.item].ClockCount() > 0)
            return true;
    }
    return false;
}

void PageCanvas::RefreshClockFields() {
    if (!ShowsClockFields())
        return;
    const TPageParam& p = *s_.CurrentPage();
    for (int i = 0; i < p.itemscrcount() && i < static_cast<int>(shown_.size()); ++i) {
        const ShownContent& shown = shown_[i];
        if (!shown.clocks || shown.item < 0 || shown.item >= p.areas[i].itemcount() ||
            p.areas[i].items[shown.item].ClockCount() == 0)
            continue;
        // Recomposed from the cached base, so only the clock fields, colours and number are
        // redrawn and the item is not rendered again.
        QImage picture = CropToPicture(ComposeArea(i), p.areas[i]);
        DrawNumber(picture, i);
        areas_[i]->setPicture(picture);
    }
}

void PageCanvas::ShowAreaFrame(int i, const QImage& frame) {
    const TPageParam* p = s_.CurrentPage();
    if (!p || !p->areas.at(i) || i >= static_cast<int>(areas_.size()) || frame.isNull())
        return;
    // The frame is colour-mapped and cropped like any area picture, and shown_ is left as it was.
    areas_[i]->setPicture(CropToPicture(AsTheSignShows(frame), p->areas[i]));
}

void PageCanvas::AreaClick(int area) {
    editor_.Select([area](Session& s) { ClickArea(s, area); });
    emit areaSelected();
}

void PageCanvas::AreaMouseUp(int area, Qt::MouseButton button) {
    if (button == Qt::LeftButton || !s_.CurrentPage() || !s_.CurrentPage()->areas.at(area))
        return;
    editor_.Select([area](Session& s) { s.cursor.CurArea = area; });
    // popup() returns at once, so the layout is redrawn with the new current area highlighted
    // while the menu is still open.
    PopupMenu1_->popup(QCursor::pos());
    DrawPageLayout();
}

void PageCanvas::SplitArea(bool leftRight) {
    QString refusal;
    const bool split = editor_.Apply(
        EditStep::Of(s_,
                     CaptionOf(kCanvasCaptions, leftRight ? "SplitLeftRight" : "SplitTopBottom"),
                     "splits"),
        [leftRight, &refusal](Session& s) { return SplitCurrentArea(s, leftRight, &refusal); });
    // Any refusal text is passed on as a message; the layout is redrawn only when the split took
    // place.
    if (!refusal.isEmpty())
        emit message(refusal);
    if (split) {
        DrawPageLayout();
        emit layoutChanged();
    }
}

int PageCanvas::DragPosition(int k, QPoint globalPos) const {
    const TItemSplParam& l = s_.CurrentPage()->splits[k];
    const QPoint delta = globalPos - dragStart_;
    if (l.SplType == 1)
        return dragLeft_ + static_cast<int>(std::lround(static_cast<double>(delta.x()) / zoom_));
    return dragTop_ + static_cast<int>(std::lround(static_cast<double>(delta.y()) / zoom_));
}

void PageCanvas::SplitMouseDown(int k, QPoint globalPos) {
    const TPageParam* p = s_.CurrentPage();
    // A drag starts only with an area-level or deeper selection and an existing line; the bounds
    // are taken once here and used for the whole drag.
    if (s_.cursor.SelKind < SelArea || !p || !p->splits.at(k))
        return;
    const TItemSplParam& l = p->splits[k];
    dragStart_ = globalPos;
    dragging_ = true;
    dragLeft_ = l.left;
    dragTop_ = l.Top;
    editor_.Select([k](Session& s) { s.cursor.CurSplit = k; });
    bounds_ = SplitBounds(*p, k, ledSize_.width(), ledSize_.height());
    handles_[k]->update();
    emit splitDragShown(k, l.left, l.Top);
}

void PageCanvas::SplitMouseMove(int k, QPoint globalPos) {
    if (!dragging_ || !s_.CurrentPage() || !s_.CurrentPage()->splits.at(k))
        return;
    const TItemSplParam& l = s_.CurrentPage()->splits[k];
    // While dragging, only the handle moves and splitDragShown reports the shown coordinate; the
    // session stays untouched until release.
    const int shown = DragShownPosition(l, bounds_, DragPosition(k, globalPos));
    SplitHandle* h = handles_[k];
    const int z = zoom_;
    if (l.SplType == 1) {
        h->move(shown * z + z / 2 - h->width() / 2, h->y());
        emit splitDragShown(k, shown, l.Top);
    } else {
        h->move(h->x(), shown * z + z / 2 - h->height() / 2);
        emit splitDragShown(k, l.left, shown);
    }
}

void PageCanvas::SplitMouseUp(int k, QPoint globalPos) {
    if (!dragging_ || !s_.CurrentPage() || !s_.CurrentPage()->splits.at(k))
        return;
    // The raw position, not the shown one, goes to DropSplitLine together with the LED size, in
    // one undoable step per drag.
    const int p = DragPosition(k, globalPos);
    dragging_ = false;
    const QSize led = ledSize_;
    editor_.Apply(EditStep::Of(s_, CaptionKey("window.moveSplit"), "splits"),
                  [k, p, led](Session& s) {
                      DropSplitLine(s, k, p, led.width(), led.height());
                      return true;
                  });
    // The line is read back after the step, so the panel shows where it actually landed.
    const TItemSplParam& l = s_.CurrentPage()->splits[k];
    emit splitDragShown(k, l.left, l.Top);
    emit splitDropped();
}

} // namespace quorlin

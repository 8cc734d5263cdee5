/*
 * Fills the page-and-area panel from the current selection and sends its show-time edits back as
 * undoable steps. The session is only read here; every change, even resetting the area cursor,
 * goes through the ProjectEditor.
 */
#include "pageareapanel.h"

#include "captions.h"
#include "ui_pageareapanel.h"

#include "edit/editorcontroller.h"
#include "edit/treeedit.h"
#include "model/session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace quorlin {

namespace {

constexpr CaptionRow kPageAreaCaptions[] = {{"Label83", Lan::LanLabelStr, 75}};

} // namespace

PageAreaPanel::PageAreaPanel(const Session& session, ProjectEditor& editor, QWidget* parent)
    : EditorPanel(parent), s_(session), editor_(editor),
      ui_(std::make_unique<Ui::PageAreaPanel>()) {
    setObjectName(QStringLiteral("PageAreaPanel"));
    setAttribute(Qt::WA_StyledBackground);
    ui_->setupUi(this);
    // textEdited fires only on the user's typing and not on the setText calls in Fill, so filling
    // the panel records no step.
    connect(ui_->txtpageshowtime, &QLineEdit::textEdited, this, [this] { txtpageshowtimeKeyUp(); });
    setFixedSize(460, 180);
}

PageAreaPanel::~PageAreaPanel() = default;

void PageAreaPanel::Fill() {
    const TPageParam* p = s_.CurrentPage();
    if (!p)
        return;
    // An area index past the page's area count is moved back to the first area before the fields
    // are read.
    if (s_.cursor.CurArea >= p->itemscrcount())
        editor_.Select([](Session& s) { s.cursor.CurArea = 0; });
    if (const TItemScrParam* a = s_.CurrentArea()) {
        ui_->pageAreaGroupBox->setTitle(a->ItemscrName);
        ui_->AreaLeft->setText(QString::number(a->Left));
        ui_->AreaTop->setText(QString::number(a->Top));
        ui_->AreaWidth->setText(QString::number(a->Width));
        ui_->AreaHeight->setText(QString::number(a->Height));
    }
    ShowCurrentSplit();
    ui_->txtpageshowtime->setText(QString::number(p->showtime));
    // A page selection shows only the show time; any other selection shows the area and split
    // boxes instead.
    const bool page = s_.cursor.SelKind == SelPage;
    ui_->pageShowTimeGroupbox->setVisible(page);
    ui_->pageAreaGroupBox->setVisible(!page);
    ui_->SplGroupBox->setVisible(!page);
}

void PageAreaPanel::ShowCurrentSplit() {
    const TPageParam* p = s_.CurrentPage();
    const int k = s_.cursor.CurSplit;
    // The line is shown only when k is in range and splits.at(k) holds; otherwise the box keeps
    // the bare title and empty fields.
    if (p && k >= 0 && k < p->splits.size() && p->splits.at(k)) {
        const TItemSplParam& l = p->splits[k];
        ShowSplit(k, l.left, l.Top);
        return;
    }
    ui_->SplGroupBox->setTitle(s_.labels.Text(Lan::LanGroupBoxStr, 7));
    ui_->SplX->clear();
    ui_->SplY->clear();
}

void PageAreaPanel::ShowSplit(int k, int x, int y) {
    ui_->SplGroupBox->setTitle(s_.labels.Text(Lan::LanGroupBoxStr, 7) + QString::number(k + 1));
    ui_->SplX->setText(QString::number(x));
    ui_->SplY->setText(QString::number(y));
}

void PageAreaPanel::retranslate(const LabelTables& labels) {
    ApplyCaptionRows(this, labels, s_.Language, kPageAreaCaptions);
}

void PageAreaPanel::txtpageshowtimeKeyUp() {
    const QString text = ui_->txtpageshowtime->text();
    // Each edit is applied as a typed step on "showtime" carrying the whole field text, which
    // SetPageShowTime interprets.
    editor_.Apply(EditStep::Typed(s_, CaptionKey("window.pageTime"), "showtime"),
                  [&text](Session& s) {
                      SetPageShowTime(s, text);
                      return true;
                  });
}

} // namespace quorlin

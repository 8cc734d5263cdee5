/*
 * Shows the current group's name and size in a fixed-size panel and writes every change back
 * through the editor's Apply, so that each change is one undo step under the shared caption key.
 * Fill reads the stored group. The tick box writes its state at once and switches the size boxes
 * and both buttons on or off to match. OK hands the typed width and height to GroupSizeOk and
 * reports its error or information through message, and emits groupResized when the group was
 * resized. Cancel only puts the stored size back into the boxes.
 */
#include "groupsizepanel.h"

#include "captions.h"
#include "ui_groupsizepanel.h"

#include "edit/editorcontroller.h"
#include "edit/treeedit.h"
#include "model/session.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorlin {

namespace {

// retranslate passes these rows, with the session's language, to ApplyCaptionRows.
constexpr CaptionRow kGroupSizeCaptions[] = {
    {"Label84", Lan::LanLabelStr, 3},
    {"Label85", Lan::LanLabelStr, 73},
    {"checkboxGroupSize", Lan::LanCheckboxStr, 2},
    {"cmdGroupOK", Lan::LanButtonStr, 20},
    {"cmdgroupcancle", Lan::LanButtonStr, 21},
};

// Both ways of sizing a group are one kind of change for undo.
constexpr CaptionKey kGroupSize("window.groupSize");

} // namespace

GroupSizePanel::GroupSizePanel(const Session& session, ProjectEditor& editor, QWidget* parent)
    : EditorPanel(parent), s_(session), editor_(editor),
      ui_(std::make_unique<Ui::GroupSizePanel>()) {
    setObjectName(QStringLiteral("GroupSizePanel"));
    setAttribute(Qt::WA_StyledBackground);
    ui_->setupUi(this);
    connect(ui_->checkboxGroupSize, &QCheckBox::clicked, this,
            [this] { checkboxGroupSizeClick(); });
    connect(ui_->cmdGroupOK, &QPushButton::clicked, this, [this] { cmdGroupOKClick(); });
    connect(ui_->cmdgroupcancle, &QPushButton::clicked, this, [this] { cmdgroupcancleClick(); });
    // The panel keeps this size whatever the length of the translated captions.
    setFixedSize(320, 200);
}

GroupSizePanel::~GroupSizePanel() = default;

void GroupSizePanel::Fill() {
    const TGroupParam* g = s_.CurrentGroup();
    // Without a current group the panel keeps whatever it showed before.
    if (!g)
        return;
    ui_->gbgroupname->setTitle(g->GroupName);
    ui_->txtGroupwidth->setText(QString::number(g->width));
    ui_->txtGroupheight->setText(QString::number(g->height));
    // Only a SizeCheck of 0 shows as ticked and disables the boxes; any other value leaves them
    // editable.
    ui_->checkboxGroupSize->setChecked(g->SizeCheck == 0);
    ShowSizeFollows(g->SizeCheck == 0);
}

void GroupSizePanel::checkboxGroupSizeClick() {
    const bool ticked = ui_->checkboxGroupSize->isChecked();
    // The tick is read before Apply and captured by value, and the boxes then follow the tick
    // itself rather than a stored value read back.
    editor_.Apply(EditStep::Of(s_, kGroupSize, "SizeCheck"), [ticked](Session& s) {
        SetSameAsFirstScreen(s, ticked);
        return true;
    });
    ShowSizeFollows(ticked);
}

void GroupSizePanel::ShowSizeFollows(bool follows) {
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->txtGroupwidth), static_cast<QWidget*>(ui_->txtGroupheight),
          static_cast<QWidget*>(ui_->cmdGroupOK), static_cast<QWidget*>(ui_->cmdgroupcancle)})
        w->setEnabled(!follows);
}

void GroupSizePanel::retranslate(const LabelTables& labels) {
    ApplyCaptionRows(this, labels, s_.Language, kGroupSizeCaptions);
}

void GroupSizePanel::cmdGroupOKClick() {
    GroupSizeResult r;
    const QString width = ui_->txtGroupwidth->text();
    const QString height = ui_->txtGroupheight->text();
    const bool follows = ui_->checkboxGroupSize->isChecked();
    // A refused size writes nothing; its message is not a failure of the change.
    editor_.Apply(EditStep::Of(s_, kGroupSize), [&](Session& s) {
        // r is captured by reference, so it holds GroupSizeOk's answer once Apply returns.
        r = GroupSizeOk(s, width, height, follows);
        return true;
    });
    // An error ends the handler, so neither the information text nor groupResized follows it.
    if (!r.error.isEmpty()) {
        emit message(r.error);
        return;
    }
    if (!r.information.isEmpty())
        emit message(r.information);
    if (r.resized)
        emit groupResized();
}

// Cancel writes nothing to the session and makes no undo step; without a current group it does
// nothing.
void GroupSizePanel::cmdgroupcancleClick() {
    if (const TGroupParam* g = s_.CurrentGroup()) {
        ui_->txtGroupwidth->setText(QString::number(g->width));
        ui_->txtGroupheight->setText(QString::number(g->height));
    }
}

} // namespace quorlin

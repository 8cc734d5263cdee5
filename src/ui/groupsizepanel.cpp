#include "groupsizepanel.h"

#include "captions.h"
#include "ui_groupsizepanel.h"

#include "edit/treeedit.h"
#include "lang/ownlabels.h"
#include "model/session.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorlin {

GroupSizePanel::GroupSizePanel(Session& session, QWidget* parent)
    : EditorPanel(parent), s_(session), ui_(std::make_unique<Ui::GroupSizePanel>()) {
    setObjectName(QStringLiteral("GroupSizePanel"));
    setAttribute(Qt::WA_StyledBackground);
    ui_->setupUi(this);
    connect(ui_->checkboxGroupSize, &QCheckBox::clicked, this, [this] {
        emit aboutToChange(OwnLabel(s_.Language, "window.groupSize"));
        checkboxGroupSizeClick();
        emit changed();
    });
    connect(ui_->cmdGroupOK, &QPushButton::clicked, this, [this] { cmdGroupOKClick(); });
    connect(ui_->cmdgroupcancle, &QPushButton::clicked, this, [this] { cmdgroupcancleClick(); });
    setFixedSize(320, 200);
}

GroupSizePanel::~GroupSizePanel() = default;

void GroupSizePanel::Fill() {
    const TGroupParam* g = s_.CurrentGroup();
    if (!g)
        return;
    ui_->gbgroupname->setTitle(g->GroupName);
    ui_->txtGroupwidth->setText(QString::number(g->width));
    ui_->txtGroupheight->setText(QString::number(g->height));
    ui_->checkboxGroupSize->setChecked(g->SizeCheck == 0);
    ShowSizeFollows(g->SizeCheck == 0);
}

void GroupSizePanel::checkboxGroupSizeClick() {
    const bool ticked = ui_->checkboxGroupSize->isChecked();
    SetSameAsFirstScreen(s_, ticked);
    ShowSizeFollows(ticked);
}

void GroupSizePanel::ShowSizeFollows(bool follows) {
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->txtGroupwidth), static_cast<QWidget*>(ui_->txtGroupheight),
          static_cast<QWidget*>(ui_->cmdGroupOK), static_cast<QWidget*>(ui_->cmdgroupcancle)})
        w->setEnabled(!follows);
}

void GroupSizePanel::retranslate(const LabelTables& labels) {
    static constexpr CaptionRow kRows[] = {
        {"Label84", Lan::LanLabelStr, 3},
        {"Label85", Lan::LanLabelStr, 73},
        {"checkboxGroupSize", Lan::LanCheckboxStr, 2},
        {"cmdGroupOK", Lan::LanButtonStr, 20},
        {"cmdgroupcancle", Lan::LanButtonStr, 21},
    };
    ApplyCaptionRows(this, labels, kRows);
}

void GroupSizePanel::cmdGroupOKClick() {
    emit aboutToChange(OwnLabel(s_.Language, "window.groupSize"));
    const GroupSizeResult r =
        GroupSizeOk(s_, ui_->txtGroupwidth->text(), ui_->txtGroupheight->text(),
                    ui_->checkboxGroupSize->isChecked());
    emit changed();
    if (!r.error.isEmpty()) {
        emit message(r.error);
        return;
    }
    if (!r.information.isEmpty())
        emit message(r.information);
    if (r.resized)
        emit groupResized();
}

void GroupSizePanel::cmdgroupcancleClick() {
    if (const TGroupParam* g = s_.CurrentGroup()) {
        ui_->txtGroupwidth->setText(QString::number(g->width));
        ui_->txtGroupheight->setText(QString::number(g->height));
    }
}

} // namespace quorlin

#include "groupsizepanel.h"

#include "captions.h"

#include "lang/ownlabels.h"
#include "model/session.h"
#include "edit/treeedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorlin {

GroupSizePanel::GroupSizePanel(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
    setObjectName(QStringLiteral("GroupSizePanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    gbgroupname_ = new QGroupBox(this);
    gbgroupname_->setObjectName(QStringLiteral("gbgroupname"));
    outer->addWidget(gbgroupname_);
    auto* grid = new QGridLayout(gbgroupname_);
    auto* Label84 = new QLabel(gbgroupname_);
    Label84->setObjectName(QStringLiteral("Label84"));
    auto* Label85 = new QLabel(gbgroupname_);
    Label85->setObjectName(QStringLiteral("Label85"));
    txtGroupwidth_ = new QLineEdit(gbgroupname_);
    txtGroupwidth_->setObjectName(QStringLiteral("txtGroupwidth"));
    txtGroupheight_ = new QLineEdit(gbgroupname_);
    txtGroupheight_->setObjectName(QStringLiteral("txtGroupheight"));
    checkboxGroupSize_ = new QCheckBox(gbgroupname_);
    checkboxGroupSize_->setObjectName(QStringLiteral("checkboxGroupSize"));
    cmdGroupOK_ = new QPushButton(gbgroupname_);
    cmdGroupOK_->setObjectName(QStringLiteral("cmdGroupOK"));
    cmdgroupcancle_ = new QPushButton(gbgroupname_);
    cmdgroupcancle_->setObjectName(QStringLiteral("cmdgroupcancle"));
    grid->addWidget(Label84, 0, 0);
    grid->addWidget(txtGroupwidth_, 0, 1);
    grid->addWidget(Label85, 1, 0);
    grid->addWidget(txtGroupheight_, 1, 1);
    grid->addWidget(checkboxGroupSize_, 2, 0, 1, 2);
    grid->addWidget(cmdGroupOK_, 3, 0);
    grid->addWidget(cmdgroupcancle_, 3, 1);
    connect(checkboxGroupSize_, &QCheckBox::clicked, this, [this] {
        emit aboutToChange(OwnLabel(s_.Language, "window.groupSize"));
        checkboxGroupSizeClick();
        emit changed();
    });
    connect(cmdGroupOK_, &QPushButton::clicked, this, [this] { cmdGroupOKClick(); });
    connect(cmdgroupcancle_, &QPushButton::clicked, this, [this] { cmdgroupcancleClick(); });
    setFixedSize(320, 200);
}

void GroupSizePanel::Fill() {
    const TGroupParam* g = s_.CurrentGroup();
    if (!g)
        return;
    gbgroupname_->setTitle(g->GroupName);
    txtGroupwidth_->setText(QString::number(g->width));
    txtGroupheight_->setText(QString::number(g->height));
    checkboxGroupSize_->setChecked(g->SizeCheck == 0);
    checkboxGroupSizeClick();
}

void GroupSizePanel::checkboxGroupSizeClick() {
    const bool ticked = checkboxGroupSize_->isChecked();
    SetSameAsFirstScreen(s_, ticked);
    for (QWidget* w :
         {static_cast<QWidget*>(txtGroupwidth_), static_cast<QWidget*>(txtGroupheight_),
          static_cast<QWidget*>(cmdGroupOK_), static_cast<QWidget*>(cmdgroupcancle_)})
        w->setEnabled(!ticked);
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
    const GroupSizeResult r = GroupSizeOk(s_, txtGroupwidth_->text(), txtGroupheight_->text(),
                                          checkboxGroupSize_->isChecked());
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
        txtGroupwidth_->setText(QString::number(g->width));
        txtGroupheight_->setText(QString::number(g->height));
    }
}

} // namespace quorlin

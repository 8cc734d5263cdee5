/*
 * A fixed-size panel that lists send-result lines under a Clear and a Close button. Lines are
 * appended one per call and can be read back as text or as a count.
 */
#include "scrsendstatuspanel.h"

#include "captions.h"

#include "lang/ownlabels.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorlin {

ScrSendStatusPanel::ScrSendStatusPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ScrSendStatusPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(this);
    listscrsendstatus_ = new QListWidget(this);
    listscrsendstatus_->setObjectName(QStringLiteral("listscrsendstatus"));
    col->addWidget(listscrsendstatus_);
    auto* buttons = new QHBoxLayout;
    auto* Button7 = new QPushButton(this);
    Button7->setObjectName(QStringLiteral("Button7"));
    auto* Button8 = new QPushButton(this);
    Button8->setObjectName(QStringLiteral("Button8"));
    buttons->addStretch();
    buttons->addWidget(Button7);
    buttons->addWidget(Button8);
    col->addLayout(buttons);
    // Button7 empties the list itself; Button8 only emits closeRequested and leaves hiding the
    // panel to whoever listens.
    connect(Button7, &QPushButton::clicked, listscrsendstatus_, &QListWidget::clear);
    connect(Button8, &QPushButton::clicked, this, &ScrSendStatusPanel::closeRequested);
    setFixedSize(460, 220);
}

void ScrSendStatusPanel::AddStatus(const QString& line) {
    listscrsendstatus_->addItem(line);
}

void ScrSendStatusPanel::Clear() {
    listscrsendstatus_->clear();
}

// Copies the item texts in list order, oldest first; an empty list gives an empty QStringList.
QStringList ScrSendStatusPanel::lines() const {
    QStringList l;
    for (int i = 0; i < listscrsendstatus_->count(); ++i)
        l.append(listscrsendstatus_->item(i)->text());
    return l;
}

void ScrSendStatusPanel::retranslate(const LabelTables& labels, int language) {
    // Buttons are found by object name, so these names must match the ones set in the constructor.
    static constexpr CaptionRow kSendStatusCaptions[] = {
        {"Button7", "window.sendStatusClear"},
        {"Button8", "window.sendStatusClose"},
    };
    ApplyCaptionRows(this, labels, language, kSendStatusCaptions);
}

int ScrSendStatusPanel::statusCount() const {
    return listscrsendstatus_->count();
}

} // namespace quorlin

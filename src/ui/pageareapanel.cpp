#include "pageareapanel.h"

#include "captions.h"

#include "lang/ownlabels.h"
#include "model/session.h"
#include "edit/treeedit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace quorlin {
namespace {

QLineEdit* Field(QWidget* parent, const char* name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    e->setMaximumWidth(90);
    return e;
}

QLabel* Caption(QWidget* parent, const char* name, const QString& fixedText = {}) {
    auto* l = new QLabel(fixedText, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

PageAreaPanel::PageAreaPanel(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
    setObjectName(QStringLiteral("PageAreaPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);

    pageShowTimeGroupbox_ = new QGroupBox(this);
    pageShowTimeGroupbox_->setObjectName(QStringLiteral("pageShowTimeGroupbox"));
    auto* timeForm = new QFormLayout(pageShowTimeGroupbox_);
    txtpageshowtime_ = Field(pageShowTimeGroupbox_, "txtpageshowtime", false);
    timeForm->addRow(Caption(pageShowTimeGroupbox_, "Label83"), txtpageshowtime_);
    row->addWidget(pageShowTimeGroupbox_);

    pageAreaGroupBox_ = new QGroupBox(this);
    pageAreaGroupBox_->setObjectName(QStringLiteral("pageAreaGroupBox"));
    auto* areaForm = new QFormLayout(pageAreaGroupBox_);
    AreaLeft_ = Field(pageAreaGroupBox_, "AreaLeft", true);
    AreaTop_ = Field(pageAreaGroupBox_, "AreaTop", true);
    AreaWidth_ = Field(pageAreaGroupBox_, "AreaWidth", true);
    AreaHeight_ = Field(pageAreaGroupBox_, "AreaHeight", true);
    areaForm->addRow(Caption(pageAreaGroupBox_, "AreaLeftLabel", QStringLiteral("X:")), AreaLeft_);
    areaForm->addRow(Caption(pageAreaGroupBox_, "AreaTopLabel", QStringLiteral("Y:")), AreaTop_);
    areaForm->addRow(Caption(pageAreaGroupBox_, "AreaWidthLabel", QStringLiteral("W:")),
                     AreaWidth_);
    areaForm->addRow(Caption(pageAreaGroupBox_, "AreaHeightLabel", QStringLiteral("H:")),
                     AreaHeight_);
    row->addWidget(pageAreaGroupBox_);

    SplGroupBox_ = new QGroupBox(this);
    SplGroupBox_->setObjectName(QStringLiteral("SplGroupBox"));
    auto* splForm = new QFormLayout(SplGroupBox_);
    SplX_ = Field(SplGroupBox_, "SplX", true);
    SplY_ = Field(SplGroupBox_, "SplY", true);
    splForm->addRow(Caption(SplGroupBox_, "SplXLabel", QStringLiteral("X:")), SplX_);
    splForm->addRow(Caption(SplGroupBox_, "SplYLabel", QStringLiteral("Y:")), SplY_);
    row->addWidget(SplGroupBox_);

    connect(txtpageshowtime_, &QLineEdit::textEdited, this, [this] { txtpageshowtimeKeyUp(); });
    setFixedSize(460, 180);
}

void PageAreaPanel::Fill() {
    TPageParam* p = s_.CurrentPage();
    if (!p)
        return;
    if (s_.cursor.CurArea >= p->itemscrcount())
        s_.cursor.CurArea = 0;
    if (const TItemScrParam* a = s_.CurrentArea()) {
        pageAreaGroupBox_->setTitle(a->ItemscrName);
        AreaLeft_->setText(QString::number(a->Left));
        AreaTop_->setText(QString::number(a->Top));
        AreaWidth_->setText(QString::number(a->Width));
        AreaHeight_->setText(QString::number(a->Height));
    }
    SplGroupBox_->setTitle(s_.labels.Text(Lan::LanGroupBoxStr, 7));
    txtpageshowtime_->setText(QString::number(p->showtime));
    const bool page = s_.cursor.SelKind == SelPage;
    pageShowTimeGroupbox_->setVisible(page);
    pageAreaGroupBox_->setVisible(!page);
    SplGroupBox_->setVisible(!page);
}

void PageAreaPanel::ShowSplit(int k, int x, int y) {
    SplGroupBox_->setTitle(s_.labels.Text(Lan::LanGroupBoxStr, 7) + QString::number(k + 1));
    SplX_->setText(QString::number(x));
    SplY_->setText(QString::number(y));
}

void PageAreaPanel::retranslate(const LabelTables& labels) {
    static constexpr CaptionRow kRows[] = {{"Label83", Lan::LanLabelStr, 75}};
    ApplyCaptionRows(this, labels, kRows);
}

void PageAreaPanel::txtpageshowtimeKeyUp() {
    emit aboutToChange(OwnLabel(s_.Language, "window.pageTime"));
    SetPageShowTime(s_, txtpageshowtime_->text());
    emit changed();
}

} // namespace quorlin

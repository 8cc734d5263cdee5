#include "captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

namespace quorlin {
namespace {

QList<CaptionEntry> BuildCaptionMap() {
    QList<CaptionEntry> m;
    auto add = [&m](std::initializer_list<const char*> names, Lan table,
                    std::initializer_list<int> indexes) {
        auto idx = indexes.begin();
        for (const char* n : names) {
            m.append({QLatin1String(n), table, *idx});
            if (idx + 1 != indexes.end())
                ++idx;
        }
    };
    add({"file1", "new1", "open1", "save1", "saveas1", "exit1"}, Lan::LanMenuStr,
        {0, 1, 2, 3, 4, 5});
    add({"sendgroup1", "sendplain1", "sendscr1", "sendall1"}, Lan::LanMenuStr, {6, 7, 8, 9});
    add({"set1", "lan1", "send1"}, Lan::LanMenuStr, {10, 11, 14});
    add({"scmdAddScr", "scmdAddGroup", "scmdTxtPage", "scmdImgPage", "scmdAddPage",
         "scmdClockField", "scmdDel", "scmdOpenScr", "scmdCloseScr", "scmdCheckTime"},
        Lan::LanSpeedButtonStr, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    add({"scmdSendScr"}, Lan::LanSpeedButtonStr, {12});

    add({"Button1", "Button2", "Button3", "Button4"}, Lan::LanButtonStr, {0, 1, 2, 3});
    add({"cmdSaveClockField", "Button10"}, Lan::LanButtonStr, {6});
    add({"cmdAutoScrOpen", "cmdCheckTime", "cmdSetLight", "CmdSelPic"}, Lan::LanButtonStr,
        {7, 8, 9, 10});
    add({"cmdPicShow", "cmdTxtShow"}, Lan::LanButtonStr, {11});
    add({"CmdTxtFont", "CmdTxtSetColor", "cmdComIPSet"}, Lan::LanButtonStr, {12, 13, 14});
    add({"CmdGetParam", "cmdGetParam1"}, Lan::LanButtonStr, {15});
    add({"cmdSetParam", "cmdParamShow", "cmdSaveParam", "Button5"}, Lan::LanButtonStr,
        {16, 17, 18, 19});
    add({"cmdGroupOK", "cmdgroupcancle", "cmdchangeFramesTime"}, Lan::LanButtonStr, {20, 21, 22});
    add({"cmdSaveCardType", "cmdsavecardtypeas"}, Lan::LanMenuStr, {3, 4});
    add({"cmdDelCardType"}, Lan::LanSpeedButtonStr, {6});
    add({"CheckBoxOneLine", "CheckBoxContinue", "checkboxGroupSize"}, Lan::LanCheckboxStr,
        {0, 1, 2});
    add({"CheckBoxImgshowmode", "CheckBoxtxtshowmode"}, Lan::LanLabelStr, {85});
    add({"CheckBoxMengWen", "CheckBoxUsb"}, Lan::LanLabelStr, {87, 88});
    add({"GroupBox1", "GroupBox2"}, Lan::LanGroupBoxStr, {-1});
    add({"TabSheet1", "TabSheet2"}, Lan::LanGroupBoxStr, {2, 1});
    add({"GroupBox3", "GroupBox4", "GroupBox5", "GroupBox6"}, Lan::LanGroupBoxStr, {3, 4, 5, 6});
    add({"Label4", "GroupBoxTCPIP", "GroupBoxComm", "Label55", "Label68", "RadioIP1", "RadioIP2"},
        Lan::LanCheckscrstr, {1, 2, 2, 3, 4, 5, 6});
    add({"cmdCheckScr", "cmdCheckCancle", "Button6"}, Lan::LanCheckscrstr, {9, 10, 20});

    auto label = [&m](int n, int entry) {
        m.append({QStringLiteral("Label%1").arg(n), Lan::LanLabelStr, entry});
    };
    for (int n = 5; n <= 70; ++n)
        if (n != 10 && n != 11 && n != 55 && n != 68)
            label(n, n);
    label(1, 1);
    label(2, 1);
    label(77, 74);
    label(83, 75);
    label(84, 3);
    label(85, 73);
    for (int n = 90; n <= 94; ++n)
        label(n, n - 14);
    for (int n : {95, 98, 101})
        label(n, 81);
    for (int n : {96, 99, 102})
        label(n, 95);
    for (int n : {97, 100, 103})
        label(n, 82);
    label(104, 84);
    label(105, 83);
    label(106, 86);
    label(109, 89);
    label(110, 92);
    label(111, 93);
    label(112, 90);
    label(113, 91);
    label(114, 94);
    label(115, 94);
    label(125, 96);
    label(127, 97);
    return m;
}

} // namespace

const QList<CaptionEntry>& CaptionMap() {
    static const QList<CaptionEntry> map = BuildCaptionMap();
    return map;
}

void SetCaption(QObject* control, const QString& text) {
    if (auto* menu = qobject_cast<QMenu*>(control)) {
        menu->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        box->setTitle(text);
    } else if (auto* page = qobject_cast<QWidget*>(control)) {
        // A tab page: its caption is the tab's text. The page's parent is the
        // tab widget's internal stack.
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0)
            tabs->setTabText(tabs->indexOf(page), text);
    }
}

void ApplyCaptions(QObject* root, const LabelTables& labels) {
    for (const CaptionEntry& e : CaptionMap()) {
        const QList<QObject*> found = root->findChildren<QObject*>(e.control);
        for (QObject* control : found)
            SetCaption(control, e.index < 0 ? QString() : labels.Text(e.table, e.index));
    }
}

void FillComboFromTable(QComboBox* combo, const LabelTables& labels, Lan table, int last,
                        int selected) {
    combo->clear();
    for (int i = 0; i <= last; ++i)
        combo->addItem(labels.Text(table, i));
    combo->setCurrentIndex(selected < combo->count() ? selected : -1);
}

void CenterPanel(QWidget* panel) {
    QWidget* parent = panel ? panel->parentWidget() : nullptr;
    if (!parent)
        return;
    const int left = std::max(0, (parent->width() - panel->width()) / 2);
    panel->move(left, 0);
}

} // namespace quorlin

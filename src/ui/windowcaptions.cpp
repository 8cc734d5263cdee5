/*
 * Captions the main window's menus, tool bar buttons and clock menu entries from one table, and
 * gives tool tips to tool bar buttons and to some fields in the chosen language. WindowCaption
 * looks controls up in that same table, so an undo step is named exactly as the control that
 * caused it. Rows built with a table and an index read from LabelTables; rows built with a string
 * name a key of the program's own labels instead.
 */
#include "windowcaptions.h"

#include "captions.h"

#include "lang/labeltables.h"
#include "lang/ownlabels.h"

#include <QAction>
#include <QByteArray>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace quorlin {

namespace {

// The window's captions: menus, tool bar and the clock menu. A command's undo
// step is named by its control's caption.
constexpr CaptionRow kWindowCaptions[] = {
    {"file1", Lan::LanMenuStr, 0},
    {"new1", Lan::LanMenuStr, 1},
    {"open1", Lan::LanMenuStr, 2},
    {"save1", Lan::LanMenuStr, 3},
    {"saveas1", Lan::LanMenuStr, 4},
    {"exit1", Lan::LanMenuStr, 5},
    {"sendgroup1", Lan::LanMenuStr, 6},
    {"sendplain1", Lan::LanMenuStr, 7},
    {"sendscr1", Lan::LanMenuStr, 8},
    {"sendall1", Lan::LanMenuStr, 9},
    {"set1", Lan::LanMenuStr, 10},
    {"lan1", Lan::LanMenuStr, 11},
    {"send1", Lan::LanMenuStr, 14},
    {"scmdAddScr", Lan::LanSpeedButtonStr, 0},
    {"scmdAddGroup", Lan::LanSpeedButtonStr, 1},
    {"scmdTxtPage", Lan::LanSpeedButtonStr, 2},
    {"scmdImgPage", Lan::LanSpeedButtonStr, 3},
    {"scmdAddPage", Lan::LanSpeedButtonStr, 4},
    {"scmdClockField", Lan::LanSpeedButtonStr, 5},
    {"scmdDel", Lan::LanSpeedButtonStr, 6},
    {"scmdOpenScr", Lan::LanSpeedButtonStr, 7},
    {"scmdCloseScr", Lan::LanSpeedButtonStr, 8},
    {"scmdCheckTime", Lan::LanSpeedButtonStr, 9},
    {"scmdSendScr", Lan::LanSpeedButtonStr, 12},
    {"edit1", "window.edit"},
    {"sendchanges1", "window.sendChanges"},
    {"recent1", "window.recent"},
    {"play1", "play.menu"},
    {"ClockAnalogue", "window.clockAnalogue"},
    {"ClockDigital", "window.clockDigital"},
    {"ClockTwoLines", "window.clockTwoLines"},
    {"ClockThreeLines", "window.clockThreeLines"},
};

} // namespace

CaptionKey WindowCaption(const char* control) {
    return CaptionOf(kWindowCaptions, control);
}

void ApplyWindowCaptions(QWidget* window, const LabelTables& labels, int language) {
    // Captions come first; the tool tips below are set on top of them.
    ApplyCaptionRows(window, labels, language, kWindowCaptions);

    for (const char* name : {"scmdAddGroup", "scmdAddScr", "scmdAddPage", "scmdTxtPage",
                             "scmdImgPage", "scmdClockField", "scmdDel", "scmdOpenScr",
                             "scmdCloseScr", "scmdCheckTime", "cmdUSBSave", "scmdSendScr"}) {
        // The tip's key is "tip." plus the object name, so scmdDel reads "tip.scmdDel". A button
        // the window lacks is skipped.
        if (auto* b = window->findChild<QToolButton*>(QLatin1String(name)))
            b->setToolTip(OwnLabel(language, (QByteArray("tip.") + name).constData()));
    }
    // Fields whose unit or place is not plain from their caption.
    for (const char* name :
         {"txtpageshowtime", "TxtPicShowTime", "txtTxtShowTime", "CheckListBoxGif",
          "cmdchangeFramesTime", "cmdParamShow", "txtGroupwidth", "txtGroupheight"}) {
        // findChildren is used so that every widget sharing the name gets the tip, not just the
        // first one found.
        for (QWidget* w : window->findChildren<QWidget*>(QLatin1String(name)))
            w->setToolTip(OwnLabel(language, (QByteArray("tip.") + name).constData()));
    }
    // What a changed-only send relies on, where the operator chooses it.
    if (auto* a = window->findChild<QAction*>(QStringLiteral("sendchanges1"))) {
        a->setToolTip(OwnLabel(language, "tip.sendchanges1"));
        // A QMenu hides its actions' tool tips by default, so each menu holding this action is
        // switched to show them; otherwise the tip would never appear.
        for (QObject* o : a->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(o))
                menu->setToolTipsVisible(true);
    }
}

} // namespace quorlin

/*
 * Supplies the style sheet the main window applies to itself. It gives the listed panels and
 * common widget classes a pale background with dark text, input fields and lists a white
 * background, selections a blue highlight, tool buttons a flat look with hover and pressed shades,
 * and the preview widgets a black background. Rules written with # match only widgets whose
 * objectName is exactly that name, so renaming such a widget in the code drops its rule silently.
 */
#include "skin.h"

namespace quorlin {

QString SkinStyleSheet() {
    // The raw string literal keeps the sheet exactly as written, without escapes; QStringLiteral
    // builds the QString at compile time.
    return QStringLiteral(R"(
QMainWindow, QToolBar, QStatusBar, QMenuBar, #LeftPane, #TntPanel5, #ClearPanel,
#GroupSizePanel, #PageAreaPanel, #ScrSendStatusPanel, #Panel1, QGroupBox, QTabWidget, QCheckBox,
QRadioButton, QLabel {
    background-color: rgb(247, 244, 206);
    color: #1a1a1a;
}
QGroupBox { border: 1px solid #b8b090; margin-top: 14px; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QToolButton { background: transparent; color: #1a1a1a; border: 1px solid transparent; font-size: 7pt; padding: 0px; }
QToolButton:hover { border: 1px solid #9a9060; background-color: rgb(255, 252, 225); }
QToolButton:pressed { background-color: rgb(230, 224, 170); }
QMenuBar::item { background: transparent; color: #1a1a1a; }
QMenuBar::item:selected, QMenu::item:selected { background-color: #3a5f9a; color: white; }
QMenu { background-color: rgb(252, 250, 232); color: #1a1a1a; border: 1px solid #9a9060; }
QLineEdit, QComboBox, QTreeWidget, QListWidget, QSpinBox {
    background-color: white;
    color: black;
    selection-background-color: #3a5f9a;
    selection-color: white;
}
QLineEdit:disabled, QComboBox:disabled { background-color: #ecebe2; color: #7a7a7a; }
QLineEdit:read-only { background-color: #f4f2e6; }
QComboBox QAbstractItemView { background-color: white; color: black; }
QPushButton {
    background-color: rgb(236, 232, 196);
    color: #1a1a1a;
    border: 1px solid #9a9060;
    padding: 3px 10px;
}
QPushButton:disabled { color: #8a8a8a; }
QTreeWidget::item:selected, QTreeWidget::item:selected:!active {
    background-color: #3a5f9a;
    color: white;
}
#panel7, #TntScrollBox1, #TntScrollBox1 > QWidget > QWidget, #ScrPanel { background-color: black; }
QSplitter#TntSplitter1::handle { background-color: blue; }
)");
}

} // namespace quorlin

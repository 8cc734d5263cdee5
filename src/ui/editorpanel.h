#pragma once

#include "lang/labeltables.h"

#include <QString>
#include <QWidget>

namespace quorlin {

// An editor panel of the selection. The window keeps one per kind of
// selection and puts it in front when that kind is selected.
//  - Fill shows the selection and reads the model only; what it shows comes
//    from the edit layer.
//  - A change is one ProjectEditor::Apply of an edit-layer operation, and so
//    one undo step; the panel holds the session read-only.
//  - retranslate gives the controls the captions of the current language.
class EditorPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void Fill() = 0;
    virtual void retranslate(const LabelTables& labels) = 0;
};

} // namespace quorlin

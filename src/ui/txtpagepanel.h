#pragma once

#include "editorpanel.h"

#include "lang/labeltables.h"

#include <functional>
#include <memory>

class QLabel;
class QTextCharFormat;

namespace Ui {
class TxtPagePanel;
}

namespace quorlin {

class EffectBox;
struct Session;
struct EditStep;
class ContentDialogs;
class ProjectEditor;
class PendingText;

// The editor panel of a text item: the rich text with its fonts, colours and
// paragraph alignment, and the item's effect, timing, offsets and layout
// switches. Filled from the item by Fill(); every change is written into the
// item at once through the text operations, one Apply each.
class TxtPagePanel : public EditorPanel {
    Q_OBJECT
public:
    TxtPagePanel(const Session& session, ProjectEditor& editor, ContentDialogs* dialogs,
                 QWidget* parent = nullptr);
    ~TxtPagePanel() override;

    void setDialogs(ContentDialogs* dialogs) { dialogs_ = dialogs; }
    void Fill() override;
    void retranslate(const LabelTables& labels) override;
    // A long text waiting for the editor to lose the focus is applied now
    // (before a send or an export).
    void ApplyPendingText();
    bool HasPendingText() const;

    // Handlers, named after their controls.
    void txtPageContentChange();
    void txtPageContentExit();
    void TextSelectionChanged();
    void ComTxtHeChange();
    void ComTxtVerChange();
    void ComTxtShowModeChange();
    void ComTxtShowSpeedChange();
    void ComFontColorChange();
    void ComBackColorChange();
    void ComTxtFontNameChange();
    void ComTxtFontSizeChange();
    void CmdTxtFontClick();
    void CmdTxtSetColorClick();
    void cmdTxtShowClick();
    void CheckBoxContinueMouseUp();
    void CheckBoxOneLineMouseUp();
    void CheckBoxMengWenMouseUp();
    void CheckBoxtxtshowmodeClick();
    void txtTxtShowTimeKeyUp();
    void txtScrXKeyUp();
    void txtScrYKeyUp();
    void ListTxtPageBoxClick();
    void ComTxtCurrPageChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyItemEdits(const EditStep& step);
    void ShowSubPages(int count, int current);
    void FormatSelection(const char* control, const std::function<void(QTextCharFormat&)>& change);
    // A change through `control` of the item's `field`; typed: a keystroke
    // or a format given to the text being typed (see EditStep).
    EditStep Change(const char* control, const char* field = nullptr) const;
    EditStep Typed(const char* control, const char* field) const;
    bool TextItemSelected() const;

    const Session& s_;
    ProjectEditor& editor_;
    ContentDialogs* dialogs_;
    std::unique_ptr<PendingText> pending_;
    bool filling_ = false;

    EffectBox* effects_ = nullptr;
    std::unique_ptr<Ui::TxtPagePanel> ui_;
};

} // namespace quorlin

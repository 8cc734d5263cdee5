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

struct Session;
class ContentDialogs;
class PendingText;

// The editor panel of a text item: the rich text with its fonts, colours and
// paragraph alignment, and the item's effect, timing, offsets and layout
// switches. Filled from the item by Fill(); every change is written into the
// item at once through the text operations, between aboutToChange() and
// changed().
class TxtPagePanel : public EditorPanel {
    Q_OBJECT
public:
    TxtPagePanel(Session& session, ContentDialogs* dialogs, QWidget* parent = nullptr);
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
    void ApplyItemEdits(const QString& step);
    void ShowSubPages(int count, int current);
    void FormatSelection(const QString& step, const std::function<void(QTextCharFormat&)>& change);
    QString Step(const QLabel* label) const;
    bool TextItemSelected() const;

    Session& s_;
    ContentDialogs* dialogs_;
    std::unique_ptr<PendingText> pending_;
    bool filling_ = false;

    std::unique_ptr<Ui::TxtPagePanel> ui_;
};

} // namespace quorlin

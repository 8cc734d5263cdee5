#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace quorlin {

// The questions the content panels ask the operator: a font, a colour, a
// picture file. Tests answer them without a user.
class ContentDialogs {
public:
    virtual ~ContentDialogs() = default;
    virtual std::optional<QFont> ChooseFont(const QFont& initial) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    // `filter` in the file dialog's form; nothing when cancelled.
    virtual std::optional<QString> ChoosePictureFile(const QString& start,
                                                     const QString& filter) = 0;
    // A message for the operator, e.g. why a table picture failed.
    virtual void ShowMessage(const QString& text) { (void)text; }
    // Opens a file in the desktop's application for its type without waiting;
    // false when none could be started.
    virtual bool OpenInDesktop(const QString& path) { return (void)path, false; }
};

// The same as real dialogs over `parent`.
class WidgetContentDialogs : public ContentDialogs {
public:
    explicit WidgetContentDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    std::optional<QString> ChoosePictureFile(const QString& start, const QString& filter) override;
    void ShowMessage(const QString& text) override;
    bool OpenInDesktop(const QString& path) override;

private:
    QWidget* parent_;
};

} // namespace quorlin

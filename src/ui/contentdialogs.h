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
};

// The same as real dialogs over `parent`.
class WidgetContentDialogs : public ContentDialogs {
public:
    explicit WidgetContentDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    std::optional<QString> ChoosePictureFile(const QString& start, const QString& filter) override;

private:
    QWidget* parent_;
};

} // namespace quorlin

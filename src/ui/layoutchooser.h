#pragma once

#include <QImage>
#include <QWidget>

#include <array>

class QToolButton;

namespace quorlin {

class LabelTables;
struct Session;

// The picture of page template `n` (0..15): 100 x 75, white, black lines.
// `face` is the default font face, used for the border marks of template 15.
QImage DrawLayoutThumb(int n, const QString& face);

// Adds a page from template `t` after the current page. Template 15 also
// gets its running border: a row of asterisks in each of the four strips,
// circling the centre area.
bool AddPageFromTemplate(Session& s, int t, QString* refusal = nullptr);

// `Panel1`, the page-layout chooser shown over the editor area when a page
// is added.
class LayoutChooser : public QWidget {
    Q_OBJECT
public:
    explicit LayoutChooser(QWidget* parent = nullptr);

    // Draws the 16 thumbnails; done once at start-up.
    void ShowLayoutChooser(const QString& face);
    QToolButton* thumb(int n) const { return thumbs_[n]; }
    void retranslate(const LabelTables& labels, int language);
    // Takes at most `available` (the editor area); the thumbnails scroll
    // inside when that is smaller than they need.
    void FitInto(QSize available);

signals:
    void templateChosen(int t);
    void cancelled();

private:
    std::array<QToolButton*, 16> thumbs_{};
    QSize full_;
};

} // namespace quorlin

#include "tabledraw.h"

#include "fontmap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace quorlin {

namespace {

using HAlign = TableCellStyle::HAlign;
using VAlign = TableCellStyle::VAlign;

// Keeps only the rows and columns whose boundaries fit the picture limits.
void Limit(TableSheet& sheet) {
    const auto keep = [](const QList<int>& sizes, qint64 limit) {
        qint64 sum = 1;
        int n = 0;
        for (int s : sizes) {
            if (sum + s > limit)
                break;
            sum += s;
            ++n;
        }
        return n;
    };
    int cols = keep(sheet.columnWidths, kMaxTableSide);
    qint64 width = 1;
    for (int c = 0; c < cols; ++c)
        width += sheet.columnWidths[c];
    const int rows =
        keep(sheet.rowHeights, std::min<qint64>(kMaxTableSide, kMaxTablePixels / width));
    if (cols == sheet.Columns() && rows == sheet.Rows())
        return;
    sheet.truncated = true;
    sheet.columnWidths.resize(cols);
    sheet.rowHeights.resize(rows);
    sheet.cells.resize(rows);
    for (int r = 0; r < rows; ++r) {
        sheet.cells[r].resize(cols);
        for (int c = 0; c < cols; ++c) {
            sheet.cells[r][c].colSpan = std::min(sheet.cells[r][c].colSpan, cols - c);
            sheet.cells[r][c].rowSpan = std::min(sheet.cells[r][c].rowSpan, rows - r);
        }
    }
}

bool HasHan(const QString& text) {
    for (const QChar ch : text)
        if (ch.script() == QChar::Script_Han)
            return true;
    return false;
}

// One border line along a boundary: `along` runs from a to b inclusive,
// `across` is the boundary coordinate. Medium lines take the pixel after the
// boundary too, thick ones one pixel either side; double lines leave the
// boundary itself free.
void DrawBorder(QImage& image, const TableBorder& border, bool horizontal, int across, int a,
                int b) {
    if (border.line == TableBorder::Line::None || border.widthPx <= 0)
        return;
    QList<int> offsets;
    if (border.line == TableBorder::Line::Double)
        offsets = {-1, 1};
    else if (border.widthPx == 1)
        offsets = {0};
    else if (border.widthPx == 2)
        offsets = {0, 1};
    else
        offsets = {-1, 0, 1};
    const int limitAlong = horizontal ? image.width() : image.height();
    const int limitAcross = horizontal ? image.height() : image.width();
    a = std::max(a, 0);
    b = std::min(b, limitAlong - 1);
    for (int off : offsets) {
        const int line = across + off;
        if (line < 0 || line >= limitAcross)
            continue;
        for (int t = a; t <= b; ++t) {
            bool on = true;
            if (border.line == TableBorder::Line::Dotted)
                on = t % 2 == 0;
            else if (border.line == TableBorder::Line::Dashed)
                on = t % 4 != 3;
            if (!on)
                continue;
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(horizontal ? line : t));
            row[horizontal ? t : line] = border.color;
        }
    }
}

bool Empty(const TableCell& c) {
    return c.text.isEmpty() && !c.covered && c.colSpan == 1 && c.rowSpan == 1;
}

// A number with at most `decimals` decimals, without trailing zeros, as the
// General format writes it.
QString GeneralText(double value, int decimals) {
    QString t = QString::number(value, 'f', decimals);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

// What a spreadsheet shows of a number in `width` pixels: the number as
// formatted when it fits; for the General format, the number rounded to as
// many decimals as fit; otherwise "###". A number is never cut, which would
// show another value.
QString FittedNumber(const TableCell& cell, const TableCellStyle& s, const QFontMetrics& metrics,
                     int width) {
    if (cell.text.contains(QLatin1Char('\n')) || metrics.horizontalAdvance(cell.text) <= width)
        return cell.text;
    if (cell.isFloat && s.general) {
        const qsizetype point = cell.text.indexOf(QLatin1Char('.'));
        const int decimals =
            point < 0 ? 0 : int(std::min<qsizetype>(cell.text.size() - point - 1, 17));
        for (int d = decimals - 1; d >= 0; --d) {
            const QString t = GeneralText(cell.value, d);
            // Rounding a small number to 0 would show another value.
            if (t == QLatin1String("0") && cell.value != 0)
                break;
            if (metrics.horizontalAdvance(t) <= width)
                return t;
        }
    }
    return QStringLiteral("###");
}

// Lines of wrapped text at the font's line spacing, or closer when the LED
// face is taller than the face the row height was made for, so that the last
// line is not cut off.
void DrawWrapped(QPainter& painter, const QRect& rect, int flags, const QString& text) {
    const QFontMetrics metrics(painter.font());
    QStringList lines;
    QTextOption option;
    // Chinese has no spaces: lines break between characters there.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, painter.font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(rect.width());
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    const int n = int(lines.size());
    const int height = metrics.height();
    int pitch = metrics.lineSpacing();
    if (n > 1 && (n - 1) * pitch + height > rect.height())
        pitch = std::max(metrics.ascent() * 3 / 4, (rect.height() - height) / (n - 1));
    const int total = (n - 1) * pitch + height;
    int y = rect.top();
    if (flags & Qt::AlignBottom)
        y = rect.bottom() + 1 - total;
    else if (flags & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - total) / 2;
    // Text taller than the cell starts at its top, as a spreadsheet shows it.
    y = std::max(y, rect.top());
    const int hflags = flags & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        if (y > rect.bottom())
            break;
        painter.drawText(QRect(rect.left(), y, rect.width(), height), hflags | Qt::AlignTop, line);
        y += pitch;
    }
}

} // namespace

QImage DrawTable(TableSheet& sheet) {
    Limit(sheet);
    const int cols = sheet.Columns();
    const int rows = sheet.Rows();
    QList<int> X(cols + 1, 0);
    QList<int> Y(rows + 1, 0);
    for (int c = 0; c < cols; ++c)
        X[c + 1] = X[c] + sheet.columnWidths[c];
    for (int r = 0; r < rows; ++r)
        Y[r + 1] = Y[r] + sheet.rowHeights[r];
    QImage image(X[cols] + 1, Y[rows] + 1, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(0xFFFFFFFF);

    const auto styleOf = [&](const TableCell& cell) -> const TableCellStyle& {
        static const TableCellStyle kPlain;
        if (cell.style >= 0 && cell.style < sheet.styles.size())
            return sheet.styles[cell.style];
        return sheet.styles.isEmpty() ? kPlain : sheet.styles[0];
    };

    // Fills cover their boundaries; a later cell wins a shared one.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const TableCell& cell = sheet.cells[r][c];
            const TableCellStyle& s = styleOf(cell);
            if (cell.covered || !s.hasFill)
                continue;
            const int x1 = X[c + cell.colSpan];
            const int y1 = Y[r + cell.rowSpan];
            // Hidden rows and columns show nothing of their cells.
            if (x1 == X[c] || y1 == Y[r])
                continue;
            QRect rect(X[c], Y[r], x1 - X[c] + 1, y1 - Y[r] + 1);
            QPainter(&image).fillRect(rect, QColor::fromRgb(s.fill));
        }
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const TableCell& cell = sheet.cells[r][c];
            if (cell.covered || cell.text.isEmpty())
                continue;
            const TableCellStyle& s = styleOf(cell);
            const bool asian = HasHan(cell.text) && !s.faceAsian.isEmpty();
            const QFont font =
                LedFont(asian ? s.faceAsian : s.face, asian ? s.pointsAsian : s.points, s.bold,
                        s.italic, s.underline);
            HAlign h = s.hAlign;
            if (h == HAlign::Auto)
                h = cell.numeric ? HAlign::Right : HAlign::Left;
            const VAlign v = s.vAlign == VAlign::Auto ? VAlign::Bottom : s.vAlign;

            int first = c;
            int last = c + cell.colSpan - 1;
            // Text that does not fit runs on over empty neighbours, as on screen;
            // numbers and wrapped text stay in their cell.
            if (!s.wrap && !cell.numeric && cell.colSpan == 1 && cell.rowSpan == 1) {
                const QFontMetrics metrics(font);
                int needed = 0;
                for (const QString& line : cell.text.split(QLatin1Char('\n')))
                    needed = std::max(needed, metrics.horizontalAdvance(line));
                needed += 2 * s.paddingPx;
                const auto width = [&] { return X[last + 1] - X[first] - 1; };
                bool grew = true;
                while (width() < needed && grew) {
                    grew = false;
                    if (h != HAlign::Right && last + 1 < cols && Empty(sheet.cells[r][last + 1])) {
                        ++last;
                        grew = true;
                    }
                    if (width() < needed && h != HAlign::Left && first > 0 &&
                        Empty(sheet.cells[r][first - 1])) {
                        --first;
                        grew = true;
                    }
                }
            }
            const QRect cellRect(X[first] + 1, Y[r] + 1, X[last + 1] - X[first] - 1,
                                 Y[r + cell.rowSpan] - Y[r] - 1);
            if (cellRect.width() <= 0 || cellRect.height() <= 0)
                continue;
            const QRect textRect = cellRect.adjusted(s.paddingPx, 0, -s.paddingPx, 0);
            QString text = cell.text;
            if (cell.numeric && !s.wrap)
                text = FittedNumber(cell, s, QFontMetrics(font), textRect.width());
            int flags = h == HAlign::Left    ? Qt::AlignLeft
                        : h == HAlign::Right ? Qt::AlignRight
                                             : Qt::AlignHCenter;
            flags |= v == VAlign::Top      ? Qt::AlignTop
                     : v == VAlign::Middle ? Qt::AlignVCenter
                                           : Qt::AlignBottom;
            painter.save();
            painter.setClipRect(cellRect);
            painter.setFont(font);
            painter.setPen(QColor::fromRgb(s.color));
            if (s.wrap)
                DrawWrapped(painter, textRect, flags, text);
            else
                painter.drawText(textRect, flags, text);
            painter.restore();
        }
    }
    painter.end();

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const TableCell& cell = sheet.cells[r][c];
            if (cell.covered)
                continue;
            const TableCellStyle& s = styleOf(cell);
            const int x0 = X[c];
            const int x1 = X[c + cell.colSpan];
            const int y0 = Y[r];
            const int y1 = Y[r + cell.rowSpan];
            if (x1 == x0 || y1 == y0)
                continue;
            DrawBorder(image, s.top, true, y0, x0, x1);
            DrawBorder(image, s.bottom, true, y1, x0, x1);
            DrawBorder(image, s.left, false, x0, y0, y1);
            DrawBorder(image, s.right, false, x1, y0, y1);
        }
    }
    return image;
}

} // namespace quorlin

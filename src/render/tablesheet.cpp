/*
 * Reads a flat OpenDocument spreadsheet XML stream in one forward pass and fills a TableSheet from
 * its first table. Reader::Run routes top-level elements: font declarations, cell, column and row
 * styles and number formats go into hash tables, so they take effect only if they come before the
 * table. The first table under the spreadsheet body is then read row by row, and reading stops
 * there. Cell style names are resolved on demand by StyleIndex into shared TableCellStyle entries
 * in sheet.styles. Rows and columns are capped while the used range is tracked, and Run finally
 * trims the sheet to that range.
 */
#include "tablesheet.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace quorlin {

namespace {

// Elements are matched by namespace URI rather than prefix, so whatever prefixes a writer chooses
// do not matter.
const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kSvgNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
const QString kNumberNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");

// Spreadsheet defaults when a document leaves them out (0.889 in, 0.178 in).
constexpr qreal kDefaultColumnPoints = 64.0;
// At 4/3 px per point, the 64 pt column default gives 85 px and the 12.8 pt row default gives 17
// px.
constexpr qreal kDefaultRowPoints = 12.8;
// Bounds on work a hostile document could ask for.
constexpr int kMaxStyleDepth = 16;
// Caps the entries kept in general_ and cellStyles_. Further styles are dropped, so cells naming
// them resolve to the default properties only.
constexpr qsizetype kMaxStyles = 100000;

// The formatting properties of one style element, by local name
// ("background-color", "border-left", "font-size", ...).
using Props = QHash<QString, QString>;

// parent is the parent-style-name, followed by StyleIndex. props holds the attributes of every
// child property element of the style.
struct RawStyle {
    QString parent;
    Props props;
};

// An absent attribute gives an empty string, which callers read as "not set".
QString Attr(const QXmlStreamReader& xml, const QString& ns, const char* name) {
    return xml.attributes().value(ns, QLatin1String(name)).toString();
}

// A repeat count as a document writes it, at least 1.
qint64 Repeat(const QXmlStreamReader& xml, const char* name) {
    bool ok = false;
    // An absent, non-numeric, zero or negative count becomes 1, so each row or cell is counted at
    // least once.
    const qint64 n = xml.attributes().value(kTableNs, QLatin1String(name)).toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

// Accepts only '#' followed by six hex digits, e.g. "#ff8000" gives 0xFFFF8000 with full alpha.
// Other forms such as "transparent" return false and leave *rgb untouched.
bool ParseColor(const QString& text, QRgb* rgb) {
    const QString t = text.trimmed();
    if (t.size() != 7 || !t.startsWith(QLatin1Char('#')))
        return false;
    bool ok = false;
    const uint v = t.mid(1).toUInt(&ok, 16);
    if (!ok)
        return false;
    *rgb = 0xFF000000u | v;
    return true;
}

// Sorts each space-separated token of a shorthand like "0.74pt solid #000000" into colour, length
// or line style, and the last token of each kind wins. 0.74 pt is below 1.1, so this border is 1
// px wide.
TableBorder ParseBorder(const QString& text) {
    TableBorder border;
    qreal points = -1;
    QString line;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QRgb rgb;
        if (ParseColor(token, &rgb))
            border.color = rgb;
        else if (const qreal p = OdfLengthPoints(token); p >= 0)
            points = p;
        else
            line = token.toLower();
    }
    // A missing line style, "none", "hidden" or a zero width gives a default border with widthPx
    // 0, which Visible treats as no border.
    if (line.isEmpty() || line == QLatin1String("none") || line == QLatin1String("hidden") ||
        points == 0)
        return {};
    // A line style given without a width is taken as 0.75 pt, which maps to 1 px.
    if (points < 0)
        points = 0.75;
    // Excel's double line comes from LibreOffice as "double-thin".
    if (line.startsWith(QLatin1String("double"))) {
        border.line = TableBorder::Line::Double;
        // Double lines take 3 px whatever width the document gives.
        border.widthPx = 3;
        return border;
    }
    // Any style containing "dash" counts as dashed.
    if (line == QLatin1String("dotted"))
        border.line = TableBorder::Line::Dotted;
    else if (line.contains(QLatin1String("dash")))
        border.line = TableBorder::Line::Dashed;
    else
        border.line = TableBorder::Line::Solid;
    // Widths below 1.1 pt give 1 px and those below 2.1 pt give 2 px; the rest give 3. For example
    // 0.75 gives 1, 1.5 gives 2 and 2.5 gives 3.
    border.widthPx = points < 1.1 ? 1 : points < 2.1 ? 2 : 3;
    return border;
}

// Fonts are declared once and named by styles.
using FontFaces = QHash<QString, QString>;

// When the name starts with a quote, its first and last characters are removed, e.g. 'Liberation
// Sans' becomes Liberation Sans.
QString Unquote(QString family) {
    family = family.trimmed();
    if (family.size() >= 2 &&
        (family.startsWith(QLatin1Char('\'')) || family.startsWith(QLatin1Char('"'))))
        family = family.mid(1, family.size() - 2);
    return family;
}

// Names of the number formats that show a number as General does.
using GeneralFormats = QSet<QString>;

// Applies one style level over what the levels below it gave.
void Apply(const Props& props, const FontFaces& faces, const GeneralFormats& general,
           TableCellStyle& s, bool* fixedAlign) {
    const auto has = [&](const char* key) { return props.contains(QLatin1String(key)); };
    const auto get = [&](const char* key) { return props.value(QLatin1String(key)); };

    // A level naming a format not in general_ turns General off. A level naming no format keeps
    // the value from the levels below.
    if (has("data-style-name"))
        s.general = general.contains(get("data-style-name"));
    if (has("background-color")) {
        QRgb rgb;
        // A colour that does not parse, such as "transparent", clears a fill inherited from lower
        // levels.
        s.hasFill = ParseColor(get("background-color"), &rgb);
        if (s.hasFill)
            s.fill = rgb;
    }
    // The "border" shorthand sets all four sides first. The per-side keys are checked after it, so
    // they override it.
    if (has("border"))
        s.left = s.top = s.right = s.bottom = ParseBorder(get("border"));
    if (has("border-left"))
        s.left = ParseBorder(get("border-left"));
    if (has("border-top"))
        s.top = ParseBorder(get("border-top"));
    if (has("border-right"))
        s.right = ParseBorder(get("border-right"));
    if (has("border-bottom"))
        s.bottom = ParseBorder(get("border-bottom"));
    if (has("padding")) {
        const qreal p = OdfLengthPoints(get("padding"));
        if (p >= 0)
            s.paddingPx = std::clamp(PointsToPixels(p), 0, 20);
    }
    if (has("color")) {
        QRgb rgb;
        if (ParseColor(get("color"), &rgb))
            s.color = rgb;
    }
    // Checked after "color", so "true" forces black even when a colour was given.
    if (get("use-window-font-color") == QLatin1String("true"))
        s.color = 0xFF000000;
    // font-name refers to a font-face declaration, and an undeclared name is used as the family
    // itself. font-family is used only without font-name, taking the first comma-separated family
    // with its quotes removed.
    const auto fontOf = [&](const char* nameKey, const char* familyKey, QString& face) {
        if (has(nameKey))
            face = faces.value(get(nameKey), get(nameKey));
        else if (has(familyKey))
            face = Unquote(get(familyKey).split(QLatin1Char(',')).value(0));
    };
    fontOf("font-name", "font-family", s.face);
    fontOf("font-name-asian", "font-family-asian", s.faceAsian);
    const auto sizeOf = [&](const char* key, qreal& points) {
        const qreal p = has(key) ? OdfLengthPoints(get(key)) : -1;
        // Only positive lengths count, capped at 400 pt. A percentage such as "120%" is not a
        // length and leaves the size as it was.
        if (p > 0)
            points = std::min<qreal>(p, 400);
    };
    sizeOf("font-size", s.points);
    sizeOf("font-size-asian", s.pointsAsian);
    if (has("font-weight")) {
        const QString w = get("font-weight");
        // "bold" or a numeric weight of 600 or more, e.g. "700", means bold. "normal" reads as 0,
        // so it is not bold.
        s.bold = w == QLatin1String("bold") || w.toInt() >= 600;
    }
    if (has("font-style"))
        s.italic = get("font-style") != QLatin1String("normal");
    if (has("text-underline-style"))
        s.underline = get("text-underline-style") != QLatin1String("none");
    // "start", "justify" and any other value not listed map to Left.
    if (has("text-align")) {
        const QString a = get("text-align");
        if (a == QLatin1String("center"))
            s.hAlign = TableCellStyle::HAlign::Center;
        else if (a == QLatin1String("end") || a == QLatin1String("right"))
            s.hAlign = TableCellStyle::HAlign::Right;
        else
            s.hAlign = TableCellStyle::HAlign::Left;
    }
    // "value-type" keeps the automatic alignment whatever text-align says.
    if (has("text-align-source"))
        *fixedAlign = get("text-align-source") == QLatin1String("fix");
    // Any other value, e.g. "automatic", gives Auto.
    if (has("vertical-align")) {
        const QString v = get("vertical-align");
        s.vAlign = v == QLatin1String("top")      ? TableCellStyle::VAlign::Top
                   : v == QLatin1String("middle") ? TableCellStyle::VAlign::Middle
                   : v == QLatin1String("bottom") ? TableCellStyle::VAlign::Bottom
                                                  : TableCellStyle::VAlign::Auto;
    }
    // Any wrap-option other than "wrap" turns wrapping off.
    if (has("wrap-option"))
        s.wrap = get("wrap-option") == QLatin1String("wrap");
}

// Holds all parse state for one ReadFlatOds call. The style tables fill first; then row_, lastRow_
// and lastCol_ advance as the table's rows are read.
class Reader {
public:
    Reader(QIODevice& device, TableSheet& sheet) : xml_(&device), sheet_(sheet) {}

    bool Run(QString* error);

private:
    void ReadFontFaces();
    void ReadStyles(bool automatic);
    void ReadStyleElement(bool isDefault);
    void ReadNumberStyle();
    void ReadTable();
    void ReadTableChildren(int depth);
    void ReadColumn();
    void ReadRow();
    QString ReadCellText();
    void ReadParagraph(QString& out);
    int StyleIndex(const QString& name);
    // Setting the alpha bits before the compare makes white count as unfilled whatever its alpha
    // byte.
    bool Visible(int style) const {
        const TableCellStyle& s = sheet_.styles[style];
        // A white fill looks like no fill: it does not widen the used range.
        return (s.hasFill && (s.fill | 0xFF000000u) != 0xFFFFFFFFu) || s.left.widthPx ||
               s.top.widthPx || s.right.widthPx || s.bottom.widthPx;
    }

    QXmlStreamReader xml_;
    TableSheet& sheet_;
    FontFaces faces_;
    GeneralFormats general_;
    Props defaultProps_;
    QHash<QString, RawStyle> cellStyles_;
    // Only styles that give a column-width or row-height are stored, in points.
    QHash<QString, qreal> columnPoints_; // by column style
    QHash<QString, qreal> rowPoints_;    // by row style
    // Memo keyed by the requested name, with an empty name stored as "Default", so each name is
    // resolved once.
    QHash<QString, int> resolved_;       // cell style name -> styles index

    struct Column {
        qreal points;
        QString defaultStyle;
    };
    // One entry per sheet column, expanded by repeat counts and capped at kMaxTableColumns.
    QList<Column> columns_;
    int row_ = 0;      // next sheet row
    int lastRow_ = -1; // of the used range
    int lastCol_ = -1;
    // Set after the first table, or once a row past the row limit has content or truncation is
    // known. It stops both Run and ReadTableChildren.
    bool done_ = false;
};

bool Reader::Run(QString* error) {
    bool sawSpreadsheet = false;
    // Style elements are read only as they are met, so those after the table are never seen.
    while (!xml_.atEnd() && !done_) {
        if (xml_.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml_.name();
        const auto ns = xml_.namespaceUri();
        if (ns == kOfficeNs && name == QLatin1String("font-face-decls"))
            ReadFontFaces();
        else if (ns == kOfficeNs && name == QLatin1String("styles"))
            ReadStyles(false);
        else if (ns == kOfficeNs && name == QLatin1String("automatic-styles"))
            ReadStyles(true);
        else if (ns == kOfficeNs && name == QLatin1String("spreadsheet"))
            sawSpreadsheet = true;
        else if (sawSpreadsheet && ns == kTableNs && name == QLatin1String("table")) {
            ReadTable();
            done_ = true;
        }
    }
    // Only an error met before the table finishes is reported.
    if (xml_.hasError() && !done_) {
        if (error)
            *error = xml_.errorString();
        return false;
    }
    // Well-formed XML without an office:spreadsheet element, such as a text document, is rejected.
    if (!sawSpreadsheet) {
        if (error)
            *error = QStringLiteral("not an OpenDocument spreadsheet");
        return false;
    }
    // Cut everything to the used range.
    const int rows = lastRow_ + 1;
    const int cols = lastCol_ + 1;
    sheet_.usedRows = rows;
    sheet_.usedColumns = cols;
    sheet_.cells.resize(rows);
    sheet_.rowHeights.resize(rows);
    for (QList<TableCell>& r : sheet_.cells) {
        r.resize(cols);
        for (int c = 0; c < cols; ++c) {
            // Spans are cut at the edge of the used range, e.g. colSpan 5 at column 8 of 10
            // becomes 2.
            r[c].colSpan = std::min(r[c].colSpan, cols - c);
        }
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            sheet_.cells[r][c].rowSpan = std::min(sheet_.cells[r][c].rowSpan, rows - r);
    sheet_.columnWidths.clear();
    // Columns without a table-column entry get the 64 pt default, which is 85 px.
    for (int c = 0; c < cols; ++c)
        sheet_.columnWidths << PointsToPixels(c < columns_.size() ? columns_[c].points
                                                                  : kDefaultColumnPoints);
    return true;
}

// Maps each font-face style:name to its unquoted svg:font-family, which Apply looks up for
// font-name.
void Reader::ReadFontFaces() {
    while (xml_.readNextStartElement()) {
        if (xml_.namespaceUri() == kStyleNs && xml_.name() == QLatin1String("font-face")) {
            const QString family = Unquote(Attr(xml_, kSvgNs, "font-family"));
            faces_.insert(Attr(xml_, kStyleNs, "name"), family);
        }
        xml_.skipCurrentElement();
    }
}

// Named and automatic styles go into the same tables. A later style with an existing name replaces
// the earlier one.
void Reader::ReadStyles(bool automatic) {
    Q_UNUSED(automatic);
    while (xml_.readNextStartElement()) {
        if (xml_.namespaceUri() == kStyleNs && xml_.name() == QLatin1String("default-style"))
            ReadStyleElement(true);
        else if (xml_.namespaceUri() == kStyleNs && xml_.name() == QLatin1String("style"))
            ReadStyleElement(false);
        else if (xml_.namespaceUri() == kNumberNs && xml_.name() == QLatin1String("number-style"))
            ReadNumberStyle();
        else
            xml_.skipCurrentElement();
    }
}

// General is a number format of one number element without a fixed count of
// decimals, grouping or any text around it.
void Reader::ReadNumberStyle() {
    const QString name = Attr(xml_, kStyleNs, "name");
    int numbers = 0;
    bool plain = true;
    while (xml_.readNextStartElement()) {
        if (xml_.namespaceUri() == kNumberNs && xml_.name() == QLatin1String("number")) {
            ++numbers;
            const QXmlStreamAttributes a = xml_.attributes();
            if (a.hasAttribute(kNumberNs, QLatin1String("decimal-places")) ||
                a.value(kNumberNs, QLatin1String("grouping")) == QLatin1String("true"))
                plain = false;
        } else {
            // Any other child, such as number:text, marks the format as not General.
            plain = false;
        }
        xml_.skipCurrentElement();
    }
    // For example, a single number:number with decimal-places="2" is not General.
    if (plain && numbers == 1 && general_.size() < kMaxStyles)
        general_.insert(name);
}

void Reader::ReadStyleElement(bool isDefault) {
    const QString family = Attr(xml_, kStyleNs, "family");
    const QString name = Attr(xml_, kStyleNs, "name");
    RawStyle raw;
    raw.parent = Attr(xml_, kStyleNs, "parent-style-name");
    // data-style-name sits on the style element itself, not on a child, so it is copied in here.
    if (const QString format = Attr(xml_, kStyleNs, "data-style-name"); !format.isEmpty())
        raw.props.insert(QStringLiteral("data-style-name"), format);
    qreal columnWidth = -1;
    qreal rowHeight = -1;
    while (xml_.readNextStartElement()) {
        for (const QXmlStreamAttribute& a : xml_.attributes())
            raw.props.insert(a.name().toString(), a.value().toString());
        const QString width = Attr(xml_, kStyleNs, "column-width");
        if (!width.isEmpty())
            columnWidth = OdfLengthPoints(width);
        const QString height = Attr(xml_, kStyleNs, "row-height");
        if (!height.isEmpty())
            rowHeight = OdfLengthPoints(height);
        xml_.skipCurrentElement();
    }
    // Styles of any other family are read and then discarded.
    if (family == QLatin1String("table-cell")) {
        if (isDefault)
            defaultProps_ = raw.props;
        else if (cellStyles_.size() < kMaxStyles)
            cellStyles_.insert(name, raw);
    } else if (family == QLatin1String("table-column") && columnWidth >= 0) {
        columnPoints_.insert(name, columnWidth);
    } else if (family == QLatin1String("table-row") && rowHeight >= 0) {
        rowPoints_.insert(name, rowHeight);
    }
}

// Walks up the parent chain from the named style, at most kMaxStyleDepth levels, which also ends
// loops. It then applies the default properties and each level from the farthest ancestor down, so
// nearer levels win.
int Reader::StyleIndex(const QString& requested) {
    // A cell without a style of its own has the "Default" cell style.
    const QString name = requested.isEmpty() ? QStringLiteral("Default") : requested;
    if (const auto it = resolved_.constFind(name); it != resolved_.constEnd())
        return *it;
    QList<const Props*> chain;
    QString at = name;
    for (int depth = 0; depth < kMaxStyleDepth && !at.isEmpty(); ++depth) {
        const auto it = cellStyles_.constFind(at);
        if (it == cellStyles_.constEnd())
            break;
        // prepend puts the farthest ancestor first.
        chain.prepend(&it->props);
        at = it->parent;
    }
    TableCellStyle style;
    // Starts true so that text-align holds. A text-align-source of "value-type" at any level
    // resets alignment to Auto, leaving it to the cell's value type.
    bool fixedAlign = true;
    Apply(defaultProps_, faces_, general_, style, &fixedAlign);
    for (const Props* p : chain)
        Apply(*p, faces_, general_, style, &fixedAlign);
    if (!fixedAlign)
        style.hAlign = TableCellStyle::HAlign::Auto;
    // Styles with identical effect share one index even when their names differ; the search is
    // linear in the number of styles.
    int index = int(sheet_.styles.indexOf(style));
    if (index < 0) {
        index = int(sheet_.styles.size());
        sheet_.styles << style;
    }
    resolved_.insert(name, index);
    return index;
}

bool IsGroup(QStringView name) {
    return name == QLatin1String("table-columns") ||
           name == QLatin1String("table-header-columns") ||
           name == QLatin1String("table-column-group") || name == QLatin1String("table-rows") ||
           name == QLatin1String("table-header-rows") || name == QLatin1String("table-row-group");
}

void Reader::ReadTable() {
    sheet_.styles.clear();
    // The list was cleared just above, so the default lands at index 0. ReadRow treats style 0 as
    // unstyled.
    StyleIndex(QString()); // styles[0]: the default
    ReadTableChildren(0);
}

// Recursion into groups stops at depth 8, and deeper groups are skipped whole.
void Reader::ReadTableChildren(int depth) {
    while (!done_ && xml_.readNextStartElement()) {
        const auto name = xml_.name();
        if (xml_.namespaceUri() != kTableNs)
            xml_.skipCurrentElement();
        else if (name == QLatin1String("table-column"))
            ReadColumn();
        else if (name == QLatin1String("table-row"))
            ReadRow();
        else if (IsGroup(name) && depth < 8)
            // Groups hold columns or rows; they are read as if they were not there.
            ReadTableChildren(depth + 1);
        else
            xml_.skipCurrentElement();
    }
}

// Hidden columns get width 0. Repeats are expanded only until kMaxTableColumns entries exist.
void Reader::ReadColumn() {
    const qint64 repeat = Repeat(xml_, "number-columns-repeated");
    const QString visibility = Attr(xml_, kTableNs, "visibility");
    const bool hidden = !visibility.isEmpty() && visibility != QLatin1String("visible");
    Column column{columnPoints_.value(Attr(xml_, kTableNs, "style-name"), kDefaultColumnPoints),
                  Attr(xml_, kTableNs, "default-cell-style-name")};
    if (hidden)
        column.points = 0;
    for (qint64 i = 0; i < repeat && columns_.size() < kMaxTableColumns; ++i)
        columns_ << column;
    xml_.skipCurrentElement();
}

// Reads one table:row, copies it repeat times up to the row limit, and widens the used range by
// what it holds.
void Reader::ReadRow() {
    const qint64 repeat = Repeat(xml_, "number-rows-repeated");
    const QString visibility = Attr(xml_, kTableNs, "visibility");
    const bool hidden = !visibility.isEmpty() && visibility != QLatin1String("visible");
    const qreal points =
        hidden ? 0 : rowPoints_.value(Attr(xml_, kTableNs, "style-name"), kDefaultRowPoints);
    const QString rowDefault = Attr(xml_, kTableNs, "default-cell-style-name");
    // Formatting repeated this often is formatting of whole rows or columns;
    // it shows where the used range reaches but does not widen it.
    const bool wholeRows = repeat > kMaxTableRows;

    QList<TableCell> cells;
    int lastUsed = -1;
    bool usedBeyond = false;
    int col = 0;
    while (xml_.readNextStartElement()) {
        const auto name = xml_.name();
        const bool covered = name == QLatin1String("covered-table-cell");
        if (xml_.namespaceUri() != kTableNs || !(covered || name == QLatin1String("table-cell"))) {
            xml_.skipCurrentElement();
            continue;
        }
        const qint64 colRepeat = Repeat(xml_, "number-columns-repeated");
        const QString styleName = Attr(xml_, kTableNs, "style-name");
        const QString valueType =
            xml_.attributes().value(kOfficeNs, QLatin1String("value-type")).toString();
        const qint64 colSpan = Repeat(xml_, "number-columns-spanned");
        const qint64 rowSpan = Repeat(xml_, "number-rows-spanned");
        // Cells past the column limit are read only for their text. Any text there marks the sheet
        // as having more columns.
        if (col >= kMaxTableColumns) {
            const QString text = ReadCellText();
            usedBeyond = usedBeyond || !text.isEmpty();
            continue;
        }
        TableCell cell;
        cell.covered = covered;
        // Any value-type other than string, e.g. float or date, marks the cell numeric.
        cell.numeric = !valueType.isEmpty() && valueType != QLatin1String("string");
        if (valueType == QLatin1String("float")) {
            bool ok = false;
            cell.value = xml_.attributes().value(kOfficeNs, QLatin1String("value")).toDouble(&ok);
            // isFloat is set only for a value that parses to a finite number.
            cell.isFloat = ok && std::isfinite(cell.value);
        }
        // Spans are clipped to the limits here, and Run clips them again to the used range.
        cell.colSpan = int(std::min<qint64>(colSpan, kMaxTableColumns));
        cell.rowSpan = int(std::min<qint64>(rowSpan, kMaxTableRows));
        // Style precedence is the cell's own style, then the row's default cell style, then the
        // column's default below, then "Default".
        if (!styleName.isEmpty())
            cell.style = StyleIndex(styleName);
        else if (!rowDefault.isEmpty())
            cell.style = StyleIndex(rowDefault);
        cell.text = ReadCellText();
        // Formatting counts where it shows and differs from the sheet's default
        // style, unless it covers whole rows or columns.
        const bool spread = wholeRows || colRepeat > kMaxTableColumns;
        // Merged ranges count as content even when empty, so their full extent is kept.
        const bool content = !cell.text.isEmpty() || cell.colSpan > 1 || cell.rowSpan > 1;
        if (!cell.text.isEmpty() && col + colRepeat > kMaxTableColumns)
            usedBeyond = true;
        for (qint64 i = 0; i < colRepeat && col < kMaxTableColumns; ++i, ++col) {
            TableCell c = cell;
            // Cells without a style of their own take their column's default.
            if (styleName.isEmpty() && rowDefault.isEmpty() && col < columns_.size())
                c.style = StyleIndex(columns_[col].defaultStyle);
            cells << c;
            // A style equal to the default shares index 0 and so never widens the range.
            const bool styled = c.style != 0 && !spread && Visible(c.style);
            if (content || styled)
                lastUsed = std::max(
                    lastUsed, std::min(kMaxTableColumns - 1, col + (covered ? 0 : c.colSpan - 1)));
        }
    }
    if (usedBeyond)
        sheet_.truncated = sheet_.moreColumns = true;
    if (row_ >= kMaxTableRows) {
        if (lastUsed >= 0 && !wholeRows)
            sheet_.truncated = sheet_.moreRows = true;
        // Reading stops at the first row past the limit that has content, or at any such row once
        // truncation is already known.
        done_ = lastUsed >= 0 || sheet_.truncated;
        return;
    }
    // For example, row_ 998 with repeat 5 stores only 2 copies.
    const qint64 count = std::min<qint64>(repeat, kMaxTableRows - row_);
    const int height = PointsToPixels(points);
    for (qint64 i = 0; i < count; ++i) {
        sheet_.cells << cells;
        sheet_.rowHeights << height;
    }
    if (lastUsed >= 0) {
        lastCol_ = std::max(lastCol_, lastUsed);
        int bottom = row_ + int(count) - 1;
        if (wholeRows) {
            // Text repeated down the whole sheet counts once.
            bottom = row_;
        }
        // A merged top-left cell extends the used range down to its last spanned row.
        for (const TableCell& c : cells)
            if (!c.covered && c.rowSpan > 1)
                bottom = std::max(bottom, row_ + c.rowSpan - 1);
        lastRow_ = std::max(lastRow_, std::min(bottom, kMaxTableRows - 1));
    }
    // Repeats cut at the limit but carrying content mean more rows exist.
    if (repeat > count && lastUsed >= 0 && !wholeRows)
        sheet_.truncated = sheet_.moreRows = true;
    // Advances for unused rows too, so row numbers keep matching the document.
    row_ += int(count);
}

// Joins the text:p paragraphs with '\n'; a cell with none gives an empty string.
QString Reader::ReadCellText() {
    QStringList paragraphs;
    while (xml_.readNextStartElement()) {
        if (xml_.namespaceUri() == kTextNs && xml_.name() == QLatin1String("p")) {
            QString p;
            ReadParagraph(p);
            paragraphs << p;
        } else {
            // Notes, shapes and anything else a cell may carry do not show.
            xml_.skipCurrentElement();
        }
    }
    QString text = paragraphs.join(QLatin1Char('\n'));
    if (text.size() > kMaxCellText)
        text.truncate(kMaxCellText);
    return text;
}

// Appends text until the end tag of the current element and recurses into inline elements. Text is
// added while under the limit, so one chunk may run past it; ReadCellText then cuts it.
void Reader::ReadParagraph(QString& out) {
    while (!xml_.atEnd()) {
        const auto token = xml_.readNext();
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token == QXmlStreamReader::Characters) {
            if (out.size() < kMaxCellText)
                out += xml_.text();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml_.name();
        if (xml_.namespaceUri() != kTextNs) {
            xml_.skipCurrentElement();
        } else if (name == QLatin1String("s")) {
            bool ok = false;
            const int n = xml_.attributes().value(kTextNs, QLatin1String("c")).toInt(&ok);
            // The space count is held to 1..100, and a missing or unreadable count gives one
            // space.
            out += QString(std::clamp(ok ? n : 1, 1, 100), QLatin1Char(' '));
            xml_.skipCurrentElement();
        } else if (name == QLatin1String("tab")) {
            // A tab shows as one space.
            out += QLatin1Char(' ');
            xml_.skipCurrentElement();
        } else if (name == QLatin1String("line-break")) {
            out += QLatin1Char('\n');
            xml_.skipCurrentElement();
        } else if (name == QLatin1String("note") || name == QLatin1String("ruby-text")) {
            xml_.skipCurrentElement();
        } else {
            ReadParagraph(out); // spans, links, fields: their text shows
        }
    }
}

} // namespace

// The length must end in one of these two-letter units, which chopped(2) removes. For example
// "2.5cm" gives 70.87 pt and "0.889in" gives 64 pt. Percentages, bare numbers and negative values
// give -1.
qreal OdfLengthPoints(const QString& length) {
    static const struct {
        const char* unit;
        qreal points;
    } kUnits[] = {{"pt", 1.0},        {"in", 72.0}, {"cm", 72.0 / 2.54},
                  {"mm", 7.2 / 2.54}, {"pc", 12.0}, {"px", 0.75}};
    const QString t = length.trimmed();
    for (const auto& u : kUnits) {
        if (!t.endsWith(QLatin1String(u.unit)))
            continue;
        bool ok = false;
        const qreal v = t.chopped(2).toDouble(&ok);
        // Values above 1e6 are rejected as well.
        if (!ok || !std::isfinite(v) || v < 0 || v > 1e6)
            return -1;
        return v * u.points;
    }
    return -1;
}

int PointsToPixels(qreal points) {
    // Points are held to 0..1e5 and rounded, e.g. 12 pt gives 16 px and 0.75 pt gives 1 px.
    return int(std::lround(std::clamp<qreal>(points, 0, 1e5) * 4.0 / 3.0));
}

bool ReadFlatOds(QIODevice& device, TableSheet* sheet, QString* error) {
    *sheet = TableSheet();
    Reader reader(device, *sheet);
    return reader.Run(error);
}

} // namespace quorlin

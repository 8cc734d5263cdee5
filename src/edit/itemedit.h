#pragma once

#include "model/session.h"
#include "render/tabletopicture.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorlin {

// Where a scripted edit lands: 0-based indexes of group, page, area and item.
struct ItemAddress {
    int group = 0;
    int page = 0;
    int area = 0;
    int item = 0;
};

// What a scripted edit of one item asks for; whatever is not set stays as it is.
struct ItemEditRequest {
    std::optional<QString> text;    // plain text, in the item's current font and colour
    std::optional<QString> rtfFile; // a rich-text file that becomes the item's text
    std::optional<QString> picture; // a BMP, JPEG, PNG or GIF file for a picture item
    std::optional<QString> table;   // a workbook whose first sheet a picture item shows
    // Draws `table` once the rest of the request is checked (the front end's
    // table job); MakeTablePicture when not set.
    std::function<TablePicture(const QString& path)> drawTable;
    std::optional<QString> effect; // entry of the effect list, 0..21
    std::optional<QString> speed;  // 1..16
    std::optional<QString> stay;   // stay time, 0..255 (the controller keeps one byte)
};

// Edits the item at `at` as the panels would: the text or picture is
// written, the effect, speed and stay time set, the sub-pages or frames
// counted again, the cursor put on the item and Modified set. Everything is
// checked before anything is written: on a refusal the message (in the
// session's language) comes back and the project is as it was. `notice`
// receives what the operator should know of an accepted edit (the rows and
// columns of a table left out of its picture).
QString ApplyItemEditRequest(Session& s, const ItemAddress& at, const ItemEditRequest& request,
                             QString* notice = nullptr);

// The item's rich text with its content replaced by `plain`, keeping the font,
// colour and alignment of its first character and paragraph (the language's
// default font in yellow when the item has no text yet). Lines become
// paragraphs.
QString PlainTextInItemFormat(const Session& s, const QString& itemRtf, const QString& plain);

} // namespace quorlin

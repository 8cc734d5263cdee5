/*
 * Builds a JSON object that mirrors the whole project: the card-type library first, then each
 * group with its screens, pages, splits, areas, items and clocks nested beneath it. Each record's
 * own fields are written from its field table by Values. Counts such as ScrCount, PageCount and
 * ClockCount are added from each record's methods and placed beside the arrays they describe.
 */
#include "projectjson.h"

#include "projectfields.h"
#include "projectfile.h"

#include <QJsonArray>

namespace quorlin {
namespace {

using namespace fields;

// Reads every field in the table through its member pointer, chosen by kind; the three integer
// kinds share the int pointer. A DateTime field named X gives two keys: X holds the raw day count
// from 1899-12-30, and XText holds the same value as readable text.
template <typename R, size_t N> QJsonObject Values(const R& r, const Field<R> (&list)[N]) {
    QJsonObject o;
    for (const Field<R>& f : list) {
        const QString key = QLatin1String(f.name);
        switch (f.kind) {
        case Kind::Int:
        case Kind::SignedInt:
        case Kind::Index:
            o.insert(key, r.*(f.i));
            break;
        case Kind::Text:
            o.insert(key, r.*(f.s));
            break;
        case Kind::DateTime:
            o.insert(key, r.*(f.d));
            o.insert(key + QStringLiteral("Text"), FormatPointDateTime(r.*(f.d)));
            break;
        }
    }
    return o;
}

} // namespace

QJsonObject ProjectToJson(const TProject& project) {
    QJsonObject root;
    QJsonArray cards;
    // Stops at the smaller of count and kSlots, so an oversized count never reads past the entries
    // array. The "count" key below still reports the stored value, so it can exceed the array's
    // length.
    for (int i = 0; i < project.cards.count && i < TCardLibrary::kSlots; ++i)
        cards.append(Values(project.cards.entries[i], kCardFields));
    QJsonObject library;
    library.insert(QStringLiteral("count"), project.cards.count);
    library.insert(QStringLiteral("selected"), project.cards.selected);
    library.insert(QStringLiteral("ScrCardParams"), cards);
    root.insert(QStringLiteral("CardTypes"), library);

    QJsonArray groups;
    for (const TGroupParam& g : project.groups) {
        QJsonObject go = Values(g, kGroupFields);
        // These counts come from the group's methods, not from stored fields, so they always match
        // the arrays written beside them.
        go.insert(QStringLiteral("ScrCount"), g.ScrCount());
        go.insert(QStringLiteral("PageCount"), g.PageCount());
        QJsonArray screens;
        for (const TScrParam& s : g.screens) {
            QJsonObject so = Values(s, kScreenFields);
            so.insert(QStringLiteral("ScrSendParam"), Values(s.SendParam, kSendFields));
            so.insert(QStringLiteral("ScrCardParam"), Values(s.CardParam, kCardFields));
            screens.append(so);
        }
        go.insert(QStringLiteral("Screen"), screens);
        QJsonArray pages;
        for (const TPageParam& p : g.pages) {
            QJsonObject po = Values(p, kPageFields);
            po.insert(QStringLiteral("itemscrcount"), p.itemscrcount());
            QJsonArray splits;
            for (const TItemSplParam& sp : p.splits)
                splits.append(Values(sp, kSplitFields));
            po.insert(QStringLiteral("ItemSpl"), splits);
            QJsonArray areas;
            for (const TItemScrParam& a : p.areas) {
                QJsonObject ao = Values(a, kAreaFields);
                ao.insert(QStringLiteral("itemcount"), a.itemcount());
                QJsonArray items;
                for (const TItemParam& it : a.items) {
                    QJsonObject io = Values(it, kItemFields);
                    io.insert(QStringLiteral("ClockCount"), it.ClockCount());
                    QJsonArray clocks;
                    for (const TClockFieldPage& c : it.clocks)
                        clocks.append(Values(c, kClockFields));
                    io.insert(QStringLiteral("Clock"), clocks);
                    items.append(io);
                }
                ao.insert(QStringLiteral("Item"), items);
                areas.append(ao);
            }
            po.insert(QStringLiteral("ItemScr"), areas);
            pages.append(po);
        }
        go.insert(QStringLiteral("Page"), pages);
        groups.append(go);
    }
    root.insert(QStringLiteral("Group"), groups);
    return root;
}

} // namespace quorlin

/*
 * Describes each record's value elements as tables: element name, kind, a member pointer and
 * integer bounds. The writer walks a table in order to emit the elements, and the reader matches
 * each child element's name against the same table. Table order is therefore the file's element
 * order, and element names are compared exactly, case included. Counts and nested records are not
 * in these tables; their readers and writers handle them separately.
 */
#pragma once

// Value elements of each record in the order the project file holds them,
// shared by the file reader and writer and the JSON dump.

#include "limits.h"
#include "scrparamunit.h"

#include <climits>

namespace quorlin::fields {

// Index: a list position, -1 when the list had no selection.
enum class Kind { Int, SignedInt, Index, Text, DateTime };

// Exactly one member pointer is set, chosen by `kind`: `i` for the three integer kinds, `s` for
// Text and `d` for DateTime. The bounds apply only to the integer kinds.
template <typename R> struct Field {
    const char* name;
    Kind kind;
    int R::*i = nullptr;
    QString R::*s = nullptr;
    double R::*d = nullptr;
    // Integers outside [lo, hi] are brought to the nearest bound when read, so
    // that no later sum or product of them can overflow.
    int lo = INT_MIN;
    int hi = INT_MAX;
};

// With no bounds given, any value that fits an int is kept as read.
template <typename R> constexpr Field<R> I(const char* n, int R::*m) {
    return {n, Kind::Int, m, nullptr, nullptr};
}
template <typename R> constexpr Field<R> I(const char* n, int R::*m, int lo, int hi) {
    return {n, Kind::Int, m, nullptr, nullptr, lo, hi};
}
// Int and SignedInt differ in how the reader parses the text: only SignedInt keeps a leading sign.
// The offsets scrx and scry use it with bounds from -kMaxSide to kMaxSide.
template <typename R> constexpr Field<R> SI(const char* n, int R::*m, int lo, int hi) {
    return {n, Kind::SignedInt, m, nullptr, nullptr, lo, hi};
}
// The lower bound is -1 for "no selection". The reader turns any text starting with '-' into -1,
// so "-5" reads as -1 and is never clamped. Only the colour sign and row order of a card are
// capped, at 65535.
template <typename R> constexpr Field<R> Ix(const char* n, int R::*m, int hi = INT_MAX) {
    return {n, Kind::Index, m, nullptr, nullptr, -1, hi};
}
// A size or position inside a group.
template <typename R> constexpr Field<R> Side(const char* n, int R::*m) {
    // A negative size reads as 0 and one above kMaxSide as kMaxSide, with the count of clamped
    // values reported.
    return I(n, m, 0, kMaxSide);
}
template <typename R> constexpr Field<R> T(const char* n, QString R::*m) {
    return {n, Kind::Text, nullptr, m, nullptr};
}
// The value is a count of days, with the time of day as its fraction. Empty text reads as 0, and
// text that cannot be parsed keeps the default and is warned about.
template <typename R> constexpr Field<R> D(const char* n, double R::*m) {
    return {n, Kind::DateTime, nullptr, nullptr, m};
}

using C = TScrCardParam;
// Serves both the root's card library entries and each screen's card record. After reading, a card
// width below 4 becomes 64 and a height below 2 becomes 32.
inline const Field<C> kCardFields[] = {
    T("ScrCardName", &C::ScrCardName),
    Ix("ScrCardMode", &C::ScrCardMode),
    Side("ScrWidth", &C::ScrWidth),
    Side("ScrHeight", &C::ScrHeight),
    Ix("ScrColorSign", &C::ScrColorSign, 65535),
    Ix("ScrScan", &C::ScrScan),
    Ix("ScrOESign", &C::ScrOESign),
    Ix("ScrDataSign", &C::ScrDataSign),
    Ix("ScrRowS", &C::ScrRowS),
    I("ScrCols", &C::ScrCols),
    Ix("ScrRowOrder", &C::ScrRowOrder, 65535),
    I("ScrTimeShow", &C::ScrTimeShow),
    Ix("ScrRow_F", &C::ScrRow_F),
    Ix("ScrCol_F", &C::ScrCol_F),
    I("ScrND", &C::ScrND),
    I("PMC", &C::PMC),
    Ix("ScrColorOrder", &C::ScrColorOrder),
    I("ScrCol_J", &C::ScrCol_J),
    I("ScrColor_J", &C::ScrColor_J),
    Side("scrCardWidth", &C::scrCardWidth),
    Side("scrCardHeight", &C::scrCardHeight),
};

using S = TScrSendParam;
// Every entry here is an unbounded Int, so ports, rates and hours are not range-checked on
// reading.
inline const Field<S> kSendFields[] = {
    T("ScrIP", &S::ScrIP),
    I("ScrSendMode", &S::ScrSendMode),
    I("ScrPort", &S::ScrPort),
    I("ScrComPort", &S::ScrComPort),
    I("ScrBps", &S::ScrBps),
    I("ScrAddress", &S::ScrAddress),
    I("ScrAutoOpenHour", &S::ScrAutoOpenHour),
    I("ScrAutoOpenMinute", &S::ScrAutoOpenMinute),
    I("scrAutoCloseHour", &S::scrAutoCloseHour),
    I("scrAutoCloseMinute", &S::scrAutoCloseMinute),
    I("scrAutoScrRule", &S::scrAutoScrRule),
    I("scrSetLight", &S::scrSetLight),
    I("SaveToUSB", &S::SaveToUSB),
};

using Sc = TScrParam;
// A screen's send and card records are written after these two fields.
inline const Field<Sc> kScreenFields[] = {T("ScrName", &Sc::ScrName), Ix("ScrType", &Sc::ScrType)};

using G = TGroupParam;
// ScrCount and PageCount are not listed: the writer derives them from the lists and writes them
// after these fields.
inline const Field<G> kGroupFields[] = {T("GroupName", &G::GroupName), Side("width", &G::width),
                                        Side("height", &G::height), I("SizeCheck", &G::SizeCheck)};

using P = TPageParam;
inline const Field<P> kPageFields[] = {T("pagename", &P::pagename), I("PageType", &P::PageType),
                                       Side("Left", &P::Left),      Side("Width", &P::Width),
                                       Side("Top", &P::Top),        Side("Height", &P::Height),
                                       I("showtime", &P::showtime)};

using Sp = TItemSplParam;
// Case matters: "left" and "right" but "Top" and "Bottom". A file that spells them otherwise keeps
// the values only as unknown elements.
inline const Field<Sp> kSplitFields[] = {I("ID", &Sp::ID),        I("SplType", &Sp::SplType),
                                         Side("left", &Sp::left), Side("right", &Sp::right),
                                         Side("Top", &Sp::Top),   Side("Bottom", &Sp::Bottom)};

using A = TItemScrParam;
inline const Field<A> kAreaFields[] = {T("ItemscrName", &A::ItemscrName), I("ID", &A::ID),
                                       I("ItemscrType", &A::ItemscrType), Side("Left", &A::Left),
                                       Side("Width", &A::Width),          Side("Top", &A::Top),
                                       Side("Height", &A::Height)};

using It = TItemParam;
// txtPageCount and currimg are held to 0..kMaxFrames-1. The item's clock count is written after
// these fields, followed by its clocks.
inline const Field<It> kItemFields[] = {
    T("ItemName", &It::ItemName),
    T("text", &It::text),
    T("savestr", &It::savestr),
    T("GifFrameStr", &It::GifFrameStr),
    T("GifFrameTime", &It::GifFrameTime),
    T("gammaval", &It::gammaval),
    I("ItemType", &It::ItemType),
    Side("Left", &It::Left),
    Side("Width", &It::Width),
    Side("Top", &It::Top),
    Side("Height", &It::Height),
    SI("scrx", &It::scrx, -kMaxSide, kMaxSide),
    SI("scry", &It::scry, -kMaxSide, kMaxSide),
    I("txtPageCount", &It::txtPageCount, 0, kMaxFrames - 1),
    I("currimg", &It::currimg, 0, kMaxFrames - 1),
    I("ShowMode", &It::ShowMode),
    I("ShowSpeed", &It::ShowSpeed),
    I("ShowTime", &It::ShowTime),
    I("Remark", &It::Remark),
    I("backColor", &It::backColor),
    I("Horizontal", &It::Horizontal),
    I("Vertical", &It::Vertical),
    I("OneLine", &It::OneLine),
    I("PicContinue", &It::PicContinue),
    I("MengWenShuPai", &It::MengWenShuPai),
};

using K = TClockFieldPage;
// PointDateTime is the only DateTime field in any table.
inline const Field<K> kClockFields[] = {
    T("ClockName", &K::ClockName),
    T("text", &K::text),
    I("ClockType", &K::ClockType),
    I("ClockMode", &K::ClockMode),
    Side("left", &K::left),
    Side("Top", &K::Top),
    Side("width", &K::width),
    Side("height", &K::height),
    Side("size", &K::size),
    I("backColor", &K::backColor),
    I("color", &K::color),
    I("FontID", &K::FontID),
    I("PicID", &K::PicID),
    D("PointDateTime", &K::PointDateTime),
    I("ClockClass", &K::ClockClass),
    Side("X0", &K::X0),
    Side("Y0", &K::Y0),
    Side("width0", &K::width0),
    Side("height0", &K::height0),
    Side("Length1", &K::Length1),
    Side("length2", &K::length2),
    Side("length3", &K::length3),
    Side("width1", &K::width1),
    Side("width2", &K::width2),
    Side("width3", &K::width3),
    I("color1", &K::color1),
    I("color2", &K::color2),
    I("color3", &K::color3),
    I("ClockColor", &K::ClockColor),
    I("ClockColor2", &K::ClockColor2),
    Side("PenWidth", &K::PenWidth),
};

} // namespace quorlin::fields

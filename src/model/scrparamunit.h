#pragma once

#include "slotarray.h"

#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

namespace quorlin {

// Who a group or screen is while the program runs, independent of its place
// in the tree: a job started for a screen finds it again after the operator
// moved or deleted screens meanwhile. A new record gets a new identity; a copy
// keeps it (a project snapshot must name the same screens). Never stored in
// the project file and not part of a record's value, so it compares equal.
class RecordId {
public:
    RecordId() : value_(Next()) {}
    std::uint64_t value() const { return value_; }
    // A pasted or duplicated record is a new one.
    void Renew() { value_ = Next(); }
    bool operator==(const RecordId&) const { return true; }

private:
    static std::uint64_t Next() {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }
    std::uint64_t value_;
};

// The project records. Plain data: every integer starts at 0 and every text
// empty; the operations that create records with other defaults live in
// projectops.h.
//
// `unknownXml` holds, as XML text, the child elements a project file gave the
// record that this program does not know; they are written back after the
// record's own fields so that a read and a save lose nothing.

struct TScrSendParam {
    int ScrSendMode = 0; // 0 serial line, 1 network
    QString ScrIP;
    int ScrPort = 0;
    int ScrComPort = 0;
    int ScrBps = 0;
    int ScrAddress = 0;
    int ScrAutoOpenHour = 0;
    int ScrAutoOpenMinute = 0;
    int scrAutoCloseHour = 0;
    int scrAutoCloseMinute = 0;
    int scrAutoScrRule = 0;
    int scrSetLight = 0;
    int SaveToUSB = 0;
    QString unknownXml;
    bool operator==(const TScrSendParam&) const = default;
};

struct TScrCardParam {
    QString ScrCardName;
    int ScrCardMode = 0;
    int ScrWidth = 0;
    int ScrHeight = 0;
    int ScrColorSign = 0;
    int ScrScan = 0;
    int ScrOESign = 0;
    int ScrDataSign = 0;
    int ScrRowS = 0;
    int ScrCols = 0;
    int ScrRowOrder = 0;
    int ScrTimeShow = 0;
    int ScrRow_F = 0;
    int ScrCol_F = 0;
    int ScrND = 0;
    int PMC = 0;
    int ScrColorOrder = 0;
    int ScrCol_J = 0;
    int ScrColor_J = 0;
    int scrCardWidth = 0;
    int scrCardHeight = 0;
    QString unknownXml;
    bool operator==(const TScrCardParam&) const = default;
};

struct TScrParam {
    RecordId id;
    QString ScrName;
    int ScrType = 0;
    TScrSendParam SendParam;
    TScrCardParam CardParam;
    QString unknownXml;
    bool operator==(const TScrParam&) const = default;
};

struct TClockFieldPage {
    QString ClockName;
    int ClockClass = 0; // 1 analogue, 0 digital
    int ClockType = 0;
    int ClockMode = 0;
    int left = 0;
    int Top = 0;
    int width = 0;
    int height = 0;
    int size = 0;
    int backColor = 0;
    int color = 0;
    int FontID = 0;
    QString text;
    int PicID = 0;
    double PointDateTime = 0; // days since 1899-12-30
    int X0 = 0;
    int Y0 = 0;
    int width0 = 0;
    int height0 = 0;
    int Length1 = 0;
    int length2 = 0;
    int length3 = 0;
    int width1 = 0;
    int width2 = 0;
    int width3 = 0;
    int color1 = 0;
    int color2 = 0;
    int color3 = 0;
    int ClockColor = 0;
    int ClockColor2 = 0;
    int PenWidth = 0;
    QString unknownXml;
    bool operator==(const TClockFieldPage&) const = default;
};

struct TItemParam {
    static constexpr int kClockCapacity = 5;

    QString ItemName;
    int ItemType = 0; // 1 text, 2 picture, animation or table
    int Left = 0;
    int Width = 0;
    int Top = 0;
    int Height = 0;
    int scrx = 0;
    int scry = 0;
    QString text;
    QString savestr;
    int txtPageCount = 0;
    int currimg = 0;
    int ShowMode = 0; // low 7 bits the effect, +128 the running border
    int ShowSpeed = 0;
    int ShowTime = 0;
    int Remark = 0;
    int backColor = 0;
    int Horizontal = 0;
    int Vertical = 0;
    int OneLine = 0;
    int PicContinue = 0;
    int MengWenShuPai = 0;
    QString GifFrameStr;
    QString GifFrameTime;
    QString gammaval;
    SlotArray<TClockFieldPage, kClockCapacity> clocks;

    int ClockCount() const { return clocks.size(); }
    QString unknownXml;
    bool operator==(const TItemParam&) const = default;
};

struct TItemSplParam {
    int ID = 0;
    int SplType = 0; // 1 vertical, 2 horizontal
    int left = 0;
    int right = 0;
    int Top = 0;
    int Bottom = 0;
    QString unknownXml;
    bool operator==(const TItemSplParam&) const = default;
};

struct TItemScrParam {
    static constexpr int kItemCapacity = 256;

    int ID = 0;
    QString ItemscrName;
    int ItemscrType = 0;
    int Left = 0;
    int Width = 0;
    int Top = 0;
    int Height = 0;
    // The item last selected in this area; restored when the area is picked
    // on the layout canvas. Not saved.
    int CurrentItem = 0;
    SlotArray<TItemParam, kItemCapacity> items;

    int itemcount() const { return items.size(); }
    QString unknownXml;
    bool operator==(const TItemScrParam&) const = default;
};

struct TPageParam {
    static constexpr int kAreaCapacity = 32;
    static constexpr int kSplitCapacity = 31;

    QString pagename;
    int PageType = 0;
    int Left = 0;
    int Width = 0;
    int Top = 0;
    int Height = 0;
    int showtime = 0;
    SlotArray<TItemScrParam, kAreaCapacity> areas;
    SlotArray<TItemSplParam, kSplitCapacity> splits;

    int itemscrcount() const { return areas.size(); }
    QString unknownXml;
    bool operator==(const TPageParam&) const = default;
};

struct TGroupParam {
    static constexpr int kScreenCapacity = 256;
    static constexpr int kPageCapacity = 1280;
    // The editor allows no more pages than this per group.
    static constexpr int kPageLimit = 32;

    RecordId id;
    QString GroupName;
    int width = 0;
    int height = 0;
    int SizeCheck = 0; // 0 = size follows the first screen's card size
    SlotArray<TScrParam, kScreenCapacity> screens;
    SlotArray<TPageParam, kPageCapacity> pages;

    int ScrCount() const { return screens.size(); }
    int PageCount() const { return pages.size(); }
    QString unknownXml;
    bool operator==(const TGroupParam&) const = default;
};

// The card-type library: 33 slots, entries 0..count-1 in use.
struct TCardLibrary {
    static constexpr int kSlots = 33;
    static constexpr int kBuiltIn = 4;

    std::array<TScrCardParam, kSlots> entries{};
    int count = 0;
    int selected = 0; // entry selected in the card editor
    bool operator==(const TCardLibrary&) const = default;
};

struct TProject {
    static constexpr int kGroupLimit = 255;

    QList<TGroupParam> groups;
    TCardLibrary cards;
    QString unknownXml;
    bool operator==(const TProject&) const = default;
};

// What the operator has selected. Every editing, rendering and sending
// operation acts on it.
enum SelKindValue { SelNothing = 0, SelGroup, SelScreen, SelPage, SelArea, SelItem, SelClock };

struct TSelectionCursor {
    int SelKind = SelNothing;
    int CurGroup = -1;
    int CurScreen = -1;
    int CurPage = -1;
    int CurArea = -1;
    int CurItem = -1;
    int CurClock = -1;
    int CurSplit = -1;
    // Kind, group, screen, page, area and item before the last selection change.
    std::array<int, 6> PrevSel{-1, -1, -1, -1, -1, -1};
    bool operator==(const TSelectionCursor&) const = default;
};

} // namespace quorlin

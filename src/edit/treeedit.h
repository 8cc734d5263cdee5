#pragma once

#include "model/scrparamunit.h"

#include <QString>

namespace quorlin {

struct Session;

// Editing the project through its two trees and the tool bar. Every operation
// acts through the selection cursor and does nothing when the index it needs is
// -1. Questions and messages come back as texts for the caller to show.

// ---- The trees ------------------------------------------------------------

// A screen tree node: `screen` -1 for a group node.
void ClickScreenTree(Session& s, int group, int screen);
// A page tree node: the indexes along its path, -1 below its level.
void ClickPageTree(Session& s, int page, int area, int item, int clock);

// What the tree rebuilds do to the cursor once the nodes are in: the screen
// tree picks the first group when nothing is selected (returns true then, so
// that the panels are refreshed); the page tree picks the group's first page.
bool SelectFirstGroupIfNone(Session& s);
void SelectFirstPageIfNone(Session& s);

enum class ProjectTree { Screens, Pages };
// End of an in-place edit of a node at `level`: stores `text` as the name of
// the object the cursor designates at that level. Areas keep their generated
// names. Returns true when a name changed.
bool RenameNode(Session& s, ProjectTree tree, int level, const QString& text);

// Red nodes: a screen whose card size differs from its group, an area whose
// width is not a multiple of 8.
bool ScreenNodeRed(const TGroupParam& g, const TScrParam& scr);
bool AreaNodeRed(const TItemScrParam& a);

// ---- Adding ---------------------------------------------------------------

// A new group of 512 x 128 with one screen; the first group also fills the
// card-type library. Refused at 255 groups.
bool AddGroup(Session& s);
// A new screen at the end of the current group.
bool AddScreen(Session& s);
// The 32-page limit of the template chooser; `refusal` gets the message.
bool CanAddPage(Session& s, QString* refusal);
// A text (1) or picture (2) item after the current item of the current area.
// An item may not go in front of a first item that carries clock fields;
// `refusal` gets that message.
bool AddItem(Session& s, int type, QString* refusal = nullptr);

// ---- Deleting -------------------------------------------------------------

struct DeleteQuestion {
    bool needed = false;
    QString caption;
    QString text;
};
// Groups, screens and pages are deleted only after a yes to this question.
DeleteQuestion DeleteConfirmation(Session& s);
// Deletes what the cursor selects. The last area of a page stays.
bool DeleteSelection(Session& s);

// ---- Group size and page time ---------------------------------------------

// Smallest group the controllers take, and the largest this editor builds:
// every area is drawn as a picture of its own, so a mistyped size must not
// ask for gigabytes.
inline constexpr int kMinGroupWidth = 16;
inline constexpr int kMinGroupHeight = 8;
inline constexpr int kMaxGroupSide = 8192;

struct GroupSizeResult {
    bool resized = false;
    QString error;       // shown instead of resizing
    QString information; // shown when resized while not following the first screen
};
// The group-size panel's OK: the boxes' texts go through the digits-only rule.
GroupSizeResult GroupSizeOk(Session& s, const QString& widthText, const QString& heightText,
                            bool sameAsFirstScreen);
// The "same as the first screen" box: ticked means SizeCheck 0.
void SetSameAsFirstScreen(Session& s, bool ticked);
// After a screen's card size changed: a group that follows its first screen
// takes that screen's size. `resized` is false when nothing followed.
GroupSizeResult FollowFirstScreen(Session& s);
// The same for group `group`, wherever the cursor is.
GroupSizeResult FollowFirstScreen(Session& s, int group);

// The page time box: `showtime` = the box's digits.
void SetPageShowTime(Session& s, const QString& text);

// ---- The layout canvas ----------------------------------------------------

// A left click on area `area` of the current page.
void ClickArea(Session& s, int area);

// How far split line `k` may be dragged: between the nearest area edges on
// either side within its extent, and the panel's size at most.
struct SplitDragBounds {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
};
SplitDragBounds SplitBounds(const TPageParam& page, int k, int panelWidth, int panelHeight);
// The position shown in the split box while dragging to `p`.
int DragShownPosition(const TItemSplParam& line, const SplitDragBounds& b, int p);
// The position a drop at `p` settles on: out-of-bounds drops come back inside,
// vertical lines snap down to a multiple of 8.
int DropPosition(const TItemSplParam& line, const SplitDragBounds& b, int p);
// Moves line `k` to `p` and carries the matching ends of later perpendicular
// lines with it. Does not derive the areas.
void MoveSplitLine(TPageParam& page, int k, int p);
// A drop of line `k` at `p` on the current page: snap, move, select the area
// level and derive the areas. Returns the position used, or -1.
int DropSplitLine(Session& s, int k, int p, int panelWidth, int panelHeight);

} // namespace quorlin

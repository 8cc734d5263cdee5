/*
 * Rebuilds the two tree widgets from the session's model and maps a node back to model indexes.
 * The screen tree holds groups and their screens. The page tree holds the current group's pages,
 * areas, items and clocks, so a node's depth and sibling index are the model's indexes. Each
 * rebuild blocks the tree's signals, clears it, and makes current the node that matches the
 * cursor's indexes at the level SelKind names.
 */
#include "projecttrees.h"

#include "edit/treeedit.h"
#include "model/session.h"

#include <QSignalBlocker>
#include <QTreeWidget>

namespace quorlin {
namespace {

QTreeWidgetItem* NewNode(const QString& text, bool red) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    // Every node is editable, so names can be changed in place.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (red)
        item->setForeground(0, QBrush(Qt::red));
    return item;
}

} // namespace

int NodeLevel(const QTreeWidgetItem* item) {
    // Starts at -1 so that a root, which has no parent, comes out as 0.
    int level = -1;
    for (; item; item = item->parent())
        ++level;
    return level;
}

void NodePath(const QTreeWidgetItem* item, int path[4]) {
    for (int i = 0; i < 4; ++i)
        path[i] = -1;
    int level = NodeLevel(item);
    // Walks from the node up to its root, filling path from the deepest level down; levels past 3
    // are walked but not stored. For example, clock k of item 2 in area 0 of page 1 gives {1, 0,
    // 2, k}.
    for (; item && level >= 0; item = item->parent(), --level) {
        const QTreeWidgetItem* parent = item->parent();
        const int index =
            parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                   : item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
        if (level < 4)
            path[level] = index;
    }
}

bool RebuildScreenTree(QTreeWidget* tree, Session& s) {
    const QSignalBlocker block(tree);
    tree->clear();
    QTreeWidgetItem* selected = nullptr;
    const TSelectionCursor& c = s.cursor;
    for (int gi = 0; gi < s.project.groups.size(); ++gi) {
        const TGroupParam& g = s.project.groups[gi];
        QTreeWidgetItem* groupNode = NewNode(g.GroupName, false);
        tree->addTopLevelItem(groupNode);
        // A node is chosen only when the indexes match and SelKind names its level; with no match
        // the current item stays null.
        if (gi == c.CurGroup && c.SelKind == SelGroup)
            selected = groupNode;
        for (int si = 0; si < g.ScrCount(); ++si) {
            QTreeWidgetItem* node = NewNode(g.screens[si].ScrName, ScreenNodeRed(g, g.screens[si]));
            groupNode->addChild(node);
            if (gi == c.CurGroup && si == c.CurScreen && c.SelKind == SelScreen)
                selected = node;
        }
    }
    // When SelectFirstGroupIfNone reports that it picked a group, the first top-level node becomes
    // current instead.
    const bool picked = SelectFirstGroupIfNone(s);
    if (picked)
        selected = tree->topLevelItem(0);
    tree->setCurrentItem(selected);
    tree->expandAll();
    return picked;
}

void RebuildPageTree(QTreeWidget* tree, Session& s) {
    const QSignalBlocker block(tree);
    tree->clear();
    const TGroupParam* g = s.CurrentGroup();
    if (!g)
        return;
    const TSelectionCursor& c = s.cursor;
    QTreeWidgetItem* selected = nullptr;
    for (int pi = 0; pi < g->PageCount(); ++pi) {
        const TPageParam& p = g->pages[pi];
        QTreeWidgetItem* pageNode = NewNode(p.pagename, false);
        tree->addTopLevelItem(pageNode);
        const bool onPage = pi == c.CurPage;
        if (onPage && c.SelKind == SelPage)
            selected = pageNode;
        for (int ai = 0; ai < p.itemscrcount(); ++ai) {
            const TItemScrParam& a = p.areas[ai];
            QTreeWidgetItem* areaNode = NewNode(a.ItemscrName, AreaNodeRed(a));
            pageNode->addChild(areaNode);
            const bool onArea = onPage && ai == c.CurArea;
            if (onArea && c.SelKind == SelArea)
                selected = areaNode;
            for (int ii = 0; ii < a.itemcount(); ++ii) {
                const TItemParam& it = a.items[ii];
                QTreeWidgetItem* itemNode = NewNode(it.ItemName, false);
                areaNode->addChild(itemNode);
                const bool onItem = onArea && ii == c.CurItem;
                if (onItem && c.SelKind == SelItem)
                    selected = itemNode;
                for (int ci = 0; ci < it.ClockCount(); ++ci) {
                    QTreeWidgetItem* clockNode = NewNode(it.clocks[ci].ClockName, false);
                    itemNode->addChild(clockNode);
                    if (onItem && ci == c.CurClock && c.SelKind == SelClock)
                        selected = clockNode;
                }
            }
        }
    }
    tree->setCurrentItem(selected);
    // Unlike the screen tree, the current node is set before the first page is picked and is not
    // moved to it.
    SelectFirstPageIfNone(s);
    tree->expandAll();
}

} // namespace quorlin

#pragma once

class QTreeWidget;
class QTreeWidgetItem;

namespace quorlin {

struct Session;

// The two trees are drawn from the model and hold nothing of their own: a
// node's level and its index among its siblings are the model's indexes.

// Returns true when the rebuild selected the first group for an empty cursor
// (the panels then need a refresh).
bool RebuildScreenTree(QTreeWidget* tree, Session& s);
void RebuildPageTree(QTreeWidget* tree, Session& s);

// Depth of `item` (0 for a root) and the indexes along its path, root first.
int NodeLevel(const QTreeWidgetItem* item);
void NodePath(const QTreeWidgetItem* item, int path[4]);

} // namespace quorlin

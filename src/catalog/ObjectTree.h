#pragma once

#include "catalog/Kinds.h"

#include <QString>
#include <functional>
#include <vector>

namespace velloran::catalog {

// Check states of tree nodes.
constexpr int kNoCheckBox = -1;
constexpr int kUnchecked = 1;
constexpr int kChecked = 2;
constexpr int kPartiallyChecked = 3;  // a group with some of its objects checked

// ObjectTree is the widget-free object tree: top-level group nodes, one per kind, with
// object children, each node with a caption and a check state. A package's node holds its
// routines, which have no check box. Nodes are ids (indices); -1 stands for "no node".
class ObjectTree {
public:
    struct Node {
        QString caption;
        int state = kNoCheckBox;
        int parent = -1;
        std::vector<int> children;
        Kind kind = Kind::Domain;  // the group's, for every node under it too
        ObjectId id;               // an object node's schema and name; the caption shows both
    };

    void clear();
    int addGroup(Kind kind, const QString& caption);
    int addChild(int group, const QString& caption, int state);
    // An object node of a schema: captioned SCHEMA.NAME (the name alone for an empty schema).
    int addObject(int group, const ObjectId& id, int state);
    void setCaption(int node, const QString& caption) { m_nodes[node].caption = caption; }
    void setState(int node, int state) { m_nodes[node].state = state; }

    const Node& node(int id) const { return m_nodes[id]; }
    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    const std::vector<int>& groups() const { return m_groups; }
    bool isGroup(int id) const { return m_nodes[id].parent < 0; }
    // The first group of the kind; -1 when there is none.
    int groupOf(Kind kind) const;

    // Exact mode: every node in tree order (routines after their package), caption
    // equal without regard to case.
    // Prefix mode: top-level nodes only, caption beginning with text (a-z folded).
    int FindGroupNode(const QString& text, bool prefix) const;

    // Object nodes (children of groups) whose caption equals name without regard to
    // case, in tree order.
    std::vector<int> findObjects(const QString& name) const;

    // Flips the node (1<->2, a partly checked group -> 2, -1 -> 1) and propagates to the
    // children or the parent; a package's routine stays as it is.
    void ToggleNodeCheck(int node);

    // Sets every object node's state from pick(node) and recomputes the groups.
    void checkObjects(const std::function<bool(int node)>& pick);

    // Sets the state of every object of the group from pick(node) and recomputes it.
    void checkGroup(int group, const std::function<bool(int node)>& pick);

    // A group with children is checked when all of them are, partly checked when some
    // are; a group without children keeps its state (no check box).
    void updateGroupState(int group);

    // Number of nodes, groups included, whose state is checked (not partly).
    int checkedCount() const;

private:
    std::vector<Node> m_nodes;
    std::vector<int> m_groups;
};

}  // namespace velloran::catalog

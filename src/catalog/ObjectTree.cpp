/*
 * Builds and queries the object tree, keeping every node in one vector addressed by index and the
 * top-level groups in a separate list in creation order. Nodes are only ever appended, so an id
 * stays valid until clear drops them all. Check states flow down from a toggled group to its
 * direct children and back up through updateGroupState. The find methods walk groups, then their
 * objects, then package members, in that order.
 */
#include "catalog/ObjectTree.h"

#include <algorithm>

namespace velloran::catalog {

namespace {

// Upper case with only the letters a to z folded, as group captions are matched.
QString asciiUpper(const QString& text) {
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - ('a' - 'A'));
    }
    return upper;
}

}  // namespace

void ObjectTree::clear() {
    m_nodes.clear();
    m_groups.clear();
}

int ObjectTree::addGroup(Kind kind, const QString& caption) {
    // The new node's id is its index, the vector's size before the append.
    const int id = nodeCount();
    m_nodes.push_back(Node{caption, kNoCheckBox, -1, {}, kind, {}});
    m_groups.push_back(id);
    return id;
}

int ObjectTree::addChild(int group, const QString& caption, int state) {
    const int id = nodeCount();
    // A child takes the kind of the node it is added under; group is not range-checked.
    m_nodes.push_back(Node{caption, state, group, {}, m_nodes[group].kind, {}});
    m_nodes[group].children.push_back(id);
    return id;
}

int ObjectTree::addObject(int group, const ObjectId& id, int state) {
    const int node = addChild(group, QualifiedName(id.schema, id.name), state);
    m_nodes[node].id = id;
    return node;
}

int ObjectTree::groupOf(Kind kind) const {
    const auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                 [&](int group) { return m_nodes[group].kind == kind; });
    return it == m_groups.end() ? -1 : *it;
}

int ObjectTree::FindGroupNode(const QString& text, bool prefix) const {
    if (prefix) {
        // Both sides are folded, so the match ignores ASCII case only; an empty text matches the
        // first group.
        const QString wanted = asciiUpper(text);
        for (int group : m_groups) {
            if (asciiUpper(m_nodes[group].caption).startsWith(wanted)) return group;
        }
        return -1;
    }
    // Descends three levels, so a package routine can be found as well as groups and objects.
    for (int group : m_groups) {
        if (m_nodes[group].caption.compare(text, Qt::CaseInsensitive) == 0) return group;
        for (int child : m_nodes[group].children) {
            if (m_nodes[child].caption.compare(text, Qt::CaseInsensitive) == 0) return child;
            for (int member : m_nodes[child].children) {
                if (m_nodes[member].caption.compare(text, Qt::CaseInsensitive) == 0) return member;
            }
        }
    }
    return -1;
}

std::vector<int> ObjectTree::findObjects(const QString& name) const {
    std::vector<int> found;
    for (int group : m_groups) {
        // Only the second level is searched, so package routines are never returned.
        for (int child : m_nodes[group].children) {
            if (m_nodes[child].caption.compare(name, Qt::CaseInsensitive) == 0)
                found.push_back(child);
        }
    }
    return found;
}

void ObjectTree::ToggleNodeCheck(int node) {
    if (node < 0 || node >= nodeCount()) return;
    // A package's routines are documented with it and carry no check box.
    if (!isGroup(node) && !isGroup(m_nodes[node].parent)) return;
    Node& toggled = m_nodes[node];
    // Only unchecked and partly checked go to checked; checked and kNoCheckBox both become
    // unchecked.
    toggled.state = toggled.state == kUnchecked || toggled.state == kPartiallyChecked
                        ? kChecked
                        : kUnchecked;
    if (isGroup(node)) {
        // Only direct children are overwritten, so a package's routines keep their states.
        for (int child : toggled.children) m_nodes[child].state = toggled.state;
        return;
    }
    updateGroupState(toggled.parent);
}

void ObjectTree::checkObjects(const std::function<bool(int node)>& pick) {
    for (int group : m_groups) checkGroup(group, pick);
}

void ObjectTree::checkGroup(int group, const std::function<bool(int node)>& pick) {
    for (int child : m_nodes[group].children)
        m_nodes[child].state = pick(child) ? kChecked : kUnchecked;
    updateGroupState(group);
}

void ObjectTree::updateGroupState(int group) {
    Node& node = m_nodes[group];
    if (node.children.empty()) return;
    // Partly checked children do not count; for example 2 checked of 3 children gives
    // kPartiallyChecked.
    const auto checked = std::count_if(node.children.begin(), node.children.end(), [this](int child) {
        return m_nodes[child].state == kChecked;
    });
    node.state = checked == 0 ? kUnchecked
                 : checked == static_cast<long>(node.children.size()) ? kChecked
                                                                      : kPartiallyChecked;
}

int ObjectTree::checkedCount() const {
    // Groups are counted too: a fully checked group of 4 objects adds 5.
    return static_cast<int>(std::count_if(m_nodes.begin(), m_nodes.end(),
                                          [](const Node& n) { return n.state == kChecked; }));
}

}  // namespace velloran::catalog

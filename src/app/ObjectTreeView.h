#pragma once

#include "catalog/ObjectTree.h"

#include <QTreeWidget>

class QLineEdit;
#include <functional>
#include <optional>

class QMenu;

namespace velloran::app {

// ObjectTreeView shows the object tree: groups in bold, objects with a check
// box drawn as a state image, objects without a descriptions section in grey.
// It mirrors a catalog::ObjectTree that the window owns; toggles go through it.
class ObjectTreeView : public QTreeWidget {
    Q_OBJECT
public:
    // What the context menu checks in a group; the others are unchecked.
    enum class GroupPick { All, None, Described, Undescribed };

    explicit ObjectTreeView(QWidget* parent = nullptr);

    // Rebuilds every row from the model with updates suspended.
    void rebuild(const catalog::ObjectTree& tree);
    // Re-reads the check states of every row from the model.
    void refreshStates(const catalog::ObjectTree& tree);

    // Node id of a row (-1 for none).
    static int nodeId(const QTreeWidgetItem* item);
    // A row's check state as drawn (none for a row without a box).
    static std::optional<Qt::CheckState> checkState(const QTreeWidgetItem* item);
    // The context menu of the row's group (null for no row or an empty group), for the
    // right click and for tests.
    QMenu* groupMenu(QTreeWidgetItem* item);
    QTreeWidgetItem* itemForNode(int node) const;

    // Answers whether an object should be drawn grey (no section in the descriptions file).
    void setUndescribedTest(std::function<bool(int node)> test);

    // Shows only the objects whose caption, or a member's, holds text (any letter case),
    // with their groups; an empty text shows every row. Check states stay as they are.
    void setFilter(const QString& text);
    QString filter() const { return m_filter; }
    // A field that filters the tree as the user types (Ctrl+Shift+F from the tree).
    QLineEdit* createFilterField(QWidget* parent);

    // The rectangle of a row's state image in viewport coordinates (empty without one).
    QRect stateImageRect(QTreeWidgetItem* item) const;

signals:
    // The user asked to toggle the check state of this node (click on the box, space).
    void toggleRequested(int node);
    // The user asked to check the objects of a group by pick.
    void groupCheckRequested(int group, GroupPick pick);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A frame in the highlight colour shows where the keyboard is.
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyState(QTreeWidgetItem* item, int state);

    std::function<bool(int node)> m_undescribed;
    QString m_filter;
    std::vector<QTreeWidgetItem*> m_items;  // by node id
};

}  // namespace velloran::app

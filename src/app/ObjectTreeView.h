#pragma once

#include "catalog/ObjectTree.h"

#include <QTreeWidget>
#include <functional>

namespace velloran::app {

// ObjectTreeView shows the object tree: groups in bold, objects with a check
// box drawn as a state image, objects without a descriptions section in grey.
// It mirrors a catalog::ObjectTree that the window owns; toggles go through it.
class ObjectTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ObjectTreeView(QWidget* parent = nullptr);

    // Rebuilds every row from the model with updates suspended.
    void rebuild(const catalog::ObjectTree& tree);
    // Re-reads the check states of every row from the model.
    void refreshStates(const catalog::ObjectTree& tree);

    // Node id of a row (-1 for none).
    static int nodeId(const QTreeWidgetItem* item);
    QTreeWidgetItem* itemForNode(int node) const;

    // Answers whether an object should be drawn grey (no section in the descriptions file).
    void setUndescribedTest(std::function<bool(int node)> test);

    // The rectangle of a row's state image in viewport coordinates (empty without one).
    QRect stateImageRect(QTreeWidgetItem* item) const;

signals:
    // The user asked to toggle the check state of this node (click on the box, space).
    void toggleRequested(int node);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A frame in the highlight colour shows where the keyboard is.
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyState(QTreeWidgetItem* item, int state);

    std::function<bool(int node)> m_undescribed;
    std::vector<QTreeWidgetItem*> m_items;  // by node id
};

}  // namespace velloran::app

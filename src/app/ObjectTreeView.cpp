/*
 * Shows a catalog::ObjectTree as a one-column tree of groups, objects and their members. Each item
 * keeps its node id and check state in user roles, and m_items maps node ids back to items. Check
 * states are drawn as painted icons, not Qt check boxes. A click on the icon, Space and the group
 * context menu only emit signals; the owner changes the model and calls refreshStates to redraw
 * them. A delegate greys undescribed object rows through a replaceable test, a delayed filter
 * field hides objects that do not match, and a focus frame is painted over the viewport.
 */
#include "app/ObjectTreeView.h"

#include <QHeaderView>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

namespace velloran::app {

namespace {

// The node id stored on each item; nodeId reads it back.
constexpr int kNodeRole = Qt::UserRole + 1;

// The item's check state, kept apart from Qt's own check role so that no native check box is
// drawn.
constexpr int kCheckStateRole = Qt::UserRole + 2;

// The state images: 1 an empty box with a grey border, 2 the same box ticked, 3 (a group
// with some objects checked) the box with a square inside.
QIcon StateImage(int state) {
    const bool ticked = state == catalog::kChecked;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Antialiasing only for the tick; the box's half-pixel coordinates keep the 1-pixel border
    // sharp without it.
    p.setRenderHint(QPainter::Antialiasing, ticked);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (ticked) {
        QPen pen(Qt::black, 2);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
    } else if (state == catalog::kPartiallyChecked) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(64, 64, 64));
        p.drawRect(QRectF(5, 5, 6, 6));
    }
    return QIcon(pixmap);
}

// Draws object rows grey when they have no section in the descriptions file.
class TreeDelegate : public QStyledItemDelegate {
public:
    // The delegate holds a pointer to the view's test, so setUndescribedTest can replace the test
    // without a new delegate.
    TreeDelegate(std::function<bool(int node)>* undescribed, QObject* parent)
        : QStyledItemDelegate(parent), m_undescribed(undescribed) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Top-level group rows are never greyed.
        if (!index.parent().isValid()) return;
        // An empty test greys nothing.
        if (*m_undescribed && (*m_undescribed)(index.data(kNodeRole).toInt())) {
            const QColor grey(128, 128, 128);
            option->palette.setColor(QPalette::Text, grey);
            // HighlightedText is greyed too, so a selected undescribed row stays grey.
            option->palette.setColor(QPalette::HighlightedText, grey);
        }
    }

private:
    std::function<bool(int node)>* m_undescribed;
};

}  // namespace

ObjectTreeView::ObjectTreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    setIndentation(19);
    setIconSize(QSize(16, 16));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setItemDelegate(new TreeDelegate(&m_undescribed, this));
    // The selected row stays highlighted when the tree loses the focus.
    QPalette pal = palette();
    // Inactive colours are copied from the active ones.
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

void ObjectTreeView::setUndescribedTest(std::function<bool(int node)> test) {
    m_undescribed = std::move(test);
    // Repaints so every row is judged by the new test.
    viewport()->update();
}

int ObjectTreeView::nodeId(const QTreeWidgetItem* item) {
    // A null item gives -1, which itemForNode maps back to null.
    return item ? item->data(0, kNodeRole).toInt() : -1;
}

QTreeWidgetItem* ObjectTreeView::itemForNode(int node) const {
    return node >= 0 && node < static_cast<int>(m_items.size()) ? m_items[node] : nullptr;
}

void ObjectTreeView::applyState(QTreeWidgetItem* item, int state) {
    // Built once, on the first call.
    static const QIcon kEmpty = StateImage(catalog::kUnchecked);
    static const QIcon kTicked = StateImage(catalog::kChecked);
    static const QIcon kPartly = StateImage(catalog::kPartiallyChecked);
    switch (state) {
    case catalog::kChecked:
        item->setIcon(0, kTicked);
        item->setData(0, kCheckStateRole, Qt::Checked);
        break;
    case catalog::kUnchecked:
        item->setIcon(0, kEmpty);
        item->setData(0, kCheckStateRole, Qt::Unchecked);
        break;
    case catalog::kPartiallyChecked:
        item->setIcon(0, kPartly);
        item->setData(0, kCheckStateRole, Qt::PartiallyChecked);
        break;
    // Any other state clears both the icon and the role, so checkState then returns nullopt.
    default:
        item->setIcon(0, QIcon());
        item->setData(0, kCheckStateRole, QVariant());
    }
}

std::optional<Qt::CheckState> ObjectTreeView::checkState(const QTreeWidgetItem* item) {
    const QVariant state = item ? item->data(0, kCheckStateRole) : QVariant();
    if (!state.isValid()) return std::nullopt;
    return static_cast<Qt::CheckState>(state.toInt());
}

QMenu* ObjectTreeView::groupMenu(QTreeWidgetItem* item) {
    while (item && item->parent()) item = item->parent();
    if (!item || item->childCount() == 0) return nullptr;
    const int group = nodeId(item);
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed, so each right-click makes a new one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const struct {
        const char* text;
        GroupPick pick;
    } entries[] = {{"Check &All", GroupPick::All},
                   {"Check &None", GroupPick::None},
                   {"Check &Described", GroupPick::Described},
                   {"Check &Undescribed", GroupPick::Undescribed}};
    for (const auto& entry : entries) {
        QAction* action = menu->addAction(QString::fromUtf8(entry.text));
        // The object name carries the pick's number, for example groupCheck0 for the first entry.
        action->setObjectName(QStringLiteral("groupCheck%1").arg(static_cast<int>(entry.pick)));
        const GroupPick pick = entry.pick;
        connect(action, &QAction::triggered, this,
                [this, group, pick] { emit groupCheckRequested(group, pick); });
    }
    return menu;
}

void ObjectTreeView::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidgetItem* item = itemAt(event->pos());
    if (QMenu* menu = groupMenu(item)) menu->popup(event->globalPos());
}

void ObjectTreeView::rebuild(const catalog::ObjectTree& tree) {
    // Paints are held back while thousands of items are created.
    setUpdatesEnabled(false);
    clear();
    // Node ids without an item, such as ones deeper than three levels, stay null.
    m_items.assign(tree.nodeCount(), nullptr);
    QFont bold = font();
    bold.setBold(true);
    QList<QTreeWidgetItem*> groups;
    for (int g : tree.groups()) {
        auto* group = new QTreeWidgetItem(QStringList(tree.node(g).caption));
        group->setData(0, kNodeRole, g);
        group->setFont(0, bold);
        applyState(group, tree.node(g).state);
        m_items[g] = group;
        QList<QTreeWidgetItem*> children;
        children.reserve(static_cast<int>(tree.node(g).children.size()));
        for (int c : tree.node(g).children) {
            auto* child = new QTreeWidgetItem(QStringList(tree.node(c).caption));
            child->setData(0, kNodeRole, c);
            applyState(child, tree.node(c).state);
            m_items[c] = child;
            for (int m : tree.node(c).children) {
                // Members are added to their object at once; objects are collected and added to
                // their group in one batch.
                auto* member = new QTreeWidgetItem(child, QStringList(tree.node(m).caption));
                member->setData(0, kNodeRole, m);
                applyState(member, tree.node(m).state);
                m_items[m] = member;
            }
            children << child;
        }
        group->addChildren(children);
        groups << group;
    }
    addTopLevelItems(groups);
    setUpdatesEnabled(true);
    // An active filter is applied to the new items.
    if (!m_filter.isEmpty()) setFilter(m_filter);
}

void ObjectTreeView::setFilter(const QString& text) {
    m_filter = text.trimmed();
    setUpdatesEnabled(false);
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = topLevelItem(g);
        int shown = 0;
        for (int c = 0; c < group->childCount(); ++c) {
            QTreeWidgetItem* object = group->child(c);
            // An object matches when its own name or any member's name holds the text, ignoring
            // case; members themselves are never hidden.
            bool match = m_filter.isEmpty() || object->text(0).contains(m_filter, Qt::CaseInsensitive);
            for (int m = 0; !match && m < object->childCount(); ++m)
                match = object->child(m)->text(0).contains(m_filter, Qt::CaseInsensitive);
            object->setHidden(!match);
            shown += match ? 1 : 0;
        }
        // With an empty filter every group is shown, but groups opened earlier stay open.
        group->setHidden(!m_filter.isEmpty() && shown == 0);
        // A narrowed group opens, so that what matched is in sight.
        if (!m_filter.isEmpty() && shown > 0) group->setExpanded(true);
    }
    setUpdatesEnabled(true);
    // A current item that is now hidden is cleared.
    if (currentItem() && currentItem()->isHidden()) setCurrentItem(nullptr);
}

QLineEdit* ObjectTreeView::createFilterField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("Filter objects"));
    field->setClearButtonEnabled(true);
    field->setToolTip(QStringLiteral("Shows only the objects whose names hold this text (Ctrl+Shift+F)."));
    // Typing a name into thousands of rows filters once the keys pause.
    auto* pause = new QTimer(field);
    pause->setSingleShot(true);
    pause->setInterval(120);
    connect(field, &QLineEdit::textChanged, pause, qOverload<>(&QTimer::start));
    connect(pause, &QTimer::timeout, this, [this, field] { setFilter(field->text()); });
    auto* jump = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    // The shortcut belongs to the tree and works while the focus is in the tree or one of its
    // children.
    jump->setContext(Qt::WidgetWithChildrenShortcut);
    connect(jump, &QShortcut::activated, field, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    });
    return field;
}

void ObjectTreeView::refreshStates(const catalog::ObjectTree& tree) {
    // Stops at the shorter of the model and the item table, so a tree that has grown since rebuild
    // cannot index past m_items.
    for (int id = 0; id < tree.nodeCount() && id < static_cast<int>(m_items.size()); ++id)
        if (m_items[id]) applyState(m_items[id], tree.node(id).state);
}

QRect ObjectTreeView::stateImageRect(QTreeWidgetItem* item) const {
    // Rows without a state icon have no box; an empty rectangle never contains the click.
    if (!item || item->icon(0).isNull()) return {};
    const QModelIndex index = indexFromItem(item);
    QStyleOptionViewItem option;
    // Sets up the item's style option with its icon and text so the style reports where it draws
    // the decoration.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasDecoration;
    option.decorationSize = iconSize();
    option.icon = item->icon(0);
    option.text = item->text(0);
    option.features |= QStyleOptionViewItem::HasDisplay;
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

void ObjectTreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // The press already selected the row; only a click on its box toggles.
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // The press has already made the row current, so a single click on the box of any row toggles
    // it.
    if (item && item == currentItem() && stateImageRect(item).contains(event->position().toPoint()))
        emit toggleRequested(nodeId(item));
}

void ObjectTreeView::keyPressEvent(QKeyEvent* event) {
    // Only a bare Space toggles; the base class still gets the key afterwards.
    if (event->key() == Qt::Key_Space &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
        currentItem()) {
        emit toggleRequested(nodeId(currentItem()));
    }
    QTreeWidget::keyPressEvent(event);
}

void ObjectTreeView::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    // The frame is drawn only while the tree has the focus.
    if (!hasFocus()) return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // Inset by one pixel so the 2-pixel pen falls inside the viewport.
    painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
}

// Scrolling moves the painted pixels, the frame with them: paint it afresh.
void ObjectTreeView::scrollContentsBy(int dx, int dy) {
    QTreeWidget::scrollContentsBy(dx, dy);
    if (hasFocus()) viewport()->update();
}

void ObjectTreeView::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    // Repaints to draw the frame.
    viewport()->update();
}

void ObjectTreeView::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    // Repaints to remove the frame.
    viewport()->update();
}

}  // namespace velloran::app

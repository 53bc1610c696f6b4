/*
 * Replaces Qt's accessible view of QTabBar with one that shows each tab as a child object. A
 * factory installed in QAccessible builds an AccessibleTabBarIface for each tab bar. That
 * interface creates an AccessibleTab for an index when first asked, registers it so QAccessible
 * tracks it by id, and deletes all of them when it goes. Each AccessibleTab reads its name,
 * tooltip, geometry and state live from the bar at its index. notifyStates sends state-change
 * events so clients read them again.
 */
#include "gui/widgets/AccessibleTabBar.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QTabBar>
#include <QWindow>

namespace brx {

namespace {

// Describes one tab by its bar and position rather than by a QObject, so it stands for whatever
// tab sits at that index when asked.
class AccessibleTab final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleTab(QTabBar *bar, int index)
        : m_bar(bar)
        , m_index(index)
    {
    }

    int index() const { return m_index; }

    // The QPointer turns null when the bar is deleted, which makes the tab invalid; an index at or
    // beyond the current count is also invalid.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_bar.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override { }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            QString caption = m_bar->tabText(m_index);
            // Removes mnemonic ampersands but keeps literal ones. Doubled ampersands are parked on
            // a placeholder character, single ones are removed, then each placeholder becomes one
            // ampersand. "Save && &Load" becomes "Save & Load".
            caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            caption.remove(QLatin1Char('&'));
            caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
            return caption;
        }
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_bar->tabRect(m_index);
        // Accessibility clients expect global coordinates, so the tab's rectangle is mapped out of
        // the bar.
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // A tab counts as disabled or hidden when either it or the whole bar is. It is focused
        // only while it is current and the bar has keyboard focus.
        s.disabled = !m_bar->isEnabled() || !m_bar->isTabEnabled(m_index);
        s.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
        s.selectable = true;
        s.focusable = true;
        s.selected = m_index == m_bar->currentIndex();
        s.focused = s.selected && m_bar->hasFocus();
        return s;
    }

    // Only the action interface is offered, for the single press action.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &name) override
    {
        // Pressing makes the tab current, but only while the tab is enabled.
        if (name == pressAction() && isValid() && m_bar->isTabEnabled(m_index))
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

class AccessibleTabBarIface final : public QAccessibleWidget
{
public:
    explicit AccessibleTabBarIface(QTabBar *bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    {
    }
    ~AccessibleTabBarIface() override
    {
        for (QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    QTabBar *bar() const { return static_cast<QTabBar *>(object()); }

    int childCount() const override { return bar()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        // A cached id is reused. Otherwise a tab interface is built once for this index and
        // registered, so later queries return the same object.
        if (const QAccessible::Id id = m_tabs.value(index))
            return QAccessible::accessibleInterface(id);
        auto *tab = new AccessibleTab(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only a page tab whose parent is this bar's interface is cast back to AccessibleTab to
        // read its index.
        if (child && child->role() == QAccessible::PageTab && child->parent() == this)
            return static_cast<const AccessibleTab *>(child)->index();
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // x and y are global, so they are mapped into the bar before hit-testing.
        const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }

private:
    // Index to registered id. It is mutable because the const child() method fills it.
    mutable QHash<int, QAccessible::Id> m_tabs;
};

QAccessibleInterface *tabBarFactory(const QString &className, QObject *object)
{
    // QAccessible asks the factory with each class name up the object's class chain, so classes
    // derived from QTabBar get this interface too.
    if (className == QLatin1String("QTabBar") && object && object->isWidgetType())
        return new AccessibleTabBarIface(static_cast<QTabBar *>(object));
    return nullptr;
}

void notifyStates(QTabBar *bar)
{
    // Skipped while no accessibility client is active.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *barIface = QAccessible::queryAccessibleInterface(bar);
    if (!barIface)
        return;
    for (int i = 0; i < barIface->childCount(); ++i) {
        QAccessibleInterface *tab = barIface->child(i);
        if (!tab)
            continue;
        // One change per event: the bus reports one state per notification.
        QAccessible::State disabled;
        // Each event only flags which state changed, and clients read the value back through
        // state(). A bar of three tabs sends six events.
        disabled.disabled = true;
        QAccessibleStateChangeEvent disabledChange(tab, disabled);
        QAccessible::updateAccessibility(&disabledChange);
        QAccessible::State selected;
        selected.selected = true;
        QAccessibleStateChangeEvent selectedChange(tab, selected);
        QAccessible::updateAccessibility(&selectedChange);
    }
}

} // namespace

void installAccessibleTabBars()
{
    QAccessible::installFactory(tabBarFactory);
}

void notifyTabStatesChanged(QTabBar *bar)
{
    notifyStates(bar);
}

} // namespace brx

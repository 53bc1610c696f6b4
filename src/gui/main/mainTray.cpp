/*
 * Keeps the main window's tray icon and decides whether minimising hides the window behind it,
 * which happens only when the settings ask for it and the tray is available. minimizeWindow and
 * windowMinimized both end with the window hidden and the icon shown. restoreWindow brings the
 * window back and hides the icon, and it runs from the "Show" menu item and from a click or
 * double-click on the icon. The tooltip and a balloon message report that a search is running or
 * has finished.
 */
#include "gui/main/mainTray.h"

#include "config/ApplicationOption.h"
#include "gui/widgets/ProgramIcon.h"
#include "storage/SessionStatus.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace brx {

TMainTray::TMainTray(QWidget *window, const TApplicationOption &options)
    : QObject(window)
    , m_window(window)
    , m_options(options)
    , m_available(QSystemTrayIcon::isSystemTrayAvailable())
{
    // Falls back to the program's own icon when the application has no window icon set.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = ProgramIcon();
    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setObjectName(QStringLiteral("trayIcon"));
    m_icon->setToolTip(QLatin1String(ApplicationTitle));
    auto *menu = new QMenu(window);
    connect(menu->addAction(QStringLiteral("Show")), &QAction::triggered, this, &TMainTray::restoreWindow);
    m_icon->setContextMenu(menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            restoreWindow();
    });
}

bool TMainTray::isVisible() const
{
    return m_icon->isVisible();
}

void TMainTray::hide()
{
    m_icon->hide();
}

bool TMainTray::hidesWindow() const
{
    return m_options.isMinToTray && m_available;
}

void TMainTray::minimizeWindow()
{
    m_window->showMinimized();
    if (hidesWindow()) {
        m_window->hide();
        m_icon->show();
    }
}

void TMainTray::restoreWindow()
{
    // With minimise-to-tray on, the window may be hidden, so it is shown and the icon removed
    // first; the state change below then clears only the minimised flag and keeps the other state
    // bits.
    if (m_options.isMinToTray) {
        m_window->show();
        m_icon->hide();
    }
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TMainTray::windowMinimized()
{
    if (!hidesWindow())
        return;
    // Deferred to the next event-loop pass so the minimise finishes first; the condition is
    // checked again because the window may have been restored, or the option changed, in between.
    QTimer::singleShot(0, this, [this] {
        if (m_window->isMinimized() && m_window->isVisible() && hidesWindow()) {
            m_window->hide();
            m_icon->show();
        }
    });
}

void TMainTray::setSearching(bool searching)
{
    m_icon->setToolTip(searching ? QStringLiteral("%1 - searching").arg(QLatin1String(ApplicationTitle))
                                 : QLatin1String(ApplicationTitle));
}

void TMainTray::searchFinished()
{
    // The balloon appears only while the icon is shown, that is while the window sits in the tray,
    // and it stays for 10000 ms.
    if (m_icon->isVisible())
        m_icon->showMessage(QLatin1String(ApplicationTitle), QStringLiteral("Search Finish"),
            QSystemTrayIcon::Information, 10000);
}

} // namespace brx

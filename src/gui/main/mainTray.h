#pragma once

#include <QObject>

class QSystemTrayIcon;
class QWidget;

namespace brx {

class TApplicationOption;

// The main window's tray icon: with "minimise to tray" set, and where the
// desktop has a notification area, the minimised window hides behind it
// until "Show" or a click brings it back. It tells that a search runs, and
// that it finished.
class TMainTray : public QObject
{
    Q_OBJECT
public:
    TMainTray(QWidget *window, const TApplicationOption &options);

    bool isVisible() const;
    void hide();
    // Where the desktop has no notification area, minimising only minimises.
    void setAvailable(bool available) { m_available = available; }

    void minimizeWindow();
    void restoreWindow();
    // The window was minimised some other way: it hides once the minimising
    // has run its course.
    void windowMinimized();

    void setSearching(bool searching);
    void searchFinished();

private:
    bool hidesWindow() const;

    QWidget *m_window;
    const TApplicationOption &m_options;
    QSystemTrayIcon *m_icon = nullptr;
    bool m_available = false;
};

} // namespace brx

#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenuBar;

namespace brx {

// Every command of the main window, made once with its caption, hint,
// shortcut and icon. The window connects them and builds its menu bar from
// them; while a search runs they are all disabled, so no other search or
// session command can start.
class TMainActions : public QObject
{
    Q_OBJECT
public:
    explicit TMainActions(QObject *parent);

    // File
    QAction *search() const { return m_search; }
    QAction *newSession() const { return m_newSession; }
    QAction *newSessionSameSearch() const { return m_newSessionSameSearch; }
    QAction *openSession() const { return m_openSession; }
    QAction *saveSession() const { return m_saveSession; }
    QAction *saveSessionAs() const { return m_saveSessionAs; }
    QAction *exportSession() const { return m_exportSession; }
    QAction *exit() const { return m_exit; }
    // Tools
    QAction *menuBuilder() const { return m_menuBuilder; }
    QAction *sessionLog() const { return m_sessionLog; }
    QAction *searchInfo() const { return m_searchInfo; }
    QAction *counter() const { return m_counter; }
    QAction *options() const { return m_options; }
    // Help
    QAction *quickStart() const { return m_quickStart; }
    QAction *guide() const { return m_guide; }
    QAction *about() const { return m_about; }

    // The File, Tools and Help menus.
    void fillMenuBar(QMenuBar *bar) const;
    // Disables every command while a search runs, and enables them after.
    void setSearching(bool searching);

private:
    QAction *command(
        const QString &caption, const char *name, const QString &hint, const QString &iconName = QString());

    QList<QAction *> m_all;
    QAction *m_search = nullptr;
    QAction *m_newSession = nullptr;
    QAction *m_newSessionSameSearch = nullptr;
    QAction *m_openSession = nullptr;
    QAction *m_saveSession = nullptr;
    QAction *m_saveSessionAs = nullptr;
    QAction *m_exportSession = nullptr;
    QAction *m_exit = nullptr;
    QAction *m_menuBuilder = nullptr;
    QAction *m_sessionLog = nullptr;
    QAction *m_searchInfo = nullptr;
    QAction *m_counter = nullptr;
    QAction *m_options = nullptr;
    QAction *m_quickStart = nullptr;
    QAction *m_guide = nullptr;
    QAction *m_about = nullptr;
};

} // namespace brx

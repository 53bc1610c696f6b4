/*
 * Creates every main-window QAction as a child of this object and records each one in m_all
 * through command, so setSearching reaches all of them. The window reads the actions through the
 * getters and wires them itself. It calls fillMenuBar to lay them out in File, Tools and Help,
 * where search and "New session with the same search" are placed in no menu.
 */
#include "gui/main/mainActions.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>

namespace brx {

TMainActions::TMainActions(QObject *parent)
    : QObject(parent)
{
    // Every action is made through command; an action created directly would not be in m_all and
    // would stay enabled during a search.
    m_search = command(
        QStringLiteral("SEARCH"), "searchAct", QStringLiteral("Start search"), QStringLiteral("edit-find"));
    m_search->setToolTip(QStringLiteral("Start search"));
    m_newSession = command(QStringLiteral("New session"), "newSessAct",
        QStringLiteral("Discard this session and start a new one"), QStringLiteral("document-new"));
    m_newSessionSameSearch = command(QStringLiteral("New session with the same search"), "NewSessWAct",
        QStringLiteral("Discard the result and keep the criteria and folders for a new search"));
    m_openSession = command(QStringLiteral("Open session..."), "loadParamAct",
        QStringLiteral("Open a saved session"), QStringLiteral("document-open"));
    // Shortcuts are Ctrl+O, Ctrl+S, Ctrl+M and F7; no other command has one.
    m_openSession->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_saveSession = command(QStringLiteral("Save session..."), "saveParamAct",
        QStringLiteral("Save this session to its file"), QStringLiteral("document-save"));
    m_saveSession->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveSessionAs = command(QStringLiteral("Save session as..."), "SaveSessionAs1",
        QStringLiteral("Save this session to a new file"), QStringLiteral("document-save-as"));
    m_exportSession = command(QStringLiteral("Export session..."), "ExportSession1",
        QStringLiteral("Write this session as a web document"));
    m_exit = command(QStringLiteral("Exit"), "exitAct", QStringLiteral("Close the program"),
        QStringLiteral("application-exit"));
    // QuitRole and AboutRole let Qt move Exit and About into the application menu on platforms
    // that have one, such as macOS.
    m_exit->setMenuRole(QAction::QuitRole);

    m_menuBuilder = command(QStringLiteral("File type menu builder..."), "menuBuilderAct",
        QStringLiteral("Edit the menu of the \"Add\" button"));
    m_menuBuilder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_sessionLog = command(QStringLiteral("This Session Log..."), "sessionLogAct",
        QStringLiteral("Show what was done to files in this session"));
    m_searchInfo = command(QStringLiteral("Search parameter"), "searchInfoAct",
        QStringLiteral("Show the report of the last search"));
    m_searchInfo->setShortcut(QKeySequence(Qt::Key_F7));
    m_counter = command(QStringLiteral("Counter..."), "counterAct",
        QStringLiteral("Show this session's and lifetime counts"));
    // Ctrl+O belongs to "Open session...".
    m_options = command(QStringLiteral("Options..."), "optionsAct", QStringLiteral("Change the settings"),
        QStringLiteral("preferences-system"));

    m_quickStart = command(QStringLiteral("Quick start..."), "quickStartAct",
        QStringLiteral("Open the quick start guide"), QStringLiteral("help-contents"));
    m_guide = command(
        QStringLiteral("Result guide..."), "guideAct", QStringLiteral("Show how to work with the result"));
    m_about = command(QStringLiteral("About..."), "aboutAct", QStringLiteral("About this program"),
        QStringLiteral("help-about"));
    m_about->setMenuRole(QAction::AboutRole);
}

QAction *TMainActions::command(
    const QString &caption, const char *name, const QString &hint, const QString &iconName)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(hint);
    // Commands without an icon name get no icon, and a theme that lacks the named icon yields an
    // empty one.
    if (!iconName.isEmpty())
        action->setIcon(QIcon::fromTheme(iconName));
    // Each call appends, so m_all keeps the order of creation.
    m_all << action;
    return action;
}

void TMainActions::fillMenuBar(QMenuBar *bar) const
{
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    // search and newSessionSameSearch are left out of every menu.
    file->addActions({ m_newSession, m_openSession, m_saveSession, m_saveSessionAs, m_exportSession });
    file->addSeparator();
    file->addAction(m_exit);

    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->addActions({ m_menuBuilder, m_sessionLog, m_searchInfo, m_counter, m_options });

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->addActions({ m_quickStart, m_guide });
    help->addSeparator();
    help->addAction(m_about);
}

void TMainActions::setSearching(bool searching)
{
    // This includes Exit, About and the Help commands, so nothing reached through these actions
    // can be used while searching.
    for (QAction *action : m_all)
        action->setEnabled(!searching);
}

} // namespace brx

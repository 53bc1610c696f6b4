#pragma once

// One main window over fakes, with its own data and program folders; for the
// tests of the desktop program only (they link the windows).

#include "config/FolderTreeModel.h"
#include "gui/main/mainForm.h"
#include "gui/main/progressPanel.h"
#include "gui/main/searchInfoForm.h"
#include "gui/main/searchPage.h"
#include "gui/results/checkContentMainForm.h"

#include "FakePlatformServices.h"
#include "FixedClock.h"
#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>

#include <memory>

struct MainWindowFixture
{
    TempTree data;
    TempTree program;
    FakePlatformServices platform;
    ScriptedPrompts prompts;
    FixedClock clock { QDate(2026, 12, 13) };
    std::unique_ptr<brx::TformName> window;

    MainWindowFixture()
    {
        platform.systemFolderList = QStringList {};
        program.file(QStringLiteral("tada.wav"), "RIFF");
    }

    // Builds the window once data and program hold what it reads at start;
    // with shellMode as when started with "-shell".
    brx::TformName &open(bool shellMode = false)
    {
        brx::TMainWindowEnv env;
        env.platform = &platform;
        env.prompts = &prompts;
        env.clock = &clock;
        env.dataFolder = data.root();
        env.programFolder = program.root();
        env.shellMode = shellMode;
        window = std::make_unique<brx::TformName>(env);
        QObject::connect(window.get(), &brx::TformName::searchOver, [this] { ++m_searchesOver; });
        return *window;
    }

    // Waits for the search started last, and the steps after its end.
    bool waitForEnd(int timeoutMs = 60000)
    {
        if (!QTest::qWaitFor([this] { return m_searchesOver > m_searchesWaited; }, timeoutMs))
            return false;
        ++m_searchesWaited;
        return !window->isSearching();
    }

    template <typename T> T *child(const QString &name) const { return window->findChild<T *>(name); }
    // "Step 1 : Search" and "Step 2 : Process".
    QTabWidget *steps() const { return child<QTabWidget>(QStringLiteral("MainPage")); }
    brx::TProgressPanel *progress() const
    {
        return child<brx::TProgressPanel>(QStringLiteral("progressPanel"));
    }
    QSystemTrayIcon *tray() const { return child<QSystemTrayIcon>(QStringLiteral("trayIcon")); }
    QAction *action(const QString &name) const { return child<QAction>(name); }
    brx::TSearchPage *searchPage() const { return child<brx::TSearchPage>(QStringLiteral("searchPage")); }
    brx::TFolderTreeModel &folderTree() const { return searchPage()->folderTree(); }
    brx::TformCheckContentMain *resultWindow() const
    {
        return window->findChild<brx::TformCheckContentMain *>();
    }

private:
    int m_searchesOver = 0;
    int m_searchesWaited = 0;
};

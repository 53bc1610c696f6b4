#include "config/Clock.h"
#include "config/DataFolders.h"
#include "gui/main/mainForm.h"
#include "gui/widgets/AccessibleTabBar.h"
#include "gui/widgets/DesktopPlatformServices.h"
#include "gui/widgets/DialogPrompts.h"
#include "gui/widgets/IconTheme.h"
#include "gui/widgets/ProgramIcon.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Duplicate Finder"));
    QApplication::setOrganizationName(QStringLiteral("Brennox"));
    // Not the display name: the desktop would append it to every window caption.
    QApplication::setDesktopFileName(QStringLiteral("duplicate-finder"));
    brx::ChooseIconTheme();
    QApplication::setWindowIcon(brx::ProgramIcon());

    brx::installAccessibleTabBars();

    // Exactly "-shell" as the first argument: folders and mode come from the hand-over file.
    const bool shellMode = argc > 1 && qstrcmp(argv[1], "-shell") == 0;

    brx::DesktopPlatformServices platform;
    // Held for the life of the process; a second instance runs all the same.
    const auto instanceLock = platform.acquireInstanceLock(QStringLiteral("Brennox_DuplicateFinder"));
    brx::DialogPrompts prompts;
    brx::SystemClock clock;

    brx::TMainWindowEnv env;
    env.platform = &platform;
    env.prompts = &prompts;
    env.clock = &clock;
    env.dataFolder = brx::DataFolder();
    env.programFolder = brx::ProgramFolder();
    env.shellMode = shellMode;

    brx::TformName window(env);
    prompts.setParentWindow(&window);
    window.show();
    return app.exec();
}

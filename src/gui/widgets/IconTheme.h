#pragma once

#include <QString>
#include <QStringList>

namespace brx {

// The themes the tool bar and menus fall back to, in order: the package
// depends on one of them.
QStringList InstalledIconThemeCandidates();

// The icon theme to use: the desktop's own when it names one, else the first
// candidate installed in one of the search paths (a folder with an
// index.theme); empty when neither (the icons then stay as they are).
QString IconThemeToUse(
    const QString &desktopTheme, const QStringList &searchPaths, const QStringList &candidates);

// Where the desktop names no icon theme (a bare X session, a window manager
// without one), Qt finds none and the tool bar shows empty buttons: takes an
// installed theme instead, and falls back to it for icons the desktop's
// theme lacks.
void ChooseIconTheme();

} // namespace brx

/*
 * Picks an icon theme when the desktop names no usable one, and sets a fallback theme for icons
 * that are missing. ChooseIconTheme reads Qt's current theme and search paths. It keeps the
 * desktop's theme unless that is empty or hicolor, and otherwise takes the first candidate whose
 * index.theme exists. It sets the first installed candidate as the fallback when that differs from
 * the chosen theme.
 */
#include "gui/widgets/IconTheme.h"

#include <QFileInfo>
#include <QIcon>

namespace brx {

namespace {

// "hicolor" is the base every theme inherits; it holds application icons,
// not the actions of a tool bar.
bool namesATheme(const QString &theme)
{
    return !theme.isEmpty() && theme != QLatin1String("hicolor");
}

QString installed(const QStringList &searchPaths, const QStringList &candidates)
{
    // Candidate order wins over path order: breeze in any path beats Adwaita in an earlier one.
    for (const QString &theme : candidates)
        for (const QString &path : searchPaths)
            if (QFileInfo::exists(path + QLatin1Char('/') + theme + QLatin1String("/index.theme")))
                return theme;
    return {};
}

} // namespace

QStringList InstalledIconThemeCandidates()
{
    return { QStringLiteral("breeze"), QStringLiteral("Adwaita") };
}

QString IconThemeToUse(
    const QString &desktopTheme, const QStringList &searchPaths, const QStringList &candidates)
{
    return namesATheme(desktopTheme) ? desktopTheme : installed(searchPaths, candidates);
}

void ChooseIconTheme()
{
    const QStringList paths = QIcon::themeSearchPaths();
    const QStringList candidates = InstalledIconThemeCandidates();
    const QString theme = IconThemeToUse(QIcon::themeName(), paths, candidates);
    if (!theme.isEmpty() && theme != QIcon::themeName())
        QIcon::setThemeName(theme);
    const QString fallback = installed(paths, candidates);
    if (!fallback.isEmpty() && fallback != theme)
        QIcon::setFallbackThemeName(fallback);
}

} // namespace brx

/*
 * Plays a wave file through one kept sound effect and flashes a window to ask for the user's
 * attention. Each playSound replaces the previous effect, which stops it. requestAttention prefers
 * the active window, then a visible main window, then the first visible top-level window.
 */
#include "gui/widgets/DesktopPlatformServices.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QSoundEffect>
#include <QUrl>
#include <QWidget>

namespace brx {

DesktopPlatformServices::DesktopPlatformServices() = default;
DesktopPlatformServices::~DesktopPlatformServices() = default;

bool DesktopPlatformServices::playSound(const QString &waveFile)
{
    // A missing path or a folder returns false before any effect is made, so a sound already
    // playing goes on.
    if (!QFileInfo(waveFile).isFile())
        return false;
    // Loading and playing happen in the background; their errors are ignored.
    m_sound = std::make_unique<QSoundEffect>();
    m_sound->setSource(QUrl::fromLocalFile(QFileInfo(waveFile).absoluteFilePath()));
    m_sound->play();
    return true;
}

bool DesktopPlatformServices::requestAttention()
{
    QWidget *window = QApplication::activeWindow();
    if (!window) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *candidate : windows) {
            if (!candidate->isVisible())
                continue;
            if (!window || qobject_cast<QMainWindow *>(candidate))
                window = candidate;
            if (qobject_cast<QMainWindow *>(candidate))
                break;
        }
    }
    if (!window)
        return false;
    QApplication::alert(window, 0); // until the window is activated
    return true;
}

} // namespace brx

#include "engine/PictureModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

#include <mutex>

namespace brx {

namespace {

// Next to the executable in a build tree, in lib/duplicate-finder when installed.
QStringList candidates()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return { dir + QStringLiteral("/brx_pictures"),
        dir + QStringLiteral("/../lib/duplicate-finder/brx_pictures"), QStringLiteral("brx_pictures") };
}

} // namespace

const PictureModule *PictureModule::instance(QString *error)
{
    static std::once_flag once;
    static PictureModule module;
    static QString failure;
    static bool loaded = false;
    // The module stays loaded for the life of the process; held here, its
    // QLibrary is not taken for a leak (LeakSanitizer).
    static QLibrary *library = nullptr;
    std::call_once(once, [] {
        for (const QString &name : candidates()) {
            library = new QLibrary(name);
            if (!library->load()) {
                failure = library->errorString();
                delete library;
                library = nullptr;
                continue;
            }
            module.collectPictureData = reinterpret_cast<PhaseFn>(library->resolve("brx_collectPictureData"));
            module.groupPictures = reinterpret_cast<PhaseFn>(library->resolve("brx_groupPictures"));
            loaded = module.collectPictureData && module.groupPictures;
            if (loaded)
                return;
            failure = library->errorString();
        }
    });
    if (!loaded && error)
        *error = QStringLiteral("The picture decoders cannot be loaded: %1").arg(failure);
    return loaded ? &module : nullptr;
}

} // namespace brx

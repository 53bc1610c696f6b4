#include "config/LinuxPlatformServices.h"

#include "config/PathText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeDatabase>
#include <QUrl>

#include <sys/stat.h>

// The part of the Linux platform services that needs Qt Gui.

namespace brx {

namespace {

bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// The Icon= entry of a desktop entry file, or empty.
QString desktopEntryIcon(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(64 * 1024);
    bool inMainGroup = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (inMainGroup && line.startsWith("Icon")) {
            const int equals = line.indexOf('=');
            if (equals > 0 && line.left(equals).trimmed() == "Icon")
                return QString::fromUtf8(line.mid(equals + 1).trimmed());
        }
    }
    return {};
}

} // namespace

bool LinuxPlatformServices::openWithShell(const QString &path)
{
    if (!hasGuiApplication())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QIcon LinuxPlatformServices::fileIcon(const QString &path) const
{
    if (!hasGuiApplication())
        return {};
    const QByteArray name = TextToPath(path); // names that are not UTF-8 keep their bytes
    struct stat st;
    const bool found = ::stat(name.constData(), &st) == 0;
    const bool regular = found && S_ISREG(st.st_mode);
    const QString suffix = QFileInfo(path).suffix().toLower();

    // Icon files and desktop entries bring their own icon.
    if (regular && suffix == QLatin1String("ico") && QImageReader(path).canRead())
        return QIcon(path);
    if (regular && suffix == QLatin1String("desktop")) {
        const QString iconName = desktopEntryIcon(path);
        if (QDir::isAbsolutePath(iconName)) {
            if (QImageReader(iconName).canRead())
                return QIcon(iconName);
        } else if (!iconName.isEmpty()) {
            QIcon themed = QIcon::fromTheme(iconName);
            if (!themed.isNull())
                return themed;
        }
    }

    QMimeDatabase mimes;
    QMimeType mime;
    if (found && S_ISDIR(st.st_mode))
        mime = mimes.mimeTypeForName(QStringLiteral("inode/directory"));
    else // only a regular file may be opened to sniff its content
        mime = mimes.mimeTypeForFile(
            path, regular ? QMimeDatabase::MatchDefault : QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    return icon;
}

QImage LinuxPlatformServices::thumbnail(const QString &path, const QSize &size) const
{
    if (size.isEmpty())
        return {};
    struct stat st;
    if (::stat(TextToPath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {}; // a FIFO or device is never opened

    const auto fitted = [&size](QImage image) {
        if (image.width() > size.width() || image.height() > size.height())
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    };

    // A thumbnail another program made, as long as it was made of this version of the file.
    const QString mtime = QString::number(qint64(st.st_mtim.tv_sec));
    const bool small = size.width() <= 128 && size.height() <= 128;
    const QString normal = QStringLiteral("normal"), large = QStringLiteral("large");
    for (const QString &flavour : { small ? normal : large, small ? large : normal }) {
        QImageReader cached(thumbnailCachePath(path, flavour), "png");
        const QImage image = cached.read();
        if (!image.isNull() && image.text(QStringLiteral("Thumb::MTime")) == mtime)
            return fitted(image);
    }

    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize native = reader.size();
    if (native.isValid() && !native.isEmpty()) {
        // Decoders that can scale (JPEG) then decode only what the thumbnail needs.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        reader.setScaledSize(fitInto(native, turned ? size.transposed() : size));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return fitted(image);
}

} // namespace brx

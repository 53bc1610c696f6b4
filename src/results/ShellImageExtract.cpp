#include "results/ShellImageExtract.h"

#include "config/PathText.h"

#include "config/PlatformServices.h"
#include "results/ThumbnailGeometry.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cerrno>
#include <sys/stat.h>

namespace brx {

QImage PlaceholderThumbnail(TPlaceholder kind)
{
    QImage image(ThumbnailSize, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Tahoma at 8 points on a 96-dpi screen; a sans font of the same size where it is missing.
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    const bool missing = kind == TPlaceholder::FileNotFound;
    const QString second = missing ? QStringLiteral("Not Found") : QStringLiteral("Thumbnail");
    // Fonts wider than Tahoma are made smaller until the longer line fits.
    for (int pixels = 11; pixels >= 7; --pixels) {
        font.setPixelSize(pixels);
        if (8 + QFontMetrics(font).horizontalAdvance(second) <= ThumbnailSize.width() - 2)
            break;
    }
    painter.setFont(font);
    painter.setPen(missing ? QColor(Qt::red) : ThumbnailFrameColor());
    const int ascent = QFontMetrics(font).ascent();
    // The positions are the text's top-left corners.
    painter.drawText(QPoint(25, 15 + ascent), missing ? QStringLiteral("File") : QStringLiteral("No"));
    painter.drawText(QPoint(8, 30 + ascent), second);
    return image;
}

TShellImageExtract::TShellImageExtract(const IPlatformServices &services)
    : m_services(services)
    , m_noThumbnail(PlaceholderThumbnail(TPlaceholder::NoThumbnail))
    , m_notFound(PlaceholderThumbnail(TPlaceholder::FileNotFound))
{
}

QImage TShellImageExtract::ToThumbnailBitmap(const QImage &picture)
{
    QImage fitted = picture;
    const TThumbnailFit fit = FitIntoBox(picture.size(), ThumbnailSize);
    if (fit.scaled)
        fitted = picture.scaled(fit.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!fitted.hasAlphaChannel())
        return fitted.convertToFormat(QImage::Format_RGB888);
    // A 24-bit bitmap has no transparency: what shows through is white.
    QImage flat(fitted.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, fitted);
    painter.end();
    return flat;
}

QImage TShellImageExtract::MakeThumbnail(const QString &path)
{
    struct stat st;
    if (::stat(TextToPath(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? m_notFound : m_noThumbnail;
    // The platform opens regular files only: a FIFO or device is never read.
    const QImage picture = m_services.thumbnail(path, ThumbnailSize);
    if (picture.isNull() || picture.size().isEmpty())
        return m_noThumbnail;
    return ToThumbnailBitmap(picture);
}

} // namespace brx

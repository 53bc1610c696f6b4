#pragma once

#include <QImage>
#include <QString>

namespace brx {

class IPlatformServices;

// Makes the picture shown for one file in Thumbnail view. Called on the
// thumbnail worker's thread, one file at a time; never returns a null image.
class IThumbnailSource
{
public:
    virtual ~IThumbnailSource() = default;
    virtual QImage MakeThumbnail(const QString &path) = 0;
};

enum class TPlaceholder {
    NoThumbnail, // light grey "No" / "Thumbnail": the file has no picture to show
    FileNotFound, // red "File" / "Not Found": the file is gone
};

// A 65 x 65 24-bit placeholder on a white background. Draws text, so it needs
// the GUI application object.
QImage PlaceholderThumbnail(TPlaceholder kind);

// Thumbnails through the platform: the freedesktop thumbnail cache when its
// entry is of the file's current version, otherwise the picture decoded at the
// thumbnail's size; a placeholder for anything else. The result is a 24-bit
// picture of at most 65 x 65 (transparent parts on white).
class TShellImageExtract final : public IThumbnailSource
{
public:
    // Create on the user-interface thread: the placeholders are drawn here.
    explicit TShellImageExtract(const IPlatformServices &services);

    QImage MakeThumbnail(const QString &path) override;

    // Any picture as the thumbnail's 24-bit form, fitted into 65 x 65.
    static QImage ToThumbnailBitmap(const QImage &picture);

private:
    const IPlatformServices &m_services;
    const QImage m_noThumbnail;
    const QImage m_notFound;
};

} // namespace brx

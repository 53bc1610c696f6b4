/*
 * Hands out indexes into one icon list, asking the platform services for icons and caching the
 * answers: by lower-cased extension for most files, and by full path with a generation stamp for
 * files with their own icon. RefreshFileIcons bumps the generation so those files are asked again
 * while keeping their slot.
 */
#include "results/IconCache.h"

#include "config/PlatformServices.h"

namespace brx {

TIconCachers::TIconCachers(const IPlatformServices &services)
    : m_services(services)
{
}

QString TIconCachers::ExtensionOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash counts: "/a.b/c" has no extension, and "/x/.bashrc" gives
    // ".bashrc".
    return dot > slash ? path.mid(dot) : QString();
}

bool TIconCachers::HasOwnIcon(const QString &extension)
{
    for (const char *own : { ".exe", ".ico", ".desktop" })
        if (extension.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int TIconCachers::add(const QIcon &icon)
{
    if (icon.isNull())
        return -1;
    m_icons.push_back(icon);
    return int(m_icons.size()) - 1;
}

int TIconCachers::IconIndexOf(const QString &path)
{
    const QString extension = ExtensionOf(path);
    if (HasOwnIcon(extension)) {
        TFileIcon &entry = m_byFile[path];
        // Reused only when asked in the current generation; an older entry is asked again and its
        // icon replaced in the same slot.
        if (entry.index >= 0 && entry.generation == m_fileGeneration)
            return entry.index;
        const QIcon icon = m_services.fileIcon(path);
        entry.generation = m_fileGeneration;
        if (icon.isNull())
            return -1;
        if (entry.index >= 0)
            m_icons[size_t(entry.index)] = icon;
        else
            entry.index = add(icon);
        return entry.index;
    }
    const QString key = extension.toLower();
    if (const auto known = m_byExtension.constFind(key); known != m_byExtension.cend())
        return known.value();
    const int index = add(m_services.fileIcon(path));
    // A null answer is stored as -1 too, so the platform is not asked again for that extension.
    m_byExtension.insert(key, index);
    return index;
}

std::optional<int> TIconCachers::KnownIndexOf(const QString &path) const
{
    const QString extension = ExtensionOf(path);
    if (HasOwnIcon(extension)) {
        const auto known = m_byFile.constFind(path);
        if (known != m_byFile.cend() && known->generation == m_fileGeneration)
            return known->index; // -1: asked, and the platform had none
        return std::nullopt;
    }
    const auto known = m_byExtension.constFind(extension.toLower());
    if (known == m_byExtension.cend())
        return std::nullopt;
    return known.value();
}

QIcon TIconCachers::FallbackIcon() const
{
    // Built once on first use: the first theme name found wins, and the others are fallbacks in
    // order.
    if (m_fallback.isNull())
        m_fallback = QIcon::fromTheme(QStringLiteral("application-octet-stream"),
            QIcon::fromTheme(QStringLiteral("unknown"), QIcon::fromTheme(QStringLiteral("text-x-generic"))));
    return m_fallback;
}

QIcon TIconCachers::Icon(int index) const
{
    return index >= 0 && size_t(index) < m_icons.size() ? m_icons[size_t(index)] : QIcon();
}

} // namespace brx

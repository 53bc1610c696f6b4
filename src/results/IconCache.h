#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

#include <optional>
#include <vector>

namespace brx {

class IPlatformServices;

// The file icons of Icon view. Icons are asked of the platform once per
// extension (lower-cased, with its dot; files without one share an entry) and
// kept for the whole run; ".exe", ".ico" and ".desktop" files carry their own
// icon and are asked for it one file at a time. A row keeps the index of its
// icon in IconIndex. User-interface thread only.
class TIconCachers
{
public:
    explicit TIconCachers(const IPlatformServices &services);

    // The index of the file's icon, -1 when the platform has none.
    int IconIndexOf(const QString &path);
    // The index IconIndexOf would give without asking the platform: the
    // extension's entry, or a file's own icon asked since the last refresh;
    // nothing when the platform must be asked (or -1 when it had no icon).
    std::optional<int> KnownIndexOf(const QString &path) const;
    // A null icon for -1 or any other index not handed out.
    QIcon Icon(int index) const;
    // What a row shows while its icon is unknown (IconIndex -1): the theme's
    // generic file icon.
    QIcon FallbackIcon() const;
    int IconCount() const { return int(m_icons.size()); }
    // Files with their own icon are asked again from now on (their icon may
    // have changed); each keeps its index.
    void RefreshFileIcons() { ++m_fileGeneration; }

    // The extension with its dot: from the last "." of the file name; empty
    // when the name has none.
    static QString ExtensionOf(const QString &path);
    static bool HasOwnIcon(const QString &extension);

private:
    int add(const QIcon &icon);

    const IPlatformServices &m_services;
    std::vector<QIcon> m_icons;
    mutable QIcon m_fallback;
    QHash<QString, int> m_byExtension; // the cache entries: extension -> index
    // Files with their own icon: path -> (index, when asked), so that asking
    // again reuses the file's slot instead of growing the list.
    struct TFileIcon
    {
        int index = -1;
        quint32 generation = 0;
    };
    QHash<QString, TFileIcon> m_byFile;
    quint32 m_fileGeneration = 0;
};

} // namespace brx

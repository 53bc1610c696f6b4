/*
 * Shows the file system's folders as a two-column checkable tree, keeping the search's checked
 * folders and the protected folders as path lists apart from the rows. A QFileSystemModel reads
 * the folders through an icon provider that never opens files. This proxy keeps two source
 * columns, answers check states from the lists and passes other folder-column roles through.
 * Changing a list repaints the loaded rows of one column through notifyBelow and emits a signal.
 */
#include "config/FolderTreeModel.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileSystemModel>

#include <algorithm>

namespace brx {

namespace {

QString cleanFolder(const QString &path)
{
    return QDir::cleanPath(path);
}

// Whether path lies strictly below folder.
bool isBelow(const QString &path, const QString &folder)
{
    // The root holds every other absolute path. For any other folder the character after the
    // prefix must be "/", so "/a/b" is below "/a" but "/ab" is not.
    if (folder == QLatin1String("/"))
        return path.size() > 1 && path.startsWith(u'/');
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == u'/';
}

QString childOf(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Icons and type names by the kind of entry alone. The stock provider reads a
// file's first bytes to tell its type, and some files never answer a read
// (/proc/kmsg blocks until the kernel logs): a folder tree the user can open
// anywhere must not freeze on them, and shows no files anyway.
class FolderIconProvider final : public QAbstractFileIconProvider
{
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo &info) const override
    {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }
};

} // namespace

QStringList CheckedFolderList(const QStringList &folders)
{
    // Empty entries are skipped and the rest cleaned, so "/a/./b/" and "/a/b" compare equal.
    QStringList sorted;
    for (const QString &folder : folders)
        if (!folder.isEmpty())
            sorted << cleanFolder(folder);
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QStringList result;
    for (const QString &folder : std::as_const(sorted)) {
        // A folder is dropped when an earlier kept folder equals it or holds it. The comparison is
        // case-sensitive, so "/A" and "/a" both stay.
        const bool inside = std::any_of(result.cbegin(), result.cend(),
            [&folder](const QString &kept) { return kept == folder || isBelow(folder, kept); });
        if (!inside)
            result << folder;
    }
    // A folder sorted before the folder that holds it ("/a/B" before "/a/b/c"
    // is fine, but "/A/x" may sort before "/a"): drop those as well.
    QStringList kept;
    for (const QString &folder : std::as_const(result)) {
        const bool inside = std::any_of(result.cbegin(), result.cend(),
            [&folder](const QString &other) { return isBelow(folder, other); });
        if (!inside)
            kept << folder;
    }
    return kept;
}

TFolderTreeModel::TFolderTreeModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_iconProvider(std::make_unique<FolderIconProvider>())
    , m_fs(new QFileSystemModel(this))
{
    // Read-only, with symlinks left unresolved. The filter lists folders and drives only, without
    // hidden ones; setShowHidden builds on the same base.
    m_fs->setIconProvider(m_iconProvider.get());
    m_fs->setReadOnly(true);
    m_fs->setResolveSymlinks(false);
    m_fs->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    setSourceModel(m_fs);
    m_fs->setRootPath(QStringLiteral("/"));
}

TFolderTreeModel::~TFolderTreeModel()
{
    // The file system model and its gathering thread ask the icon provider
    // until they end: gone before it.
    setSourceModel(nullptr);
    delete m_fs;
}

void TFolderTreeModel::setShowHidden(bool show)
{
    if (m_showHidden == show)
        return;
    m_showHidden = show;
    // The filter is rebuilt from the constructor's base, so turning hidden folders off removes
    // only the Hidden flag.
    QDir::Filters filter = QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot;
    if (show)
        filter |= QDir::Hidden;
    m_fs->setFilter(filter);
}

void TFolderTreeModel::setSubfolderLister(std::function<QStringList(const QString &)> lister)
{
    m_lister = std::move(lister);
}

QStringList TFolderTreeModel::subfolders(const QString &folder) const
{
    // A lister set through setSubfolderLister replaces the file-system read entirely. The default
    // returns full paths sorted by name and follows the hidden setting, as the tree does.
    if (m_lister)
        return m_lister(folder);
    QDir::Filters filter = QDir::AllDirs | QDir::NoDotAndDotDot;
    if (m_showHidden)
        filter |= QDir::Hidden;
    QStringList result;
    for (const QString &name : QDir(folder).entryList(filter, QDir::Name))
        result << childOf(folder, name);
    return result;
}

Qt::CheckState TFolderTreeModel::checkState(const QString &path) const
{
    const QString folder = cleanFolder(path);
    bool below = false;
    // Returns Checked at the first entry equal to the path or above it. Only when there is none
    // does an entry below make it partly checked.
    for (const QString &checked : m_checked) {
        if (checked == folder || isBelow(folder, checked))
            return Qt::Checked;
        if (isBelow(checked, folder))
            below = true;
    }
    return below ? Qt::PartiallyChecked : Qt::Unchecked;
}

void TFolderTreeModel::setChecked(const QString &path, bool checked)
{
    const QString folder = cleanFolder(path);
    if (folder.isEmpty())
        return;
    // Since no entry lies inside another, at most one entry can be above the folder.
    QString checkedAbove;
    for (const QString &c : std::as_const(m_checked))
        if (isBelow(folder, c))
            checkedAbove = c;
    // Entries at or below the folder go either way: checking covers them through the folder, and
    // clearing clears them.
    m_checked.removeIf([&folder](const QString &c) { return c == folder || isBelow(c, folder); });
    if (checked) {
        // Under a checked folder, a check adds nothing, because the folder is already checked
        // through it.
        if (checkedAbove.isEmpty())
            m_checked << folder;
    } else if (!checkedAbove.isEmpty()) {
        // The folder above stays checked for everything but the way down to this folder.
        m_checked.removeAll(checkedAbove);
        // Walks down from the folder above, checking each sibling off the path. With "/a" checked
        // and "/a/b/c" cleared, "/a" is replaced by "/a/d" and "/a/b/e" when those are the other
        // subfolders.
        QString level = checkedAbove;
        while (level != folder) {
            QString next;
            for (const QString &sub : subfolders(level)) {
                const QString child = cleanFolder(sub);
                if (child == folder || isBelow(folder, child))
                    next = child;
                else
                    m_checked << child;
            }
            if (next.isEmpty())
                break; // the folder is no longer listed below that level
            level = next;
        }
    }
    notifyColumn(FolderColumn);
    emit checksChanged();
}

void TFolderTreeModel::clearChecks()
{
    m_checked.clear();
    notifyColumn(FolderColumn);
    emit checksChanged();
}

QStringList TFolderTreeModel::checkedFolders() const
{
    return CheckedFolderList(m_checked);
}

bool TFolderTreeModel::isProtected(const QString &path) const
{
    return m_protected.contains(cleanFolder(path));
}

void TFolderTreeModel::toggleProtected(const QString &path)
{
    const QString key = cleanFolder(path);
    if (key.isEmpty())
        return;
    // Paths are compared as cleaned with their case kept, so "/a" and "/A" are separate marks.
    if (m_protected.contains(key))
        m_protected.removeAll(key);
    else
        m_protected << key;
    notifyColumn(ProtectColumn);
    emit protectedFoldersChanged();
}

void TFolderTreeModel::setProtectedFolders(const QStringList &folders)
{
    m_protected.clear();
    for (const QString &folder : folders) {
        const QString key = cleanFolder(folder);
        if (!key.isEmpty() && !m_protected.contains(key))
            m_protected << key;
    }
    notifyColumn(ProtectColumn);
    emit protectedFoldersChanged();
}

QString TFolderTreeModel::pathOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    // Column 0 is asked for every index, so a "Protect?" cell gives the path of its folder.
    return m_fs->filePath(mapToSource(index.siblingAtColumn(0)));
}

QModelIndex TFolderTreeModel::indexOf(const QString &path) const
{
    return mapFromSource(m_fs->index(cleanFolder(path)));
}

bool TFolderTreeModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    // Source column 1 is the file system model's size column; data and headerData answer it as
    // "Protect?" instead.
    return sourceColumn <= ProtectColumn;
}

QVariant TFolderTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // This column answers only its check state, tool tip and accessible text, so no size shows in
    // it.
    if (index.column() == ProtectColumn) {
        if (role == Qt::CheckStateRole)
            return isProtected(pathOf(index)) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return isProtected(pathOf(index)) ? QStringLiteral("Protected") : QStringLiteral("Not protected");
        return {};
    }
    if (role == Qt::CheckStateRole)
        return checkState(pathOf(index));
    return QSortFilterProxyModel::data(index, role);
}

bool TFolderTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    const QString path = pathOf(index);
    if (index.column() == ProtectColumn) {
        // Only a requested state that differs from the current one toggles, so setting the same
        // state twice changes nothing; the call still returns true.
        if ((value.toInt() == Qt::Checked) != isProtected(path))
            toggleProtected(path);
        return true;
    }
    // The box cycles between checked and clear; partly checked is only shown.
    setChecked(path, checkState(path) != Qt::Checked);
    return true;
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid index, in either column, can be checked and selected but not edited.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return f;
}

QVariant TFolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == FolderColumn)
            return QStringLiteral("Folder");
        if (section == ProtectColumn)
            return QStringLiteral("Protect?");
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

void TFolderTreeModel::notifyColumn(int column)
{
    notifyBelow(QModelIndex(), column);
}

void TFolderTreeModel::notifyBelow(const QModelIndex &parent, int column)
{
    // Only what the tree has loaded: rowCount does not fetch.
    const int rows = rowCount(parent);
    if (rows == 0)
        return;
    emit dataChanged(index(0, column, parent), index(rows - 1, column, parent), { Qt::CheckStateRole });
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = index(row, 0, parent);
        // A folder whose children are not fetched has no rows in the tree yet, so the walk stops
        // there.
        if (m_fs->canFetchMore(mapToSource(child)))
            continue;
        notifyBelow(child, column);
    }
}

} // namespace brx

#include "moc_FolderTreeModel.cpp"

#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractFileIconProvider;
class QFileSystemModel;

namespace brx {

// The checked folders a search scans: sorted without regard to case, with
// every folder that lies inside another listed folder left out, and
// duplicates dropped.
QStringList CheckedFolderList(const QStringList &folders);

// The folder tree of "Step 1 : Search": the file system's folders (no files)
// under a proxy with two columns, "Folder" with a three-state check box and
// "Protect?" with the protected mark. Checks are kept by path, so folders
// that the tree has not loaded yet can be checked (the "-shell" hand-over):
// a folder is checked when it or a folder above it is checked, partly
// checked when a folder below it is. Protected marks are the protected-folder
// list itself (lower-case paths). The file system model's other columns
// (size, type, date) are filtered out, with every change it reports in them.
class TFolderTreeModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum Column { FolderColumn = 0, ProtectColumn = 1 };

    explicit TFolderTreeModel(QObject *parent = nullptr);
    ~TFolderTreeModel() override;

    QFileSystemModel *fileSystemModel() const { return m_fs; }
    // Hidden folders are listed only while this is on ("Show hidden folder").
    void setShowHidden(bool show);
    bool showHidden() const { return m_showHidden; }

    // How the subfolders of a folder are listed when a check below a checked
    // folder is cleared; the default reads the file system (hidden folders
    // only while they are shown).
    void setSubfolderLister(std::function<QStringList(const QString &folder)> lister);

    Qt::CheckState checkState(const QString &path) const;
    // A click on a folder's check box: checking checks everything below it;
    // clearing clears everything below it and, when a folder above was
    // checked, leaves that folder's other subfolders checked.
    void setChecked(const QString &path, bool checked);
    void clearChecks();
    // The tree's own list, in CheckedFolderList's order.
    QStringList checkedFolders() const;

    bool isProtected(const QString &path) const;
    // A click on the "Protect?" box: adds the lower-cased path to the
    // protected-folder list, or removes it when it is there.
    void toggleProtected(const QString &path);
    const QStringList &protectedFolders() const { return m_protected; }
    void setProtectedFolders(const QStringList &folders);

    QString pathOf(const QModelIndex &index) const;
    QModelIndex indexOf(const QString &path) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

signals:
    void checksChanged();
    void protectedFoldersChanged();

private:
    QStringList subfolders(const QString &folder) const;
    // Repaints the loaded part of the tree's column.
    void notifyColumn(int column);
    void notifyBelow(const QModelIndex &parent, int column);

    // Outlives m_fs (see the destructor).
    std::unique_ptr<QAbstractFileIconProvider> m_iconProvider;
    QFileSystemModel *m_fs;
    bool m_showHidden = false;
    QStringList m_checked; // clean absolute paths, none inside another
    QStringList m_protected; // lower-case paths
    std::function<QStringList(const QString &)> m_lister;
};

} // namespace brx

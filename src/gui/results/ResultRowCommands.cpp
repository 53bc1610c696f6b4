/*
 * Carries out the result window's commands on the focused row, the row holding the view's current
 * index. Each command turns that row into a path through the model's list and does nothing when
 * there is none. Find keeps its text and direction between calls, so Find next repeats the last
 * search from wherever the focus now is. Opening, revealing and properties go through the platform
 * services, and every message goes through the prompts.
 */
#include "gui/results/ResultRowCommands.h"

#include "config/PlatformServices.h"
#include "config/Prompts.h"
#include "gui/results/searchForm.h"
#include "results/ResultCommands.h"
#include "results/ResultListModel.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTreeView>

namespace brx {

TResultRowCommands::TResultRowCommands(
    ResultListModel &model, QTreeView &view, IPlatformServices &platform, IPrompts &prompts, QWidget *window)
    : QObject(window)
    , m_model(model)
    , m_view(view)
    , m_platform(platform)
    , m_prompts(prompts)
    , m_window(window)
{
    setObjectName(QStringLiteral("resultRowCommands"));
}

int TResultRowCommands::focusedRow() const
{
    const QModelIndex current = m_view.currentIndex();
    // -1 means the view has no current index; callers treat it as "no focus".
    return current.isValid() ? current.row() : -1;
}

QString TResultRowCommands::focusedPath() const
{
    const int row = focusedRow();
    // The range check stops a stale current index from reaching row(): for example, row 5 after
    // the list has shrunk to 3 rows. An empty path then stands for "no file".
    return row >= 0 && row < m_model.list().count() ? m_model.list().row(row).Path : QString();
}

void TResultRowCommands::setFindText(const QString &text, TFindDirection direction)
{
    m_findText = text;
    m_findDirection = direction;
}

void TResultRowCommands::find()
{
    TformSearch dialog(m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setFindText(dialog.text(), dialog.direction());
    findNext();
}

bool TResultRowCommands::findNext()
{
    // The search starts from the focused row, or from -1 when there is none. The result says
    // whether a match was found and which row should take the focus.
    const TFindResult result = m_model.list().FindInList(m_findText, m_findDirection, focusedRow());
    m_view.setFocus();
    if (result.focusedRow >= 0) {
        const QModelIndex index = m_model.index(result.focusedRow, 0);
        if (result.found) {
            m_view.selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_view.scrollTo(index);
        } else if (focusedRow() < 0) {
            m_view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
    }
    if (!result.found)
        m_prompts.information(QLatin1Char('"') + m_findText + QStringLiteral("\" not Found"));
    return result.found;
}

void TResultRowCommands::openFocused()
{
    const QString path = focusedPath();
    if (path.isEmpty())
        return;
    // A row can outlive its file, so the file is checked before the shell is asked to open it.
    if (!QFileInfo::exists(path)) {
        m_prompts.warning(NotFoundText(path));
        return;
    }
    m_platform.openWithShell(path);
}

void TResultRowCommands::openContainingFolder()
{
    const QString path = focusedPath();
    if (!path.isEmpty())
        m_platform.revealInFileManager(path);
}

void TResultRowCommands::copyFileName()
{
    const QString path = focusedPath();
    if (!path.isEmpty())
        QApplication::clipboard()->setText(path);
}

void TResultRowCommands::copyFolderName()
{
    const QString path = focusedPath();
    if (!path.isEmpty())
        QApplication::clipboard()->setText(folderPart(path).toString());
}

void TResultRowCommands::showProperties()
{
    const QString path = focusedPath();
    // A true answer means the platform showed its own window. Only a false answer, or no path,
    // leads past this line.
    if (path.isEmpty() || m_platform.showProperties(path))
        return;
    // No file manager answered: what the file system says about the file.
    const QFileInfo info(path);
    if (!info.exists()) {
        m_prompts.warning(NotFoundText(path));
        return;
    }
    // The prompt is built from the QFileInfo already read and the default locale.
    m_prompts.information(FilePropertiesText(path, info, QLocale()), QStringLiteral("Properties"));
}

} // namespace brx

#pragma once

#include "results/ResultList.h"

#include <QObject>

class QTreeView;
class QWidget;

namespace brx {

class IPlatformServices;
class IPrompts;
class ResultListModel;

// The result window's commands on the focused row: finding, opening the file
// or its folder, copying its names and its properties.
class TResultRowCommands final : public QObject
{
    Q_OBJECT
public:
    TResultRowCommands(ResultListModel &model, QTreeView &view, IPlatformServices &platform,
        IPrompts &prompts, QWidget *window);

    // "Find...": the find window, then Find next with what its OK keeps.
    void find();
    // Find next with this text and direction.
    void setFindText(const QString &text, TFindDirection direction);
    QString findText() const { return m_findText; }
    // FindInList from the focused row; on failure the message "\"text\" not Found".
    bool findNext();
    // Opens the focused file with the desktop, or warns that it could not be found.
    void openFocused();
    void openContainingFolder();
    void copyFileName();
    void copyFolderName();
    // The file manager's properties window, or what the file system says.
    void showProperties();

    int focusedRow() const;
    QString focusedPath() const;

private:
    ResultListModel &m_model;
    QTreeView &m_view;
    IPlatformServices &m_platform;
    IPrompts &m_prompts;
    QWidget *m_window;
    QString m_findText;
    TFindDirection m_findDirection = fdForward;
};

} // namespace brx

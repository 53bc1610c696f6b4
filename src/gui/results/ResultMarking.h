#pragma once

#include "gui/results/FileActionRunner.h"

#include <QObject>

#include <atomic>
#include <vector>

class QWidget;

namespace brx {

class IPrompts;
class ResultListModel;
class TConditionsPass;
class TformCheckingEngine;
class TformFolderMark;

// Marking in the result window: the rules of the Mark menu, the same-folder
// and Advanced Marking windows, marking the selection, and the passes over
// the list that the marking and filter windows start.
class TResultMarking final : public QObject
{
    Q_OBJECT
public:
    TResultMarking(ResultListModel &model, IPrompts &prompts, TResultPassHost host, QWidget *window);

    // The Mark menu entry with this tag (amAdvanced opens Advanced Marking).
    void autoMark(int tag);
    // "Mark same folder as selected..." over the selected rows.
    void markSameFolder(const std::vector<int> &selectedRows);
    // Marks the selected rows, or unmarks them when all are marked.
    void toggleSelected(std::vector<int> selectedRows);
    // Runs the pass in steps under "Processing List.." with the caption;
    // Abort stops it between rows.
    void runPass(const QString &caption, TConditionsPass pass);

    // The marking windows, made when first needed.
    TformFolderMark *folderMarkForm();
    TformCheckingEngine *checkingEngineForm();
    // A new session: the windows start from their defaults.
    void resetWindows();

private:
    ResultListModel &m_model;
    IPrompts &m_prompts;
    TResultPassHost m_host;
    QWidget *m_window;
    TformFolderMark *m_folderMarkForm = nullptr;
    TformCheckingEngine *m_checkingEngineForm = nullptr;
    std::atomic<bool> m_aborted { false };
};

} // namespace brx

#pragma once

#include "results/UndoMoves.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace brx {

class IPrompts;

// "Undo Move": the logged moves, Origin and Destination, of which the user
// selects those to take back.
class TformUndo : public QDialog
{
    Q_OBJECT
public:
    TformUndo(std::vector<TUndoEntry> entries, IPrompts &prompts, QWidget *parent = nullptr);

    // The selected entries in list (log) order.
    std::vector<TUndoEntry> selectedEntries() const;
    QTreeWidget *list() const { return m_list; }
    QPushButton *undoButton() const { return m_undo; }
    void selectAll(bool select);

private:
    void confirm();

    std::vector<TUndoEntry> m_entries;
    IPrompts &m_prompts;
    QTreeWidget *m_list;
    QPushButton *m_undo;
};

} // namespace brx

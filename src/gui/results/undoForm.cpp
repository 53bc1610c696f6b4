/*
 * Lists the undo entries in a two-column tree with one row per entry, and each row keeps its
 * entry's index in UserRole. The Select all and Select none buttons change the selection, and Undo
 * accepts only when at least one row is selected. After exec, selectedEntries maps the selected
 * rows back to the stored entries.
 */
#include "gui/results/undoForm.h"

#include "config/Prompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brx {

TformUndo::TformUndo(std::vector<TUndoEntry> entries, IPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_entries(std::move(entries))
    , m_prompts(prompts)
    , m_list(new QTreeWidget)
    , m_undo(new QPushButton(QStringLiteral("Undo")))
{
    setObjectName(QStringLiteral("formUndo"));
    setWindowTitle(QLatin1String(UndoMoveCaption));
    setAccessibleName(windowTitle());
    setModal(true);

    m_list->setAccessibleName(QStringLiteral("Moved files"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({ QStringLiteral("Origin"), QStringLiteral("Destination") });
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformRowHeights(true);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        auto *item = new QTreeWidgetItem(m_list, { m_entries[i].Origin, m_entries[i].Destination });
        // selectedEntries reads this index to find the entry behind a row.
        item->setData(0, Qt::UserRole, int(i));
    }
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    // The user can drag the columns; the Origin column starts at 330 pixels.
    m_list->header()->resizeSection(0, 330);

    auto button = [](const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setAccessibleName(caption);
        return b;
    };
    QPushButton *all = button(QStringLiteral("Select all"));
    QPushButton *none = button(QStringLiteral("Select none"));
    QPushButton *cancel = button(QStringLiteral("Cancel"));
    m_undo->setAccessibleName(m_undo->text());
    // As the default button, Undo is triggered by Enter.
    m_undo->setDefault(true);
    connect(all, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { selectAll(false); });
    connect(m_undo, &QPushButton::clicked, this, &TformUndo::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(m_undo);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(720, 360);
}

void TformUndo::selectAll(bool select)
{
    if (select)
        m_list->selectAll();
    else
        m_list->clearSelection();
}

std::vector<TUndoEntry> TformUndo::selectedEntries() const
{
    std::vector<TUndoEntry> selected;
    // The rows are walked in order, so the result follows list order: with rows 2 and 0 selected,
    // the entries come back as 0 then 2.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->isSelected())
            selected.push_back(m_entries[size_t(item->data(0, Qt::UserRole).toInt())]);
    }
    return selected;
}

void TformUndo::confirm()
{
    // With nothing selected a message is shown and the dialog stays open.
    if (m_list->selectedItems().isEmpty()) {
        m_prompts.information(QLatin1String(SelectItemText));
        return;
    }
    accept();
}

} // namespace brx

/*
 * Shows a TSessionLog model in a single-column tree view that follows the log as it grows. setLog
 * wires the model's insert, reset and destroy signals to this window. Inserts and resets go to
 * linesAdded, which widens the column for the new lines and makes the last line current. An event
 * filter on the view turns the copy shortcut into copySelection, which puts the selected lines on
 * the clipboard in log order.
 */
#include "gui/session/logForm.h"

#include "results/SessionLog.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace brx {

TformLog::TformLog(QWidget *parent)
    : QWidget(parent)
    , m_logLB(new QTreeView(this))
{
    setObjectName(QStringLiteral("formLog"));
    setWindowTitle(QStringLiteral("This Session Log"));

    m_logLB->setObjectName(QStringLiteral("logLB"));
    m_logLB->setAccessibleName(QStringLiteral("This Session Log"));
    m_logLB->setRootIsDecorated(false);
    m_logLB->setUniformRowHeights(true);
    m_logLB->setItemsExpandable(false);
    m_logLB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_logLB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_logLB->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_logLB->header()->setStretchLastSection(false);
    m_logLB->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_logLB->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_logLB);
}

void TformLog::setLog(TSessionLog *log)
{
    // Drops every connection from the previous log to this window, so its signals stop reaching
    // linesAdded.
    if (m_log)
        disconnect(m_log, nullptr, this, nullptr);
    m_log = log;
    m_logLB->setModel(log);
    if (!log)
        return;
    connect(log, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first, int last) { linesAdded(first, last); });
    // After a reset every line is measured again; with an empty log last is -1.
    connect(log, &QAbstractItemModel::modelReset, this, [this] { linesAdded(0, m_log->Count() - 1); });
    // Clears the pointer and the view's model when the log is deleted, so later calls never reach
    // it.
    connect(log, &QObject::destroyed, this, [this] {
        m_log = nullptr;
        m_logLB->setModel(nullptr);
    });
    // Sizes the column and selects the last line for the lines already in the log.
    linesAdded(0, log->Count() - 1);
}

void TformLog::linesAdded(int first, int last)
{
    // The column is at least as wide as the list and wide enough for every
    // line added; it never narrows while lines are added.
    const QFontMetrics metrics = m_logLB->fontMetrics();
    // Extra room per line: twice the style's horizontal focus-frame margin plus 8 pixels. With a
    // viewport 300 wide and a longest new line of 420 pixels, the column becomes 420 plus this
    // margin.
    const int margin = 2 * m_logLB->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_logLB) + 8;
    int width = std::max(m_logLB->viewport()->width(), m_logLB->columnWidth(0));
    // A negative first is clamped to 0. When last is below first no line is measured, and only the
    // viewport and current widths count.
    for (int row = std::max(first, 0); row <= last; ++row)
        width = std::max(width, metrics.horizontalAdvance(m_log->Lines().at(row)) + margin);
    m_logLB->setColumnWidth(0, width);
    // An empty log has no line to select.
    if (last < 0)
        return;
    const QModelIndex index = m_log->index(last, 0);
    m_logLB->setCurrentIndex(index);
    m_logLB->scrollTo(index);
}

bool TformLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_logLB && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TformLog::copySelection() const
{
    if (!m_log)
        return;
    QModelIndexList rows = m_logLB->selectionModel()->selectedRows();
    // Rows come in the order they were selected; sorting puts the copied text in log order.
    std::sort(rows.begin(), rows.end(),
        [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex &row : rows)
        lines << m_log->Lines().value(row.row());
    // With nothing selected the clipboard is left as it was.
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

} // namespace brx

#pragma once

#include <QWidget>

class QTreeView;

namespace brx {

class TSessionLog;

// The session log window: the log's lines in one column, "Record", oldest
// first. Created with the main window without a border, so it can sit inside
// another window or be shown on its own. It follows the log: every added
// line is scrolled into view and becomes the current line, and the column
// widens to fit the longest line (horizontal scrolling beyond the window).
// Read-only; lines can be selected and copied (Ctrl+C).
class TformLog : public QWidget
{
    Q_OBJECT
public:
    explicit TformLog(QWidget *parent = nullptr);

    // The log shown (not owned; null shows nothing). The log must outlive
    // the window or be replaced before it goes.
    void setLog(TSessionLog *log);
    TSessionLog *log() const { return m_log; }

    // The list, for the main window's actions and for tests.
    QTreeView *view() const { return m_logLB; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void linesAdded(int first, int last);
    void copySelection() const;

    TSessionLog *m_log = nullptr;
    QTreeView *m_logLB;
};

} // namespace brx

#pragma once

#include <QDialog>
#include <QLocale>

class QLabel;

namespace brx {

struct TInfo;
class TLifetimeCounter;

// The counter window "Counter" (Tools, "Counter..."): the deletions and
// moves of this session and the search's total, then the lifetime deletions
// and moves, each as "count [size]". A single "Close" button that also
// answers Escape. The lines are not computed when the window opens:
// ShowStatistics rewrites all five whenever the statistics are recounted,
// so the window always shows the state after the last change.
class TformCounter : public QDialog
{
    Q_OBJECT
public:
    explicit TformCounter(QWidget *parent = nullptr);

    // Rewrites the five lines from the session's statistics and the
    // lifetime counters.
    void ShowStatistics(
        const TInfo &info, const TLifetimeCounter &counters, const QLocale &locale = QLocale());

    // The texts shown, for the result window's display and for tests.
    QString sessionDeletedText() const;
    QString sessionMovedText() const;
    QString sessionAllText() const;
    QString allDeletedText() const;
    QString allMovedText() const;

private:
    QLabel *m_sessionDeletedLbl;
    QLabel *m_sessionMovedLbl;
    QLabel *m_sessionAllLbl;
    QLabel *m_allDeletedLbl;
    QLabel *m_allMovedLbl;
};

} // namespace brx

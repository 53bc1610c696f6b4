#pragma once

#include "gui/widgets/ElapsedClock.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace brx {

class ElidedPathLabel;

// "Comparing content": the pair of files being compared byte by byte, the
// progress of the pair and of all candidate groups, the elapsed time, "Skip"
// for a large pair and "Abort".
class TformCheckContent : public QWidget
{
    Q_OBJECT
public:
    explicit TformCheckContent(QWidget *parent = nullptr);

    // "Skip" is offered for pairs of at least minSizeToSkip bytes when
    // allowSkip is set.
    void begin(qint64 originMs, bool allowSkip, qint64 minSizeToSkip);
    void end();

    void OnCheckContent(int percent);
    void OnComparingFile(int percent, qint64 size, bool newPair, const QString &path2, const QString &path1);

    QPushButton *skipButton() const { return m_skip; }
    QPushButton *abortButton() const { return m_abort; }
    QString file1Text() const;
    QString file2Text() const;

signals:
    void abortClicked();
    // assumeSame: the skipped pair counts as identical. The choice is not
    // offered, so a skipped pair counts as different.
    void skipClicked(bool assumeSame);

private:
    void tick();

    QProgressBar *m_fileBar;
    ElidedPathLabel *m_file1;
    ElidedPathLabel *m_file2;
    QLabel *m_size;
    QProgressBar *m_overallBar;
    QLabel *m_elapsed;
    QPushButton *m_skip;
    QPushButton *m_abort;
    QTimer *m_timer;
    ElapsedClock m_clock;
    bool m_allowSkip = true;
    qint64 m_minSizeToSkip = 0;
};

} // namespace brx

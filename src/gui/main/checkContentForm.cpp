/*
 * A progress panel for a byte-by-byte comparison, driven entirely by calls from outside. begin
 * resets the bars and labels, then starts the elapsed clock and a one-second timer that refreshes
 * the elapsed label. OnCheckContent moves the overall bar. OnComparingFile moves the file bar and,
 * when a new pair starts, shows its paths and size and decides whether Skip is enabled. end stops
 * the timer. Abort and Skip only emit signals, so the receiver decides what actually stops.
 */
#include "gui/main/checkContentForm.h"

#include "gui/widgets/ElidedPathLabel.h"
#include "results/FileSizeText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace brx {

namespace {

// The label is created without a parent; the layout it is added to reparents it.
QLabel *boldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// These widgets start unparented and are reparented when the constructor adds them to layouts;
// only the timer is given a parent at once.
TformCheckContent::TformCheckContent(QWidget *parent)
    : QWidget(parent)
    , m_fileBar(new QProgressBar)
    , m_file1(new ElidedPathLabel)
    , m_file2(new ElidedPathLabel)
    , m_size(new QLabel)
    , m_overallBar(new QProgressBar)
    , m_elapsed(new QLabel(QStringLiteral("00:00:00")))
    , m_skip(new QPushButton(QStringLiteral("Skip")))
    , m_abort(new QPushButton(QStringLiteral("Abort")))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("formCheckContent"));
    setWindowTitle(QStringLiteral("Comparing content"));
    setAccessibleName(windowTitle());
    m_fileBar->setRange(0, 100);
    m_overallBar->setRange(0, 100);
    m_fileBar->setAccessibleName(QStringLiteral("File progress"));
    m_overallBar->setAccessibleName(QStringLiteral("Overall progress"));
    m_file1->setAccessibleName(QStringLiteral("File 1"));
    m_file2->setAccessibleName(QStringLiteral("File 2"));
    m_size->setAccessibleName(QStringLiteral("File size"));
    m_elapsed->setAccessibleName(QStringLiteral("Elapsed time"));

    auto *files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("File 1     :")), 0, 0);
    files->addWidget(m_file1, 0, 1);
    files->addWidget(new QLabel(QStringLiteral("File 2     :")), 1, 0);
    files->addWidget(m_file2, 1, 1);
    files->addWidget(new QLabel(QStringLiteral("File size :")), 2, 0);
    files->addWidget(m_size, 2, 1);
    files->setColumnStretch(1, 1);

    auto *elapsedRow = new QHBoxLayout;
    elapsedRow->addWidget(new QLabel(QStringLiteral("Elapsed time : ")));
    elapsedRow->addWidget(m_elapsed);
    elapsedRow->addStretch();

    m_skip->setObjectName(QStringLiteral("skipBtn"));
    m_skip->setAccessibleName(QStringLiteral("Skip"));
    m_abort->setObjectName(QStringLiteral("abortBtn"));
    m_abort->setAccessibleName(QStringLiteral("Abort"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_skip);
    buttons->addWidget(m_abort);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(boldLabel(QStringLiteral("File progress")));
    layout->addWidget(m_fileBar);
    layout->addLayout(files);
    layout->addWidget(boldLabel(QStringLiteral("Overall progress")));
    layout->addWidget(m_overallBar);
    layout->addLayout(elapsedRow);
    layout->addLayout(buttons);

    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TformCheckContent::tick);
    connect(m_abort, &QPushButton::clicked, this, [this] {
        // Abort freezes the elapsed clock straight away, before end is called.
        m_timer->stop();
        emit abortClicked();
    });
    connect(m_skip, &QPushButton::clicked, this, [this] {
        // Skip disables itself so one pair is skipped at most once, until a new pair enables it
        // again. It emits false, so the skipped pair counts as different.
        m_skip->setEnabled(false);
        emit skipClicked(false);
    });
}

void TformCheckContent::begin(qint64 originMs, bool allowSkip, qint64 minSizeToSkip)
{
    m_allowSkip = allowSkip;
    m_minSizeToSkip = minSizeToSkip;
    // Skip stays disabled until the first pair arrives through OnComparingFile.
    m_skip->setEnabled(false);
    m_fileBar->setValue(0);
    m_overallBar->setValue(0);
    m_file1->setPath(QStringLiteral("filename1"));
    m_file2->setPath(QStringLiteral("filename2"));
    m_size->clear();
    m_clock.start(originMs);
    m_timer->start();
    // Ticking at once shows the starting time now rather than a second later.
    tick();
}

void TformCheckContent::end()
{
    m_timer->stop();
    m_skip->setEnabled(false);
}

void TformCheckContent::OnCheckContent(int percent)
{
    // Out-of-range values are clamped, so 130 shows 100 and -5 shows 0.
    m_overallBar->setValue(qBound(0, percent, 100));
}

void TformCheckContent::OnComparingFile(
    int percent, qint64 size, bool newPair, const QString &path2, const QString &path1)
{
    m_fileBar->setValue(qBound(0, percent, 100));
    // Progress within the same pair only moves the file bar; the labels and the Skip state stay as
    // they are.
    if (!newPair)
        return;
    // The parameters arrive path2 first, but path1 still goes to the File 1 label.
    m_file1->setPath(path1);
    m_file2->setPath(path2);
    m_size->setText(FormatFileSize(size));
    // For example, with minSizeToSkip 1048576, a pair of 500000 bytes leaves Skip disabled.
    m_skip->setEnabled(m_allowSkip && size >= m_minSizeToSkip);
}

QString TformCheckContent::file1Text() const
{
    return m_file1->path();
}

QString TformCheckContent::file2Text() const
{
    return m_file2->path();
}

void TformCheckContent::tick()
{
    m_elapsed->setText(m_clock.text());
}

} // namespace brx

/*
 * Builds the progress panel of the folder scan: a grid of three captioned values and an "Abort"
 * button, whose click is passed on as abortClicked. begin takes the search's clock and starts a
 * one-second timer that copies the clock's text into the elapsed label. The caller feeds each
 * scanner update to setProgress, and end stops the timer. The clock is not owned; tick reads it
 * until end stops the timer.
 */
#include "gui/main/fileSearchForm.h"

#include "gui/widgets/ElapsedClock.h"
#include "gui/widgets/ElidedPathLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace brx {

TformSearchFile::TformSearchFile(QWidget *parent)
    : QWidget(parent)
    , m_folder(new ElidedPathLabel)
    , m_found(new QLabel)
    , m_elapsed(new QLabel(QStringLiteral("00:00:00")))
    , m_abort(new QPushButton(QStringLiteral("Abort")))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("formSearchFile"));
    setWindowTitle(QStringLiteral("Searching for files..."));
    setAccessibleName(windowTitle());

    auto *grid = new QGridLayout;
    auto addRow = [grid](int row, const QString &caption, QWidget *value) {
        auto *label = new QLabel(caption);
        label->setBuddy(value);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        // The accessible name is the caption without padding and colon: "Folder             : "
        // trims to "Folder             :", loses the colon and trims again to "Folder".
        value->setAccessibleName(caption.trimmed().remove(QLatin1Char(':')).trimmed());
    };
    addRow(0, QStringLiteral("Folder             : "), m_folder);
    addRow(1, QStringLiteral("Found            : "), m_found);
    addRow(2, QStringLiteral("Elapsed Time : "), m_elapsed);
    grid->setColumnStretch(1, 1);

    m_abort->setObjectName(QStringLiteral("abortBtn"));
    m_abort->setAccessibleName(QStringLiteral("Abort"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_abort);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TformSearchFile::tick);
    connect(m_abort, &QPushButton::clicked, this, &TformSearchFile::abortClicked);
}

TformSearchFile::~TformSearchFile() = default;

void TformSearchFile::begin(const ElapsedClock *clock, int acceptedFiles)
{
    m_clock = clock;
    m_folder->setPath(QString());
    m_found->setText(QStringLiteral("%1 files").arg(acceptedFiles));
    // Called at once so the elapsed label shows the clock's text now instead of one second later.
    tick();
    m_timer->start();
}

void TformSearchFile::end()
{
    m_timer->stop();
}

void TformSearchFile::setProgress(int filesFound, const QString &folder)
{
    m_found->setText(QString::number(filesFound));
    m_folder->setPath(folder);
}

QString TformSearchFile::folderText() const
{
    return m_folder->path();
}

QString TformSearchFile::foundText() const
{
    return m_found->text();
}

void TformSearchFile::tick()
{
    // Before the first begin there is no clock, and the label keeps "00:00:00".
    if (m_clock)
        m_elapsed->setText(m_clock->text());
}

} // namespace brx

/*
 * Hosts the three progress forms of a search in one stacked layout, together with an operation
 * caption and the auto-shutdown box. connectController wires the controller's signals so that each
 * phase shows its form, and wires the forms' Abort and Skip buttons back to the controller. begin
 * resets the panel before a search, and end stops every form after it. Index 0 of the stack is a
 * blank widget that stands for no form, and the caption takes the title of the form shown last.
 * One search clock, restarted in begin, gives every phase the same time origin.
 */
#include "gui/main/progressPanel.h"

#include "config/ApplicationOption.h"
#include "engine/SearchController.h"
#include "gui/main/checkContentForm.h"
#include "gui/main/fileSearchForm.h"
#include "gui/main/processingListForm.h"
#include "storage/SearchSession.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace brx {

TProgressPanel::TProgressPanel(TSearchSession &session, const TApplicationOption &options, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_options(options)
{
    setObjectName(QStringLiteral("progressPanel"));
    auto *outer = new QVBoxLayout(this);
    // The stretches above and below, and the 1:4:1 side stretches, keep the column centred in the
    // panel.
    outer->addStretch();

    auto *column = new QVBoxLayout;
    m_oprLbl = new QLabel;
    m_oprLbl->setObjectName(QStringLiteral("oprLbl"));
    QFont bold = m_oprLbl->font();
    bold.setBold(true);
    m_oprLbl->setFont(bold);
    m_oprLbl->setAccessibleName(QStringLiteral("Operation"));

    auto *formProgressPanel = new QWidget;
    formProgressPanel->setObjectName(QStringLiteral("formProgressPanel"));
    // The host keeps a width of at least 80 average characters, whichever form is current.
    formProgressPanel->setMinimumWidth(fontMetrics().averageCharWidth() * 80);
    m_hostLayout = new QStackedLayout(formProgressPanel);
    m_fileSearchForm = new TformSearchFile;
    m_processingForm = new TformProcessingList;
    m_checkContentForm = new TformCheckContent;
    // The blank page at index 0 is what begin, end, CloseFormProgressLink and linkedForm treat as
    // no form shown.
    m_hostLayout->addWidget(new QWidget);
    m_hostLayout->addWidget(m_fileSearchForm);
    m_hostLayout->addWidget(m_processingForm);
    m_hostLayout->addWidget(m_checkContentForm);

    const QString autoShutdown = QStringLiteral("Auto save session and shutdown computer after search");
    m_autoshutCK = new QCheckBox(autoShutdown);
    m_autoshutCK->setObjectName(QStringLiteral("autoshutCK"));
    m_autoshutCK->setAccessibleName(autoShutdown);
    // Writes straight into the session's criteria, so the choice counts for the search under way;
    // it uses clicked rather than toggled, so a setChecked from setAutoShutdown writes nothing
    // back.
    connect(m_autoshutCK, &QCheckBox::clicked, this,
        [this](bool on) { m_session.Criteria().isAutoShutdown = on; });

    column->addWidget(m_oprLbl);
    column->addWidget(formProgressPanel);
    column->addSpacing(fontMetrics().height());
    column->addWidget(m_autoshutCK);

    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addLayout(column, 4);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch();
}

void TProgressPanel::connectController(TSearchController &controller)
{
    TSearchController *c = &controller;
    connect(m_fileSearchForm, &TformSearchFile::abortClicked, c, &TSearchController::Abort);
    connect(m_processingForm, &TformProcessingList::abortClicked, c, &TSearchController::Abort);
    connect(m_checkContentForm, &TformCheckContent::abortClicked, c, &TSearchController::Abort);
    connect(m_checkContentForm, &TformCheckContent::skipClicked, c, &TSearchController::Skip);

    connect(c, &TSearchController::fileSearchStarted, this, [this] {
        // The file search form shares this panel's clock object and gets the source total read
        // from the session info when the search starts.
        m_fileSearchForm->begin(&m_searchClock, m_session.Info().SrcTotalFile);
        ShowFormLinked(m_fileSearchForm);
    });
    connect(c, &TSearchController::fileSearchProgress, m_fileSearchForm, &TformSearchFile::setProgress);
    // A new phase stops the file search form's timer first; the processing form's clock starts at
    // the search's elapsed time, so the shown time keeps running on.
    connect(c, &TSearchController::phaseStarted, this, [this](bool, const QString &caption) {
        m_fileSearchForm->end();
        m_processingForm->begin(caption, m_searchClock.elapsedMs());
        ShowFormLinked(m_processingForm);
    });
    connect(c, &TSearchController::phaseProgress, m_processingForm, &TformProcessingList::setProgress);
    connect(c, &TSearchController::phaseEnded, this, [this] {
        m_processingForm->end();
        // Goes back to the blank page only when this form is still the one shown, so a form shown
        // later stays visible.
        CloseFormProgressLink(m_processingForm);
    });
    connect(c, &TSearchController::comparisonStarted, this, [this] {
        // The skip settings are read from the live options each time a comparison starts.
        m_checkContentForm->begin(
            m_searchClock.elapsedMs(), m_options.allowSkip, m_options.minFileSizeToSkip);
        ShowFormLinked(m_checkContentForm);
    });
    connect(
        c, &TSearchController::checkContentProgress, m_checkContentForm, &TformCheckContent::OnCheckContent);
    connect(c, &TSearchController::comparingFile, m_checkContentForm, &TformCheckContent::OnComparingFile);
    connect(c, &TSearchController::comparisonEnded, this, [this] {
        m_checkContentForm->end();
        CloseFormProgressLink(m_checkContentForm);
    });
}

void TProgressPanel::begin()
{
    // Restarts the search clock for each search; the blank page stays until the controller's first
    // signal shows a form.
    m_searchClock.start();
    m_oprLbl->clear();
    m_hostLayout->setCurrentIndex(0);
}

void TProgressPanel::end()
{
    // Stops all three forms, whichever one was running, so no form timer outlives the search.
    m_fileSearchForm->end();
    m_processingForm->end();
    m_checkContentForm->end();
    m_hostLayout->setCurrentIndex(0);
}

void TProgressPanel::setAutoShutdown(bool on)
{
    m_autoshutCK->setChecked(on);
}

void TProgressPanel::ShowFormLinked(QWidget *form)
{
    m_hostLayout->setCurrentWidget(form);
    // The caption follows the form's window title; the phase handler calls the processing form's
    // begin first, which sets that title to the phase caption.
    m_oprLbl->setText(form->windowTitle());
}

void TProgressPanel::CloseFormProgressLink(QWidget *form)
{
    // The caption is left as it was when the form closes.
    if (m_hostLayout->currentWidget() == form)
        m_hostLayout->setCurrentIndex(0);
}

QWidget *TProgressPanel::linkedForm() const
{
    // nullptr while the blank page is current.
    return m_hostLayout->currentIndex() > 0 ? m_hostLayout->currentWidget() : nullptr;
}

QString TProgressPanel::operationText() const
{
    return m_oprLbl->text();
}

} // namespace brx

/*
 * Keeps the filter's on/off flag and switches it by running a filtering or a show-all pass through
 * the shared marking runner, then setting the flag and emitting switched. configure and toggle do
 * nothing while a pass is running.
 */
#include "gui/results/ResultFilter.h"

#include "config/ApplicationOption.h"
#include "gui/results/ResultMarking.h"
#include "gui/results/conditionsForm.h"
#include "results/MarkingConditions.h"
#include "results/ResultListModel.h"

namespace brx {

TResultFilter::TResultFilter(ResultListModel &model, IPrompts &prompts, TResultMarking &marking,
    const TResultActionContext &context, std::function<bool()> busy, QWidget *window)
    : QObject(window)
    , m_model(model)
    , m_prompts(prompts)
    , m_marking(marking)
    , m_context(context)
    , m_busy(std::move(busy))
    , m_window(window)
{
    setObjectName(QStringLiteral("resultFilter"));
}

TformFilter *TResultFilter::filterForm()
{
    if (!m_filterForm)
        m_filterForm = new TformFilter(m_prompts, m_window);
    // The window is made once but gets the current list on every call, so it never reads a list
    // that has been replaced.
    m_filterForm->setList(&m_model.list());
    return m_filterForm;
}

void TResultFilter::resetWindow()
{
    delete m_filterForm;
    m_filterForm = nullptr;
}

bool TResultFilter::deleteIfNoPair() const
{
    // With no settings, deleteIfNoPair counts as false.
    return m_context.options && m_context.options->deleteIfNoPair;
}

void TResultFilter::setOn(bool on)
{
    m_on = on;
    emit switched(on);
}

void TResultFilter::runFilterPass(const QString &caption)
{
    TformFilter *form = filterForm();
    m_marking.runPass(caption,
        TConditionsPass::Filtering(m_model.list(), form->conditions(), form->action(), deleteIfNoPair()));
    setOn(true);
}

void TResultFilter::runShowAllPass()
{
    m_marking.runPass(
        QStringLiteral("Unfiltering group..."), TConditionsPass::ShowAll(m_model.list(), deleteIfNoPair()));
    setOn(false);
}

void TResultFilter::configure()
{
    if (m_busy())
        return;
    if (filterForm()->exec() != QDialog::Accepted)
        return;
    // When the filter is already on, the caption says items are being marked rather than groups
    // filtered.
    runFilterPass(m_on ? QStringLiteral("Marking items...") : QStringLiteral("Filtering group..."));
}

void TResultFilter::toggle()
{
    if (m_busy())
        return;
    if (m_on) {
        runShowAllPass();
        return;
    }
    // With nothing configured every condition counts as met: every group shows.
    runFilterPass(QStringLiteral("Filtering group..."));
}

void TResultFilter::deactivate()
{
    if (m_on)
        runShowAllPass();
}

} // namespace brx

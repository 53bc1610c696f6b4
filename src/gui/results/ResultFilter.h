#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace brx {

class ResultListModel;
class IPrompts;
class TformFilter;
class TResultMarking;
struct TResultActionContext;

// The group filter of the result window: whether it is on, "Configure..."
// (the filter window, then the pass), "Activate" / "Deactivate" and showing
// every group again when a search or a new session starts.
class TResultFilter final : public QObject
{
    Q_OBJECT
public:
    // The filter reads deleteIfNoPair in the context's settings (none: false);
    // busy: a pass is running.
    TResultFilter(ResultListModel &model, IPrompts &prompts, TResultMarking &marking,
        const TResultActionContext &context, std::function<bool()> busy, QWidget *window);

    bool isOn() const { return m_on; }
    void configure();
    void toggle();
    // Shows every group again when the filter is on.
    void deactivate();

    // The filter window, made when first needed.
    TformFilter *filterForm();
    // A new session: the window starts from its defaults.
    void resetWindow();

signals:
    void switched(bool on);

private:
    void runFilterPass(const QString &caption);
    void runShowAllPass();
    bool deleteIfNoPair() const;
    void setOn(bool on);

    ResultListModel &m_model;
    IPrompts &m_prompts;
    TResultMarking &m_marking;
    const TResultActionContext &m_context;
    std::function<bool()> m_busy;
    QWidget *m_window;
    TformFilter *m_filterForm = nullptr;
    bool m_on = false;
};

} // namespace brx

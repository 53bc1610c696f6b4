#pragma once

#include "gui/widgets/ElapsedClock.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QStackedLayout;

namespace brx {

class TApplicationOption;
class TSearchController;
class TSearchSession;
class TformCheckContent;
class TformProcessingList;
class TformSearchFile;

// What the main window shows in place of its steps while a search runs: the
// search's progress windows, one at a time under the operation label, and
// the "Auto save session and shutdown computer after search" box.
class TProgressPanel : public QWidget
{
    Q_OBJECT
public:
    TProgressPanel(TSearchSession &session, const TApplicationOption &options, QWidget *parent = nullptr);

    // The progress windows follow the controller's steps; their buttons
    // abort or skip.
    void connectController(TSearchController &controller);

    // A search starts: the clock runs, no progress window yet.
    void begin();
    // The search ended: every progress window stops.
    void end();
    void setAutoShutdown(bool on);

    // Shows this progress window, with its caption in the operation label.
    void ShowFormLinked(QWidget *form);
    void CloseFormProgressLink(QWidget *form);
    QWidget *linkedForm() const;
    QString operationText() const;

private:
    TSearchSession &m_session;
    const TApplicationOption &m_options;
    ElapsedClock m_searchClock;
    QLabel *m_oprLbl = nullptr;
    QStackedLayout *m_hostLayout = nullptr;
    QCheckBox *m_autoshutCK = nullptr;
    TformSearchFile *m_fileSearchForm = nullptr;
    TformProcessingList *m_processingForm = nullptr;
    TformCheckContent *m_checkContentForm = nullptr;
};

} // namespace brx

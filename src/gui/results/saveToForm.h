#pragma once

#include "results/MovePass.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brx {

class IPrompts;

// "Move To": the destination folder and what to do with a file of the same
// name already there. Lives as long as the result window, so the last folder
// and choice stay for the next move.
class TformSaveTo : public QDialog
{
    Q_OBJECT
public:
    explicit TformSaveTo(IPrompts &prompts, QWidget *parent = nullptr);

    QString folder() const { return m_folder; }
    TMoveConflict conflict() const { return m_conflict; }

    QLineEdit *folderEdit() const { return m_edit; }
    QToolButton *browseButton() const { return m_browse; }
    QButtonGroup *conflictGroup() const { return m_group; }
    QPushButton *okButton() const { return m_ok; }

private:
    void browse();
    void confirm();

    IPrompts &m_prompts;
    QLineEdit *m_edit;
    QToolButton *m_browse;
    QButtonGroup *m_group;
    QPushButton *m_ok;
    QString m_folder;
    QString m_lastPicked;
    TMoveConflict m_conflict = mcAutoResolve;
};

} // namespace brx

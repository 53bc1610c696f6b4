#pragma once

#include "results/Marking.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace brx {

class IPrompts;

// "Mark / unmark same folder": the folders of the selected rows, which the
// user may edit, with or without their sub folders, and what to do with the
// rows found there.
class TformFolderMark : public QDialog
{
    Q_OBJECT
public:
    explicit TformFolderMark(IPrompts &prompts, QWidget *parent = nullptr);

    void setFolders(const QStringList &folders);
    QStringList folderLines() const;
    bool includeSubFolders() const;
    TFolderMarkAction action() const;
    // Closed with "Mark except one ".
    bool exceptOne() const { return m_exceptOne; }

    QPushButton *markButton() const { return m_mark; }
    QPushButton *markExceptOneButton() const { return m_markExceptOne; }
    QPlainTextEdit *folderEdit() const { return m_fldEdit; }
    QCheckBox *subfolderBox() const { return m_subfolderCK; }
    QButtonGroup *actionGroup() const { return m_fldActionGrp; }

private:
    void confirm(bool exceptOne);

    IPrompts &m_prompts;
    QPlainTextEdit *m_fldEdit;
    QCheckBox *m_subfolderCK;
    QButtonGroup *m_fldActionGrp;
    QPushButton *m_mark;
    QPushButton *m_markExceptOne;
    bool m_exceptOne = false;
};

} // namespace brx

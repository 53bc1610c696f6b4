#pragma once

#include "results/ResultList.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace brx {

// The find dialog "Search Text" of the result window (Find, Ctrl+F). Every
// time it is shown the edit "Text to find" is emptied and takes the focus.
// "OK" (the default button) stores the edit's text and the chosen direction
// and closes with Accepted; "Cancel" and Escape close with Rejected and keep
// what the last OK stored. The caller runs "Find next" with text() and
// direction() after an accepted exec().
class TformSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TformSearch(QWidget *parent = nullptr);

    // What the last OK stored: empty and fdForward until then.
    QString text() const { return m_text; }
    TFindDirection direction() const { return m_direction; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okBtnClick();

    QLineEdit *m_findEdit;
    QRadioButton *m_forwardRB;
    QRadioButton *m_backwardRB;
    QString m_text;
    TFindDirection m_direction = fdForward;
};

} // namespace brx

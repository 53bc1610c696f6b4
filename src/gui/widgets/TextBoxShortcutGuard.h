#pragma once

#include <QObject>

class QWidget;

namespace brx {

// Keeps a window's shortcuts out of its text boxes: while a line edit, a
// spin box, an editable combo box or a text edit in the window of owner has
// the focus, the keys of owner's actions (QWidget::actions()) go to that box
// as typing and trigger nothing. Lives as long as owner, its parent.
class TextBoxShortcutGuard final : public QObject
{
    Q_OBJECT
public:
    explicit TextBoxShortcutGuard(QWidget *owner);

    // Whether the widget takes typed text.
    static bool isTextBox(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_owner;
};

} // namespace brx

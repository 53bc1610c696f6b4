#include "gui/widgets/TextBoxShortcutGuard.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace brx {

TextBoxShortcutGuard::TextBoxShortcutGuard(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
    // A shortcut is offered to the focused widget first (ShortcutOverride);
    // only an application-wide filter sees that offer, whatever the widget.
    qApp->installEventFilter(this);
}

bool TextBoxShortcutGuard::isTextBox(const QWidget *widget)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

bool TextBoxShortcutGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    if (!isTextBox(widget) || widget->window() != m_owner->window())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const QAction *action : m_owner->actions()) {
        if (action->shortcuts().contains(pressed)) {
            // Accepted, the key goes to the text box as a key press.
            event->accept();
            return true;
        }
    }
    return false;
}

} // namespace brx

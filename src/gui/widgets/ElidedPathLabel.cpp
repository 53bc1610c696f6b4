/*
 * Keeps the full path and shortens the shown text again on each path change and resize, so the
 * shown text follows the label's width.
 */
#include "gui/widgets/ElidedPathLabel.h"

#include <QFontMetrics>

namespace brx {

ElidedPathLabel::ElidedPathLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // The Ignored horizontal policy lets layouts shrink the label below the path's width; elision
    // then fits the text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setPath(text);
}

void ElidedPathLabel::setPath(const QString &path)
{
    m_path = path;
    setToolTip(path);
    setAccessibleDescription(path);
    elide();
}

QSize ElidedPathLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * 10, QLabel::minimumSizeHint().height());
}

void ElidedPathLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedPathLabel::elide()
{
    // A floor of 40 pixels keeps some text visible while the label is very narrow.
    setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, qMax(width(), 40)));
}

} // namespace brx

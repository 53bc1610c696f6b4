/*
 * Draws a clickable, focusable swatch of a TColor. The color fills a box outlined in the
 * window-text color, with the style's focus frame around it while focused. setColor stores the
 * color, updates the accessible description and schedules a repaint.
 */
#include "gui/widgets/ColorSwatch.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace brx {

TColorSwatch::TColorSwatch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(60, 22);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TColorSwatch::setColor(TColor color)
{
    m_color = color;
    // The description is the color's hex name, resolved against the palette just as the painted
    // fill is.
    setAccessibleDescription(QColor(ColorToQColor(color, palette())).name());
    update();
}

void TColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The box is inset so it and its outline stay inside the widget; the focus frame uses the full
    // rect.
    const QRect box = rect().adjusted(1, 1, -2, -2);
    painter.fillRect(box, ColorToQColor(m_color, palette()));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(box);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace brx

#pragma once

#include "config/Colors.h"

#include <QAbstractButton>

namespace brx {

// A colour swatch: a framed rectangle in its colour, opened with a click
// (on release of the mouse button, as buttons do) or the space key. Its
// description is the colour's name, for a screen reader.
class TColorSwatch final : public QAbstractButton
{
public:
    explicit TColorSwatch(QWidget *parent = nullptr);

    TColor color() const { return m_color; }
    void setColor(TColor color);

    QSize sizeHint() const override { return { 80, 22 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TColor m_color = 0;
};

} // namespace brx

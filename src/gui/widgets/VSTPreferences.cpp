#include "gui/widgets/VSTPreferences.h"

#include "config/ApplicationOption.h"

#include <QAbstractItemView>

namespace brx {

void applyVSTPreferences(QAbstractItemView *list, const TApplicationOption &options)
{
    if (!list)
        return;
    list->setFont(options.VTFont.toQFont());
    QPalette palette = list->palette();
    const QColor selection = ColorToQColor(options.selColor, palette);
    palette.setColor(QPalette::Active, QPalette::Highlight, selection);
    // The selected text stays readable on a light or a dark selection colour.
    palette.setColor(QPalette::Active, QPalette::HighlightedText,
        selection.lightnessF() > 0.6 ? QColor(Qt::black) : QColor(Qt::white));
    list->setPalette(palette);
}

} // namespace brx

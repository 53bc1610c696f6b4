#pragma once

class QAbstractItemView;

namespace brx {

class TApplicationOption;

// The list preferences of the settings on a list: the font becomes VTFont
// and the focused selection is filled with selColor. Row heights follow the
// font through the list's own size hints.
void applyVSTPreferences(QAbstractItemView *list, const TApplicationOption &options);

} // namespace brx

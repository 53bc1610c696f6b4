#include "config/Colors.h"

#include <iterator>

namespace brx {

namespace {

struct SystemRole
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr auto A = QPalette::Active;
constexpr auto I = QPalette::Inactive;
constexpr auto D = QPalette::Disabled;
// Unused index 25 has no colour of its own.
constexpr SystemRole none { A, QPalette::NColorRoles };

// Windows COLOR_* indices 0..30 and the palette role that plays the same part.
// clang-format off
constexpr SystemRole systemRoles[] = {
    { A, QPalette::Button },          //  0 scroll bar
    { A, QPalette::Window },          //  1 desktop
    { A, QPalette::Highlight },       //  2 active caption
    { I, QPalette::Highlight },       //  3 inactive caption
    { A, QPalette::Window },          //  4 menu
    { A, QPalette::Base },            //  5 window (edit and list background)
    { A, QPalette::Shadow },          //  6 window frame
    { A, QPalette::WindowText },      //  7 menu text
    { A, QPalette::Text },            //  8 window text
    { A, QPalette::HighlightedText }, //  9 caption text
    { A, QPalette::Window },          // 10 active border
    { I, QPalette::Window },          // 11 inactive border
    { A, QPalette::Dark },            // 12 application workspace
    { A, QPalette::Highlight },       // 13 highlight
    { A, QPalette::HighlightedText }, // 14 highlighted text
    { A, QPalette::Button },          // 15 button face
    { A, QPalette::Dark },            // 16 button shadow
    { D, QPalette::Text },            // 17 gray text
    { A, QPalette::ButtonText },      // 18 button text
    { I, QPalette::HighlightedText }, // 19 inactive caption text
    { A, QPalette::Light },           // 20 button highlight
    { A, QPalette::Shadow },          // 21 3D dark shadow
    { A, QPalette::Midlight },        // 22 3D light
    { A, QPalette::ToolTipText },     // 23 info text
    { A, QPalette::ToolTipBase },     // 24 info background
    none,                             // 25
    { A, QPalette::Link },            // 26 hot-tracked item
    { A, QPalette::Highlight },       // 27 active caption gradient
    { I, QPalette::Highlight },       // 28 inactive caption gradient
    { A, QPalette::Highlight },       // 29 menu highlight
    { A, QPalette::Window },          // 30 menu bar
};
// clang-format on

} // namespace

QColor ColorToQColor(TColor value, const QPalette &palette)
{
    const quint32 v = static_cast<quint32>(value);
    if (isSystemColor(value)) {
        const quint32 index = v & 0xFF;
        if (index >= std::size(systemRoles) || systemRoles[index].role == QPalette::NColorRoles)
            return QColor(Qt::black);
        return palette.color(systemRoles[index].group, systemRoles[index].role);
    }
    return QColor(
        static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

TColor QColorToColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return static_cast<TColor>(static_cast<quint32>(rgb.red()) | (static_cast<quint32>(rgb.green()) << 8)
        | (static_cast<quint32>(rgb.blue()) << 16));
}

} // namespace brx

/*
 * Looks up the themed program icon, falling back to the built-in resource.
 */
#include "gui/widgets/ProgramIcon.h"

namespace brx {

QIcon ProgramIcon()
{
    return QIcon::fromTheme(
        QStringLiteral("duplicate-finder"), QIcon(QStringLiteral(":/icons/duplicate-finder.svg")));
}

} // namespace brx

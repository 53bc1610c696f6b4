/*
 * Keeps the time of day aside in setValue and joins it again to the edited date in value().
 */
#include "gui/widgets/DatePicker.h"

namespace brx {

DatePicker::DatePicker(QWidget *parent)
    : QDateEdit(parent)
{
}

void DatePicker::setValue(const QDateTime &value)
{
    m_timeOfDay = value.time();
    setDate(value.date());
}

QDateTime DatePicker::value() const
{
    return QDateTime(date(), m_timeOfDay);
}

} // namespace brx

#pragma once

#include <QDateEdit>
#include <QTime>

namespace brx {

// A picker of a date and time that shows only the date. The user picks the
// day; the time of day stays the one of the value the picker was given
// (a date-only display would otherwise set it to midnight).
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);

    void setValue(const QDateTime &value);
    // The picked day at the time of day of the value given.
    QDateTime value() const;

private:
    QTime m_timeOfDay;
};

} // namespace brx

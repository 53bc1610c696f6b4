/*
 * Checks the round trip between QDateTime and two numeric forms: the OLE day count, which counts
 * days from 1899-12-30 with the time of day as the fraction, and the packed 32-bit DOS date-time,
 * whose upper 16 bits hold the date.
 */
#include "config/DateTime.h"

#include <QTest>

using namespace brx;

class TestDateTime : public QObject
{
    Q_OBJECT
private slots:
    void oleDates_data();
    void oleDates();
    void dosDateTimes();
};

void TestDateTime::oleDates_data()
{
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<double>("days");
    QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("noon") << QDateTime(QDate(1900, 1, 1), QTime(12, 0)) << 2.5;
    // The fraction counts forward from that day's midnight even below zero, so 06:00 on the day
    // before the epoch is -1.25, not the linear -0.75.
    QTest::newRow("before epoch") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
    QTest::newRow("modern") << QDateTime(QDate(2026, 12, 13), QTime(18, 0)) << 46369.75;
}

void TestDateTime::oleDates()
{
    QFETCH(QDateTime, local);
    QFETCH(double, days);
    QCOMPARE(toDateTime(local), days);
    QCOMPARE(fromDateTime(days), local);
}

void TestDateTime::dosDateTimes()
{
    const QDateTime t(QDate(2024, 2, 29), QTime(13, 45, 31));
    const uint32_t dos = dosDateTimeFromLocal(t);
    // Year 2024 is stored as 44 years after 1980 from bit 9 up, the month from bit 5, and the day
    // in the low five bits.
    QCOMPARE(dos >> 16, uint32_t((44u << 9) | (2u << 5) | 29u));
    // DOS times keep seconds in steps of two, so 31 s comes back as 30.
    QCOMPARE(dosDateTimeToLocal(dos), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)));
    // Before 1980 clamps to the first DOS second.
    QCOMPARE(dosDateTimeToLocal(dosDateTimeFromLocal(QDateTime(QDate(1975, 6, 1), QTime(8, 0)))),
        QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"

/*
 * Checks a moment kept as a double: the whole part counts days from 30/12/1899 and the fraction is
 * the time of day. The tests go from calendar values to day numbers and back, including negative
 * ones, where the fraction still counts forward from midnight. They also fix which inputs throw
 * and which give an invalid Qt date.
 */
#include "core/DateTime.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using core::DateTime;

TEST(DateTime, DayNumbersOnTheDelphiScale)
{
    EXPECT_EQ(DateTime::fromDate(1899, 12, 30).days(), 0.0);
    EXPECT_EQ(DateTime::fromDate(1900, 1, 1).days(), 2.0);
    EXPECT_EQ(DateTime::fromDate(2000, 1, 1).days(), 36526.0);
    EXPECT_EQ(DateTime::fromDate(1899, 12, 29).days(), -1.0);
    // 18:00 is three quarters of a day, hence .75.
    EXPECT_EQ(DateTime::fromDateTime(QDate(2000, 1, 1), QTime(18, 0)).days(), 36526.75);
    // before the epoch the time still counts forward: 29/12/1899 06:00 is -1.25
    EXPECT_EQ(DateTime::fromDateTime(QDate(1899, 12, 29), QTime(6, 0)).days(), -1.25);
}

TEST(DateTime, DecodesDateAndTime)
{
    struct Case {
        double days;
        QDate date;
        QTime time;
    };
    // 1e-10 of a day is under 9 microseconds, so both near-midnight values round to a full 24
    // hours and must carry into the next date. For -2.0 + 1e-10 the whole part is -1, which is
    // 29/12, and the carry makes it 30/12.
    const Case cases[] = {
        {36526.75, QDate(2000, 1, 1), QTime(18, 0)},
        {-1.25, QDate(1899, 12, 29), QTime(6, 0)},
        {-0.5, QDate(1899, 12, 30), QTime(12, 0)},
        {1.0 - 1e-10, QDate(1899, 12, 31), QTime(0, 0)},   // rounds up into the next day
        {-2.0 + 1e-10, QDate(1899, 12, 30), QTime(0, 0)},  // 29/12 at 24:00
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTime(c.days).date(), c.date) << c.days;
        EXPECT_EQ(DateTime(c.days).time(), c.time) << c.days;
    }
    // Decoding a value outside the calendar, or NaN, gives an invalid result and does not throw,
    // unlike building from an invalid date below.
    EXPECT_FALSE(DateTime(1e300).date().isValid());
    EXPECT_FALSE(DateTime(std::numeric_limits<double>::quiet_NaN()).toQDateTime().isValid());
}

TEST(DateTime, RoundTripsThroughQtTypes)
{
    // The moments reach down to the millisecond and lie on both sides of day 0.
    const QDateTime moments[] = {
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
        QDateTime(QDate(1850, 6, 15), QTime(7, 30, 15, 250)),
        QDateTime(QDate(9999, 12, 31), QTime(12, 0)),
    };
    for (const QDateTime& moment : moments)
        EXPECT_EQ(DateTime::fromQDateTime(moment).toQDateTime(), moment) << moment.toString().toStdString();
    const QDate day(2013, 7, 1);
    EXPECT_EQ(DateTime::fromDate(day).date(), day);
}

TEST(DateTime, InvalidDatesAreRefused)
{
    EXPECT_THROW(DateTime::fromDate(2023, 2, 29), core::ConvertError);
    EXPECT_THROW(DateTime::fromQDateTime(QDateTime()), core::ConvertError);
}

TEST(DateTime, NowIsTheLocalClock)
{
    // Two clock readings bracket now(). The millisecond of slack on each side allows for rounding
    // in the day fraction.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = DateTime::now().toQDateTime();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before.addMSecs(-1), now);
    EXPECT_LE(now, after.addMSecs(1));
}

TEST(DateTime, DateOnlyAndHasTime)
{
    EXPECT_EQ(DateTime(36526.75).dateOnly(), DateTime(36526.0));
    // The fraction is cut towards zero. Rounding down would give -2.0, the day before the right
    // one.
    EXPECT_EQ(DateTime(-1.25).dateOnly(), DateTime(-1.0));
    EXPECT_TRUE(DateTime(36526.75).hasTime());
    EXPECT_FALSE(DateTime(36526.0).hasTime());
    EXPECT_LT(DateTime(1.0), DateTime(1.5));
}

}  // namespace

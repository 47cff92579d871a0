#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace core {

// A moment as a day count from 30/12/1899 with the time of day as the fraction,
// the scale both the server clock and the local clock are compared on.
class DateTime {
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : days_(days) {}

    // The factories raise ConvertError for an invalid date.
    static DateTime fromDate(int year, int month, int day);
    static DateTime fromDate(const QDate& date);
    static DateTime fromDateTime(const QDate& date, const QTime& time);  // no time zone rules
    static DateTime fromQDateTime(const QDateTime& moment);
    static DateTime now();  // local clock

    constexpr double days() const { return days_; }
    QDate date() const;             // invalid when outside QDate's range
    QTime time() const;             // time of day, rounded to the millisecond
    QDateTime toQDateTime() const;  // local time, millisecond precision
    DateTime dateOnly() const;      // the fraction dropped
    bool hasTime() const;

    friend constexpr bool operator==(DateTime a, DateTime b) { return a.days_ == b.days_; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.days_ <=> b.days_; }

private:
    double days_ = 0.0;
};

}  // namespace core

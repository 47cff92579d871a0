#include "core/DateTime.h"

#include "core/Errors.h"

#include <cmath>

namespace core {

namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// Far beyond any real date, but small enough for exact integer arithmetic.
constexpr double kMaxDays = 1.0e9;

QDate epoch()
{
    return QDate(1899, 12, 30);
}

// A day count and the time of day in milliseconds. Before the epoch the value is
// negative while its fraction still counts forward from midnight (|frac|).
struct Decoded {
    qint64 day = 0;
    qint64 msec = 0;
    bool valid = false;
};

Decoded decode(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays)
        return {};
    const double whole = std::trunc(days);
    Decoded d{static_cast<qint64>(whole),
              static_cast<qint64>(std::llround(std::fabs(days - whole) * kMsecsPerDay)), true};
    if (d.msec >= kMsecsPerDay) {  // rounded up to midnight of the next day
        d.msec -= kMsecsPerDay;
        d.day += 1;
    }
    return d;
}

double encode(qint64 day, qint64 msec)
{
    const double frac = static_cast<double>(msec) / kMsecsPerDay;
    return day < 0 ? static_cast<double>(day) - frac : static_cast<double>(day) + frac;
}

}  // namespace

DateTime DateTime::fromDate(int year, int month, int day)
{
    return fromDate(QDate(year, month, day));
}

DateTime DateTime::fromDate(const QDate& date)
{
    return fromDateTime(date, QTime(0, 0));
}

DateTime DateTime::fromDateTime(const QDate& date, const QTime& time)
{
    // An invalid date would silently read as 30/12/1899.
    if (!date.isValid())
        throw ConvertError(QStringLiteral("Data inválida"));
    return DateTime(encode(epoch().daysTo(date), time.isValid() ? time.msecsSinceStartOfDay() : 0));
}

DateTime DateTime::fromQDateTime(const QDateTime& moment)
{
    return fromDateTime(moment.date(), moment.time());
}

DateTime DateTime::now()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

QDate DateTime::date() const
{
    const Decoded d = decode(days_);
    return d.valid ? epoch().addDays(d.day) : QDate();
}

QTime DateTime::time() const
{
    const Decoded d = decode(days_);
    return d.valid ? QTime::fromMSecsSinceStartOfDay(static_cast<int>(d.msec)) : QTime();
}

QDateTime DateTime::toQDateTime() const
{
    const Decoded d = decode(days_);
    if (!d.valid)
        return {};
    return QDateTime(epoch().addDays(d.day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(d.msec)));
}

DateTime DateTime::dateOnly() const
{
    return DateTime(std::trunc(days_));
}

bool DateTime::hasTime() const
{
    return days_ != std::trunc(days_);
}

}  // namespace core

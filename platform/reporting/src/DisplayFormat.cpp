#include "DisplayFormat.h"

#include "core/Format.h"
#include "core/IsoDate.h"

namespace reporting::detail {

namespace {

// A mask is a date mask when, outside quoted literals, it uses a date or time letter.
bool isDateMask(const QString& mask)
{
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // The letters are ASCII: setting bit 0x20 lower-cases them and maps nothing else onto them.
        switch (c.unicode() | 0x20) {
        case 'd':
        case 'm':
        case 'y':
        case 'h':
        case 'n':
        case 's':
        case 'z':
            return true;
        default:
            break;
        }
    }
    return false;
}

QString plainDate(core::DateTime value)
{
    return value.hasTime() ? core::dateTimeToStr(value) : core::dateToStr(value);
}

}  // namespace

QString displayText(const core::Variant& value, const QString& mask)
{
    if (value.isNull() || value.isEmpty())
        return {};
    const bool isDate = value.type() == core::varDate;
    if (mask.isEmpty())
        return isDate ? plainDate(value.toDateTime()) : value.toString();
    if (isDateMask(mask)) {
        core::DateTime moment;
        if (isDate || value.isNumeric())
            moment = value.toDateTime();
        else if (!value.isText() || !core::parseIso(value.toString(), moment))
            return value.toString();
        return core::formatDateTime(mask, moment);
    }
    if (isDate || value.isNumeric())
        return core::formatFloat(mask, value.toDouble());
    return value.toString();
}

}  // namespace reporting::detail

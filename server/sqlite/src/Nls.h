#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

namespace orvek::server {

// How a connection reads numbers and dates written as text, as the national-language
// settings of a session do. Before the session sets them: a decimal point and ISO dates
// only. ORVEK.SET_NLS_PARAMETERS switches to the Brazilian forms.
struct NlsSettings {
    QChar decimalSeparator = u'.';
    bool dayMonthYearDates = false;  // also accept "dd/mm/yyyy[ hh:mm[:ss]]"

    static NlsSettings brazilian() { return {u',', true}; }
};

using Number = std::variant<qint64, double>;

// Text to number: optional sign, digits with at most one decimal separator, optional
// exponent, blanks around. Group separators are refused. Empty when the text is no number.
std::optional<Number> parseNumber(QStringView text, const NlsSettings& nls);

// Text to the stored date form ("YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" when the time is not
// midnight). ISO text is always accepted, since dates bound as dates arrive in that form.
// Empty when the text is no valid date.
std::optional<QString> parseDate(QStringView text, const NlsSettings& nls);

// True when text already is a valid date in the stored form, which parseDate would return
// unchanged (the common case of dates bound as dates).
bool isStoredDate(const char* text, int length);

}  // namespace orvek::server

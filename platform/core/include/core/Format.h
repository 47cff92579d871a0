#pragma once

#include "core/DateTime.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace core {

// The user's regional settings as the system formats and parses numbers and dates.
// The defaults are the Brazilian ones.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    // Names for "mmm", "mmmm" (January first) and "ddd", "dddd" (Sunday first).
    QStringList shortMonthNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"),
                                   QStringLiteral("abr"), QStringLiteral("mai"), QStringLiteral("jun"),
                                   QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("set"),
                                   QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    QStringList longMonthNames = {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    QStringList shortDayNames = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"),
                                 QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"),
                                 QStringLiteral("sáb")};
    QStringList longDayNames = {QStringLiteral("domingo"),      QStringLiteral("segunda-feira"),
                                QStringLiteral("terça-feira"),  QStringLiteral("quarta-feira"),
                                QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                                QStringLiteral("sábado")};

    static FormatSettings brazilian();
    static FormatSettings fromLocale(const QLocale& locale);
};

// The module-wide settings: taken from the user's locale at first use (the Brazilian
// settings when the locale is C/POSIX, which says nothing about the user), changeable.
FormatSettings& formatSettings();

// Delphi-style number masks: '0' digit, '#' optional digit, '.' decimal point,
// ',' thousands grouping, up to three ';' sections (positive;negative;zero),
// quoted literals. "#,0.00;-#,0.00", "##,###,###,##0.00", "0".
QString formatFloat(const QString& mask, double value, const FormatSettings& fs = formatSettings());

// Date masks: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz, '/' and ':'
// as the settings' separators, quoted literals. "dd/mm/yyyy", "dd/mm/yyyy hh:nn:ss".
QString formatDateTime(const QString& mask, DateTime value, const FormatSettings& fs = formatSettings());

QString intToStr(long long value);
QString floatToStr(double value, const FormatSettings& fs = formatSettings());  // general form
QString dateToStr(DateTime value, const FormatSettings& fs = formatSettings());
QString dateTimeToStr(DateTime value, const FormatSettings& fs = formatSettings());

// Conversions that fail with ConvertError on bad text (leading and trailing blanks allowed).
// Dates follow the d/m/y order of shortDateFormat; a two-digit year falls within fifty
// years of the current one; strToDateTime takes an optional "h:n[:s]" after the date.
int strToInt(const QString& text);
long long strToInt64(const QString& text);
double strToFloat(const QString& text, const FormatSettings& fs = formatSettings());
DateTime strToDate(const QString& text, const FormatSettings& fs = formatSettings());
DateTime strToDateTime(const QString& text, const FormatSettings& fs = formatSettings());

// Lenient forms: the default when the text does not convert.
int strToIntDef(const QString& text, int fallback);

// Case rules used across the system: only a-z / A-Z change, accents stay as typed.
QString upperAscii(const QString& text);
QString lowerAscii(const QString& text);
// Trim: removes leading and trailing characters whose code is 32 or less.
QString trimControl(const QString& text);

}  // namespace core

// Session state of a connection, as Oracle keeps it per session: the current company of
// ORVEK.PKG_ORVEK, the national-language settings that turn text into numbers and dates,
// the enabled role; plus upper/lower that, as in Oracle, also change accented letters.

#include "Functions.h"
#include "RoleHash.h"

#include <cmath>

namespace orvek::server {
namespace {

// Text is taken by SQLite's own numeric rules, not by the session's settings: '12' sets company
// 12, and '12,5' is refused even after the Brazilian forms are on. A refused value leaves the
// current company as it was.
void setEmpresa(Connection& c, sqlite3_context* context, sqlite3_value** args)
{
    switch (sqlite3_value_numeric_type(args[0])) {
    case SQLITE_NULL:
        c.empresa.reset();
        break;
    case SQLITE_INTEGER:
        c.empresa = sqlite3_value_int64(args[0]);
        break;
    case SQLITE_FLOAT: {
        const double code = sqlite3_value_double(args[0]);
        // 12.0 passes and 12.5 does not. Up to 9e15 a double holds every whole number exactly; the
        // limit also turns away infinity, which equals its own trunc, and keeps the cast below in
        // range.
        if (code != std::trunc(code) || std::abs(code) > 9e15)
            throw FunctionError("invalid number: company code must be a whole number");
        c.empresa = static_cast<qint64>(code);
        break;
    }
    default:
        throw FunctionError("invalid number: company code must be a whole number");
    }
    sqlite3_result_null(context);
}

// NULL means that no company is set, which the inconsistency package reads as every company.
void getEmpresa(Connection& c, sqlite3_context* context, sqlite3_value**)
{
    if (c.empresa)
        sqlite3_result_int64(context, *c.empresa);
    else
        sqlite3_result_null(context);
}

// Holds for the connection from here on, for to_number, to_date and the date arguments of the
// stock functions. '12,5' then is a number and '12.5' no longer is.
void setNlsParameters(Connection& c, sqlite3_context* context, sqlite3_value**)
{
    c.nls = NlsSettings::brazilian();
    sqlite3_result_null(context);
}

// Numbers pass; text converts with the session's settings; blank text is NULL, as in Oracle.
void toNumber(Connection& c, sqlite3_context* context, sqlite3_value** args)
{
    switch (sqlite3_value_type(args[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_value(context, args[0]);
        return;
    case SQLITE_TEXT:
        break;
    default:
        throw FunctionError("invalid number: binary value");
    }
    const QString text = *valueText(args[0]);
    // Has to come before parseNumber, which finds no digits in blank text and would make it an
    // error.
    if (text.trimmed().isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    const auto number = parseNumber(text, c.nls);
    if (!number)
        throw FunctionError(QStringLiteral("invalid number: '%1'").arg(text));
    // Keeps integers as integers, so '10' gives 10 and not 10.0.
    if (const auto* whole = std::get_if<qint64>(&*number))
        sqlite3_result_int64(context, *whole);
    else
        sqlite3_result_double(context, std::get<double>(*number));
}

void toDate(Connection& c, sqlite3_context* context, sqlite3_value** args)
{
    const int type = sqlite3_value_type(args[0]);  // before reading it as text, which may change it
    const auto text = valueText(args[0]);
    if (!text || text->trimmed().isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    // Only text can be a date: the number 20240305 is refused, although its digits were read as
    // text above for the message.
    const auto date = type == SQLITE_TEXT ? parseDate(*text, c.nls) : std::nullopt;
    if (!date) {
        const QString form =
            c.nls.dayMonthYearDates ? QStringLiteral("DD/MM/YYYY") : QStringLiteral("YYYY-MM-DD");
        throw FunctionError(QStringLiteral("invalid date: '%1' (expected %2)").arg(*text, form));
    }
    resultText(context, *date);
}

// SET ROLE r IDENTIFIED BY p. The password never appears in an error text.
void setRole(Connection& c, sqlite3_context* context, sqlite3_value** args)
{
    // NULL arguments become empty strings and so fail like any other wrong name or password.
    const QString role = valueText(args[0]).value_or(QString());
    const QString password = valueText(args[1]).value_or(QString());
    auto lookup = c.run("SELECT sal, hash_senha FROM orvek__papel WHERE nome = ?1");
    const QByteArray roleUtf8 = role.toUtf8();
    sqlite3_bind_text(lookup.get(), 1, roleUtf8.constData(), static_cast<int>(roleUtf8.size()),
                      SQLITE_TRANSIENT);
    if (!lookup.step())
        throw FunctionError(QStringLiteral("role not enabled: role '%1' does not exist").arg(role));
    // Copies both columns, since SQLite's pointers last only as long as the statement stays on
    // this row.
    const RoleSecret secret{QByteArray(static_cast<const char*>(sqlite3_column_blob(lookup.get(), 0)),
                                       sqlite3_column_bytes(lookup.get(), 0)),
                            QByteArray(static_cast<const char*>(sqlite3_column_blob(lookup.get(), 1)),
                                       sqlite3_column_bytes(lookup.get(), 1))};
    if (!secret.matches(password))
        throw FunctionError(QStringLiteral("role not enabled: invalid password for role '%1'").arg(role));
    // Reached only after the password matched; a failed attempt throws earlier and leaves the role
    // enabled before. The name is looked up as given but kept in upper case.
    c.enabledRole = role.toUpper();
    sqlite3_result_null(context);
}

void enabledRole(Connection& c, sqlite3_context* context, sqlite3_value**)
{
    // An empty string in the connection stands for no enabled role.
    if (c.enabledRole.isEmpty())
        sqlite3_result_null(context);
    else
        resultText(context, c.enabledRole);
}

// Qt's case mapping follows Unicode, so 'ação' becomes 'AÇÃO', where SQLite's built-in upper
// changes ASCII letters only.
void changeCase(sqlite3_context* context, sqlite3_value* arg, bool toUpper)
{
    if (const auto text = valueText(arg))
        resultText(context, toUpper ? text->toUpper() : text->toLower());
    else
        sqlite3_result_null(context);
}

void upper(sqlite3_context* context, int, sqlite3_value** args)
{
    changeCase(context, args[0], true);
}
void lower(sqlite3_context* context, int, sqlite3_value** args)
{
    changeCase(context, args[0], false);
}

// Registers directly with SQLite, as these functions need no connection state. The result depends
// on the argument alone, which is what the deterministic flag promises; SQLite relies on it when
// it uses a function in an index or reuses a result.
void addCaseFunction(sqlite3* db, const char* name, void (*impl)(sqlite3_context*, int, sqlite3_value**))
{
    if (sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, impl, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw FunctionError(sqlite3_errmsg(db));
}

}  // namespace

void registerSessionFunctions(sqlite3* db, const std::shared_ptr<Connection>& connection)
{
    // The number is the argument count that SQLite enforces, so it must cover every args index the
    // function reads.
    addFunction(db, connection, "orvek__pkg_orvek__set_empresa", 1, setEmpresa);
    addFunction(db, connection, "orvek__pkg_orvek__get_empresa", 0, getEmpresa);
    addFunction(db, connection, "orvek__set_nls_parameters", 0, setNlsParameters);
    addFunction(db, connection, "to_number", 1, toNumber);
    addFunction(db, connection, "to_date", 1, toDate);
    addFunction(db, connection, "set_role", 2, setRole);
    addFunction(db, connection, "orvek__papel_habilitado", 0, enabledRole);
    // The same name and argument count replace the built-in function on this connection, also for
    // SQL such as the lower(padrao) of the error message lookup.
    addCaseFunction(db, "upper", upper);
    addCaseFunction(db, "lower", lower);
}

}  // namespace orvek::server

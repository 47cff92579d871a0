/*
 * Intercepts statements that name set_role and carries them out by opening a new server
 * connection. roleStatement() lexes the text and returns null when the name is absent; otherwise
 * the text must parse into a RoleCall with an acceptable role, or it throws. The resulting
 * RoleStatement takes the password from the literal or from bind(). Its execute() looks up the
 * role's login on the current connection, connects as that login and hands the new connection to
 * the Reconnect callback.
 */
#include "PgRole.h"

#include "PgStatement.h"
#include "core/Errors.h"
#include "dbe/dialect/Tokenizer.h"

#include <optional>
#include <vector>

namespace dbe::postgres {
namespace {

using dialect::TokenKind;

struct RoleCall {
    QString role;
    std::optional<QString> literal;  // the password as written, or none for $1
};

// Expects a closed String token, which has a quote at each end. 'it''s' becomes it's.
QString unquote(QStringView token)
{
    return token.mid(1, token.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
}

// The name as a word or quoted: a text naming it in any form is never sent, since the
// server would log it with whatever password it carries.
bool namesSetRole(const QString& sql, const std::vector<dialect::Token>& tokens)
{
    // Whole tokens are compared, so my_set_role does not match, while x.set_role does through its
    // last word and is then refused by parse().
    for (const dialect::Token& t : tokens) {
        QStringView name = QStringView(sql).mid(t.start, t.length);
        if (t.kind == TokenKind::QuotedIdent)
            name = name.mid(1, name.size() - 2);
        else if (t.kind != TokenKind::Word)
            continue;
        if (name.compare(u"set_role", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// SELECT set_role('r', $1 | 'p') [;], blanks and comments anywhere.
std::optional<RoleCall> parse(const QString& sql, const std::vector<dialect::Token>& all)
{
    // Both lists share one index: words[i] has the kind kinds[i], so they must grow and shrink
    // together.
    std::vector<QStringView> words;
    std::vector<TokenKind> kinds;
    for (const dialect::Token& t : all) {
        if (t.kind == TokenKind::Space || t.kind == TokenKind::LineComment
            || t.kind == TokenKind::BlockComment)
            continue;
        words.push_back(QStringView(sql).mid(t.start, t.length));
        kinds.push_back(t.kind);
    }
    if (!words.empty() && words.back() == u";") {
        words.pop_back();
        kinds.pop_back();
    }
    const auto is = [&](std::size_t i, QStringView text) {
        return i < words.size() && words[i].compare(text, Qt::CaseInsensitive) == 0;
    };
    // The shortest form has seven tokens: SELECT, set_role, (, the role, the comma, the operand
    // and ). The size test comes before kinds[3] and keeps the subtraction below from wrapping.
    if (!is(0, u"SELECT") || !is(1, u"set_role") || !is(2, u"(") || words.size() < 7
        || kinds[3] != TokenKind::String || !is(4, u",") || !is(words.size() - 1, u")"))
        return std::nullopt;
    RoleCall call{unquote(words[3]), std::nullopt};
    // With 7 tokens the operand is one token, a literal; with 8 it is two, as the tokenizer splits
    // $1 into $ and 1. An expression such as 'a' || 'b' has three and is refused.
    const std::size_t operand = words.size() - 6;  // tokens between the comma and ')'
    if (operand == 1 && kinds[5] == TokenKind::String)
        call.literal = unquote(words[5]);
    else if (!((operand == 1 && words[5] == u"$1") || (operand == 2 && words[5] == u"$" && words[6] == u"1")))
        return std::nullopt;
    return call;
}

// A name the server can hold as a role name: no control characters, at most the 63 bytes
// of a server name.
bool acceptableRole(const QString& role)
{
    // The limit counts UTF-8 bytes, not characters: 32 letters of two bytes each make 64 and are
    // refused.
    if (role.isEmpty() || role.toUtf8().size() > 63)
        return false;
    // Format characters, such as a zero-width joiner, are refused along with control characters.
    for (QChar c : role)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

// A statement without rows or columns, whose whole effect is the reconnection. It shares ownership
// of the connection it was made with, so that one stays open at least as long as the statement,
// even after another has taken its place.
class RoleStatement final : public Statement {
public:
    RoleStatement(std::shared_ptr<PGconn> conn, RoleCall call, Reconnect reconnect)
        : conn_(std::move(conn)), call_(std::move(call)), reconnect_(std::move(reconnect))
    {}

    int parameterCount() const override { return call_.literal ? 0 : 1; }
    void bind(int index, const Value& value) override
    {
        // Indices start at 1, and a call with a literal password has no parameter to bind.
        if (index != 1 || call_.literal)
            throw core::DatabaseError(
                QStringLiteral("Parâmetro inexistente na habilitação da função de acesso."));
        password_ = value;
    }

    void execute() override
    {
        const QString password = call_.literal ? *call_.literal : password_.toString();
        // login() and open() both throw on failure, so reconnect_ is called only with a connection
        // that is already authenticated.
        reconnect_(open(login(), password));
    }

    bool next() override { return false; }
    int columnCount() const override { return 0; }
    QString columnName(int) const override { return {}; }
    Value column(int) const override { return {}; }
    long long rowsAffected() const override { return 0; }
    void reset() override {}

private:
    QByteArray login() const
    {
        // This array must outlive the query, since values only points into it. The name travels as
        // a parameter, so quotes in it cannot alter the SQL.
        const QByteArray role = call_.role.toUtf8();
        const char* values[] = {role.constData()};
        const Result r = checked(
            conn_.get(), PQexecParams(conn_.get(), "SELECT login FROM orvek.papel WHERE nome = lower($1)", 1,
                                      nullptr, values, nullptr, nullptr, 0));
        // No row and several rows both end here; a failed query has already thrown in checked().
        if (PQntuples(r.get()) != 1)
            throw core::DatabaseError(
                QStringLiteral("role not enabled: role '%1' does not exist").arg(call_.role));
        // The returned QByteArray copies the text before r frees the result that holds it.
        return PQgetvalue(r.get(), 0, 0);
    }

    // The old connection's server, database and options; the role's login and password;
    // the user's name for the server's lists of sessions.
    std::shared_ptr<PGconn> open(const QByteArray& login, const QString& password) const
    {
        // These own the bytes that k and v point to below, so they must live until the connection
        // attempt returns.
        std::vector<QByteArray> keys, values;
        PQconninfoOption* options = PQconninfo(conn_.get());
        for (PQconninfoOption* o = options; o && o->keyword; ++o) {
            const QByteArray key(o->keyword);
            // Unset options are left for libpq to fill with its defaults. The user, password and
            // application name are added afresh below.
            if (!o->val || key == "user" || key == "password" || key == "application_name"
                || key == "fallback_application_name")
                continue;
            keys.push_back(key);
            values.emplace_back(o->val);
        }
        PQconninfoFree(options);
        keys.emplace_back("user");
        values.push_back(login);
        keys.emplace_back("password");
        values.push_back(password.toUtf8());
        // Enabled again, the role keeps the name of the user who first enabled it.
        const bool again = login == PQuser(conn_.get());
        const char* user = again ? PQparameterStatus(conn_.get(), "application_name") : PQuser(conn_.get());
        keys.emplace_back("application_name");
        values.emplace_back(user ? user : "");
        // libpq takes two parallel arrays, each ended by a null pointer. They are built once the
        // lists above are complete.
        std::vector<const char*> k, v;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        // The final 0 makes libpq take dbname as a plain name, not as a connection string. A
        // failed attempt also returns an object, which PQfinish must free; null means that memory
        // ran out.
        std::shared_ptr<PGconn> next(PQconnectdbParams(k.data(), v.data(), 0), PQfinish);
        if (!next)
            throw std::bad_alloc();
        if (PQstatus(next.get()) != CONNECTION_OK) {
            // The server's text names the login, never the password.
            const QString reason = QString::fromUtf8(PQerrorMessage(next.get())).trimmed();
            // Any other failure, such as an unreachable server, gets the general wording; the
            // server's own reason follows on a second line in both cases.
            const bool refused = reason.contains(QLatin1String("password authentication failed"));
            throw core::DatabaseError(QStringLiteral("role not enabled: %1 for role '%2'\n%3")
                                          .arg(refused ? QLatin1String("invalid password")
                                                       : QLatin1String("no connection as the role's login"),
                                               call_.role, reason));
        }
        return next;
    }

    std::shared_ptr<PGconn> conn_;
    RoleCall call_;
    Reconnect reconnect_;
    // The value bound to $1, used only when call_ holds no literal; reset() keeps it for another
    // run.
    Value password_;
};

}  // namespace

std::unique_ptr<Statement> roleStatement(const std::shared_ptr<PGconn>& conn, const QString& backendSql,
                                         Reconnect reconnect)
{
    const std::vector<dialect::Token> tokens = dialect::tokenize(backendSql);
    // Null tells the caller that the text is an ordinary statement. Past this point the text is
    // either refused by an exception or becomes a RoleStatement.
    if (!namesSetRole(backendSql, tokens))
        return nullptr;
    std::optional<RoleCall> call = parse(backendSql, tokens);
    if (!call)
        throw core::DatabaseError(
            QStringLiteral("role not enabled: use SET ROLE role IDENTIFIED BY password, nothing else"));
    if (!acceptableRole(call->role))
        throw core::DatabaseError(
            QStringLiteral("role not enabled: the role's name is not one the server holds"));
    return std::make_unique<RoleStatement>(conn, std::move(*call), std::move(reconnect));
}

}  // namespace dbe::postgres

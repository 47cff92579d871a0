/*
 * Opens PostgreSQL sessions and turns SQL texts into statements for them. The driver builds
 * libpq's keyword arrays from the connection parameters, and the resulting connection offers each
 * text first to the role handling and otherwise makes a PgStatement. Those statements share the
 * connection's Link, which carries the progress watch and transaction state. A role statement can
 * replace the session underneath, so the connection pointer and the Link have to change together.
 */
#include "Drivers.h"
#include "PgRole.h"
#include "PgStatement.h"

#include "core/Errors.h"
#include "dbe/dialect/Tokenizer.h"

#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace dbe {

namespace postgres {
namespace {

// The highest $N placeholder outside quoted text and comments.
int countPlaceholders(const QString& sql)
{
    // The highest number counts, not the number of placeholders: "$2, $10, $2" gives 10, and a
    // text without any gives 0.
    int highest = 0;
    for (const dialect::Token& t : dialect::tokenize(sql)) {
        if ((t.kind != dialect::TokenKind::Punct && t.kind != dialect::TokenKind::Word)
            || sql.at(t.start) != u'$')
            continue;
        int n = 0;
        // Digits are read from the SQL itself, since the token may hold just the dollar sign.
        for (qsizetype i = t.start + 1; i < sql.size() && sql.at(i).isDigit(); ++i)
            n = n * 10 + sql.at(i).digitValue();
        highest = std::max(highest, n);
    }
    return highest;
}

// The text is a SELECT or WITH, after any blanks, comments and opening parentheses.
bool isQuery(const QString& sql)
{
    using dialect::TokenKind;
    for (const dialect::Token& t : dialect::tokenize(sql)) {
        if (t.kind == TokenKind::Space || t.kind == TokenKind::LineComment
            || t.kind == TokenKind::BlockComment || (t.kind == TokenKind::Punct && sql.at(t.start) == u'('))
            continue;
        const QStringView word = QStringView(sql).mid(t.start, t.length);
        return t.kind == TokenKind::Word
               && (word.compare(u"SELECT", Qt::CaseInsensitive) == 0
                   || word.compare(u"WITH", Qt::CaseInsensitive) == 0);
    }
    return false;
}

// Replaces libpq's default processor, which would print server notices to stderr.
void ignoreNotice(void*, const char*) {}

class PgConnection final : public Connection {
public:
    explicit PgConnection(std::shared_ptr<PGconn> conn) : conn_(std::move(conn)) {}

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    bool inProcess() const override { return false; }

    std::unique_ptr<Statement> prepare(const QString& backendSql) override
    {
        if (auto role = prepareRole(backendSql))
            return role;
        // The growing number keeps names distinct within a session, where two prepared statements
        // cannot share one. It is not restarted when the session is replaced.
        return std::make_unique<PgStatement>(conn_, link_, "orvek_" + QByteArray::number(++statements_),
                                             backendSql.toUtf8(), countPlaceholders(backendSql),
                                             isQuery(backendSql));
    }

    void executeDirect(const QString& backendSql) override
    {
        if (auto role = prepareRole(backendSql)) {
            role->execute();
            return;
        }
        const QByteArray sql = backendSql.toUtf8();
        // The lambda borrows sql, which therefore has to live until run() returns.
        run(conn_.get(), *link_, [&](PGconn* c) { return PQsendQuery(c, sql.constData()); });
    }

    // The watch sits in the shared Link, so a new handler also reaches statements prepared
    // earlier.
    void setProgressHandler(ProgressHandler handler) override { link_->watch.setHandler(std::move(handler)); }

    // Statements this connection prepared go in one pipeline; any other runs one by one.
    void executeTogether(const std::vector<Statement*>& statements) override
    {
        // The whole list is checked before anything runs, so one foreign statement at the end
        // sends all of them down the one-by-one path with their order intact. A statement from a
        // replaced session counts as foreign too.
        std::vector<PgStatement*> own;
        for (Statement* s : statements) {
            auto* pg = dynamic_cast<PgStatement*>(s);
            if (!pg || !pg->belongsTo(conn_.get())) {
                Connection::executeTogether(statements);
                return;
            }
            own.push_back(pg);
        }
        PgStatement::executeTogether(conn_.get(), own);
    }

    void* nativeHandle() const override { return conn_.get(); }

private:
    std::unique_ptr<Statement> prepareRole(const QString& backendSql)
    {
        // The callback captures this connection, so it must not be called after the connection is
        // destroyed.
        return roleStatement(conn_, backendSql, [this](std::shared_ptr<PGconn> next) {
            // The notice processor belongs to a single PGconn, so a new session needs it set
            // again.
            PQsetNoticeProcessor(next.get(), ignoreNotice, nullptr);
            // Statements prepared before belong to the old login and fail from now on.
            conn_ = std::move(next);
            // Follows the pointer swap, because the transactions noted in the Link belonged to the
            // old session.
            link_->reconnected();
        });
    }

    // PgStatement holds this only weakly, so a surviving statement does not keep the session open.
    std::shared_ptr<PGconn> conn_;
    std::shared_ptr<Link> link_ = std::make_shared<Link>();
    unsigned long long statements_ = 0;
};

// A conninfo libpq cannot read: its message would quote the text, password included, so
// only the fact is told.
void checkConninfo(const QByteArray& conninfo)
{
    char* error = nullptr;
    // Returns null on a bad text and allocates a message, which is released below without being
    // shown.
    PQconninfoOption* options = PQconninfoParse(conninfo.constData(), &error);
    PQconninfoFree(options);
    const bool readable = options != nullptr;
    PQfreemem(error);
    if (!readable)
        throw core::DatabaseError(QStringLiteral(
            "O texto de conexão do PostgreSQL é inválido: use palavra=valor separados por espaços."));
}

class PgDriver final : public Driver {
public:
    QString name() const override { return QStringLiteral("POSTGRESQL"); }

    // "SERVER NAME" is a conninfo; the account goes in its own keywords, so the password
    // is never part of a text that could be shown.
    std::unique_ptr<Connection> connect(const ParamList& params) override
    {
        const QByteArray conninfo = params.value(QStringLiteral("SERVER NAME")).toUtf8();
        // Without an equals sign the text is not parsed here; a plain "sales" is simply a database
        // name.
        if (conninfo.contains('='))
            checkConninfo(conninfo);
        // Order matters: dbname is expanded in place and later keywords win, so the encoding, user
        // and password added after it override those in the conninfo. The application name is only
        // a fallback.
        std::vector<QByteArray> keys{"dbname", "client_encoding", "fallback_application_name"};
        std::vector<QByteArray> values{conninfo, "UTF8", "orvek"};
        const QString user = params.value(QStringLiteral("USER NAME"));
        const QString password = params.value(QStringLiteral("PASSWORD"));
        // An empty user or password is left out, so the conninfo or libpq's own defaults decide.
        if (!user.isEmpty()) {
            keys.emplace_back("user");
            values.push_back(user.toUtf8());
        }
        if (!password.isEmpty()) {
            keys.emplace_back("password");
            values.push_back(password.toUtf8());
        }
        // These arrays only borrow the bytes of keys and values, which must stay untouched until
        // the connect call returns. A null entry ends each array.
        std::vector<const char*> k, v;
        for (size_t i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);

        // The final 1 asks libpq to expand dbname as a conninfo. A failed login still returns an
        // object, which holds the error message and needs PQfinish(); null means memory ran out.
        std::shared_ptr<PGconn> conn(PQconnectdbParams(k.data(), v.data(), 1), PQfinish);
        if (!conn)
            throw std::bad_alloc();
        if (PQstatus(conn.get()) != CONNECTION_OK)
            // libpq names the server, the login and the reason; a password never.
            throw core::DatabaseError(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed());
        PQsetNoticeProcessor(conn.get(), ignoreNotice, nullptr);
        return std::make_unique<PgConnection>(std::move(conn));
    }
};

}  // namespace
}  // namespace postgres

// The one function here reachable from outside; no session is opened until connect() is called.
std::unique_ptr<Driver> makePostgresDriver()
{
    return std::make_unique<postgres::PgDriver>();
}

}  // namespace dbe

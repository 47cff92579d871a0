#include "PgRole.h"

#include "core/Errors.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace dbe::postgres {
namespace {

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

class RoleStatement final : public Statement {
public:
    using Prepare = std::function<std::unique_ptr<Statement>(const QString&)>;

    RoleStatement(QString role, std::optional<QString> literal, Prepare prepare)
        : role_(std::move(role)), literal_(std::move(literal)), prepare_(std::move(prepare))
    {}

    int parameterCount() const override { return literal_ ? 0 : 1; }
    void bind(int index, const Value& value) override
    {
        if (index != 1 || literal_)
            throw core::DatabaseError(
                QStringLiteral("Parâmetro inexistente na habilitação da função de acesso."));
        password_ = value;
    }

    void execute() override
    {
        const QString password = literal_ ? *literal_ : password_.toString();
        auto challenge = prepare_(QStringLiteral("SELECT sal, desafio FROM public.desafio_papel($1)"));
        challenge->bind(1, Value::text(role_));
        challenge->execute();
        if (!challenge->next())
            throw core::DatabaseError(
                QStringLiteral("role not enabled: no challenge for role '%1'").arg(role_));
        const QByteArray salt = QByteArray::fromHex(challenge->column(0).toString().toLatin1());
        const QByteArray nonce = QByteArray::fromHex(challenge->column(1).toString().toLatin1());
        const QByteArray proof = sha256(sha256(salt + password.toUtf8()) + nonce).toHex();

        auto answer = prepare_(QStringLiteral("SELECT public.set_role($1, $2)"));
        answer->bind(1, Value::text(role_));
        answer->bind(2, Value::text(QString::fromLatin1(proof)));
        answer->execute();
    }

    bool next() override { return false; }
    int columnCount() const override { return 0; }
    QString columnName(int) const override { return {}; }
    Value column(int) const override { return {}; }
    long long rowsAffected() const override { return 0; }
    void reset() override {}

private:
    QString role_;
    std::optional<QString> literal_;
    Prepare prepare_;
    Value password_;
};

}  // namespace

std::unique_ptr<Statement>
roleStatement(const std::shared_ptr<PGconn>&, const QString& backendSql,
              const std::function<std::unique_ptr<Statement>(const QString&)>& prepare)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*SELECT\\s+set_role\\('([A-Za-z_][A-Za-z0-9_$]*"
                                                         ")',\\s*(?:(\\$1)|'((?:[^']|'')*)')\\)\\s*;?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(backendSql);
    if (!m.hasMatch())
        return nullptr;
    std::optional<QString> literal;
    if (!m.capturedView(3).isNull() || m.capturedView(2).isNull())
        literal = m.captured(3).replace(QStringLiteral("''"), QStringLiteral("'"));
    return std::make_unique<RoleStatement>(m.captured(1), std::move(literal), prepare);
}

}  // namespace dbe::postgres

/*
 * Checks the hand-over of session parameters through a table: GetParametrosSessao turns rows whose
 * name starts with a fixed prefix into NAME=value lines and deletes them. The tests leave rows
 * with deixa(), read the text and count what remains, which shows that rows are consumed once,
 * that others stay, and that a failed read deletes nothing.
 */
#include "BancoTeste.h"

#include "U_ORVEK.h"
#include "core/Errors.h"

namespace {

using core::Variant;

class ParametrosSessao : public BancoTeste {
protected:
    void deixa(const QString& nome, const Variant& valor, int ordem)
    {
        executa(QStringLiteral("insert into orvek.orvek_session (name, c_value, n_value) "
                               "values (:n, :c, :o)"),
                {Variant::fromUString(nome), valor, Variant::fromInteger(ordem)});
    }
    int linhasRestantes()
    {
        return valor(QStringLiteral("select count(*) from orvek.orvek_session")).toInt();
    }
};

TEST_F(ParametrosSessao, LinhasEmOrdemDeNValueComCrLf)
{
    // Inserted against the order of n_value, so the expected text proves sorting and not insertion
    // order.
    deixa(QStringLiteral("*BDE*DEFAULT COMPANY"), Variant::fromUString(QStringLiteral("5")), 2);
    deixa(QStringLiteral("*BDE*LANGUAGE"), Variant::fromUString(QStringLiteral("2")), 1);

    EXPECT_EQ(GetParametrosSessao(), QStringLiteral("LANGUAGE=2\r\nDEFAULT COMPANY=5\r\n"));
    EXPECT_EQ(linhasRestantes(), 0);
}

TEST_F(ParametrosSessao, SoOPrefixoInicialEmMaiusculasConta)
{
    // The prefix is removed wherever it occurs in a name that starts with it, so this one becomes
    // AB.
    deixa(QStringLiteral("*BDE*A*BDE*B"), Variant::fromUString(QStringLiteral("x")), 1);
    deixa(QStringLiteral("X*BDE*MEIO"), Variant::fromUString(QStringLiteral("y")), 2);
    deixa(QStringLiteral("*bde*MINUSCULO"), Variant::fromUString(QStringLiteral("z")), 3);
    // A null value still gives a line, with nothing after the equals sign.
    deixa(QStringLiteral("*BDE*NULO"), Variant::null(), 4);

    EXPECT_EQ(GetParametrosSessao(), QStringLiteral("AB=x\r\nNULO=\r\n"));
    EXPECT_EQ(linhasRestantes(), 2) << "rows without the leading prefix stay";
}

TEST_F(ParametrosSessao, SemLinhasDaTextoVazioEUmaSegundaLeituraTambem)
{
    EXPECT_EQ(GetParametrosSessao(), QString());

    deixa(QStringLiteral("*BDE*LANGUAGE"), Variant::fromUString(QStringLiteral("3")), 1);
    EXPECT_EQ(GetParametrosSessao(), QStringLiteral("LANGUAGE=3\r\n"));
    EXPECT_EQ(GetParametrosSessao(), QString()) << "hand-over rows are read once";
}

TEST_F(ParametrosSessao, FalhaDaLeituraNaoApagaNada)
{
    deixa(QStringLiteral("*BDE*LANGUAGE"), Variant::fromUString(QStringLiteral("2")), 1);
    // Renaming a column that the function reads makes its query fail, while the plain count below
    // still works.
    executa(QStringLiteral("alter table orvek.orvek_session rename column n_value to ordem"));

    EXPECT_THROW(GetParametrosSessao(), core::DatabaseError);
    EXPECT_EQ(linhasRestantes(), 1);
}

}  // namespace

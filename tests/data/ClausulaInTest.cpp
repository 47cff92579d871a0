/*
 * Checks the insertion and deletion of rows in a table that holds values of mixed types under a
 * numeric key. InsertClausulaIn chooses one of three columns by the variant's type number and
 * leaves the other two null, or refuses the type with an error; DeleteClausulaIn removes the rows
 * of one key. The tests call these functions and then read the whole table back through linhas().
 */
#include "BancoTeste.h"

#include "U_ORVEK.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "dbe/Query.h"

namespace {

using core::Variant;

class ClausulaIn : public BancoTeste {
protected:
    struct Linha {
        int chave;
        Variant numero, data, caracter;
    };
    std::vector<Linha> linhas()
    {
        dbe::Query q;
        // Ordering by every column keeps the result repeatable when several rows share a key.
        q.setText(QStringLiteral("select chave, numero, data, caracter from orvek.clausula_in "
                                 "order by chave, numero, data, caracter"));
        q.open();
        std::vector<Linha> resultado;
        for (; !q.eof(); q.next())
            resultado.push_back({q.field(0).asInteger(), q.field(1).asVariant(), q.field(2).asVariant(),
                                 q.field(3).asVariant()});
        return resultado;
    }
};

TEST_F(ClausulaIn, CadaTipoAceitoVaiParaSuaColuna)
{
    enum Coluna { Numero, Data, Caracter };
    const core::DateTime dia = core::DateTime::fromDate(2024, 3, 15);
    const struct {
        Variant valor;
        Coluna coluna;
    } casos[] = {
        {Variant::fromSmallint(-7), Numero},
        {Variant::fromInteger(15), Numero},
        {Variant::fromSingle(1.5f), Numero},
        {Variant::fromDouble(2.25), Numero},
        {Variant::fromCurrency(core::Currency::fromDouble(3.5)), Numero},
        {Variant::fromByte(200), Numero},
        {Variant::fromDate(dia), Data},
        {Variant::fromString(QStringLiteral("abc")), Caracter},
        {Variant::fromUString(QStringLiteral("ação")), Caracter},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor.type());
        // Removes the row of the round before; without it the table would hold two rows from the
        // second round on.
        DeleteClausulaIn(1);
        InsertClausulaIn(1, caso.valor);

        const auto lidas = linhas();
        // Must be an ASSERT: front() on an empty vector is undefined.
        ASSERT_EQ(lidas.size(), 1u);
        const Linha& linha = lidas.front();
        EXPECT_EQ(linha.chave, 1);
        // The three checks together say that exactly one column is filled. For a date, data has a
        // value while numero and caracter are null.
        EXPECT_EQ(linha.numero.isNull(), caso.coluna != Numero);
        EXPECT_EQ(linha.data.isNull(), caso.coluna != Data);
        EXPECT_EQ(linha.caracter.isNull(), caso.coluna != Caracter);
        if (caso.coluna == Numero)
            EXPECT_DOUBLE_EQ(linha.numero.toDouble(), caso.valor.toDouble());
        else if (caso.coluna == Data)
            EXPECT_EQ(linha.data.toDateTime(), dia);
        else
            EXPECT_EQ(linha.caracter.toString(), caso.valor.toString());
    }
}

TEST_F(ClausulaIn, TipoRecusadoNaoEnviaNada)
{
    // This row stays in the table as a witness: the count at the end is still 1 if no refused
    // value got through.
    InsertClausulaIn(1, Variant::fromInteger(15));
    // The choice goes by exact type, not by kind. Smallint, integer and byte are accepted, yet the
    // other integer types here are refused, and so is an OLE string although the other two strings
    // pass. A flag changes the type number, so a by-reference integer is refused as well.
    const Variant recusados[] = {
        Variant(),
        Variant::null(),
        Variant::fromOleStr(QStringLiteral("texto")),
        Variant::fromBoolean(true),
        Variant::fromShortInt(-1),
        Variant::fromWord(1),
        Variant::fromLongWord(1),
        Variant::fromInt64(1),
        Variant::fromUInt64(1),
        Variant::fromInteger(1).withFlags(core::varByRef),
        Variant::fromInteger(1).withFlags(core::varArray),
        Variant::fromUString(QStringLiteral("x")).withFlags(core::varByRef),
    };
    for (const Variant& valor : recusados) {
        SCOPED_TRACE(valor.type());
        try {
            InsertClausulaIn(1, valor);
            // Reached when no error was thrown; the trace above tells which type was let in.
            ADD_FAILURE() << "accepted";
        } catch (const core::Error& erro) {
            EXPECT_EQ(erro.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
    EXPECT_EQ(linhas().size(), 1u);
}

TEST_F(ClausulaIn, DeleteApagaSoAChaveDada)
{
    InsertClausulaIn(1, Variant::fromInteger(15));
    InsertClausulaIn(1, Variant::fromInteger(15));
    InsertClausulaIn(2, Variant::fromInteger(16));
    EXPECT_EQ(linhas().size(), 3u) << "the same value twice gives two rows";

    // Deleting a key that has no rows is not an error and changes nothing.
    DeleteClausulaIn(9);
    EXPECT_EQ(linhas().size(), 3u);

    DeleteClausulaIn(1);
    const auto restantes = linhas();
    ASSERT_EQ(restantes.size(), 1u);
    EXPECT_EQ(restantes.front().chave, 2);
}

}  // namespace

/*
 * Looks up company and session data, maintains a value-list table and edits SQL text. The database
 * functions share no state in memory: each builds a local query, runs it and converts what comes
 * back, with its own answer for a missing row where it tests for one. The text functions form a
 * chain: HabilitaTrechosSQL derives the markers for each name, locates the fragments and rewrites
 * them through SubstituiTexto before giving the lines back to the query.
 */
#include "U_ORVEK.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "dbe/Query.h"

namespace {

constexpr QLatin1String PrefixoSessao("*BDE*");

// Column of ORVEK.CLAUSULA_IN for a value's type number; flagged numbers match none.
QString linhaColunaClausulaIn(std::uint16_t tipo)
{
    // Each returned piece also closes the column list that InsertClausulaIn opens, so an integer
    // gives "( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )". Dropping the parenthesis here would
    // break that statement.
    switch (tipo) {
    case core::varSmallint:
    case core::varInteger:
    case core::varSingle:
    case core::varDouble:
    case core::varCurrency:
    case core::varByte:
        return QStringLiteral("NUMERO ) ");
    case core::varDate:
        return QStringLiteral("DATA )");
    case core::varString:
    case core::varUString:
        return QStringLiteral("CARACTER ) ");
    default:
        throw core::Error(QStringLiteral("Tipo de dado inválido!"));
    }
}

// The four markers of a fragment name and the colon rule, for one direction.
struct Marcadores {
    QString inicio, fim;          // searched
    QString novoInicio, novoFim;  // written
    QString doisPontos, novosDoisPontos;
};

Marcadores marcadores(const QString& nome, bool habilitar)
{
    const QString ligado = QStringLiteral("/*") + nome + QStringLiteral("(I)*/");
    const QString ligadoFim = QStringLiteral("/*") + nome + QStringLiteral("(F)*/");
    const QString desligado = QStringLiteral("/*") + nome + QStringLiteral("(R)");
    const QString desligadoFim = nome + QStringLiteral("(R)*/");
    const QString simples = QStringLiteral(":");
    const QString duplo = QStringLiteral("::");
    if (habilitar)
        return {desligado, desligadoFim, ligado, ligadoFim, duplo, simples};
    return {ligado, ligadoFim, desligado, desligadoFim, simples, duplo};
}

// Receives one fragment with its markers, not the whole statement, so colons outside the fragment
// keep their form.
QString reescreveTrecho(const QString& trecho, const Marcadores& m)
{
    QString texto = SubstituiTexto(trecho, m.inicio, m.novoInicio);
    texto = SubstituiTexto(texto, m.fim, m.novoFim);
    return SubstituiTexto(texto, m.doisPontos, m.novosDoisPontos);
}

// Rewrites every fragment of one name still in the searched state, first to last. The
// end marker is the first one after the start marker, and the search goes on after the
// rewritten fragment, so a malformed text (an end marker before its start) still ends.
QString alternaTrechos(QString texto, const Marcadores& m)
{
    qsizetype desde = 0;
    for (;;) {
        // A fragment already in the wanted state lacks the searched start marker, so repeating a
        // switch changes nothing and does not double the colons again.
        const qsizetype inicio = texto.indexOf(m.inicio, desde);
        if (inicio < 0)
            return texto;
        const qsizetype fim = texto.indexOf(m.fim, inicio + m.inicio.size());
        if (fim < 0)
            return texto;
        const qsizetype depois = fim + m.fim.size();
        const QString trecho = reescreveTrecho(texto.mid(inicio, depois - inicio), m);
        texto = texto.left(inicio) + trecho + texto.mid(depois);
        desde = inicio + trecho.size();
    }
}

}  // namespace

QString GetParametrosSessao()
{
    dbe::Query q(QStringLiteral("data_base"));
    q.setText(QStringLiteral("select * from orvek.orvek_session where name like '*BDE*%' order by n_value"));
    q.open();
    QString resultado;
    for (; !q.eof(); q.next()) {
        QString nome = q.fieldByName(QStringLiteral("name")).asString();
        // The asterisks are literal characters, both here and in the LIKE pattern, where only % is
        // a wildcard.
        nome.remove(PrefixoSessao, Qt::CaseSensitive);
        resultado += nome + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString()
                     + QStringLiteral("\r\n");
    }
    // The same query object is reused for the delete, so the result set is closed first. If the
    // delete raises, the caller gets the exception and not the text already collected.
    q.close();
    q.setText(QStringLiteral("delete orvek.orvek_session where name like '*BDE*%'"));
    q.execSql();
    return resultado;
}

QString GetNomeEmpresa(double codigo)
{
    // These codes are answered without touching the database; a positive code with no row gives an
    // empty name.
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    dbe::Query q;
    q.setText(
        QStringLiteral("select RAZAO_SOCIAL NOME from ORVEK_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.paramByName(QStringLiteral("empresa")).setFloat(codigo);
    q.open();
    const QString nome = q.eof() ? QString() : q.fieldByName(QStringLiteral("NOME")).asString();
    return core::upperAscii(nome);
}

std::optional<QImage> GetLogotipoEmpresa()
{
    try {
        dbe::Query q;
        // The company comes from the database package, so the result follows the last SetEmpresa
        // of the session.
        q.setLines({QStringLiteral("SELECT LOGOTIPO FROM ORVEK_FIS.EMPRESA"),
                    QStringLiteral(" WHERE CODIGO_EMPRESA = ORVEK.PKG_ORVEK.GET_EMPRESA")});
        q.open();
        if (q.eof())
            return std::nullopt;
        const dbe::Field& logotipo = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logotipo.isNull())
            return std::nullopt;
        QImage imagem;
        if (!imagem.loadFromData(logotipo.asBlob(), "BMP"))
            return std::nullopt;
        return imagem;
    } catch (const std::exception&) {
        // The report prints without a logo whatever went wrong.
        return std::nullopt;
    }
}

core::Variant GetValorCampo(const QString& tabela, const QString& campoResultado, const QString& campoChave,
                            const QString& condicao, const core::Variant& chave)
{
    dbe::Query q;
    // Table, columns and condition become part of the statement text, so they must be valid SQL as
    // passed; only the key is bound. The parentheses keep an OR inside the condition from
    // bypassing the key comparison.
    q.addLine(QStringLiteral("SELECT ") + campoResultado + QStringLiteral(" FROM ") + tabela
              + QStringLiteral(" WHERE ") + campoChave + QStringLiteral(" = :1"));
    if (!condicao.isEmpty())
        q.addLine(QStringLiteral("AND (") + condicao + QLatin1Char(')'));
    q.paramByName(QStringLiteral("1")).setString(chave.toString());
    q.open();
    if (q.eof())
        return core::Variant::null();
    return q.field(0).asVariant();
}

core::Variant GetEmpresaAtual()
{
    dbe::Query q;
    q.setText(QStringLiteral("select ORVEK.PKG_ORVEK.Get_Empresa EMPRESA from dual"));
    q.open();
    const int empresa = q.eof() ? 0 : q.fieldByName(QStringLiteral("EMPRESA")).asInteger();
    return core::Variant::fromInteger(empresa);
}

core::DateTime GetDataHoraServidor()
{
    dbe::Query q;
    q.setText(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

void DeleteClausulaIn(int chave)
{
    dbe::Query q;
    q.setText(QStringLiteral("DELETE ORVEK.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setInteger(chave);
    q.execSql();
}

void InsertClausulaIn(int chave, const core::Variant& valor)
{
    // The column is resolved before the query is built, so an unsupported type raises before any
    // statement exists.
    const QString coluna = linhaColunaClausulaIn(valor.type());
    dbe::Query q;
    q.setLines({QStringLiteral("INSERT INTO ORVEK.CLAUSULA_IN ( CHAVE , "), coluna,
                QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setInteger(chave);
    // Numbers and dates travel typed: as text in the user's form ("2,25") they are no number
    // to a server whose number input knows only the decimal point.
    q.paramByName(QStringLiteral("DADOS")).set(dbe::Value::fromVariant(valor));
    q.execSql();
}

QString SubstituiTexto(const QString& texto, const QString& procura, const QString& troca)
{
    // An empty search text matches at every position without moving forward, so the loop below
    // would never end.
    if (procura.isEmpty())
        return texto;
    QString resultado;
    qsizetype resto = 0;
    for (qsizetype achado = texto.indexOf(procura); achado >= 0; achado = texto.indexOf(procura, resto)) {
        resultado += QStringView(texto).mid(resto, achado - resto);
        resultado += troca;
        // The search resumes in the source text, never in the replacement, which is why ":" can
        // become "::" without looping. For "a:b:c" the resume positions are 2 and 4, and the
        // result is "a::b::c".
        resto = achado + procura.size();
    }
    resultado += QStringView(texto).mid(resto);
    return resultado;
}

void HabilitaTrechosSQL(dbe::Query& consulta, const QStringList& nomes, bool habilitar)
{
    const QString quebra = QStringLiteral("\n");
    // Joining the lines lets a fragment start on one line and end on another; splitting on the
    // same separator restores the line list.
    QString texto = consulta.lines().join(quebra);
    for (const QString& nome : nomes)
        texto = alternaTrechos(texto, marcadores(nome, habilitar));
    consulta.setLines(texto.split(quebra));
}

bool PermiteAcao(const QString& /*acao*/, const QString& /*janela*/)
{
    return true;
}

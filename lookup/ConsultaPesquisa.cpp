/*
 * Builds and edits SQL as lists of lines for the marker-based dialogs, and as one plain text for
 * the classic dialog. The wrapping functions lay down the WHERE marker and then the ORDER BY
 * marker; filtra and ordena later find these and replace their own section, so a new filter keeps
 * the order and a new order keeps the filter. No state is held here: the caller's list carries
 * everything from one step to the next.
 */
#include "ConsultaPesquisa.h"

#include "core/Format.h"

namespace pesquisa {

namespace {

// Position of the last line that carries the marker; 0 when none does.
int ultimaLinhaCom(const QStringList& linhas, const QString& marca)
{
    // Searching from the end passes over a marker inside the caller's SELECT, which stands before
    // the real ones.
    for (int i = linhas.size() - 1; i >= 0; --i)
        if (linhas.at(i).contains(marca))
            return i;
    return 0;
}

QString expressaoDaColuna(const QString& coluna, Caixa caixa)
{
    // The column must be folded the same way as the value in valorNaCaixa, or a match in another
    // case would be missed.
    switch (caixa) {
    case Caixa::Maiusculas:
        return QStringLiteral("Upper(%1)").arg(entreAspas(coluna));
    case Caixa::Minusculas:
        return QStringLiteral("Lower(%1)").arg(entreAspas(coluna));
    case Caixa::Identico:
        break;
    }
    return entreAspas(coluna);
}

// Every letter changes, accented ones too, as the servers' Upper and Lower do: a
// lower-case "ação" must find the stored "AÇÃO".
QString valorNaCaixa(const QString& texto, Caixa caixa)
{
    switch (caixa) {
    case Caixa::Maiusculas:
        return texto.toUpper();
    case Caixa::Minusculas:
        return texto.toLower();
    case Caixa::Identico:
        break;
    }
    return texto;
}

// The text of s from the 0-based position inicio up to, not including, fim; empty when
// the range is empty.
QString trecho(const QString& s, qsizetype inicio, qsizetype fim)
{
    // The check matters because mid takes a length of -1 as "up to the end" and would return text
    // beyond the range.
    return fim > inicio ? s.mid(inicio, fim - inicio) : QString();
}

}  // namespace

QString entreAspas(const QString& nome)
{
    // A"B becomes "A""B", so an inner quote cannot end the name early.
    QString dobrado = nome;
    dobrado.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + dobrado + QLatin1Char('"');
}

QStringList envolvida(const QString& sql, const QString& orderField)
{
    QStringList linhas{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), kMarcaWhere,
                       kMarcaOrderBy};
    // A blank order field leaves five lines ending in the marker; " NOME " adds ORDER BY "NOME" as
    // the sixth.
    const QString ordem = core::trimControl(orderField);
    if (!ordem.isEmpty())
        linhas.append(QStringLiteral("ORDER BY ") + entreAspas(ordem));
    return linhas;
}

QStringList envolvidaComAlias(const QString& sql)
{
    return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "), kMarcaWhere, kMarcaOrderBy};
}

QString Predicado(const QString& operador, const QString& valor)
{
    // With Contendo, " D'Avila " is trimmed and gives LIKE '%D''Avila%'. A blank value gives LIKE
    // '%%'.
    QString v = core::trimControl(valor);
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (operador == u"Contendo")
        return QStringLiteral("LIKE '%") + v + QStringLiteral("%' ");
    if (operador == u"Iniciado")
        return QStringLiteral("LIKE '") + v + QStringLiteral("%' ");
    if (operador == u"Finalizado")
        return QStringLiteral("LIKE '%") + v + QStringLiteral("' ");
    // Any other operator is written as it stands: ">=" with 10 gives >= '10', a string literal
    // even for a number.
    return operador + QStringLiteral(" '") + v + QStringLiteral("' ");
}

void filtra(QStringList& linhas, const QString& coluna, Caixa caixa, const QString& operador,
            const QString& texto)
{
    // With the markers at 3 and 5 and the old filter at 4, two lines go and the ORDER BY marker
    // drops to 3. The two inserts push it back to 5, with the order line still behind it.
    const int w = ultimaLinhaCom(linhas, kMarcaWhere);
    const int o = ultimaLinhaCom(linhas, kMarcaOrderBy);
    // Drops the WHERE marker and the previous filter; the ORDER BY marker moves up to w.
    if (o > w)
        linhas.remove(w, o - w);
    linhas.insert(w, kMarcaWhere);
    linhas.insert(w + 1, QStringLiteral("WHERE ") + expressaoDaColuna(coluna, caixa) + QLatin1Char(' ')
                             + Predicado(operador, valorNaCaixa(texto, caixa)));
}

void ordena(QStringList& linhas, const QString& campo)
{
    // The ORDER BY marker must be present: position 0 would erase the whole statement.
    const int o = ultimaLinhaCom(linhas, kMarcaOrderBy);
    linhas.erase(linhas.begin() + o, linhas.end());
    linhas.append(kMarcaOrderBy);
    linhas.append(QStringLiteral("ORDER BY ") + entreAspas(campo));
}

std::optional<QString> linhaSituacao(const QString& campoAtivo, bool ativos, bool inativos)
{
    // This empty text is still a value, so callers must test whether the optional holds one, not
    // whether the text is empty.
    if (ativos && inativos)
        return QString();
    if (ativos)
        return QStringLiteral(" AND ") + campoAtivo + QStringLiteral(" = 1 ");
    if (inativos)
        return QStringLiteral(" AND ") + campoAtivo + QStringLiteral(" = 0 ");
    return std::nullopt;
}

QString padraoPalavra(const QString& texto, ModoPalavra modo)
{
    // " ana " gives %ANA%, ANA% or %ANA, depending on the mode.
    const QString v = core::trimControl(texto.toUpper());
    switch (modo) {
    case ModoPalavra::Conteudo:
        return QLatin1Char('%') + v + QLatin1Char('%');
    case ModoPalavra::Iniciado:
        return v + QLatin1Char('%');
    case ModoPalavra::Finalizado:
        break;
    }
    return QLatin1Char('%') + v;
}

QString recortaOrdenacao(const QString& s, const QString& campo)
{
    // A-Z only: a full lower-casing may lengthen the text ("İ") and shift every cut.
    const QString minusculo = core::lowerAscii(s);
    // 1-based positions, 0 when absent; a fragment of a longer word counts.
    const qsizetype a = minusculo.indexOf(QStringLiteral("where")) + 1;
    const qsizetype b = minusculo.indexOf(QStringLiteral("order by")) + 1;
    // S ends in CR LF, so the part that runs to the end stops two characters early.
    const qsizetype semQuebraFinal = s.size() - 2;

    // a + 5 skips the word and the blank after it: in "select * from T where A = 1" a is 17 and
    // the filter starts at 0-based position 22.
    QString filtro;
    if (a > 0)
        filtro = trecho(s, a + 5, b > 0 ? b - 1 : semQuebraFinal);
    const QString ordemAntiga = b > 0 ? trecho(s, b + 8, semQuebraFinal) : QString();
    QString novo = a > 0 ? s.left(a - 1) : b > 0 ? s.left(b - 1) : s;
    if (!filtro.isEmpty())
        novo += QStringLiteral(" where ") + core::trimControl(filtro);

    const QString q = entreAspas(campo);
    // This looks for the exact text written below, comment included, so repeated sorts on one
    // field alternate between ASC and DESC.
    const QString direcao =
        s.contains(QStringLiteral(" order by ") + q + QStringLiteral(" ASC /* ORDER ASC */"))
            ? QStringLiteral(" DESC /* ORDER DESC */")
            : QStringLiteral(" ASC /* ORDER ASC */");
    if (ordemAntiga != q)
        novo += QStringLiteral(" order by ") + q + direcao;
    return novo;
}

}  // namespace pesquisa

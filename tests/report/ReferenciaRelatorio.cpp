/*
 * Lays out an already open movement report a second time from a reference query, and lists as
 * readable text where two laid-out documents differ. imprimeComAReferencia generates from the
 * report's own rows, then points ppReport1 at a cursor over the query that abreReferencia opened
 * and generates again. diferencas compares the strings descreve builds for each item, so a
 * property descreve leaves out can't show up as a difference.
 */
#include "ReferenciaRelatorio.h"

#include "Instrucoes.h"

#include "dbe/Query.h"
#include "reporting/QueryCursor.h"
#include "reporting/Report.h"

namespace {

// Rounding to three decimals hides smaller shifts: 10.0001 and 10.0004 both read 10.000.
QString emTexto(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x(), 0, 'f', 3)
        .arg(r.y(), 0, 'f', 3)
        .arg(r.width(), 0, 'f', 3)
        .arg(r.height(), 0, 'f', 3);
}

QString descreve(const reporting::Primitive& p)
{
    if (const auto* t = std::get_if<reporting::TextItem>(&p))
        return QStringLiteral("«%1» %2 em %3 %4pt%5")
            .arg(t->text, emTexto(t->box))
            .arg(t->origin.x(), 0, 'f', 3)
            .arg(t->font->pointSizeF())
            .arg(t->font->bold() ? QStringLiteral(" negrito") : QString());
    if (const auto* l = std::get_if<reporting::LineItem>(&p))
        return QStringLiteral("linha %1,%2 %3,%4")
            .arg(l->line.x1(), 0, 'f', 3)
            .arg(l->line.y1(), 0, 'f', 3)
            .arg(l->line.x2(), 0, 'f', 3)
            .arg(l->line.y2(), 0, 'f', 3);
    if (const auto* r = std::get_if<reporting::RectItem>(&p))
        return QStringLiteral("retângulo %1 %2").arg(emTexto(r->box)).arg(r->fill, 0, 16);
    // std::get throws for any other alternative, so a new kind of primitive needs its own branch
    // above.
    return QStringLiteral("imagem %1").arg(emTexto(std::get<reporting::ImageItem>(p).target));
}

}  // namespace

void abreReferencia(dbe::Query& referencia, RelatorioMovimentacao& relatorio)
{
    referencia.setText(sql_Q_Relatorio());
    referencia.setUniDirectional(true);
    // Set before open() and holding relatorio by reference, so the report must outlive the query's
    // use of this hook.
    referencia.beforeOpen = [&relatorio](dbe::Query& q) { relatorio.Q_RelatorioBeforeOpen(q); };
    referencia.paramByName(QStringLiteral("Operacao")).setString(relatorio.criterios.operacao);
    referencia.paramByName(QStringLiteral("Data_Inicial")).setDate(relatorio.criterios.dataInicial);
    referencia.paramByName(QStringLiteral("Data_Final")).setDate(relatorio.criterios.dataFinal);
    referencia.open();
}

DuasImpressoes imprimeComAReferencia(RelatorioMovimentacao& relatorio)
{
    reporting::GenerateOptions opcoes;
    // Taken once, since two readings of the clock could make a printed time differ between the
    // layouts.
    opcoes.printTime = core::DateTime::now();
    DuasImpressoes duas;
    duas.relatorio = reporting::generate(relatorio.ppReport1, opcoes);

    dbe::Query referencia;
    abreReferencia(referencia, relatorio);
    reporting::QueryCursor linhas(referencia);
    relatorio.ppReport1.setData(&linhas);
    // Declared after linhas, so it is destroyed first: the report gets its own pipeline back
    // before the cursor and query go, also when generate throws.
    struct Restaura {
        RelatorioMovimentacao& r;
        ~Restaura() { r.ppReport1.setData(&r.ppBDEPipeline1); }
    } restaura{relatorio};
    duas.referencia = reporting::generate(relatorio.ppReport1, opcoes);
    return duas;
}

QStringList diferencas(const reporting::Document& esperado, const reporting::Document& obtido, int limite)
{
    QStringList lista;
    if (esperado.pageCount() != obtido.pageCount())
        lista << QStringLiteral("%1 páginas na referência, %2 no relatório")
                     .arg(esperado.pageCount())
                     .arg(obtido.pageCount());
    // With 3 pages against 5, only the first 3 are compared; the page count entry already uses up
    // one of limite.
    for (int i = 0; i < std::min(esperado.pageCount(), obtido.pageCount()) && lista.size() < limite; ++i) {
        const reporting::Page a = esperado.page(i);
        const reporting::Page b = obtido.page(i);
        // Items pair up by position, so one extra item in the middle can make every later one on
        // that page differ.
        for (size_t j = 0; j < std::max(a.items.size(), b.items.size()) && lista.size() < limite; ++j) {
            const QString x = j < a.items.size() ? descreve(a.items[j]) : QStringLiteral("nada");
            const QString y = j < b.items.size() ? descreve(b.items[j]) : QStringLiteral("nada");
            // Pages are numbered from 1 but items from 0.
            if (x != y)
                lista << QStringLiteral("página %1, item %2: referência %3, relatório %4")
                             .arg(i + 1)
                             .arg(j)
                             .arg(x, y);
        }
    }
    return lista;
}

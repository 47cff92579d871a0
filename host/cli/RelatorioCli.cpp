/*
 * Turns the command line into a Pedido and then runs it. leArgumentos checks the arguments without
 * touching the database and hands a failure back as an empty result plus a text in erro. executa
 * opens the shared Database1, validates the criteria and writes the report; there failures travel
 * as exceptions and end as one message and an exit status. DataModule_Library must point to a live
 * module before executa is called.
 */
#include "RelatorioCli.h"

#include "Relatorio_Movimentacao.h"
#include "Saida_Relatorio.h"
#include "U_Datamodule_Library.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "dbe/Database.h"
#include "server_versao/MotivoConexao.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace cli {

namespace {

// The third constructor argument is what makes an option take a value; semCustoMedio has none and
// so is a plain flag. The descriptions stay empty because textoDeAjuda holds the help text.
struct Opcoes {
    QCommandLineOption database{QStringLiteral("database"), {}, QStringLiteral("alvo")};
    QCommandLineOption de{QStringLiteral("from"), {}, QStringLiteral("data")};
    QCommandLineOption ate{QStringLiteral("to"), {}, QStringLiteral("data")};
    QCommandLineOption material{QStringLiteral("material"), {}, QStringLiteral("codigo")};
    QCommandLineOption almoxarifado{QStringLiteral("warehouse"), {}, QStringLiteral("codigo")};
    QCommandLineOption familia{QStringLiteral("family"), {}, QStringLiteral("codigo")};
    QCommandLineOption grupo{QStringLiteral("group"), {}, QStringLiteral("codigo")};
    QCommandLineOption operacao{
        QStringLiteral("operation"), {}, QStringLiteral("T|E|S"), QStringLiteral("T")};
    QCommandLineOption semCustoMedio{QStringLiteral("no-average-cost")};
    QCommandLineOption saida{QStringLiteral("output"), {}, QStringLiteral("arquivo")};
    QCommandLineOption formato{QStringLiteral("format"), {}, QStringLiteral("pdf|xlsx|csv")};
};

// QCommandLineParser words its errors in English; the option they name is kept.
QString erroDeAnalise(const QCommandLineParser& analise)
{
    // Unknown options come as bare names, so the dashes are put back by length: x is shown as -x,
    // and foo as --foo.
    if (!analise.unknownOptionNames().isEmpty()) {
        const QString nome = analise.unknownOptionNames().first();
        return QStringLiteral("Opção desconhecida: %1%2")
            .arg(nome.size() > 1 ? QStringLiteral("--") : QStringLiteral("-"), nome);
    }
    // The option is cut out of the quotes in Qt's sentence: "Missing value after '--from'." yields
    // --from. Without quotes the name is left empty.
    const QRegularExpressionMatch citada =
        QRegularExpression(QStringLiteral("'([^']*)'")).match(analise.errorText());
    return QStringLiteral("Falta o valor da opção %1")
        .arg(citada.hasMatch() ? citada.captured(1) : QString());
}

// Turns the conversion exception into an empty result; erro is written only on failure, so an
// earlier text survives a success.
std::optional<int> codigo(const QString& opcao, const QString& texto, QString& erro)
{
    try {
        return core::strToInt(texto);
    } catch (const core::ConvertError&) {
        erro = QStringLiteral("Código inválido em --%1: %2").arg(opcao, texto);
        return std::nullopt;
    }
}

// The date is read by the global format settings; main sets them to dd/mm/yyyy before parsing,
// which is what the message asks for.
std::optional<core::DateTime> data(const QString& texto, QString& erro)
{
    try {
        return core::strToDate(texto);
    } catch (const core::ConvertError&) {
        erro = QStringLiteral("Data inválida: %1 (use dd/mm/aaaa)").arg(texto);
        return std::nullopt;
    }
}

}  // namespace

// Stops at the first fault, so erro carries a single reason. The two dates are read one by one and
// not compared with each other here.
std::optional<Pedido> leArgumentos(const QStringList& argumentos, const QString& databasePadrao,
                                   QString& erro)
{
    const Opcoes o;
    QCommandLineParser analise;
    analise.addOptions({o.database, o.de, o.ate, o.material, o.almoxarifado, o.familia, o.grupo, o.operacao,
                        o.semCustoMedio, o.saida, o.formato});
    // parse, unlike process, neither prints nor exits, which leaves the wording and the exit
    // status to the caller.
    if (!analise.parse(argumentos)) {
        erro = erroDeAnalise(analise);
        return std::nullopt;
    }
    if (!analise.positionalArguments().isEmpty()) {
        erro = QStringLiteral("Argumento inesperado: %1").arg(analise.positionalArguments().first());
        return std::nullopt;
    }
    if (!analise.isSet(o.de) || !analise.isSet(o.ate) || !analise.isSet(o.saida)) {
        erro = QStringLiteral("Informe --from, --to e --output.");
        return std::nullopt;
    }
    Pedido p;
    p.database = analise.isSet(o.database) ? analise.value(o.database) : databasePadrao;
    p.saida = analise.value(o.saida);
    CriteriosMovimentacao& c = p.criterios;
    const std::optional<core::DateTime> inicio = data(analise.value(o.de), erro);
    // The end date is read only when the start was good, so erro keeps the first reason and
    // testing fim alone covers both dates.
    const std::optional<core::DateTime> fim = inicio ? data(analise.value(o.ate), erro) : std::nullopt;
    if (!fim)
        return std::nullopt;
    c.dataInicial = *inicio;
    c.dataFinal = *fim;
    // Each option is paired with the field it fills; one that is not given leaves the default of
    // the criteria in place.
    const std::pair<const QCommandLineOption*, int*> codigos[] = {
        {&o.material, &c.material}, {&o.almoxarifado, &c.almoxarifado}, {&o.familia, &c.familia}};
    for (const auto& [opcao, destino] : codigos) {
        if (!analise.isSet(*opcao))
            continue;
        const std::optional<int> valor = codigo(opcao->names().first(), analise.value(*opcao), erro);
        if (!valor)
            return std::nullopt;
        *destino = *valor;
    }
    // values returns every occurrence: --group 3 --group 7 adds "3" and then "7". The number from
    // codigo serves only as a check; the text is stored as typed.
    for (const QString& grupo : analise.values(o.grupo)) {
        if (!codigo(o.grupo.names().first(), grupo, erro))
            return std::nullopt;
        c.grupos << grupo;
    }
    // Lower case is accepted, and without the option the parser's default T passes the same test.
    c.operacao = analise.value(o.operacao).toUpper();
    if (c.operacao != QLatin1String("T") && c.operacao != QLatin1String("E")
        && c.operacao != QLatin1String("S")) {
        erro = QStringLiteral("Operação inválida: %1 (use T, E ou S)").arg(c.operacao);
        return std::nullopt;
    }
    c.custoMedio = !analise.isSet(o.semCustoMedio);

    // --format wins over the extension: --output x.csv --format pdf gives a PDF. An unknown
    // --format is refused, with no fallback to the extension.
    const std::optional<FormatoSaida> formato =
        analise.isSet(o.formato) ? formatoDoNome(analise.value(o.formato)) : formatoDoArquivo(p.saida);
    if (!formato) {
        erro =
            analise.isSet(o.formato)
                ? QStringLiteral("Formato desconhecido: %1 (use pdf, xlsx ou csv)")
                      .arg(analise.value(o.formato))
                : QStringLiteral("A extensão de %1 não diz o formato: use .pdf, .xlsx ou .csv, ou --format.")
                      .arg(p.saida);
        return std::nullopt;
    }
    p.formato = *formato;
    return p;
}

// Written by hand, so an option added to Opcoes needs a line here as well as its place in
// addOptions.
QString textoDeAjuda()
{
    return QStringLiteral(
        "Uso: orvek-report --from DD/MM/AAAA --to DD/MM/AAAA --output ARQUIVO [opções]\n"
        "  --output ARQUIVO  relatório em PDF, planilha XLSX ou CSV, pela extensão\n"
        "  --format pdf|xlsx|csv  o formato, quando a extensão não o diz\n"
        "  --database sqlite:ARQUIVO | postgresql:CONNINFO   banco (padrão: database/server das\n"
        "                    configurações, senão o banco de demonstração)\n"
        "  --material N      material\n"
        "  --warehouse N     almoxarifado\n"
        "  --family N        família\n"
        "  --group N         grupo da família (repetível)\n"
        "  --operation T|E|S todas, entradas ou saídas (padrão T)\n"
        "  --no-average-cost saldo atual pelas movimentações, não pelo custo médio\n");
}

int executa(const Pedido& pedido, const std::function<void(const QString&)>& mensagem,
            const std::function<void(int)>& progresso, const std::function<bool()>& interrompido)
{
    try {
        dbe::Database& banco = DataModule_Library->Database1;
        // The list is taken, changed in one entry and set back whole, which keeps the other
        // parameters; this has to precede open for the connection to use the chosen database.
        dbe::ParamList parametros = banco.params();
        parametros.setValue(QStringLiteral("SERVER NAME"), pedido.database);
        banco.setParams(parametros);
        // A connection failure is rethrown as a plain Error, so it reaches the last handler below
        // and is shown without the prefix about generating the report.
        try {
            banco.open();
        } catch (const core::DatabaseError& erro) {
            throw core::Error(orvek::server::motivoDaConexao(erro.message()));
        }
        // The answer is negated: interrompido says true to stop, while the handler says true to go
        // on.
        banco.connection().setProgressHandler([&interrompido] { return !interrompido(); });
        // The request is const, so validation works on a copy, and the report is opened with that
        // same copy.
        CriteriosMovimentacao criterios = pedido.criterios;
        const CabecalhoMovimentacao cabecalho = validaCriterios(criterios);
        RelatorioMovimentacao relatorio;
        relatorio.abre(criterios, cabecalho);
        // Asked before progress is told, so a stopped run reports no further page or row; the
        // abort unwinds through the writer to the handler below.
        gravaRelatorio(relatorio, pedido.saida, pedido.formato, [&](int n) {
            if (interrompido())
                core::quietAbort();
            progresso(n);
        });
        return 0;
    } catch (const core::Abort&) {
        // An abort counts as an interruption only if one was asked for; otherwise it ends silently
        // with status 1.
        if (interrompido()) {
            mensagem(QStringLiteral("Relatório interrompido; nada foi gravado."));
            return kInterrompido;
        }
    } catch (const core::DatabaseError& erro) {
        mensagem(QStringLiteral("Erro do banco de dados ao gerar o relatório: ") + erro.message());
    } catch (const core::Error& erro) {
        mensagem(erro.message());
    }
    return 1;
}

}  // namespace cli

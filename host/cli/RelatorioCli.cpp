#include "RelatorioCli.h"

#include "U_Relatorio_Movimentacao.h"

#include "core/Application.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "dbe/Database.h"
#include "U_Datamodule_Library.h"
#include "widgets/CodeEdit.h"
#include "widgets/DateEdit.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>

namespace cli {

namespace {

bool leInteiro(const QString& texto, int& valor)
{
    try {
        valor = core::strToInt(texto);
        return true;
    } catch (const core::ConvertError&) {
        return false;
    }
}

bool dataValida(const QString& texto)
{
    try {
        core::strToDate(texto);
        return true;
    } catch (const core::ConvertError&) {
        return false;
    }
}

// The window's own way of reporting: messages through the message hook, errors through
// the application's handler; both end the run.
class Captura {
public:
    explicit Captura(const std::function<void(const QString&)>& mensagem)
    {
        widgets::setMessageHook([mensagem](widgets::MessageKind, const QString&, const QString& texto) {
            mensagem(texto);
            return QMessageBox::Ok;
        });
        core::Application::instance().setErrorHandler([this, mensagem](QObject*, const core::Error& erro) {
            mensagem(erro.message());
            falhou = true;
        });
    }
    ~Captura()
    {
        widgets::setMessageHook({});
        core::Application::instance().setErrorHandler({});
    }

    // Runs one step as the window's handlers run: false when it ended the run.
    bool passo(QObject* janela, const std::function<void()>& acao)
    {
        return core::Application::instance().guard(janela, acao) && !falhou;
    }

    bool falhou = false;
};

}  // namespace

std::optional<Criterios> leArgumentos(const QStringList& argumentos, const QString& databasePadrao,
                                      QString& erro)
{
    Criterios c;
    c.database = databasePadrao;
    for (int i = 0; i < argumentos.size(); ++i) {
        QString opcao = argumentos[i];
        QString valor;
        bool temValor = false;
        if (const int igual = opcao.indexOf(QLatin1Char('=')); opcao.startsWith(QLatin1String("--")) && igual > 0) {
            valor = opcao.mid(igual + 1);
            opcao = opcao.left(igual);
            temValor = true;
        }
        if (opcao == QLatin1String("--no-average-cost")) {
            c.custoMedio = false;
            continue;
        }
        static const QStringList comValor = {
            QStringLiteral("--database"), QStringLiteral("--from"),     QStringLiteral("--to"),
            QStringLiteral("--material"), QStringLiteral("--warehouse"), QStringLiteral("--family"),
            QStringLiteral("--group"),    QStringLiteral("--operation"), QStringLiteral("--output")};
        if (!comValor.contains(opcao)) {
            erro = QStringLiteral("Opção desconhecida: %1").arg(opcao);
            return std::nullopt;
        }
        if (!temValor) {
            if (i + 1 >= argumentos.size()) {
                erro = QStringLiteral("Falta o valor de %1").arg(opcao);
                return std::nullopt;
            }
            valor = argumentos[++i];
        }
        int numero = 0;
        const bool codigo = opcao == QLatin1String("--material") || opcao == QLatin1String("--warehouse")
                            || opcao == QLatin1String("--family");
        if (codigo && !leInteiro(valor, numero)) {
            erro = QStringLiteral("Código inválido em %1: %2").arg(opcao, valor);
            return std::nullopt;
        }
        if (opcao == QLatin1String("--database"))
            c.database = valor;
        else if (opcao == QLatin1String("--from"))
            c.dataInicial = valor;
        else if (opcao == QLatin1String("--to"))
            c.dataFinal = valor;
        else if (opcao == QLatin1String("--material"))
            c.material = numero;
        else if (opcao == QLatin1String("--warehouse"))
            c.almoxarifado = numero;
        else if (opcao == QLatin1String("--family"))
            c.familia = numero;
        else if (opcao == QLatin1String("--group"))
            c.grupos << valor;
        else if (opcao == QLatin1String("--operation"))
            c.operacao = valor.toUpper();
        else
            c.saida = valor;
    }
    if (c.dataInicial.isEmpty() || c.dataFinal.isEmpty() || c.saida.isEmpty()) {
        erro = QStringLiteral("Informe --from, --to e --output.");
        return std::nullopt;
    }
    for (const QString& data : {c.dataInicial, c.dataFinal}) {
        if (!dataValida(data)) {
            erro = QStringLiteral("Data inválida: %1 (use dd/mm/aaaa)").arg(data);
            return std::nullopt;
        }
    }
    if (c.operacao != QLatin1String("T") && c.operacao != QLatin1String("E") && c.operacao != QLatin1String("S")) {
        erro = QStringLiteral("Operação inválida: %1 (use T, E ou S)").arg(c.operacao);
        return std::nullopt;
    }
    return c;
}

QString textoDeAjuda()
{
    return QStringLiteral(
        "Uso: orvek-report --from DD/MM/AAAA --to DD/MM/AAAA --output ARQUIVO.pdf [opções]\n"
        "  --database sqlite:ARQUIVO | postgresql:CONNINFO   banco (padrão: o banco de demonstração)\n"
        "  --material N      material\n"
        "  --warehouse N     almoxarifado\n"
        "  --family N        família\n"
        "  --group N         grupo da família (repetível)\n"
        "  --operation T|E|S todas, entradas ou saídas (padrão T)\n"
        "  --no-average-cost saldo atual pelas movimentações, não pelo custo médio\n");
}

int executa(const Criterios& c, const std::function<void(const QString&)>& mensagem,
            const std::function<void(int pagina)>& progresso)
{
    Captura captura(mensagem);
    dbe::ParamList parametros = DataModule_Library->Database1.params();
    parametros.setValue(QStringLiteral("SERVER NAME"), c.database);
    DataModule_Library->Database1.setParams(parametros);

    TF_Relatorio_Movimentacao janela;
    janela.show();
    const auto passo = [&](const std::function<void()>& acao) { return captura.passo(&janela, acao); };

    // The fields in an order a user can fill them: a material fixes its family and
    // empties the groups, as the window does.
    bool ok = passo([&] {
        janela.Edit_Data_Inicial->setDate(core::strToDate(c.dataInicial));
        janela.Edit_Data_Final->setDate(core::strToDate(c.dataFinal));
    });
    if (ok && c.almoxarifado != 0)
        ok = passo([&] {
            janela.Edit_Almoxarifado->setValue(c.almoxarifado);
            janela.Edit_AlmoxarifadoExit();
        });
    if (ok && c.familia != 0)
        ok = passo([&] {
            janela.Edit_Familia->setValue(c.familia);
            janela.Edit_FamiliaExit();
        });
    if (ok && !c.grupos.isEmpty()) {
        if (!janela.MemoGrupo->isEnabled()) {
            mensagem(QStringLiteral("Grupos só podem ser escolhidos com uma família (--family)."));
            return 1;
        }
        ok = passo([&] {
            janela.MemoGrupo->setPlainText(c.grupos.join(QLatin1Char('\n')));
            janela.MemoGrupoExit();
        });
    }
    if (ok && c.material != 0)
        ok = passo([&] {
            janela.Edit_Material->setValue(c.material);
            janela.Edit_MaterialExit();
        });
    if (!ok)
        return 1;

    janela.RB_Entradas->setChecked(c.operacao == QLatin1String("E"));
    janela.RB_Saidas->setChecked(c.operacao == QLatin1String("S"));
    janela.RB_Todos->setChecked(c.operacao == QLatin1String("T"));
    janela.ckbCustoMedio->setChecked(c.custoMedio);
    janela.arquivoPdf = c.saida;
    janela.progresso = progresso;
    return passo([&] { janela.ChamaImprimeFilho(janela.B_Imprime); }) ? 0 : 1;
}

}  // namespace cli

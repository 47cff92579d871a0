/*
 * Turns an unhandled error into something the user can read. Translate() looks for the accounting
 * marker in the raw text: without it, the database supplies the wording for this window; with it,
 * the server records the inconsistencies, a separate window lists them and the records are then
 * cleared. Either way the call blocks while a modal window is open. The raw text stays in
 * sMensagemTecnica for the copy command.
 */
#include "U_Erro.h"

#include "Design.h"
#include "Figuras.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "dbe/Query.h"
#include "widgets/Guard.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QToolButton>

// The constructor does not set this pointer; it is null until something assigns it.
TF_Erro* F_Erro = nullptr;

namespace {

const QColor kNavy(0, 0, 128);

// Case-sensitive, anywhere in the raw text.
constexpr QLatin1String kMarcaContabil("CTB_ONLINE");

// The query lives only for this call, and a failure of the block passes to the caller.
void executaBloco(const QString& texto)
{
    dbe::Query q(QStringLiteral("Data_Base"));
    q.setText(texto);
    q.execSql();
}

// Line breaks of any system become the box's line breaks.
QString quebrasDeLinha(QString texto)
{
    // The pair must go first. "a\r\nb" becomes "a\nb"; replacing the lone CR first would give
    // "a\n\nb", an extra empty line.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

}  // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    // A frameless window has no title-bar close button, so the OK button and the Fechar action
    // take its place.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setFont(forms::designFont());
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);
    setAutoFillBackground(true);

    // Created before the other children because siblings stack in creation order; created last,
    // the picture would cover the button, the icon and the text.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(fundoMensagem());

    SpeedButton1 = forms::createSpeedButton(this, QStringLiteral("&OK"), QString(), 270, 100);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    widgets::connectGuarded(SpeedButton1, &QToolButton::clicked, this,
                            [this] { SpeedButton1Click(SpeedButton1); });

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(iconeExclamacao());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    QPalette texto = Memo1->palette();
    texto.setColor(QPalette::Text, kNavy);
    texto.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(texto);

    PopupMenu1 = new QMenu(this);
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    // Qt tells the keypad's Enter from the main Return key, so both are listed.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    addAction(Fechar1);  // Enter closes the window while the menu is closed
    widgets::connectGuarded(Copiarinformaestcnicas1, &QAction::triggered, this,
                            [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    widgets::connectGuarded(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(Fechar1); });
    // Replaces the text box's built-in menu; the request signal connected below is emitted only
    // under this policy.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
    Memo1->setFocus();
}

void TF_Erro::Translate(QObject*, const core::Error& E)
{
    if (E.message().contains(kMarcaContabil))
        processaInconsistencias();
    else
        mostraMensagem(E.message());
}

void TF_Erro::mostraMensagem(const QString& mensagem)
{
    // Kept exactly as received, before the lookup, so the copy command has the original and not
    // the server's wording.
    sMensagemTecnica = mensagem;
    {
        // The inner block destroys the query before exec(), so it is not held while the user reads
        // the message.
        dbe::Query q(QStringLiteral("Data_Base"));
        q.setText(QStringLiteral("select orvek.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // Bound as a parameter because error texts often contain quotes, which would break a
        // literal in the statement.
        q.paramByName(QStringLiteral("1")).setString(mensagem);
        q.open();
        Memo1->setPlainText(quebrasDeLinha(q.fieldByName(QStringLiteral("mensagem")).asString()));
    }
    exec();
}

void TF_Erro::processaInconsistencias()
{
    // The pieces are joined without line breaks, so the leading spaces are what separates BEGIN
    // from the call.
    executaBloco(QStringLiteral("BEGIN")
                 + QStringLiteral("  ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
                 + QStringLiteral("END;"));
    // Null until construction succeeds. The cleanup captures the pointer by reference, so it sees
    // the later value and skips the deletion if the constructor threw.
    TF_ProcessarContabilizacaoInconsistencia* janela = nullptr;
    // Runs once the list is over, whether or not it could be shown.
    const auto limpa = [&janela] {
        if (janela)
            janela->deleteLater();
        executaBloco(QStringLiteral("BEGIN")
                     + QStringLiteral("  ORVEK_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
                     + QStringLiteral("  DELETE ORVEK_FIS.INCONSISTENCIA_CONTABILIZACAO;")
                     + QStringLiteral("END;"));
    };
    try {
        janela = new TF_ProcessarContabilizacaoInconsistencia();
        // The constructor has already opened the query; this reads the rows again, and the window
        // refreshes its grid from them when shown.
        janela->Q_Inconsistencia.close();
        janela->Q_Inconsistencia.open();
        // With no rows no window appears, but the cleanup still runs.
        if (!janela->Q_Inconsistencia.isEmpty())
            janela->exec();
    } catch (...) {
        limpa();
        throw;
    }
    limpa();
}

// Shared by the button and the Fechar action. Accepting ends exec(), which lets Translate()
// return.
void TF_Erro::SpeedButton1Click(QObject*)
{
    accept();
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*)
{
    // The box separates lines with LF, so the displayed text is converted: "a\nb" goes out as
    // "a\r\nb\r\n". The technical message keeps its own line breaks.
    const QStringList linhas = {
        QStringLiteral("****** Mensagem Exibida ******"),
        Memo1->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n")),
        QString(),
        QStringLiteral("****** Mensagem Técnica ******"),
        sMensagemTecnica,
    };
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + QStringLiteral("\r\n");
    widgets::setClipboardText(texto);
}

void TF_Erro::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, such as a restore, and must not move
    // the window.
    if (!event->spontaneous())
        forms::centreOnScreen(this);
    QDialog::showEvent(event);
}

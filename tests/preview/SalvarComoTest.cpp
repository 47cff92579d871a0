// The preview's "Salvar como..." dialog in Portuguese, with a suggested name and the last
// folder remembered, and the page box wide enough for six digits.

#include "DialogoSalvar.h"
#include "ModalHelper.h"
#include "NumEdit.h"
#include "U_Preview.h"

#include "widgets/MessageBox.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QRegularExpression>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Works on a preview window that is never executed: its save button is clicked directly, and a
// callback answers the file dialog. Files go into a temporary folder that is removed with the
// fixture.
class SalvarComo : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // Serves twice, as the folder the file is saved to and as the row looked up in the
        // dialog's list.
        ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("mensal")));
        // Given without an extension, since the dialog adds the one of the chosen type.
        previa.NomeSugerido = QStringLiteral("movimentacao-2025-12-01-a-2025-12-31");
        // One extra export made of label, extension and writer; the writer receives the chosen
        // path and creates the file there.
        previa.Exportacoes = {
            {QStringLiteral("CSV (ponto e vírgula)"), QStringLiteral("csv"), [](const QString& arquivo) {
                 QFile f(arquivo);
                 ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                 f.write("a;b\n");
             }}};
    }

    // The text a row of the dialog's file list shows in a column, once the list has it
    // (the folder is read in the background).
    static QString coluna(QFileDialog& dialogo, const QString& nome, int col)
    {
        // The list shows a proxy over the file system model, so a path is looked up in the source
        // model and the index mapped to the proxy, whose data is what the user sees.
        auto* lista = qobject_cast<QAbstractProxyModel*>(dialogo.proxyModel());
        const auto* arquivos = qobject_cast<const QFileSystemModel*>(lista->sourceModel());
        QModelIndex linha;
        // Waiting keeps events running, which lets the background reading deliver. The index is
        // looked up afresh on each try, and both the row and a non-empty text are required,
        // because details can arrive after the name.
        const bool pronta = QTest::qWaitFor([&] {
            linha = lista->mapFromSource(arquivos->index(dialogo.directory().filePath(nome)));
            return linha.isValid() && !linha.siblingAtColumn(col).data().toString().isEmpty();
        });
        // On timeout a marker is returned, so the caller's comparison fails with a readable text.
        return pronta ? linha.siblingAtColumn(col).data().toString() : QStringLiteral("<ausente>");
    }

    // Declared before the window, so the folder is removed only after the window is destroyed.
    QTemporaryDir pasta;
    TF_Preview previa;
};

TEST_F(SalvarComo, DialogoEmPortuguesComNomeSugeridoELembraAPasta)
{
    // Must come before the dialogs are opened for Qt's own texts in them to be Portuguese.
    widgets::installQtTranslations();
    // Values are gathered while a dialog is open and compared after both have closed.
    struct Visto {
        QString nome;
        QString nomeCsv;
        QString pasta;
        QString salvarEm;
        QString tipoDaPasta;
        QString data;
        QString titulo;
    } primeiro, segundo;
    const QString csv = pasta.filePath(QStringLiteral("mensal/dezembro.csv"));
    // Takes the place of the user: returning true accepts the dialog, false cancels it.
    previa.RespondeArquivo = [&](QFileDialog& dialogo) {
        primeiro.nome = QFileInfo(dialogo.selectedFiles().value(0)).fileName();
        dialogo.selectNameFilter(dialogo.nameFilters().at(1));
        // Selecting a filter from code does not emit this signal as a user's choice does, and the
        // extension of the suggested name changes in response to it.
        emit dialogo.filterSelected(dialogo.nameFilters().at(1));
        primeiro.nomeCsv = QFileInfo(dialogo.selectedFiles().value(0)).fileName();
        dialogo.selectFile(csv);
        return true;
    };
    previa.B_SalvaComo->click();
    // The file exists only if the dialog was accepted and the writer ran; the second half needs
    // that save to have happened.
    ASSERT_TRUE(QFile::exists(csv));

    previa.RespondeArquivo = [&](QFileDialog& dialogo) {
        // Read before the folder is changed below, as it has to show where the dialog opened by
        // itself.
        segundo.pasta = dialogo.directory().absolutePath();
        // Goes up to the parent, where "mensal" appears as a row with its type in column 2 and its
        // date in column 3.
        dialogo.setDirectory(pasta.path());
        segundo.salvarEm = dialogo.labelText(QFileDialog::LookIn);
        segundo.tipoDaPasta = coluna(dialogo, QStringLiteral("mensal"), 2);
        segundo.data = coluna(dialogo, QStringLiteral("mensal"), 3);
        segundo.titulo = dialogo.proxyModel()->headerData(0, Qt::Horizontal).toString();
        return false;
    };
    previa.B_SalvaComo->click();
    // The default locale belongs to the whole process, so it is set to C before the checks and
    // later tests do not inherit the Portuguese one.
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(primeiro.nome, QStringLiteral("movimentacao-2025-12-01-a-2025-12-31.pdf"));
    EXPECT_EQ(primeiro.nomeCsv, QStringLiteral("movimentacao-2025-12-01-a-2025-12-31.csv"))
        << "the name follows the chosen type";
    EXPECT_EQ(segundo.pasta, QFileInfo(csv).absolutePath()) << "the folder of the last save";
    EXPECT_EQ(forms::ultimaPastaSalva(), QFileInfo(csv).absolutePath());
    EXPECT_EQ(segundo.salvarEm, QStringLiteral("Salvar em:"));
    EXPECT_EQ(segundo.tipoDaPasta, QStringLiteral("Pasta"));
    // Day, month, four-digit year and time, such as 31/12/2025 08:05; only the form is checked,
    // because the folder is created during the test.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                    .match(segundo.data)
                    .hasMatch())
        << segundo.data.toStdString();
    EXPECT_EQ(segundo.titulo, QStringLiteral("Nome")) << "Qt's own texts translated";
}

TEST_F(SalvarComo, CaixaDaPaginaComportaSeisDigitos)
{
    TNumEdit& caixa = *previa.NumEdit1;
    // Six digits are painted with a group dot, so the width needed is that of the seven characters
    // "999.999".
    caixa.setValue(999999);
    // Asks the style for the text area inside the frame, so the check holds for whichever style is
    // active.
    QStyleOptionFrame opcao;
    opcao.initFrom(&caixa);
    opcao.lineWidth = caixa.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, &caixa);
    const QRect texto = caixa.style()->subElementRect(QStyle::SE_LineEditContents, &opcao, &caixa);
    // Four pixels are held back from the area, so a text that only just fits does not pass.
    EXPECT_GE(texto.width() - 4, QFontMetrics(caixa.font()).horizontalAdvance(QStringLiteral("999.999")));
    // right() is the last column inside the widget: a box at 10 with width 50 ends at 59, so a
    // neighbour at 60 touches it without overlapping.
    EXPECT_GT(previa.SpeedButton5->x(), caixa.geometry().right()) << "the arrows stay clear of the box";
    EXPECT_GT(previa.Panel3->x(), previa.Panel2->geometry().right());
    EXPECT_GT(previa.B_SalvaComo->x(), previa.Panel3->geometry().right());
}

}  // namespace

/*
 * Checks the lookups the library makes in the database: company name, a single field by key, the
 * current company, its logo and the server's clock. Tests insert the rows they need through the
 * fixture, call the function and compare its answer, including what it gives when nothing is
 * found. The first query opens the data module's own connection, which makes company 1 current;
 * the logo tests rely on that.
 */
#include "BancoTeste.h"

#include "U_ORVEK.h"
#include "core/DateTime.h"

#include <QBuffer>
#include <QImage>
#include <cmath>

namespace {

using core::Variant;

TEST(GetNomeEmpresaSemBanco, CodigosAteZeroSaoTodasSemConsulta)
{
    // No "Data_Base" component exists here: a query would fail.
    for (double codigo : {0.0, -3.0, -0.5})
        EXPECT_EQ(GetNomeEmpresa(codigo), QStringLiteral("<Todas>")) << codigo;
}

class Consultas : public BancoTeste {};

TEST_F(Consultas, GetNomeEmpresaMaiusculasSoDeAaZ)
{
    insereEmpresa(7, QStringLiteral("Comércio é Ótimo ltda"));

    // Just a to z are raised: the small é stays small, and Ó was a capital already. A general
    // upper-case call would turn é into É.
    EXPECT_EQ(GetNomeEmpresa(7), QStringLiteral("COMéRCIO é ÓTIMO LTDA"));
    EXPECT_EQ(GetNomeEmpresa(8), QString());
}

TEST_F(Consultas, GetValorCampo)
{
    insereEmpresa(3, QStringLiteral("Alfa"));
    executa(
        QStringLiteral("update ORVEK_FIS.EMPRESA set nome_fantasia = 'Fantasia' where codigo_empresa = 3"));
    insereEmpresa(4, QStringLiteral("Beta"));
    const QString tabela = QStringLiteral("ORVEK_FIS.EMPRESA");
    const QString chave = QStringLiteral("codigo_empresa");

    EXPECT_EQ(
        GetValorCampo(tabela, QStringLiteral("razao_social"), chave, {}, Variant::fromInteger(3)).toString(),
        QStringLiteral("Alfa"));
    // Null has two causes: no row with the key 99, or, in the next check, a row whose column is
    // null.
    EXPECT_TRUE(
        GetValorCampo(tabela, QStringLiteral("razao_social"), chave, {}, Variant::fromInteger(99)).isNull());
    EXPECT_TRUE(
        GetValorCampo(tabela, QStringLiteral("nome_fantasia"), chave, {}, Variant::fromInteger(4)).isNull());
    // The extra condition is combined with the key. Company 3 is Alfa, so 'Alfa' finds it, while
    // 'Beta' belongs to company 4 and leaves no row.
    EXPECT_EQ(GetValorCampo(tabela, QStringLiteral("nome_fantasia"), chave,
                            QStringLiteral("razao_social = 'Alfa'"), Variant::fromInteger(3))
                  .toString(),
              QStringLiteral("Fantasia"));
    EXPECT_TRUE(GetValorCampo(tabela, QStringLiteral("nome_fantasia"), chave,
                              QStringLiteral("razao_social = 'Beta'"), Variant::fromInteger(3))
                    .isNull());
}

TEST_F(Consultas, ChaveVaiComoParametroNuncaNoTexto)
{
    insereEmpresa(3, QStringLiteral("Alfa"));
    // Pasted into the statement, this key would make the condition true for every row and return
    // Alfa. Bound as a parameter it is compared as one value and matches nothing.
    const Variant injecao = Variant::fromUString(QStringLiteral("3 or 1=1"));

    EXPECT_TRUE(GetValorCampo(QStringLiteral("ORVEK_FIS.EMPRESA"), QStringLiteral("razao_social"),
                              QStringLiteral("codigo_empresa"), {}, injecao)
                    .isNull());
}

TEST_F(Consultas, EmpresaAtualDaConexaoPropriaESemEmpresa)
{
    EXPECT_EQ(GetEmpresaAtual(), Variant::fromInteger(1)) << "own connection: DEFAULT COMPANY 1";

    // An adopted connection has whatever company the host set: none here.
    auto hospedeira = abreConexaoHospedeira();
    // Adopting a handle drops the module's own connection, and with it the company 1 that was
    // current there.
    dataModule->Database1.setHandle(hospedeira->handle());
    const Variant empresa = GetEmpresaAtual();
    EXPECT_EQ(empresa, Variant::fromInteger(0));
    EXPECT_EQ(GetNomeEmpresa(empresa.toDouble()), QStringLiteral("<Todas>"));
    // Lets go of the borrowed handle while its owner still exists: hospedeira is destroyed at the
    // end of this test, before the data module.
    dataModule->Database1.setHandle(nullptr);
}

// Encodes a plain red image as BMP bytes in memory. The format has no alpha channel in use, so the
// pixel read back equals Qt::red.
QByteArray bitmap(const QSize& tamanho)
{
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "BMP");
    return bytes;
}

TEST_F(Consultas, GetLogotipoEmpresaDaEmpresaAtual)
{
    insereEmpresa(1, QStringLiteral("Alfa"), bitmap(QSize(4, 3)));

    const std::optional<QImage> logo = GetLogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(4, 3));
    EXPECT_EQ(logo->pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(Consultas, GetLogotipoEmpresaNenhumEmCadaFalha)
{
    // The steps build on each other: no row, then a row without a logo, then bytes that are no
    // image, then no table at all. Dropping the table has to be last, as the other steps need it.
    EXPECT_FALSE(GetLogotipoEmpresa().has_value()) << "no company row";
    insereEmpresa(1, QStringLiteral("Alfa"));
    EXPECT_FALSE(GetLogotipoEmpresa().has_value()) << "null logo";
    executa(QStringLiteral("update ORVEK_FIS.EMPRESA set logotipo = :l"),
            {Variant::fromUString(QStringLiteral("isto não é um bitmap"))});
    EXPECT_FALSE(GetLogotipoEmpresa().has_value()) << "not a bitmap";
    executa(QStringLiteral("drop table ORVEK_FIS.EMPRESA"));
    EXPECT_FALSE(GetLogotipoEmpresa().has_value()) << "database error";
}

TEST_F(Consultas, GetDataHoraServidorNaEscalaDoRelogioLocal)
{
    const double servidor = GetDataHoraServidor().days();
    // The values are in days, so 0.125 is three hours: ample for a slow run, yet small enough to
    // notice a clock kept in a distant time zone.
    EXPECT_LT(std::abs(servidor - core::DateTime::now().days()), 0.125);
}

}  // namespace

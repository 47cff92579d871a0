/*
 * Checks the criteria of a stock movement report against the database and composes the header
 * texts from them. validaCriterios() does the whole job and alters the criteria on the way: a
 * material imposes its own family and discards the groups, so it is handled before the family.
 * Code 0 means no restriction. A material or family without a name raises CriterioInvalido.
 */
#include "Criterios_Movimentacao.h"

#include "U_ORVEK.h"

#include "core/Format.h"

namespace {

// What the window's name labels show until the user touches a code field: a report from
// plain criteria gets the header an untouched window gives.
const QString kTodas = QStringLiteral("< todas >");
const QString kMaterial = QStringLiteral("ORVEK_MAT.Material");

core::Variant valorDoMaterial(const QString& campo, int codigo)
{
    return GetValorCampo(kMaterial, campo, QStringLiteral("Codigo_Material"), {},
                         core::Variant::fromInteger(codigo));
}

QString nomeOuVazio(const core::Variant& valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

// Code 0 is shown as an empty field, not as "0".
QString codigoComoMostrado(int codigo)
{
    return codigo == 0 ? QString() : core::intToStr(codigo);
}

}  // namespace

// The material text ends in an extra space, unlike the others. With no material chosen it reads "
// - < todas > ".
CabecalhoMovimentacao montaCabecalho(const QString& dataInicial, const QString& dataFinal,
                                     const QString& material, const QString& nomeMaterial,
                                     const QString& almoxarifado, const QString& nomeAlmoxarifado,
                                     const QString& familia, const QString& nomeFamilia)
{
    const QString traco = QStringLiteral(" - ");
    return {dataInicial + QStringLiteral(" a ") + dataFinal,
            material + traco + nomeMaterial + QStringLiteral(" "), almoxarifado + traco + nomeAlmoxarifado,
            familia + traco + nomeFamilia};
}

MaterialDoCodigo validaMaterial(int codigo)
{
    MaterialDoCodigo material;
    material.nome = nomeOuVazio(valorDoMaterial(QStringLiteral("Nome"), codigo));
    // An empty name counts as an unknown code, and the other two lookups are then not made.
    if (material.nome.isEmpty())
        throw CriterioInvalido(QStringLiteral("Material Inválido"));
    const core::Variant familia = valorDoMaterial(QStringLiteral("Codigo_Familia"), codigo);
    // A material without a family gives 0, which validaCriterios() then treats as no family
    // chosen.
    material.familia = familia.isNull() ? 0 : familia.toInt();
    material.grupo = nomeOuVazio(valorDoMaterial(QStringLiteral("Codigo_Grupo"), codigo));
    return material;
}

QString validaFamilia(int codigo)
{
    const QString nome =
        nomeOuVazio(GetValorCampo(QStringLiteral("ORVEK_MAT.Familia"), QStringLiteral("Nome"),
                                  QStringLiteral("Codigo_Familia"), {}, core::Variant::fromInteger(codigo)));
    if (nome.isEmpty())
        throw CriterioInvalido(QStringLiteral("Familia Inválido"));
    return nome;
}

// An unknown code is not refused here, unlike a material or family: the name is empty and the
// header shows "7 - " for code 7.
QString nomeAlmoxarifado(int codigo)
{
    return nomeOuVazio(GetValorCampo(QStringLiteral("ORVEK_MAT.Almoxarifado"), QStringLiteral("Nome"),
                                     QStringLiteral("Codigo_Almoxarifado"), {},
                                     core::Variant::fromInteger(codigo)));
}

CabecalhoMovimentacao validaCriterios(CriteriosMovimentacao& c)
{
    QString nomeMaterial = kTodas;
    if (c.material != 0) {
        const MaterialDoCodigo material = validaMaterial(c.material);
        nomeMaterial = material.nome;
        // With family 5 asked for and a material of family 3, c leaves with family 3. The caller
        // sees the change, even if a later check throws.
        c.familia = material.familia;
        c.grupos.clear();
    }
    QString nomeFamilia = kTodas;
    // Groups are refused only without a family. A material has already cleared them, so a material
    // with no family passes.
    if (c.familia != 0)
        nomeFamilia = validaFamilia(c.familia);
    else if (!c.grupos.isEmpty())
        throw CriterioInvalido(QStringLiteral("Grupos só podem ser escolhidos com uma família."));
    const QString nomeAlmox = c.almoxarifado != 0 ? nomeAlmoxarifado(c.almoxarifado) : kTodas;
    return montaCabecalho(core::dateToStr(c.dataInicial), core::dateToStr(c.dataFinal),
                          codigoComoMostrado(c.material), nomeMaterial, codigoComoMostrado(c.almoxarifado),
                          nomeAlmox, codigoComoMostrado(c.familia), nomeFamilia);
}

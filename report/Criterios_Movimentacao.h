#pragma once

#include "core/DateTime.h"
#include "core/Errors.h"

#include <QString>
#include <QStringList>

// The criteria of one movement report, as plain values: what the criteria window, the
// command line and the benchmarks hand to the report.
struct CriteriosMovimentacao {
    core::DateTime dataInicial;
    core::DateTime dataFinal;
    int material = 0;  // 0 or below: every material (likewise warehouse and family)
    int almoxarifado = 0;
    int familia = 0;
    QStringList grupos;                      // group codes of the family, one per line as typed
    QString operacao = QStringLiteral("T");  // "T" all, "E" entries only, "S" exits only
    bool custoMedio = true;                  // current balance from the server's stock and average cost
};

// The page header's criteria texts: the code as shown (empty for 0), " - " and the name.
struct CabecalhoMovimentacao {
    QString periodo;
    QString material;
    QString almoxarifado;
    QString familia;
};

CabecalhoMovimentacao montaCabecalho(const QString& dataInicial, const QString& dataFinal,
                                     const QString& material, const QString& nomeMaterial,
                                     const QString& almoxarifado, const QString& nomeAlmoxarifado,
                                     const QString& familia, const QString& nomeFamilia);

// A code the report refuses; the message is the one the criteria window shows.
class CriterioInvalido : public core::Error {
public:
    using Error::Error;
};

struct MaterialDoCodigo {
    QString nome;
    int familia = 0;
    QString grupo;
};

// The material of a code other than 0; raises CriterioInvalido "Material Inválido" when
// there is none.
MaterialDoCodigo validaMaterial(int codigo);
// The family name of a code other than 0; raises CriterioInvalido "Familia Inválido".
QString validaFamilia(int codigo);
// The warehouse name of a code other than 0; empty when there is none, which is accepted.
QString nomeAlmoxarifado(int codigo);

// Makes the criteria what the window makes of them and gives the header texts: a material
// fixes its family and leaves no group to choose; groups need a family. Raises
// CriterioInvalido with the window's message for an unknown material or family.
CabecalhoMovimentacao validaCriterios(CriteriosMovimentacao& criterios);

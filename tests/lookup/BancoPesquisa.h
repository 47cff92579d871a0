#pragma once

#include "BancoRelatorio.h"

#include "dbe/Query.h"

#include <QStringList>
#include <vector>

// The movement report's small catalogue on the backend the test is given, plus two
// inactive warehouses, for the lookups: materials 100 PARAFUSO, 101 PORCA, 102 PORCA,
// 103 CIMENTO, 104 LUVA; families 1 Ferragens, 2 Hidráulica; groups 11, 12 (family 1) and
// 21 (family 2); warehouses 1 Central, 2 Obra, 3 Obra Norte (active), 4 Antigo and
// 5 Desativado (inactive).
class BancoPesquisa : public BancoRelatorio {
protected:
    void SetUp() override;
    void TearDown() override;

    // The texts of one column of every row of the statement's lines, opened on "Data_Base".
    static QStringList coluna(const QStringList& linhas, const QString& campo);
};

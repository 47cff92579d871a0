#include "dbe/dialect/Oracle.h"

namespace dbe::dialect {

QStringList translate(const QString& oracleSql, const Options&)
{
    return {oracleSql};
}

}  // namespace dbe::dialect

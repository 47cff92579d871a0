#pragma once

#include <QString>

// The movement report's statements, as kept in sql/*.sql.
QString sql_Q_Relatorio();
QString sql_Q_Movimentos();
QString sql_Q_Movimentos_Por_Grupo();
QString sql_Q_Saldo_Anterior();
QString sql_Q_Saldo_Atual();
QString sql_Q_Entradas();
QString sql_Q_Saidas();
QString sql_Q_Resumos();

#pragma once

// The SQL texts of the lookup dialogs: each search or sort rewrites the statement's lines
// and runs it again on the server. A typed value only ever lands inside one string
// literal, its quotes doubled; column names come from the opened result.

#include <QString>
#include <QStringList>
#include <optional>

namespace pesquisa {

inline const QString kMarcaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kMarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Case option of a search (radio buttons RadioMaiuscula, RadioMinuscula, RadioIdentico).
enum class Caixa { Maiusculas, Minusculas, Identico };

// Search mode of the classic dialog (RadioButton1, RadioButton2, RadioButton3).
enum class ModoPalavra { Conteudo, Iniciado, Finalizado };

// The caller's statement as a sub-select followed by the two marker lines; with an order
// field (trimmed, not empty) an initial "ORDER BY" line follows.
QStringList envolvida(const QString& sql, const QString& orderField = {});
// The same with the sub-select aliased T, for the multi-choice dialog.
QStringList envolvidaComAlias(const QString& sql);

// The comparison of an operator ("Contendo", "Iniciado", "Finalizado" or a comparison
// operator) with a typed value, always as one string literal; ends with a space.
QString Predicado(const QString& operador, const QString& valor);

// Replaces the filter section (between the markers) by one WHERE line on the column.
void filtra(QStringList& linhas, const QString& coluna, Caixa caixa, const QString& operador,
            const QString& texto);
// Replaces the order section by an ascending ORDER BY on the field.
void ordena(QStringList& linhas, const QString& campo);

// The active-state condition on the flag column: " AND A = 1 ", " AND A = 0 " or an empty
// line for both; none when neither box is checked (no search may run then).
std::optional<QString> linhaSituacao(const QString& campoAtivo, bool ativos, bool inativos);

// The value of the classic dialog's ":wordsearch" parameter.
QString padraoPalavra(const QString& texto, ModoPalavra modo);

// The classic dialog's re-sort of a freely written statement S (lines joined, each with
// CR LF): cut at its first "where" and first "order by", the field appended as the order,
// ascending unless S is already ascending on it.
QString recortaOrdenacao(const QString& s, const QString& campo);

// A name between double quotes with its inner double quotes doubled.
QString entreAspas(const QString& nome);

}  // namespace pesquisa

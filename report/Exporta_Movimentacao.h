#pragma once

#include <QString>
#include <functional>
#include <optional>

class RelatorioMovimentacao;

enum class FormatoSaida { Pdf, Xlsx, Csv };

// The format a name gives: "pdf", "xlsx" or "csv" (case ignored), alone or as the
// extension of a file name. None for anything else.
std::optional<FormatoSaida> formatoDoNome(const QString& nome);
std::optional<FormatoSaida> formatoDoArquivo(const QString& arquivo);

// Writes the report whose statement RelatorioMovimentacao::abre opened, replacing the file
// only once it is complete: PDF pages, or the report's rows and figures as a spreadsheet
// (one sheet: warehouse and material as outline levels, the balance before, the movements,
// the per-material summary and the totals) or as CSV (one line per movement; UTF-8, ';' and
// decimal comma). progresso is told each page of a PDF, and the rows read so far of the
// others. Raises core::Error with the reason when the file cannot be written.
void gravaRelatorio(RelatorioMovimentacao& relatorio, const QString& arquivo, FormatoSaida formato,
                    const std::function<void(int)>& progresso = {});

#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace cli {

// The criteria of one run, as given on the command line.
struct Criterios {
    QString database;     // "sqlite:FILE" or "postgresql:CONNINFO"
    QString dataInicial;  // dd/mm/yyyy
    QString dataFinal;
    int material = 0;
    int almoxarifado = 0;
    int familia = 0;
    QStringList grupos;
    QString operacao = QStringLiteral("T");  // T, E or S
    bool custoMedio = true;
    QString saida;        // PDF file
};

// Parses the arguments (without the program name). Returns the criteria, or none after
// writing the reason to erro.
std::optional<Criterios> leArgumentos(const QStringList& argumentos, const QString& databasePadrao,
                                      QString& erro);

QString textoDeAjuda();

// Runs the report window with the criteria and writes the PDF. Messages the window shows
// go to mensagem; progresso is told each page as it is laid out. Returns the process exit
// status: 0 on success, 1 when the window refused the criteria or the report failed.
int executa(const Criterios& criterios, const std::function<void(const QString&)>& mensagem,
            const std::function<void(int pagina)>& progresso);

}  // namespace cli

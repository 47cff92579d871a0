#pragma once

#include <QString>
#include <QStringList>

namespace orvek::admintest {

// How a program ended: its exit status (-1 when it crashed) and what it wrote.
struct Execucao {
    int status = -1;
    QString saida;
    QString erro;
};

// Runs a built program with the role password in the environment (and no settings file),
// entrada on its standard input.
Execucao roda(const QString& programa, const QStringList& argumentos, const QString& senhaPapel,
              const QByteArray& entrada = {});

// The movement report of January 2024 on the database (an engine target), as
// pdftotext -layout reads it, the moment of printing masked; empty with a test failure
// when orvek-report fails.
QString relatorio(const QString& banco, const QString& senhaPapel);

}  // namespace orvek::admintest

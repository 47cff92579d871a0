/*
 * Reads a password from a terminal or from redirected input. At a terminal it is asked for twice
 * with echo off; otherwise one line is taken, so scripts can feed it. Prompts go to the standard
 * error, which leaves the standard output for results.
 */
#include "Senha.h"

#include "core/Errors.h"

#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace admin {
namespace {

// One line of the standard input, without its line break.
QString linha()
{
    std::string texto;
    std::getline(std::cin, texto);
    if (!texto.empty() && texto.back() == '\r')
        texto.pop_back();
    return QString::fromStdString(texto);
}

QString semEco(const QString& pergunta)
{
    QTextStream(stderr) << pergunta << Qt::flush;
    termios antes{};
    tcgetattr(STDIN_FILENO, &antes);
    termios sem = antes;
    sem.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also drops keys typed but not yet read, so nothing typed before the prompt gets
    // into the password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &sem);
    const QString senha = linha();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
    QTextStream(stderr) << "\n" << Qt::flush;
    return senha;
}

}  // namespace

QString leSenha(const QString& pergunta)
{
    QString senha;
    if (isatty(STDIN_FILENO)) {
        senha = semEco(pergunta + QStringLiteral(": "));
        if (semEco(QStringLiteral("Repita a senha: ")) != senha)
            throw core::Error(QStringLiteral("As duas senhas não conferem; nada foi mudado."));
    } else {
        senha = linha();
    }
    if (senha.isEmpty())
        throw core::Error(QStringLiteral("Nenhuma senha foi dada; nada foi mudado."));
    return senha;
}

}  // namespace admin

/*
 * Checks that a report can be written to a path before the report runs, and later opens the file
 * for writing. The check looks the target up once, compares it with the database files, tests its
 * kind and permissions, then tries the folder with a temporary file. The first test that fails
 * throws core::Error through recusa.
 */
#include "Saida_Relatorio.h"

#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void recusa(const QString& arquivo, const QString& motivo)
{
    throw core::Error(QStringLiteral("Não é possível gravar o relatório em %1: %2.").arg(arquivo, motivo));
}

bool mesmoArquivo(const struct stat& a, const QByteArray& outro)
{
    struct stat b {};
    // Device and inode together identify a file, whatever name or link led to it. A path that
    // cannot be looked up matches nothing.
    return ::stat(outro.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A unique new file in the folder, created empty and closed: its path, or the errno.
QByteArray criaUnico(const QString& pasta, int& erro)
{
    QByteArray modelo = QFile::encodeName(QDir(pasta).filePath(QStringLiteral(".orvek-XXXXXX")));
    // mkstemp replaces the X's inside the buffer, so modelo then holds the real path.
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) {
        erro = errno;
        return {};
    }
    ::close(fd);
    return modelo;
}

}  // namespace

void verificaSaida(const QString& arquivo, const QString& servidor)
{
    const QByteArray nome = QFile::encodeName(arquivo);
    struct stat saida {};
    const bool existe = ::stat(nome.constData(), &saida) == 0;
    const QString prefixo = QStringLiteral("sqlite:");
    // "sqlite:/d/a.db" gives /d/a.db, /d/a.db-journal and so on; a target that does not exist yet
    // cannot be one of them.
    if (existe && servidor.startsWith(prefixo)) {
        const QByteArray banco = QFile::encodeName(servidor.mid(prefixo.size()));
        for (const char* sufixo : {"", "-journal", "-wal", "-shm"})
            if (mesmoArquivo(saida, banco + sufixo))
                recusa(arquivo, QStringLiteral("é o próprio banco de dados"));
    }
    if (existe && S_ISDIR(saida.st_mode))
        recusa(arquivo, core::systemReason(EISDIR));
    if (existe && ::access(nome.constData(), W_OK) != 0)
        recusa(arquivo, core::systemReason(errno));
    // The file is written beside its name and then put in its place: the folder must take a new file.
    int erro = 0;
    const QByteArray teste = criaUnico(QFileInfo(arquivo).absolutePath(), erro);
    if (teste.isEmpty())
        recusa(arquivo, core::systemReason(erro));
    ::unlink(teste.constData());
}

void abreParaGravar(QSaveFile& arquivo)
{
    if (!arquivo.open(QIODevice::WriteOnly))
        throw core::Error(QStringLiteral("Não é possível gravar o relatório em %1: %2.")
                              .arg(arquivo.fileName(), arquivo.errorString()));
}

#include "Saida_Relatorio.h"

#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    return ::stat(outro.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A unique new file in the folder, created empty and closed: its path, or the errno.
QByteArray criaUnico(const QString& pasta, int& erro)
{
    QByteArray modelo = QFile::encodeName(QDir(pasta).filePath(QStringLiteral(".orvek-XXXXXX")));
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) {
        erro = errno;
        return {};
    }
    ::close(fd);
    return modelo;
}

}  // namespace

QString motivoDoSistema(int erro)
{
    switch (erro) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case ENOENT:
        return QStringLiteral("a pasta não existe");
    case ENOTDIR:
        return QStringLiteral("parte do caminho não é uma pasta");
    case EROFS:
        return QStringLiteral("o sistema de arquivos é somente leitura");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("não há espaço livre no disco");
    case ENAMETOOLONG:
        return QStringLiteral("o nome é longo demais");
    case EISDIR:
        return QStringLiteral("é uma pasta");
    default:
        return QString::fromLocal8Bit(std::strerror(erro));
    }
}

void verificaSaida(const QString& arquivo, const QString& servidor)
{
    const QByteArray nome = QFile::encodeName(arquivo);
    struct stat saida {};
    const bool existe = ::stat(nome.constData(), &saida) == 0;
    const QString prefixo = QStringLiteral("sqlite:");
    if (existe && servidor.startsWith(prefixo)) {
        const QByteArray banco = QFile::encodeName(servidor.mid(prefixo.size()));
        for (const char* sufixo : {"", "-journal", "-wal", "-shm"})
            if (mesmoArquivo(saida, banco + sufixo))
                recusa(arquivo, QStringLiteral("é o próprio banco de dados"));
    }
    if (existe && S_ISDIR(saida.st_mode))
        recusa(arquivo, motivoDoSistema(EISDIR));
    if (existe && ::access(nome.constData(), W_OK) != 0)
        recusa(arquivo, motivoDoSistema(errno));
    // The file is written beside its name and then put in its place: the folder must take a new file.
    int erro = 0;
    const QByteArray teste = criaUnico(QFileInfo(arquivo).absolutePath(), erro);
    if (teste.isEmpty())
        recusa(arquivo, motivoDoSistema(erro));
    ::unlink(teste.constData());
}

void abreParaGravar(QSaveFile& arquivo)
{
    if (!arquivo.open(QIODevice::WriteOnly))
        throw core::Error(QStringLiteral("Não é possível gravar o relatório em %1: %2.")
                              .arg(arquivo.fileName(), arquivo.errorString()));
}

ArquivoTemporario::ArquivoTemporario(const QString& destino) : destino_(destino)
{
    int erro = 0;
    caminho_ = criaUnico(QFileInfo(destino).absolutePath(), erro);
    if (caminho_.isEmpty())
        recusa(destino, motivoDoSistema(erro));
}

ArquivoTemporario::~ArquivoTemporario()
{
    if (!confirmado_)
        ::unlink(caminho_.constData());
}

void ArquivoTemporario::confirma()
{
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    ::chmod(caminho_.constData(), 0666 & ~mascara);
    if (::rename(caminho_.constData(), QFile::encodeName(destino_).constData()) != 0)
        recusa(destino_, motivoDoSistema(errno));
    confirmado_ = true;
}

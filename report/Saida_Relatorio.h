#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

// Refuses, before any work, an output file the report must not or cannot write: the
// database itself or one of its journal files (also through a link of either kind), a
// folder, a file without write permission, a folder where no file can be created. The
// message says why in the user's words. servidor: "sqlite:FILE" or "postgresql:...".
void verificaSaida(const QString& arquivo, const QString& servidor);

// Opens a file that replaces its target only when committed; raises core::Error with the
// reason when it cannot.
void abreParaGravar(QSaveFile& arquivo);

// A new file beside the target that a writer of its own fills, then put in the target's
// place; removed unless confirmed. It gets the permissions of any new file of the user.
class ArquivoTemporario {
public:
    explicit ArquivoTemporario(const QString& destino);
    ~ArquivoTemporario();
    ArquivoTemporario(const ArquivoTemporario&) = delete;
    ArquivoTemporario& operator=(const ArquivoTemporario&) = delete;

    const QByteArray& caminho() const { return caminho_; }  // in the file system's encoding
    const QString& destino() const { return destino_; }
    void confirma();

private:
    QString destino_;
    QByteArray caminho_;
    bool confirmado_ = false;
};

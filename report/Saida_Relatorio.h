#pragma once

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

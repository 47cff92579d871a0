#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

namespace forms {

// Makes a "Salvar como" file dialog ready: Portuguese labels, dates and sizes in the
// user's form, the filters given (the first selected), opening in the folder of the last
// save with the suggested name; changing the type changes the name's extension.
// extensoes: one per filter, without the dot.
void preparaDialogoSalvar(QFileDialog& dialogo, const QStringList& filtros, const QStringList& extensoes,
                          const QString& nomeSugerido);

// The folder of the last file saved through such a dialog, kept between runs in the
// user's own state file (never in the configuration, which holds secrets and may not be
// the user's to write); the home folder before the first save.
QString ultimaPastaSalva();
void lembraPastaSalva(const QString& arquivo);

}  // namespace forms

#pragma once

#include "core/Errors.h"

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The error window: shows the server's wording of an unhandled error and keeps the raw
// text as the technical message, which the user can copy. Errors of the online accounting
// posting (the marker CTB_ONLINE) open the list of accounting inconsistencies instead.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;  // the background picture
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Image2 = nullptr;  // the exclamation icon
    QPlainTextEdit* Memo1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;  // Enter

    // The application's handler of unhandled errors. Returns once the user has closed the
    // window or the inconsistency list; failures of its own server calls leave it.
    void Translate(QObject* sender, const core::Error& E);
    void SpeedButton1Click(QObject* sender);
    // Puts the displayed and the technical message on the clipboard, CR LF after each line.
    void Copiarinformaestcnicas1Click(QObject* sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void mostraMensagem(const QString& mensagem);
    void processaInconsistencias();

    QString sMensagemTecnica;
};

extern TF_Erro* F_Erro;

#pragma once

#include "Design.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMenu;
class QPrintDialog;
class QPrinter;
class QToolButton;

// The base of report criteria windows: Preview ("&Visualiza"), Print ("&Imprime") and
// Exit buttons in the toolbar band, a print dialog, Enter to move to the next field, and
// a guard around the Preview and Print clicks.
//
// A derived window handles the two buttons by overriding B_VisualizaClick and
// B_ImprimeClick (one handler may serve both: the sender tells B_Visualiza from
// B_Imprime). Clicks reach them only through ChamaVisualizaFilho / ChamaImprimeFilho,
// which first take the focus from the focused field, so its exit handling runs and can
// stop the click, and refuse a click while another one of the window is running. A
// derived FormShow runs the base one first. The window's object name is its form name,
// which the rights query receives.
class TF_Print_Form : public QDialog, public forms::ToolBand {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(QObject* sender)>;

    explicit TF_Print_Form(QWidget* parent = nullptr);
    ~TF_Print_Form() override;

    // Created on first use, with the page-range choice, over the window's printer.
    QPrintDialog& PrintDialog1();

    QMenu* PopupMenu1 = nullptr;    // the window's context menu
    QAction* Visualiza1 = nullptr;  // Ctrl+L, no action
    QAction* Imprime1 = nullptr;    // Ctrl+P, no action
    QAction* N1 = nullptr;          // separator
    QAction* Sair1 = nullptr;       // Esc, no action
    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QFrame* ToolButton7 = nullptr;  // divider
    QToolButton* B_Sair = nullptr;

    void B_SairClick(QObject* sender);
    // The derived window's handlers of the two buttons; nothing here.
    virtual void B_VisualizaClick(QObject* sender);
    virtual void B_ImprimeClick(QObject* sender);
    // Shows PrintDialog1; its outcome is not used. For a printer set-up button.
    void B_ConfiguraClick(QObject* sender);
    void ChamaVisualizaFilho(QObject* sender);
    void ChamaImprimeFilho(QObject* sender);
    void FormCreate(QObject* sender);
    // Enables the two buttons as the rights query allows printing on this window.
    virtual void FormShow(QObject* sender);
    // Enter moves to the next field, in a memo too.
    void FormKeyPress(QObject* sender, QChar& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void chamaFilho(const NotifyEvent& evento, QObject* sender);

    bool BotaoClicado = false;
    NotifyEvent EventoVisualizaFilho;
    NotifyEvent EventoImprimeFilho;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPrintDialog> printDialog_;  // destroyed before the printer it uses
};

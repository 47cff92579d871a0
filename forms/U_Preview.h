#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class TNumEdit;

namespace reporting {
class Report;
class Viewer;
}  // namespace reporting

namespace widgets {
class Progress;
}

// The report preview: the pages of a report with page navigation, a page-number box,
// zoom, a status line and printing. The pages are generated the first time the page
// box receives the focus after the window is shown, which happens as it opens, under a
// progress box until page 1 shows; the user reads the pages laid out while the rest are
// made. The box comes back while the user waits for a page or for Print or "Salvar
// como...", which need every page. Its "Cancelar" stops the pages and closes the window.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Shows the report modally and maximised; returns when the window closes. The
    // report (not owned) must stay alive and keep its data open until then.
    void Execute(reporting::Report& Report);

    // A format "Salvar como..." offers beside the PDF of the pages: the caller writes it.
    struct Exportacao {
        QString descricao;  // "Planilha Excel"
        QString extensao;   // "xlsx"
        std::function<void(const QString& arquivo)> grava;
    };
    // Set by the caller before Execute.
    std::vector<Exportacao> Exportacoes;
    // Raises core::Error to refuse a file before anything is written; none: any file.
    std::function<void(const QString& arquivo)> VerificaArquivo;
    // Called with the progress box of the pages as they start being made, so the work they
    // wait on (the statement that feeds them) reports there too. None: only the pages do.
    std::function<void(widgets::Progress& andamento)> AcompanhaGeracao;
    // The name "Salvar como..." suggests, without extension (the chosen type adds it).
    QString NomeSugerido = QStringLiteral("relatorio");
    // The box of the work that led here (not owned), kept up until page 1 shows: one box
    // from the user's click. Set by the caller before Execute; used by the first generation.
    widgets::Progress* Andamento = nullptr;
    // Answers the file dialog in the user's place when set (tests): picks the type and the
    // file in it and says whether it was accepted.
    std::function<bool(QFileDialog& dialogo)> RespondeArquivo;

    reporting::Viewer* ppViewer1 = nullptr;
    QFrame* Panel1 = nullptr;  // the status line
    QLabel* L_Status = nullptr;
    QFrame* ToolBar1 = nullptr;
    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_SalvaComo = nullptr;
    QFrame* ToolButton7 = nullptr;
    QFrame* Panel4 = nullptr;
    QFrame* Panel2 = nullptr;  // the page group
    QLabel* Label2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QFrame* Panel3 = nullptr;  // the zoom group
    QLabel* Label3 = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* SalvaComo1 = nullptr;
    QAction* Irparapgina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* Sair1 = nullptr;

    void FormShow(QObject* sender);
    void NumEdit1Enter(QObject* sender);
    void NumEdit1Exit(QObject* sender);
    void NumEdit1KeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    void ppViewer1PageChange(QObject* sender);
    void ppViewer1StatusChange(QObject* sender);
    void SpeedButton3Click(QObject* sender);
    void SpeedButton4Click(QObject* sender);
    void SpeedButton5Click(QObject* sender);
    void SpeedButton6Click(QObject* sender);
    void AdrockComboBox1Change(QObject* sender);
    void B_ImprimeClick(QObject* sender);
    // Asks for a file and writes the report there, as PDF or as one of Exportacoes.
    void B_SalvaComoClick(QObject* sender);
    void B_SairClick(QObject* sender);
    void Imprime1Click(QObject* sender);
    void Sair1Click(QObject* sender);
    void Irparapgina1Click(QObject* sender);
    void Zoom1Click(QObject* sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createToolBar();
    void createPageGroup();
    void createZoomGroup();
    void createStatusLine();
    void createPopupMenu();
    void connectHandlers();
    void scrollPage(bool down);
    // esperaTodas: the caller waits for the last page, under the box.
    void gera(bool esperaTodas = false);
    // While pages are being made, keeps acao for after the last one and says so: it needs
    // every page, or the rows the pages are reading.
    bool adiado(std::function<void()> acao);
    void salva(const QString& arquivo, const QString& extensao);

    bool Executed = false;  // the pages were generated since the window was last shown
    bool Gerando = false;
    std::vector<std::function<void()>> AposGeracao;  // waiting for the last page
};

// The preview window of the running preview; null when none.
extern TF_Preview* F_Preview;

/*
 * Sets up a save dialog whose file name follows the chosen type, and keeps the last folder in a
 * small settings file. preparaDialogoSalvar reads that folder through ultimaPastaSalva but does
 * not store a new one; that takes a call to lembraPastaSalva with the saved file. A proxy over the
 * dialog's file system model rewrites two columns for display.
 */
#include "DialogoSalvar.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QSettings>

namespace forms {

namespace {

const QString kChavePasta = QStringLiteral("salvar/pasta");

// The user's state, a file of its own beside the programs' configuration.
struct Estado : QSettings {
    Estado()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("orvek"),
                    QStringLiteral("estado"))
    {}
};

// The file list's size and date columns in the default (Portuguese) locale: Qt writes
// them in the system's, which is English where the system has none set.
class ColunasLocais : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* arquivos = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !arquivos)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex origem = mapToSource(index);
        switch (index.column()) {
        case kTamanho:
            if (arquivos->isDir(origem))
                return QIdentityProxyModel::data(index, role);
            // Counts in steps of 1024 with one decimal: 1536 bytes show as 1.5 in kilobytes, with
            // the locale's decimal mark.
            return QLocale().formattedDataSize(arquivos->size(origem), 1, QLocale::DataSizeTraditionalFormat);
        case kModificacao:
            return QLocale().toString(arquivos->lastModified(origem), QStringLiteral("dd/MM/yyyy HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    static constexpr int kTamanho = 1;
    static constexpr int kModificacao = 3;
};

}  // namespace

void preparaDialogoSalvar(QFileDialog& dialogo, const QStringList& filtros, const QStringList& extensoes,
                          const QString& nomeSugerido)
{
    // The two lists are matched by position, and the first extension completes the suggested name,
    // so neither may be empty. A release build does not check this.
    Q_ASSERT(filtros.size() == extensoes.size() && !filtros.isEmpty());
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    // The proxy model and the labels need Qt's own dialog, so this comes before them.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setLocale(QLocale());
    dialogo.setProxyModel(new ColunasLocais(&dialogo));
    dialogo.setNameFilters(filtros);
    dialogo.setLabelText(QFileDialog::LookIn, QStringLiteral("Salvar em:"));
    dialogo.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialogo.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialogo.setLabelText(QFileDialog::Accept, QStringLiteral("Salvar"));
    dialogo.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    dialogo.setDirectory(ultimaPastaSalva());
    dialogo.selectFile(nomeSugerido + QLatin1Char('.') + extensoes.first());
    // The suggested name follows the chosen type.
    QObject::connect(&dialogo, &QFileDialog::filterSelected, &dialogo,
                     [&dialogo, filtros, extensoes](const QString& filtro) {
                         const QString atual = QFileInfo(dialogo.selectedFiles().value(0)).fileName();
                         // An unknown filter has index -1, for which value() gives an empty
                         // string, and the name then stays as it is.
                         const QString extensao = extensoes.value(filtros.indexOf(filtro));
                         if (atual.isEmpty() || extensao.isEmpty())
                             return;
                         // Only a suffix from the list is replaced: with pdf and xls, choosing xls
                         // turns vendas.PDF into vendas.xls but vendas.2023 into vendas.2023.xls.
                         // The comparison expects lower-case entries in extensoes.
                         const QString base = extensoes.contains(QFileInfo(atual).suffix().toLower())
                                                  ? QFileInfo(atual).completeBaseName()
                                                  : atual;
                         dialogo.selectFile(base + QLatin1Char('.') + extensao);
                     });
}

QString ultimaPastaSalva()
{
    const QString pasta = Estado().value(kChavePasta).toString();
    // The empty test is needed because QDir takes an empty path as the current directory, which
    // exists. A remembered folder that has since been removed also gives the home folder.
    return !pasta.isEmpty() && QDir(pasta).exists() ? pasta : QDir::homePath();
}

void lembraPastaSalva(const QString& arquivo)
{
    Estado().setValue(kChavePasta, QFileInfo(arquivo).absolutePath());
}

}  // namespace forms

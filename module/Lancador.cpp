#include "Lancador.h"

#include "JanelaAplicacao.h"
#include "U_ORVEK.h"
#include "U_Relatorio_Movimentacao.h"

#include "core/DateTime.h"
#include "widgets/MessageBox.h"

namespace modulo {

bool relogiosCompativeis(double servidor, double local)
{
    return !(servidor - kToleranciaRelogio > local || servidor + kToleranciaRelogio < local);
}

void executaRelatorio(bool modal)
{
    garanteJanelaAplicacao();
    F_Relatorio_Movimentacao = new TF_Relatorio_Movimentacao(janelaAplicacao());
    TF_Relatorio_Movimentacao* janela = F_Relatorio_Movimentacao;
    // Both clocks are read in either mode; a failure leaves the window to its owner.
    const double servidor = GetDataHoraServidor().days();
    const double local = core::DateTime::now().days();
    if (!modal) {
        janela->show();  // closing it hides it; it lives until the library is unloaded
        return;
    }
    if (relogiosCompativeis(servidor, local))
        janela->exec();
    else
        widgets::warning(nullptr,
                         QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    delete janela;
}

}  // namespace modulo

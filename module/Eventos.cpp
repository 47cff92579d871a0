/*
 * Appends the events to one UTF-8 buffer, built on first use so that load-time code can already
 * write to it.
 */
#include "Eventos.h"

namespace modulo {

namespace {
QByteArray& registro()
{
    static QByteArray linhas;
    return linhas;
}
}  // namespace

void registraEvento(const QString& evento)
{
    registro() += evento.toUtf8() + '\n';
}

const QByteArray& eventos()
{
    return registro();
}

}  // namespace modulo

#pragma once

#include <QByteArray>
#include <QString>

namespace modulo {

// The module's lifecycle in order (start-up, objects created and destroyed, suite
// finalisation), so the host side can see what happened inside the library.
void registraEvento(const QString& evento);
// One event per line, each ended by '\n'.
const QByteArray& eventos();

}  // namespace modulo

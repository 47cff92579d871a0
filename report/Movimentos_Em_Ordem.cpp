/*
 * Presents one or two statements as a single stream of rows, changing over only between groups so
 * that none is split or repeated. primeira() must run before proxima(), which needs its column
 * positions. eof() and atual() follow whichever statement is current.
 */
#include "Movimentos_Em_Ordem.h"

#include "dbe/Query.h"

#include <QStringList>

void MovimentosEmOrdem::primeira()
{
    const bool seguiu = atual_ != &inicio_;
    if (seguiu) {
        atual_->close();
        atual_ = &inicio_;
    }
    // A statement just opened and still on its first row is used as it is, which saves running it
    // twice.
    if (seguiu || (inicio_.active() && !inicio_.bof())) {
        inicio_.close();
        inicio_.open();
    }
    lidas_ = 0;
    colunaAlmoxarifado_ = inicio_.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).index();
    colunaNome_ = inicio_.fieldByName(QStringLiteral("NOME")).index();
    colunaMaterial_ = inicio_.fieldByName(QStringLiteral("CODIGO_MATERIAL")).index();
}

bool MovimentosEmOrdem::eof() const
{
    return atual_->eof();
}

void MovimentosEmOrdem::proxima()
{
    Q_ASSERT(colunaAlmoxarifado_ >= 0);  // primeira() found the columns
    const bool podeSeguir = atual_ == &inicio_ && continuacao_.abre && !inicio_.eof();
    if (!podeSeguir) {
        atual_->next();
        return;
    }
    // The key is copied before next() moves off the row.
    const int almoxarifado = inicio_.field(colunaAlmoxarifado_).asInteger();
    const int material = inicio_.field(colunaMaterial_).asInteger();
    const QString nome =
        ++lidas_ >= continuacao_.aposLinhas ? inicio_.field(colunaNome_).asString() : QString();
    inicio_.next();
    // With aposLinhas at 300 and a group on rows 298 to 305, the change comes after row 305.
    if (lidas_ < continuacao_.aposLinhas || inicio_.eof()
        || (inicio_.field(colunaAlmoxarifado_).asInteger() == almoxarifado
            && inicio_.field(colunaMaterial_).asInteger() == material))
        return;
    // This row is the next group's first: the continuation gives it again.
    const QStringList colunas = inicio_.fieldNames();
    inicio_.close();
    atual_ = &continuacao_.abre(almoxarifado, nome, material);
    Q_ASSERT(atual_->fieldNames() == colunas);
}

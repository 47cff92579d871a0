#pragma once

#include <QPixmap>

// The error window's pictures, drawn rather than shipped as files.

// 479 × 209: a blue band over the left third with "ORVEK" in white italic capitals near
// its top, white to the right, a thin blue frame along the edge.
QPixmap fundoMensagem();

// 48 × 49: a white exclamation mark on a dark blue disc.
QPixmap iconeExclamacao();

#pragma once

class QWidget;

namespace modulo {

// The module's own hidden application window, owner of the module's windows. The host
// runs a QApplication before loading the library; a host without any application object
// gets one created here (windows cannot exist without it), freed with the window.
// Raises core::Error when the process runs an application object without windows.
void garanteJanelaAplicacao();
// Null before the first DBSync and after LibExit.
QWidget* janelaAplicacao();
void liberaJanelaAplicacao();
// Whether the process can create windows (a QApplication exists).
bool aplicacaoComJanelas();

}  // namespace modulo

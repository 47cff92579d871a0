#pragma once

namespace widgets {

// Makes the standard error box ("Erro", the error's message, OK) the application's
// default handler of unhandled errors, used while no other handler is installed. The box
// is centred on the window of the sender when the sender is a widget.
void installDefaultErrorBox();

}  // namespace widgets

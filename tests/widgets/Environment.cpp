#include "ModalHelper.h"

// One QApplication for the whole test program.
const auto* const qtEnvironment = testing::AddGlobalTestEnvironment(new support::QtApplication);

#include "ModalHelper.h"

// Every program linking the test support gets one QApplication for all its tests.
const auto* const qtEnvironment = testing::AddGlobalTestEnvironment(new support::QtApplication);

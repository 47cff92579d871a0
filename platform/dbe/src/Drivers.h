#pragma once

#include "dbe/Driver.h"

#include <memory>

// The built-in drivers, each defined next to its implementation.
namespace dbe {

std::unique_ptr<Driver> makeSqliteDriver();
std::unique_ptr<Driver> makePostgresDriver();

}  // namespace dbe

#pragma once

namespace dbe {

// The SQL a backend speaks.
enum class Dialect { SQLite, PostgreSQL };

}  // namespace dbe

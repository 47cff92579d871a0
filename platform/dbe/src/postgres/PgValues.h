#pragma once

#include "dbe/Value.h"

#include <QByteArray>
#include <libpq-fe.h>

namespace dbe::postgres {

// One parameter as libpq takes it: its type, its bytes and their format.
struct WireParam {
    Oid type = 0;  // 0: the server infers the type from the statement
    QByteArray bytes;
    bool null = true;
    bool binary = false;
};

// Integer int8, Float float8, Currency numeric, DateTime timestamp, Blob bytea (binary).
// Text travels untyped, so the server converts it as the column or operator needs.
WireParam toWire(const Value& value);

// A field of a text-format result as the engine's typed value, by the column's type; a
// numeric keeps its text beside the nearest double (Value::decimalText).
Value fromWire(Oid type, const char* text, int length);

}  // namespace dbe::postgres

#pragma once

namespace dbe {
class Handle;
}

namespace modulo {

// DBSync's steps, in order, on the host's handle. An error ends them at the failing step
// and reaches the caller; the steps before it stay done.
void sincroniza(dbe::Handle* handle);

}  // namespace modulo

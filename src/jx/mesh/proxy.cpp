/* The debug switch of the handle layer. */

#include "jx/mesh/proxy.h"

#include <iostream>

namespace jx {

bool ProxySettings::DEBUG_CHECK_IS_VALID = false;
// The stream is pointed to, not owned: a replacement must be non-null and must outlive every
// warning written while the check is switched on.
std::ostream* ProxySettings::DEBUG_OSTREAM = &std::cerr;

const char* const kInvalidProxy = "Accessing invalid proxy!";
const char* const kMeshGone = "Accessing a handle whose mesh no longer exists";

void _warnInvalidProxy(const void* proxy) {
  *ProxySettings::DEBUG_OSTREAM << "<Warning> Accessing invalid proxy! (Proxy@" << proxy << ")";
}

}  // namespace jx

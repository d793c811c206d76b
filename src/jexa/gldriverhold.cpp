#include "jexa/gldriverhold.h"

// GCC tells of AddressSanitizer by __SANITIZE_ADDRESS__, clang through
// __has_feature, which GCC 12 does not know.
#if defined(__SANITIZE_ADDRESS__)
#define JEXA_HOLD_DRIVERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JEXA_HOLD_DRIVERS 1
#endif
#endif

#ifdef JEXA_HOLD_DRIVERS

#include <dlfcn.h>
#include <link.h>

#include <cstring>

void holdGLDriversToExit() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // RTLD_NOLOAD: a reference to what is loaded already, nothing new.
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
        return 0;
      },
      nullptr);
}

#else

void holdGLDriversToExit() {}

#endif

#ifndef TESTS_SUPPORT_SANITIZERS_H
#define TESTS_SUPPORT_SANITIZERS_H

/* JXTEST_ASAN is 1 in a build with AddressSanitizer, else 0. GCC defines
   __SANITIZE_ADDRESS__; clang tells it through __has_feature, which GCC 12
   does not know (so the test of it stands in an #if of its own). */

#if defined(__SANITIZE_ADDRESS__)
#define JXTEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JXTEST_ASAN 1
#endif
#endif

#ifndef JXTEST_ASAN
#define JXTEST_ASAN 0
#endif

#endif

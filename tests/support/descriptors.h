#ifndef TESTS_SUPPORT_DESCRIPTORS_H
#define TESTS_SUPPORT_DESCRIPTORS_H

#include <cstddef>
#include <filesystem>
#include <iterator>

namespace jxtest {

/* The file descriptors the process holds open now: a route that opens a
   file and fails leaves their number as it found it. */
inline std::size_t openDescriptors() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                std::filesystem::directory_iterator()));
}

}  // namespace jxtest

#endif

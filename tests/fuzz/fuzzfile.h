#ifndef JX_FUZZ_FUZZFILE_H
#define JX_FUZZ_FUZZFILE_H

/* The readers take file names, so each fuzz input goes through a file of a
   private folder, made once per process, the current folder from then on
   (so give the fuzzer absolute paths), and removed at exit. */

#include <cstddef>
#include <cstdint>
#include <string>

namespace jxfuzz {

/* Writes the bytes to <folder>/in.<extension> and returns that path. */
std::string writeInput(const char* extension, const uint8_t* data, size_t size);
/* The same for <folder>/<name>, a file beside the input. */
std::string writeFile(const std::string& name, const uint8_t* data, size_t size);

/* Stops the process (a fault the fuzzer reports) when ok is false. */
void require(bool ok, const char* what);

}  // namespace jxfuzz

#endif

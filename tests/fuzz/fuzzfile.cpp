/*
 * Puts fuzz bytes on disk and turns failed checks into aborts. writeInput only builds a name for
 * writeFile, which gets its directory from folder(); the first call there does the set-up and
 * later ones reuse the static path. Failed file operations print their cause and abort, so a
 * returned path names a fully written file.
 */
#include "fuzzfile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace jxfuzz {

namespace {

std::string folder() {
  static std::string path;
  if (path.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/jexa-fuzz-XXXXXX";
    if (!mkdtemp(&tmpl[0])) {
      std::perror("jexa fuzz: mkdtemp");
      std::abort();
    }
    path = tmpl;
    // Also the current folder: names that inputs give (material libraries)
    // resolve in it, among the input's own files.
    if (chdir(path.c_str()) != 0) {
      std::perror("jexa fuzz: chdir");
      std::abort();
    }
    // Registered after path was constructed, so it runs before path is destroyed. An abort skips
    // it, leaving the folder behind.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    });
  }
  return path;
}

}  // namespace

std::string writeInput(const char* extension, const uint8_t* data, size_t size) {
  return writeFile(std::string("in.") + extension, data, size);
}

std::string writeFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = folder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && (size == 0 || std::fwrite(data, 1, size, f) == size);
  // Buffered bytes may fail to reach the disk only at fclose.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::perror(path.c_str());
    std::abort();
  }
  return path;
}

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "jexa fuzz: %s\n", what);
  std::abort();
}

}  // namespace jxfuzz

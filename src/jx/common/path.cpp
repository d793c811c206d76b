/*
 * Resolves and compares paths: triedPath walks the folders through the file system, sameFile
 * compares device and inode and falls back on triedPath, and folderOf cuts text alone.
 */
#include "jx/common/path.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace jx {

std::string triedPath(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path whole = fs::absolute(name, error);
  if (error || whole.empty()) whole = name;
  std::vector<fs::path> parts;
  for (const fs::path& part : whole.relative_path())
    if (!part.empty() && part != ".") parts.push_back(part);
  fs::path tried = whole.root_path();
  std::size_t i = 0;
  for (; whole.is_absolute() && i + 1 < parts.size(); ++i) {
    // With /a/link/../f and link leading to /x/y, tried is /x/y here, so the result is /x/f, not
    // /a/f.
    if (parts[i] == "..") {
      tried = tried.parent_path();  // a resolved folder has no link left in it
      continue;
    }
    if (!fs::is_directory(tried / parts[i], error)) break;
    fs::path real = fs::canonical(tried / parts[i], error);
    if (error) break;
    tried = real;
  }
  // i still stands at the first part not resolved; a relative path skipped the walk and gets all
  // its parts here.
  for (; i < parts.size(); ++i) tried /= parts[i];
  return tried.string();
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
  // With only one present, the && chain stops before reading the stat that was never filled.
  if (hasA || hasB) return hasA && hasB && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return triedPath(a) == triedPath(b);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace jx

// What the benchmarks share: where the program and its staged folders are,
// and a folder of their own for the files they write.
#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include <unistd.h>

#include <string>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <lua.hpp>

namespace bench {

/* The folder of this program with a trailing "/": core/ is staged in it,
   doc/ref in its parent. */
inline std::string programFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  buf[n] = 0;
  return boost::filesystem::path(buf).parent_path().string() + "/";
}

/* A new folder under the system's temporary one, removed with its files. */
class TempFolder {
 public:
  TempFolder()
      : mPath(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("jexa-bench-%%%%%%")) {
    boost::filesystem::create_directories(mPath);
  }
  ~TempFolder() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(mPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string file(const std::string& name) const { return (mPath / name).string(); }
  std::string path() const { return mPath.string(); }

 private:
  boost::filesystem::path mPath;
};

/* Runs code in L once an iteration; a script error ends the benchmark with
   its message. */
inline void runEachIteration(benchmark::State& state, lua_State* L, const std::string& code) {
  for (auto _ : state) {
    if (luaL_dostring(L, code.c_str()) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
  }
}

}  // namespace bench

#endif

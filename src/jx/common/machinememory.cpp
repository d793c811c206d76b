#include "jx/common/machinememory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

namespace jx {

namespace {

const double kNone = std::numeric_limits<double>::infinity();
const double kNoLimitV1 = double(1LL << 62);

// The first word of a file as a number; none for "max", a missing file or
// anything else.
bool readNumber(const std::string& name, double& bytes) {
  std::ifstream in(name);
  unsigned long long n = 0;
  if (!(in >> n)) return false;
  bytes = double(n);
  return true;
}

// The value of a "key value" line of a memory.stat; 0 when it has none.
double statValue(const std::string& name, const std::string& key) {
  std::ifstream in(name);
  std::string k;
  unsigned long long n = 0;
  while (in >> k >> n)
    if (k == key) return double(n);
  return 0;
}

struct Layout {
  const char* limit;
  const char* use;
  const char* inactiveFile;  // its key in memory.stat
};
const Layout kV2 = {"memory.max", "memory.current", "inactive_file"};
const Layout kV1 = {"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

/* The least that the group at root + path and the groups above it, up to
   root, leave. */
double leftOnTheWayUp(const std::string& root, std::string path, const Layout& files) {
  double left = kNone;
  while (!path.empty() && path.back() == '/') path.pop_back();
  for (;;) {
    const std::string folder = root + path + "/";
    double limit = 0, use = 0;
    // v1 writes no limit as the largest count of pages it keeps (2^63 less
    // a page), v2 as "max".
    if (readNumber(folder + files.limit, limit) && limit < kNoLimitV1 && readNumber(folder + files.use, use)) {
      const double used = std::max(0.0, use - statValue(folder + "memory.stat", files.inactiveFile));
      left = std::min(left, std::max(0.0, limit - used));
    }
    if (path.empty()) break;
    const std::string::size_type slash = path.find_last_of('/');
    path.erase(slash == std::string::npos ? 0 : slash);
  }
  return left;
}

}  // namespace

double groupMemoryLeft(const SystemFiles& files) {
  std::ifstream in(files.proc + "/self/cgroup");
  double left = kNone;
  std::string line;
  // "id:controllers:path"; the path may hold colons of its own.
  while (std::getline(in, line)) {
    const std::string::size_type a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string id = line.substr(0, a), path = line.substr(b + 1);
    std::stringstream controllers(line.substr(a + 1, b - a - 1));
    bool memory = false;
    for (std::string c; std::getline(controllers, c, ',');) memory = memory || c == "memory";
    if (id == "0" && b == a + 1)
      left = std::min(left, leftOnTheWayUp(files.cgroup, path, kV2));
    else if (memory)
      left = std::min(left, leftOnTheWayUp(files.cgroup + "/memory", path, kV1));
  }
  return left;
}

double addressSpaceLeft(const SystemFiles& files) {
  rlimit space;
  if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return kNone;
  // The first figure of statm: the pages the program has mapped.
  double pages = 0;
  readNumber(files.proc + "/self/statm", pages);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return std::max(0.0, double(space.rlim_cur) - pages * double(pageSize > 0 ? pageSize : 0));
}

double mappingLeft(const SystemFiles& files) { return std::min(addressSpaceLeft(files), groupMemoryLeft(files)); }

}  // namespace jx

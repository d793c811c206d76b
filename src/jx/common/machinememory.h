#ifndef JX_COMMON_MACHINEMEMORY_H
#define JX_COMMON_MACHINEMEMORY_H

/* What the machine lets the program map, beside the physical memory: the
   address-space limit (RLIMIT_AS) and the memory limits of its control
   groups (a container, a desktop slice given MemoryMax). Past the first an
   allocation fails; past the second the kernel ends the program rather than
   an allocation failing, and the physical memory the system reports is the
   host's.

   A group's limit binds every group below it, so the process's group and
   each group above it are read, up to the root of the mount: the least of
   their limits less their use. What a group uses counts the file pages of
   its page cache too; the inactive ones are what the kernel takes back
   first when the group nears its limit, so they are not counted as used
   (on a machine that has read many files they can be a large share). */

#include <string>

namespace jx {

/* Where the system shows the process and its control groups: the roots
   of /proc and of the groups' mount, or a test's folders in their place. */
struct SystemFiles {
  std::string proc = "/proc";
  std::string cgroup = "/sys/fs/cgroup";
};

/* The bytes the process's control groups leave it now, read from the
   group in <proc>/self/cgroup: cgroup v2 ("0::/path": memory.max,
   memory.current and inactive_file of memory.stat under <cgroup>/path) and
   v1 (the memory controller's line: memory.limit_in_bytes,
   memory.usage_in_bytes and total_inactive_file under <cgroup>/memory/
   path), the group and those above it. Infinity when no group has a limit
   or none can be read; never below 0. */
double groupMemoryLeft(const SystemFiles& files);

/* The address space RLIMIT_AS leaves beyond what the program maps now
   (the first figure of <proc>/self/statm); infinity without a limit. */
double addressSpaceLeft(const SystemFiles& files);

/* The smaller of the two. */
double mappingLeft(const SystemFiles& files);

}  // namespace jx

#endif

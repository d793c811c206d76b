#include "jx/binding/file_name_argument.h"

#include "jx/binding/refusal.h"

namespace jx {

const std::string& fileNameArgument(lua_State* L, const std::string& name) {
  const std::size_t nul = name.find('\0');
  if (nul == std::string::npos) return name;
  // Shown as a script writes it, so that the name can be read.
  std::string shown;
  for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  refuseArgument(L, "the file name \"" + shown + "\" holds a NUL byte, where the system ends a name (it would open \"" +
                        name.substr(0, nul) + "\")");
}

}  // namespace jx

#include "jx/script/bindings.h"

namespace jx {

// Placeholder until the script interface is registered here.
void loadLuaBindings(lua_State*) {}

}  // namespace jx

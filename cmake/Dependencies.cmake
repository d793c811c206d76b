# Third-party libraries. Their headers are system includes, so our -Wall -Wextra
# speaks only of our own code.

find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets OpenGL Test)
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system)
find_package(Eigen3 REQUIRED NO_MODULE)

# Tests and benchmarks turn accessibility on as the platform does when a
# screen reader starts (tests/support/accessibility.h), which takes Qt's
# private API. Its headers come in a package of their own; without them the
# application builds all the same and those tests skip themselves.
add_library(jexa_accessibility_switch INTERFACE)
if(TARGET Qt5::GuiPrivate)
  target_link_libraries(jexa_accessibility_switch INTERFACE Qt5::GuiPrivate)
  target_compile_definitions(jexa_accessibility_switch INTERFACE JEXA_ACCESSIBILITY_SWITCH)
else()
  message(STATUS "Qt's private headers not found (qtbase5-private-dev): the screen-reader tests will be skipped")
endif()

# Lua 5.1, the C build (errors are longjmps, as luabind expects by default).
find_path(LUA51_INCLUDE_DIR lua.h PATHS /usr/include/lua5.1 NO_DEFAULT_PATH)
find_library(LUA51_LIBRARY NAMES lua5.1)
if(NOT LUA51_INCLUDE_DIR OR NOT LUA51_LIBRARY)
  message(FATAL_ERROR "Lua 5.1 not found (Debian package liblua5.1-0-dev)")
endif()
add_library(lua51 INTERFACE)
target_include_directories(lua51 SYSTEM INTERFACE "${LUA51_INCLUDE_DIR}")
target_link_libraries(lua51 INTERFACE "${LUA51_LIBRARY}" m dl)

# Warnings for our own code only.
set(JEXA_WARNINGS -Wall -Wextra)

# luabind, compiled from its sources against Lua 5.1.
if(NOT EXISTS "${LUABIND_DIR}/src/class.cpp")
  message(FATAL_ERROR "luabind sources not found in ${LUABIND_DIR}: run 'make setup' or set LUABIND_DIR")
endif()
file(GLOB LUABIND_SRCS "${LUABIND_DIR}/src/*.cpp")
set(LUABIND_GEN_DIR "${CMAKE_BINARY_DIR}/luabind-gen")
# All build options off: error checking and exceptions on, C Lua, static link.
file(READ "${LUABIND_DIR}/build_information.hpp.cmake_in" _lb_info)
string(REGEX REPLACE "#cmakedefine ([A-Z_]+) 1" "/* #undef \\1 */" _lb_info "${_lb_info}")
file(WRITE "${LUABIND_GEN_DIR}/luabind/build_information.hpp.tmp" "${_lb_info}")
configure_file("${LUABIND_GEN_DIR}/luabind/build_information.hpp.tmp"
               "${LUABIND_GEN_DIR}/luabind/build_information.hpp" COPYONLY)
# Writes a copy of luabind's header luabind/<header> into the generated
# folder, which comes first on every include path (luabind's units and ours
# alike: one definition everywhere), with each text named by the variables
# in pairs (what, by) replaced; fails when luabind's text has changed and a
# what is no longer there. Variables, not values: the texts hold semicolons.
function(jx_luabind_copy header purpose)
  set(src "${LUABIND_DIR}/luabind/${header}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
  file(READ "${src}" text)
  set(names ${ARGN})
  while(names)
    list(POP_FRONT names what by)
    string(FIND "${text}" "${${what}}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "luabind's ${header} has changed: '${${what}}' not found, so ${purpose} cannot be put in")
    endif()
    string(REPLACE "${${what}}" "${${by}}" text "${text}")
  endwhile()
  file(WRITE "${LUABIND_GEN_DIR}/luabind/${header}.tmp" "${text}")
  configure_file("${LUABIND_GEN_DIR}/luabind/${header}.tmp" "${LUABIND_GEN_DIR}/luabind/${header}" COPYONLY)
endfunction()
# luabind turns a script number into an integer argument through
# lua_tointeger and a cast, so 2^32 + 8 arrives as 8 and 3e9 as a negative
# count. The copy of its policy header calls jx::numberArgument instead,
# which refuses what does not fit.
set(_lb_from "return static_cast<T>(do_from(L, index, use_integer_t()));")
set(_lb_to "return jx::numberArgument<T>(L, index);")
set(_lb_include "#include <luabind/weak_ref.hpp>\n")
set(_lb_include_to "${_lb_include}#include <jx/binding/integer_argument.h>\n")
jx_luabind_copy(detail/policy.hpp "the checked number conversion" _lb_from _lb_to _lb_include _lb_include_to)
# luabind makes a script object's C++ object before its userdata: a Lua
# memory error between the two would leave the object made and never freed.
# The copy of its make_instance header asks jx::requireRoomForObject first,
# which refuses the object where Lua's heap would refuse Lua code, by a C++
# exception that unwinds what was made.
# Both the object's room and its native blocks (object_rep.hpp below).
set(_lb_push "    object_rep* instance = push_new_instance(L, cls);")
set(_lb_push_to "    std::size_t const jx_bytes = jx::objectBytes(\n        {object_rep::jx_holder_bytes(sizeof(pointer_holder<P>)), jx::OwnedPointee<P>::size, jx::OwnedPointee<P>::count});\n    jx::LuaHeap* const jx_heap = jx::requireRoomForObject(L, jx_bytes);\n${_lb_push}")
set(_lb_made "    instance->set_instance(static_cast<holder_type*>(storage));\n")
set(_lb_made_to "${_lb_made}    instance->jx_bytes.hold(jx_heap, jx_bytes);\n")
jx_luabind_copy(detail/make_instance.hpp "the room check" _lb_push _lb_push_to _lb_made _lb_made_to)
# A script object's holder, where it does not fit the userdata's buffer,
# and the C++ object it owns are blocks of malloc's that Lua's heap does not
# see: uncounted, a table of vec3s mapped twice what the budget held, so
# that a cap ended the program before the budget refused anything. The copy
# of luabind's object record counts them on the state's heap for as long as
# it lives (jx::ObjectBytes), and a holder malloc cannot give is an
# exception, not a write through a null pointer.
set(_lb_set "        void set_instance(instance_holder* instance) { m_instance = instance; }\n")
set(_lb_set_to "${_lb_set}\n        // The native blocks beyond the userdata, counted while the object lives.\n        jx::ObjectBytes jx_bytes;\n        // The holder's block of a holder of size bytes; 0 where it fits the buffer.\n        static std::size_t jx_holder_bytes(std::size_t size) { return size > instance_buffer_size ? size : 0; }\n")
set(_lb_malloc "            return std::malloc(size);\n")
set(_lb_malloc_to "            if (void* storage = std::malloc(size))\n                return storage;\n            throw std::bad_alloc();\n")
set(_lb_include "#include <luabind/detail/class_rep.hpp>\n")
set(_lb_include_to "${_lb_include}#include <jx/binding/lua_heap.h>\n#include <new>\n")
jx_luabind_copy(detail/object_rep.hpp "the object's native blocks" _lb_set _lb_set_to _lb_malloc _lb_malloc_to _lb_include _lb_include_to)
# A constructor makes the C++ object and its holder for a userdata made
# already: the copy asks for the room first, counts both, and lets a class
# whose objects hold memory from the start claim it (jx::madeByConstructor).
set(_lb_new "        object_rep* self = touserdata<object_rep>(self_);\n")
set(_lb_new_to "${_lb_new}        std::size_t const jx_bytes = jx::objectBytes({object_rep::jx_holder_bytes(sizeof(holder_type)), sizeof(T),\n            jx::OwnedPointee<Pointer>::count});\n        jx::LuaHeap* const jx_heap = jx::requireRoomForObject(self_.interpreter(), jx_bytes);\n")
set(_lb_storage "        void* storage = self->allocate(sizeof(holder_type));\n")
set(_lb_storage_to "${_lb_storage}        self->jx_bytes.hold(jx_heap, jx_bytes);\n")
set(_lb_set "            ptr, registered_class<T>::id, naked_ptr));\n#endif\n")
set(_lb_set_to "${_lb_set}        using jx::madeByConstructor;\n        madeByConstructor(self_.interpreter(), *static_cast<T*>(naked_ptr));\n")
jx_luabind_copy(detail/constructor.hpp "the constructor's count" _lb_new _lb_new_to _lb_storage _lb_storage_to _lb_set _lb_set_to)
# A bound function runs to its end: Lua's heap refuses it nothing short of
# the budget, so no memory error of Lua's leaves it by longjmp past its C++
# objects or out of the catch that turns its exception into a script error
# (jx/binding/lua_heap.h). The copy of its entry point marks it running.
set(_lb_begin "          int results = 0;\n          bool error = false;\n")
set(_lb_begin_to "${_lb_begin}          jx::NativeMark const jx_native = jx::nativeCalls(L);\n")
set(_lb_end "          if (error) {\n")
set(_lb_end_to "          jx::nativeReturns(jx_native);\n${_lb_end}")
set(_lb_include "# include <luabind/object.hpp>\n")
set(_lb_include_to "${_lb_include}# include <jx/binding/lua_heap.h>\n")
jx_luabind_copy(make_function.hpp "the native mark" _lb_begin _lb_begin_to _lb_end _lb_end_to _lb_include _lb_include_to)
# The refusals and Lua's heap, with our warnings; part of the luabind
# library, whose units reach them through the headers too.
file(GLOB _jx_binding_srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/jx/binding/*.cpp")
add_library(luabind_numbers OBJECT ${_jx_binding_srcs})
target_include_directories(luabind_numbers SYSTEM PRIVATE "${LUABIND_GEN_DIR}" "${LUABIND_DIR}")
target_include_directories(luabind_numbers PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(luabind_numbers PRIVATE lua51 Boost::boost)
target_compile_options(luabind_numbers PRIVATE ${JEXA_WARNINGS})
set_target_properties(luabind_numbers PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(luabind STATIC ${LUABIND_SRCS} $<TARGET_OBJECTS:luabind_numbers>)
# The generated folder first: it holds the copies that win.
target_include_directories(luabind SYSTEM PUBLIC "${LUABIND_GEN_DIR}" "${LUABIND_DIR}")
# An object built before a copy above existed has luabind's own header in
# its recorded dependencies, so the build (and a compiler cache, which looks
# at the same headers) would keep it. A definition naming the copies changes
# the command line of everything that includes luabind: name each new copy
# here.
target_compile_definitions(luabind PUBLIC JX_LUABIND_COPIES=policy_make_instance_make_function_object_rep_constructor)
# Not a system folder: that would hide warnings in our own headers.
target_include_directories(luabind PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(luabind PUBLIC lua51 Boost::boost)
target_compile_options(luabind PRIVATE -w)
set_target_properties(luabind PROPERTIES POSITION_INDEPENDENT_CODE ON)

# vcglib, header-only, plus the PLY parser that its importer needs.
if(NOT EXISTS "${VCGLIB_DIR}/vcg/complex/complex.h")
  message(FATAL_ERROR "vcglib not found in ${VCGLIB_DIR}: run 'make setup' or set VCGLIB_DIR")
endif()
add_library(vcglib STATIC "${VCGLIB_DIR}/wrap/ply/plylib.cpp")
target_include_directories(vcglib SYSTEM PUBLIC "${VCGLIB_DIR}")
target_link_libraries(vcglib PUBLIC Eigen3::Eigen)
target_compile_options(vcglib PRIVATE -w)

# QScintilla has no CMake config.
find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h PATHS /usr/include/x86_64-linux-gnu/qt5 /usr/include/qt5)
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt5)
if(QSCINTILLA_INCLUDE_DIR AND QSCINTILLA_LIBRARY)
  add_library(qscintilla INTERFACE)
  target_include_directories(qscintilla SYSTEM INTERFACE "${QSCINTILLA_INCLUDE_DIR}")
  target_link_libraries(qscintilla INTERFACE "${QSCINTILLA_LIBRARY}" Qt5::Widgets)
endif()


# Third-party libraries. Their headers are system includes, so our -Wall -Wextra
# speaks only of our own code.

find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets OpenGL Test)
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system)
find_package(Eigen3 REQUIRED NO_MODULE)

# Lua 5.1, the C build (errors are longjmps, as luabind expects by default).
find_path(LUA51_INCLUDE_DIR lua.h PATHS /usr/include/lua5.1 NO_DEFAULT_PATH)
find_library(LUA51_LIBRARY NAMES lua5.1)
if(NOT LUA51_INCLUDE_DIR OR NOT LUA51_LIBRARY)
  message(FATAL_ERROR "Lua 5.1 not found (Debian package liblua5.1-0-dev)")
endif()
add_library(lua51 INTERFACE)
target_include_directories(lua51 SYSTEM INTERFACE "${LUA51_INCLUDE_DIR}")
target_link_libraries(lua51 INTERFACE "${LUA51_LIBRARY}" m dl)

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
add_library(luabind STATIC ${LUABIND_SRCS})
target_include_directories(luabind SYSTEM PUBLIC "${LUABIND_DIR}" "${LUABIND_GEN_DIR}")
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

# Warnings for our own code only.
set(JEXA_WARNINGS -Wall -Wextra)

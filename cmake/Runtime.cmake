# Stage the runtime folders beside the executables on every build, so tests
# see the layout the application sees: bin/core, bin/scripts, bin/assets, and
# doc/ref in bin's parent folder.
add_custom_target(runtime ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${JEXA_BIN_DIR}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/core" "${JEXA_BIN_DIR}/core"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/scripts" "${JEXA_BIN_DIR}/scripts"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/assets" "${JEXA_BIN_DIR}/assets"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/doc/ref" "${CMAKE_BINARY_DIR}/doc/ref"
  COMMENT "Staging core, scripts, assets and doc/ref"
  VERBATIM)

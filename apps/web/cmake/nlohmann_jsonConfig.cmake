# Emscripten builds only: Debian's nlohmann_json config points at /usr/include, which would put
# the host's C library headers in front of Emscripten's. This exposes just the nlohmann folder.
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(_grooble_shim ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${_grooble_shim})
  if(NOT EXISTS ${_grooble_shim}/nlohmann)
    file(CREATE_LINK /usr/include/nlohmann ${_grooble_shim}/nlohmann SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_grooble_shim}
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${_grooble_shim})
endif()
set(nlohmann_json_FOUND TRUE)

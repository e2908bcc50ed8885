# wayland_protocol_library(<target> <xml>...): a static library of the client code that
# wayland-scanner generates at build time from protocol XML files, with their client headers
# (<name>-client-protocol.h) on the include path of whatever links it. libwayland-client's
# headers come with it, the library not: the backend opens it at its first call
# (src/wayland/wayland_libraries.cpp), and a test that speaks Wayland itself links it.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER_PATH wayland-scanner wayland_scanner)
pkg_get_variable(WAYLAND_CORE_DIR wayland-scanner pkgdatadir)
if(NOT WAYLAND_PROTOCOLS_DIR OR NOT WAYLAND_SCANNER_PATH)
  message(FATAL_ERROR "wayland-protocols or wayland-scanner is missing (Debian: wayland-protocols, libwayland-bin)")
endif()

function(wayland_protocol_library target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(sources)
  foreach(xml ${ARGN})
    get_filename_component(base ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${out}/${base}-client-protocol.h ${out}/${base}-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${WAYLAND_SCANNER_PATH} client-header ${xml} ${out}/${base}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER_PATH} private-code ${xml} ${out}/${base}-protocol.c
      DEPENDS ${xml}
      VERBATIM)
    list(APPEND sources ${out}/${base}-client-protocol.h ${out}/${base}-protocol.c)
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${out})
  target_include_directories(${target} PUBLIC
                             $<TARGET_PROPERTY:PkgConfig::WAYLAND_CLIENT,INTERFACE_INCLUDE_DIRECTORIES>)
  # Generated code follows the scanner's style, not the project's warnings.
  set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS "-Wno-pedantic")
endfunction()

# tavrel_wayland_protocol(TARGET XML NAME): generates the client header
# NAME-client.h and the protocol code NAME-protocol.c from the protocol
# description XML with wayland-scanner at build time, and adds them to TARGET
# (whose sources may then include "NAME-client.h").
function(tavrel_wayland_protocol target xml name)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(
    OUTPUT ${dir}/${name}-client.h
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${dir}/${name}-client.h
    DEPENDS ${xml} VERBATIM)
  add_custom_command(
    OUTPUT ${dir}/${name}-protocol.c
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${dir}/${name}-protocol.c
    DEPENDS ${xml} VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${name}-client.h ${dir}/${name}-protocol.c)
  target_include_directories(${target} PRIVATE ${dir})
  target_link_libraries(${target} PRIVATE PkgConfig::WAYLAND_CLIENT)
endfunction()

# tavrel_wayland_server_protocol(TARGET XML NAME): the same for a compositor:
# the server header NAME-server.h and the protocol code, linked with
# wayland-server.
function(tavrel_wayland_server_protocol target xml name)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(
    OUTPUT ${dir}/${name}-server.h
    COMMAND ${WAYLAND_SCANNER} server-header ${xml} ${dir}/${name}-server.h
    DEPENDS ${xml} VERBATIM)
  add_custom_command(
    OUTPUT ${dir}/${name}-server-protocol.c
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${dir}/${name}-server-protocol.c
    DEPENDS ${xml} VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${name}-server.h ${dir}/${name}-server-protocol.c)
  target_include_directories(${target} PRIVATE ${dir})
  target_link_libraries(${target} PRIVATE PkgConfig::WAYLAND_SERVER)
endfunction()

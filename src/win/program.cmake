# The Windows program, Tavrel.scr, and what it ships beside it.
if(NOT TAVREL_JPEG_PREFIX OR NOT TAVREL_ART_DIR OR NOT TAVREL_SECTIONS_DIR)
  message(STATUS "Tavrel.scr skipped: TAVREL_JPEG_PREFIX, TAVREL_ART_DIR and TAVREL_SECTIONS_DIR are needed")
  return()
endif()

add_library(turbojpeg_win STATIC IMPORTED)
set_target_properties(turbojpeg_win PROPERTIES
  IMPORTED_LOCATION ${TAVREL_JPEG_PREFIX}/lib/libturbojpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${TAVREL_JPEG_PREFIX}/include)

# Windows services behind small interfaces.
add_library(tavrel_win32 STATIC
  ${TAVREL_ROOT}/src/platform/win32/desktopidle.cpp
  ${TAVREL_ROOT}/src/platform/win32/instanceguard.cpp
  ${TAVREL_ROOT}/src/platform/win32/paths.cpp
  ${TAVREL_ROOT}/src/platform/win32/screensaverinstall.cpp
  ${TAVREL_ROOT}/src/platform/win32/shortcut.cpp
  ${TAVREL_ROOT}/src/platform/win32/urlhandler.cpp
  ${TAVREL_ROOT}/src/platform/win32/winjpeg.cpp
  ${TAVREL_ROOT}/src/platform/win32/shelllink.cpp)
target_link_libraries(tavrel_win32 PUBLIC tavrel_core tavrel_winfiles turbojpeg_win ole32 uuid shell32 shlwapi advapi32)

# The window's pictures, compiled in as raw pixels.
set(ART_NAMES tile close notes title strip preview setup)
set(RC_TEXT "")
foreach(name ${ART_NAMES})
  string(TOUPPER ${name} id)
  string(REPLACE "-" "" id ${id})
  string(APPEND RC_TEXT "${id} RCDATA \"${TAVREL_ART_DIR}/${name}.px\"\n")
endforeach()
# The program's icon (resource 1), what Explorer and the window show.
find_program(PYTHON3 python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(ICON_PX ${TAVREL_ART_DIR}/icon-16.px ${TAVREL_ART_DIR}/icon-32.px ${TAVREL_ART_DIR}/icon-48.px
            ${TAVREL_ART_DIR}/icon-64.px)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/tavrel.ico
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/make_ico.py ${CMAKE_CURRENT_BINARY_DIR}/tavrel.ico ${ICON_PX}
  DEPENDS ${ICON_PX} ${CMAKE_CURRENT_SOURCE_DIR}/make_ico.py
  COMMENT "Writing the program's icon")
string(APPEND RC_TEXT "1 ICON \"${CMAKE_CURRENT_BINARY_DIR}/tavrel.ico\"\n")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/art.rc "${RC_TEXT}")
set(ART_PX "")
foreach(name ${ART_NAMES})
  list(APPEND ART_PX ${TAVREL_ART_DIR}/${name}.px)
endforeach()
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/art.rc PROPERTIES
  OBJECT_DEPENDS "${ART_PX};${CMAKE_CURRENT_BINARY_DIR}/tavrel.ico")

# The front end's windows, a library so that tests can host them in-process.
add_library(tavrel_winui STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/saverwindow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/setupdialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/art.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/winui.cpp)
target_include_directories(tavrel_winui PUBLIC ${TAVREL_ROOT}/src)
target_link_libraries(tavrel_winui PUBLIC tavrel_win32 tavrel_core tavrel_texts gdi32 msimg32 comctl32 user32)
set(TAVREL_WIN_RESOURCES ${CMAKE_CURRENT_BINARY_DIR}/art.rc)

add_executable(Tavrel WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp ${TAVREL_WIN_RESOURCES})
target_link_libraries(Tavrel PRIVATE tavrel_winui)
target_link_options(Tavrel PRIVATE -municode -mwindows)
set_target_properties(Tavrel PROPERTIES SUFFIX ".scr")

# The sections beside the program.
add_custom_command(TARGET Tavrel POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAVREL_SECTIONS_DIR}/tavrela.jpg ${TAVREL_SECTIONS_DIR}/tavrelb.jpg
          ${TAVREL_OUT}/
  COMMAND ${CMAKE_STRIP} $<TARGET_FILE:Tavrel>)

# The loader's decode time under Wine (bench/win_decode.cpp); not shipped.
add_executable(win_bench_decode ${TAVREL_ROOT}/bench/win_decode.cpp)
target_link_libraries(win_bench_decode PRIVATE tavrel_win32)
set_target_properties(win_bench_decode PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# The setup program that installs the folder.
include(${TAVREL_ROOT}/packaging/windows/installer.cmake)

# The setup program, build-win/Tavrel-setup.exe: makensis packs the program
# folder with packaging/windows/tavrel.nsi. Included by src/win/program.cmake
# once Tavrel.scr, its sections and its icon are targets.
find_program(MAKENSIS makensis NO_CMAKE_FIND_ROOT_PATH)
if(NOT MAKENSIS)
  message(STATUS "Tavrel-setup.exe skipped: makensis (package nsis) not found")
  return()
endif()

set(TAVREL_SETUP ${CMAKE_BINARY_DIR}/Tavrel-setup.exe)
# The file version of the setup program has four numbers.
string(REGEX MATCHALL "[0-9]+" TAVREL_VERSION4 ${PROJECT_VERSION})
list(LENGTH TAVREL_VERSION4 tavrel_parts)
while(tavrel_parts LESS 4)
  list(APPEND TAVREL_VERSION4 0)
  math(EXPR tavrel_parts "${tavrel_parts} + 1")
endwhile()
list(JOIN TAVREL_VERSION4 "." TAVREL_VERSION4)
set(TAVREL_NSI ${TAVREL_ROOT}/packaging/windows/tavrel.nsi)
set(TAVREL_WIZARD_BMP ${CMAKE_CURRENT_BINARY_DIR}/wizard.bmp)
add_custom_command(
  OUTPUT ${TAVREL_WIZARD_BMP}
  COMMAND ${PYTHON3} ${TAVREL_ROOT}/packaging/windows/make_wizard_bmp.py ${TAVREL_WIZARD_BMP}
          ${TAVREL_ART_DIR}/tile.px ${TAVREL_ART_DIR}/icon-64.px
  DEPENDS ${TAVREL_ROOT}/packaging/windows/make_wizard_bmp.py ${CMAKE_CURRENT_SOURCE_DIR}/make_ico.py
          ${TAVREL_ART_DIR}/tile.px ${TAVREL_ART_DIR}/icon-64.px
  COMMENT "Drawing the setup program's picture")
add_custom_command(
  OUTPUT ${TAVREL_SETUP}
  COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION} -DVERSION4=${TAVREL_VERSION4}
          -DPROGRAM_DIR=${TAVREL_OUT}
          -DICON=${CMAKE_CURRENT_BINARY_DIR}/tavrel.ico -DWIZARD_BMP=${TAVREL_WIZARD_BMP}
          -DOUTFILE=${TAVREL_SETUP} ${TAVREL_NSI}
  DEPENDS Tavrel ${TAVREL_NSI} ${TAVREL_WIZARD_BMP} ${CMAKE_CURRENT_BINARY_DIR}/tavrel.ico
          ${TAVREL_SECTIONS_DIR}/tavrela.jpg ${TAVREL_SECTIONS_DIR}/tavrelb.jpg
  COMMENT "Packing the setup program")
add_custom_target(setup ALL DEPENDS ${TAVREL_SETUP})

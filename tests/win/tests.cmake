# The tests of the Windows build, run under Wine through the emulator the
# build script sets (tests/win/wine-run.sh).
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The core's tests, the same sources as on Linux. Cases that need POSIX file
# behaviour (modes, read-only folders, a file-size limit) are Linux's only;
# so is the xscreensaver configuration, which runs /bin/sh.
set(TAVREL_WIN_CORE_TESTS test_captiontables test_controlhit test_design test_desktopentry test_idleagent test_inifile test_inttext test_layout test_mode test_startupplan test_monitors
                          test_positionstore test_saverinstall test_savercontroller test_saverstate test_sectionmodel test_settings
                          test_setupcontroller)
foreach(name ${TAVREL_WIN_CORE_TESTS})
  add_executable(core_${name} ${TAVREL_ROOT}/tests/core/${name}.cpp)
  target_link_libraries(core_${name} PRIVATE tavrel_core tavrel_winfiles tavrel_texts GTest::gtest_main)
  target_include_directories(core_${name} PRIVATE ${TAVREL_ROOT}/tests)
  set_target_properties(core_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME core.${name} COMMAND core_${name})
endforeach()

# Windows' own file behaviour, through the INI files that use it.
add_executable(win_test_winfiles ${TAVREL_ROOT}/tests/win/test_winfiles.cpp)
target_include_directories(win_test_winfiles PRIVATE ${TAVREL_ROOT}/tests)
target_link_libraries(win_test_winfiles PRIVATE tavrel_core tavrel_winfiles GTest::gtest_main)
set_target_properties(win_test_winfiles PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME win.test_winfiles COMMAND win_test_winfiles)

# End to end: the real Tavrel.scr under Xvfb, openbox and Wine, with two
# helper programs of its own (a preview host in another process, a shell-link
# reader).
if(TARGET Tavrel)
  add_executable(win_hostwindow ${TAVREL_ROOT}/tests/win/hostwindow.cpp)
  set_target_properties(win_hostwindow PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_executable(win_lnkinfo ${TAVREL_ROOT}/tests/win/lnkinfo.cpp)
  target_link_libraries(win_lnkinfo PRIVATE tavrel_win32)
  set_target_properties(win_lnkinfo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_executable(win_previewinprocess ${TAVREL_ROOT}/tests/win/previewinprocess.cpp ${TAVREL_WIN_RESOURCES})
  target_link_libraries(win_previewinprocess PRIVATE tavrel_winui)
  set_target_properties(win_previewinprocess PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  find_program(PYTHON3 python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  add_test(NAME win.e2e COMMAND ${PYTHON3} -m unittest -v test_windows
           WORKING_DIRECTORY ${TAVREL_ROOT}/tests/win/e2e)
  set_tests_properties(win.e2e PROPERTIES
    ENVIRONMENT "TAVREL_WIN_BIN=${TAVREL_OUT};TAVREL_WIN_TEST_BIN=${CMAKE_BINARY_DIR}/tests;TAVREL_LINUX_BIN=${TAVREL_SECTIONS_DIR}"
    TIMEOUT 900)
  # The setup program and its uninstaller (packaging/windows/installer.cmake).
  if(TARGET setup)
    add_test(NAME win.installer COMMAND ${PYTHON3} -m unittest -v test_installer
             WORKING_DIRECTORY ${TAVREL_ROOT}/tests/win/e2e)
    set_tests_properties(win.installer PROPERTIES
      ENVIRONMENT "TAVREL_WIN_BIN=${TAVREL_OUT};TAVREL_WIN_SETUP=${TAVREL_SETUP}"
      TIMEOUT 600)
  endif()
endif()

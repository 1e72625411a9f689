# The tests of the Windows build, run under Wine through the emulator the
# build script sets (tests/win/wine-run.sh).
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The core's tests, the same sources as on Linux. The ones that need POSIX file
# behaviour (symlinks, modes, read-only folders) skip those cases on Windows.
set(TAVREL_WIN_CORE_TESTS test_captiontables test_desktopentry test_inttext test_layout test_mode test_saverstate test_sectionmodel)
foreach(name ${TAVREL_WIN_CORE_TESTS})
  add_executable(core_${name} ${TAVREL_ROOT}/tests/core/${name}.cpp)
  target_link_libraries(core_${name} PRIVATE tavrel_core tavrel_texts GTest::gtest_main)
  set_target_properties(core_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME core.${name} COMMAND core_${name})
endforeach()

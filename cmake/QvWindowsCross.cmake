# What a cross build for Windows (cmake/mingw-w64-x86_64.cmake) needs beside
# the compiler: GoogleTest built from Debian's sources for the target, the
# host's header-only libraries, and wine64 to run the test programs.

# GoogleTest from the sources of Debian's googletest package.
set(QV_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
if(NOT EXISTS ${QV_GOOGLETEST_SOURCES}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${QV_GOOGLETEST_SOURCES} (Debian package googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${QV_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# (GoogleTest's own CMake files name them GTest::gtest and GTest::gtest_main.)

# Header-only libraries are the same for every target: the host's headers,
# seen through a folder that holds nothing else (the host's /usr/include
# must not be searched by the cross compiler).
function(qv_host_header_library target header)
  find_path(dir ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT dir)
    message(FATAL_ERROR "${header} not found on the host")
  endif()
  string(REGEX REPLACE "/.*" "" top ${header})
  set(view ${CMAKE_BINARY_DIR}/host-headers/${target})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${dir}/${top} ${view}/${top} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${view})
  unset(dir CACHE)
endfunction()
qv_host_header_library(nlohmann_json::nlohmann_json nlohmann/json.hpp)

# Test programs run under wine64, in a Wine prefix of this build's own,
# made on first use.
find_program(QV_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(QV_WINESERVER wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(QV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
# Test lists are read when ctest runs, not while building; under Wine a
# test program takes seconds to list its tests (GoogleTest's own limit is
# 5), so every list may take two minutes.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
function(gtest_discover_tests target)
  _gtest_discover_tests(${target} ${ARGN} DISCOVERY_TIMEOUT 120)
endfunction()

# Host paths compiled into test programs (data folders, programs they start)
# are seen by Windows programs under Wine's drive Z:.
set(QV_HOST_PATH_PREFIX "Z:")

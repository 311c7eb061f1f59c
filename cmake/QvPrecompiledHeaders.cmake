# Precompiled headers. GoogleTest's header costs about two seconds of every
# test file's compile, as much as the rest of many a test; Qt's Widgets
# headers cost as much in every window file. Each set is parsed once per
# build into a precompiled header that its targets share:
#   - the test programs (everything linking GoogleTest, no Qt): GoogleTest
#     and the standard headers the tests use;
#   - everything linking Qt: the Qt headers the windows and their tests use.
# The compiler takes a precompiled header only from a compile with the same
# options (code generation, sanitizers, -fPIC); -Winvalid-pch turns a header
# it refuses into an error, so a mismatch never passes as a silent slowdown.
# Off by default: GCC 12 loses the system-header mark of headers it reads
# from a precompiled header, so its known false -Warray-bounds findings in
# std::string (char_traits.h, at -O2) become errors under QV_WERROR in
# tallyscript_window.cpp and case_fold_table_test.cpp. At -O1 they do not
# come: scripts/test turns them on in its sanitizer build.
option(QV_PRECOMPILED_HEADERS "Share precompiled GoogleTest and Qt headers among the targets using them" OFF)

set(QV_PCH_TEST_HEADERS
  <gtest/gtest.h>
  <algorithm> <cstdint> <filesystem> <fstream> <functional> <map> <memory> <optional>
  <set> <sstream> <string> <string_view> <vector>)
set(QV_PCH_QT_HEADERS
  <QApplication> <QDialog> <QLabel> <QListWidget> <QPushButton> <QString> <QTimer> <QWidget>
  <algorithm> <functional> <memory> <optional> <string> <string_view> <vector>)

# Whether target compiles with the usage requirements of a library whose
# name matches regex (links it, or a library passing it on); the answer goes
# to out. Links for linking only ($<LINK_ONLY:...>) bring no compile options
# and do not count.
function(qv_compiles_with target regex out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(seen "")
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR current MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "${regex}")
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND queue ${interface})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every buildsystem target defined in dir and the folders below it.
function(qv_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qv_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A target that only carries a precompiled header for others to reuse.
function(qv_pch_owner name headers)
  set(source ${CMAKE_BINARY_DIR}/qv-pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Carries the precompiled header ${name}.\n")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${headers})
  target_compile_options(${name} PRIVATE -Winvalid-pch)
endfunction()

# The precompiled header owned by `name`, parsed with `library`'s usage
# requirements, reused by each of `targets` (none: no owner either).
function(qv_pch_shared name headers library targets)
  if(NOT targets)
    return()
  endif()
  qv_pch_owner(${name} "${headers}" ${library})
  foreach(target ${targets})
    target_precompile_headers(${target} REUSE_FROM ${name})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endforeach()
endfunction()

# Gives every compiled C++ target of the project the precompiled header of
# its kind. Called once, after every folder is added.
function(qv_share_precompiled_headers)
  if(NOT QV_PRECOMPILED_HEADERS)
    return()
  endif()
  qv_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(gtest_regex "^(GTest::gtest|GTest::gtest_main|GTest::GTest|GTest::Main|gtest|gtest_main)$")
  set(qt_regex "^Qt6::(Core|Gui|Widgets)$")
  set(test_targets "")
  set(qt_targets "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources MATCHES "\\.cpp")
      continue()
    endif()
    # GoogleTest's own libraries (built from source in the Windows build).
    if(target MATCHES "^(gtest|gtest_main|gmock|gmock_main)$")
      continue()
    endif()
    qv_compiles_with(${target} "${qt_regex}" uses_qt)
    if(uses_qt)
      list(APPEND qt_targets ${target})
      continue()
    endif()
    qv_compiles_with(${target} "${gtest_regex}" uses_gtest)
    if(uses_gtest)
      list(APPEND test_targets ${target})
    endif()
  endforeach()
  message(VERBOSE "Precompiled test headers for: ${test_targets}")
  message(VERBOSE "Precompiled Qt headers for: ${qt_targets}")
  qv_pch_shared(qv_pch_tests "${QV_PCH_TEST_HEADERS}" GTest::gtest "${test_targets}")
  qv_pch_shared(qv_pch_qt "${QV_PCH_QT_HEADERS}" Qt6::Widgets "${qt_targets}")
endfunction()

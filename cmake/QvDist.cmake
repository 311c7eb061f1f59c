# <build>/dist is Shiftwell's own folder: the programs under the names the
# upgrade uses, the settings file and the files delivered beside Shiftwell.
set(QV_DIST_DIR ${CMAKE_BINARY_DIR}/dist CACHE INTERNAL "Shiftwell's folder in the build")
file(MAKE_DIRECTORY ${QV_DIST_DIR})

# qv_dist_program(<target> [NAME <file name>]): place a program in dist/.
function(qv_dist_program target)
  cmake_parse_arguments(ARG "" "NAME" "" ${ARGN})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_DIST_DIR})
  if(ARG_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_NAME})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_DIST_TARGETS ${target})
endfunction()

# qv_dist_file(<source file> [NAME <file name>]): copy a delivered file into dist/.
function(qv_dist_file source)
  cmake_parse_arguments(ARG "" "NAME" "" ${ARGN})
  get_filename_component(abs ${source} ABSOLUTE)
  if(ARG_NAME)
    set(name ${ARG_NAME})
  else()
    get_filename_component(name ${source} NAME)
  endif()
  add_custom_command(OUTPUT ${QV_DIST_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${abs} ${QV_DIST_DIR}/${name}
                     DEPENDS ${abs} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QV_DIST_FILES ${QV_DIST_DIR}/${name})
endfunction()

# One target that stands for the whole dist folder; tests that run programs depend on it.
function(qv_dist_finish)
  get_property(files GLOBAL PROPERTY QV_DIST_FILES)
  get_property(targets GLOBAL PROPERTY QV_DIST_TARGETS)
  add_custom_target(dist ALL DEPENDS ${files})
  if(targets)
    add_dependencies(dist ${targets})
  endif()
endfunction()

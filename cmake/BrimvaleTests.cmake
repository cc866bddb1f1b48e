# Test helpers.

# brimvale_add_gtest(<label> <source> LIBS <libs...> [QT])
# One test executable and one CTest test for <source>. QT: the executable
# gets a main() that creates a QApplication on the offscreen platform
# (screens tests); otherwise GTest's own main.
function(brimvale_add_gtest label src)
  cmake_parse_arguments(A "QT" "" "LIBS" ${ARGN})
  get_filename_component(_name "${src}" NAME_WE)
  set(_tgt "${label}_${_name}")
  add_executable(${_tgt} "${src}")
  target_link_libraries(${_tgt} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  if(A_QT)
    target_link_libraries(${_tgt} PRIVATE brimvale_qtgtest_main)
  else()
    target_link_libraries(${_tgt} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${_tgt} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/${label}")
  add_test(NAME ${_tgt} COMMAND ${_tgt})
  set_tests_properties(${_tgt} PROPERTIES LABELS "${label}" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BRIMVALE_SOURCE_DIR=${CMAKE_SOURCE_DIR};BRIMVALE_PROGRAM_DIR=${BRIMVALE_PROGRAM_DIR}")
endfunction()

# brimvale_add_gtests(LABEL <label> DIR <dir> LIBS <libs...> [QT])
# Every test_*.cpp in <dir> becomes one test, all linked alike (the screens
# tests, which drive the whole program's screens).
function(brimvale_add_gtests)
  cmake_parse_arguments(A "QT" "LABEL;DIR" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${A_DIR}/test_*.cpp")
  set(_qt)
  if(A_QT)
    set(_qt QT)
  endif()
  foreach(_src IN LISTS _srcs)
    brimvale_add_gtest(${A_LABEL} "${_src}" LIBS ${A_LIBS} ${_qt})
  endforeach()
endfunction()

# brimvale_library(<name> SOURCES <files...> LIBS <libs...>)
# A static library of the listed sources (relative to the current folder).
# Sources are listed, never globbed: see brimvale_check_sources_listed.
function(brimvale_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# brimvale_check_sources_listed()
# Called at the end of a source folder's CMakeLists.txt: a .cpp file of the
# folder that no target of the folder lists is an error, so a new file is
# either built or refused, never silently left out.
function(brimvale_check_sources_listed)
  file(GLOB _present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  get_property(_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  set(_listed)
  foreach(_t IN LISTS _targets)
    get_target_property(_s ${_t} SOURCES)
    if(_s)
      list(APPEND _listed ${_s})
    endif()
  endforeach()
  foreach(_f IN LISTS _present)
    if(NOT _f IN_LIST _listed AND NOT "${CMAKE_CURRENT_SOURCE_DIR}/${_f}" IN_LIST _listed)
      message(SEND_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${_f} is in no target: list it in this folder's CMakeLists.txt")
    endif()
  endforeach()
endfunction()

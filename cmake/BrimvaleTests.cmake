# Test helpers. Every test_*.cpp in a test folder becomes one executable and
# one CTest test, so adding a test file never means editing a shared list.

# brimvale_add_gtests(LABEL <label> DIR <dir> LIBS <libs...> [QT])
# QT: the executable gets a main() that creates a QApplication on the
# offscreen platform (screens tests); otherwise GTest's own main.
function(brimvale_add_gtests)
  cmake_parse_arguments(A "QT" "LABEL;DIR" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${A_DIR}/test_*.cpp")
  foreach(_src IN LISTS _srcs)
    get_filename_component(_name "${_src}" NAME_WE)
    set(_tgt "${A_LABEL}_${_name}")
    add_executable(${_tgt} "${_src}")
    target_link_libraries(${_tgt} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock brimvale_testsupport)
    if(A_QT)
      target_link_libraries(${_tgt} PRIVATE brimvale_qtgtest_main)
    else()
      target_link_libraries(${_tgt} PRIVATE GTest::gtest_main)
    endif()
    set_target_properties(${_tgt} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/${A_LABEL}")
    add_test(NAME ${_tgt} COMMAND ${_tgt})
    set_tests_properties(${_tgt} PROPERTIES LABELS "${A_LABEL}" TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BRIMVALE_SOURCE_DIR=${CMAKE_SOURCE_DIR};BRIMVALE_PROGRAM_DIR=${BRIMVALE_PROGRAM_DIR}")
  endforeach()
endfunction()

# brimvale_glob_library(<name> <glob...> LIBS <libs...>)
# A static library of the sources matching the globs (relative to the
# current folder), or an interface library while there are none yet.
function(brimvale_glob_library name)
  cmake_parse_arguments(A "" "" "GLOBS;LIBS" ${ARGN})
  set(_srcs)
  foreach(_g IN LISTS A_GLOBS)
    file(GLOB _m CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${_g}")
    list(APPEND _srcs ${_m})
  endforeach()
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
  endif()
endfunction()

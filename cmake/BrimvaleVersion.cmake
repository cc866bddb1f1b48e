# The package version: <project version>.<number of commits>, so that every
# commit makes a version that sorts after the one before it. A tree with
# changes not yet committed adds "+d<UTC time of its newest changed file>",
# which sorts after the commit's own version and before the next commit's:
# a bank changed and rebuilt is always a newer package. Without git (a
# source tarball) the version is <project version>.0+nogit<UTC build time>.
#
#   cmake -DBRIMVALE_SOURCE_DIR=<dir> -DBRIMVALE_BASE_VERSION=0.1 -P BrimvaleVersion.cmake
# prints it; included, it gives brimvale_package_version().
include_guard(GLOBAL)

function(brimvale_package_version source_dir base out_var)
  find_program(_git git)
  set(_count "")
  if(_git)
    execute_process(COMMAND "${_git}" -C "${source_dir}" rev-list --count HEAD
                    OUTPUT_VARIABLE _count ERROR_QUIET RESULT_VARIABLE _rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT _rc EQUAL 0 OR NOT _count MATCHES "^[0-9]+$")
      set(_count "")
    endif()
  endif()
  if(_count STREQUAL "")
    string(TIMESTAMP _now "%Y%m%d%H%M%S" UTC)
    set(${out_var} "${base}.0+nogit${_now}" PARENT_SCOPE)
    return()
  endif()
  set(_version "${base}.${_count}")
  execute_process(COMMAND "${_git}" -C "${source_dir}" status --porcelain=v1 --untracked-files=all
                  OUTPUT_VARIABLE _status ERROR_QUIET RESULT_VARIABLE _rc)
  if(_rc EQUAL 0 AND NOT _status STREQUAL "")
    # Lines are "XY path" ("XY old -> new" for a rename); the newest file
    # still there dates the changes. A path git had to quote is skipped.
    string(REPLACE ";" "\\;" _status "${_status}")
    string(REPLACE "\n" ";" _entries "${_status}")
    set(_newest "")
    foreach(_e IN LISTS _entries)
      string(LENGTH "${_e}" _len)
      if(_len LESS 4)
        continue()
      endif()
      string(SUBSTRING "${_e}" 3 -1 _path)
      string(REGEX REPLACE "^.* -> " "" _path "${_path}")
      if(EXISTS "${source_dir}/${_path}" AND NOT IS_DIRECTORY "${source_dir}/${_path}")
        file(TIMESTAMP "${source_dir}/${_path}" _t "%Y%m%d%H%M%S" UTC)
        if(_t STRGREATER _newest)
          set(_newest "${_t}")
        endif()
      endif()
    endforeach()
    if(_newest STREQUAL "")
      # Only deletions: the time of this build stands for them.
      string(TIMESTAMP _newest "%Y%m%d%H%M%S" UTC)
    endif()
    string(APPEND _version "+d${_newest}")
  endif()
  set(${out_var} "${_version}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  brimvale_package_version("${BRIMVALE_SOURCE_DIR}" "${BRIMVALE_BASE_VERSION}" _v)
  message("${_v}")
endif()

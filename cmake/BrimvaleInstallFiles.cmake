# Install-time part of BrimvalePackage.cmake: writes and installs the files
# that name installed paths, for the prefix being installed to now
# (CMAKE_INSTALL_PREFIX here is the prefix of this installation; file(INSTALL)
# adds DESTDIR itself, as cpack's staging uses it).
set(_prefix "${CMAKE_INSTALL_PREFIX}")
set(BRIMVALE_PROGRAM_INSTALL_DIR "${_prefix}/lib/brimvale")
set(BRIMVALE_SESSION_DIR "${_prefix}/libexec/brimvale")
file(RELATIVE_PATH BRIMVALE_SESSION_TRAINER "${BRIMVALE_SESSION_DIR}" "${BRIMVALE_PROGRAM_INSTALL_DIR}/brimvale")

set(_src "${BRIMVALE_SOURCE_DIR}/data")
get_filename_component(BRIMVALE_LOCAL_BANK_DIR "${BRIMVALE_LOCAL_BANK}" DIRECTORY)
# cpack has worked the version out already (BrimvalePackageVersion.cmake);
# a plain install works it out here.
if(DEFINED ENV{BRIMVALE_PACKAGE_VERSION})
  set(BRIMVALE_VERSION "$ENV{BRIMVALE_PACKAGE_VERSION}")
else()
  include("${BRIMVALE_SOURCE_DIR}/cmake/BrimvaleVersion.cmake")
  brimvale_package_version("${BRIMVALE_SOURCE_DIR}" "${BRIMVALE_BASE_VERSION}" BRIMVALE_VERSION)
endif()
# One folder per destination: cpack and a plain install may run at once.
string(MD5 _dest_hash "$ENV{DESTDIR}${_prefix}")
set(_gen "${BRIMVALE_GEN_DIR}/${_dest_hash}")
file(MAKE_DIRECTORY "${_gen}")

# The session's watchdog looks as often as the program beats: the period
# is the program's own (kHeartbeatIntervalMs), read from its header.
file(STRINGS "${BRIMVALE_SOURCE_DIR}/src/platform/heartbeat.h" _beat REGEX "kHeartbeatIntervalMs = [0-9]+")
if(NOT _beat MATCHES "kHeartbeatIntervalMs = ([0-9]+)")
  message(FATAL_ERROR "no kHeartbeatIntervalMs in src/platform/heartbeat.h")
endif()
math(EXPR BRIMVALE_HEARTBEAT_SECONDS "(${CMAKE_MATCH_1} + 999) / 1000")

# The version installed, beside the trainer: the session script reads it
# before each start and logs when an upgrade changed it.
file(WRITE "${_gen}/version" "${BRIMVALE_VERSION}\n")
file(INSTALL DESTINATION "${BRIMVALE_PROGRAM_INSTALL_DIR}" TYPE FILE FILES "${_gen}/version")

configure_file("${_src}/session/brimvale-session.in" "${_gen}/brimvale-session" @ONLY)
file(INSTALL DESTINATION "${BRIMVALE_SESSION_DIR}" TYPE PROGRAM FILES "${_gen}/brimvale-session")

configure_file("${_src}/session/brimvale-kiosk.desktop.in" "${_gen}/brimvale-kiosk.desktop" @ONLY)
file(INSTALL DESTINATION "${_prefix}/share/xsessions" TYPE FILE FILES "${_gen}/brimvale-kiosk.desktop")
configure_file("${_src}/session/brimvale-kiosk-wayland.desktop.in" "${_gen}/brimvale-kiosk-wayland.desktop" @ONLY)
file(INSTALL DESTINATION "${_prefix}/share/wayland-sessions" TYPE FILE FILES "${_gen}/brimvale-kiosk-wayland.desktop")

# Both programs on the PATH, as links into the program folder (the program
# looks for its data beside the file it really is).
foreach(_p brimvale soundsetup)
  set(_link "$ENV{DESTDIR}${_prefix}/bin/${_p}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${_prefix}/bin")
  file(RELATIVE_PATH _target "${_prefix}/bin" "${BRIMVALE_PROGRAM_INSTALL_DIR}/${_p}")
  file(CREATE_LINK "${_target}" "${_link}" SYMBOLIC)
  message(STATUS "Installing: ${_link} -> ${_target}")
endforeach()

# Documentation: manual pages and changelog compressed as Debian expects
# (gzip -9n: no name or time stamp, so the same input gives the same file).
function(_brimvale_gzip in out)
  execute_process(COMMAND gzip -9n -c "${in}" OUTPUT_FILE "${out}" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${in}")
  endif()
endfunction()
foreach(_m brimvale soundsetup brimvale-bankbuild brimvale-results)
  configure_file("${_src}/package/${_m}.1.in" "${_gen}/${_m}.1" @ONLY)
  _brimvale_gzip("${_gen}/${_m}.1" "${_gen}/${_m}.1.gz")
  file(INSTALL DESTINATION "${_prefix}/share/man/man1" TYPE FILE FILES "${_gen}/${_m}.1.gz")
endforeach()
configure_file("${_src}/package/changelog.in" "${_gen}/changelog" @ONLY)
_brimvale_gzip("${_gen}/changelog" "${_gen}/changelog.gz")
configure_file("${_src}/package/copyright.in" "${_gen}/copyright" @ONLY)
file(INSTALL DESTINATION "${_prefix}/share/doc/brimvale" TYPE FILE FILES "${_gen}/copyright" "${_gen}/changelog.gz")

# Installation and the Debian package.
#
#   cmake --install build/release --prefix /usr/local
#   cpack --preset release            (build/release/package/brimvale_*.deb)
#
# Under the prefix:
#   lib/brimvale/             the program folder as one unit: brimvale,
#                             soundsetup, Tickets.dbs, FORM.A/ ... FORM.D/
#                             and FORM.D@<f>x/ (dense monitors)
#                             (the program finds its bank and layouts beside
#                             its own executable)
#   bin/brimvale, bin/soundsetup        links into the program folder
#   bin/brimvale-bankbuild    the question-bank builder, for a school's own
#                             bank (taken from BRIMVALE_LOCAL_BANK)
#   lib/udev/rules.d/         the PC speaker for the audio group and the
#                             seat's user
#   libexec/brimvale/         the kiosk session scripts
#   share/applications/       menu entries of the trainer and of soundsetup
#   share/xsessions/, share/wayland-sessions/   the kiosk sessions
#   share/icons/hicolor/scalable/apps/brimvale.svg
#   share/man/man1/, share/doc/brimvale/ (with the teachers' guide and the
#                             shipped questions as an example)
# Files that name installed paths (the session entries, the manual pages)
# are written at install time, so that they name the prefix actually
# installed to (cpack installs to /usr, a plain `cmake --install` to
# CMAKE_INSTALL_PREFIX or --prefix).
include_guard(GLOBAL)

set(BRIMVALE_PACKAGE_MAINTAINER "Brimvale maintainers <maintainers@users.noreply.c-seed-64b1f92d.example>"
    CACHE STRING "Maintainer field of the Debian package")
# The session script restarts a trainer that ended abnormally at most this
# many times in a row; a run of this many seconds or more ends a row.
set(BRIMVALE_SESSION_RESTARTS 5 CACHE STRING "Restarts in a row the kiosk session allows")
set(BRIMVALE_SESSION_STEADY 60 CACHE STRING "Seconds of running after which a trainer's end no longer counts as a failed start")
set(BRIMVALE_SESSION_REST 10 CACHE STRING "Seconds the kiosk session rests after a row of failed starts before it tries again")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_program_dest lib/brimvale)
install(TARGETS brimvale soundsetup RUNTIME DESTINATION ${_program_dest})
# The teacher's command goes on the path.
install(TARGETS brimvale-results RUNTIME DESTINATION bin)
# The builder under a name of its own on the PATH (stripped below).
install(PROGRAMS $<TARGET_FILE:bankbuild> DESTINATION bin RENAME brimvale-bankbuild)
# A stripped install (the package's) also drops the sections the programs
# do not need at run time, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(_f \"${_program_dest}/brimvale\" \"${_program_dest}/soundsetup\" bin/brimvale-bankbuild bin/brimvale-results)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${_f}\" RESULT_VARIABLE _rc)
      if(NOT _rc EQUAL 0)
        message(FATAL_ERROR \"strip failed on \${_f}\")
      endif()
    endforeach()
  endif()
")
# Everything else the build put into the program folder (the bank, the
# layout folders, and whatever data is added there later).
install(DIRECTORY "${BRIMVALE_PROGRAM_DIR}/" DESTINATION ${_program_dest}
        USE_SOURCE_PERMISSIONS
        PATTERN "brimvale" EXCLUDE
        PATTERN "soundsetup" EXCLUDE
        PATTERN "brimvale-results" EXCLUDE)

install(FILES data/desktop/brimvale.desktop data/desktop/brimvale-soundsetup.desktop
        DESTINATION share/applications)
install(FILES data/desktop/brimvale.svg DESTINATION share/icons/hicolor/scalable/apps)
install(PROGRAMS data/session/brimvale-wayland-session DESTINATION libexec/brimvale)
install(FILES data/package/70-brimvale-pcspkr.rules DESTINATION lib/udev/rules.d)
install(FILES data/questions/README.md DESTINATION share/doc/brimvale RENAME teachers-guide.md)
install(FILES data/questions/tickets.json data/package/rsyslog-seat.conf data/package/rsyslog-teacher.conf
  DESTINATION share/doc/brimvale/examples)

install(CODE "
  set(BRIMVALE_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(BRIMVALE_GEN_DIR \"${CMAKE_BINARY_DIR}/install-gen\")
  set(BRIMVALE_BASE_VERSION \"${PROJECT_VERSION}\")
  set(BRIMVALE_LOCAL_BANK \"${BRIMVALE_LOCAL_BANK}\")
  set(BRIMVALE_PACKAGE_MAINTAINER \"${BRIMVALE_PACKAGE_MAINTAINER}\")
  set(BRIMVALE_SESSION_RESTARTS \"${BRIMVALE_SESSION_RESTARTS}\")
  set(BRIMVALE_SESSION_STEADY \"${BRIMVALE_SESSION_STEADY}\")
  set(BRIMVALE_SESSION_REST \"${BRIMVALE_SESSION_REST}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/BrimvaleInstallFiles.cmake\")
")

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brimvale)
# The version is worked out when the package is made, not configured: see
# BrimvaleVersion.cmake.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_BRIMVALE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_BRIMVALE_BASE_VERSION "${PROJECT_VERSION}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/BrimvalePackageVersion.cmake")
# The set-up questions: their English templates merged with the
# translations (po-debconf), made when the build is configured.
set(_debconf "${PROJECT_SOURCE_DIR}/data/package/debconf")
set(_templates "${CMAKE_BINARY_DIR}/debconf/templates")
file(GLOB _debconf_po CONFIGURE_DEPENDS "${_debconf}/po/*.po")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_debconf}/templates" ${_debconf_po})
find_program(BRIMVALE_PO2DEBCONF po2debconf)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/debconf")
if(BRIMVALE_PO2DEBCONF)
  execute_process(COMMAND "${BRIMVALE_PO2DEBCONF}" --podir "${_debconf}/po" -o "${_templates}" "${_debconf}/templates"
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "po2debconf failed on ${_debconf}/templates")
  endif()
else()
  # Without po-debconf (scripts/install-deps.sh installs it) the questions
  # are asked in English only.
  message(WARNING "po2debconf not found: the package's questions will be in English only")
  file(READ "${_debconf}/templates" _t)
  string(REGEX REPLACE "(^|\n)_+([A-Za-z])" "\\1\\2" _t "${_t}")
  file(WRITE "${_templates}" "${_t}")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/data/package/postinst"
    "${PROJECT_SOURCE_DIR}/data/package/postrm" "${_debconf}/config" "${_templates}")
set(CPACK_PACKAGE_VENDOR Tarvonel)
set(CPACK_PACKAGE_CONTACT "${BRIMVALE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "full-screen exam trainer on the traffic rules for cyclists
Brimvale shows exam tickets of ten questions on the traffic rules that
apply to cyclists, each with a picture and up to five answer variants,
against a 15-minute clock, judges every answer at once and ends with a
results screen. The interface is in Russian.
.
It runs as a kiosk: one window over the whole monitor, system keys held,
the pointer hidden, left only through its own quit confirmation. The
package offers two kiosk sessions at the login screen, one for X11 with the
trainer as the only program, and one for Wayland inside the cage kiosk
compositor; both start the trainer again after a crash and end when it is
left. The small program soundsetup chooses how the trainer sounds.")
# Libraries from the binaries (dpkg-shlibdeps); the text face the screens
# are drawn in; cage and XWayland for the Wayland session; for reading
# aloud, Qt's speech-dispatcher plugin, speech-dispatcher and its
# espeak-ng module with the Russian voice (each its own process: nothing
# of them is linked into the programs). A seat without them runs as
# without reading aloud.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, debconf (>= 0.5) | debconf-2.0, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "cage, xwayland, qt6-speech-speechd-plugin, speech-dispatcher, speech-dispatcher-espeak-ng, espeak-ng")
include(CPack)

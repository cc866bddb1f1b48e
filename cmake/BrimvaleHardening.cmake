# The distribution's hardening for every program the build makes: what
# `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives on Debian
# (stack protector, _FORTIFY_SOURCE, format checks, PIE, full RELRO with
# BIND_NOW) and the two that newer dpkg adds to it (stack clash protection,
# control-flow protection), set here so that the release preset, a plain
# `cmake` and the package all build alike, with or without dpkg-dev.
#
# Off for the sanitizer and fuzz builds, whose run-time libraries bring
# their own checks (and _FORTIFY_SOURCE hides calls from them).
include_guard(GLOBAL)
include(CheckPIESupported)
include(CheckCXXCompilerFlag)

if(BRIMVALE_SANITIZE OR BRIMVALE_FUZZ)
  set(_brimvale_hardening_default OFF)
else()
  set(_brimvale_hardening_default ON)
endif()
option(BRIMVALE_HARDENING "Build with the distribution's hardening flags" ${_brimvale_hardening_default})

if(BRIMVALE_HARDENING)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(_flags -fstack-protector-strong -Wformat -Werror=format-security)
  foreach(_f -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "BRIMVALE_HAS${_f}" _var)
    check_cxx_compiler_flag(${_f} ${_var})
    if(${_var})
      list(APPEND _flags ${_f})
    endif()
  endforeach()
  add_compile_options(${_flags})
  # _FORTIFY_SOURCE needs the optimiser; a debug build would only warn.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

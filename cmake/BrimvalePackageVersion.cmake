# Read by cpack before it installs and packs (CPACK_PROJECT_CONFIG_FILE):
# the package's version from the source tree as it is now, handed to the
# install step (changelog, manual pages) through the environment so that
# both name the same version.
include("${CPACK_BRIMVALE_SOURCE_DIR}/cmake/BrimvaleVersion.cmake")
brimvale_package_version("${CPACK_BRIMVALE_SOURCE_DIR}" "${CPACK_BRIMVALE_BASE_VERSION}"
                         _brimvale_version)
set(CPACK_PACKAGE_VERSION "${_brimvale_version}")
set(CPACK_DEBIAN_PACKAGE_VERSION "${_brimvale_version}")
set(ENV{BRIMVALE_PACKAGE_VERSION} "${_brimvale_version}")

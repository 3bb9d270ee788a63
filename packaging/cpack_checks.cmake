# Read by cpack before it builds a package: a Debian package needs a real
# maintainer and a changelog entry for its version.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
    message(FATAL_ERROR "The Debian package needs a maintainer: configure the build with "
                        "-DOBRAVIK_MAINTAINER=\"Full Name <address>\" (or set DEBEMAIL) and build it again")
  endif()
  if(NOT CPACK_OBRAVIK_CHANGELOG_VERSION STREQUAL CPACK_PACKAGE_VERSION)
    message(FATAL_ERROR "packaging/changelog has no entry for version ${CPACK_PACKAGE_VERSION} "
                        "(its newest is '${CPACK_OBRAVIK_CHANGELOG_VERSION}'): add one")
  endif()
endif()

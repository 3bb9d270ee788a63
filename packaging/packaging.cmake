# Install layout and the Debian package.
#
#   lib/obravik/          the program, OBRAVIK.HLP and the driver files, together
#                         (installed by the top CMakeLists.txt)
#   bin/obravik           a launcher that runs lib/obravik/obravik
#   share/man/man1/       the manual page
#   share/applications/   the desktop entry of the window
#
# `cpack -G DEB` in the build directory builds the Debian package.

# The launcher finds the program relative to itself, so an install moved
# with --prefix or DESTDIR still works.
file(RELATIVE_PATH OBRAVIK_LAUNCHER_RELATIVE
  /root/${CMAKE_INSTALL_BINDIR} /root/${OBRAVIK_LIBEXEC_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/obravik.sh.in ${CMAKE_BINARY_DIR}/packaging/obravik @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/obravik DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page, compressed as Debian keeps them.
find_program(OBRAVIK_GZIP gzip)
if(OBRAVIK_GZIP)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/obravik.1.gz
    COMMAND ${OBRAVIK_GZIP} -9nc ${CMAKE_CURRENT_LIST_DIR}/obravik.1 > ${CMAKE_BINARY_DIR}/packaging/obravik.1.gz
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/obravik.1
    VERBATIM)
  add_custom_target(obravik_man ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/obravik.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/obravik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/obravik.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/obravik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Debian package.
set(CPACK_PACKAGE_NAME obravik)
set(CPACK_PACKAGE_VENDOR "OBRAVIK")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "OBRAVIK maintainers <obravik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "stability regions of two-stage explicit Runge-Kutta methods")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "OBRAVIK draws the region of absolute stability |1 + z + P z^2| <= 1 of the
one-parameter family of two-stage explicit Runge-Kutta methods for a
parameter P that you enter, lists its stable real intervals and largest
ordinate, and prints the picture on a dot-matrix printer.  It runs in a
window (SDL2), in a terminal, or headless for scripts; its screens are in
Polish.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "OBRAVIK maintainers <obravik@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)

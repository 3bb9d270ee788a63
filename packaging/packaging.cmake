# Install layout and the Debian package.
#
#   lib/obravik/          the program, its loadable modules, OBRAVIK.HLP and the
#                         driver files, together (installed by the top CMakeLists.txt)
#   bin/obravik           a relative symbolic link to lib/obravik/obravik
#   share/man/man1/       the manual page (share/man/LL/man1/ those of packaging/obravik.LL.1)
#   share/applications/   the desktop entry of the window
#   share/icons/hicolor/  its icon
#   share/doc/obravik/    copyright and changelog
#
# `cpack -G DEB` in the build directory builds the Debian package.

# The program finds its files from its own path (/proc/self/exe, where a
# link is followed), so a relative link starts it from bin without a shell,
# and an install moved with --prefix or DESTDIR still works.
file(RELATIVE_PATH OBRAVIK_LAUNCHER_RELATIVE
  /root/${CMAKE_INSTALL_BINDIR} /root/${OBRAVIK_LIBEXEC_DIR})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ${OBRAVIK_LAUNCHER_RELATIVE}/obravik ${CMAKE_BINARY_DIR}/packaging/obravik SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/obravik DESTINATION ${CMAKE_INSTALL_BINDIR})

# ---------------------------------------------------------------- maintainer
# The package's maintainer: OBRAVIK_MAINTAINER, else DEBEMAIL (and DEBFULLNAME)
# as Debian's tools read them, else the git identity of the source tree.
set(OBRAVIK_MAINTAINER "" CACHE STRING
  "Maintainer of the Debian package, as 'Full Name <address>' (default: DEBFULLNAME and DEBEMAIL, else git's user.name and user.email)")
set(obravik_contact_regex "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ .]+>$")

function(obravik_maintainer out)
  if(OBRAVIK_MAINTAINER)
    if(NOT OBRAVIK_MAINTAINER MATCHES "${obravik_contact_regex}")
      message(FATAL_ERROR "OBRAVIK_MAINTAINER is '${OBRAVIK_MAINTAINER}'; it must read "
                          "'Full Name <name@mail.domain>'")
    endif()
    set(${out} "${OBRAVIK_MAINTAINER}" PARENT_SCOPE)
    return()
  endif()
  set(candidates)
  if("$ENV{DEBEMAIL}" MATCHES "${obravik_contact_regex}")
    list(APPEND candidates "$ENV{DEBEMAIL}")
  elseif(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    list(APPEND candidates "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  endif()
  find_program(OBRAVIK_GIT git)
  if(OBRAVIK_GIT)
    execute_process(COMMAND ${OBRAVIK_GIT} -C ${CMAKE_SOURCE_DIR} config user.name
                    OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${OBRAVIK_GIT} -C ${CMAKE_SOURCE_DIR} config user.email
                    OUTPUT_VARIABLE mail OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(name AND mail)
      list(APPEND candidates "${name} <${mail}>")
    endif()
  endif()
  foreach(c IN LISTS candidates)
    if(c MATCHES "${obravik_contact_regex}")
      set(${out} "${c}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

obravik_maintainer(OBRAVIK_PACKAGE_MAINTAINER)
if(NOT OBRAVIK_PACKAGE_MAINTAINER)
  message(STATUS "No maintainer for the Debian package: configure with "
                 "-DOBRAVIK_MAINTAINER=\"Full Name <address>\" (or set DEBEMAIL) before cpack")
endif()

# ---------------------------------------------------------------- documents
# Debian keeps manual pages and changelogs compressed with gzip -9n.
find_program(OBRAVIK_GZIP gzip REQUIRED)
function(obravik_gzip source target)
  add_custom_command(
    OUTPUT ${target}
    COMMAND ${OBRAVIK_GZIP} -9nc ${source} > ${target}
    DEPENDS ${source}
    VERBATIM)
endfunction()

obravik_gzip(${CMAKE_CURRENT_LIST_DIR}/obravik.1 ${CMAKE_BINARY_DIR}/packaging/obravik.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/obravik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A translated page packaging/obravik.LL.1 goes to the manual of language LL.
file(GLOB obravik_translated_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/obravik.*.1)
set(obravik_pages ${CMAKE_BINARY_DIR}/packaging/obravik.1.gz)
foreach(page IN LISTS obravik_translated_pages)
  get_filename_component(page_name ${page} NAME)
  string(REGEX REPLACE "^obravik\\.(.+)\\.1$" "\\1" page_lang ${page_name})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/${page_lang})
  obravik_gzip(${page} ${CMAKE_BINARY_DIR}/packaging/${page_lang}/obravik.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${page_lang}/obravik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${page_lang}/man1)
  list(APPEND obravik_pages ${CMAKE_BINARY_DIR}/packaging/${page_lang}/obravik.1.gz)
endforeach()

# The changelog names the maintainer who builds the package; its newest entry
# must be this version.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog obravik_changelog_head LIMIT_COUNT 1)
if(obravik_changelog_head MATCHES "^obravik \\(([^)]+)\\)")
  set(OBRAVIK_CHANGELOG_VERSION ${CMAKE_MATCH_1})
else()
  set(OBRAVIK_CHANGELOG_VERSION "")
endif()
if(NOT OBRAVIK_CHANGELOG_VERSION STREQUAL PROJECT_VERSION)
  message(WARNING "packaging/changelog has no entry for version ${PROJECT_VERSION} "
                  "(its newest is '${OBRAVIK_CHANGELOG_VERSION}'); the Debian package is refused until it has")
endif()
set(OBRAVIK_MAINTAINER_FOR_CHANGELOG "${OBRAVIK_PACKAGE_MAINTAINER}")
if(NOT OBRAVIK_MAINTAINER_FOR_CHANGELOG)
  set(OBRAVIK_MAINTAINER_FOR_CHANGELOG "unknown <unknown@unknown.unknown>")
endif()
file(READ ${CMAKE_CURRENT_LIST_DIR}/changelog obravik_changelog)
string(REPLACE "@OBRAVIK_MAINTAINER@" "${OBRAVIK_MAINTAINER_FOR_CHANGELOG}" obravik_changelog "${obravik_changelog}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog CONTENT "${obravik_changelog}" @ONLY)
obravik_gzip(${CMAKE_BINARY_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

add_custom_target(obravik_documents ALL
  DEPENDS ${obravik_pages} ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---------------------------------------------------------------- desktop
install(FILES ${CMAKE_CURRENT_LIST_DIR}/obravik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/obravik.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/obravik-48.png RENAME obravik.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)

# ---------------------------------------------------------------- Debian package
set(CPACK_PACKAGE_NAME ${OBRAVIK_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "OBRAVIK")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${OBRAVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "stability regions of two-stage explicit Runge-Kutta methods")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "OBRAVIK draws the region of absolute stability |1 + z + P z^2| <= 1 of the
one-parameter family of two-stage explicit Runge-Kutta methods for a
parameter P that you enter, lists its stable real intervals and largest
ordinate, and prints the picture on a dot-matrix printer.  It runs in a
window (SDL2), in a terminal, or headless for scripts; its screens are in
Polish, the program's own language, or in English.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OBRAVIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads every ELF file of the package, the modules too, so the
# window's and the terminal pictures' libraries are dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX ${OBRAVIK_PACKAGE_PREFIX})
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
# Checked when cpack runs (packaging/cpack_checks.cmake).
set(CPACK_OBRAVIK_CHANGELOG_VERSION "${OBRAVIK_CHANGELOG_VERSION}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_checks.cmake)
# The modules are private to the program: no ldconfig in maintainer scripts.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/private_modules.cmake)
set(obravik_program_components Unspecified)
if(NOT OBRAVIK_FULL_TARGET STREQUAL "obravik")
  # The package holds the full executable alone, as lib/obravik/obravik:
  # Debian links libpng and zlib as shared libraries (lintian's
  # embedded-library), and the batch front end has them inside.  So the
  # package is everything but the component static_front, plus the full
  # executable under the program's name (the component package_program).
  list(APPEND obravik_program_components package_program)
endif()
if(OBRAVIK_PYTHON_MODULE)
  # A second binary package from the same cpack -G DEB: python3-obravik, the
  # Python module in /usr/lib/python3/dist-packages (the component
  # python_package) with its own copyright and changelog.
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-obravik COMPONENT python_package EXCLUDE_FROM_ALL)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  set(CPACK_COMPONENTS_ALL ${obravik_program_components} python_package)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS OFF)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ${OBRAVIK_PACKAGE_NAME})
  # Each package's description starts with its own synopsis (CPack would put
  # the one summary before both).
  set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-obravik)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The module is built for one version of Python (its file name says so).
  math(EXPR obravik_python_next "${Python_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${OBRAVIK_PYTHON_VERSION}~), python3 (<< ${Python_VERSION_MAJOR}.${obravik_python_next}), python3-numpy")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "stability regions of two-stage Runge-Kutta methods for Python
The Python module obravik computes what the program OBRAVIK shows, exactly:
the region of absolute stability |1 + z + P z^2| <= 1 of the two-stage
explicit Runge-Kutta methods with P = a*v (its shape, stable real intervals,
boundary arcs), the stable step sizes h for the eigenvalues of a matrix, and
figures as SVG, PDF or PNG; every real as numpy.longdouble.  It draws into
matplotlib axes and shows regions in Jupyter.")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
elseif(NOT OBRAVIK_FULL_TARGET STREQUAL "obravik")
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};package_program;/")
endif()
include(CPack)
if(OBRAVIK_PYTHON_MODULE)
  foreach(c IN LISTS obravik_program_components)
    cpack_add_component(${c} GROUP program)
  endforeach()
  cpack_add_component(python_package GROUP python)
  cpack_add_component_group(program)
  cpack_add_component_group(python)
endif()

# ---------------------------------------------------------------- test
# Builds the package, runs lintian on it and runs the program from it
# (skipped where lintian or dpkg-dev is missing, a failure under CI; label
# "package").  A package is built from an optimised tree, so the debug and
# sanitizer trees leave it out.
if(OBRAVIK_TESTS AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  enable_testing()
  add_test(NAME package
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-package.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
            "${OBRAVIK_PACKAGE_MAINTAINER}")
  set_tests_properties(package PROPERTIES LABELS package SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()

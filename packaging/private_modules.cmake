# Run by cpack after it has built the packages (CPACK_POST_BUILD_SCRIPTS).
# CPack's Debian generator takes every shared object under /usr/lib/NAME for
# a public library and gives the package maintainer scripts that call
# ldconfig.  The loadable modules in /usr/lib/obravik are the program's own
# (it opens them by path; nothing links them), so no ldconfig run is due:
# each package is unpacked and built again without those scripts.
find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  return()
endif()
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${DPKG_DEB} -R "${deb}" "${tree}" RESULT_VARIABLE st)
  if(NOT st EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
  endif()
  set(changed FALSE)
  foreach(script postinst postrm)
    set(f "${tree}/DEBIAN/${script}")
    if(EXISTS "${f}")
      file(READ "${f}" text)
      # What CPack writes: a shell header, set -e and ldconfig, nothing else.
      string(REGEX REPLACE "#!/bin/sh|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|ldconfig|fi|[ \t\r\n]" "" rest "${text}")
      if(rest STREQUAL "")
        file(REMOVE "${f}")
        set(changed TRUE)
      endif()
    endif()
  endforeach()
  if(changed)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz -b "${tree}" "${deb}"
                    RESULT_VARIABLE st OUTPUT_QUIET)
    if(NOT st EQUAL 0)
      message(FATAL_ERROR "dpkg-deb could not build ${deb} again")
    endif()
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()

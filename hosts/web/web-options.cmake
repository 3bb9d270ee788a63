# Compile and link options of the web build (Debian's emscripten), included
# from the top CMakeLists.txt before any target is made.
#
# - exceptions as JavaScript exceptions (-fexceptions; the WebAssembly ones
#   do not go through the ASYNCIFY pass): the run-time errors and the
#   program's end are exceptions;
# - the 128-bit real's fault flags kept in software: platform/fenv_web.h is
#   included first everywhere, and the link wraps the real operations
#   (platform/fpu_web.cpp);
# - printf with long double.
set(OBRAVIK_WEB_WRAPPED
  __addtf3 __subtf3 __multf3 __divtf3 __trunctfdf2 sqrtl expl logl powl fmal
  feclearexcept feraiseexcept fetestexcept fegetexceptflag fesetexceptflag)

# The fault checks read the flags after a computation: instcombine must not
# sink the computation past the check (past the invoke that ends its block,
# with JavaScript exceptions every call that may throw is one).
add_compile_options(-fexceptions "SHELL:-include ${CMAKE_SOURCE_DIR}/platform/fenv_web.h"
  "SHELL:-mllvm -instcombine-code-sinking=false")
add_link_options(-fexceptions -sPRINTF_LONG_DOUBLE=1 -sALLOW_MEMORY_GROWTH=1)
foreach(f IN LISTS OBRAVIK_WEB_WRAPPED)
  add_link_options("-Wl,--wrap=${f}")
endforeach()

# No libpng in the browser: the palette PNG is written with stored deflate
# blocks there (services/png_stored.cpp).
add_library(PkgConfig::PNG INTERFACE IMPORTED)

# GoogleTest built from Debian's sources (libgtest-dev ships them) for the
# unit tests, which run under node.
if(OBRAVIK_TESTS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# The unit tests of the web build: every test directory but those that run
# programs, terminals or windows; files that need such features are left out.
# The tests that read PNG files back need libpng; the page's own PNG writer
# is checked against libpng by the native tests/web.
# The command line's batch tasks are not in the page (their texts are those
# of the 80-bit real, digit for digit).
set(OBRAVIK_WEB_TEST_SKIP_DIRS e2e hosts printing batch)
set(OBRAVIK_WEB_TEST_SKIP_FILES
  graphics/png_test.cpp          # reads its pictures back with libpng
  gscreen/gscreen_test.cpp       # the same
  platform/dos_test.cpp          # file system, processes and a 64-bit long
  platform/outfile_test.cpp      # FIFOs, links and renames of the file system
  web/png_stored_test.cpp)       # libpng decodes what the page writes
# Single tests of the kept files that need the operating system: a FIFO, a
# directory root cannot write to, a printer command started as a process.
set(OBRAVIK_WEB_TEST_FILTER "-ClassifyFile.AFifoIsADeviceAndIsNeverOpened:\
Snapshots.NoDirectoryNoFilesAndAnUnwritableDirectoryDoesNotStopTheRun:\
PrinterReport.AFailedPrintoutThroughACommandIsNamedOnceWithItsReason")
function(obravik_web_test_sources name var)
  if(name IN_LIST OBRAVIK_WEB_TEST_SKIP_DIRS)
    set(${var} "" PARENT_SCOPE)
    return()
  endif()
  set(kept)
  foreach(f IN LISTS ${var})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${f})
    if(NOT rel IN_LIST OBRAVIK_WEB_TEST_SKIP_FILES)
      list(APPEND kept ${f})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# A unit test runs under node with the machine's file system (the data files
# and the test directories are where the native tests find them).
function(obravik_web_test target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)
endfunction()

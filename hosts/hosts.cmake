# Real hosts, each its own target (included from the top CMakeLists.txt).
#
#   obravik_host_sdl       the window host (SDL2), with the text font generated
#                          from the console font at build time
#   obravik_host_sdl_stub  in its place when SDL2 is missing: make_sdl_host says so
#   obravik_host_terminal  the terminal host (tones through SDL audio when built)
set(obravik_hosts_dir ${CMAKE_SOURCE_DIR}/hosts)
set(obravik_generated_dir ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${obravik_generated_dir})

if(SDL2_FOUND)
  # The 8x16 code page 437 font of the window, read from Debian's Terminus
  # console font (console-setup-linux) through its Unicode table.
  find_file(OBRAVIK_CONSOLE_FONT
    NAMES Uni2-Terminus16.psf.gz Uni3-Terminus16.psf.gz Uni1-Terminus16.psf.gz Lat15-Terminus16.psf.gz
    PATHS /usr/share/consolefonts /usr/share/kbd/consolefonts /usr/lib/kbd/consolefonts
    NO_DEFAULT_PATH)
  # Larger sets of the same face fill the few control-range glyphs it lacks.
  find_file(OBRAVIK_CONSOLE_FONT_EXTRA
    NAMES FullGreek-Terminus16.psf.gz FullCyrSlav-Terminus16.psf.gz Vietnamese-Terminus16.psf.gz
    PATHS /usr/share/consolefonts /usr/share/kbd/consolefonts /usr/lib/kbd/consolefonts
    NO_DEFAULT_PATH)
  set(obravik_fonts)
  foreach(f IN ITEMS ${OBRAVIK_CONSOLE_FONT} ${OBRAVIK_CONSOLE_FONT_EXTRA})
    if(f)
      list(APPEND obravik_fonts ${f})
    endif()
  endforeach()
  if(NOT obravik_fonts)
    message(WARNING "No Terminus 8x16 console font found (Debian: console-setup-linux); "
                    "the window shows boxes in place of text")
  endif()
  find_package(ZLIB REQUIRED)
  add_executable(obravik_psf_cp437 ${obravik_hosts_dir}/sdl/tools/psf_cp437.cpp)
  target_link_libraries(obravik_psf_cp437 PRIVATE ZLIB::ZLIB)
  add_custom_command(
    OUTPUT ${obravik_generated_dir}/cp437_font.h
    COMMAND obravik_psf_cp437 ${obravik_generated_dir}/cp437_font.h ${obravik_fonts}
    DEPENDS obravik_psf_cp437 ${obravik_fonts}
    COMMENT "Code page 437 font from ${obravik_fonts}"
    VERBATIM)

  file(GLOB sdl_srcs CONFIGURE_DEPENDS ${obravik_hosts_dir}/sdl/*.cpp)
  add_library(obravik_host_sdl STATIC ${sdl_srcs} ${obravik_generated_dir}/cp437_font.h)
  target_include_directories(obravik_host_sdl PUBLIC ${CMAKE_SOURCE_DIR} PRIVATE ${obravik_generated_dir})
  target_link_libraries(obravik_host_sdl PUBLIC PkgConfig::SDL2 PkgConfig::PNG)
  target_compile_definitions(obravik_host_sdl PUBLIC OBRAVIK_HAVE_SDL=1)
  list(APPEND OBRAVIK_HOST_LIBS obravik_host_sdl)
else()
  message(STATUS "SDL2 not found: the window host is not built")
  add_library(obravik_host_sdl_stub STATIC ${obravik_hosts_dir}/sdl/stub/sdl_stub.cpp)
  target_include_directories(obravik_host_sdl_stub PUBLIC ${CMAKE_SOURCE_DIR})
  list(APPEND OBRAVIK_HOST_LIBS obravik_host_sdl_stub)
endif()

file(GLOB term_srcs CONFIGURE_DEPENDS ${obravik_hosts_dir}/terminal/*.cpp)
add_library(obravik_host_terminal STATIC ${term_srcs})
target_include_directories(obravik_host_terminal PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(obravik_host_terminal PUBLIC PkgConfig::PNG)
if(SIXEL_FOUND)
  target_link_libraries(obravik_host_terminal PUBLIC PkgConfig::SIXEL)
  target_compile_definitions(obravik_host_terminal PUBLIC OBRAVIK_HAVE_SIXEL=1)
endif()
if(CHAFA_FOUND)
  target_link_libraries(obravik_host_terminal PUBLIC PkgConfig::CHAFA)
  target_compile_definitions(obravik_host_terminal PUBLIC OBRAVIK_HAVE_CHAFA=1)
endif()
if(TARGET obravik_host_sdl)
  target_link_libraries(obravik_host_terminal PUBLIC obravik_host_sdl)
endif()
list(APPEND OBRAVIK_HOST_LIBS obravik_host_terminal)

# The host tests (tests/hosts) test the hosts' own code: once every target
# exists, link them with the host libraries and then the whole core, which
# the host libraries build on.
function(obravik_link_host_tests)
  if(TARGET test_hosts)
    target_link_libraries(test_hosts PRIVATE obravik_host_terminal ${OBRAVIK_HOST_LIBS} obravik_core)
  endif()
endfunction()
cmake_language(DEFER CALL obravik_link_host_tests)

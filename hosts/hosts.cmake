# The hosts (included from the top CMakeLists.txt).  Light hosts are static
# libraries linked into the program; hosts with heavy libraries are loadable
# modules (obravik-NAME.so beside the program), opened only when they start:
#
#   obravik_hosts_shared   what every host shares: code page 437, PC keys, cell look, key scripts
#   obravik_host_headless  virtual clock, key scripts, snapshots
#   obravik_host_terminal  ANSI cells and keys; its pictures come from the modules
#   obravik-sixel, obravik-chafa   the terminal's sixel and symbol pictures
#   obravik-gif            animated GIFs of the result screens (giflib)
#   obravik-figure         figures of the regions as SVG, PDF, PNG (cairo)
#   obravik-sdl            the window host and the loudspeaker (SDL2); the same code
#                          as the static obravik_host_sdl that the tests and tools use
#   obravik_host_text_screen  the text screen as pixels in the PC's font (the window's and the page's)
set(obravik_hosts_dir ${CMAKE_SOURCE_DIR}/hosts)
set(obravik_generated_dir ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${obravik_generated_dir})
set(OBRAVIK_MODULES)

# The shared part is whole in the executable and exported from it, as the
# platform is; the modules use that one copy (a second copy inside a module
# would be a second definition of the same globals).
obravik_layer(obravik_hosts_shared hosts/shared obravik_platform)
set_target_properties(obravik_hosts_shared PROPERTIES POSITION_INDEPENDENT_CODE ON)
obravik_layer(obravik_host_headless hosts/headless obravik_hosts_shared obravik_services)
obravik_layer(obravik_host_terminal hosts/terminal obravik_hosts_shared obravik_services)
# The web page's key table (the page itself is built by the web preset).
include(${obravik_hosts_dir}/web/keys.cmake)

# A loadable module: obravik_module(name sources... LIBS libs...)
function(obravik_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(obravik-${name} MODULE ${M_SOURCES})
  set_target_properties(obravik-${name} PROPERTIES PREFIX "" POSITION_INDEPENDENT_CODE ON)
  target_include_directories(obravik-${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(obravik-${name} PRIVATE ${M_LIBS})
  set(OBRAVIK_MODULES ${OBRAVIK_MODULES} obravik-${name} PARENT_SCOPE)
endfunction()

if(SIXEL_FOUND)
  obravik_module(sixel SOURCES ${obravik_hosts_dir}/terminal/pictures/sixel.cpp LIBS PkgConfig::SIXEL PkgConfig::PNG)
else()
  message(STATUS "libsixel not found: the terminal host shows no sixel pictures")
endif()
if(CHAFA_FOUND)
  obravik_module(chafa SOURCES ${obravik_hosts_dir}/terminal/pictures/chafa.cpp LIBS PkgConfig::CHAFA PkgConfig::PNG)
else()
  message(STATUS "libchafa not found: the terminal host shows no symbol pictures")
endif()

find_package(GIF QUIET)
if(GIF_FOUND)
  obravik_module(gif SOURCES ${obravik_hosts_dir}/gif/gif.cpp LIBS GIF::GIF)
else()
  message(STATUS "giflib not found: --plot ... --gif is not available")
endif()
if(CAIRO_FOUND)
  obravik_module(figure SOURCES ${obravik_hosts_dir}/figure/figure.cpp LIBS PkgConfig::CAIRO)
else()
  message(STATUS "cairo not found: --figure is not available")
endif()

if(SDL2_FOUND)
  # The text screen as pixels in the PC's font: the window's, and the page's
  # (hosts/web/web.cmake builds it for the page with its own generator).
  include(${obravik_hosts_dir}/text_screen/text_screen.cmake)
  find_package(ZLIB REQUIRED)
  add_executable(obravik_psf_cp437 ${obravik_hosts_dir}/text_screen/tools/psf_cp437.cpp)
  target_link_libraries(obravik_psf_cp437 PRIVATE ZLIB::ZLIB)
  obravik_text_screen(obravik_psf_cp437 "the window")

  # The window's icon is the desktop entry's (packaging/obravik-48.png), as bytes.
  set(obravik_icon_png ${CMAKE_SOURCE_DIR}/packaging/obravik-48.png)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${obravik_icon_png})
  file(READ ${obravik_icon_png} icon_hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," icon_bytes "${icon_hex}")
  file(CONFIGURE OUTPUT ${obravik_generated_dir}/window_icon_png.h
       CONTENT "// packaging/obravik-48.png\nstatic const unsigned char window_icon_png[] = {${icon_bytes}};\n")

  file(GLOB sdl_srcs CONFIGURE_DEPENDS ${obravik_hosts_dir}/sdl/*.cpp)
  list(FILTER sdl_srcs EXCLUDE REGEX ".*/module\\.cpp$")
  add_library(obravik_host_sdl_objects OBJECT ${sdl_srcs})
  set_target_properties(obravik_host_sdl_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(obravik_host_sdl_objects PUBLIC ${CMAKE_SOURCE_DIR} PRIVATE ${obravik_generated_dir})
  target_link_libraries(obravik_host_sdl_objects PUBLIC PkgConfig::SDL2 PkgConfig::PNG obravik_host_text_screen)
  add_library(obravik_host_sdl STATIC $<TARGET_OBJECTS:obravik_host_sdl_objects>)
  target_link_libraries(obravik_host_sdl PUBLIC obravik_host_sdl_objects obravik_host_text_screen obravik_hosts_shared
                        obravik_services)
  obravik_module(sdl SOURCES ${obravik_hosts_dir}/sdl/module.cpp $<TARGET_OBJECTS:obravik_host_sdl_objects>
                 LIBS PkgConfig::SDL2 PkgConfig::PNG obravik_host_text_screen)
else()
  message(STATUS "SDL2 not found: the window host is not built")
endif()

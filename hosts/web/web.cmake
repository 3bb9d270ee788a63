# The web page (included from the top CMakeLists.txt in the emscripten build):
# the hosts the page and its tests use, the web host with the text screen in
# the PC's font (hosts/text_screen, the window's too), the page's program (the target obravik), and
# the site: a directory of static files.
set(obravik_hosts_dir ${CMAKE_SOURCE_DIR}/hosts)
set(obravik_generated_dir ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${obravik_generated_dir})
set(OBRAVIK_MODULES)

obravik_layer(obravik_hosts_shared hosts/shared)
obravik_layer(obravik_host_headless hosts/headless obravik_hosts_shared obravik_services)
include(${obravik_hosts_dir}/web/keys.cmake)

# The text screen and its console font, made by its generator, which is
# built for this machine (it reads gzipped fonts with zlib) with its compiler.
include(${obravik_hosts_dir}/text_screen/text_screen.cmake)
find_program(OBRAVIK_BUILD_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(obravik_psf_tool ${CMAKE_BINARY_DIR}/obravik_psf_cp437)
add_custom_command(
  OUTPUT ${obravik_psf_tool}
  COMMAND ${OBRAVIK_BUILD_CXX} -std=c++20 -O1 -o ${obravik_psf_tool} ${obravik_hosts_dir}/text_screen/tools/psf_cp437.cpp -lz
  DEPENDS ${obravik_hosts_dir}/text_screen/tools/psf_cp437.cpp
  COMMENT "The console font generator for this machine"
  VERBATIM)
obravik_text_screen(${obravik_psf_tool} "the page")

# The web host: the page's canvas, keys, sound and printer.
add_library(obravik_host_web STATIC
  ${obravik_hosts_dir}/web/web_host.cpp
  ${obravik_hosts_dir}/web/web_printer.cpp)
target_include_directories(obravik_host_web PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(obravik_host_web PUBLIC obravik_web_keys obravik_host_text_screen obravik_hosts_shared obravik_services)

# The site: the page and its script beside the program's JavaScript and
# WebAssembly; the help file and the driver files are embedded.
set(OBRAVIK_SITE_DIR ${CMAKE_BINARY_DIR}/site)
add_executable(obravik ${obravik_hosts_dir}/front/web_main.cpp ${obravik_hosts_dir}/front/web_explorer.cpp)
# The explorer's matrices: Eigen from Debian (headers only).
find_path(OBRAVIK_EIGEN_DIR Eigen/Eigenvalues PATHS /usr/include/eigen3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
target_include_directories(obravik SYSTEM PRIVATE ${OBRAVIK_EIGEN_DIR})
target_compile_definitions(obravik PRIVATE OBRAVIK_VERSION="${PROJECT_VERSION}")
target_link_libraries(obravik PRIVATE obravik_batch obravik_host_web obravik_host_headless)
set(obravik_web_exports _main,_malloc,_free)
target_link_options(obravik PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
  -sEXIT_RUNTIME=0 -sINVOKE_RUN=0 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['callMain','UTF8ToString','HEAPF64']"
  "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/data@/obravik")
set_target_properties(obravik PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OBRAVIK_SITE_DIR} SUFFIX ".js")
# Every language's help file (OBRAVIK.HLP, OBRAVIK-en.HLP, ...) is embedded with data/.
file(GLOB obravik_help_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.HLP)
set_property(TARGET obravik APPEND PROPERTY LINK_DEPENDS ${obravik_help_files})
# Each file of the site has its precompressed copy beside it (NAME.gz, as
# static hosts serve them; scripts/web.sh does too).
find_program(OBRAVIK_GZIP gzip REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(obravik_site_files)
foreach(f index.html page.js texts.js page.css favicon.svg explorer.js explorer.css)
  add_custom_command(OUTPUT ${OBRAVIK_SITE_DIR}/${f} ${OBRAVIK_SITE_DIR}/${f}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${obravik_hosts_dir}/web/site/${f} ${OBRAVIK_SITE_DIR}/${f}
    COMMAND ${OBRAVIK_GZIP} -9 -n -k -f ${OBRAVIK_SITE_DIR}/${f}
    DEPENDS ${obravik_hosts_dir}/web/site/${f})
  list(APPEND obravik_site_files ${OBRAVIK_SITE_DIR}/${f})
endforeach()
add_custom_target(obravik_site_files ALL DEPENDS ${obravik_site_files})
add_dependencies(obravik obravik_site_files)
add_custom_command(TARGET obravik POST_BUILD
  COMMAND ${OBRAVIK_GZIP} -9 -n -k -f ${OBRAVIK_SITE_DIR}/obravik.wasm ${OBRAVIK_SITE_DIR}/obravik.js
  COMMENT "The site's precompressed files"
  VERBATIM)

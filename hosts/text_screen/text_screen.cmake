# The console fonts the window's (and the page's) 8x16 code page 437 font is
# made from: Debian's Terminus console font (console-setup-linux), read
# through its Unicode table, and larger sets of the same face that fill the
# glyphs it lacks and those it draws with another character's shape (its
# double frame lines are single).  Sets obravik_fonts; where is "the window"
# or "the page", for the warning when none is found.
function(obravik_find_console_fonts where)
  set(dirs /usr/share/consolefonts /usr/share/kbd/consolefonts /usr/lib/kbd/consolefonts)
  find_file(OBRAVIK_CONSOLE_FONT
    NAMES Uni2-Terminus16.psf.gz Uni3-Terminus16.psf.gz Uni1-Terminus16.psf.gz Lat15-Terminus16.psf.gz
    PATHS ${dirs} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_file(OBRAVIK_CONSOLE_FONT_EXTRA
    NAMES FullGreek-Terminus16.psf.gz FullCyrSlav-Terminus16.psf.gz Vietnamese-Terminus16.psf.gz
    PATHS ${dirs} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  set(fonts)
  foreach(f IN ITEMS ${OBRAVIK_CONSOLE_FONT} ${OBRAVIK_CONSOLE_FONT_EXTRA})
    if(f)
      list(APPEND fonts ${f})
    endif()
  endforeach()
  if(NOT fonts)
    message(WARNING "No Terminus 8x16 console font found (Debian: console-setup-linux); "
                    "${where} shows boxes in place of text")
  endif()
  set(obravik_fonts ${fonts} PARENT_SCOPE)
endfunction()

# The text screen as pixels in the PC's font (obravik_host_text_screen), its
# font header made by generator (the generator's target or its path) from
# the console fonts.
function(obravik_text_screen generator where)
  obravik_find_console_fonts("${where}")
  set(font_header ${obravik_generated_dir}/cp437_font.h)
  add_custom_command(
    OUTPUT ${font_header}
    COMMAND ${generator} ${font_header} ${obravik_fonts}
    DEPENDS ${generator} ${obravik_fonts}
    COMMENT "Code page 437 font from ${obravik_fonts}"
    VERBATIM)
  add_library(obravik_host_text_screen STATIC ${CMAKE_SOURCE_DIR}/hosts/text_screen/text_render.cpp ${font_header})
  set_target_properties(obravik_host_text_screen PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(obravik_host_text_screen PUBLIC ${CMAKE_SOURCE_DIR} PRIVATE ${obravik_generated_dir})
endfunction()

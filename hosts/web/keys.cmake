# The browser's keys in PC codes: no browser needed, so the native build
# makes it too and its tests run there as well as under node.
add_library(obravik_web_keys STATIC ${CMAKE_SOURCE_DIR}/hosts/web/web_keys.cpp)
target_include_directories(obravik_web_keys PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(obravik_web_keys PUBLIC obravik_hosts_shared)

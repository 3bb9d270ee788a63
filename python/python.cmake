# The Python module obravik (pybind11) for Debian's python3, over the core,
# the batch tasks' pieces it shares (P as the field reads it, the result
# screen's picture) and the figure renderer (cairo), which it links in.
# Included from the top CMakeLists.txt; the package lands in
# ${CMAKE_BINARY_DIR}/python/obravik, so PYTHONPATH=build/release/python
# imports it from a source build.
set(OBRAVIK_PYTHON_DIR ${CMAKE_BINARY_DIR}/python)
set(PYBIND11_FINDPYTHON ON)
if(NOT Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3)  # Debian's, whatever else is on PATH
endif()
find_package(Python 3 COMPONENTS Interpreter Development.Module QUIET)
find_package(pybind11 CONFIG QUIET)
# Without what the module needs there is no module; its test then says so,
# skipped by hand and failed under CI (OBRAVIK_CI, set by .ci/run).
function(obravik_python_missing why)
  message(STATUS "${why}: no Python module")
  if(OBRAVIK_TESTS)
    enable_testing()
    add_test(NAME python.pytest COMMAND sh -c
      "echo 'SKIPPED: ${why} (scripts/deps.sh installs it)'; if [ -n \"$OBRAVIK_CI\" ]; then exit 1; fi; exit 77")
    set_tests_properties(python.pytest PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()
if(NOT pybind11_FOUND OR NOT Python_FOUND OR NOT CAIRO_FOUND)
  obravik_python_missing("pybind11 (pybind11-dev), python3-dev or cairo not found")
  return()
endif()
execute_process(COMMAND ${Python_EXECUTABLE} -c "import numpy" RESULT_VARIABLE obravik_numpy_missing
                OUTPUT_QUIET ERROR_QUIET)
if(obravik_numpy_missing)
  obravik_python_missing("numpy (python3-numpy) not found for ${Python_EXECUTABLE}")
  return()
endif()

pybind11_add_module(obravik_python MODULE NO_EXTRAS ${CMAKE_SOURCE_DIR}/python/module.cpp
                    ${CMAKE_SOURCE_DIR}/hosts/figure/figure.cpp)
target_include_directories(obravik_python PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(obravik_python PRIVATE obravik_batch PkgConfig::CAIRO)
set_target_properties(obravik_python PROPERTIES OUTPUT_NAME _obravik
  LIBRARY_OUTPUT_DIRECTORY ${OBRAVIK_PYTHON_DIR}/obravik
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# The package's Python files and the program's driver files beside the module
# (the result screen finds its driver file there).
file(GLOB obravik_python_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/python/obravik/*.py)
set(obravik_python_copies)
foreach(f IN LISTS obravik_python_files data_files)
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${OBRAVIK_PYTHON_DIR}/obravik/${n}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${OBRAVIK_PYTHON_DIR}/obravik/${n}
    DEPENDS ${f})
  list(APPEND obravik_python_copies ${OBRAVIK_PYTHON_DIR}/obravik/${n})
endforeach()
add_custom_target(obravik_python_files ALL DEPENDS ${obravik_python_copies})
add_dependencies(obravik_python obravik_python_files)

# Installed where Debian's python3 finds it: cmake --install puts it in the
# prefix's lib/python3.X/dist-packages (/usr/local/lib/python3.11/...), the
# Debian package python3-obravik in /usr/lib/python3/dist-packages (the
# component python_package, packaging/packaging.cmake).
set(OBRAVIK_PYTHON_VERSION ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR})
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(obravik_python_site lib/python3/dist-packages)
else()
  set(obravik_python_site lib/python${OBRAVIK_PYTHON_VERSION}/dist-packages)
endif()
set(OBRAVIK_PYTHON_INSTALL_DIR ${obravik_python_site}/obravik CACHE STRING
  "Where cmake --install puts the Python package obravik (relative to the prefix)")
foreach(component_dir IN ITEMS "python;${OBRAVIK_PYTHON_INSTALL_DIR};"
                               "python_package;lib/python3/dist-packages/obravik;EXCLUDE_FROM_ALL")
  list(GET component_dir 0 component)
  list(GET component_dir 1 dir)
  list(GET component_dir 2 exclude)
  install(TARGETS obravik_python LIBRARY DESTINATION ${dir} COMPONENT ${component} ${exclude})
  install(FILES ${obravik_python_files} ${data_files} DESTINATION ${dir} COMPONENT ${component} ${exclude})
endforeach()
set(OBRAVIK_PYTHON_MODULE ON)

if(OBRAVIK_TESTS)
  enable_testing()
  # The module's tests, the notebook among them (python3-pytest,
  # python3-matplotlib, python3-nbclient, python3-ipykernel).
  add_test(NAME python.pytest
    COMMAND ${Python_EXECUTABLE} -m pytest -q -p no:cacheprovider -rs ${CMAKE_SOURCE_DIR}/python/tests)
  set_tests_properties(python.pytest PROPERTIES ENVIRONMENT
    "PYTHONPATH=${OBRAVIK_PYTHON_DIR};OBRAVIK_BINARY=$<TARGET_FILE:obravik>;OBRAVIK_SOURCE=${CMAKE_SOURCE_DIR};MPLBACKEND=Agg;PYTHONDONTWRITEBYTECODE=1")
endif()

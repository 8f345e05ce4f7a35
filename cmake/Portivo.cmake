# Shared build helpers.

# GCC 12 false positives at -O2 and above: -Wrestrict inside std::string (GCC bug 105329), and
# -Wmismatched-new-delete for the counting operator new/delete that allocation tests install.
set(PORTIVO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers -Wno-restrict
    -Wno-mismatched-new-delete)

function(portivo_target_options target)
  target_compile_options(${target} PRIVATE ${PORTIVO_WARNINGS})
  if(PORTIVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(PORTIVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Adds every direct or nested folder under DIR that holds a CMakeLists.txt (outermost only).
function(portivo_add_subdirs dir)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir})
    return()
  endif()
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT lists)
  set(added "")
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    set(nested FALSE)
    foreach(a ${added})
      string(FIND "${d}/" "${a}/" pos)
      if(pos EQUAL 0)
        set(nested TRUE)
      endif()
    endforeach()
    if(NOT nested)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${d} ${CMAKE_BINARY_DIR}/${d})
      list(APPEND added ${d})
    endif()
  endforeach()
endfunction()

# Sources named but not (yet) on disk are reported and left out, so that one module being
# written does not stop everyone else from configuring.
function(portivo_existing_sources out)
  set(kept "")
  foreach(src ${ARGN})
    if(IS_ABSOLUTE ${src})
      set(full ${src})
    else()
      set(full ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(EXISTS ${full})
      list(APPEND kept ${src})
    else()
      message(WARNING "${CMAKE_CURRENT_SOURCE_DIR}: missing source ${src}")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# portivo_library(NAME SOURCES... DEPS ...): a static library of one module folder.
# Headers are included as "engine/core/log.h" from the source root.
function(portivo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  portivo_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    message(WARNING "${name}: no sources yet, target skipped")
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  portivo_target_options(${name})
endfunction()

# portivo_test(NAME SOURCES... DEPS ...): one GoogleTest program registered with CTest.
# Tests run with the source tree's assets folder, a throw-away data folder and their own config
# folder (a player's settings.json never reaches a test).
function(portivo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  portivo_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    message(WARNING "${name}: no sources yet, target skipped")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE PORTIVO_ASSETS_DIR="${PORTIVO_ASSETS_DIR}"
    PORTIVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PORTIVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  portivo_target_options(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PORTIVO_ASSETS=${PORTIVO_ASSETS_DIR};SDL_AUDIODRIVER=dummy;LC_ALL=C;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache")
endfunction()

function(portivo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  portivo_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE PORTIVO_ASSETS_DIR="${PORTIVO_ASSETS_DIR}")
  portivo_target_options(${name})
endfunction()

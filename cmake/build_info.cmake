# Writes OUT, a source file naming the project version and the git revision it is built from.
# Run at every build (a custom target); the file is rewritten only when its text changes, so an
# unchanged tree recompiles nothing.
#   cmake -DSRC=<source dir> -DOUT=<file> -DVERSION=<x.y.z> -P build_info.cmake
set(rev "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SRC} rev-parse --short=12 HEAD OUTPUT_VARIABLE out RESULT_VARIABLE rc
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0 AND out)
    set(rev ${out})
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SRC} status --porcelain --untracked-files=no OUTPUT_VARIABLE changes
                    RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(rc EQUAL 0 AND changes)
      string(APPEND rev "-modified")
    endif()
  endif()
endif()
set(text "// Written by cmake/build_info.cmake at build time.\n#include \"app/build_info.h\"\n\nnamespace portivo {\nconst char* BuildVersion() { return \"${VERSION}\"; }\nconst char* BuildRevision() { return \"${rev}\"; }\n}  // namespace portivo\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()

# The start-up figure: with --report the game writes how long it took to its first frame, and with
# PORTIVO_FIRST_FRAME_STAMP set it says so on stderr with the wall clock, offscreen (the frame
# drawn and finished) and headless alike.
foreach(mode offscreen headless)
  set(dir "${WORK}/first-frame-${mode}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PORTIVO_FIRST_FRAME_STAMP=1 SDL_AUDIODRIVER=dummy
            "${PORTIVO}" --${mode} --frames 2 --mute --data-dir "${dir}/data" --report "${dir}/report.json"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${mode}: portivo exited with ${rc}: ${err}")
  endif()
  file(READ "${dir}/report.json" report)
  string(JSON ms ERROR_VARIABLE missing GET "${report}" startup firstFrameMs)
  if(missing)
    message(FATAL_ERROR "${mode}: the report has no startup.firstFrameMs: ${missing}")
  endif()
  if(NOT ms GREATER 0)
    message(FATAL_ERROR "${mode}: startup.firstFrameMs is ${ms}")
  endif()
  string(REGEX MATCHALL "first frame at [0-9]+ us" stamps "${err}")
  list(LENGTH stamps count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${mode}: expected one first-frame stamp on stderr, got ${count}: ${err}")
  endif()
endforeach()

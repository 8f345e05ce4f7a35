# Plays one kept replay back headless with --verify.
#   cmake -DPORTIVO=<game> -DREPLAY=<file> -P verify.cmake
execute_process(COMMAND "${PORTIVO}" --headless --replay "${REPLAY}" --verify RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${REPLAY}: exit ${rc}\n${err}\nA replay is bound to the game's data: when the data or the game's rules "
                      "changed on purpose, record the replays again with scripts/record-replays.sh and look at what changed.")
endif()
message(STATUS "${out}")

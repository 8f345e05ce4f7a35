# Records the replays this folder keeps, each by the autoplay bot playing the game through its
# input, headless:
#   tutorial.ptvr       a clean start through the guided first steps
#   level_change.ptvr   from a save shortly before the first harbour is done, into the next one
#   chest_and_hat.ptvr  from a save a few minutes before the bot opens a treasure chest and buys a hat
# Each is checked to show what it is for, then replayed with --verify.
#
#   cmake -DPORTIVO=build/release/app/portivo -DOUT=tests/replays -P tests/replays/record.cmake
# (scripts/record-replays.sh does this.) Run it when the game's data changes: a replay is bound
# to the assets it was recorded with.

if(NOT PORTIVO OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DPORTIVO=<game> -DOUT=<folder> -P record.cmake")
endif()
string(RANDOM LENGTH 8 tag)
set(work "${OUT}/.recording-${tag}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

function(play)
  execute_process(COMMAND "${PORTIVO}" --headless ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "portivo ${ARGN} exited with ${rc}: ${err}")
  endif()
endfunction()

function(report_value out file)
  file(READ "${file}" json)
  string(JSON value GET "${json}" ${ARGN})
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The game second of the first purchase of UPGRADE at LEVEL in a report, or -1.
function(purchase_time out file upgrade level)
  file(READ "${file}" json)
  string(JSON n LENGTH "${json}" purchases)
  set(${out} -1 PARENT_SCOPE)
  if(n EQUAL 0)
    return()
  endif()
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    string(JSON u GET "${json}" purchases ${i} upgrade)
    string(JSON l GET "${json}" purchases ${i} level)
    if(u STREQUAL upgrade AND l EQUAL level)
      string(JSON t GET "${json}" purchases ${i} gameSeconds)
      string(REGEX REPLACE "\\..*" "" t "${t}")
      set(${out} ${t} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# A save written SECONDS into a clean game of the bot with SEED (and PROFILE).
function(save_at dir seed profile seconds)
  play(--autoplay --bot-profile ${profile} --clean-start --seed ${seed} --sim-seconds ${seconds} --data-dir "${dir}")
endfunction()

# 1. The tutorial.
play(--autoplay --clean-start --seed 1 --sim-seconds 240 --data-dir "${work}/tutorial" --record "${work}/tutorial.ptvr")

# 2. The level change: find when the strong bot finishes the first harbour, start 30 s before.
play(--autoplay --bot-profile strong --clean-start --seed 2 --sim-seconds 7200 --data-dir "${work}/long"
     --report "${work}/long.json")
purchase_time(change "${work}/long.json" GameProgress 1)
if(change LESS 0)
  message(FATAL_ERROR "the strong bot did not finish the first harbour in two hours")
endif()
math(EXPR before "${change} - 30")
save_at("${work}/level" 2 strong ${before})
play(--autoplay --bot-profile strong --seed 2 --sim-seconds 300 --data-dir "${work}/level" --record "${work}/level_change.ptvr"
     --report "${work}/level.json")
report_value(level "${work}/level.json" levelIndex)
if(level LESS 1)
  message(FATAL_ERROR "the level change replay did not reach the second harbour")
endif()

# 3. A chest and a hat: the casual bot of the chest test, from a save some minutes before.
play(--autoplay --clean-start --seed 6 --sim-seconds 7200 --stop-on-chest --stop-on-hat --data-dir "${work}/chestlong"
     --report "${work}/chestlong.json")
report_value(opened "${work}/chestlong.json" chests firstGameSeconds)
string(REGEX REPLACE "\\..*" "" opened "${opened}")
math(EXPR before "${opened} - 300")
save_at("${work}/chest" 6 casual ${before})
play(--autoplay --seed 6 --sim-seconds 1800 --stop-on-chest --stop-on-hat --data-dir "${work}/chest"
     --record "${work}/chest_and_hat.ptvr" --report "${work}/chest.json")
report_value(chests "${work}/chest.json" chests opened)
report_value(hats "${work}/chest.json" store boughtByBot)
if(chests LESS 1 OR hats LESS 1)
  message(FATAL_ERROR "the chest replay opened ${chests} chests and bought ${hats} hats")
endif()

foreach(name tutorial level_change chest_and_hat)
  play(--replay "${work}/${name}.ptvr" --verify)
  file(RENAME "${work}/${name}.ptvr" "${OUT}/${name}.ptvr")
  file(SIZE "${OUT}/${name}.ptvr" size)
  message(STATUS "${OUT}/${name}.ptvr: ${size} bytes")
endforeach()
file(REMOVE_RECURSE "${work}")

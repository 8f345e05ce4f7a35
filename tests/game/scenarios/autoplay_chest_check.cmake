# Runs `portivo --headless --autoplay` with a given seed until the bot has opened its first
# treasure chest (by walking into it and tapping the offer's buttons) and bought a hat in the
# store (through the HUD's skins button and the store's unlock button), within two hours of game
# time, and checks the report.
string(RANDOM LENGTH 8 tag)
set(dir "${WORK}/autoplay-chest-${tag}")
file(REMOVE_RECURSE "${dir}")
file(MAKE_DIRECTORY "${dir}")
execute_process(
  COMMAND "${PORTIVO}" --headless --autoplay --clean-start --seed 6 --sim-seconds 7200 --stop-on-chest --stop-on-hat
          --data-dir "${dir}/data" --report "${dir}/report.json"
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "portivo exited with ${rc}: ${err}")
endif()
file(READ "${dir}/report.json" report)
string(JSON opened GET "${report}" chests opened)
if(opened LESS 1)
  message(FATAL_ERROR "the bot opened no chest in two hours of play: ${report}")
endif()
string(JSON first GET "${report}" chests firstGameSeconds)
if(first GREATER 7200)
  message(FATAL_ERROR "the first chest was opened after two hours: ${report}")
endif()
string(JSON bought GET "${report}" store boughtByBot)
if(bought LESS 1)
  message(FATAL_ERROR "the bot bought no hat in two hours of play: ${report}")
endif()
# The bot's hat is the last unlock when the run stops on it (a chest may give one before).
string(JSON count LENGTH "${report}" store unlocked)
math(EXPR last "${count} - 1")
string(JSON at GET "${report}" store unlocked ${last} gameSeconds)
if(at GREATER 7200)
  message(FATAL_ERROR "the hat was bought after two hours: ${report}")
endif()
if(NOT EXISTS "${dir}/data/StoreData.dat")
  message(FATAL_ERROR "no StoreData.dat was written")
endif()
file(REMOVE_RECURSE "${dir}")

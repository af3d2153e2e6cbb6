#!/usr/bin/env bash
# Installs what is missing, builds the game into build/ and plays its main job by itself.
#
# Without arguments: the quick race weekend of the sample field, headless, in fixed 1/60 s steps, from
# the demo copy of the game folder (build/demo/: the shipped game folder build/game/ plus the QA patch
# archive "PATCH/Data.mix" whose menu automation plays the menus). It prints one line per stage (start-up,
# main menu, quick race, race loading, race, results, main menu, quit) and during each race a line
# every 30 s of race time (the race time, the leader, his lap); at the end the classification of each
# race as the game saved it, read back from the save folder (build/demo-save/, emptied before the run)
# by build/tools/raceresults/raceresults. Ends with the program's exit code when it failed, else
# with the table tool's.
#
# With arguments: runs build/game/zeph with them, as the shipped game, for example the plain menu:
#   bash scripts/run.sh --frames 900
#   bash scripts/run.sh --frames 300 --fixed-step
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ "$#" -gt 0 ]; then
  exec build/game/zeph "$@"
fi
exec bash scripts/demo/play.sh build

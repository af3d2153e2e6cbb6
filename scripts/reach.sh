#!/usr/bin/env bash
# What the program's plays reach:  reach.sh [BUILD]   (BUILD default: build-cov/)
#
# Builds the game in BUILD as a Debug build with --coverage (without the test programs and the
# benchmarks), plays the real program through its plays and prints the lines of each folder that ran
# (scripts/reach/report.py; the lines per file go to BUILD/reach/files.txt). The plays:
#   - the demo weekend, the wet race scenario, the hard crash and the tarmac slide (the QA play folders
#     of the build, as scripts/demo/play.sh plays them), and 600 frames of the plain menu;
#   - the program tests' menu walks by pad (tests/data/Automations): the showroom and the team's
#     showroom, the modes, options, credits and player pages, the bike's setup into a race, the quick
#     race's rewind, the quick race seen through each of the player's cameras and its replay to the
#     finish line, time attack with its rewind, the real events, the split-screen weekend, the
#     instant action's weekend;
#   - scripts/reach/: the online menus to the refused login, and four career starts on one save (a
#     new career's first race, its event going on, the season's end, the next season's weekend);
#   - the program tests (tests/*RunTests.cpp, game_tests): every program they start, with the
#     automations they write in code, their pad scripts, patched data and loopback online services.
#     The test program is built in BUILD-tests/ beside BUILD, a plain build (no counts; with a warm
#     compiler cache it mostly links) configured with -DZEPH_PROGRAM_TESTS_BUILD=BUILD: its tests play
#     BUILD's program and game folders, while the test program and the data tools it runs are its
#     own, so BUILD's counts hold only what the programs ran. Their CTest log:
#     BUILD/reach/logs/program-tests.txt.
# Each play runs in a QA copy of the game folder under BUILD/reach/, its log in BUILD/reach/logs/; a
# line per play tells its exit code and whether its log shows where it should end, and the last one
# how many program tests passed. The counts of the build itself and of the data tools that make the
# copies are left out. ZEPH_REACH_JOBS plays (and program tests) at once (default 3);
# ZEPH_REACH_BUILD_JOBS compile jobs (default 3); ZEPH_REACH_PLAYS="name ..." plays only those (demo,
# menu, a walk's automation name; CareerFirstStart: the four career starts); ZEPH_REACH_TESTS=0 leaves
# the program tests out (the plays alone: the quicker, smaller measure); ZEPH_REACH_TESTS=REGEX runs
# only the program tests whose CTest name matches. About ten minutes of building at 3 jobs, five of
# plays and twenty of program tests.
set -uo pipefail
source="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "${1:-$source/build-cov}" && cd "${1:-$source/build-cov}" && pwd)"
jobs="${ZEPH_REACH_JOBS:-3}"
build_jobs="${ZEPH_REACH_BUILD_JOBS:-3}"
tests="${ZEPH_REACH_TESTS:-^game_tests\.}"
tests_build="$build-tests"

cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEPH_PGO=OFF -DZEPH_TESTS=OFF -DZEPH_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_C_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage \
  -DCMAKE_SHARED_LINKER_FLAGS=--coverage >"$build/reach-configure.txt" || { cat "$build/reach-configure.txt"; exit 1; }
cmake --build "$build" -j "$build_jobs" || exit 1
if [ "$tests" != 0 ]; then
  cmake -S "$source" -B "$tests_build" -G Ninja -DZEPH_PGO=OFF -DZEPH_BENCH=OFF -DZEPH_TEST_SHARDS=0 \
    -DZEPH_PROGRAM_TESTS_BUILD="$build" -DZEPH_PROGRAM_TESTS_TIMEOUT=3600 >"$build/reach-tests-configure.txt" ||
    { cat "$build/reach-tests-configure.txt"; exit 1; }
  cmake --build "$tests_build" -j "$build_jobs" --target game_tests || exit 1
fi

reach="$build/reach"
rm -rf "$reach"
mkdir -p "$reach/logs" "$reach/tool-counts"
# The tools' counts go to a folder of their own: they are not the program's.
tool() { GCOV_PREFIX="$reach/tool-counts" "$@"; }
bmlmake="$build/tools/bmlmake/bmlmake"
mixpack="$build/tools/mixpack/mixpack"

# A QA copy of the shipped game folder in $reach/NAME playing the automation file XML (its descriptor
# list naming only it): links to the folder's files, the program copied, the QA marker in a patch.
qa_copy() {
  local name="$1" xml="$2" game="$reach/$1" scratch="$reach/$1-scratch"
  mkdir -p "$game/Debug/Automations" "$game/PATCH" "$scratch/qa/Data"
  local entry
  for entry in "$build/game"/*; do
    case "$(basename "$entry")" in zeph|PATCH|Debug) ;; *) ln -s "$entry" "$game/" ;; esac
  done
  cp "$build/game/zeph" "$game/zeph"
  printf '[CONFIG]\nENABLE_FSM_AUTOMATION = true\n' >"$scratch/qa/Data/OfficQA.qaf"
  (cd "$scratch" && tool "$mixpack" "$game/PATCH/Data.mix" "$scratch/qa" &&
     tool "$mixpack" --mixfiles "$game/PATCH/mixfiles.lst" Data.mix) >"$scratch/tools.txt" 2>&1 || return 1
  local automation
  automation="$(basename "$xml" .xml)"
  printf '<DescriptorList><Descriptor file="Debug\\Automations\\%s.xml"/></DescriptorList>' "$automation" \
    >"$scratch/AutomationDescriptorList.xml"
  tool "$bmlmake" "$scratch/AutomationDescriptorList.xml" "$game/Debug/Automations/AutomationDescriptorList.bml" \
    >>"$scratch/tools.txt" 2>&1 &&
    tool "$bmlmake" "$xml" "$game/Debug/Automations/$automation.bml" >>"$scratch/tools.txt" 2>&1
}

logs="/GAME/STAGE,/GAME/DIRECTOR,/FSM/Menu/States"
# play NAME GAME FRAMES PADS APPDATA END [CLOSE]: the program of GAME played from GAME in fixed steps,
# the pad script PADS, saves in APPDATA; END: the text its log should hold. CLOSE: its window is closed
# (SIGTERM, acted on at the next frame) once its log holds END, as the tests of plays that would go on.
play() {
  local name="$1" game="$2" frames="$3" pads="$4" appdata="$5" end="$6" close="${7:-}" log="$reach/logs/$1.txt"
  mkdir -p "$appdata"
  local started=$SECONDS
  (cd "$game" && ZEPH_APPDATA="$appdata" ZEPH_LOG="$logs" exec ./zeph --fixed-step --frames "$frames" \
     ${pads:+--input-script "$pads"}) >/dev/null 2>"$log" &
  local program=$!
  if [ -n "$close" ]; then
    while kill -0 "$program" 2>/dev/null; do
      if grep -qF -- "$end" "$log"; then kill -TERM "$program"; break; fi
      sleep 2
    done
  fi
  wait "$program"
  local code=$?
  local seen="its end not seen: \"$end\""
  grep -qF -- "$end" "$log" && seen="ends as it should"
  [ "$code" -eq 0 ] && [ "$seen" = "ends as it should" ] || echo "$name" >>"$reach/failed.txt"
  printf '%-26s exit %d, %4d s, %s\n' "$name" "$code" "$((SECONDS - started))" "$seen"
}

pad0="$reach/pad0.txt"
pads2="$reach/pad01.txt"
printf 'frame 1: connect pad0\n' >"$pad0"
printf 'frame 1: connect pad0\nframe 1: connect pad1\n' >"$pads2"
automations="$source/tests/data/Automations"
# NAME FRAMES PADS END for the test automations.
walks=(
  "QuickRaceShowroomByPad 1500 $pad0 MainMenu: state MainMenuRoot entered"
  "QuickRaceTeamShowroomByPad 1500 $pad0 MainMenu: state MainMenuRoot entered"
  "ModesByPad 3000 $pad0 MainMenu: state MainMenuRoot entered"
  "OptionsByPad 1300 $pad0 MainMenu: state MainMenuRoot entered"
  "CreditsByPad 1800 $pad0 MainMenu: state MainMenuRoot entered"
  "PlayerPagesByPad 4000 $pad0 MainMenu: state MainMenuRoot entered"
  "QuickRaceRewind 40000 $pad0 QuickRace: state QuickRaceResults entered"
  "QuickRaceCamerasAndReplay 40000 $pad0 ended by quit"
  "TimeAttackRewind 8000 $pad0 TimeAttack: state TimeAttackRewind entered"
  "RealEvents 12000 $pad0 RealEventsGameModeConf: state RealEventsEnd entered"
  "SplitScreen 60000 $pads2 SplitScreenQuickRaceGMConf: state SplitScreenWeekendEnd entered"
  "InstantAction 60000 $pad0 ended by quit"
  "BikeSetupIntoRace 7200 $pad0 QuickRace: state QuickRaceRunning entered"
  "OnlineLogin 3000 $pad0 OnlineMenu: state OnlineLogin entered"
  "BikeSetupSave 2400 $pad0 MainMenu: state MainMenuBikeSlotsSave entered"
)
for walk in "${walks[@]}"; do
  read -r name _ <<<"$walk"
  xml="$automations/$name.xml"
  [ -f "$xml" ] || xml="$source/scripts/reach/$name.xml"
  qa_copy "$name" "$xml" || { echo "reach.sh: the QA copy of $name could not be made (see $reach/$name-scratch/tools.txt)"; exit 1; }
done
# The career's starts share one copy and one save; the automation is made anew before each.
qa_copy Career "$source/scripts/reach/CareerRace.xml" || { echo "reach.sh: the career's QA copy could not be made"; exit 1; }
for name in ChampionshipSaves ChampionshipDamagedSave; do
  qa_copy "$name" "$automations/$name.xml" || { echo "reach.sh: the QA copy of $name could not be made"; exit 1; }
done
for next in CareerSeasonEnd CareerSecondSeason; do
  tool "$bmlmake" "$source/scripts/reach/$next.xml" "$reach/Career-scratch/$next.bml" >/dev/null 2>&1 || exit 1
done

# From here on only the plays count. The program tests' shared plays are kept in BUILD/test-runs and
# played again only when their folder changes: gone, they are played anew.
find "$build" -name '*.gcda' -delete
rm -rf "$build/test-runs"

plays=()
for p in demo scenario crash slide; do
  pad="$(ls "$build/$p"/*Pad.txt)"
  plays+=("play $p $build/$p 72000 $pad $reach/$p-save 'ended by quit'")
done
plays+=("play menu $build/game 600 '' $reach/menu-save 'ended by frame limit'")
for walk in "${walks[@]}"; do
  read -r name frames pads end <<<"$walk"
  close=""
  # The rewind's race would stay on its results page.
  [ "$name" = QuickRaceRewind ] && close=close
  plays+=("play $name $reach/$name $frames $pads $reach/$name-save '$end' $close")
done
# The career's second start rides the event's second race and its week; the third ends the season;
# the fourth rides the next season's weekend.
automation="$reach/Career/Debug/Automations/CareerRace.bml"
plays+=("play CareerFirstStart $reach/Career 20000 $pad0 $reach/Career-save 'CareerChampQuickRace: state CareerRaceResults entered' &&
  play CareerSecondStart $reach/Career 20000 $pad0 $reach/Career-save 'CareerGameModeConf: state CareerEventReview entered' &&
  cp $reach/Career-scratch/CareerSeasonEnd.bml $automation &&
  play CareerThirdStart $reach/Career 20000 $pad0 $reach/Career-save 'CareerGameModeConf: state CareerSeasonEnd entered' &&
  cp $reach/Career-scratch/CareerSecondSeason.bml $automation &&
  play CareerFourthStart $reach/Career 30000 $pad0 $reach/Career-save 'CareerGameModeConf: state CareerTV entered'")

# The championship's slots: listed, overwritten and loaded; then the first slot's file cut in half
# and a new season saved over it after the damaged save's questions.
slot="$reach/Championship-save/Corvane/Trelmo/Saves/Championship/0"
plays+=("play ChampionshipSaves $reach/ChampionshipSaves 20000 $pad0 $reach/Championship-save 'ChampQuickRace: state ChampRaceStart entered' close &&
  truncate -s \$((\$(stat -c %s $slot) / 2)) $slot &&
  play ChampionshipDamagedSave $reach/ChampionshipDamagedSave 8000 $pad0 $reach/Championship-save 'ended by quit'")

running=0
for p in "${plays[@]}"; do
  name="${p#play }"
  name="${name%% *}"
  if [ -n "${ZEPH_REACH_PLAYS:-}" ] && ! [[ " $ZEPH_REACH_PLAYS " == *" $name "* ]]; then continue; fi
  eval "$p" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

# The program tests: each a CTest test of its own, the costliest first (CTest's costs).
if [ "$tests" != 0 ]; then
  started=$SECONDS
  ctest --test-dir "$tests_build" -R "$tests" -j "$jobs" --output-on-failure >"$reach/logs/program-tests.txt" 2>&1
  code=$?
  passes="$(grep -E '^[0-9]+% tests passed' "$reach/logs/program-tests.txt" || echo "no test ran")"
  printf '%-26s exit %d, %4d s, %s\n' program-tests "$code" "$((SECONDS - started))" "$passes"
  if [ "$code" -ne 0 ] || [ "$passes" = "no test ran" ]; then
    echo program-tests >>"$reach/failed.txt"
    sed -n '/The following tests FAILED/,$p' "$reach/logs/program-tests.txt"
  fi
fi

python3 "$source/scripts/reach/report.py" "$build" "$source" "$reach/files.txt" || exit 1
if [ -s "$reach/failed.txt" ]; then
  echo "reach.sh: these plays failed or stopped short, the figures may lack what they reach: $(tr '\n' ' ' <"$reach/failed.txt")"
  exit 1
fi

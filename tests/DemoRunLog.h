#pragma once
// The demo runs that the program tests share. Riding the demo folder's quick race weekend takes
// minutes, so each test no longer rides its own: two runs, each made once per build folder (under a
// file lock, so the four shard processes of game_tests share them, and again only when the program,
// the demo folder or the run's log contexts changed), log every context the tests read, and each
// test takes its own part of a run's log: up to the frame its own run would have stopped at, of the
// contexts it reads. Lines of a context that no test reads past some frame (the render passes' debug
// lines) are left out of the log from there on (the trims in DemoRunLog.cpp).
//
// In the normal build both runs are scripts/demo/play.sh's whole weekend (the results table and
// the saved files kept); the sanitizer build rides the first frames only, as many as its tests read.
#include <string>
#include <vector>

namespace demorunlog {

enum class EDemoRun {
  First,   // every context a test reads
  Second,  // the same play, with the contexts of the tests that compare two plays only
  // The wet race scenario of the scenario folder (a short rain race, photo mode over its replay);
  // made on its own, only when a test reads it, and not in the sanitizer build.
  Scenario,
  // The hard crash play of the crash folder (a short race whose player rides into a rock); made on
  // its own, only when a test reads it, and not in the sanitizer build.
  Crash,
  // The tarmac slide play of the slide folder (a short race whose player brakes hard on tarmac past
  // the grid); made on its own, only when a test reads it, and not in the sanitizer build.
  Slide,
  // The graphics play of the gfx folder (the slide play's short race on the shipped track, with
  // ambient occlusion on); made on its own, only when a test reads it, and not in the sanitizer build.
  Graphics,
};

struct DemoRunLog {
  int exitCode = -1;
  bool wholeWeekend = false;       // played by play.sh to its end (else ended by a frame limit)
  std::vector<std::string> lines;  // the program's standard error, line by line
  std::string out;                 // its standard output: the play's results table
  std::string saveFolder;          // the game's application-data folder of the run
  std::string contexts;            // the ZEPH_LOG prefixes it logs
};

// The run, made if need be; the same object for every later call in the process.
const DemoRunLog& SharedDemoRun(EDemoRun which = EDemoRun::First);

// The lines a run of the demo folder with `--frames frames` (a multiple of 100, 0 for the whole
// run) and ZEPH_LOG=`contexts` (comma-separated prefixes) logs, less what it logs when it ends
// after its last frame. Lines that are not a context's (the program's own run summary) are kept. A
// context the run does not log or a frame the run never reached is a test failure.
std::vector<std::string> DemoLogLines(const DemoRunLog& run, unsigned frames, const std::string& contexts);

// The same lines, joined with a newline after each.
std::string DemoLogText(const DemoRunLog& run, unsigned frames, const std::string& contexts);

}  // namespace demorunlog

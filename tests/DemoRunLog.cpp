#include "DemoRunLog.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#ifdef ZEPH_BUILD_DIR

namespace demorunlog {

namespace {

namespace fs = std::filesystem;

// The contexts each run logs, for every test that reads it: a test that reads a new context adds it
// here. (The stage lines and the engine's frame marks are always on.)
const char* const kFirstRunContexts[] = {
    // the demo play's weekend
    "/GAME/MACRO_CONTROLLER/RACE", "/GAME/RACE/RESPAWN", "/GAME/RACE/SESSION", "/UI/RACE", "/GAME3D/ANIMATION/RIDER",
    "/GAME/AI/COMPONENT", "/GAME/AI/MANAGER", "/Libs/Physics",
    // the riders' animation project
    "/GAME3D/ANIMATION/PROJECT",
    // damage, the realism page that turns it on, the repair between sessions
    "/GAME/VEHICLES/DAMAGE", "/GCLib/Behaviours/Damage", "/UI/OPTIONS", "/GAME/FLOW/STATES",
    "/UI/SCREENS/BIKE_SETTINGS", "/LIBS/replayPlay", "/GAME/MODULES/BIKE_DAMAGE",
    // brakes, levers, lights, detachable parts and dirt
    "/GCLib/Behaviours/BrakeGlow", "/GCLib/Behaviours/Levers", "/GCLib/Behaviours/Lights", "/GCLib/Behaviours/WheelDirt",
    "/GCLib/Behaviours/DetachedParts", "/GCLib/Behaviours/Dirt", "/GCLib/Behaviours/Deformation",
    // overprint and cameras
    "/UI/Overprint3D", "/CAMERALIB", "/GAME/MODULES/REPLAY", "/GCLib/Behaviours/CameraLod",
    // particles
    "/GCLib/Modules/Particles", "/GCLib/Behaviours/CollisionParticles",
    // the race frame
    "/LIBS/RENDERLIB", "/GAME/RACE/LOADING", "/GCLib/Modules/Lod", "/GCLib/Modules/AnimLod", "/GCLib/Modules/CameraObserver",
    "/GCLib/Modules/Water", "/GCLib/Modules/RealtimeScreen", "/GCLib/Modules/Bender", "/GCLib/Modules/Deformation",
    "/GCLib/Modules/Wiper", "/GCLib/Modules/AttachablePart", "/GAME3D/REARVIEW",
    // reverb zones and the bikes' sounds
    "/GAME/SOUND/REVERB", "/LIBS/SOUNDLIB",
    // skid marks and the riders' arms
    "/GCLib/Modules/Skid", "/GCLib/Behaviours/DriverIK", "/GCLib/Behaviours/Shirt",
    // texture switch and ghosts
    "/GCLib/Modules/SwitchTexture", "/GCLib/Modules/Phantom",
    // track side
    "/GCLib/Modules/Heat", "/GCLib/Modules/StateAnimation", "/GCLib/Behaviours/Crowd", "/GAME3D/WORLD",
    "/GCLib/Behaviours/AmbientParticles", "/GCLib/Behaviours/EventParticles",
    // the bikes' look and their wheels measured at the race set-up
    "/GCLib/VehicleBehaviours", "/Game/Gfx", "/GCLib/Behaviours/DynamicParams", "/GCLib/Behaviours/Gauge",
    // the number boards' flex and the fenders' shake
    "/GCLib/Behaviours/Antenna", "/GCLib/Behaviours/Vibration",
    // the menus' world and its rider, back after the weekend
    "/GAME/MODULES/RESOURCES3D", "/Lua",
    // the results pages' rows, and the rows their list shows
    "/UI/RESULTS", "/UI/WIDGETS/TABLE",
    // the starting grid page
    "/UI/Controller/StartingGrid",
    // the level-up page back from each race
    "/UI/SCREENS/LEVEL_UP",
    // the race moments the pages hear by name
    "/GAME/MODULES/EVENT_CONVERTER",
};
// The second play is compared with the first by the tests that check two plays alike; it logs their
// contexts only, so those comparisons also show that the other contexts' logging leaves the race
// as it is.
const char* const kSecondRunContexts[] = {
    "/GAME/MACRO_CONTROLLER/RACE", "/GAME/RACE/RESPAWN", "/GAME/RACE/SESSION", "/UI/RACE", "/GAME3D/ANIMATION/RIDER",
    "/GAME/AI/COMPONENT", "/Libs/Physics",
    "/GCLib/Modules/Particles", "/GCLib/Behaviours/CollisionParticles", "/LIBS/RENDERLIB", "/GAME3D/REARVIEW",
};
// The wet race scenario's: the race's weather and rain, the tyres, the flow into photo mode and its
// cameras.
const char* const kScenarioRunContexts[] = {
    "/GAME/MACRO_CONTROLLER/RACE", "/FSM/Menu/States", "/UI/RACE", "/UI/SCREENS/PRE_RACE", "/CAMERALIB",
    "/LIBS/RENDERLIB", "/GAME/VEHICLES", "/GCLib/Modules/Wiper", "/GCLib/VehicleBehaviours",
};
// The hard crash play's: the flow, the cameras, the player's bike's hits and fall, his hand-back,
// the crowd that sees the crash, the bikes' levels of detail under the fall's close-up, the reverb
// zones of the followed rider put back.
const char* const kCrashRunContexts[] = {
    "/FSM/Menu/States", "/FSM/Automation", "/CAMERALIB", "/GAME/RACE/RESPAWN", "/GAME/VEHICLES/DAMAGE",
    "/Libs/Physics", "/GAME/AI/COMPONENT", "/GCLib/Behaviours/Crowd", "/GCLib/Behaviours/CameraLod", "/GCLib/Modules/Lod",
    "/GAME/SOUND/REVERB",
};
// The tarmac slide play's: the flow, the cameras and the tyre tracks.
const char* const kSlideRunContexts[] = {
    "/FSM/Menu/States", "/FSM/Automation", "/CAMERALIB", "/GCLib/Modules/Skid",
};
// The graphics play's: the flow, the race cameras' after-effects and the render passes.
const char* const kGraphicsRunContexts[] = {
    "/FSM/Menu/States", "/CAMERALIB", "/LIBS/RENDERLIB",
};
const char* const kAlwaysContexts = "/GAME/STAGE,/ENGINE/FRAMES";

// Lines of a context that no test reads past a frame: the run's log leaves them out from that frame
// on, but for those beginning with one of `kept` (after the line's level) and any that says
// "error". The render passes' debug lines, one per pass and frame, made a whole weekend's log
// 170 MB; the tests read them over the first 3000 frames, and the puddle's draws over the whole
// weekend. A test that reads more of them adds it here.
struct LogTrim {
  const char* start;  // the line's context and level
  unsigned fromFrame;
  std::vector<const char*> kept;
};
const LogTrim kFirstRunTrims[] = {
    {"[/LIBS/RENDERLIB] debug: ", 3000, {"water pass InteractiveWaterSection: viewport 0 draws "}},
};
const LogTrim kSecondRunTrims[] = {
    {"[/LIBS/RENDERLIB] debug: ", 3000, {}},
};

#ifdef ZEPH_SANITIZED_BUILD
// The instrumented program rides only as far as its tests read: the first run up to the texture
// switch's 9000 frames, the second as far as the plays compared (the particles' 4000).
constexpr unsigned kFirstRunFrames = 9000;
constexpr unsigned kSecondRunFrames = 4000;
#else
constexpr unsigned kFirstRunFrames = 0;  // the whole weekend
constexpr unsigned kSecondRunFrames = 0;
#endif

struct RunSetup {
  const char* name;
  std::string contexts;  // the extra ones
  unsigned frames;
  const char* play = "demo";  // the play folder of the build folder
  std::vector<LogTrim> trims = {};
};

RunSetup SetupOf(EDemoRun which) {
  if (which == EDemoRun::Scenario) {
    RunSetup setup{"scenario", "", 0, "scenario"};
    for (const char* context : kScenarioRunContexts) {
      setup.contexts += std::string(setup.contexts.empty() ? "" : ",") + context;
    }
    return setup;
  }
  if (which == EDemoRun::Crash) {
    RunSetup setup{"crash", "", 0, "crash"};
    for (const char* context : kCrashRunContexts) {
      setup.contexts += std::string(setup.contexts.empty() ? "" : ",") + context;
    }
    return setup;
  }
  if (which == EDemoRun::Slide) {
    RunSetup setup{"slide", "", 0, "slide"};
    for (const char* context : kSlideRunContexts) {
      setup.contexts += std::string(setup.contexts.empty() ? "" : ",") + context;
    }
    return setup;
  }
  if (which == EDemoRun::Graphics) {
    RunSetup setup{"gfx", "", 0, "gfx"};
    for (const char* context : kGraphicsRunContexts) {
      setup.contexts += std::string(setup.contexts.empty() ? "" : ",") + context;
    }
    return setup;
  }
  RunSetup setup{which == EDemoRun::First ? "demo-first" : "demo-second", "",
                 which == EDemoRun::First ? kFirstRunFrames : kSecondRunFrames};
  auto join = [&setup](const auto& list) {
    for (const char* context : list) setup.contexts += std::string(setup.contexts.empty() ? "" : ",") + context;
  };
  if (which == EDemoRun::First) {
    join(kFirstRunContexts);
    setup.trims.assign(std::begin(kFirstRunTrims), std::end(kFirstRunTrims));
  } else {
    join(kSecondRunContexts);
    setup.trims.assign(std::begin(kSecondRunTrims), std::end(kSecondRunTrims));
  }
  return setup;
}

std::string DemoRunReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The newest change among the files that make the run: its play folder (program, libraries, data),
// the play script and the table tool.
fs::file_time_type NewestInput(const RunSetup& setup) {
  fs::file_time_type newest = fs::file_time_type::min();
  std::error_code ec;
  auto take = [&newest](const fs::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (!error && time > newest) newest = time;
  };
  const fs::path demo = fs::path(ZEPH_BUILD_DIR) / setup.play;
  take(demo);
  for (fs::recursive_directory_iterator it(demo, ec), end; !ec && it != end; it.increment(ec)) take(it->path());
  take(ZEPH_DEMO_PLAY);
  take(ZEPH_RACERESULTS);
  return newest;
}

// The command of the run, with its output in `folder`; its standard error is the log, written by
// RunTrimmed.
std::string RunCommand(const RunSetup& setup, const std::string& folder) {
  const std::string save = folder + "/save";
  if (setup.frames == 0) {
    return "ZEPH_DEMO_LOG='" + std::string(kAlwaysContexts) + "," + setup.contexts + "' ZEPH_RACERESULTS='" +
           ZEPH_RACERESULTS + "' bash '" + ZEPH_DEMO_PLAY +
           "' '" + ZEPH_BUILD_DIR + "' '" + save + "' '" + setup.play + "' >'" + folder + "/out.txt'";
  }
  return "rm -rf '" + save + "' && mkdir -p '" + save + "' && cd '" + ZEPH_BUILD_DIR + "/" + setup.play + "' && ZEPH_APPDATA='" + save +
         "' ZEPH_LOG='" + kAlwaysContexts + "," + setup.contexts + "' ./zeph --fixed-step --frames " +
         std::to_string(setup.frames) + " --input-script DemoPad.txt >'" + folder + "/out.txt'";
}

// What the run's stamp records of it: the command and the lines its log leaves out.
std::string StampedCommand(const RunSetup& setup, const std::string& folder) {
  std::string text = RunCommand(setup, folder);
  for (const LogTrim& trim : setup.trims) {
    text += std::string(" # without ") + trim.start + "from frame " + std::to_string(trim.fromFrame);
    for (const char* kept : trim.kept) text += std::string(" but ") + kept;
  }
  return text;
}

// Whether the run's log keeps a line, once `frame` frames are marked run.
bool KeepsLine(const std::vector<LogTrim>& trims, unsigned frame, const std::string& line) {
  for (const LogTrim& trim : trims) {
    if (frame < trim.fromFrame || line.rfind(trim.start, 0) != 0) continue;
    if (line.find("error") != std::string::npos) return true;
    const size_t text = std::strlen(trim.start);
    return std::any_of(trim.kept.begin(), trim.kept.end(),
                       [&](const char* kept) { return line.compare(text, std::strlen(kept), kept) == 0; });
  }
  return true;
}

// Runs the command with its standard error written to `logPath`, less the lines the trims leave
// out; the command's exit status (as std::system gives it).
int RunTrimmed(const std::string& command, const std::string& logPath, const std::vector<LogTrim>& trims) {
  int ends[2];
  // Close-on-exec: the other run, started at the same time, must not hold this pipe open.
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return -1;
  }
  if (child == 0) {
    if (::dup2(ends[1], 2) < 0) ::_exit(127);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  std::FILE* in = ::fdopen(ends[0], "r");
  std::ofstream log(logPath, std::ios::binary | std::ios::trunc);
  const std::string frameMark = "[/ENGINE/FRAMES] info: frame ";
  unsigned frame = 0;
  char* buffer = nullptr;
  size_t capacity = 0;
  for (ssize_t got; in != nullptr && (got = ::getline(&buffer, &capacity, in)) >= 0;) {
    const std::string line(buffer, static_cast<size_t>(got));
    if (line.rfind(frameMark, 0) == 0) frame = static_cast<unsigned>(std::strtoul(line.c_str() + frameMark.size(), nullptr, 10));
    if (KeepsLine(trims, frame, line)) log << line;
  }
  std::free(buffer);
  if (in != nullptr) {
    std::fclose(in);
  } else {
    ::close(ends[0]);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Holds an exclusive lock on a file while it lives.
class DemoRunLock {
 public:
  explicit DemoRunLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (m_fd >= 0) {
      while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~DemoRunLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  DemoRunLock(const DemoRunLock&) = delete;
  DemoRunLock& operator=(const DemoRunLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd;
};

std::string RunsFolder() { return std::string(ZEPH_BUILD_DIR) + "/test-runs"; }
std::string RunFolder(const RunSetup& setup) { return RunsFolder() + "/" + setup.name; }

// The exit code in the run's stamp, written once the run has ended (its command, then its exit
// code); -1 when the stamp is missing, of another command, or older than what makes the run. A run
// that was stopped half way has none and is made again.
int StampedExit(const RunSetup& setup, fs::file_time_type newest) {
  const std::string stamp = RunFolder(setup) + "/stamp.txt";
  std::istringstream stamped(DemoRunReadFile(stamp));
  std::string command;
  int exitCode = -1;
  std::error_code ec;
  if (!std::getline(stamped, command) || command != StampedCommand(setup, RunFolder(setup)) || !(stamped >> exitCode)) return -1;
  const fs::file_time_type made = fs::last_write_time(stamp, ec);
  return !ec && made >= newest ? exitCode : -1;
}

// Makes every run of the group that is not fresh, side by side, under the locks of its runs (taken
// in one order by every process): a test that reads the first run and the second waits for one
// play's time. The demo's two runs are one group, the scenario, the crash, the slide and the graphics play one each.
void MakeStaleRuns(EDemoRun which) {
  static std::map<EDemoRun, bool> checked;
  const bool alone = which == EDemoRun::Scenario || which == EDemoRun::Crash || which == EDemoRun::Slide ||
                     which == EDemoRun::Graphics;
  const EDemoRun group = alone ? which : EDemoRun::First;
  if (checked[group]) return;
  checked[group] = true;
  std::error_code ec;
  std::vector<RunSetup> setups = alone ? std::vector<RunSetup>{SetupOf(which)}
                                       : std::vector<RunSetup>{SetupOf(EDemoRun::First), SetupOf(EDemoRun::Second)};
  for (const RunSetup& setup : setups) fs::create_directories(RunFolder(setup), ec);
  std::vector<std::unique_ptr<DemoRunLock>> locks;
  for (const RunSetup& setup : setups) {
    locks.push_back(std::make_unique<DemoRunLock>(RunsFolder() + "/" + setup.name + ".lock"));
    if (!locks.back()->Held()) {
      ADD_FAILURE() << "cannot lock the shared demo runs in " << RunsFolder();
      return;
    }
  }
  std::vector<std::thread> plays;
  for (const RunSetup& setup : setups) {
    if (StampedExit(setup, NewestInput(setup)) >= 0) continue;
    plays.emplace_back([setup] {
      const std::string stamp = RunFolder(setup) + "/stamp.txt";
      std::error_code error;
      fs::remove(stamp, error);
      const int status = RunTrimmed(RunCommand(setup, RunFolder(setup)), RunFolder(setup) + "/log.txt", setup.trims);
      std::ofstream(stamp + ".new") << StampedCommand(setup, RunFolder(setup)) << "\n"
                                    << (status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 255) << "\n";
      fs::rename(stamp + ".new", stamp, error);
    });
  }
  for (std::thread& play : plays) play.join();
}

DemoRunLog MakeRun(EDemoRun which) {
  MakeStaleRuns(which);
  DemoRunLog run;
  const RunSetup setup = SetupOf(which);
  const std::string folder = RunFolder(setup);
  const DemoRunLock lock(RunsFolder() + "/" + setup.name + ".lock");
  run.exitCode = StampedExit(setup, fs::file_time_type::min());
  run.wholeWeekend = setup.frames == 0;
  run.contexts = std::string(kAlwaysContexts) + "," + setup.contexts;
  run.out = DemoRunReadFile(folder + "/out.txt");
  run.saveFolder = folder + "/save";
  std::ifstream log(folder + "/log.txt", std::ios::binary);
  for (std::string line; std::getline(log, line);) run.lines.push_back(line);
  return run;
}

char DemoRunLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether a context of `path` prints under the prefix, as the program's filter decides.
bool DemoRunMatches(const std::string& prefix, const std::string& path) {
  std::string p = prefix;
  while (!p.empty() && p.back() == '/') p.pop_back();
  if (path.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i) {
    if (DemoRunLower(path[i]) != DemoRunLower(p[i])) return false;
  }
  return path.size() == p.size() || path[p.size()] == '/';
}

std::vector<std::string> SplitContexts(const std::string& contexts) {
  std::vector<std::string> list;
  std::stringstream in(contexts);
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) list.push_back(item);
  }
  return list;
}

}  // namespace

const DemoRunLog& SharedDemoRun(EDemoRun which) {
  static std::map<EDemoRun, DemoRunLog> runs;
  auto found = runs.find(which);
  if (found == runs.end()) found = runs.emplace(which, MakeRun(which)).first;
  return found->second;
}

std::vector<std::string> DemoLogLines(const DemoRunLog& run, unsigned frames, const std::string& contexts) {
  std::vector<std::string> lines;
  const std::vector<std::string> wanted = SplitContexts(contexts);
  const std::vector<std::string> logged = SplitContexts(run.contexts);
  for (const std::string& context : wanted) {
    const bool covered = std::any_of(logged.begin(), logged.end(),
                                     [&context](const std::string& prefix) { return DemoRunMatches(prefix, context); });
    if (!covered) ADD_FAILURE() << "the shared demo run does not log " << context << ": add it to its list";
  }
  if (frames % 100 != 0) ADD_FAILURE() << "the run marks every 100th frame, not frame " << frames;
  const std::string mark = "[/ENGINE/FRAMES] info: frame " + std::to_string(frames) + " run";
  bool marked = frames == 0;
  for (const std::string& line : run.lines) {
    if (!marked && line == mark) {
      marked = true;
      break;
    }
    if (line.size() < 2 || line[0] != '[' || line[1] != '/') {
      lines.push_back(line);
      continue;
    }
    const size_t close = line.find(']');
    const std::string path = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    if (std::any_of(wanted.begin(), wanted.end(), [&path](const std::string& prefix) { return DemoRunMatches(prefix, path); })) {
      lines.push_back(line);
    }
  }
  if (!marked) ADD_FAILURE() << "the shared demo run ended before frame " << frames;
  return lines;
}

std::string DemoLogText(const DemoRunLog& run, unsigned frames, const std::string& contexts) {
  std::string text;
  for (const std::string& line : DemoLogLines(run, frames, contexts)) text += line + "\n";
  return text;
}

// Both shared plays end as the program's runs end: with exit code 0 and the frames their tests read
// logged. CTest runs this test alone, before the shards of game_tests (they wait for it), so the
// plays are made while the other test programs run, not by a shard while the others wait for its lock.
TEST(SharedDemoRuns, BothPlaysEndCleanlyAfterTheFramesTheirTestsRead) {
  for (const EDemoRun which : {EDemoRun::First, EDemoRun::Second}) {
    const DemoRunLog& run = SharedDemoRun(which);
    const RunSetup setup = SetupOf(which);
    EXPECT_EQ(run.exitCode, 0) << setup.name;
    EXPECT_EQ(run.wholeWeekend, setup.frames == 0) << setup.name;
    if (setup.frames > 0) {
      const std::string mark = "[/ENGINE/FRAMES] info: frame " + std::to_string(setup.frames) + " run";
      EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), mark), run.lines.end()) << setup.name << " ends before its last frame";
    } else {
      EXPECT_FALSE(run.out.empty()) << setup.name << " prints the weekend's results table";
    }
  }
}

}  // namespace demorunlog

#endif  // ZEPH_BUILD_DIR

// The game program run as a player runs it: from its game folder on the sample data, headless, a
// fixed number of frames.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "net/tests/LoopbackServer.h"
#include "net/tests/PunchthroughServer.h"

namespace {

namespace fs = std::filesystem;

struct ProgramResult {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string errors;
};

// A temporary folder, removed with its contents at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/zeph_game_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made != nullptr) m_path = made;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// A game folder of its own, "game" inside a temporary folder, removed with both at the end of the
// test: a QA game writes its QA log beside its folder, which must not be /tmp itself.
class GameFolder {
 public:
  GameFolder() {
    if (!m_parent.Path().empty() && fs::create_directory(m_parent.Path() + "/game")) m_path = m_parent.Path() + "/game";
  }
  const std::string& Path() const { return m_path; }

 private:
  TempFolder m_parent;
  std::string m_path;
};

// In the child: standard error goes to errorsFd, standard output is dropped, then program runs with
// args from the folder cwd, with the environment plus `env`. Never returns.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::vector<std::pair<std::string, std::string>>& env, const std::string& cwd,
                              int errorsFd) {
  if (errorsFd < 0 || ::dup2(errorsFd, 2) < 0) ::_exit(127);
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) ::dup2(null, 1);
  for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
  if (::chdir(cwd.c_str()) != 0) ::_exit(127);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Runs program with args from the folder cwd, with the environment plus `env`; standard error is
// collected.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env, const std::string& cwd,
                         const std::string& scratch) {
  ProgramResult result;
  const std::string errorsFile = scratch + "/stderr.txt";
  const pid_t child = ::fork();
  if (child < 0) return result;
  if (child == 0) {
    ExecProgram(program, args, env, cwd, ::open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  std::ifstream in(errorsFile);
  std::stringstream text;
  text << in.rdbuf();
  result.errors = text.str();
  return result;
}

// Runs program with args from the folder cwd, with the environment plus `env`, keeping of its
// standard error only the lines that do not begin with `dropped` (but for those that say "error"):
// a whole weekend's render passes, one debug line per pass and frame, are a hundred megabytes that a
// test reading the other lines of their context need not keep. Standard output is dropped.
ProgramResult RunProgramWithout(const std::string& program, const std::vector<std::string>& args,
                                const std::vector<std::pair<std::string, std::string>>& env, const std::string& cwd,
                                const std::string& dropped) {
  ProgramResult result;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return result;
  const pid_t child = ::fork();
  if (child < 0) return result;
  if (child == 0) {
    ::close(pipeEnds[0]);
    ExecProgram(program, args, env, cwd, pipeEnds[1]);
  }
  ::close(pipeEnds[1]);
  std::string pending;
  char buffer[65536];
  const auto keep = [&](const std::string& line) {
    if (line.rfind(dropped, 0) != 0 || line.find("error") != std::string::npos) result.errors += line;
  };
  for (;;) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    pending.append(buffer, static_cast<size_t>(got));
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      keep(pending.substr(start, end + 1 - start));
    }
    pending.erase(0, start);
  }
  keep(pending);
  ::close(pipeEnds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

// Runs program from cwd with standard error read through a pipe; once `marker` shows up there, the
// program is sent `signal` (as when the player closes its window). Standard output is dropped.
ProgramResult RunProgramSignalledAt(const std::string& program, const std::vector<std::string>& args,
                                    const std::vector<std::pair<std::string, std::string>>& env,
                                    const std::string& cwd, const std::string& marker, int signal,
                                    bool* signalled) {
  ProgramResult result;
  *signalled = false;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return result;
  const pid_t child = ::fork();
  if (child < 0) return result;
  if (child == 0) {
    ::close(pipeEnds[0]);
    ExecProgram(program, args, env, cwd, pipeEnds[1]);
  }
  ::close(pipeEnds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    result.errors.append(buffer, static_cast<size_t>(got));
    if (!*signalled && result.errors.find(marker) != std::string::npos) {
      *signalled = ::kill(child, signal) == 0;
    }
  }
  ::close(pipeEnds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

// The numbers of the run's summary line ("zeph: N frames, MODE clock, ended by REASON, exit code C").
struct RunSummary {
  bool found = false;
  unsigned frames = 0;
  std::string clock;
  std::string reason;
  int exitCode = -1;
};

RunSummary ReadRunSummary(const std::string& errors) {
  RunSummary summary;
  const size_t at = errors.rfind("zeph: ");
  if (at == std::string::npos) return summary;
  const std::string line = errors.substr(at, errors.find('\n', at) - at);
  char clock[32] = {};
  char reason[32] = {};
  int code = -1;
  unsigned frames = 0;
  if (std::sscanf(line.c_str(), "zeph: %u frames, %31s clock, ended by %31[a-z ], exit code %d", &frames, clock, reason,
                  &code) == 4) {
    summary.found = true;
    summary.frames = frames;
    summary.clock = clock;
    summary.reason = reason;
    summary.exitCode = code;
  }
  return summary;
}

const std::string kGameDir = ZEPH_GAME_DIR;
const std::string kProgram = kGameDir + "/zeph";
const std::string kBmlMake = ZEPH_BMLMAKE;
const std::string kMixPack = ZEPH_MIXPACK;
// The shipped back-end settings, in source form.
const std::string kShippedBackEnd = std::string(ZEPH_AUTOMATIONS_DIR) + "/../../../data/Data/BackEnd.ini";

// A UDP port no socket of the machine holds at the moment.
unsigned FreeUdpPort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return ntohs(address.sin_port);
}

// Each text found in `log` after the one before it; `shown` is told with a text not found.
void ExpectInOrder(const std::string& log, std::initializer_list<const char*> texts, const std::string& shown = "") {
  size_t at = 0;
  for (const char* text : texts) {
    const size_t next = log.find(text, at);
    EXPECT_NE(next, std::string::npos) << text << shown;
    if (next == std::string::npos) return;
    at = next;
  }
}

// Each text found in `log` from `at` on, after the one before it; `at` is left at the last one found
// (a text not found fails the test and stops the walk there).
bool ExpectFrom(const std::string& log, size_t& at, std::initializer_list<const char*> texts) {
  for (const char* text : texts) {
    const size_t next = log.find(text, at);
    if (next == std::string::npos) {
      ADD_FAILURE() << text << "\n" << log.substr(at);
      return false;
    }
    at = next;
  }
  return true;
}

// The whole file at `path` ("" when it cannot be read).
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every `key` in `text` replaced by `value`.
void ReplaceAll(std::string& text, const std::string& key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
}

// Pieces of a QA automation file, as the game's menu automation reads them: a menu transition, a
// press of the tester's pad on the menus' map, a sequence of actions (played once, or each time its
// state is entered), the sequences run as a state is entered, and the automation of one machine.
namespace qa {

std::string Transition(const char* transition, const char* delay = "0.5") {
  return std::string("<Action Name=\"A\" Type=\"AutomationTransitionAction\"><Property Name=\"Transition\" Value=\"") +
         transition + "\"/><Property Name=\"Delay\" Value=\"" + delay + "\"/></Action>";
}

std::string Press(const char* button, const char* delay = "0.5") {
  return std::string("<Action Name=\"P\" Type=\"AutomationInputAction\"><Property Name=\"Action\" Value=\"") + button +
         "\"/><Property Name=\"Delay\" Value=\"" + delay + "\"/></Action>";
}

std::string Presses(std::initializer_list<const char*> buttons) {
  std::string actions;
  for (const char* button : buttons) actions += Press(button);
  return actions;
}

// `executions` 0: each time its state is entered; else that many times (true: once).
std::string Sequence(const std::string& actions, int executions = 0) {
  return std::string("<Sequence Name=\"S\" Type=\"AutomationSequence\">") +
         (executions > 0 ? "<Property Name=\"NumExecutions\" Value=\"" + std::to_string(executions) + "\"/>" : "") +
         actions + "</Sequence>";
}

std::string OnEnter(const char* state, const std::string& sequences) {
  return std::string("<Event Name=\"") + state + "\" Type=\"AutomationStateEvent\"><Property Name=\"Event\" "
         "Value=\"OnEnter\"/><Property Name=\"StateName\" Value=\"" + state + "\"/>" + sequences + "</Event>";
}

std::string Automation(const char* fsm, const std::string& events) {
  return std::string("<Automation Name=\"") + fsm + "\" Type=\"Automation\">" + events + "</Automation>";
}

// The main menu's automation: its root takes `first` once each, in order, then quits, the quit
// dialog answered YES on the pad (its left choice, after `yesDelay` seconds); `more` adds events of
// other main menu states.
std::string MainMenuThenQuit(std::initializer_list<const char*> first, const std::string& more = "",
                             const char* yesDelay = "1.5") {
  std::string root;
  for (const char* transition : first) root += Sequence(Transition(transition), true);
  return Automation("MainMenu", OnEnter("MainMenuRoot", root + Sequence(Transition("QUIT"))) + more +
                                    OnEnter("__Idle__", Sequence(Press("ZL_POV_LEFT", yesDelay) + Press("ZL_BUTTON_OK"))));
}

}  // namespace qa

// A game folder in `folder` made of links to the built game's files, but for those named in
// `replaced`, which the test writes itself. The program takes its own folder as the game folder: it
// is a copy, not a link.
void MakeGameCopy(const std::string& folder, const std::vector<std::string>& replaced,
                  const std::string& source = kGameDir) {
  for (const auto& entry : fs::directory_iterator(source)) {
    const std::string name = entry.path().filename().string();
    bool skip = name == "zeph";
    for (const std::string& r : replaced) skip = skip || name == r;
    if (!skip) fs::create_symlink(entry.path(), folder + "/" + name);
  }
  fs::copy_file(source + "/zeph", folder + "/zeph");
  fs::permissions(folder + "/zeph", fs::perms::owner_all);
}

class GameProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_appData.Path().empty());
    ASSERT_FALSE(m_scratch.Path().empty());
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
  }

  // A QA copy of the game in `folder`: the shipped "Data.mix" extracted into the scratch folder's
  // "data" and packed again with the QA marker "Data/OfficQA.qaf" (the menu automation on).
  ::testing::AssertionResult MakeQaGameCopy(const std::string& folder) {
    MakeGameCopy(folder, {"Data.mix"});
    const std::string data = m_scratch.Path() + "/data";
    fs::remove_all(data);
    const ProgramResult extracted =
        RunProgram(kMixPack, {"--extract", kGameDir + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path());
    if (extracted.exitCode != 0) return ::testing::AssertionFailure() << "extract: " << extracted.errors;
    std::ofstream(data + "/Data/OfficQA.qaf") << "[CONFIG]\nENABLE_FSM_AUTOMATION = true\n";
    const ProgramResult packed = RunProgram(kMixPack, {folder + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path());
    if (packed.exitCode != 0) return ::testing::AssertionFailure() << "pack: " << packed.errors;
    return ::testing::AssertionSuccess();
  }

  // A QA copy of the game in `folder` that leaves the shipped archives as they are (the main data
  // archive passes its check): the QA marker and the `patched` files (path in the archive, text) go
  // to the patch archive "PATCH/Data.mix", which the game reads over the shipped data.
  ::testing::AssertionResult MakeQaPatchedCopy(const std::string& folder,
                                               const std::vector<std::pair<std::string, std::string>>& patched) {
    MakeGameCopy(folder, {"PATCH"});
    const std::string patch = m_scratch.Path() + "/patch";
    fs::remove_all(patch);
    fs::create_directories(patch + "/Data");
    fs::create_directories(folder + "/PATCH");
    std::ofstream(patch + "/Data/OfficQA.qaf") << "[CONFIG]\nENABLE_FSM_AUTOMATION = true\n";
    for (const auto& [path, text] : patched) std::ofstream(patch + "/" + path, std::ios::trunc) << text;
    ProgramResult step = RunProgram(kMixPack, {folder + "/PATCH/Data.mix", patch}, {}, m_scratch.Path(), m_scratch.Path());
    if (step.exitCode != 0) return ::testing::AssertionFailure() << "pack: " << step.errors;
    step = RunProgram(kMixPack, {"--mixfiles", folder + "/PATCH/mixfiles.lst", "Data.mix"}, {}, m_scratch.Path(),
                      m_scratch.Path());
    if (step.exitCode != 0) return ::testing::AssertionFailure() << "mixfiles: " << step.errors;
    return ::testing::AssertionSuccess();
  }

  // The launcher's settings record of a first run, with the account's user id `user` stored (by
  // default "rider", the player of the signed-in online walks) in the application-data folder
  // `appData` (by default the test's own).
  ::testing::AssertionResult StoreLauncherAccount(const std::string& user = "rider", std::string appData = "") {
    if (appData.empty()) appData = m_appData.Path();
    if (user.empty() || user.size() > 64) return ::testing::AssertionFailure() << "user id \"" << user << "\"";
    if (RunProgram(kProgram, {"--frames", "10", "--fixed-step"}, {{"ZEPH_APPDATA", appData}}, kGameDir, m_scratch.Path())
            .exitCode != 0) {
      return ::testing::AssertionFailure() << "first run";
    }
    const std::string settings = appData + "/Corvane/Trelmo/Settings.dat";
    std::string record = ReadFile(settings);
    if (record.size() < 109u) return ::testing::AssertionFailure() << "settings record of " << record.size() << " bytes";
    constexpr size_t kIdOffset = 44, kTextSize = 65;
    std::string stored(kTextSize, '\0');
    std::memcpy(stored.data(), user.data(), user.size());
    for (size_t i = 0; i + 1 < kTextSize; ++i) stored[i] = static_cast<char>(~stored[i]);
    stored[kTextSize - 1] = 1;
    record.replace(kIdOffset, kTextSize, stored);
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << record;
    return ::testing::AssertionSuccess();
  }
  // A QA copy of the game in `game` whose back-end names the local statistics and match-making
  // hosts (and the NAT punch-through server, when given), on a peer port of its own (another game on
  // the machine may hold the shipped one).
  ::testing::AssertionResult MakeOnlineQaCopy(const std::string& game, const std::string& statsHost,
                                              const std::string& matchMakingHost, const std::string& punchHost = "") {
    std::string named = ReadFile(kShippedBackEnd);
    for (const char* key : {"STATS_HOST =", "MATCHMAKING_HOST =", "NATPUNCH_HOST =", "PEER_PORT = 61111"}) {
      if (named.find(key) == std::string::npos) return ::testing::AssertionFailure() << "no " << key;
    }
    ReplaceAll(named, "STATS_HOST =", "STATS_HOST = " + statsHost);
    ReplaceAll(named, "MATCHMAKING_HOST =", "MATCHMAKING_HOST = " + matchMakingHost);
    if (!punchHost.empty()) ReplaceAll(named, "NATPUNCH_HOST =", "NATPUNCH_HOST = " + punchHost);
    ReplaceAll(named, "PEER_PORT = 61111", "PEER_PORT = " + std::to_string(FreeUdpPort()));
    return MakeQaPatchedCopy(game, {{"Data/BackEnd.ini", named}});
  }

  ProgramResult Run(const std::vector<std::string>& args,
                    std::vector<std::pair<std::string, std::string>> env = {}, const std::string& cwd = kGameDir,
                    const std::string& program = kProgram) {
    env.emplace_back("ZEPH_APPDATA", m_appData.Path());
    return RunProgram(program, args, env, cwd, m_scratch.Path());
  }
  // The automation `name` made from its XML in `automations` into the game folder's Debug/Automations,
  // where a QA start reads it.
  ProgramResult MakeAutomation(const std::string& automations, const std::string& game, const char* name) {
    return RunProgram(kBmlMake, {automations + "/" + name + ".xml", game + "/Debug/Automations/" + name + ".bml"}, {},
                      m_scratch.Path(), m_scratch.Path());
  }
  // The automation files `files` (name, XML) made into the QA game folder's "Debug/Automations", with
  // the descriptor list `list` (when empty, one naming the files in order).
  ::testing::AssertionResult InstallAutomations(const std::string& game,
                                                const std::vector<std::pair<std::string, std::string>>& files,
                                                std::string list = "") {
    const std::string automations = m_scratch.Path() + "/Automations";
    fs::create_directories(automations);
    fs::create_directories(game + "/Debug/Automations");
    if (list.empty()) {
      list = "<DescriptorList>";
      for (const auto& file : files) list += "<Descriptor file=\"Debug\\Automations\\" + file.first + ".xml\"/>";
      list += "</DescriptorList>";
    }
    std::vector<std::pair<std::string, std::string>> all{{"AutomationDescriptorList", list}};
    all.insert(all.end(), files.begin(), files.end());
    for (const auto& [name, xml] : all) {
      std::ofstream(automations + "/" + name + ".xml", std::ios::trunc) << xml;
      const ProgramResult made = MakeAutomation(automations, game, name.c_str());
      if (made.exitCode != 0) return ::testing::AssertionFailure() << name << ": " << made.errors;
    }
    return ::testing::AssertionSuccess();
  }
  // The project's QA automation template `name` ("<name>.xml.in"), each key replaced by its value,
  // installed in `game` with the project's descriptor list naming it in place of the retire walk.
  ::testing::AssertionResult InstallAutomationTemplate(const std::string& game, const std::string& name,
                                                       std::initializer_list<std::pair<const char*, std::string>> keys) {
    std::string list = ReadFile(std::string(ZEPH_AUTOMATIONS_DIR) + "/AutomationDescriptorList.xml");
    std::string script = ReadFile(std::string(ZEPH_AUTOMATIONS_DIR) + "/" + name + ".xml.in");
    if (list.empty() || script.empty()) return ::testing::AssertionFailure() << "no template " << name;
    ReplaceAll(list, "QuickRaceRetire", name);
    for (const auto& [key, value] : keys) ReplaceAll(script, key, value);
    return InstallAutomations(game, {{name, script}}, list);
  }
  // The QA game in `game` played in fixed steps for at most `frames`, pad 0 plugged in for the
  // automation, the log contexts `logs` printed, its saves in `appData`.
  ProgramResult PlayQa(const std::string& game, int frames, const std::string& logs, const std::string& appData) {
    const std::string pad = ConnectedPad("qa-pad.txt");
    return RunProgram(game + "/zeph", {"--frames", std::to_string(frames), "--fixed-step", "--input-script", pad},
                      {{"ZEPH_LOG", logs}, {"ZEPH_APPDATA", appData}}, game, m_scratch.Path());
  }
  // A pad script `file` in the scratch folder that plugs pad 0 in at the first frame: the automation
  // presses its buttons.
  // A QA copy of the game whose MX1 field is cut to three riders, the player's among them: he is on
  // the podium of every race he rides.
  ::testing::AssertionResult MakeThreeRiderQaCopy(const std::string& folder) {
    if (::testing::AssertionResult copied = MakeQaGameCopy(folder); !copied) return copied;
    const std::string data = m_scratch.Path() + "/data";
    std::ofstream(m_scratch.Path() + "/rosters.xml")
        << "<Rosters><Roster Key=\"ROSTER_MX1\"><TotalParticipantCount_Val>3</TotalParticipantCount_Val>"
           "<RosterItem Pilot_Key=\"PIL_01\" Fixed_Val=\"yes\"/><RosterItem Pilot_Key=\"PIL_02\" Fixed_Val=\"yes\"/>"
           "<RosterItem Pilot_Key=\"PIL_03\" Fixed_Val=\"yes\"/></Roster>"
           "<Roster Key=\"ROSTER_MX2\"><TotalParticipantCount_Val>6</TotalParticipantCount_Val>"
           "<RosterItem Pilot_Key=\"PIL_21\" Fixed_Val=\"yes\"/><RosterItem Pilot_Key=\"PIL_22\" Fixed_Val=\"yes\"/>"
           "<RosterItem Pilot_Key=\"PIL_23\" Fixed_Val=\"yes\"/><RosterItem Pilot_Key=\"PIL_27\" Fixed_Val=\"yes\"/>"
           "</Roster></Rosters>";
    ProgramResult step = RunProgram(kBmlMake, {m_scratch.Path() + "/rosters.xml", data + "/Data/DB/DB_Rosters.bml"}, {},
                                    m_scratch.Path(), m_scratch.Path());
    if (step.exitCode != 0) return ::testing::AssertionFailure() << "rosters: " << step.errors;
    step = RunProgram(kMixPack, {folder + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path());
    if (step.exitCode != 0) return ::testing::AssertionFailure() << "pack: " << step.errors;
    return ::testing::AssertionSuccess();
  }

  std::string ConnectedPad(const std::string& file) {
    const std::string pad = m_scratch.Path() + "/" + file;
    std::ofstream(pad) << "frame 1: connect pad0\n";
    return pad;
  }

  TempFolder m_appData;
  TempFolder m_scratch;
};

TEST_F(GameProgram, Runs300FramesOnItsDataAndExitsCleanly) {
  const ProgramResult run = Run({"--frames", "300", "--fixed-step"}, {{"ZEPH_LOG", "/ENGINE/CORE,/GAME/APP"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("frame loop ended after 300 frames"), std::string::npos) << run.errors;
  // The graphic components' deferred writes are synchronised from the start.
  EXPECT_NE(run.errors.find("graphic command pool and material synchroniser attached"), std::string::npos) << run.errors;
  // The launcher kept its settings in the player's application-data folder.
  EXPECT_TRUE(fs::exists(m_appData.Path() + "/Corvane/Trelmo/Config.ini"));
}

// A newcomer's run: one line at the end says what happened.
TEST_F(GameProgram, EachRunEndsWithASummaryLine) {
  const ProgramResult run = Run({"--frames", "120", "--fixed-step"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const RunSummary summary = ReadRunSummary(run.errors);
  ASSERT_TRUE(summary.found) << run.errors;
  EXPECT_EQ(summary.frames, 120u);
  EXPECT_EQ(summary.clock, "fixed-step");
  EXPECT_EQ(summary.reason, "frame limit");
  EXPECT_EQ(summary.exitCode, 0);
  EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line, nothing else: " << run.errors;
}

TEST_F(GameProgram, HelpListsTheStandInOptionsAndUnknownOnesAreRefused) {
  const std::string out = m_scratch.Path() + "/help.txt";
  ProgramResult help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0) << help.errors;
  EXPECT_FALSE(ReadRunSummary(help.errors).found) << "no run";

  // The list goes to standard output: read it through a shell redirection of our own.
  const ProgramResult listed =
      RunProgram("/bin/sh", {"-c", "\"" + kProgram + "\" --help > \"" + out + "\""}, {}, kGameDir, m_scratch.Path());
  ASSERT_EQ(listed.exitCode, 0) << listed.errors;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* option : {"--frames N", "--fixed-step", "--input-script FILE", "--help"}) {
    EXPECT_NE(text.str().find(option), std::string::npos) << option << " in " << text.str();
  }

  const ProgramResult unknown = Run({"--frame", "20"});
  EXPECT_NE(unknown.exitCode, 0);
  EXPECT_NE(unknown.errors.find("unknown option \"--frame\""), std::string::npos) << unknown.errors;
  EXPECT_NE(unknown.errors.find("--fixed-step"), std::string::npos) << "with the list: " << unknown.errors;
  EXPECT_FALSE(ReadRunSummary(unknown.errors).found) << "the run never started";
}

// The player closes the game once its first screen is up: it quits within a few frames, cleanly.
TEST_F(GameProgram, ACloseEndsTheRunningGameWithinAFewFrames) {
  bool signalled = false;
  // Real time, so that the game is still running when the close arrives; the limit only bounds a
  // game that would ignore it.
  const ProgramResult run = RunProgramSignalledAt(
      kProgram, {"--frames", "1200"},
      {{"ZEPH_APPDATA", m_appData.Path()}, {"ZEPH_LOG", "/GAME/DIRECTOR,/ENGINE/CORE"}}, kGameDir,
      "enter IntroFlow", SIGTERM, &signalled);
  ASSERT_TRUE(signalled) << run.errors;
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const RunSummary summary = ReadRunSummary(run.errors);
  ASSERT_TRUE(summary.found) << run.errors;
  EXPECT_EQ(summary.reason, "quit") << run.errors;
  EXPECT_EQ(summary.clock, "real-time");
  unsigned closeFrame = 0;
  const size_t at = run.errors.find("close requested by a signal before frame ");
  ASSERT_NE(at, std::string::npos) << run.errors;
  ASSERT_EQ(std::sscanf(run.errors.c_str() + at, "close requested by a signal before frame %u", &closeFrame), 1);
  EXPECT_LE(summary.frames, closeFrame + 15) << run.errors;
}

TEST_F(GameProgram, DirectorRunsTheIntroFlowThenTheMainMenu) {
  const ProgramResult run =
      Run({"--frames", "900", "--fixed-step"}, {{"ZEPH_LOG", "/GAME/DIRECTOR,/GAME/MODULES/RESOURCES3D"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t intro = run.errors.find("enter IntroFlow");
  ASSERT_NE(intro, std::string::npos) << run.errors;
  const size_t menu = run.errors.find("enter MainMenu", intro);
  EXPECT_NE(menu, std::string::npos) << run.errors;
  // The main menu is entered after the intro flow, never before it.
  EXPECT_EQ(run.errors.find("enter MainMenu"), menu) << run.errors;
  // The start-up's "Menu" set builds the menus' world (the sample stage's eight objects, the menu
  // rider's two among them) before the main menu shows.
  const size_t world = run.errors.find("the menus' world arrives with 8 object(s)");
  EXPECT_LT(world, menu) << run.errors;
  EXPECT_LT(run.errors.find("the \"Menu\" resource set is applied"), menu) << run.errors;
}

// The menus' world builds its camera set before the main menu: its one camera (which the scripts hang
// on a scene object) with the menu flow's "Menu" after-effects.
TEST_F(GameProgram, TheMenuWorldShowsItsCameraWithTheMenuAfterEffects) {
  const ProgramResult run = Run({"--frames", "900", "--fixed-step"}, {{"ZEPH_LOG", "/GAME/DIRECTOR,/GAME3D/MENU_WORLD,/CAMERALIB"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t cameras = run.errors.find(
      "[/GAME3D/MENU_WORLD] info: menu cameras: 1 camera(s) from Data\\Cameras\\MenuCamera.xml, 3 after-effect categor(ies), "
      "shown camera simple animated, category \"Menu\"\n");
  ASSERT_NE(cameras, std::string::npos) << run.errors;
  EXPECT_LT(cameras, run.errors.find("menu world loaded: 2 scenes")) << run.errors;
  EXPECT_LT(cameras, run.errors.find("enter MainMenu")) << run.errors;
  // The menu's own after-effect values: none of the race's categories is asked for.
  EXPECT_EQ(run.errors.find("which is no category"), std::string::npos) << run.errors;
}

// The main menu's root page applies its database view configuration on entry: the start-up
// controller's view configurator sends the navigation bar its input switch.
TEST_F(GameProgram, TheMainMenuRootConfiguresItsNavigationBarFromTheDatabase) {
  const ProgramResult run = Run({"--frames", "1200", "--fixed-step"},
                                {{"ZEPH_LOG", "/GAME/DIRECTOR,/UI/Modules/ViewConfiguratorModule,/UI/WIDGETS/NAVBAR"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t menu = run.errors.find("enter MainMenu");
  ASSERT_NE(menu, std::string::npos) << run.errors;
  // "MAINMENU_ROOT_ENTER": "SetInputEnabledAction" to "MainMenuNavigationBar" (their ids' hashes).
  const size_t applied = run.errors.find("configuration 0xa00e664437bb1e3d: 1 entry", menu);
  ASSERT_NE(applied, std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("action 0x8debe88d348e0428 sent to view 0x2209b2752879ed7e with 1 argument(s)", applied),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("answers the action"), std::string::npos) << run.errors;
  // The bar along the bottom shows the prompts of the main menu's button list, one a slot.
  const size_t select = run.errors.find("\"MainMenuNavigationBar\": slot 1 shows PCBTN_confirm \"Select\"\n", menu);
  EXPECT_NE(select, std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("\"MainMenuNavigationBar\": slot 2 shows PCBTN_back \"Back\"\n", select), std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("has no prompt"), std::string::npos) << run.errors;
}

TEST_F(GameProgram, TheStartReadsTheRaceConfigurations) {
  const ProgramResult run = Run({"--frames", "300", "--fixed-step"}, {{"ZEPH_LOG", "/GAME/RACE/CONFIGS"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("32 race configurations read from Data\\Race\\RaceConfigs.xml"), std::string::npos)
      << run.errors;
}

// The start makes the online manager over the shipped match descriptions, with the network layer's
// match-maker; with no match-making host it stays offline, stepped every frame without a session.
TEST_F(GameProgram, TheStartMakesTheOnlineManagerAndItStaysOffline) {
  const ProgramResult run = Run({"--frames", "300", "--fixed-step"}, {{"ZEPH_LOG", "/GAME/ONLINE,/GAME/APP"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  ExpectInOrder(run.errors, {"online manager created: match-making host none, a match-maker, no session",
                             "the login and the online pages reach the online manager"},
                "\n" + run.errors);
  EXPECT_EQ(run.errors.find("error"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("warning"), std::string::npos) << run.errors;
}

// The graphic start-up script reads the team and bike graphic lists through the "GfxKiv" library; at
// the start, before any race set is loaded, they are still empty.
TEST_F(GameProgram, TheGraphicStartUpScriptReadsTheGraphicListsFromLua) {
  const ProgramResult run = Run({"--frames", "300", "--fixed-step"}, {{"ZEPH_LOG", "/Lua"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("[/Lua] info: graphic lists: 0 team(s), 0 bike(s)\n"), std::string::npos) << run.errors;
  // It runs the menu rider's script, which tells why the rider is not on show without the menu's
  // resources (and so has the "AnimKit" library it calls).
  EXPECT_NE(run.errors.find("[/Lua] info: menu rider: "), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("menu rider: not started (no \"AnimKit\" library)"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("[/Lua] warning"), std::string::npos) << run.errors;
}

// The main menu shows the rider animated: the script starts him once the menus' world runs with the
// animation resource the "Menu" set brought, and the menu world steps him with the animation kit.
TEST_F(GameProgram, TheMainMenuShowsTheMenuRiderAnimated) {
  const ProgramResult run = Run({"--frames", "300", "--fixed-step"},
                                {{"ZEPH_LOG", "/Lua,/GAME/APP/WORLDS,/GAME3D/MENU_WORLD,/GAME/STAGE"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t runs = run.errors.find("the menus' world runs: \"MenuWorld/WorldRunning\" is raised");
  ASSERT_NE(runs, std::string::npos) << run.errors;
  const size_t animated = run.errors.find("[/Lua] info: menu rider: animated", runs);
  ASSERT_NE(animated, std::string::npos) << run.errors;
  const size_t stepped = run.errors.find("menu world: the animation kit steps 1 actor instance(s)", animated);
  ASSERT_NE(stepped, std::string::npos) << run.errors;
  EXPECT_LT(stepped, run.errors.find("stage: main menu")) << run.errors;
}

// The movie player made at the start brings its 2D manager into the engine's worlds, which renders
// it from then on, and the colour table its texts and skins read.
TEST_F(GameProgram, TheMoviePlayersWorldJoinsTheEngineAndIsRendered) {
  const ProgramResult run = Run({"--frames", "30", "--fixed-step"}, {{"ZEPH_LOG", "/LIBS/FLINXPLAYER"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t made = run.errors.find("the 2D manager is made with its 4 renderers");
  ASSERT_NE(made, std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("the 2D manager renders its first frame", made), std::string::npos) << run.errors;
}

// The application runs the player's two passes in each of its presentation steps.
TEST_F(GameProgram, TheMoviePlayerRunsBothPassesEveryFrame) {
  const ProgramResult run = Run({"--frames", "300", "--fixed-step"}, {{"ZEPH_LOG", "/LIBS/FLINXPLAYER"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t made = run.errors.find("the 2D manager is made with its 4 renderers");
  ASSERT_NE(made, std::string::npos) << run.errors;
  const size_t first = run.errors.find("the movie player runs its first update", made);
  ASSERT_NE(first, std::string::npos) << run.errors;
  unsigned updates = 0, draws = 0;
  const size_t ran = run.errors.find("the movie player ran ", first);
  ASSERT_NE(ran, std::string::npos) << run.errors;
  ASSERT_EQ(std::sscanf(run.errors.c_str() + ran, "the movie player ran %u updates and %u draws", &updates, &draws), 2);
  // The first frames of the run start the program; every later frame presents.
  EXPECT_GT(updates, 290u);
  EXPECT_EQ(updates, draws);
  EXPECT_NE(run.errors.find("Data\\ColorsDictionary.xml: 17 colours"), std::string::npos) << run.errors;
  // The start reads the base game's texture library sets.
  EXPECT_NE(run.errors.find("Data\\UI\\TextureLibrarySets.xml: 6 texture library sets"), std::string::npos) << run.errors;
}

TEST_F(GameProgram, TheStartReadsBothInputConfigurationFiles) {
  const ProgramResult run = Run({"--frames", "30", "--fixed-step"}, {{"ZEPH_LOG", "/GAME/APP"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("the input configuration read"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("could not be read"), std::string::npos) << run.errors;
}

// The started game follows the input devices: a pad plugged in and pulled out by the input script is
// seen coming and going.
TEST_F(GameProgram, TheGameFollowsAPadPluggedInAndPulledOut) {
  const std::string script = m_scratch.Path() + "/pad.script";
  std::ofstream(script) << "frame 10: connect pad0\nframe 30: disconnect pad0\n";
  const ProgramResult run =
      Run({"--frames", "50", "--fixed-step", "--input-script", script}, {{"ZEPH_LOG", "/GAME/INPUT/DEVICES"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t came = run.errors.find("input device 0 connected");
  ASSERT_NE(came, std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("input device 0 disconnected", came), std::string::npos) << run.errors;
}

// A pad script that stops before the quick race is chosen leaves the game on its main menu: the run
// used to wait there to its frame limit and end as a run the limit cut (exit 0). A run whose script
// played its last event before the limit says so, naming the script and the frame, and ends with its
// own exit code; a limit that cuts the script, a script that only plugs a pad in and a run without
// one end as before.
TEST_F(GameProgram, AnInputScriptThatEndsBeforeTheFrameLimitIsSaidAndEndsWithItsOwnCode) {
  const std::string ended = "zeph: the input script \"";
  struct Case {
    const char* name;
    const char* script;  // none when null
    int exitCode;
    const char* endedAt;  // the frame the run says the script ended at; null when it says nothing
  };
  const Case cases[] = {
      {"cut after the d-pad, before the choice", "frame 1: connect pad0\nframe 900: press pad0 PAD_DPAD_DOWN\n"
                                                 "frame 904: release pad0 PAD_DPAD_DOWN\n",
       3, "904"},
      {"cut by the limit", "frame 1: connect pad0\nframe 900: press pad0 PAD_DPAD_DOWN\n"
                           "frame 904: release pad0 PAD_DPAD_DOWN\nframe 1400: press pad0 PAD_A\n",
       0, nullptr},
      {"a pad plugged in only", "frame 1: connect pad0\n", 0, nullptr},
      {"no script", nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--frames", "1200", "--fixed-step"};
    const std::string script = m_scratch.Path() + "/pad.script";
    if (c.script != nullptr) {
      std::ofstream(script) << c.script;
      args.insert(args.end(), {"--input-script", script});
    }
    const ProgramResult run = Run(args, {{"ZEPH_LOG", "/GAME/STAGE"}});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    EXPECT_NE(run.errors.find("stage: main menu\n"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("stage: quick race"), std::string::npos) << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "frame limit") << run.errors;
    EXPECT_EQ(summary.exitCode, c.exitCode) << run.errors;
    if (c.endedAt != nullptr) {
      const std::string said = ended + script + "\" ended at frame " + c.endedAt + ", " +
                               std::to_string(1200 - std::stoi(c.endedAt)) + " frame(s) before the frame limit";
      EXPECT_NE(run.errors.find(said), std::string::npos) << said << "\n" << run.errors;
    } else {
      EXPECT_EQ(run.errors.find(ended), std::string::npos) << run.errors;
    }
  }
}

// A script named relative to where the run starts is the one played, though the game works from its
// own folder: checked at the start, it must not be looked for again in the game folder and lost.
TEST_F(GameProgram, AnInputScriptNamedRelativeToTheStartFolderIsPlayed) {
  std::ofstream(m_scratch.Path() + "/pad.script") << "frame 10: connect pad0\n";
  const ProgramResult run = Run({"--frames", "30", "--fixed-step", "--input-script", "pad.script"},
                                {{"ZEPH_LOG", "/GAME/INPUT/DEVICES"}}, m_scratch.Path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors.find("cannot be opened"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("input device 0 connected"), std::string::npos) << run.errors;
}

// Pad 0, plugged in by the script, reaches the movies through its menu script: a press of the
// d-pad fills the movie input buffer with a press and a release of "ZL_POV_DOWN"; the menu sounds
// are loaded and the mouse moves.
TEST_F(GameProgram, PadZeroFillsTheMovieInputBufferFromItsMenuScript) {
  const std::string script = m_scratch.Path() + "/menu.script";
  std::ofstream(script) << "frame 1: connect pad0\nframe 40: press pad0 PAD_DPAD_DOWN\n"
                           "frame 44: release pad0 PAD_DPAD_DOWN\nframe 50: mouse move 640 360\n"
                           "frame 51: mouse down LEFT\nframe 54: mouse up LEFT\nframe 56: disconnect pad0\n";
  const ProgramResult run = Run({"--frames", "60", "--fixed-step", "--input-script", script},
                                {{"ZEPH_LOG", "/LIBS/FLINXPLAYER/INPUT,/GAME/MODULES/INPUT,/GAME/APP"}});
  EXPECT_EQ(run.exitCode, 3) << "the script ends at frame 56: " << run.errors;
  const size_t loaded = run.errors.find("controller scripts loaded (flags 3)");
  ASSERT_NE(loaded, std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("pad 0 reads its menu map"), std::string::npos) << run.errors;
  const size_t pressed = run.errors.find("pad 0: ZL_POV_DOWN\n", loaded);
  ASSERT_NE(pressed, std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("pad 0: ZL_POV_DOWN released", pressed), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("ZL_POV_UP"), std::string::npos) << "nothing else was pressed: " << run.errors;
  EXPECT_EQ(run.errors.find("menu sound library"), std::string::npos) << "both sound files read: " << run.errors;
  EXPECT_EQ(run.errors.find("no window for the mouse"), std::string::npos) << run.errors;
  // The movies hear of the pad that went.
  EXPECT_NE(run.errors.find("pad 0 is disconnected"), std::string::npos) << run.errors;
}

TEST_F(GameProgram, TheGameAudioReadsItsConfigurationAndRunsEveryFrame) {
  const ProgramResult run = Run({"--frames", "300", "--fixed-step"}, {{"ZEPH_LOG", "/LIBS/SOUNDLIB"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("game audio: sfx\\AudioConfig.xml read"), std::string::npos) << run.errors;
  unsigned updates = 0;
  const size_t counted = run.errors.find(" frames updated");
  ASSERT_NE(counted, std::string::npos) << run.errors;
  const size_t start = run.errors.rfind("game audio: ", counted);
  ASSERT_EQ(std::sscanf(run.errors.c_str() + start, "game audio: %u frames updated", &updates), 1) << run.errors;
  // The presentation step runs from the application's first frame on.
  EXPECT_GE(updates, 295u) << run.errors;
  EXPECT_LE(updates, 300u) << run.errors;
}

TEST_F(GameProgram, MakesItsOwnFolderTheWorkingDirectory) {
  const ProgramResult run = Run({"--frames", "5", "--fixed-step"}, {}, m_scratch.Path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST_F(GameProgram, RunsWithoutSteamAndSaysSo) {
  const ProgramResult run = Run({"--frames", "5", "--fixed-step"}, {{"ZEPH_STEAM", "off"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("Steam is not available"), std::string::npos) << run.errors;
}

TEST_F(GameProgram, FailedStartIsReported) {
  // The program and its libraries without any game data.
  TempFolder empty;
  ASSERT_FALSE(empty.Path().empty());
  for (const char* file : {"zeph", "libzephgame.so", "libkiv.so", "libvestibule.so", "libzephsteam.so"}) {
    fs::create_symlink(kGameDir + "/" + file, empty.Path() + "/" + file);
  }
  // A link keeps the program in the game folder: a copy stands where the data is missing.
  fs::remove(empty.Path() + "/zeph");
  fs::copy_file(kProgram, empty.Path() + "/zeph");
  fs::permissions(empty.Path() + "/zeph", fs::perms::owner_all);
  const ProgramResult run = Run({"--frames", "5", "--fixed-step"}, {}, kGameDir, empty.Path() + "/zeph");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.errors.find("mixfiles.lst"), std::string::npos) << run.errors;
}

// The program carries the digest of the archive the data build packed: the shipped archive passes, a
// repacked one is reported though its own trailing digest holds (and still played: the check only
// marks the main archive as modified).
TEST_F(GameProgram, TheMainArchiveIsCheckedAgainstTheDigestOfTheBuild) {
  const ProgramResult shipped = Run({"--frames", "5", "--fixed-step"}, {{"ZEPH_LOG", "/LIBS/FILES/MIX"}});
  EXPECT_EQ(shipped.exitCode, 0) << shipped.errors;
  EXPECT_EQ(shipped.errors.find("does not match"), std::string::npos) << shipped.errors;

  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  MakeGameCopy(game.Path(), {"Data.mix"});
  // Repacked with one more file: a sound archive with its own trailing digest, but not the one shipped.
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", kGameDir + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path())
                .exitCode,
            0);
  std::ofstream(data + "/Data/Extra.txt") << "not shipped\n";
  ASSERT_EQ(RunProgram(kMixPack, {game.Path() + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode, 0);
  const ProgramResult changed =
      Run({"--frames", "5", "--fixed-step"}, {{"ZEPH_LOG", "/LIBS/FILES/MIX"}}, game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(changed.exitCode, 0) << changed.errors;
  EXPECT_NE(changed.errors.find("the digest of DATA.MIX does not match"), std::string::npos) << changed.errors;
}

// Official QA mode with menu automation on: an automation of the main menu sends "QUIT" once its root
// page is entered, and the main menu's exit opens the director's quit dialog. While it is up the main
// menu's machine rests in "__Idle__": there the automation presses the pad's back button (a tester's
// pad in slot 0), the dialog's default choice "NO". No one touches the game.
TEST_F(GameProgram, AQAAutomationDrivesTheMainMenuToTheQuitDialogAndAnswersNo) {
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  // A QA installation: the data archive holds the QA marker with the automation switch on.
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));

  // The automation files, as the game reads XML: their binary images, in the folder it looks in. The
  // root's quit is played once: a later visit of the root page waits.
  const std::string mainMenu = qa::Automation(
      "MainMenu", qa::OnEnter("MainMenuRoot", qa::Sequence(qa::Transition("QUIT"), true) +
                                                  qa::Sequence("<Action Name=\"Wait\" Type=\"AutomationAction\">"
                                                               "<Property Name=\"Delay\" Value=\"1000\"/></Action>")) +
                      qa::OnEnter("__Idle__", qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.5"))));
  ASSERT_TRUE(InstallAutomations(game.Path(), {{"MainMenu", "<Automations>" + mainMenu + "</Automations>"}}));

  const std::string pad = ConnectedPad("pad.txt");
  const ProgramResult run = Run({"--frames", "900", "--fixed-step", "--input-script", pad},
                                {{"ZEPH_LOG", "/GAME/DIRECTOR,/FSM/Automation,/GAME/DIALOGS,/GAME/APP,/LIBS/FLINXPLAYER"}},
                                game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("1 automations enabled"), std::string::npos) << run.errors;
  // Testers see the placeholder picture where a texture should never show.
  EXPECT_NE(run.errors.find("the QA placeholder picture is \"never_shown\""), std::string::npos) << run.errors;
  const size_t menu = run.errors.find("enter MainMenu");
  ASSERT_NE(menu, std::string::npos) << run.errors;
  const size_t open = run.errors.find("quit dialog \"QuitDialog\" open", menu);
  ASSERT_NE(open, std::string::npos) << run.errors;
  // The dialog manager shows the request at the next frame as a view of the game's dialog movie, laid
  // out with the dialog's three choices and the focus on its default one, "NO".
  EXPECT_NE(run.errors.find("Menu\\dialogsave.kzf open for the type \"generic\": 3 choices, focus on 1", open),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("shown without a view", open), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("the dialog list"), std::string::npos) << "every dialog list is there: " << run.errors;
  // The back button answers the focused choice; the movie plays its exit and closes, the director
  // takes "NO" and the game runs on to the frame limit instead of quitting.
  const size_t closed = run.errors.find("Menu\\dialogsave.kzf closes with choice 1", open);
  ASSERT_NE(closed, std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("quit dialog \"QuitDialog\" answered NO", closed), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("answered YES"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("FRM_EXIT_end points outside"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("ended by frame limit"), std::string::npos) << run.errors;
}

// The main menu's online choice takes the director to its online state: the online controller is
// made and its menu machine signs the player in. Each refusal the real program meets is told at once
// and shown by its login error's dialog (one choice, "OK", which no one closes here), and the online
// menus go back to the main menu, whose next visit quits: nobody chose a pad on the title page (it
// moved on by itself), so no profile is current; a pad chosen, but the main data archive repacked;
// a pad chosen and the shipped archives, whose back-end settings name no statistics host.
TEST_F(GameProgram, TheOnlineMenusMeetTheLoginsRefusalAndGiveTheMainMenuBack) {
  struct Case {
    bool choosePad;
    bool repackedData;
    const char* refusal;
    const char* error;
    const char* dialog;
  };
  for (const Case& c : {Case{false, true, "login failed with error -998: DIALOG_OL_NO_PROFILE",
                             "ERROR/Login/NoProfileSignedIn", "error dialog DIALOG_OL_NO_PROFILE asked for"},
                        Case{true, true, "login failed with error -979: DIALOG_OL_SHA1_FAILED",
                             "ERROR/Login/CorruptDataCRC", "error dialog DIALOG_OL_SHA1_FAILED asked for"},
                        Case{true, false, "login failed with error -987: DIALOG_OL_SERVICE_TEMP_DOWN",
                             "ERROR/Login/OnlineServiceTemporarilyNotAvailable",
                             "error dialog DIALOG_OL_SERVICE_TEMP_DOWN asked for"}}) {
    SCOPED_TRACE(c.refusal);
    GameFolder game;
    ASSERT_FALSE(game.Path().empty());
    ASSERT_TRUE(c.repackedData ? MakeQaGameCopy(game.Path()) : MakeQaPatchedCopy(game.Path(), {}));
    const std::string title =
        c.choosePad ? qa::Automation("InitFlow", qa::OnEnter("PressStart", qa::Sequence(qa::Press("ZL_BUTTON_OK", "0.2"), true)))
                    : "";
    ASSERT_TRUE(InstallAutomations(game.Path(),
                                   {{"Online", "<Automations>" + title + qa::MainMenuThenQuit({"ONLINE"}) + "</Automations>"}}));
    const ProgramResult run =
        PlayQa(game.Path(), 3000,
               "/GAME/DIRECTOR,/GAME/ONLINE,/FSM/Menu/States,/GAME/ERRORS,/GAME/MODULES/MAIN_MENU,/GAME/DIALOGS,"
               "/GAME/MODULES/ONLINE_OVERLAY",
               m_appData.Path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("is the active user") != std::string::npos, c.choosePad) << run.errors;
    ExpectInOrder(run.errors,
                  {"enter MainMenu", "MainMenu: state MainMenuRoot entered", "online controller created",
                   "OnlineMenu: state OnlineLogin entered", c.refusal,
                   // The state's behaviour follows the state's login instead of starting one.
                   "login behaviour: following the state's login (start menu, none of its own)",
                   "enter Online label \"\" menu \"OnlineMenu\"", "online controller destroyed",
                   "enter MainMenu", "MainMenu: state MainMenuRoot entered", "quit dialog \"QuitDialog\" answered YES"},
                  "\n" + run.errors);
    // The main menu made the error module with the login errors; the refusal is raised as the login
    // error of its code.
    ExpectInOrder(run.errors,
                  {"error module created (52 errors)", "the main menu's error module shows 22 login errors (\"LoginErrors\"), login module connected",
                   "main-menu controller created", c.refusal, c.error, c.dialog,
                   "Menu\\dialogsave.kzf open for the type \"generic\": 1 choices"},
                  "\n" + run.errors);
    EXPECT_EQ(run.errors.find("ERROR_POST/"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("login behaviour: login started"), std::string::npos) << "one login only: " << run.errors;
    EXPECT_EQ(run.errors.find("OnlineMenu: state OnlineMainPage entered"), std::string::npos) << run.errors;
    // The online menus' extra sounds are there while they run.
    EXPECT_NE(run.errors.find("online controller created (track set, menu sounds loaded)"), std::string::npos)
        << run.errors;
    // Its modules for the login and the online pages: the anti-cheat blob off until the service asks.
    EXPECT_NE(run.errors.find("online module, save support and match parameters ready (anti-cheat off, statistics writes on)"),
              std::string::npos)
        << run.errors;
    // The overlay over the online pages comes with the online menus' controller.
    EXPECT_NE(run.errors.find("overlay \"OnlineOverlay\" made (OnlineOverlayController)"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("ended by quit, exit code 0"), std::string::npos) << run.errors;
  }
}

// A player of the PC game with an online account: he chooses his pad on the title page (its device
// becomes the profile manager's active user), the launcher holds his account, the machine has a
// network route and the statistics host (here a local one that accepts every request) takes the
// profile's upload. The login is accepted and the online main page shows; OK creates a quick race
// match, whose session is made on this machine (its row confirmed by a local match-making host): the
// online quick race's menus take over and their loading page waits for the session, which the
// mode's template builds, and the lobby shows with the player as its host; BACK there leaves the
// match through the leaving page, back to the online main page, whose BACK leaves the online menus;
// the main menu quits.
TEST_F(GameProgram, ASignedInPlayerReachesTheOnlinePagesAndLeavesThemForTheMainMenu) {
  if (ReadFile("/proc/net/route").find("\t00000000\t") == std::string::npos) GTEST_SKIP() << "no default route";
  ASSERT_TRUE(StoreLauncherAccount());
  // The statistics host accepts the upload; the match-making host confirms the session's row.
  NetTests::LoopbackServer service(NetTests::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"));
  NetTests::LoopbackServer matchMaking([](int s, const std::string& request) {
    const std::string body = request.rfind("POST ", 0) == 0 ? R"({"POST":{"ok":1}})" : "";
    NetTests::LoopbackServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return true;
  });
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeOnlineQaCopy(game.Path(), service.Host(), matchMaking.Host()));
  const std::string title =
      qa::Automation("InitFlow", qa::OnEnter("PressStart", qa::Sequence(qa::Press("ZL_BUTTON_OK", "0.2"), true)));
  // Each page's first visit goes on, a later one goes back.
  const std::string online = qa::Automation(
      "OnlineMenu", qa::OnEnter("OnlineMainPage", qa::Sequence(qa::Presses({"ZL_POV_DOWN", "ZL_POV_DOWN"}) +
                                                                   qa::Press("ZL_BUTTON_OK", "1.0"),
                                                               true) +
                                                      qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
                        qa::OnEnter("OnlineCreateMatch", qa::Sequence(qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                                                             qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))));
  const std::string mode =
      qa::Automation("OnlineQuickRaceGMConf", qa::OnEnter("OnlineLobby", qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))));
  ASSERT_TRUE(InstallAutomations(
      game.Path(),
      {{"Online", "<Automations>" + title + qa::MainMenuThenQuit({"ONLINE"}) + online + mode + "</Automations>"}}));
  const ProgramResult run =
      PlayQa(game.Path(), 6000,
             "/GAME/DIRECTOR,/GAME/ONLINE,/GAME/ERRORS,/FSM/Menu/States,/FSM/LayeredViewState,/GAME/MODULES/MAIN_MENU,/UI/ONLINE",
             m_appData.Path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  size_t at = 0;
  ASSERT_TRUE(ExpectFrom(run.errors, at,
                         {"pad 0 chosen: device 0 is the active user", "MainMenu: state MainMenuRoot entered",
                          "online controller created", "OnlineMenu: state OnlineLogin entered",
                          "sign-in of the current profile started", "profile upload accepted",
                          "the profile is signed in online", "login behaviour: logged in (kind 0, level 3)",
                          "OnlineMenu: state OnlineCheckInvite entered", "OnlineMenu: state OnlineMainPage entered",
                          "OnlineMenu: state OnlineCreateMatch entered",
                          "match creation: the session of game mode 101 is being created",
                          "game-mode controller: OnlineQuickRaceMacroController",
                          "OnlineQuickRaceGMConf: state OnlineLobbyLoad entered",
                          "session reached as host", "OnlineQuickRaceGMConf: state OnlineLobby entered",
                          "OnlineLobby: 3 of 3 layers shown",
                          "OnlineQuickRaceGMConf: state OnlineLobbyUnload entered",
                          "OnlineMenu: state OnlineMainPage entered"}));
  EXPECT_EQ(run.errors.find("login failed"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("no session could be built"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("ERROR_POST/"), std::string::npos) << run.errors;
  EXPECT_TRUE(ExpectFrom(run.errors, at,
                         {"online controller destroyed", "enter MainMenu", "MainMenu: state MainMenuRoot entered",
                          "quit dialog \"QuitDialog\" answered YES", "ended by quit, exit code 0"}));
  // The upload named the launcher's account.
  const std::vector<std::string> requests = service.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.front().find("customTable/update"), std::string::npos) << requests.front();
  EXPECT_NE(requests.front().find("\"rider\""), std::string::npos) << requests.front();
}

// The same signed-in player creates a championship match (right on the mode switch): the online
// menus leave for the championship's own menus, whose controller hands the manager the
// championship's session template, so the created session is built and its lobby shows with the
// player as its host: the settings header, the players' table (the host in it, scored by the
// championship's points), the buttons and the page. BACK
// leaves the match through the leaving page, back to the online main page; its BACK leaves the
// online menus and the main menu quits.
TEST_F(GameProgram, ASignedInPlayerHostsAChampionshipLobbyAndLeavesItForTheMainMenu) {
  if (ReadFile("/proc/net/route").find("\t00000000\t") == std::string::npos) GTEST_SKIP() << "no default route";
  ASSERT_TRUE(StoreLauncherAccount());
  NetTests::LoopbackServer service(NetTests::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"));
  NetTests::LoopbackServer matchMaking([](int s, const std::string& request) {
    const std::string body = request.rfind("POST ", 0) == 0 ? R"({"POST":{"ok":1}})" : "";
    NetTests::LoopbackServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return true;
  });
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeOnlineQaCopy(game.Path(), service.Host(), matchMaking.Host()));
  const std::string title =
      qa::Automation("InitFlow", qa::OnEnter("PressStart", qa::Sequence(qa::Press("ZL_BUTTON_OK", "0.2"), true)));
  const std::string online = qa::Automation(
      "OnlineMenu",
      qa::OnEnter("OnlineMainPage",
                  qa::Sequence(qa::Presses({"ZL_POV_DOWN", "ZL_POV_DOWN"}) + qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                      qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
          qa::OnEnter("OnlineCreateMatch", qa::Sequence(qa::Presses({"ZL_POV_RIGHT"}) + qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                                               qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))));
  const std::string mode = qa::Automation("OnlineChampionshipGMConf",
                                          qa::OnEnter("OnlineLobby", qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))));
  ASSERT_TRUE(InstallAutomations(
      game.Path(),
      {{"Online", "<Automations>" + title + qa::MainMenuThenQuit({"ONLINE"}) + online + mode + "</Automations>"}}));
  const ProgramResult run =
      PlayQa(game.Path(), 6000,
             "/GAME/DIRECTOR,/GAME/ONLINE,/GAME/ERRORS,/FSM/Menu/States,/FSM/LayeredViewState,/UI/ONLINE,/UI/LIST",
             m_appData.Path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  size_t at = 0;
  EXPECT_TRUE(ExpectFrom(run.errors, at,
                         {"the profile is signed in online", "OnlineMenu: state OnlineMainPage entered",
                          "OnlineMenu: state OnlineCreateMatch entered", "list \"MainSwitch\" ITEM_CHANGED 1",
                          "match creation: the session of game mode 102 is being created",
                          "game-mode controller: OnlineChampionshipMacroController",
                          "OnlineChampionshipGMConf: state OnlineLobbyLoad entered", "session reached as host",
                          "OnlineChampionshipGMConf: state OnlineLobby entered",
                          // The host alone in the table, whose last column is the championship's points.
                          "lobby table: 1 of 12 player(s) listed, score column points", "OnlineLobby: 4 of 4 layers shown",
                          "OnlineChampionshipGMConf: state OnlineLobbyUnload entered",
                          "OnlineMenu: state OnlineMainPage entered", "online controller destroyed", "enter MainMenu",
                          "quit dialog \"QuitDialog\" answered YES", "ended by quit, exit code 0"}));
  EXPECT_EQ(run.errors.find("no session could be built"), std::string::npos) << run.errors;
  // The championship's lobby is its game mode's, never the online menus' own, nor the quick race's.
  for (const char* foreign : {"OnlineMenu: state OnlineLobbyLoad entered", "OnlineMenu: state OnlineLobby entered",
                              "OnlineQuickRaceGMConf"}) {
    EXPECT_EQ(run.errors.find(foreign), std::string::npos) << foreign << "\n" << run.errors;
  }
}

// The same signed-in player walks the online main page's other buttons by pad, each page and back:
// the quick match (no session is open: it makes one, whose lobby he leaves), the match
// search (OK searches and shows the sessions found; BACK goes back to the search, whose BACK shows
// the main page), the friends and the leaderboards; then BACK leaves the online menus and the main
// menu quits.
TEST_F(GameProgram, ASignedInPlayerWalksEachOnlinePageAndBack) {
  if (ReadFile("/proc/net/route").find("\t00000000\t") == std::string::npos) GTEST_SKIP() << "no default route";
  ASSERT_TRUE(StoreLauncherAccount());
  // The statistics host accepts the upload; a board it is asked for holds two other riders (the
  // player has no row there yet).
  NetTests::LoopbackServer service([](int s, const std::string& request) {
    std::string body = "{}";
    if (request.find("customTable/search") != std::string::npos) {
      body = request.find("STAT_NICK.eq(rider)") != std::string::npos
                 ? R"({"CustomTableRows":[]})"
                 : R"({"CustomTableRows":[{"STAT_NICK":"ace","__aggregator0":"2"},{"STAT_NICK":"bolt","__aggregator0":"2"}]})";
    }
    NetTests::LoopbackServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return true;
  });
  // The match-making host lists no open session and confirms the session row: the quick match makes
  // its own session.
  NetTests::LoopbackServer matchMaking([](int s, const std::string& request) {
    const std::string body = request.rfind("GET ", 0) == 0    ? R"({"GET":[]})"
                             : request.rfind("POST ", 0) == 0 ? R"({"POST":{"ok":1}})"
                                                               : "";
    NetTests::LoopbackServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return true;
  });
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeOnlineQaCopy(game.Path(), service.Host(), matchMaking.Host()));
  const std::string title =
      qa::Automation("InitFlow", qa::OnEnter("PressStart", qa::Sequence(qa::Press("ZL_BUTTON_OK", "0.2"), true)));
  // The main page's buttons from the top: quick match, match search, creation, friends, leaderboards.
  auto choose = [](int downs) {
    std::string presses;
    for (int i = 0; i < downs; ++i) presses += qa::Press("ZL_POV_DOWN");
    return qa::Sequence(presses + qa::Press("ZL_BUTTON_OK", "1.0"), true);
  };
  std::string backs;
  for (int i = 0; i < 120; ++i) backs += qa::Press("ZL_BUTTON_BACK", "1.0");
  const std::string online = qa::Automation(
      "OnlineMenu",
      qa::OnEnter("OnlineMainPage", choose(0) + choose(1) + choose(3) + choose(4) + qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
          qa::OnEnter("OnlineQuickMatch", qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
          qa::OnEnter("OnlineSearchMatch", qa::Sequence(qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                                               qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
          // Half a minute of game time is far more than the host's answer takes in wall time.
          qa::OnEnter("OnlineLobbyList", qa::Sequence(qa::Press("ZL_BUTTON_BACK", "30.0"))) +
          qa::OnEnter("OnlineFriends", qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
          // The board takes no BACK while its read runs (the host answers in real time, the game
          // runs in fixed steps): BACK again until it is taken.
          qa::OnEnter("OnlineLeaderboards", qa::Sequence(backs)));
  const std::string mode =
      qa::Automation("OnlineQuickRaceGMConf", qa::OnEnter("OnlineLobby", qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))));
  ASSERT_TRUE(InstallAutomations(
      game.Path(),
      {{"Online", "<Automations>" + title + qa::MainMenuThenQuit({"ONLINE"}) + online + mode + "</Automations>"}}));
  const ProgramResult run =
      PlayQa(game.Path(), 20000,
             "/GAME/DIRECTOR,/GAME/ONLINE,/GAME/ERRORS,/FSM/Menu/States,/FSM/LayeredViewState,/GAME/MODULES/MAIN_MENU,"
             "/UI/ONLINE,/LIBS/NETWORK/STATS",
             m_appData.Path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  size_t at = 0;
  ASSERT_TRUE(ExpectFrom(run.errors, at,
                         {"the profile is signed in online", "OnlineMenu: state OnlineMainPage entered",
                          "OnlineMenu: state OnlineQuickMatch entered",
                          "quick match: looking for an open session, else making one of game mode 101"}));
  // The quick match's search is answered in real time, the page's BACK comes in the game's steps:
  // either BACK cancels the match-making (the page goes back once the match-maker has stopped), or
  // the search found no open session and the quick join waits to make one: the online menus leave
  // for the quick race's own menus, where the quick join goes on on its loading page and makes the
  // session, whose lobby shows with the player as its host; BACK there leaves the match.
  const size_t loading = run.errors.find("OnlineQuickRaceGMConf: state OnlineQRQuickJoin entered", at);
  if (loading != std::string::npos && loading < run.errors.find("OnlineMenu: state OnlineMainPage entered", at)) {
    ASSERT_TRUE(ExpectFrom(run.errors, at,
                           {"game-mode controller: OnlineQuickRaceMacroController",
                            "OnlineQuickRaceGMConf: state OnlineQRQuickJoin entered",
                            "quick join: the match-maker waits, given its go-ahead", "session reached as host",
                            "OnlineQuickRaceGMConf: state OnlineLobby entered",
                            "OnlineQuickRaceGMConf: state OnlineLobbyUnload entered"}));
  } else {
    ASSERT_TRUE(ExpectFrom(run.errors, at,
                           {"quick match: given up, the match-making is cancelled",
                            "quick match: the match-maker has stopped (state 0), back to the online menu"}));
  }
  ASSERT_TRUE(ExpectFrom(run.errors, at,
                         {"OnlineMenu: state OnlineMainPage entered",
                          // The search of the quick race's matches (its first lobby mode), then the list
                          // of what it found.
                          "OnlineMenu: state OnlineSearchMatch entered", "match search: looking for matches of game mode 101",
                          "OnlineMenu: state OnlineLobbyList entered", "match list: the search found 0 session(s)",
                          "OnlineMenu: state OnlineSearchMatch entered",
                          "OnlineMenu: state OnlineMainPage entered",
                          // The friends page lists its placeholder entries.
                          "OnlineMenu: state OnlineFriends entered", "friends: 50 entries over 15 row(s)",
                          "OnlineMenu: state OnlineMainPage entered",
                          // The board's first page, read from the statistics host.
                          "OnlineMenu: state OnlineLeaderboards entered",
                          "leaderboard: 2 row(s) shown from place 1, 2 on the board",
                          "OnlineMenu: state OnlineMainPage entered", "online controller destroyed", "enter MainMenu",
                          "quit dialog \"QuitDialog\" answered YES", "ended by quit, exit code 0"}));
  // The session list showed its three layers: the list, its settings header and the page's root.
  EXPECT_NE(run.errors.find("OnlineLobbyList: 3 of 3 layers shown"), std::string::npos) << run.errors;
  // No match was created on its page; the quick race's lobby is never the online menus' own.
  for (const char* state : {"OnlineCreateMatch entered", "OnlineMenu: state OnlineLobby entered",
                            "OnlineMenu: state OnlineLobbyLoad entered"}) {
    EXPECT_EQ(run.errors.find(state), std::string::npos) << state << "\n" << run.errors;
  }
}

// Match creation makes the match of the lobby mode the player chose on the pad (left and right move
// the mode's switch): a championship, or the quick race again when he moved back. The session is
// never hosted (the match-making host confirms no row): its loading page gives it up on BACK (the
// way back waits for the session's tasks, which end on a wall-clock limit, past this run).
TEST_F(GameProgram, MatchCreationMakesTheMatchOfTheChosenLobbyMode) {
  if (ReadFile("/proc/net/route").find("\t00000000\t") == std::string::npos) GTEST_SKIP() << "no default route";
  ASSERT_TRUE(StoreLauncherAccount());
  NetTests::LoopbackServer service(NetTests::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"));
  NetTests::LoopbackServer matchMaking(NetTests::Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  struct Case {
    std::initializer_list<const char*> moves;
    const char* listed;
    const char* created;
    const char* loading;  // each mode goes on in its own menus
  };
  for (const Case& c : {Case{{"ZL_POV_RIGHT"}, "list \"MainSwitch\" ITEM_CHANGED 1",
                             "match creation: the session of game mode 102 is being created",
                             "OnlineChampionshipGMConf: state OnlineLobbyLoad entered"},
                        Case{{"ZL_POV_RIGHT", "ZL_POV_LEFT"}, "list \"MainSwitch\" ITEM_CHANGED 0",
                             "match creation: the session of game mode 101 is being created",
                             "OnlineQuickRaceGMConf: state OnlineLobbyLoad entered"}}) {
    SCOPED_TRACE(c.created);
    GameFolder game;
    ASSERT_FALSE(game.Path().empty());
    ASSERT_TRUE(MakeOnlineQaCopy(game.Path(), service.Host(), matchMaking.Host()));
    const std::string title =
        qa::Automation("InitFlow", qa::OnEnter("PressStart", qa::Sequence(qa::Press("ZL_BUTTON_OK", "0.2"), true)));
    const std::string online = qa::Automation(
        "OnlineMenu",
        qa::OnEnter("OnlineMainPage",
                    qa::Sequence(qa::Presses({"ZL_POV_DOWN", "ZL_POV_DOWN"}) + qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                        qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
            qa::OnEnter("OnlineCreateMatch",
                        qa::Sequence(qa::Presses(c.moves) + qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                            qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))));
    std::string mode;
    for (const char* machine : {"OnlineQuickRaceGMConf", "OnlineChampionshipGMConf"}) {
      mode += qa::Automation(machine, qa::OnEnter("OnlineLobbyLoad", qa::Sequence(qa::Press("ZL_BUTTON_BACK", "0.5"))));
    }
    ASSERT_TRUE(InstallAutomations(
        game.Path(),
        {{"Online", "<Automations>" + title + qa::MainMenuThenQuit({"ONLINE"}) + online + mode + "</Automations>"}}));
    const ProgramResult run = PlayQa(game.Path(), 3000, "/GAME/DIRECTOR,/FSM/Menu/States,/UI/ONLINE,/UI/LIST", m_appData.Path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    size_t at = 0;
    EXPECT_TRUE(ExpectFrom(run.errors, at,
                           {"OnlineMenu: state OnlineMainPage entered", "OnlineMenu: state OnlineCreateMatch entered",
                            c.listed, c.created, c.loading,
                            "lobby loading: the match is given up", "exit code 0"}));
  }
}

// The match-making host of games on this machine, as the session and the search ask it: it keeps
// the row each host posts (by its row id, a newer post replacing it), lists the kept rows to a
// search, and drops a row on its host's removal.
class MatchMakingRows {
 public:
  NetTests::LoopbackServer::Answer Answer() {
    return [this](int s, const std::string& request) {
      std::string body;
      const size_t bodyAt = request.find("\r\n\r\n");
      if (request.rfind("POST ", 0) == 0 && bodyAt != std::string::npos) {
        const std::string row = request.substr(bodyAt + 4);
        const std::string id = Field(row, "\"__rowId\":");
        std::lock_guard<std::mutex> hold(m_lock);
        if (!id.empty()) m_rows[RowId(id)] = row;
        body = R"({"POST":{"__rowId":)" + (id.empty() ? std::string("0") : id) + "}}";
      } else if (request.rfind("GET ", 0) == 0) {
        std::lock_guard<std::mutex> hold(m_lock);
        body = R"({"GET":[)";
        for (auto at = m_rows.begin(); at != m_rows.end(); ++at) body += (at == m_rows.begin() ? "" : ",") + at->second;
        body += "]}";
      } else if (request.rfind("DELETE ", 0) == 0) {
        const std::string id = Field(request.substr(0, request.find("\r\n")), "__rowId=");
        std::lock_guard<std::mutex> hold(m_lock);
        if (!id.empty()) m_rows.erase(RowId(id));
        ++m_removals;
        body = R"({"DELETE":{}})";
      }
      NetTests::LoopbackServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
      return true;
    };
  }
  size_t Rows() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_rows.size();
  }
  int Removals() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_removals;
  }
  // The last kept row with the id's text: the host's row as a searcher reads it.
  std::string AnyRow() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_rows.empty() ? std::string() : m_rows.begin()->second;
  }

 private:
  // A row's id as its 64 bits: the row names it as a signed integer, the removal as an unsigned one.
  static uint64_t RowId(const std::string& text) {
    return text[0] == '-' ? static_cast<uint64_t>(std::strtoll(text.c_str(), nullptr, 10))
                          : std::strtoull(text.c_str(), nullptr, 10);
  }
  // The integer after `key` (spaces skipped), as text; empty when there is none.
  static std::string Field(const std::string& text, const std::string& key) {
    size_t at = text.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = at;
    if (end < text.size() && text[end] == '-') ++end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
    return end > at ? text.substr(at, end - at) : "";
  }

  std::mutex m_lock;
  std::map<uint64_t, std::string> m_rows;
  int m_removals = 0;
};

// Two players on this machine, each with his own game folder, application data and launcher
// account, meet in an online quick race: the host creates the match on his online main page and
// waits in its lobby; the match-making host keeps the session's row and lists it to the other
// player, who finds it by the match search (OK on the session list joins it; the quick match's
// search gives up after 10 s of game time, a few milliseconds of these fixed steps, and would often
// make a session of its own before the loopback's answer comes). The client reaches the host over
// UDP (the punch-through server tells both where the other is), both lobbies hold the two
// players, the client leaves first, back to his online main page and the main menu, and quits; the
// host, later, the same way.
// Each game runs in fixed steps, the services answer in wall time: the client starts once the
// host's row is posted, and the host waits in his lobby far longer than the client needs (an idle
// lobby's frames are cheap: its hour and a half of game time takes seconds).
TEST_F(GameProgram, ASecondPlayerJoinsTheHostsQuickRace) {
  if (ReadFile("/proc/net/route").find("\t00000000\t") == std::string::npos) GTEST_SKIP() << "no default route";
  TempFolder clientAppData;
  TempFolder clientScratch;
  ASSERT_FALSE(clientAppData.Path().empty());
  ASSERT_FALSE(clientScratch.Path().empty());
  ASSERT_TRUE(StoreLauncherAccount("rider"));
  ASSERT_TRUE(StoreLauncherAccount("ace", clientAppData.Path()));
  const std::string title =
      qa::Automation("InitFlow", qa::OnEnter("PressStart", qa::Sequence(qa::Press("ZL_BUTTON_OK", "0.2"), true)));
  // The host: match creation (the main page's third button) makes the quick race; he waits in its
  // lobby, then leaves it; the main page's next visit leaves the online menus.
  const std::string hostOnline = qa::Automation(
      "OnlineMenu", qa::OnEnter("OnlineMainPage", qa::Sequence(qa::Presses({"ZL_POV_DOWN", "ZL_POV_DOWN"}) +
                                                                   qa::Press("ZL_BUTTON_OK", "1.0"),
                                                               true) +
                                                      qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
                        qa::OnEnter("OnlineCreateMatch", qa::Sequence(qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                                                             qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))));
  const std::string hostMode = qa::Automation(
      "OnlineQuickRaceGMConf", qa::OnEnter("OnlineLobby", qa::Sequence(qa::Press("ZL_BUTTON_BACK", "6000.0"))));
  // The client, some seconds in the lobby, then out of it.
  const std::string clientMode = qa::Automation(
      "OnlineQuickRaceGMConf", qa::OnEnter("OnlineLobby", qa::Sequence(qa::Press("ZL_BUTTON_BACK", "30.0"))));
  struct Case {
    const char* way;
    std::string online;  // the client's online menus
    std::initializer_list<const char*> found;
  };
  const Case cases[] = {
      // The match search (the main page's second button) searches the quick races; OK on the
      // session list joins the one found, in the quick race's menus.
      {"session list",
       qa::Automation("OnlineMenu",
                      qa::OnEnter("OnlineMainPage", qa::Sequence(qa::Press("ZL_POV_DOWN") + qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                                                        qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
                          qa::OnEnter("OnlineSearchMatch", qa::Sequence(qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                                                               qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
                          // Half a minute of game time is far more than the host's answer takes in wall time.
                          qa::OnEnter("OnlineLobbyList", qa::Sequence(qa::Press("ZL_BUTTON_OK", "30.0"), true))),
       {"OnlineMenu: state OnlineSearchMatch entered", "match search: looking for matches of game mode 101",
        "OnlineMenu: state OnlineLobbyList entered", "match list: the search found 1 session(s)",
        "game-mode controller: OnlineQuickRaceMacroController", "OnlineQuickRaceGMConf: state OnlineQRJoinSession entered",
        "joining found session 0 of 1", "OnlineQuickRaceGMConf: state OnlineLobbyLoad entered"}},
  };
  const std::string logs =
      "/GAME/DIRECTOR,/GAME/ONLINE,/GAME/ERRORS,/FSM/Menu/States,/UI/ONLINE,/LIBS/NETWORK/LOBBY";
  const std::string pad = ConnectedPad("qa-pad.txt");
  auto play = [&](const std::string& game, const std::string& appData, const std::string& scratch, int frames) {
    return RunProgram(game + "/zeph", {"--frames", std::to_string(frames), "--fixed-step", "--input-script", pad},
                      {{"ZEPH_LOG", logs}, {"ZEPH_APPDATA", appData}}, game, scratch);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    NetTests::LoopbackServer service(NetTests::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"));
    MatchMakingRows rows;
    NetTests::LoopbackServer matchMaking(rows.Answer());
    NetTests::PunchthroughServer punch;
    GameFolder hostGame;
    GameFolder clientGame;
    ASSERT_FALSE(hostGame.Path().empty());
    ASSERT_FALSE(clientGame.Path().empty());
    ASSERT_TRUE(MakeOnlineQaCopy(hostGame.Path(), service.Host(), matchMaking.Host(), punch.Host()));
    ASSERT_TRUE(MakeOnlineQaCopy(clientGame.Path(), service.Host(), matchMaking.Host(), punch.Host()));
    ASSERT_TRUE(InstallAutomations(hostGame.Path(), {{"Online", "<Automations>" + title + qa::MainMenuThenQuit({"ONLINE"}) +
                                                                     hostOnline + hostMode + "</Automations>"}}));
    ASSERT_TRUE(InstallAutomations(clientGame.Path(), {{"Online", "<Automations>" + title + qa::MainMenuThenQuit({"ONLINE"}) +
                                                                       c.online + clientMode + "</Automations>"}}));
    ProgramResult host;
    std::thread hostRun([&] { host = play(hostGame.Path(), m_appData.Path(), m_scratch.Path(), 500000); });
    // The client starts once the host's session row is kept (the host's own start takes seconds).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (rows.Rows() == 0 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool posted = rows.Rows() > 0;
    ProgramResult client;
    if (posted) client = play(clientGame.Path(), clientAppData.Path(), clientScratch.Path(), 20000);
    hostRun.join();
    ASSERT_TRUE(posted) << "the host's row was never posted:\n" << host.errors;
    EXPECT_EQ(client.exitCode, 0) << client.errors;
    EXPECT_EQ(host.exitCode, 0) << host.errors;
    // The client finds the host's session his way; its loading page takes him into the lobby as a
    // client, with the host and himself in the match-maker's list; he leaves, and quits from the
    // main menu.
    size_t at = 0;
    EXPECT_TRUE(ExpectFrom(client.errors, at, {"the profile is signed in online"}) && ExpectFrom(client.errors, at, c.found) &&
                ExpectFrom(client.errors, at,
                           {"player \"rider\"", "session reached as client: 2 player(s) in the match-maker's list",
                            "OnlineQuickRaceGMConf: state OnlineLobby entered",
                            "OnlineQuickRaceGMConf: state OnlineLobbyUnload entered",
                            "OnlineMenu: state OnlineMainPage entered", "online controller destroyed",
                            "quit dialog \"QuitDialog\" answered YES", "ended by quit, exit code 0"}));
    for (const char* never : {"no session could be built", "does not read", "ERROR/Online", "session reached as host"}) {
      EXPECT_EQ(client.errors.find(never), std::string::npos) << never << "\n" << client.errors;
    }
    // The host: his lobby hears the client arrive (two players in the list) and leave (one again);
    // later he leaves, his row is removed from the match-making host, and he quits.
    at = 0;
    EXPECT_TRUE(ExpectFrom(host.errors, at,
                           {"match creation: the session of game mode 101 is being created",
                            "OnlineQuickRaceGMConf: state OnlineQREnterMatch entered",
                            "OnlineQuickRaceGMConf: state OnlineLobbyLoad entered",
                            "session reached as host: 1 player(s) in the match-maker's list",
                            "OnlineQuickRaceGMConf: state OnlineLobby entered", "accepted as number 1",
                            "player \"ace\"", "is in the match: 2 player(s) in the match-maker's list",
                            "player \"ace\"", "left: 1 player(s) in the match-maker's list",
                            "OnlineQuickRaceGMConf: state OnlineLobbyUnload entered",
                            "OnlineMenu: state OnlineMainPage entered", "online controller destroyed",
                            "quit dialog \"QuitDialog\" answered YES", "ended by quit, exit code 0"}));
    for (const char* never : {"OnlineQRJoinSession entered", "OnlineQRQuickJoin entered", "ERROR/Online"}) {
      EXPECT_EQ(host.errors.find(never), std::string::npos) << never << "\n" << host.errors;
    }
    EXPECT_EQ(rows.Rows(), 0u) << "the host's row outlived his session: " << rows.AnyRow();
    EXPECT_GE(rows.Removals(), 1);
  }
}

// The two players of the walk above go from the host's lobby to the race: the host's "START"
// (pressed again and again: it does nothing until the client is in) takes both lobbies through the
// track vote (nobody votes: the host draws the winner, both pages flash it) and the rider recap to
// the wait for the race; both machines load the vote's track, show the starting grid and the lights,
// and the host's race runs. What waits: the client stays at the lights and the host's riders ride
// no lap (the race's start moment is on the match's clock, in wall time), so both programs end at
// their frame limits.
TEST_F(GameProgram, TwoPlayersGoFromTheHostsLobbyThroughTheTrackVoteToTheRace) {
  if (ReadFile("/proc/net/route").find("\t00000000\t") == std::string::npos) GTEST_SKIP() << "no default route";
#ifdef ZEPH_SANITIZED_BUILD
  // The match's clocks run on wall time while the programs run in fixed steps: the sanitizer build's
  // programs are too slow beside them for the vote and the race's start to line up.
  GTEST_SKIP() << "the two programs' match runs on wall time, which the sanitizer build's programs fall behind";
#endif
  TempFolder clientAppData;
  TempFolder clientScratch;
  ASSERT_FALSE(clientAppData.Path().empty());
  ASSERT_FALSE(clientScratch.Path().empty());
  ASSERT_TRUE(StoreLauncherAccount("rider"));
  ASSERT_TRUE(StoreLauncherAccount("ace", clientAppData.Path()));
  const std::string title =
      qa::Automation("InitFlow", qa::OnEnter("PressStart", qa::Sequence(qa::Press("ZL_BUTTON_OK", "0.2"), true)));
  const std::string hostOnline = qa::Automation(
      "OnlineMenu", qa::OnEnter("OnlineMainPage", qa::Sequence(qa::Presses({"ZL_POV_DOWN", "ZL_POV_DOWN"}) +
                                                                   qa::Press("ZL_BUTTON_OK", "1.0"),
                                                               true) +
                                                      qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
                        qa::OnEnter("OnlineCreateMatch", qa::Sequence(qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                                                             qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))));
  const std::string clientOnline = qa::Automation(
      "OnlineMenu",
      qa::OnEnter("OnlineMainPage", qa::Sequence(qa::Press("ZL_POV_DOWN") + qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                                        qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
          qa::OnEnter("OnlineSearchMatch", qa::Sequence(qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                                               qa::Sequence(qa::Press("ZL_BUTTON_BACK", "1.0"))) +
          qa::OnEnter("OnlineLobbyList", qa::Sequence(qa::Press("ZL_BUTTON_OK", "30.0"), true)));
  // In the lobby each player presses OK every few seconds of game time (the host's starts the match
  // once the client is in, the client's says he is ready); back from the race he leaves it.
  std::string okAgain;
  for (int i = 0; i < 1500; ++i) okAgain += qa::Press("ZL_BUTTON_OK", "4.0");
  const std::string mode = qa::Automation(
      "OnlineQuickRaceGMConf",
      qa::OnEnter("OnlineLobby", qa::Sequence(okAgain, true) + qa::Sequence(qa::Press("ZL_BUTTON_BACK", "3.0"))) +
          qa::OnEnter("OnlineTrackVotingSelection", qa::Sequence(qa::Press("ZL_BUTTON_OK", "1.0"))));
  const std::string logs =
      "/GAME/DIRECTOR,/GAME/ONLINE,/GAME/ERRORS,/FSM/Menu/States,/UI/ONLINE,/LIBS/NETWORK/LOBBY,/GAME/RACE,"
      "/GAME/STAGE";
  const std::string pad = ConnectedPad("qa-pad.txt");
  auto play = [&](const std::string& game, const std::string& appData, const std::string& scratch, int frames) {
    return RunProgram(game + "/zeph", {"--frames", std::to_string(frames), "--fixed-step", "--input-script", pad},
                      {{"ZEPH_LOG", logs}, {"ZEPH_APPDATA", appData}}, game, scratch);
  };
  NetTests::LoopbackServer service(NetTests::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"));
  MatchMakingRows rows;
  NetTests::LoopbackServer matchMaking(rows.Answer());
  NetTests::PunchthroughServer punch;
  GameFolder hostGame;
  GameFolder clientGame;
  ASSERT_FALSE(hostGame.Path().empty());
  ASSERT_FALSE(clientGame.Path().empty());
  ASSERT_TRUE(MakeOnlineQaCopy(hostGame.Path(), service.Host(), matchMaking.Host(), punch.Host()));
  ASSERT_TRUE(MakeOnlineQaCopy(clientGame.Path(), service.Host(), matchMaking.Host(), punch.Host()));
  ASSERT_TRUE(InstallAutomations(hostGame.Path(), {{"Online", "<Automations>" + title + qa::MainMenuThenQuit({"ONLINE"}) +
                                                                   hostOnline + mode + "</Automations>"}}));
  ASSERT_TRUE(InstallAutomations(clientGame.Path(), {{"Online", "<Automations>" + title +
                                                                     qa::MainMenuThenQuit({"ONLINE"}) + clientOnline +
                                                                     mode + "</Automations>"}}));
  ProgramResult host;
  std::thread hostRun([&] { host = play(hostGame.Path(), m_appData.Path(), m_scratch.Path(), 500000); });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (rows.Rows() == 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool posted = rows.Rows() > 0;
  ProgramResult client;
  if (posted) client = play(clientGame.Path(), clientAppData.Path(), clientScratch.Path(), 100000);
  hostRun.join();
  ASSERT_TRUE(posted) << "the host's row was never posted:\n" << host.errors;
  EXPECT_EQ(client.exitCode, 0) << client.errors;
  EXPECT_EQ(host.exitCode, 0) << host.errors;
  // The client stays in the lobby until the vote opens (the host's "START" only closes the match to
  // joins), hears the host's winner, and rides to the lights. (On a loaded machine the host's recap
  // clock can run out while the client's page still flashes the winner: the client then goes from
  // the vote straight to the wait for the race.)
  size_t at = 0;
  EXPECT_TRUE(ExpectFrom(client.errors, at,
                         {"session reached as client: 2 player(s) in the match-maker's list",
                          "OnlineQuickRaceGMConf: state OnlineLobby entered",
                          "OnlineQuickRaceGMConf: state OnlineTrackVotingSelection entered",
                          "voting 1000: the host's result is option ",
                          "OnlineQuickRaceGMConf: state OnlineGoingToRace entered",
                          "OnlineRaceQR: state OnlineRaceLoad entered", "OnlineRaceQR: state OnlineRacePrepare entered",
                          "OnlineRaceQR: state OnlineRaceGrid entered", "the start moment came",
                          "OnlineRaceQR: state OnlineRaceLights entered"}))
      << client.errors;
  // The host starts the match once the client is in, draws the vote's winner, and his race runs.
  at = 0;
  EXPECT_TRUE(ExpectFrom(host.errors, at,
                         {"is in the match: 2 player(s) in the match-maker's list",
                          "the host starts the match with 2 players",
                          "voting 1000: open to 2 voter(s) on 2 option(s)",
                          "OnlineQuickRaceGMConf: state OnlineTrackVotingSelection entered",
                          "voting 1000: option ", "vote page: the winner's flash is over",
                          "OnlineQuickRaceGMConf: state OnlineLobbyPreRace entered",
                          "OnlineQuickRaceGMConf: state OnlineGoingToRace entered",
                          "OnlineRaceQR: state OnlineRaceLoad entered", "OnlineRaceQR: state OnlineRaceGrid entered",
                          "start moment ", "OnlineRaceQR: state OnlineRaceLights entered",
                          "OnlineRaceQR: state OnlineRaceRunning entered"}))
      << host.errors;
  // Both ride the same track: the client heard the host's winner.
  auto winner = [](const std::string& log, const std::string& key) {
    const size_t found = log.find(key);
    return found == std::string::npos ? std::string("none") : log.substr(found + key.size(), 1);
  };
  EXPECT_EQ(winner(client.errors, "voting 1000: the host's result is option "), winner(host.errors, "voting 1000: option "));
  for (const ProgramResult* run : {&host, &client}) {
    for (const char* never : {"the race cannot be ridden", "OnlineRaceExit entered", "ERROR/Online"}) {
      EXPECT_EQ(run->errors.find(never), std::string::npos) << never << "\n" << run->errors;
    }
  }
}

// The player on the main menu's root page (reached by frame 800 of the fixed-step start) goes down to
// the quit button and confirms it, and answers the quit dialog "NO" (its focused choice): the main
// menu comes back with its page and answers the pad again. Its back button asks once more, and
// "YES" (left of "NO") ends the game.
TEST_F(GameProgram, NoOnTheQuitDialogGivesTheMainMenuBackAndASecondQuitEndsTheGame) {
  const std::string script = m_scratch.Path() + "/quit.script";
  std::ofstream(script) << "frame 1: connect pad0\n"
                           // down past the game modes and the options to the quit button
                           "frame 900: press pad0 PAD_DPAD_DOWN\nframe 904: release pad0 PAD_DPAD_DOWN\n"
                           "frame 910: press pad0 PAD_DPAD_DOWN\nframe 914: release pad0 PAD_DPAD_DOWN\n"
                           "frame 920: press pad0 PAD_DPAD_DOWN\nframe 924: release pad0 PAD_DPAD_DOWN\n"
                           "frame 930: press pad0 PAD_DPAD_DOWN\nframe 934: release pad0 PAD_DPAD_DOWN\n"
                           "frame 940: press pad0 PAD_DPAD_DOWN\nframe 944: release pad0 PAD_DPAD_DOWN\n"
                           "frame 950: press pad0 PAD_DPAD_DOWN\nframe 954: release pad0 PAD_DPAD_DOWN\n"
                           "frame 960: press pad0 PAD_A\nframe 964: release pad0 PAD_A\n"                   // quit
                           "frame 1100: press pad0 PAD_A\nframe 1104: release pad0 PAD_A\n"                 // NO
                           "frame 1200: press pad0 PAD_BACK\nframe 1204: release pad0 PAD_BACK\n"           // quit
                           "frame 1300: press pad0 PAD_DPAD_LEFT\nframe 1304: release pad0 PAD_DPAD_LEFT\n"
                           "frame 1330: press pad0 PAD_A\nframe 1334: release pad0 PAD_A\n";                // YES
  const ProgramResult run = Run({"--frames", "3000", "--fixed-step", "--input-script", script},
                                {{"ZEPH_LOG", "/GAME/DIRECTOR,/FSM/Menu/States,/FSM/LayeredViewState"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t root = run.errors.find("MainMenuRoot: 3 of 3 layers shown");
  ASSERT_NE(root, std::string::npos) << run.errors;
  const size_t no = run.errors.find("quit dialog \"QuitDialog\" answered NO", root);
  ASSERT_NE(no, std::string::npos) << run.errors.substr(root);
  const size_t back = run.errors.find("MainMenu: state MainMenuRoot entered", no);
  ASSERT_NE(back, std::string::npos) << "the main menu came back: " << run.errors.substr(no);
  EXPECT_NE(run.errors.find("MainMenuRoot: 3 of 3 layers shown", back), std::string::npos) << run.errors.substr(back);
  const size_t again = run.errors.find("quit dialog \"QuitDialog\" open", back);
  ASSERT_NE(again, std::string::npos) << "the page answered the pad: " << run.errors.substr(back);
  EXPECT_NE(run.errors.find("quit dialog \"QuitDialog\" answered YES", again), std::string::npos) << run.errors.substr(again);
  EXPECT_NE(run.errors.find("ended by quit"), std::string::npos) << run.errors.substr(again);
}

// The lines of the log that begin with `prefix`, in order.
std::vector<std::string> LinesStartingWith(const std::string& log, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

// The shipped QA walk of the quick race: from the main menu into the quick race, its two race
// sessions and back. The game-mode controller answers the menus, each race gets its offline race
// controller and the race's "QuickRace" machine, the field rides the sample track's laps to the
// finish, and each return from a race takes the weekend on. A second run tells the same races.
// (Its own runs, not the shared demo plays: the shipped game folder's own QA walk, with no pad.)
TEST_F(GameProgram, TheQAWalkRunsAQuickRaceWeekendAndComesBackToTheMainMenu) {
#ifdef ZEPH_SANITIZED_BUILD
  // Two weekends of two five-lap races each take the instrumented program most of an hour on a small
  // machine; the race's own objects run under the sanitizers in the start-up tests.
  GTEST_SKIP() << "the whole weekend walk runs in the normal build only";
#endif
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));

  // Two races of five laps, each watched until its field is in.
  const std::vector<std::pair<std::string, std::string>> logs = {
      {"ZEPH_LOG",
       "/GAME/DIRECTOR,/GAME/MODES,/GAME/MACRO_CONTROLLER,/FSM/Menu/States,/GAME/MODULES/RESOURCES3D,"
       "/GAME/MODULES/INIT_PHASE,/GAME/MODULES/MENU_PRELOAD,/GAME/MODULES/GAME_AUDIO,/GAME/RACE/SESSION,/LIBS/FILES,"
       "/LIBS/RENDERLIB,/UI/SCREENS,/GAME/RESOURCES/GFXKIV,/GAME/FLOW/STATES,/FSM/Automation,/UI/RACE/PAGES,"
       "/UI/WIDGETS/BITMAP,/GAME/RACE/LOADING"}};
  // The render library's world lines, not its passes' (a debug line each per frame).
  const std::string passes = "[/LIBS/RENDERLIB] debug: ";
  std::vector<std::pair<std::string, std::string>> firstLogs = logs;
  firstLogs.emplace_back("ZEPH_APPDATA", m_appData.Path());
  const ProgramResult run =
      RunProgramWithout(game.Path() + "/zeph", {"--frames", "46000", "--fixed-step"}, firstLogs, game.Path(), passes);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("46000 frames, fixed-step clock, ended by frame limit, exit code 0"), std::string::npos)
      << run.errors;
  const size_t mainMenu = run.errors.find("enter MainMenu");
  ASSERT_NE(mainMenu, std::string::npos) << run.errors;
  const size_t walk = run.errors.find("quick race created", mainMenu);
  ASSERT_NE(walk, std::string::npos) << run.errors;
  const size_t back = run.errors.find("enter MainMenu", walk);
  ASSERT_NE(back, std::string::npos) << "the weekend ends on the main menu: " << run.errors;
  // Each race is built from its session: the sample track TRK_ALDORIA_HILLS (its id's hash), the player and the
  // 21 other racing riders of the roster: the grid's 22 places.
  const char* const kRaceSettings = "the race's settings: track 65DFDBBEB4F749B4, 22 rider(s), 1 player(s) on screen";
  // One weekend, line by line: every transition of the walk once, in this order.
  const std::vector<std::string> expected = {
      "game-mode controller: QuickRaceMacroController",
      "enter GameModeConf label \"QUICKRACE\" menu \"QuickRaceGameModeConf\"",
      "QuickRaceGameModeConf: state QuickRaceSelection entered",
      // The selection pages list the sample database's categories, the default category's riders
      // and its championship's weekends.
      "2 categories listed",
      "QuickRaceGameModeConf: state RiderModeSelection entered",
      "QuickRaceGameModeConf: state OfficialRiderSelection entered",
      "23 riders of category 1e302419b53a3b63 listed",
      "QuickRaceGameModeConf: state TrackSelection entered",
      "2 weekends listed",
      "QuickRaceGameModeConf: state WeekendStart entered",
      // The summary of the started weekend's race before it loads.
      "QuickRaceGameModeConf: state PreRaceOptions entered",
      "statistics: in race",
      "to the race: EXIT_TO_RACE_SESSION",
      kRaceSettings,
      "game maps, on for 1 player(s)",
      "the race statistics follow the game mode's choices and results",
      "race controller: offline",
      "enter Race label \"RACE_SESSION\" menu \"QuickRace\"",
      "QuickRace: state QuickRaceLoad entered",
      "QuickRace: state QuickRaceRunning entered",
      // The race ends by itself: its end scene starts, the race page takes it to "FINISHED", the
      // results page, and the race's end handed on as the race is left.
      "the race is over: its end scene starts",
      "GameMainController: the race is finished, \"FINISHED\"",
      "QuickRace: state QuickRaceResults entered",
      "QuickRace: state QuickRaceExit entered",
      "race end: the in-race results are committed to the game mode's event",
      "back from the race (FromRace): GoToNextSession",
      "enter GameModeConf label \"FromRace\" menu \"QuickRaceGameModeConf\"",
      "QuickRaceGameModeConf: state NextSession entered",
      "statistics: in race",
      "to the race: EXIT_TO_RACE_SESSION",
      kRaceSettings,
      "game maps, on for 1 player(s)",
      "the race statistics follow the game mode's choices and results",
      "race controller: offline",
      "enter Race label \"RACE_SESSION\" menu \"QuickRace\"",
      "QuickRace: state QuickRaceLoad entered",
      "QuickRace: state QuickRaceRunning entered",
      "the race is over: its end scene starts",
      "GameMainController: the race is finished, \"FINISHED\"",
      "QuickRace: state QuickRaceResults entered",
      "QuickRace: state QuickRaceExit entered",
      "race end: the in-race results are committed to the game mode's event",
      "back from the race (FromRace): GoToWeekendEnd",
      "enter GameModeConf label \"FromRace\" menu \"QuickRaceGameModeConf\"",
      "QuickRaceGameModeConf: state WeekendEnd entered",
  };
  const std::string segment = run.errors.substr(walk, back - walk);
  std::vector<std::string> seen;
  std::istringstream lines(segment);
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& text : expected) {
      const size_t at = line.find(text);
      if (at != std::string::npos && at + text.size() == line.size()) {
        seen.push_back(text);
        break;
      }
    }
  }
  EXPECT_EQ(seen, expected) << segment;
  // The summary shows the race that then loads: its track and its five laps.
  const size_t summary = segment.find("pre-race summary: track 65DFDBBEB4F749B4, ");
  ASSERT_NE(summary, std::string::npos) << segment;
  EXPECT_LT(segment.find("QuickRaceGameModeConf: state PreRaceOptions entered"), summary);
  EXPECT_LT(summary, segment.find("to the race: EXIT_TO_RACE_SESSION"));
  EXPECT_NE(segment.substr(summary, segment.find('\n', summary) - summary).find(", 5 lap(s), "), std::string::npos)
      << segment.substr(summary, 200);
  // Before each start the overprint over the track names the rider of the summary (the one the race
  // camera follows) and shows the session's weather.
  const std::string summaryLine = segment.substr(summary, segment.find('\n', summary) - summary);
  const size_t riderAt = summaryLine.find(", rider ");
  ASSERT_NE(riderAt, std::string::npos) << summaryLine;
  const std::string rider = "pre-race overprint: rider " + summaryLine.substr(riderAt + 8, 16) + ", air ";
  size_t overprintFrom = 0;
  for (int race = 0; race < 2; ++race) {
    SCOPED_TRACE(race);
    const size_t load = segment.find("QuickRace: state QuickRaceLoad entered", overprintFrom);
    ASSERT_NE(load, std::string::npos) << segment;
    const size_t running = segment.find("QuickRace: state QuickRaceRunning entered", load);
    const size_t overprint = segment.find("pre-race overprint: ", load);
    ASSERT_LT(overprint, running) << segment.substr(load, running - load);
    const std::string line = segment.substr(overprint, segment.find('\n', overprint) - overprint);
    EXPECT_EQ(line.compare(0, rider.size(), rider), 0) << line << " / " << summaryLine;
    EXPECT_EQ(line.find("weather \"\""), std::string::npos) << line;
    // The weather picture of the session is drawn on the overlay, not the placeholder.
    bool weatherDrawn = false;
    for (size_t at = segment.find("\"IMG_Weather\" draws the picture ", load); at < running;
         at = segment.find("\"IMG_Weather\" draws the picture ", at + 1)) {
      const std::string drawn = segment.substr(at, segment.find('\n', at) - at);
      weatherDrawn = weatherDrawn || drawn.find("(the placeholder)") == std::string::npos;
    }
    EXPECT_TRUE(weatherDrawn) << segment.substr(load, running - load);
    overprintFrom = running;
  }
  // Each race ends as a motocross race does: the leader takes the flag, the riders behind him finish
  // on the line as they come round, the race is over with the player's finish and the whole field is
  // classified on the full distance; the player's best lap goes to the track records.
  size_t raceFrom = walk;
  for (int race = 0; race < 2; ++race) {
    SCOPED_TRACE(race);
    const size_t running = run.errors.find("QuickRace: state QuickRaceRunning entered", raceFrom);
    ASSERT_NE(running, std::string::npos);
    const size_t over = run.errors.find("the race is over at ", running);
    ASSERT_NE(over, std::string::npos) << run.errors.substr(running);
    int onTheLine = 0;
    for (size_t at = run.errors.find("finishes: place", running); at != std::string::npos && at < over;
         at = run.errors.find("finishes: place", at + 1)) {
      ++onTheLine;
    }
    EXPECT_GE(onTheLine, 2) << run.errors.substr(running, over - running);
    const std::string overLine = run.errors.substr(over, run.errors.find('\n', over) - over);
    EXPECT_NE(overLine.find("22 of 22 rider(s) finished"), std::string::npos) << overLine;
    for (int place = 1; place <= 22; ++place) {
      const size_t at = run.errors.find("classification " + std::to_string(place) + ": rider ", over);
      ASSERT_NE(at, std::string::npos) << place;
      EXPECT_NE(run.errors.substr(at, run.errors.find('\n', at) - at).find(", 5 lap(s), "), std::string::npos) << place;
    }
    const size_t best = run.errors.find("race end: best lap ", over);
    ASSERT_NE(best, std::string::npos);
    EXPECT_NE(run.errors.compare(best, 22, "race end: best lap -1."), 0) << "the player rode a timed lap";
    raceFrom = best;
  }
  // The menu preload loaded both menu contexts after the intro, before the main menu.
  const size_t intro = run.errors.find("after the intro: the preload contexts \"CONTEXT_COMMON\" and \"CONTEXT_MENU\"");
  ASSERT_NE(intro, std::string::npos) << run.errors;
  EXPECT_LT(intro, mainMenu);
  EXPECT_NE(run.errors.find("(2 preloaded)", intro), std::string::npos) << run.errors;
  // Each race of the weekend: the 3D resources preload the field's riders and bikes, the race's
  // loading step loads the race's set, the build group finishes before the race runs and the
  // tear-down group before the race machine goes idle.
  size_t from = walk;
  for (int race = 0; race < 2; ++race) {
    SCOPED_TRACE(race);
    size_t at = from;
    // The load names the chosen track (its database name).
    for (const char* text : {"QuickRace: state QuickRaceLoad entered", "Loading Track: aldoria_hills",
                             "the race's riders and bikes are preloaded (22 pair(s))",
                             "the race resource set is loaded",
                             "race construction: the build group is done", "QuickRace: state QuickRaceRunning entered",
                             "QuickRace: state QuickRaceExit entered", "race construction: the tear-down group is done",
                             "QuickRace: state __Idle__ entered"}) {
      const size_t next = run.errors.find(text, at);
      ASSERT_NE(next, std::string::npos) << text << "\n" << run.errors.substr(at);
      at = next;
    }
    from = at;
  }
  // Each race's controller hands the sample bikes' sound scripts to the sound manager as it starts.
  from = walk;
  for (int race = 0; race < 2; ++race) {
    const size_t controller = run.errors.find("race controller: offline", from);
    ASSERT_NE(controller, std::string::npos) << race;
    const size_t bound = run.errors.find("race set-up: 2 vehicle sound scripts bound", from);
    ASSERT_NE(bound, std::string::npos) << race << "\n" << run.errors.substr(from);
    EXPECT_LT(bound, run.errors.find("QuickRace: state QuickRaceLoad entered", controller)) << race;
    from = controller + 1;
  }
  // The first race's resources bring the riders', teams', bikes' and helmets' graphic variants along with
  // the tracks', read once for the whole weekend.
  for (const char* list : {"rider graphics from Data\\Graphic\\GfxKiv\\Pilots.xml: 27 entries",
                           "team graphics from Data\\Graphic\\GfxKiv\\Teams.xml: 8 entries",
                           "bike graphics from Data\\Graphic\\GfxKiv\\Vehicles.xml: 2 entries",
                           "helmet graphics from Data\\Graphic\\GfxKiv\\Helmets.xml: 2 entries"}) {
    SCOPED_TRACE(list);
    const size_t read = segment.find(list);
    ASSERT_NE(read, std::string::npos) << segment;
    EXPECT_LT(read, segment.find("the race resource set is loaded"));
    EXPECT_EQ(segment.find(list, read + 1), std::string::npos);
  }
  // Each race's loading reads the track's particle list (the bikes' effects and the track's own) and
  // builds the bikes' effects from their file.
  size_t particles = segment.find("SampleTrack_Particles.pex names 2 particle file(s)");
  ASSERT_NE(particles, std::string::npos) << segment;
  for (int race = 0; race < 2; ++race) {
    particles = segment.find("the race's particle resource \"MX250_FX\" is loaded", particles);
    ASSERT_NE(particles, std::string::npos) << race << "\n" << segment;
    ++particles;
  }
  // Each race's requests take in what the graphic scripts ask for (their "getParamsForRace").
  size_t asked = 0;
  for (int race = 0; race < 2; ++race) {
    asked = segment.find("resources for 22 participant(s), 1 of them from the scripts", asked);
    ASSERT_NE(asked, std::string::npos) << race << "\n" << segment;
    ++asked;
  }
  // The official riders wear their own looks: none has a player-made suit to put on.
  EXPECT_EQ(segment.find("of his set worn"), std::string::npos) << segment;
  EXPECT_NE(run.errors.find("statistics: game mode QuickRace", mainMenu), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("MainMenu: state MainMenuRoot entered", back), std::string::npos) << run.errors;
  EXPECT_EQ(segment.find("error"), std::string::npos) << segment;
  // Both races are built from the race controller's settings: the sample race, not an empty build.
  EXPECT_EQ(segment.find("no race built"), std::string::npos) << segment;
  size_t builds = 0;
  for (size_t at = segment.find("race construction: the build group starts"); at != std::string::npos;
       at = segment.find("race construction: the build group starts", at + 1)) {
    ++builds;
  }
  EXPECT_EQ(builds, 2u) << segment;
  // Each race is built on its track's files: no world falls back on a configuration nobody names.
  EXPECT_EQ(segment.find("WorldDefaultConfiguration"), std::string::npos) << segment;
  EXPECT_EQ(segment.find("I/O error"), std::string::npos) << segment;

  // What the player sees of each race: every rider laps the track, the leader takes the chequered
  // flag after five laps, the race is over with the whole field classified, and only then is it left.
  const std::string session = "[/GAME/RACE/SESSION] info: ";
  from = walk;
  for (int race = 0; race < 2; ++race) {
    SCOPED_TRACE(race);
    const size_t running = run.errors.find("QuickRace: state QuickRaceRunning entered", from);
    ASSERT_NE(running, std::string::npos);
    const size_t left = run.errors.find("QuickRace: state QuickRaceExit entered", running);
    ASSERT_NE(left, std::string::npos);
    const std::string racing = run.errors.substr(running, left - running);
    for (int rider = 0; rider < 22; ++rider) {
      SCOPED_TRACE(rider);
      for (int lap = 1; lap <= 4; ++lap) {
        EXPECT_NE(racing.find(session + "rider " + std::to_string(rider) + ": lap " + std::to_string(lap) + " in "),
                  std::string::npos)
            << racing;
      }
      EXPECT_NE(racing.find(session + "rider " + std::to_string(rider) + " finishes: place "), std::string::npos)
          << racing;
    }
    const size_t over = racing.find(session + "the race is over at ");
    ASSERT_NE(over, std::string::npos) << racing;
    EXPECT_NE(racing.find(": 22 of 22 rider(s) finished", over), std::string::npos) << racing;
    // The winner finishes first, after his fifth lap; then the classification, one line a place.
    const size_t winner = racing.find(" finishes: place 1, 5 lap(s)");
    ASSERT_NE(winner, std::string::npos) << racing;
    EXPECT_LT(winner, over);
    size_t place = over;
    for (int p = 1; p <= 22; ++p) {
      place = racing.find(session + "classification " + std::to_string(p) + ": rider ", place);
      ASSERT_NE(place, std::string::npos) << p << "\n" << racing;
    }
    EXPECT_EQ(racing.find("not finished"), std::string::npos) << racing;
    // A lap of the sample track takes about a minute: the race is ridden, not skipped.
    float raceTime = 0.0f;
    ASSERT_EQ(std::sscanf(racing.c_str() + over + session.size(), "the race is over at %f s", &raceTime), 1);
    EXPECT_GT(raceTime, 5 * 50.0f);
    EXPECT_LT(raceTime, 5 * 90.0f);
    from = left;
  }

  // The same walk again: the same laps, the same finishes, the same classifications.
  TempFolder again;
  ASSERT_FALSE(again.Path().empty());
  std::vector<std::pair<std::string, std::string>> secondLogs = logs;
  secondLogs.emplace_back("ZEPH_APPDATA", again.Path());
  const ProgramResult second =
      RunProgramWithout(game.Path() + "/zeph", {"--frames", "46000", "--fixed-step"}, secondLogs, game.Path(), passes);
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_EQ(LinesStartingWith(second.errors, session), LinesStartingWith(run.errors, session));
}

// The player's game progression outlives the game: a QA walk rides the quick race weekend, whose
// races earn experience and a lap for the track's records, the weekend's end saves it, the player
// quits; the next start reads the same profile back before the main menu. (Its own weekend: the
// shipped QA walk, ended by a signal at the weekend's end, then a start on the same save.)
TEST_F(GameProgram, AQuickRaceWeekendsProgressionIsSavedAndReadBackAtTheNextStart) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the weekend walk runs in the normal build only";
#endif
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  const std::string logs = "/GAME/MODULES/MAIN_MENU,/GAME/MACRO_CONTROLLER/RACE,/FSM/Menu/States,/SaveSystem";
  const std::string saved = m_appData.Path() + "/Corvane/Trelmo/Saves/GameProgression";

  // The first start finds no progression; the weekend is ridden and the player quits at its end.
  bool signalled = false;
  const ProgramResult first = RunProgramSignalledAt(
      game.Path() + "/zeph", {"--frames", "46000", "--fixed-step"},
      {{"ZEPH_APPDATA", m_appData.Path()}, {"ZEPH_LOG", logs}}, game.Path(),
      "QuickRaceGameModeConf: state WeekendEnd entered", SIGTERM, &signalled);
  ASSERT_TRUE(signalled) << "the weekend never ended: " << first.errors;
  EXPECT_EQ(first.exitCode, 0) << first.errors;
  EXPECT_NE(first.errors.find("game progression read back: 0 experience point(s), level 1, 0 track record lap(s), "
                              "first run not done"),
            std::string::npos)
      << first.errors;
  // Each race of the weekend earns the quick race's experience.
  int earned = 0;
  int races = 0;
  const std::string award = "race end: the profile took the session's statistics and ";
  for (size_t at = first.errors.find(award); at != std::string::npos; at = first.errors.find(award, at + 1)) {
    int points = 0;
    ASSERT_EQ(std::sscanf(first.errors.c_str() + at + award.size(), "%d experience point(s)", &points), 1);
    EXPECT_GT(points, 0) << "race " << races;
    earned += points;
    ++races;
  }
  EXPECT_EQ(races, 2) << first.errors;
  const size_t saving = first.errors.find("QuickRaceGameModeConf: state WeekendEndSave entered");
  ASSERT_NE(saving, std::string::npos) << first.errors;
  EXPECT_EQ(first.errors.find("error", saving), std::string::npos) << first.errors.substr(saving);
  ASSERT_TRUE(fs::exists(saved)) << saved;
  EXPECT_GT(fs::file_size(saved), 0u);

  // The next start reads the weekend's progression back: the experience, the records' lap and the
  // first run's set-up done, so the start goes straight to the main menu.
  const ProgramResult second = Run({"--frames", "1500", "--fixed-step"}, {{"ZEPH_LOG", logs}}, game.Path(),
                                   game.Path() + "/zeph");
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  const std::string expected = "game progression read back: " + std::to_string(earned) + " experience point(s), level 1, ";
  const size_t read = second.errors.find(expected);
  ASSERT_NE(read, std::string::npos) << expected << "\n" << second.errors;
  const std::string line = second.errors.substr(read, second.errors.find('\n', read) - read);
  int laps = 0;
  ASSERT_EQ(std::sscanf(line.c_str() + expected.size(), "%d track record lap(s)", &laps), 1) << line;
  EXPECT_GE(laps, 1) << line;
  EXPECT_NE(line.find("first run done"), std::string::npos) << line;
  EXPECT_EQ(second.errors.find("MainMenu: state FirstBootInit entered"), std::string::npos) << second.errors;
  EXPECT_NE(second.errors.find("MainMenu: state MainMenuRoot entered", read), std::string::npos) << second.errors;
}

// A time attack played as a tester would, from the main menu: the pad goes through the category,
// rider mode, official rider (its second row) and track pages, whose OK starts the run, with the
// chosen rider, in the pit box, whose
// OK takes the bike out onto the track, where the QA autopilot rides it lap after lap, each lap
// timed; the pause menu's restart starts the run over from the box, its retirement ends the run (it has no clock of its own), its laps go to the
// time attack's results, the player's progression is saved with the track's records, the results
// page's OK leads back to the main menu and the game is quit. The next start reads the run's lap back
// among the track's records.
TEST_F(GameProgram, ATimeAttackRidesOutOfItsBoxTimesItsLapsAndSavesItsResults) {
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  // Loose automation files come before the shipped walk.
  const std::string automations = m_scratch.Path() + "/Automations";
  fs::create_directories(automations);
  fs::create_directories(game.Path() + "/Debug/Automations");
  std::ofstream(automations + "/AutomationDescriptorList.xml")
      << "<DescriptorList><Descriptor file=\"Debug\\Automations\\TimeAttack.xml\"/></DescriptorList>";
  // An action: a menu transition ("T"), a press on the menus' pad map ("P") or on the game's ("G").
  auto action = [](char kind, const char* name, const char* delay) {
    const bool press = kind != 'T';
    return std::string("<Action Name=\"") + name + "\" Type=\"" +
           (press ? "AutomationInputAction\"><Property Name=\"Action\"" : "AutomationTransitionAction\"><Property Name=\"Transition\"") +
           " Value=\"" + name + "\"/>" + (kind == 'G' ? "<Property Name=\"ActionMap\" Value=\"GameActionMap\"/>" : "") +
           "<Property Name=\"Delay\" Value=\"" + delay + "\"/></Action>";
  };
  auto sequence = [](const std::string& actions, bool once) {
    return std::string("<Sequence Name=\"S\" Type=\"AutomationSequence\">") +
           (once ? "<Property Name=\"NumExecutions\" Value=\"1\"/>" : "") + actions + "</Sequence>";
  };
  auto on = [](const char* state, const std::string& sequences) {
    return std::string("<Event Name=\"E\" Type=\"AutomationStateEvent\"><Property Name=\"Event\" Value=\"OnEnter\"/>"
                       "<Property Name=\"StateName\" Value=\"") + state + "\"/>" + sequences + "</Event>";
  };
  auto automation = [](const char* fsm, const std::string& events) {
    return std::string("<Automation Name=\"") + fsm + "\" Type=\"Automation\">" + events + "</Automation>";
  };
  // Half a minute on the track, then the pause menu's restart takes the rider back to his box; out
  // again, three and a half minutes on the track: two laps of the sample track are done.
  std::ofstream(automations + "/TimeAttack.xml")
      << "<Automations>"
      << automation("MainMenu", on("MainMenuRoot", sequence(action('T', "TIMEATTACK", "0.5"), true) +
                                                       sequence(action('T', "QUIT", "0.5"), false)) +
                                    on("__Idle__", sequence(action('P', "ZL_POV_LEFT", "1.5") + action('P', "ZL_BUTTON_OK", "0.5"), false)))
      << automation("TimeAttackGameModeConf",
                    on("TimeAttackSelection", sequence(action('P', "ZL_BUTTON_OK", "1.0"), false)) +
                        on("RiderModeSelection", sequence(action('P', "ZL_BUTTON_OK", "1.0"), false)) +
                        on("OfficialRiderSelection",
                           sequence(action('P', "ZL_POV_DOWN", "1.0") + action('P', "ZL_BUTTON_OK", "1.0"), false)) +
                        on("TrackSelection", sequence(action('P', "ZL_BUTTON_OK", "1.0"), false)) +
                        on("TimeAttackEnd", sequence(action('P', "ZL_BUTTON_OK", "1.0"), false)))
      << automation("TimeAttack", on("TimeAttackBox", sequence(action('P', "ZL_BUTTON_OK", "2.0"), false)) +
                                      on("TimeAttackRunning", sequence(action('G', "MODE0_GOTO_PAUSE", "30"), true) +
                                                                  sequence(action('G', "MODE0_GOTO_PAUSE", "210"), false)) +
                                      on("TimeAttackPause", sequence(action('P', "ZL_BUTTON_OK", "1.0"), true) +
                                                                sequence(action('P', "ZL_BUTTON1", "1.0"), false)))
      << "</Automations>";
  for (const char* name : {"AutomationDescriptorList", "TimeAttack"}) {
    const ProgramResult made = MakeAutomation(automations, game.Path(), name);
    ASSERT_EQ(made.exitCode, 0) << made.errors;
  }
  const std::string pad = ConnectedPad("pad.script");
  const std::string logs =
      "/GAME/DIRECTOR,/GAME/MODES,/GAME/MACRO_CONTROLLER/RACE,/FSM/Menu/States,/GAME/RACE/SESSION,/GAME/AI/COMPONENT,"
      "/UI/Controller/TimeAttackBox,/SaveSystem,/GAME/MODULES/MAIN_MENU,/UI/Behaviour,/GAME/RACE/SPLITS,/FSM/LayerGroup";
  const ProgramResult run = Run({"--frames", "20000", "--fixed-step", "--input-script", pad}, {{"ZEPH_LOG", logs}},
                                game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("ended by quit, exit code 0"), std::string::npos) << run.errors;
  // The box page shows its own movie (its choices, not the pause menu's).
  EXPECT_EQ(run.errors.find("page \"TimeAttackBoxPage\" shows nothing"), std::string::npos) << run.errors;
  size_t at = run.errors.find("enter MainMenu");
  ASSERT_NE(at, std::string::npos) << run.errors;
  for (const char* text : {"game-mode controller: TimeAttackMacroController",
                           "enter GameModeConf label \"TIME_ATTACK\" menu \"TimeAttackGameModeConf\"",
                           "TimeAttackGameModeConf: state TimeAttackSelection entered", "SELECTION_ACCEPTED to the controller",
                           "TimeAttackGameModeConf: state RiderModeSelection entered",
                           "TimeAttackGameModeConf: state OfficialRiderSelection entered",
                           "TimeAttackGameModeConf: state TrackSelection entered",
                           "time attack started (0)", "the race's settings: track 65DFDBBEB4F749B4, 1 rider(s), 1 player(s) on screen",
                           // The official riders' second row, as the pad chose it.
                           "its first rider 1B44F34133E6E8BD",
                           "enter Race label \"TIME_ATTACK\" menu \"TimeAttack\"", "TimeAttack: state TimeAttackBox entered",
                           "the box shows 0 lap(s), the session's best 3600.000 s, the player's best 3600.000 s",
                           "TimeAttack: state TimeAttackGoToBike entered",
                           "vehicle 0: the AI rides the player's bike out of his box until his pad gives input",
                           "TimeAttack: state TimeAttackRunning entered", "TimeAttack: state TimeAttackPause entered",
                           "TimeAttack: state TimeAttackRestart entered", "TimeAttack: state TimeAttackBox entered",
                           "TimeAttack: state TimeAttackGoToBike entered", "TimeAttack: state TimeAttackRunning entered",
                           "TimeAttack: state TimeAttackPause entered", "race end: the track's records take the player's lap",
                           "race left: the game mode returns with \"GoToTimeAttackEnd\"",
                           "enter GameModeConf label \"FromRace_RetiredFromEvent\" menu \"TimeAttackGameModeConf\"",
                           "TimeAttackGameModeConf: state TimeAttackEndSave entered", "ends: PROCEED_MC",
                           "TimeAttackGameModeConf: state TimeAttackEnd entered", "MainMenu: state MainMenuRoot entered"}) {
    const size_t next = run.errors.find(text, at);
    ASSERT_NE(next, std::string::npos) << text << "\n" << run.errors;
    at = next;
  }
  // The laps ridden before the pause, each timed from the line: a lap of the sample track's
  // kilometre at race pace.
  std::vector<float> laps;
  const std::string lap = "rider 0: lap ";
  for (size_t found = run.errors.find(lap); found != std::string::npos; found = run.errors.find(lap, found + 1)) {
    int number = 0;
    float seconds = 0.0f;
    ASSERT_EQ(std::sscanf(run.errors.c_str() + found + lap.size(), "%d in %f s", &number, &seconds), 2);
    EXPECT_EQ(number, static_cast<int>(laps.size()) + 1);
    laps.push_back(seconds);
  }
  ASSERT_EQ(laps.size(), 2u) << run.errors;
  for (float seconds : laps) {
    EXPECT_GT(seconds, 45.0f);
    EXPECT_LT(seconds, 90.0f);
  }
  // The results page shows them back with their sectors, the best as both bests.
  const std::string shown = "the box shows 2 lap(s), the session's best ";
  const size_t results = run.errors.find(shown);
  ASSERT_NE(results, std::string::npos) << run.errors;
  float sessionBest = 0.0f;
  float playerBest = 0.0f;
  ASSERT_EQ(std::sscanf(run.errors.c_str() + results + shown.size(), "%f s, the player's best %f s", &sessionBest, &playerBest), 2);
  EXPECT_FLOAT_EQ(sessionBest, std::min(laps[0], laps[1]));
  EXPECT_FLOAT_EQ(playerBest, sessionBest);
  const std::string newest = "the newest lap, 2: ";
  const size_t sectors = run.errors.find(newest, results);
  ASSERT_NE(sectors, std::string::npos) << run.errors;
  float time = 0.0f;
  float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
  ASSERT_EQ(std::sscanf(run.errors.c_str() + sectors + newest.size(), "%f s, sectors %f %f %f s", &time, &s1, &s2, &s3), 4);
  EXPECT_FLOAT_EQ(time, laps[1]);
  for (float sector : {s1, s2, s3}) {
    EXPECT_GT(sector, 0.0f);
    EXPECT_LT(sector, time);
  }
  EXPECT_NEAR(s1 + s2 + s3, time, 0.01f);
  // Each timed lap showed its three split times on the way, in order, the last one on the line.
  for (size_t l = 0; l < laps.size(); ++l) {
    const std::string end = "rider 0: lap " + std::to_string(l + 1) + " in ";
    const size_t lapAt = run.errors.find(end);
    ASSERT_NE(lapAt, std::string::npos);
    float previous = 0.0f;
    for (int split = 1; split <= 3; ++split) {
      const std::string head = "rider 0: split " + std::to_string(split) + " at ";
      const size_t splitAt = run.errors.rfind(head, lapAt);
      ASSERT_NE(splitAt, std::string::npos) << head << "\n" << run.errors;
      float at = 0.0f, behind = -1.0f;
      int lapNumber = 0, position = 0, riders = 0;
      ASSERT_EQ(std::sscanf(run.errors.c_str() + splitAt + head.size(), "%f s of lap %d, position %d of %d, %f s behind",
                            &at, &lapNumber, &position, &riders, &behind),
                5);
      EXPECT_EQ(lapNumber, static_cast<int>(l) + 1);
      EXPECT_EQ(position, 1);
      EXPECT_EQ(riders, 1);
      EXPECT_EQ(behind, 0.0f);
      EXPECT_GT(at, previous) << "split " << split << " of lap " << l + 1;
      previous = at;
    }
    EXPECT_NEAR(previous, laps[l], 0.001f);
  }
  const std::string saved = m_appData.Path() + "/Corvane/Trelmo/Saves/GameProgression";
  ASSERT_TRUE(fs::exists(saved)) << saved;
  EXPECT_GT(fs::file_size(saved), 0u);

  // The next start reads the run's lap back among the track's records, and the next time attack
  // starts with it as the player's best, in the box before a lap is ridden.
  std::ofstream(automations + "/TimeAttack.xml")
      << "<Automations>"
      << automation("MainMenu", on("MainMenuRoot", sequence(action('T', "TIMEATTACK", "0.5"), true)))
      << automation("TimeAttackGameModeConf",
                    on("TimeAttackSelection", sequence(action('T', "ACCEPT", "0.5"), false)) +
                        on("RiderModeSelection", sequence(action('T', "ACCEPT", "0.5"), false)) +
                        on("OfficialRiderSelection", sequence(action('T', "ACCEPT", "0.5"), false)) +
                        on("TrackSelection", sequence(action('T', "ACCEPT", "0.5"), false)))
      << "</Automations>";
  const ProgramResult remade = RunProgram(kBmlMake, {automations + "/TimeAttack.xml", game.Path() + "/Debug/Automations/TimeAttack.bml"},
                                          {}, m_scratch.Path(), m_scratch.Path());
  ASSERT_EQ(remade.exitCode, 0) << remade.errors;
  const ProgramResult second = Run({"--frames", "1500", "--fixed-step"},
                                   {{"ZEPH_LOG", "/GAME/MODULES/MAIN_MENU,/GAME/MODES,/UI/Controller/TimeAttackBox"}},
                                   game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  const std::string read = "game progression read back: ";
  const size_t back = second.errors.find(read);
  ASSERT_NE(back, std::string::npos) << second.errors;
  const std::string line = second.errors.substr(back, second.errors.find('\n', back) - back);
  EXPECT_NE(line.find(", 1 track record lap(s)"), std::string::npos) << line;
  char box[128];
  std::snprintf(box, sizeof(box), "the box shows 0 lap(s), the session's best 3600.000 s, the player's best %.3f s",
                static_cast<double>(sessionBest));
  EXPECT_NE(second.errors.find(box, back), std::string::npos) << box << "\n" << second.errors;
}

// The championship from the main menu: its season of two weekends, one race each on the sample
// calendar, edited on its page to the reverse order. The first play stops between the weekends with
// the season saved; the next start finds it in progress, loads it and rides the last weekend to the
// season's end, back to the main menu and out;
// a third start finds the season ended and the progression of both tracks read back.
TEST_F(GameProgram, AChampionshipSeasonIsPlayedFromTheMainMenuToItsEndAcrossASaveAndALoad) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the season's races run in the normal build only";
#endif
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  // The main menu opens the championship once, then quits (its dialog answered YES on the pad).
  const std::string mainMenu = qa::MainMenuThenQuit({"CHAMPIONSHIP"});
  const auto step = [](const char* state, const char* transition, const char* delay = "0.5") {
    return qa::OnEnter(state, qa::Sequence(qa::Transition(transition, delay)));
  };
  // The championship's own pages are gone through with the pad, as a player would.
  const auto presses = [](const char* state, std::initializer_list<const char*> buttons) {
    return qa::OnEnter(state, qa::Sequence(qa::Presses(buttons)));
  };
  const auto pressOk = [&presses](const char* state) { return presses(state, {"ZL_BUTTON_OK"}); };
  const auto writeAutomation = [&](bool betweenWeekends) {
    std::string mode;
    for (const char* state : {"ChampionshipSelection", "ChampRiderModeSelection", "ChampOfficialRiderSelection",
                              "ChampionshipPreRace", "NextSession", "TitleDecided"}) {
      mode += step(state, "ACCEPT");
    }
    // The calendar is edited: its two weekends swapped (each slot's track changed through its
    // menu and the track list), and the season started on it.
    mode += presses("ChampionshipCalendar", {"ZL_BUTTON1"}) +
            presses("ChampionshipEdit", {"ZL_BUTTON_OK", "ZL_BUTTON_OK", "ZL_POV_RIGHT", "ZL_BUTTON_OK", "ZL_POV_DOWN",
                                         "ZL_BUTTON_OK", "ZL_BUTTON_OK", "ZL_POV_LEFT", "ZL_BUTTON_OK",
                                         "ZL_BUTTON_START"}) +
            pressOk("ChampionshipEnd");
    if (betweenWeekends) mode += pressOk("NextWeekend");
    // The saved season is taken from its slot on the slot page (the first row).
    mode += step("NewOrLoadChampionship", "LOAD") + pressOk("LoadSavedChampionship");
    const std::string race = step("ChampRaceRunning", "LEAVE", "500") + step("ChampRaceResults", "PROCEED_XP", "1.0") +
                             step("ChampRaceBikeRepair", "PROCEED", "1.0");
    ASSERT_TRUE(InstallAutomations(game.Path(), {{"Champ", "<Automations>" + mainMenu +
                                                               qa::Automation("ChampionshipGameModeConf", mode) +
                                                               qa::Automation("ChampQuickRace", race) +
                                                               "</Automations>"}}));
  };
  const std::string logs = "/GAME/DIRECTOR,/GAME/MODES/CHAMPIONSHIP,/FSM/Menu/States,/SaveSystem,/GAME/STAGE,"
                           "/GAME/MODULES/MAIN_MENU,/UI/RESULTS,/UI/SCREENS/CHAMPIONSHIP,/GAME/RACE/SPLITS,"
                           "/UI/WIDGETS/TABLE";
  const auto inOrder = [](const std::string& log, std::initializer_list<const char*> texts) {
    ExpectInOrder(log, texts);
  };
  // Each race of the season is ridden by the field: its leader is named and goes round the laps.
  const auto countRacesWithLaps = [](const std::string& log) {
    int races = 0;
    const std::string running = "ChampQuickRace: state ChampRaceRunning entered";
    for (size_t at = log.find(running); at != std::string::npos; at = log.find(running, at + 1)) {
      const size_t end = log.find("ChampQuickRace: state ChampRaceResults entered", at);
      const std::string race = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
      races += race.find(", lap 3") != std::string::npos && race.find("leader rider ") == std::string::npos ? 1 : 0;
    }
    return races;
  };

  // The standings page a state shows, as its rows read: place, rider, points, the gap to the
  // leader, the move since the weekend before ("up", "down", "held"), and its closing line.
  struct StandingsRow {
    int place = 0;
    std::string rider, move;
    int points = 0, gap = 0;
    bool hasGap = false, player = false;
  };
  struct StandingsPage {
    std::vector<StandingsRow> rows;
    std::string summary;
    // What the page's list shows in each of its eight rows ("item i: place | rider | points | gap").
    std::vector<std::string> shown = std::vector<std::string>(8);
  };
  const auto standingsOf = [](const std::string& log, const std::string& state) {
    StandingsPage page;
    size_t at = log.find("ChampionshipGameModeConf: state " + state + " entered");
    if (at == std::string::npos) return page;
    const size_t entered = at;
    const std::string summary = "championship standings: ";
    const size_t end = log.find(summary, at);
    if (end == std::string::npos) return page;
    page.summary = log.substr(end + summary.size(), log.find('\n', end) - end - summary.size());
    const std::string mark = "] info: standings ";
    for (at = log.find(mark, at); at != std::string::npos && at < end; at = log.find(mark, at + 1)) {
      std::istringstream line(log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()));
      StandingsRow row;
      std::string field;
      std::getline(line, field, ':');
      row.place = std::atoi(field.c_str());
      std::getline(line, row.rider, ',');
      row.rider.erase(0, 1);
      line >> row.points;
      std::getline(line, field, ',');  // " point(s)"
      while (std::getline(line, field, ',')) {
        field.erase(0, 1);
        if (field[0] == '+' || field[0] == '-') {
          row.hasGap = true;
          row.gap = std::atoi(field.c_str());
        } else if (field == "the player") {
          row.player = true;
        } else {
          row.move = field;
        }
      }
      page.rows.push_back(row);
    }
    // The list fills as the page's data is committed, until the next state.
    const size_t next = log.find("ChampionshipGameModeConf: state ", end);
    const std::string shows = "[/UI/WIDGETS/TABLE] info: table \"MOV_table\" row ";
    for (at = log.find(shows, entered); at != std::string::npos && at < next; at = log.find(shows, at + 1)) {
      const std::string line = log.substr(at + shows.size(), log.find('\n', at) - at - shows.size());
      const size_t index = static_cast<size_t>(std::atoi(line.c_str()));
      if (index < page.shown.size()) page.shown[index] = line.substr(line.find(" shows ") + 7);
    }
    return page;
  };
  // What any standings page shows: a row per rider in place order, the points falling, the leader
  // without a gap and every other rider his points less the leader's; the player's row once.
  const auto expectReadable = [](const StandingsPage& page, size_t riders) {
    ASSERT_EQ(page.rows.size(), riders) << page.summary;
    EXPECT_NE(page.summary.find(std::to_string(riders) + " row(s) on the page"), std::string::npos) << page.summary;
    int players = 0;
    for (size_t i = 0; i < page.rows.size(); ++i) {
      const StandingsRow& row = page.rows[i];
      SCOPED_TRACE(row.rider);
      EXPECT_EQ(row.place, static_cast<int>(i + 1));
      EXPECT_FALSE(row.rider.empty() || row.rider == "?");
      EXPECT_EQ(row.hasGap, i > 0);
      if (i > 0) {
        EXPECT_LE(row.points, page.rows[i - 1].points);
        EXPECT_EQ(row.gap, row.points - page.rows[0].points);
      }
      players += row.player ? 1 : 0;
    }
    EXPECT_EQ(players, 1);
    // Its list shows the first eight riders as the rows read: the leader's gap left empty.
    for (size_t i = 0; i < page.shown.size() && i < page.rows.size(); ++i) {
      const StandingsRow& row = page.rows[i];
      std::string expected = "item " + std::to_string(i) + ": " + std::to_string(row.place) + " | " + row.rider + " | " +
                             std::to_string(row.points) + " | ";
      if (row.hasGap) expected += std::to_string(row.gap);
      // The row's look: the leader's, the player's, both or none.
      const char* look = row.player ? (i == 0 ? "P_First_" : "Player_") : (i == 0 ? "First_" : "");
      if (look[0] != '\0') expected += std::string(" [") + look + "]";
      EXPECT_EQ(page.shown[i], expected);
    }
  };

  // The first play: the first weekend's race, then the season waits between its weekends.
  ASSERT_NO_FATAL_FAILURE(writeAutomation(false));
  const std::string pad = ConnectedPad("pad.txt");
  const ProgramResult first = Run({"--frames", "26000", "--fixed-step", "--input-script", pad}, {{"ZEPH_LOG", logs}},
                                  game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(first.exitCode, 0) << first.errors;
  inOrder(first.errors, {"game-mode controller: ChampionshipMacroController",
                         "enter GameModeConf label \"CHAMPIONSHIP\" menu \"ChampionshipGameModeConf\"",
                         "the saved championship: none in progress", "championship started: 2 weekend(s), weekend 0",
                         "SaveStartedChampionship entered", "the save state", "ends: PROCEED_MC",
                         "to the race of weekend 0: EXIT_TO_RACE_SESSION_CHAMP",
                         "enter Race label \"RACE_SESSION_CHAMP\" menu \"ChampQuickRace\"",
                         "ChampQuickRace: state ChampRaceResults entered",
                         "back from the race (FromRace): GoToNextWeekend, weekend 2 of 2",
                         "ChampionshipGameModeConf: state SaveWeekendProgress entered", "ends: PROCEED_MC",
                         "ChampionshipGameModeConf: state WeekendEndSave entered", "ends: PROCEED_MC",
                         "ChampionshipGameModeConf: state CheckTitleBetweenWeekends entered",
                         "ChampionshipGameModeConf: state NextWeekend entered"});
  EXPECT_EQ(first.errors.find("TitleDecidedBetweenWeekends"), std::string::npos) << "one weekend of two decides nothing";
  // The calendar before the season and its edit, then the standings of its first weekend between
  // the weekends: the race's winner leads on a win's points, there is no earlier standings to move
  // from, and the weekend to come is the edited calendar's second.
  inOrder(first.errors, {"state ChampionshipCalendar entered",
                         "championship calendar \"MX1 Championship\": 2 weekend(s), 2 shown: Aldoria Hills, Brennland Quarry",
                         "state ChampionshipEdit entered", "championship editor: 2 of 14 slot(s) filled",
                         "slot 1 shows DropDown_ChangeInsert", "slot 1 shows DropDown_Tracks", "slot 1 takes Brennland Quarry",
                         "slot 2 takes Aldoria Hills", "the season starts on 2 weekend(s)",
                         "state ChampRiderModeSelection entered"});
  const StandingsPage afterFirst = standingsOf(first.errors, "NextWeekend");
  ASSERT_NO_FATAL_FAILURE(expectReadable(afterFirst, 23));
  EXPECT_EQ(afterFirst.rows[0].points, 25);
  for (const StandingsRow& row : afterFirst.rows) EXPECT_EQ(row.move, "") << row.rider;
  EXPECT_NE(afterFirst.summary.find("after weekend 1, no earlier standings"), std::string::npos) << afterFirst.summary;
  EXPECT_NE(afterFirst.summary.find("the season's weekend \"Grand Prix of Aldoria\""), std::string::npos)
      << afterFirst.summary;
  EXPECT_EQ(countRacesWithLaps(first.errors), 1) << first.errors;
  EXPECT_EQ(first.errors.find("error"), std::string::npos) << first.errors;
  // The player's split times among the field: each lap's splits in order, his place on the road at
  // each among the 22 riders, the time to the rider who passed before him a real time, none for
  // the first there.
  {
    const std::string head = "rider 21: split ";
    int splits = 0, lastLap = 0, lastSplit = 0;
    float lastTime = 0.0f;
    std::set<int> places;
    for (size_t at = first.errors.find(head); at != std::string::npos; at = first.errors.find(head, at + 1)) {
      int split = 0, lap = 0, place = 0, riders = 0;
      float time = 0.0f, gap = -1.0f;
      ASSERT_GE(std::sscanf(first.errors.c_str() + at + head.size(), "%d at %f s of lap %d, position %d of %d, %f s behind",
                            &split, &time, &lap, &place, &riders, &gap),
                5);
      SCOPED_TRACE(first.errors.substr(at, first.errors.find('\n', at) - at));
      EXPECT_EQ(riders, 22);
      EXPECT_GE(place, 1);
      EXPECT_LE(place, riders);
      places.insert(place);
      if (gap >= 0.0f) {
        EXPECT_TRUE(std::isfinite(gap));
        EXPECT_LT(gap, 60.0f);
        EXPECT_EQ(gap == 0.0f, place == 1);
      } else {
        EXPECT_NE(first.errors.find("the riders ahead a lap up", at), std::string::npos);
        EXPECT_GT(place, 1);
      }
      if (lap == lastLap) {
        EXPECT_EQ(split, lastSplit + 1);
        EXPECT_GT(time, lastTime);
      }
      lastLap = lap;
      lastSplit = split;
      lastTime = time;
      ++splits;
    }
    EXPECT_GT(places.size(), 1u) << "the place at the splits follows the race";
    EXPECT_GE(splits, 3) << first.errors;
  }
  const std::string saves = m_appData.Path() + "/Corvane/Trelmo/Saves/Championship";
  EXPECT_TRUE(fs::exists(saves + "/Main")) << saves;
  EXPECT_TRUE(fs::exists(saves + "/0")) << saves;

  // The next start finds the season in progress and loads it: the last weekend's race, the season's
  // end, its title check, the main menu and the quit.
  ASSERT_NO_FATAL_FAILURE(writeAutomation(true));
  const ProgramResult second = Run({"--frames", "40000", "--fixed-step", "--input-script", pad}, {{"ZEPH_LOG", logs}},
                                   game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  inOrder(second.errors, {"the saved championship: in progress", "NewOrLoadChampionship entered",
                          "LoadSavedChampionship entered", "ends: PROCEED_MC",
                          "to the race of weekend 1: EXIT_TO_RACE_SESSION_CHAMP", "ChampRaceResults entered",
                          "back from the race (FromRace): GoToEndChampionship, weekend 2 of 2",
                          "SaveEndedChampionship entered", "ends: PROCEED_MC", "ChampionshipEndSave entered",
                          "ends: PROCEED_MC", "CheckTitle entered", "ChampionshipEnd entered",
                          "MainMenu: state MainMenuRoot entered", "quit dialog \"QuitDialog\" answered YES"});
  EXPECT_EQ(countRacesWithLaps(second.errors), 1) << second.errors;
  // The season's end: the title page names the leader of the final standings, whose points only
  // grew, and each rider's move is the way his place went since the first weekend's page.
  const StandingsPage final = standingsOf(second.errors, "ChampionshipEnd");
  ASSERT_NO_FATAL_FAILURE(expectReadable(final, afterFirst.rows.size()));
  EXPECT_NE(final.summary.find("after weekend 2, moves since the weekend before; leader " + final.rows[0].rider),
            std::string::npos) << final.summary;
  EXPECT_EQ(standingsOf(second.errors, "TitleDecided").summary, final.summary);
  for (const StandingsRow& row : final.rows) {
    const auto before = std::find_if(afterFirst.rows.begin(), afterFirst.rows.end(),
                                     [&row](const StandingsRow& r) { return r.rider == row.rider; });
    ASSERT_NE(before, afterFirst.rows.end()) << row.rider;
    EXPECT_GE(row.points, before->points) << row.rider;
    EXPECT_EQ(row.move, before->place > row.place ? "up" : before->place < row.place ? "down" : "held") << row.rider;
  }
  EXPECT_EQ(second.errors.find("error"), std::string::npos) << second.errors;
  EXPECT_NE(second.errors.find("ended by quit, exit code 0"), std::string::npos) << second.errors;

  // A third start: the ended season is no longer offered to be taken up, and the progression of
  // both tracks' races reads back.
  const ProgramResult third = Run({"--frames", "1500", "--fixed-step"}, {{"ZEPH_LOG", logs}}, game.Path(),
                                  game.Path() + "/zeph");
  EXPECT_EQ(third.exitCode, 0) << third.errors;
  inOrder(third.errors, {"game progression read back: ", "2 track record lap(s)", "the saved championship: none in progress"});
  EXPECT_EQ(third.errors.find("damaged save"), std::string::npos) << third.errors;
  // Each race earns experience, kept from weekend to weekend.
  const auto experience = [](const std::string& log) {
    const std::string read = "game progression read back: ";
    const size_t at = log.find(read);
    int points = -1;
    if (at != std::string::npos) std::sscanf(log.c_str() + at + read.size(), "%d", &points);
    return points;
  };
  EXPECT_EQ(experience(first.errors), 0);
  EXPECT_GT(experience(second.errors), 0) << second.errors;
  EXPECT_GT(experience(third.errors), experience(second.errors)) << third.errors;
}

// A career through the real program, over five starts. The main menu's career starts a new one,
// whose first season starts on the player's MX2 weekend (the MX1 weekend before it run without him);
// its first race is ridden by the field and the career saved between the sessions, where the player
// leaves. The next start finds the career saved and goes on inside the event: the second race, the
// event's week (rewards, news, the transfer window, where he looks at how much the MX1 teams want him
// and signs the one team offer he gets), the
// career saved at the event's review, where he leaves again. The third start resumes at the review without running the week again; the season
// ends (its last MX1 weekend run without the player) and is saved. The fourth start rides the second
// season's weekend, whose motor home has the television on. After a career reset in the options the
// fifth start offers no saved career.
TEST_F(GameProgram, ACareerIsSavedInsideAndAfterItsEventAndLoadedAtTheNextStartsUnlessItIsReset) {
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  const auto step = [](const char* state, const char* transition, const char* delay = "0.5") {
    return qa::OnEnter(state, qa::Sequence(qa::Transition(transition, delay)));
  };
  // The main menu opens the career once, then quits.
  const std::string mainMenu = qa::MainMenuThenQuit({"CAREER"});
  // A state whose visits take the transitions in turn, the last one at every later visit.
  auto visits = [](const char* state, const std::vector<const char*>& transitions) {
    std::string sequences;
    int left = static_cast<int>(transitions.size());
    for (const char* transition : transitions) sequences += qa::Sequence(qa::Transition(transition), --left > 0);
    return qa::OnEnter(state, sequences);
  };
  // The career's pages on the way: the season's recap, the event's rewards, the motor home with its
  // laptop (the mail box, then the social network) and the season's calendar before the standings.
  // Past the debut season the motor home's television too: the categories, then the second one's
  // standings (the pad's OK on it), back to the list and the motor home.
  // In the debut season the magazine and the television stay closed: the motor home stays.
  const std::vector<const char*> debutMotorhome = {"TV", "MAGAZINE", "LAPTOP", "CALENDAR", "ACCEPT"};
  const std::vector<const char*> laterMotorhome = {"TV", "ACCEPT"};
  const std::string television =
      qa::OnEnter("CareerTV", qa::Sequence(qa::Press("ZL_POV_DOWN", "1.0") + qa::Press("ZL_BUTTON_OK", "1.0"), true) +
                                  qa::Sequence(qa::Transition("BACK", "1.0"))) +
      step("CareerTVStandings", "BACK", "1.0");
  const auto careerPages = [&](const std::vector<const char*>& motorhome) {
    return step("CareerSeasonRecap", "ACCEPT") + step("CareerRewardsScreen", "ACCEPT") + visits("CareerMotorhome", motorhome) +
           television +
                                  visits("CareerLaptop", {"MAILS", "SOCIAL", "BACK"}) + step("CareerMails", "BACK") +
                                  step("CareerSocialNetwork", "BACK") + step("CareerCalendar", "BACK") +
                                  step("CareerPreOffers", "ACCEPT") +
                                  // Before signing, X shows the interest of the first category's
                                  // teams; OK on the second team shows it, BACK comes back.
                                  qa::OnEnter("CareerTeamOffers",
                                              qa::Sequence(qa::Press("ZL_BUTTON1", "1.0"), true) +
                                                  qa::Sequence(qa::Press("ZL_BUTTON_OK", "1.0") +
                                                               qa::Press("ZL_POV_LEFT", "1.5") + qa::Press("ZL_BUTTON_OK"))) +
                                  qa::OnEnter("CareerTeamInterestCategory",
                                              qa::Sequence(qa::Press("ZL_POV_UP", "1.0") + qa::Press("ZL_BUTTON_OK"))) +
                                  qa::OnEnter("CareerTeamInterest",
                                              qa::Sequence(qa::Press("ZL_POV_DOWN", "1.0") + qa::Press("ZL_BUTTON_OK") +
                                                           qa::Press("ZL_BUTTON_BACK", "1.0")));
  };
  // The pre-race page is accepted `races` times, then left; the event's standings are left or
  // accepted, and so are the season's.
  const auto writeAutomation = [&](int races, const char* fromStandings, const std::string& menu = "",
                                   const char* fromSeasonStandings = "BACK", bool debut = true) {
    // (Fewer than 0: every race of the run is accepted.)
    const std::string preRace =
        qa::OnEnter("CareerPreRace", races < 0 ? qa::Sequence(qa::Transition("ACCEPT"))
                                               : (races > 0 ? qa::Sequence(qa::Transition("ACCEPT"), races) : std::string()) +
                                                     qa::Sequence(qa::Transition("BACK")));
    const std::string mode =
        qa::Automation("CareerGameModeConf", preRace + step("CareerEventStandings", fromStandings) +
                                                 step("CareerSeasonStandings", fromSeasonStandings) +
                                                 careerPages(debut ? debutMotorhome : laterMotorhome));
    const std::string race = qa::Automation("CareerChampQuickRace", step("CareerRaceRunning", "LEAVE", "500") +
                                                                        step("CareerRaceResults", "PROCEED_XP", "1.0") +
                                                                        step("CareerRaceBikeRepair", "PROCEED", "1.0"));
    ASSERT_TRUE(InstallAutomations(
        game.Path(), {{"Career", "<Automations>" + (menu.empty() ? mainMenu : menu) + mode + race + "</Automations>"}}));
  };
  const std::string logs =
      "/GAME/DIRECTOR,/GAME/MODES/CAREER,/FSM/Menu/States,/SaveSystem,/GAME/STAGE,/UI/RESULTS,/UI/CAREER,/GAME/MODULES/MAIN_MENU,"
      "/GAME/MODULES/RESOURCES3D/CUSTOMIZATION,/ComposedTexture,/UI/FONTS,/GAME/MODULES/RESOURCES3D/GRAPHICS";
  const auto inOrder = [](const std::string& log, std::initializer_list<const char*> texts) {
    ExpectInOrder(log, texts, "\n" + log);
  };
  // Each race of the event is ridden to its end: its leader named on the laps, five riders classified.
  const auto racesRidden = [](const std::string& log) {
    int races = 0;
    const std::string running = "CareerChampQuickRace: state CareerRaceRunning entered";
    for (size_t at = log.find(running); at != std::string::npos; at = log.find(running, at + 1)) {
      const size_t end = log.find("race results: ", at);
      const std::string race = log.substr(at, end == std::string::npos ? std::string::npos : end + 40 - at);
      races += race.find(", lap 2") != std::string::npos && race.find("race results: 5 row(s)") != std::string::npos;
    }
    return races;
  };
  const std::string pad = ConnectedPad("pad.txt");
  const std::string save = m_appData.Path() + "/Corvane/Trelmo/Saves/Career";

  // The first start: a new career, its first race, left between the sessions.
  ASSERT_NO_FATAL_FAILURE(writeAutomation(1, "BACK"));
  const ProgramResult first = Run({"--frames", "20000", "--fixed-step", "--input-script", pad}, {{"ZEPH_LOG", logs}},
                                  game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(first.exitCode, 0) << first.errors;
  inOrder(first.errors, {"game-mode controller: CareerMacroController",
                         "enter GameModeConf label \"CAREER\" menu \"CareerGameModeConf\"",
                         "the saved career: none (0 saved, header empty)", "a new career starts",
                         "event 1 of the season", "season ", "started (0 completed), event 1",
                         "CareerSeasonRecap entered", "career recap: ", "season objectives: ",
                         "CareerNextEvent entered", "CareerEventStart entered", "SaveCareerEventStart entered", "ends: PROCEED_MC",
                         "the player's session start: 0", "CareerPreRace entered", "career pre-race: track ",
                         "to the race of event 1: EXIT_TO_RACE_SESSION_CAREER",
                         "enter Race label \"RACE_SESSION_CAREER\" menu \"CareerChampQuickRace\"",
                         // The player-made rider's suit: nickname, number and pattern composed before the race.
                         "suit of \"The Rookie\": composed, working texture 1024, CompressedSuitTexture made",
                         // His nickname whole: the font has every letter of it.
                         "text written into 256x64: 10 of 10 character(s)",
                         "composed into 1024x1024: 4 of 4 layer(s) drawn over the base texture",
                         // ... and worn in the race.
                         "1 of 1 texture(s) of his set worn",
                         "CareerChampQuickRace: state CareerRaceRunning entered",
                         "back from the race (FromRace): GoToNextSession", "SaveCareerSession entered",
                         "ends: PROCEED_MC", "CareerPreRace entered", "MainMenu: state MainMenuRoot entered",
                         "ended by quit, exit code 0"});
  EXPECT_EQ(racesRidden(first.errors), 1) << first.errors;
  EXPECT_EQ(first.errors.find("error"), std::string::npos) << first.errors;
  ASSERT_TRUE(fs::exists(save)) << save;
  EXPECT_GT(fs::file_size(save), 530000u) << "the header, the body and the photo part";

  // The second start: the saved career goes on inside its event, whose second race has the whole
  // field again; then its week, its save and its standings: the class's five riders, the player among
  // them, both races' points.
  ASSERT_NO_FATAL_FAILURE(writeAutomation(1, "BACK"));
  const ProgramResult second = Run({"--frames", "20000", "--fixed-step", "--input-script", pad}, {{"ZEPH_LOG", logs}},
                                   game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  inOrder(second.errors, {"the saved career: found (1 saved, header started)", "LoadCareer entered", "ends: PROCEED_MC",
                          "the loaded career goes on inside event 1", "CareerPreRace entered",
                          "to the race of event 1: EXIT_TO_RACE_SESSION_CAREER",
                          "event 1 has ended, 1 event(s) left", "back from the race (FromRace): GoToEventEnd",
                          "CareerRewards entered", "CareerRewardsScreen entered", "rewards: reputation ",
                          "CareerNews entered", "CareerOffers entered", "CareerPreOffers entered",
                          "CareerTeamOffers entered",
                          "offer 1: Kestrel Junior Factory, \"Kestrel has a bike ready and a place in the truck for you.\"",
                          "team offers: 1 offer(s)",
                          "contract signed: Kestrel Junior Factory, category MX2", "CareerEventReview entered", "SaveCareerEventEnd entered", "ends: PROCEED_MC",
                          "CareerEventEndProgression entered", "ends: PROCEED_MC", "CareerMotorhome entered",
                          "motor home: magazine closed, television closed", "CareerMotorhome entered",
                          "CareerMotorhome entered", "CareerLaptop entered",
                          "laptop rider card: team \"Kestrel Junior Factory\"", "laptop button 0: EMAIL, news", "laptop button 1: SOCIAL, news",
                          "CareerMails entered", "mail 1: \"", "mail box: ", "CareerLaptop entered",
                          "laptop button 0: EMAIL\n", "CareerSocialNetwork entered", "social feed 1: ",
                          "social network: ", "CareerLaptop entered", "laptop button 1: SOCIAL\n",
                          "CareerMotorhome entered", "CareerCalendar entered", ", past, races - and -\n", "calendar row 2: ",
                          ", past, the next, races ", "calendar row 3: ", "calendar: 3 weekend(s), next row 2",
                          "CareerMotorhome entered", "CareerEventStandings entered",
                          "career standings row 1: ", "point(s)", "career standings row 5: ",
                          "career standings: ", ", 5 row(s) after event 2, moves since the event before",
                          "MainMenu: state MainMenuRoot entered", "ended by quit, exit code 0"});
  EXPECT_EQ(racesRidden(second.errors), 1) << second.errors;
  // Before signing, the transfer window's team interest: the first category's (MX1) teams, in the
  // teams table's order, each wanting the player as far as the reputation the event's rewards left
  // him reaches the team's hiring reputation; OK shows the focused second team, BACK goes back to
  // the offers, where the contract is signed.
  inOrder(second.errors, {"CareerTeamOffers entered", "team offers: 1 offer(s)", "CareerTeamInterestCategory entered",
                          "CareerTeamInterest entered", "team interest: 3 team(s), reputation ",
                          "team interest: Kestrel Factory shown", "CareerTeamOffers entered", "team offers: 1 offer(s)",
                          "contract signed: Kestrel Junior Factory, category MX2"});
  {
    const size_t rewards = second.errors.find("rewards: reputation ");
    int before = 0, reputation = -1;
    ASSERT_NE(rewards, std::string::npos);
    ASSERT_EQ(std::sscanf(second.errors.c_str() + rewards, "rewards: reputation %d -> %d", &before, &reputation), 2);
    const size_t page = second.errors.find("CareerTeamInterest entered");
    ASSERT_NE(page, std::string::npos);
    int shown = -1;
    ASSERT_EQ(std::sscanf(second.errors.c_str() + second.errors.find("team interest: 3 team(s)", page),
                          "team interest: 3 team(s), reputation %d", &shown), 1);
    EXPECT_EQ(shown, reputation) << "the page reads the career's reputation";
    // The shipped MX1 teams' hiring reputations (their "TIL_MEDIUM" entries).
    const std::vector<std::pair<std::string, int>> teams = {
        {"Vorta Racing", 2000}, {"Kestrel Factory", 800}, {"Orsk Privateers", 1200}};
    for (size_t i = 0; i < teams.size(); ++i) {
      const auto& [name, hiring] = teams[i];
      const std::string row = "team interest " + std::to_string(i + 1) + ": " + name + ", ";
      const size_t at = second.errors.find(row, page);
      ASSERT_NE(at, std::string::npos) << row << "\n" << second.errors.substr(page, 600);
      const int expected = static_cast<int>(std::lround(100.0 * std::min(reputation, hiring) / hiring));
      EXPECT_EQ(std::atoi(second.errors.c_str() + at + row.size()), expected) << name << " at reputation " << reputation;
    }
  }
  EXPECT_EQ(second.errors.find("CareerTV entered"), std::string::npos) << second.errors;
  EXPECT_EQ(second.errors.find("CareerMagazine entered"), std::string::npos) << second.errors;
  // The event's rewards raise the rider's reputation: every place of the class's five pays.
  {
    const size_t rewards = second.errors.find("rewards: reputation ");
    ASSERT_NE(rewards, std::string::npos) << second.errors;
    int before = 0, after = 0;
    ASSERT_EQ(std::sscanf(second.errors.c_str() + rewards, "rewards: reputation %d -> %d", &before, &after), 2);
    EXPECT_GT(after, before) << second.errors.substr(rewards, 200);
  }
  // The mails and feeds are logged as the pages show them: their placeholders filled in.
  EXPECT_EQ(second.errors.find("%%"), std::string::npos) << second.errors;
  EXPECT_NE(second.errors.find("social feed 1: T. Lind: Welcome to the team"), std::string::npos)
      << "the team mate's welcome, from his team mate: " << second.errors;
  // The calendar shows the places of the two races ridden.
  const size_t raced = second.errors.find(", past, the next, races ");
  ASSERT_NE(raced, std::string::npos);
  const std::string places = second.errors.substr(raced + 24, second.errors.find('\n', raced) - raced - 24);
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(places[0])) && places.find(" and ") != std::string::npos &&
              std::isdigit(static_cast<unsigned char>(places[places.find(" and ") + 5])))
      << places;
  const size_t standings = second.errors.find("CareerEventStandings entered");
  EXPECT_NE(second.errors.find(", the player\n", standings), std::string::npos) << second.errors;
  const size_t leader = second.errors.find("career standings row 1: ", standings);
  ASSERT_NE(leader, std::string::npos);
  EXPECT_GT(std::atoi(second.errors.c_str() + second.errors.find(", ", leader) + 2), 25)
      << "more than one race's win: both races count";
  EXPECT_EQ(second.errors.find("error"), std::string::npos) << second.errors;

  // The third start resumes at the event's review, and the season ends.
  ASSERT_NO_FATAL_FAILURE(writeAutomation(0, "ACCEPT"));
  const ProgramResult third = Run({"--frames", "20000", "--fixed-step", "--input-script", pad}, {{"ZEPH_LOG", logs}},
                                  game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(third.exitCode, 0) << third.errors;
  inOrder(third.errors, {"enter GameModeConf label \"CAREER\" menu \"CareerGameModeConf\"",
                         "the saved career: found (1 saved, header started)", "LoadCareer entered",
                         "ends: PROCEED_MC", "the loaded career resumes at \"GoToEventReview\"",
                         "CareerEventReview entered", "CareerEventStandings entered", "career standings row 5: ",
                         "the season has ended: 1 season(s) completed", "CareerNextEvent entered",
                         "CareerSeasonEnd entered", "SaveCareerSeasonEnd entered", "ends: PROCEED_MC",
                         "CareerSeasonStandings entered", "MainMenu: state MainMenuRoot entered",
                         "ended by quit, exit code 0"});
  // The profile saved after the event keeps the career's statistics as the player saw the weekend:
  // his place in it, the race time of its second race (the first was ridden before the profile's
  // last save went unsaved), every holeshot of his a career one; the place of that race on the row of
  // its track; the team objective and the special opponent of the season's opening weekend, each
  // counted once, as the event's rewards found them.
  struct CareerCounts {
    std::vector<int> races, grandPrix, objectives, opponent;
    int holeshots = -1, all = -1, seasons = -1, changes = -1;
    double raced = 0.0;
  };
  const auto readBack = [](const std::string& log, CareerCounts& out) {
    const size_t read = log.find("career statistics read back: ");
    if (read == std::string::npos) return false;
    int v[12] = {};
    const int got = std::sscanf(log.c_str() + read,
                                "career statistics read back: races won %d, second %d, third %d, Grand Prix won %d, "
                                "second %d, third %d, falls %*d, holeshots %d (%d in all races, %lf s raced), team "
                                "objectives %d met and %d missed, special opponent %d beaten and %d not, %d season(s) "
                                "ended, %d team change(s)",
                                &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &out.holeshots, &out.all, &out.raced, &v[6],
                                &v[7], &v[8], &v[9], &out.seasons, &out.changes);
    out.races = {v[0], v[1], v[2]};
    out.grandPrix = {v[3], v[4], v[5]};
    out.objectives = {v[6], v[7]};
    out.opponent = {v[8], v[9]};
    return got == 15;
  };
  // The career's track rows read back: the track's name and its races' and Grands Prix' placings.
  const auto trackRows = [](const std::string& log) {
    std::vector<std::pair<std::string, std::vector<int>>> rows;
    for (size_t at = log.find("career track row "); at != std::string::npos; at = log.find("career track row ", at + 1)) {
      char name[64] = {};
      int v[6] = {};
      if (std::sscanf(log.c_str() + at,
                      "career track row %*d (%63[^)]): raced %*d, races won %d, second %d, third %d, Grand Prix won %d, "
                      "second %d, third %d",
                      name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 7) {
        rows.push_back({name, {v[0], v[1], v[2], v[3], v[4], v[5]}});
      }
    }
    return rows;
  };
  const auto joined = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const auto podium = [](int place) { return std::vector<int>({place == 1, place == 2, place == 3}); };
  const auto plus = [](std::vector<int> a, const std::vector<int>& b) {
    for (size_t i = 0; i < a.size(); ++i) a[i] += b[i];
    return a;
  };
  // What the rewards page told of the weekend's objectives: {met, missed}, {beaten, not}.
  const auto objectivesOf = [](const std::string& log) {
    const size_t at = log.find("rewards: reputation ");
    const std::string line = at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    const int reached = line.find(" reached (") != std::string::npos;
    const int beaten = !line.empty() && line.find(" not beaten (") == std::string::npos;
    return std::make_pair(std::vector<int>({reached, 1 - reached}), std::vector<int>({beaten, 1 - beaten}));
  };
  CareerCounts afterDebut;
  {
    const size_t rewards = second.errors.find("weekend place ");
    ASSERT_NE(rewards, std::string::npos);
    const int place = std::atoi(second.errors.c_str() + rewards + 14);
    ASSERT_TRUE(readBack(third.errors, afterDebut)) << third.errors;
    EXPECT_EQ(afterDebut.grandPrix, podium(place)) << "weekend place " << place;
    EXPECT_EQ(afterDebut.holeshots, afterDebut.all);
    EXPECT_GT(afterDebut.raced, 60.0) << "a race of three laps";
    const int secondRace = std::atoi(places.c_str() + places.find(" and ") + 5);
    EXPECT_EQ(afterDebut.races, podium(secondRace)) << "second race place " << secondRace;
    // One track raced: a row of its own only with a placing to hold.
    const auto rows = trackRows(third.errors);
    if (afterDebut.races == podium(0) && afterDebut.grandPrix == podium(0)) {
      EXPECT_TRUE(rows.empty()) << third.errors;
    } else {
      ASSERT_EQ(rows.size(), 1u) << third.errors;
      EXPECT_EQ(rows[0].second, joined(afterDebut.races, afterDebut.grandPrix));
    }
    const auto [objective, opponent] = objectivesOf(second.errors);
    EXPECT_EQ(afterDebut.objectives, objective) << second.errors.substr(second.errors.find("rewards: reputation "), 300);
    EXPECT_EQ(afterDebut.opponent, opponent);
    EXPECT_EQ(afterDebut.seasons + afterDebut.changes, 0) << "nothing ended the season or changed the team at its news";
  }
  EXPECT_EQ(third.errors.find("CareerRaceRunning"), std::string::npos) << "no race is ridden again";
  EXPECT_EQ(third.errors.find("CareerRewards entered"), std::string::npos) << "nor its week";
  EXPECT_EQ(third.errors.find("error"), std::string::npos) << third.errors;

  // A fourth start takes up the second season from its end's checkpoint: its recap, the player's
  // weekend (both races), its week, and the motor home's television, now on: the categories, the
  // top riders of each and the chosen category's standings.
  ASSERT_NO_FATAL_FAILURE(writeAutomation(-1, "BACK", "", "ACCEPT", false));
  const ProgramResult season = Run({"--frames", "30000", "--fixed-step", "--input-script", pad}, {{"ZEPH_LOG", logs}},
                                   game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(season.exitCode, 0) << season.errors;
  inOrder(season.errors, {"the loaded career resumes at \"GoToSeasonEnd\"", "CareerSeasonStandings entered",
                          "CareerNewSeason entered", "started (1 completed), event 1", "CareerSeasonRecap entered",
                          "CareerPreRace entered", "back from the race (FromRace): GoToNextSession",
                          "back from the race (FromRace): GoToEventEnd", "CareerNews entered",
                          "CareerMotorhome entered", "motor home: magazine open, television open",
                          "CareerTV entered", "television category 1: MX1", "television category 2: MX2",
                          "television top riders: MX1, 4 of ", "television top riders: MX2, 4 of 5 after event 2",
                          "television category chosen: row 2", "CareerTVStandings entered",
                          "television standings: MX2, 5 row(s) after event 2", "CareerTV entered",
                          "CareerMotorhome entered", "CareerEventStandings entered",
                          "MainMenu: state MainMenuRoot entered", "ended by quit, exit code 0"});
  EXPECT_EQ(racesRidden(season.errors), 2) << season.errors;
  EXPECT_EQ(season.errors.find("error"), std::string::npos) << season.errors;

  // A fifth start: the career is reset in the options hub (its question answered YES on the pad), so
  // the career saved is not offered: a new one starts, left at its first pre-race page.
  const std::string resetMenu = qa::MainMenuThenQuit(
      {"OPTIONS", "CAREER"},
      qa::OnEnter("MainMenuOptions", qa::Sequence(qa::Presses({"ZL_POV_RIGHT", "ZL_POV_DOWN", "ZL_POV_DOWN", "ZL_POV_DOWN",
                                                              "ZL_BUTTON_OK", "ZL_POV_LEFT", "ZL_BUTTON_OK",
                                                              "ZL_BUTTON_BACK"}),
                                                  true)));
  ASSERT_NO_FATAL_FAILURE(writeAutomation(0, "BACK", resetMenu));
  const ProgramResult fourth = Run({"--frames", "8000", "--fixed-step", "--input-script", pad},
                                   {{"ZEPH_LOG", logs + ",/UI/OPTIONS"}}, game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(fourth.exitCode, 0) << fourth.errors;
  inOrder(fourth.errors, {"MainMenu: state MainMenuOptions entered", "the career is to be reset",
                         "MainMenu: state MainMenuRoot entered", "game-mode controller: CareerMacroController",
                         "the saved career: found (1 saved, header started), reset asked", "CareerNewStart entered",
                         "a new career starts", "CareerPreRace entered", "MainMenu: state MainMenuRoot entered",
                         "ended by quit, exit code 0"});
  EXPECT_EQ(fourth.errors.find("LoadCareer entered"), std::string::npos) << fourth.errors;
  // The profile it read back holds the later season's opening weekend on top of the debut's: its two
  // races' places (as their results pages showed them) and its Grand Prix place on the row of the one
  // track raced, its two objectives counted once more.
  {
    // The player's rider by the name the standings mark as his.
    const size_t marked = season.errors.find(", the player\n", season.errors.find("career standings row "));
    ASSERT_NE(marked, std::string::npos) << season.errors;
    const size_t nameAt = season.errors.find(": ", season.errors.rfind("career standings row ", marked)) + 2;
    const std::string rider = season.errors.substr(nameAt, season.errors.find(',', nameAt) - nameAt);
    std::vector<int> racePlaces;
    const std::string rowText = "race results row ";
    for (size_t at = season.errors.find(rowText); at != std::string::npos; at = season.errors.find(rowText, at + 1)) {
      const std::string line = season.errors.substr(at, season.errors.find('\n', at) - at);
      if (line.find(", " + rider + ",") != std::string::npos) racePlaces.push_back(std::atoi(line.c_str() + rowText.size()));
    }
    ASSERT_EQ(racePlaces.size(), 2u) << rider << "\n" << season.errors;
    const size_t weekend = season.errors.find("weekend place ");
    ASSERT_NE(weekend, std::string::npos);
    const int weekendPlace = std::atoi(season.errors.c_str() + weekend + 14);
    CareerCounts later;
    ASSERT_TRUE(readBack(fourth.errors, later)) << fourth.errors;
    EXPECT_EQ(later.races, plus(plus(afterDebut.races, podium(racePlaces[0])), podium(racePlaces[1])))
        << "races " << racePlaces[0] << " and " << racePlaces[1];
    EXPECT_EQ(later.grandPrix, plus(afterDebut.grandPrix, podium(weekendPlace))) << "weekend place " << weekendPlace;
    const auto [objective, opponent] = objectivesOf(season.errors);
    EXPECT_EQ(later.objectives, plus(afterDebut.objectives, objective));
    EXPECT_EQ(later.opponent, plus(afterDebut.opponent, opponent));
    const auto rows = trackRows(fourth.errors);
    if (later.races == podium(0) && later.grandPrix == podium(0)) {
      EXPECT_TRUE(rows.empty()) << fourth.errors;
    } else {
      ASSERT_EQ(rows.size(), 1u) << fourth.errors;
      EXPECT_EQ(rows[0].first, "sample_track");
      EXPECT_EQ(rows[0].second, joined(later.races, later.grandPrix));
    }
  }
}

// A damaged career save through the real program. A first start begins a career and leaves at its
// first pre-race page (the career saved at its event's start); each later start finds the save
// damaged one way: the log names the file and what is wrong, and the program neither stops nor
// replaces a save it could still read part of without asking (the question waits for the player).
TEST_F(GameProgram, ADamagedCareerSaveIsReportedNamingItsFileAndNotReplacedUnasked) {
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  auto action = [](const char* transition) {
    return std::string("<Action Name=\"A\" Type=\"AutomationTransitionAction\"><Property Name=\"Transition\" Value=\"") +
           transition + "\"/><Property Name=\"Delay\" Value=\"0.5\"/></Action>";
  };
  auto step = [&action](const char* state, const char* transition) {
    return std::string("<Event Name=\"") + state + "\" Type=\"AutomationStateEvent\"><Property Name=\"Event\" "
           "Value=\"OnEnter\"/><Property Name=\"StateName\" Value=\"" + state + "\"/><Sequence Name=\"S\" "
           "Type=\"AutomationSequence\">" + action(transition) + "</Sequence></Event>";
  };
  const std::string mainMenu =
      "<Automation Name=\"MainMenu\" Type=\"Automation\"><Event Name=\"Root\" Type=\"AutomationStateEvent\">"
      "<Property Name=\"Event\" Value=\"OnEnter\"/><Property Name=\"StateName\" Value=\"MainMenuRoot\"/>"
      "<Sequence Name=\"Career\" Type=\"AutomationSequence\"><Property Name=\"NumExecutions\" Value=\"1\"/>" +
      action("CAREER") + "</Sequence><Sequence Name=\"Quit\" Type=\"AutomationSequence\">" + action("QUIT") +
      "</Sequence></Event><Event Name=\"InDialog\" Type=\"AutomationStateEvent\">"
      "<Property Name=\"Event\" Value=\"OnEnter\"/><Property Name=\"StateName\" Value=\"__Idle__\"/>"
      "<Sequence Name=\"Yes\" Type=\"AutomationSequence\"><Action Name=\"L\" Type=\"AutomationInputAction\">"
      "<Property Name=\"Action\" Value=\"ZL_POV_LEFT\"/><Property Name=\"Delay\" Value=\"1.5\"/></Action>"
      "<Action Name=\"Y\" Type=\"AutomationInputAction\"><Property Name=\"Action\" Value=\"ZL_BUTTON_OK\"/>"
      "<Property Name=\"Delay\" Value=\"0.5\"/></Action></Sequence></Event></Automation>";
  const std::string mode = "<Automation Name=\"CareerGameModeConf\" Type=\"Automation\">" +
                           step("CareerSeasonRecap", "ACCEPT") + step("CareerPreRace", "BACK") + "</Automation>";
  ASSERT_TRUE(InstallAutomations(game.Path(), {{"Career", "<Automations>" + mainMenu + mode + "</Automations>"}}));
  const std::string logs = "/GAME/MODES/CAREER,/FSM/Menu/States,/SaveSystem";
  const std::string pad = ConnectedPad("pad.txt");
  const std::string save = m_appData.Path() + "/Corvane/Trelmo/Saves/Career";
  const ProgramResult first = Run({"--frames", "6000", "--fixed-step", "--input-script", pad}, {{"ZEPH_LOG", logs}},
                                  game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(first.exitCode, 0) << first.errors;
  ExpectInOrder(first.errors, {"a new career starts", "SaveCareerEventStart entered", "CareerPreRace entered",
                               "ended by quit, exit code 0"}, "\n" + first.errors);
  ASSERT_TRUE(fs::exists(save));
  std::string good;
  {
    std::ifstream in(save, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), 4096u);
  // The container's directory at its end (entries of 56 bytes: name, size, offset) places the blocks.
  const auto blockOffset = [&good](const char* name) -> size_t {
    const size_t at = good.rfind(std::string(name) + std::string(1, '\0'));
    return at == std::string::npos || at + 56 > good.size() ? 0 : static_cast<size_t>(
        static_cast<unsigned char>(good[at + 48]) | static_cast<unsigned char>(good[at + 49]) << 8 |
        static_cast<unsigned char>(good[at + 50]) << 16);
  };
  const size_t header = blockOffset("Header"), body = blockOffset("Body"), photo = blockOffset("Photo");
  ASSERT_TRUE(header > 0 && body > header && photo > body && photo + 4096 < good.size()) << header << " " << body;
  const auto damaged = [&good](size_t at, size_t count) {
    std::string bytes = good;
    for (size_t i = at; i < at + count; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    return bytes;
  };
  std::string renamed = good;
  const size_t checkpoint = good.find(std::string("EventStart") + std::string(1, '\0'), body);
  ASSERT_TRUE(checkpoint != std::string::npos && checkpoint < photo);
  renamed[checkpoint + 9] = 'X';
  struct Case {
    const char* name;
    std::string bytes;
    const char* told;   // the load's line, after the file's name; null: the career loads
    const char* then;   // what the career does next
    bool kept;          // the file stays as it was: the player is asked before it is replaced
    const char* asked = nullptr;  // the save's line, after the file's name, as it asks instead
  };
  const Case cases[] = {
      {"cut in half", good.substr(0, good.size() / 2), ": damaged save: the directory size at its end is",
       "a new career starts", true},
      {"cut by a byte", good.substr(0, good.size() - 1), ": damaged save: the directory size at its end is",
       "a new career starts", true},
      // The new career's first save asks before it replaces a file whose header did not read back.
      {"its header damaged", damaged(header + 16, 64), ": damaged save: the block \"Header\"", "a new career starts",
       true, ": damaged save: its block \"Header\" did not read back when it was loaded; it is not replaced unasked"},
      {"its body damaged", damaged(body + 64, 32), ": damaged save: the block \"Body\"", "LoadCareer entered", true},
      {"its body damaged further on", damaged(body + (photo - body) / 2, 32), ": damaged save: the block \"Body\"",
       "LoadCareer entered", true},
      // The photo is the picture's bytes: any damage reads as a picture.
      {"its photo damaged", damaged(photo + 4096, 64), nullptr, "the loaded career resumes at \"GoToEventStart\"", false},
      // Another version's checkpoint, which the menus do not have: the career resumes at its event.
      {"a checkpoint the menus lack", renamed,
       nullptr, "checkpoint \"EventStarX\" is none of the menus': it resumes at its event", false},
  };
  const std::string file = "Corvane/Trelmo\\Saves\\Career";
  for (const Case& c : cases) {
    std::ofstream(save, std::ios::binary | std::ios::trunc) << c.bytes;
    const ProgramResult run = Run({"--frames", "6000", "--fixed-step", "--input-script", pad}, {{"ZEPH_LOG", logs}},
                                  game.Path(), game.Path() + "/zeph");
    EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.errors;
    if (c.told != nullptr) {
      EXPECT_NE(run.errors.find(file + c.told), std::string::npos) << c.name << "\n" << run.errors;
    } else {
      EXPECT_EQ(run.errors.find("damaged save"), std::string::npos) << c.name << "\n" << run.errors;
    }
    EXPECT_NE(run.errors.find(c.then), std::string::npos) << c.name << "\n" << run.errors;
    if (c.asked != nullptr) {
      EXPECT_NE(run.errors.find(file + c.asked), std::string::npos) << c.name << "\n" << run.errors;
    }
    // The player goes on to the main menu and quits, unless the save's question waits for him.
    if (!c.kept) {
      EXPECT_NE(run.errors.find("ended by quit"), std::string::npos) << c.name << "\n" << run.errors;
    } else {
      std::ifstream in(save, std::ios::binary);
      EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == c.bytes) << c.name;
    }
  }
}

// The championship's save slots through the real program: a first season goes to the first slot
// (no slot holds one yet), a second is started in the second slot, chosen on the slot page with the
// pad, and a third start loads that one from the page, where an empty slot cannot be taken.
TEST_F(GameProgram, AChampionshipIsSavedInTheSlotThePlayerChoosesAndLoadedFromIt) {
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  // Each play opens the championship once from the main menu, then quits (its dialog answered YES).
  const std::string mainMenu = qa::MainMenuThenQuit({"CHAMPIONSHIP"}, "", "0.5");
  const auto play = [&](const std::string& slotPresses, const char* newOrLoad, int frames) {
    std::string mode;
    for (const char* state : {"ChampionshipSelection", "ChampionshipCalendar", "ChampRiderModeSelection",
                              "ChampOfficialRiderSelection"}) {
      mode += qa::OnEnter(state, qa::Sequence(qa::Transition("ACCEPT")));
    }
    mode += qa::OnEnter("ChampionshipPreRace", qa::Sequence(qa::Transition("BACK"))) +
            qa::OnEnter("NewOrLoadChampionship", qa::Sequence(qa::Transition(newOrLoad))) +
            qa::OnEnter("SaveStartedChampionship", qa::Sequence(slotPresses)) +
            qa::OnEnter("LoadSavedChampionship", qa::Sequence(slotPresses));
    EXPECT_TRUE(InstallAutomations(
        game.Path(),
        {{"Slots", "<Automations>" + mainMenu + qa::Automation("ChampionshipGameModeConf", mode) + "</Automations>"}}));
    const std::string pad = ConnectedPad("pad.txt");
    return Run({"--frames", std::to_string(frames), "--fixed-step", "--input-script", pad},
               {{"ZEPH_LOG", "/GAME/MODES/CHAMPIONSHIP,/FSM/Menu/States,/SaveSystem,/UI/SCREENS/SAVES"}}, game.Path(),
               game.Path() + "/zeph");
  };
  const auto inOrder = [](const std::string& log, std::initializer_list<const char*> texts) {
    ExpectInOrder(log, texts, "\n" + log);
  };
  const std::string saves = m_appData.Path() + "/Corvane/Trelmo/Saves/Championship";

  // No slot holds a season: the first goes to the first slot without the page.
  const ProgramResult first = play("", "NEW", 4000);
  EXPECT_EQ(first.exitCode, 0) << first.errors;
  inOrder(first.errors, {"the saved championship: none in progress", "SaveStartedChampionship entered",
                         "ends: PROCEED_MC", "ChampionshipPreRace entered", "MainMenuRoot entered"});
  EXPECT_EQ(first.errors.find("save slot page opened"), std::string::npos) << first.errors;
  EXPECT_TRUE(fs::exists(saves + "/0")) << saves;

  // A new season over it: the page lists the three slots, the second (empty) is taken.
  const ProgramResult second = play(qa::Presses({"ZL_POV_DOWN", "ZL_BUTTON_OK"}), "NEW", 5000);
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  inOrder(second.errors, {"the saved championship: in progress", "NewOrLoadChampionship entered",
                          "SaveStartedChampionship entered", "save slot page opened",
                          "save slot page: 3 row(s): Slot 1: ", ", weekend 1 of 2; Slot 2: empty; Slot 3: empty",
                          "row 1 chosen", "save slot page closed", "the season's save slot: 1", "ends: PROCEED_MC",
                          "ChampionshipPreRace entered", "MainMenuRoot entered"});
  EXPECT_TRUE(fs::exists(saves + "/1")) << saves;
  EXPECT_FALSE(fs::exists(saves + "/2")) << saves;

  // The load: the second slot holds the season the header describes, the first one an older
  // season; the empty third cannot be taken, the first is, and its season goes on to its race with
  // the header describing it, not the second slot's.
  const ProgramResult third =
      play(qa::Presses({"ZL_POV_DOWN", "ZL_POV_DOWN", "ZL_BUTTON_OK", "ZL_POV_UP", "ZL_POV_UP", "ZL_BUTTON_OK"}), "LOAD",
           5000);
  EXPECT_EQ(third.exitCode, 0) << third.errors;
  inOrder(third.errors, {"NewOrLoadChampionship entered", "LoadSavedChampionship entered", "save slot page opened",
                         "save slot page: 3 row(s): Slot 1: saved season; Slot 2: ", ", weekend 1 of 2; Slot 3: empty",
                         "row 2 cannot be chosen", "row 0 chosen", "the season's save slot: 0", "ends: PROCEED_MC",
                         "the header describes the season loaded from slot 1: weekend 1 of 2", "to the race of weekend 0"});
  EXPECT_EQ(third.errors.find("error"), std::string::npos) << third.errors;
}

// The QA marker is looked for in the archives only. A QA installation as the README makes it: a
// patch archive that holds the marker, listed in the patch's own "mixfiles.lst".
TEST_F(GameProgram, TheQAMarkerIsFoundInAPatchArchiveNotAsALooseFile) {
  struct Case {
    const char* name;
    bool loose;
    bool patch;
    bool qaMode;
  };
  for (const Case& c : {Case{"loose marker", true, false, false}, Case{"patch archive", false, true, true}}) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    ASSERT_FALSE(game.Path().empty());
    MakeGameCopy(game.Path(), {});
    const std::string marker = m_scratch.Path() + "/qa/Data/OfficQA.qaf";
    fs::create_directories(m_scratch.Path() + "/qa/Data");
    std::ofstream(marker) << "[CONFIG]\n";
    if (c.loose) {
      fs::create_directories(game.Path() + "/data");
      fs::copy_file(marker, game.Path() + "/data/OfficQA.qaf");
    }
    if (c.patch) {
      fs::create_directories(game.Path() + "/PATCH");
      ASSERT_EQ(RunProgram(kMixPack, {game.Path() + "/PATCH/Data.mix", m_scratch.Path() + "/qa"}, {}, m_scratch.Path(),
                           m_scratch.Path())
                    .exitCode,
                0);
      ASSERT_EQ(RunProgram(kMixPack, {"--mixfiles", game.Path() + "/PATCH/mixfiles.lst", "Data.mix"}, {},
                           m_scratch.Path(), m_scratch.Path())
                    .exitCode,
                0);
    }
    const ProgramResult run =
        Run({"--frames", "10", "--fixed-step"}, {{"ZEPH_LOG", "/GAME/APP"}}, game.Path(), game.Path() + "/zeph");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // Only a QA start looks for its debug settings.
    EXPECT_EQ(run.errors.find("no debug settings in Var.ini") != std::string::npos, c.qaMode) << run.errors;
  }
}

// A QA start with "data/ScreenInfo.qaf" shows the testers' information page: its four rows hold the
// days since the release date, the version, the platform with the lock-kit and the testers' row.
TEST_F(GameProgram, AQAStartWithScreenInfoWritesTheFourRowsOfItsInfoSection) {
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  MakeGameCopy(game.Path(), {});
  // The QA marker comes in a patch archive; the information file is a loose file of the game folder.
  fs::create_directories(m_scratch.Path() + "/qainfo/Data");
  std::ofstream(m_scratch.Path() + "/qainfo/Data/OfficQA.qaf") << "[CONFIG]\n";
  fs::create_directories(game.Path() + "/PATCH");
  ASSERT_EQ(RunProgram(kMixPack, {game.Path() + "/PATCH/Data.mix", m_scratch.Path() + "/qainfo"}, {}, m_scratch.Path(),
                       m_scratch.Path())
                .exitCode,
            0);
  ASSERT_EQ(RunProgram(kMixPack, {"--mixfiles", game.Path() + "/PATCH/mixfiles.lst", "Data.mix"}, {}, m_scratch.Path(),
                       m_scratch.Path())
                .exitCode,
            0);
  fs::create_directories(game.Path() + "/data");
  const std::time_t past = std::time(nullptr) - 10 * 86400;
  std::tm local{};
  localtime_r(&past, &local);
  std::ofstream(game.Path() + "/data/ScreenInfo.qaf")
      << "[INFO]\nCORVANE = " << local.tm_mday << "/" << local.tm_mon + 1 << "/" << local.tm_year + 1900
      << "\nVERSION = 0.9.4\nLOCKIT = 31\nTXT_ROW_3 = soak run\n";
  const ProgramResult run =
      Run({"--frames", "10", "--fixed-step"}, {{"ZEPH_LOG", "/GAME/APP"}}, game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  for (const char* line : {"on-screen information row 0: \"ZL: +10   SUB: \"", "on-screen information row 1: \"0.9.4\"",
                           "on-screen information row 2: \"PC LOCKIT 31\"", "on-screen information row 3: \"soak run\"",
                           "on-screen information: 4 lines, 0 code boxes"}) {
    EXPECT_NE(run.errors.find(line), std::string::npos) << line << "\n" << run.errors;
  }
}

// A QA start shows the text check between the legal screens and the intro: the sample dictionaries
// hold no clashing keys, so the page moves on by itself as soon as its movie is shown and the game
// reaches the main menu. A player's start never shows it.
TEST_F(GameProgram, AQAStartChecksTheTextKeysAndGoesOnToTheMainMenu) {
  for (const bool qa : {true, false}) {
    SCOPED_TRACE(qa ? "QA start" : "player's start");
    GameFolder game;
    ASSERT_FALSE(game.Path().empty());
    MakeGameCopy(game.Path(), {});
    if (qa) {
      fs::create_directories(m_scratch.Path() + "/qacheck/Data");
      std::ofstream(m_scratch.Path() + "/qacheck/Data/OfficQA.qaf") << "[CONFIG]\n";
      fs::create_directories(game.Path() + "/PATCH");
      ASSERT_EQ(RunProgram(kMixPack, {game.Path() + "/PATCH/Data.mix", m_scratch.Path() + "/qacheck"}, {},
                           m_scratch.Path(), m_scratch.Path())
                    .exitCode,
                0);
      ASSERT_EQ(RunProgram(kMixPack, {"--mixfiles", game.Path() + "/PATCH/mixfiles.lst", "Data.mix"}, {},
                           m_scratch.Path(), m_scratch.Path())
                    .exitCode,
                0);
    }
    const ProgramResult run = Run({"--frames", "900", "--fixed-step"},
                                  {{"ZEPH_LOG", "/FSM/Menu/States,/UI/SCREENS/TEXTS_CHECK,/GAME/DIRECTOR"}}, game.Path(),
                                  game.Path() + "/zeph");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const size_t legals = run.errors.find("InitFlow: state Legals entered");
    ASSERT_NE(legals, std::string::npos) << run.errors;
    const size_t check = run.errors.find("InitFlow: state TextsCheck entered", legals);
    const size_t after = run.errors.find("InitFlow: state PostLegals entered", legals);
    ASSERT_NE(after, std::string::npos) << run.errors;
    if (qa) {
      ASSERT_NE(check, std::string::npos) << run.errors;
      EXPECT_LT(check, after) << run.errors;
      const size_t none = run.errors.find("no text key clashes", check);
      EXPECT_NE(none, std::string::npos) << run.errors;
      EXPECT_LT(none, after) << run.errors;
    } else {
      EXPECT_EQ(check, std::string::npos) << run.errors;
    }
    EXPECT_NE(run.errors.find("enter MainMenu", after), std::string::npos) << run.errors;
  }
}

// The testers' debug keys: in official QA mode "Data\\Cheats.xml" binds numpad 9 to the "Apply"
// action of the input settings the program publishes; a scripted press runs it once. Outside QA
// mode the same press runs nothing.
TEST_F(GameProgram, QACheatKeysRunTheirActionsOnlyInQAMode) {
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  MakeGameCopy(game.Path(), {"Data.mix"});
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", kGameDir + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path())
                .exitCode,
            0);
  std::ofstream(data + "/Data/OfficQA.qaf") << "[CONFIG]\n";
  const ProgramResult packed = RunProgram(kMixPack, {game.Path() + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path());
  ASSERT_EQ(packed.exitCode, 0) << packed.errors;

  const std::string script = m_scratch.Path() + "/keys.script";
  std::ofstream(script) << "frame 20: press keyboard KEY_NUMPAD9\nframe 40: release keyboard KEY_NUMPAD9\n";
  const std::string ran = "action \"Apply\" of \"Input.GlobalSettingsManager\" run";

  const ProgramResult qa = Run({"--frames", "60", "--fixed-step", "--input-script", script},
                               {{"ZEPH_LOG", "/GAME/INPUT"}}, game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(qa.exitCode, 3) << "the script ends at frame 40: " << qa.errors;
  const size_t first = qa.errors.find(ran);
  ASSERT_NE(first, std::string::npos) << qa.errors;
  EXPECT_EQ(qa.errors.find(ran, first + 1), std::string::npos) << "held keys do not repeat: " << qa.errors;
  EXPECT_EQ(qa.errors.find("Cheats.xml"), std::string::npos) << "read without a complaint: " << qa.errors;

  const ProgramResult plain =
      Run({"--frames", "60", "--fixed-step", "--input-script", script}, {{"ZEPH_LOG", "/GAME/INPUT"}});
  EXPECT_EQ(plain.exitCode, 3) << plain.errors;
  EXPECT_EQ(plain.errors.find(ran), std::string::npos) << plain.errors;
}

TEST_F(GameProgram, WithoutQAModeNoAutomationRuns) {
  const ProgramResult run = Run({"--frames", "900", "--fixed-step"}, {{"ZEPH_LOG", "/GAME/DIRECTOR"}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors.find("quit dialog"), std::string::npos) << run.errors;
}

// Without its data the program stops at its start, naming what is missing, instead of running on
// in an empty first screen.
TEST_F(GameProgram, MissingOrDamagedDataStopsTheStart) {
  struct Case {
    const char* name;
    const char* archiveBytes;  // null: no "Data.mix"
    const char* list;          // null: the game's own "mixfiles.lst"
    const char* expected;
    bool patch = false;  // a patch archive that opens (it never stands for the game's own)
    bool gameArchive = false;  // the game's own "Data.mix" and patch folder stay
  };
  const Case cases[] = {
      {"no main archive", nullptr, nullptr, "\"Data.mix\" is missing or damaged"},
      {"damaged main archive", "this is not an archive", nullptr, "\"Data.mix\" is missing or damaged"},
      {"list of missing archives", nullptr, "Other.mix\r\n", "no archive of \"mixfiles.lst\" opens (\"OTHER.MIX\""},
      {"missing archives beside a patch", nullptr, "Other.mix\r\n", "no archive of \"mixfiles.lst\" opens", true},
      {"empty list, no main archive", nullptr, "", "lists no archive"},
      // A damaged list: the lookup opens listed archives only, so the game's data is out of reach.
      {"list that names no main archive", nullptr, "\xbb\x9e\x8b\x9e.mix\r\nMenu.mix\r\n",
       "\"mixfiles.lst\" does not list the game's data archive \"Data.mix\"", false, true},
      {"empty list beside a patch", nullptr, "", "\"mixfiles.lst\" lists no archive, and the patch's archives alone",
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    ASSERT_FALSE(game.Path().empty());
    std::vector<std::string> replaced;
    if (!c.gameArchive) replaced.push_back("Data.mix");
    if (c.list != nullptr) replaced.push_back("mixfiles.lst");
    MakeGameCopy(game.Path(), replaced);
    if (c.archiveBytes != nullptr) std::ofstream(game.Path() + "/Data.mix", std::ios::binary) << c.archiveBytes;
    if (c.list != nullptr) std::ofstream(game.Path() + "/mixfiles.lst", std::ios::binary) << c.list;
    if (c.patch) {
      fs::create_directories(game.Path() + "/PATCH");
      fs::create_symlink(kGameDir + "/Data.mix", game.Path() + "/PATCH/Other.mix");
      std::ofstream(game.Path() + "/PATCH/mixfiles.lst", std::ios::binary) << "Other.mix\r\n";
    }

    const ProgramResult run = Run({"--frames", "30", "--fixed-step"}, {}, game.Path(), game.Path() + "/zeph");
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(c.expected), std::string::npos) << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "error") << run.errors;
    EXPECT_EQ(summary.frames, 0u);
  }
}

// The menus' archive cannot be read (damaged, or left out of a damaged list): none of the menus can
// be shown, so the start stops at its first page, naming the archive and the movie, where it used to
// wait at the legal screen for ever.
TEST_F(GameProgram, AnUnreadableMenuArchiveStopsTheStartNamingItAndTheMovie) {
  struct Case {
    const char* name;
    const char* menuArchive;  // null: no "Menu.mix"
    const char* list;         // null: the game's own "mixfiles.lst"
    const char* expected;
  };
  const Case cases[] = {
      {"damaged archive", "this is not an archive", nullptr, "its archive \"Menu.mix\" is missing or damaged"},
      {"empty archive", "", nullptr, "its archive \"Menu.mix\" is missing or damaged"},
      {"no archive", nullptr, nullptr, "its archive \"Menu.mix\" is missing or damaged"},
      {"list cut before it", nullptr, "Data.mix\r\nDebug.mix\r\nGfx.mix\r\nGfxPak", "is not listed in \"mixfiles.lst\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    ASSERT_FALSE(game.Path().empty());
    std::vector<std::string> replaced;
    if (c.list != nullptr) {
      replaced.push_back("mixfiles.lst");
    } else {
      replaced.push_back("Menu.mix");
    }
    MakeGameCopy(game.Path(), replaced);
    if (c.menuArchive != nullptr) std::ofstream(game.Path() + "/Menu.mix", std::ios::binary) << c.menuArchive;
    if (c.list != nullptr) std::ofstream(game.Path() + "/mixfiles.lst", std::ios::binary) << c.list;

    const ProgramResult run = Run({"--frames", "3000", "--fixed-step"}, {}, game.Path(), game.Path() + "/zeph");
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("the movie \"Menu\\Legals.kzf\" of the page \"LegalsPage\" cannot be read"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find(c.expected), std::string::npos) << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "error") << run.errors;
    EXPECT_LT(summary.frames, 100u) << "stopped at the legal screen, not at the frame limit";
  }
}

#ifdef ZEPH_BUILD_DIR
// One damaged movie in a sound menu archive takes only its page when that page is a background: the
// main menu's background shows nothing, counts as shown, and the player's choices lead into the quick
// race.
TEST_F(GameProgram, ADamagedPageMovieIsSkippedAndTheWeekendGoesOn) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  MakeGameCopy(game.Path(), {"Menu.mix"}, demo);
  const std::string menu = m_scratch.Path() + "/menu";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Menu.mix", menu}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  ASSERT_TRUE(fs::exists(menu + "/Menu/MainMenuBackground.kzf"));
  std::ofstream(menu + "/Menu/MainMenuBackground.kzf", std::ios::binary | std::ios::trunc) << "not a movie";
  const ProgramResult packed = RunProgram(kMixPack, {game.Path() + "/Menu.mix", menu}, {}, m_scratch.Path(), m_scratch.Path());
  ASSERT_EQ(packed.exitCode, 0) << packed.errors;

  const ProgramResult run =
      Run({"--frames", "3000", "--fixed-step", "--input-script", demo + "/DemoPad.txt"},
          {{"ZEPH_LOG", "/GAME/STAGE,/FSM/LayerGroup"}}, game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("page \"MainMenuBackground\" shows nothing (its movie \"Menu\\MainMenuBackground.kzf\" did "
                            "not open); counted as shown"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("stage: race\n"), std::string::npos) << "the weekend reached its race: " << run.errors;
  EXPECT_EQ(run.errors.find("the game ends"), std::string::npos) << run.errors;
}

// A damaged movie of a page in front of the background, or of a question, cannot be seen or answered:
// the game ends naming the movie, what it was for and its archive, where it used to count the page as
// shown and wait for a press it could not take (the results after the weekend's last race, the quit
// dialog), until the frame limit ended the run as a success. The save notices that share the
// question's movie have no choices: they still go by while the weekend is played.
TEST_F(GameProgram, ADamagedMovieOfAPageOrAQuestionEndsTheGameNamingItAndItsArchive) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string menu = m_scratch.Path() + "/menu";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Menu.mix", menu}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  const auto read = [&menu](const std::string& movie) {
    return ReadFile(menu + "/" + movie);
  };
  const std::string mainMenu = read("Menu/MainMenu.kzf");
  const std::string question = read("Menu/dialogsave.kzf");
  ASSERT_GT(question.size(), 100u);
  struct Case {
    const char* movie;
    std::string bytes;
    const char* report;
    unsigned frames;
    bool wholeWeekend;  // reached after the weekend's races
  };
  const Case cases[] = {
      {"Menu/MainMenu.kzf", "",
       "the movie \"Menu\\MainMenu.kzf\" of the page \"MainMenuPage\" cannot be read: its copy in the archive "
       "\"MENU.MIX\" is damaged; the page cannot be shown and the game ends",
       3000, false},
      {"Menu/MainMenu.kzf", mainMenu.substr(0, mainMenu.size() / 2),
       "the movie \"Menu\\MainMenu.kzf\" of the page \"MainMenuPage\" cannot be read", 3000, false},
      {"Menu/RaceResults.kzf", "not a movie",
       "the movie \"Menu\\RaceResults.kzf\" of the page \"RaceResultsPage\" cannot be read: its copy in the "
       "archive \"MENU.MIX\" is damaged; the page cannot be shown and the game ends",
       30000, true},
      {"Menu/dialogsave.kzf", question.substr(0, question.size() - 1),
       "the movie \"Menu\\dialogsave.kzf\" of the question \"QuitDialog\" cannot be read: its copy in the "
       "archive \"MENU.MIX\" is damaged; the question cannot be asked and the game ends",
       60000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movie);
#ifdef ZEPH_SANITIZED_BUILD
    if (c.wholeWeekend) continue;  // the weekend's races run in the normal build only
#endif
    GameFolder game;
    TempFolder appData;
    ASSERT_FALSE(game.Path().empty());
    MakeGameCopy(game.Path(), {"Menu.mix"}, demo);
    const std::string intact = read(c.movie);
    std::ofstream(menu + "/" + c.movie, std::ios::binary | std::ios::trunc) << c.bytes;
    const ProgramResult packed = RunProgram(kMixPack, {game.Path() + "/Menu.mix", menu}, {}, m_scratch.Path(), m_scratch.Path());
    std::ofstream(menu + "/" + c.movie, std::ios::binary | std::ios::trunc) << intact;
    ASSERT_EQ(packed.exitCode, 0) << packed.errors;

    const ProgramResult run = RunProgram(
        game.Path() + "/zeph",
        {"--frames", std::to_string(c.frames), "--fixed-step", "--input-script", demo + "/DemoPad.txt"},
        {{"ZEPH_APPDATA", appData.Path()}, {"ZEPH_LOG", "/GAME/STAGE"}}, game.Path(), m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(std::string("zeph: ") + c.report), std::string::npos) << c.report << "\n" << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "error") << run.errors;
    EXPECT_LT(summary.frames, c.frames) << "ended by the damage, not by the frame limit";
    if (c.wholeWeekend) {
      EXPECT_NE(run.errors.find("stage: results\n"), std::string::npos) << run.errors;
    }
  }
}

// The race's replay file in the save folder cannot be written (a folder in its place): the race is
// ridden all the same, and standard error says that it is not recorded for its replay, where only the
// log said so.
TEST_F(GameProgram, AReplayFileThatCannotBeWrittenIsSaidOnStandardError) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  ASSERT_TRUE(fs::create_directory(m_appData.Path() + "/replay.bin"));
  const ProgramResult run = Run({"--frames", "3000", "--fixed-step", "--input-script", demo + "/DemoPad.txt"},
                                {{"ZEPH_LOG", "/GAME/STAGE"}}, demo, demo + "/zeph");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("zeph: the replay file \"cache:\\replay.bin\" cannot be written: the race is not recorded "
                            "for its replay\n"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("stage: race\n"), std::string::npos) << run.errors;
}

// The weekend played with no replay kept: the replay file cannot be written (a folder in its place),
// or the replay settings are missing from the game's archive (the races are then not recorded). The
// last race's results offer no replay, so the demo's tester's request for it leaves nothing and he
// takes the results; the weekend ends on the main menu, is quit and its results are saved. (The
// results used to offer the frames counted of a recording not kept, the replay page then standing
// over the race; without the settings the weekend waited on the results until the frame limit, exit 0.)
TEST_F(GameProgram, WithoutAKeptReplayTheLastResultsOfferNoneAndTheWeekendEnds) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  ASSERT_TRUE(fs::remove(data + "/Data/ReplaySettings.bml"));
  const std::string missing =
      "zeph: the replay settings \"data\\ReplaySettings.xml\" are missing: the races are not recorded and their "
      "results offer no replay\n";
  for (const bool settingsMissing : {false, true}) {
    SCOPED_TRACE(settingsMissing ? "the replay settings missing" : "the replay file cannot be written");
    GameFolder game;
    TempFolder appData;
    ASSERT_FALSE(game.Path().empty());
    MakeGameCopy(game.Path(), {"Data.mix"}, demo);
    if (settingsMissing) {
      const ProgramResult packed =
          RunProgram(kMixPack, {game.Path() + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path());
      ASSERT_EQ(packed.exitCode, 0) << packed.errors;
    } else {
      fs::copy_file(demo + "/Data.mix", game.Path() + "/Data.mix");
      ASSERT_TRUE(fs::create_directory(appData.Path() + "/replay.bin"));
    }
    const ProgramResult run = RunProgram(
        game.Path() + "/zeph", {"--frames", "72000", "--fixed-step", "--input-script", demo + "/DemoPad.txt"},
        {{"ZEPH_APPDATA", appData.Path()}, {"ZEPH_LOG", "/GAME/STAGE,/UI/RACE/REPLAY"}}, game.Path(), m_scratch.Path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "quit") << run.errors.substr(run.errors.size() > 4000 ? run.errors.size() - 4000 : 0);
    std::vector<std::string> lines;
    std::istringstream in(run.errors);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto find = [&](const char* text, size_t from) {
      for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) return i;
      }
      return lines.size();
    };
    const size_t first = find("stage: results", 0);
    const size_t last = find("stage: results", first + 1);
    ASSERT_LT(last, lines.size()) << "both races are ridden to their results";
    const size_t menu = find("stage: main menu", last);
    ASSERT_LT(menu, lines.size()) << "from the last results to the main menu";
    EXPECT_LT(find("stage: quit", menu), lines.size());
    EXPECT_EQ(find("[/UI/RACE/REPLAY] info: replay page", 0), lines.size()) << "no replay is offered to be watched";
    for (size_t i = last; i < menu; ++i) {
      EXPECT_EQ(lines[i].find("[/GAME/STAGE] info: race "), std::string::npos) << "the results are taken: " << lines[i];
    }
    EXPECT_TRUE(fs::is_regular_file(appData.Path() + "/Corvane/Trelmo/Saves/QuickRace")) << "the results saved";
    const size_t said = run.errors.find(missing);
    if (settingsMissing) {
      ASSERT_NE(said, std::string::npos) << run.errors.substr(0, 4000);
      EXPECT_EQ(run.errors.find(missing, said + 1), std::string::npos) << "said once";
    } else {
      EXPECT_EQ(said, std::string::npos);
    }
  }
}

// Plays the demo folder for `frames` frames from a copy whose patch archive holds `bytes` as the
// game file `file` (a path in the archives), logging the stage lines.
ProgramResult PlayWithPatchedFile(const std::string& file, const std::string& bytes, unsigned frames,
                                  const std::string& scratch) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  GameFolder folder;
  TempFolder appData;
  TempFolder patch;
  if (folder.Path().empty()) return {};
  MakeGameCopy(folder.Path(), {"PATCH"}, demo);
  // The demo's own patch, with the damaged file in it.
  if (RunProgram(kMixPack, {"--extract", demo + "/PATCH/Data.mix", patch.Path()}, {}, scratch, scratch).exitCode != 0) {
    return {-1, "the demo's patch cannot be read"};
  }
  const std::string damaged = patch.Path() + "/" + file;
  fs::create_directories(fs::path(damaged).parent_path());
  std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
  fs::create_directories(folder.Path() + "/PATCH");
  fs::copy_file(demo + "/PATCH/mixfiles.lst", folder.Path() + "/PATCH/mixfiles.lst");
  const ProgramResult packed = RunProgram(kMixPack, {folder.Path() + "/PATCH/Data.mix", patch.Path()}, {}, scratch, scratch);
  if (packed.exitCode != 0) return {-1, "the patch cannot be packed: " + packed.errors};
  return RunProgram(folder.Path() + "/zeph",
                    {"--frames", std::to_string(frames), "--fixed-step", "--input-script", demo + "/DemoPad.txt"},
                    {{"ZEPH_APPDATA", appData.Path()}, {"ZEPH_LOG", "/GAME/STAGE"}}, folder.Path(), scratch);
}

// A text dictionary of the game that is there but damaged (the global one the start loads, the list
// that names it, or a page's own, loaded with its movie) is a broken install: the game ends naming
// the file and what in it is wrong. It used to be logged only, and its texts showed empty. (A missing
// one is still an empty dictionary.) So is the language table that chooses the texts' folder: cut
// short or with a record run into the next, it used to play on in another language, the riders'
// names missing.
TEST_F(GameProgram, ADamagedTextDictionaryOrLanguageTableEndsTheGameNamingItAndWhatIsWrong) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string data = m_scratch.Path() + "/data";
  const std::string menu = m_scratch.Path() + "/menu";
  for (const auto& [archive, folder] : {std::pair{"Data.mix", data}, std::pair{"Menu.mix", menu}}) {
    ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/" + archive, folder}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
              0);
  }
  const auto read = ReadFile;
  const std::string game = read(data + "/Data/Text/Game.ztd");
  const std::string page = read(menu + "/Menu/Text/MainMenu.ztd");
  ASSERT_GT(game.size(), 1000u);
  ASSERT_GT(page.size(), 20u);
  const std::string languages = read(data + "/Data/loc_e.dat");
  ASSERT_NE(languages.find("EndStruct"), std::string::npos);
  std::string runOn = languages;
  runOn[runOn.find("EndStruct") + 3] = '\t';
  const std::string table = "zeph: the language table \"Data\\loc_e.dat\" is damaged: ";
  std::string hugeCount = game;
  hugeCount[12] = '\xFE';
  hugeCount[13] = '\xFF';
  const std::string global = "zeph: the text dictionary \"Data\\Text\\Game.ztd\" is damaged: ";
  struct Case {
    const char* name;
    const char* file;  // in the patch over the game's data
    std::string bytes;
    std::string report;
    bool atStart;  // the start loads it, before the legal screen
  };
  const Case cases[] = {
      {"empty", "Data/Text/Game.ztd", "", global + "its 0 byte(s) cannot hold the 20-byte header; the game ends", true},
      {"cut in half", "Data/Text/Game.ztd", game.substr(0, game.size() / 2), global + "the texts of record ", true},
      {"one byte short", "Data/Text/Game.ztd", game.substr(0, game.size() - 1), global + "the texts of record ", true},
      {"a record count past its end", "Data/Text/Game.ztd", hugeCount,
       global + "the record count 65534 of its header does not fit its " + std::to_string(game.size()) + " bytes", true},
      {"the list of the global ones, empty", "Data/DictionariesList.bml", "",
       "zeph: the text dictionary \"Data\\DictionariesList.xml\" is damaged: the list of the dictionaries does not read "
       "back as a document; the game ends",
       true},
      {"a page's own, one byte short", "Menu/Text/MainMenu.ztd", page.substr(0, page.size() - 1),
       "zeph: the text dictionary \"Menu\\Text\\MainMenu.ztd\" is damaged: the texts of record ", false},
      {"the language table, empty", "Data/loc_e.dat", "",
       table + "its record count is 0: it names no language; the game ends", true},
      {"the language table, cut in half", "Data/loc_e.dat", languages.substr(0, languages.size() / 2),
       table + "the file ends before the \"EndStruct\" of record 1 of its 5; the game ends", true},
      {"the language table, its first record's end damaged", "Data/loc_e.dat", runOn,
       table + "the file ends before the \"EndStruct\" of record 4 of its 5; the game ends", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult run = PlayWithPatchedFile(c.file, c.bytes, 3000, m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(c.report), std::string::npos) << c.report << "\n" << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "error") << run.errors;
    if (c.atStart) {
      EXPECT_LT(summary.frames, 10u) << run.errors;
    } else {
      EXPECT_LT(summary.frames, 3000u) << "ended by the damage, not by the frame limit";
    }
  }
}

// The controller scripts: the menus hear a pad (the automation's presses too) through its menu
// script alone, and a device rides, pauses and turns the cameras through its game and camera
// scripts. Refused or without actions they used to leave every pad dead on the main menu (the run
// ending by its frame limit as if all went well) or the player's bike to the AI. Damaged, cut short,
// emptied or not there, a script ends the start naming it and what is wrong.
TEST_F(GameProgram, ADamagedOrEmptyControllerScriptEndsTheStartNamingWhatIsWrong) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  struct Script {
    const char* path;
    const char* named;  // the report's start, naming the script's role and file
    std::string bytes;
  };
  Script scripts[] = {
      {"Data/JoyMenuScript.qdl", "the pads' menu script \"Data\\JoyMenuScript.qdl\" ", ""},
      {"Data/JoyGameScript1.qdl", "the pads' game script \"Data\\JoyGameScript1.qdl\" ", ""},
      {"Data/JoyKeyboardScript.qdl", "the keyboard's game script \"Data\\JoyKeyboardScript.qdl\" ", ""},
      {"Data/OrbitScript.qdl", "the pads' camera script \"Data\\OrbitScript.qdl\" ", ""},
      {"Data/Keyboard_OrbitScript.qdl", "the keyboard's camera script \"Data\\Keyboard_OrbitScript.qdl\" ", ""},
  };
  for (Script& script : scripts) {
    std::ifstream in(data + "/" + script.path, std::ios::binary);
    script.bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(script.bytes.find("\naction "), std::string::npos) << script.path;
  }
  const Script& menu = scripts[0];
  const Script& pads = scripts[1];
  const Script& keyboard = scripts[2];
  const Script& camera = scripts[3];
  const auto replaced = [](const Script& script, const std::string& old, const std::string& now) {
    std::string bytes = script.bytes;
    bytes.replace(bytes.find(old), old.size(), now);
    return bytes;
  };
  const auto lineOf = [](const Script& script, const std::string& text) {
    const size_t at = script.bytes.find(text);
    return std::to_string(
        1 + std::count(script.bytes.begin(), script.bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  };
  const std::string said = "zeph: ";
  const std::string ends = "; the game ends\n";
  struct Case {
    const char* name;
    const Script& script;
    std::string bytes;
    std::string report;
  };
  const Case cases[] = {
      {"empty", menu, "", said + menu.named + "is damaged: it declares none of the menus' inputs" + ends},
      {"only its comments", menu, menu.bytes.substr(0, menu.bytes.find("device pad0")),
       said + menu.named + "is damaged: it declares none of the menus' inputs" + ends},
      // Cut inside a line, the last action's name is cut too: every later input is missing.
      {"cut in half", menu, menu.bytes.substr(0, menu.bytes.find("action ZL_BUTTON_OK") + 10),
       said + menu.named + "is damaged: it declares no action for the menus' input \""},
      {"its last line lost", menu, menu.bytes.substr(0, menu.bytes.rfind("action ")),
       said + menu.named + "is damaged: it declares no action for the menus' input \"ZL_JOY2_PRESS\"" + ends},
      {"a statement damaged", menu, replaced(menu, "action ZL_BUTTON_OK", "actiom ZL_BUTTON_OK"),
       said + menu.named + "is damaged: line " + lineOf(menu, "action ZL_BUTTON_OK") +
           ": expected \"action NAME [INPUT ...]\""},
      {"an input no device has", menu, replaced(menu, "ZL_BUTTON_OK PAD_A", "ZL_BUTTON_OK PAD_Q"),
       said + menu.named + "is damaged: line " + lineOf(menu, "action ZL_BUTTON_OK") +
           ": no device has the input \"PAD_Q\"" + ends},
      {"a zero byte", menu, replaced(menu, "ZL_BUTTON_CANCEL", std::string("ZL_BUTTON_CANC\0L", 16)),
       said + menu.named + "is damaged: line " + lineOf(menu, "action ZL_BUTTON_CANCEL") + ": a zero byte" + ends},
      {"empty", pads, "", said + pads.named + "is damaged: it declares none of the race's inputs" + ends},
      {"its last line lost", pads, pads.bytes.substr(0, pads.bytes.rfind("action ")),
       said + pads.named + "is damaged: it declares no action for the race's input \"MODE0_GOTO_PAUSE\"" + ends},
      {"cut in the middle of a binding", pads, pads.bytes.substr(0, pads.bytes.find("PAD_RIGHT_TRIGGER") + 9),
       said + pads.named + "is damaged: line " + lineOf(pads, "PAD_RIGHT_TRIGGER") +
           ": no device has the input \"PAD_RIGHT\"" + ends},
      {"a statement damaged", pads, replaced(pads, "action MODE0_SCRUB", "actiom MODE0_SCRUB"),
       said + pads.named + "is damaged: line " + lineOf(pads, "action MODE0_SCRUB") + ": expected \"action NAME"},
      {"only its comments", keyboard, keyboard.bytes.substr(0, keyboard.bytes.find("device keyboard")),
       said + keyboard.named + "is damaged: it declares none of the race's inputs" + ends},
      {"an input no device has", keyboard, replaced(keyboard, "KEY_ESCAPE", "KEY_ESCAPF"),
       said + keyboard.named + "is damaged: line " + lineOf(keyboard, "KEY_ESCAPE") +
           ": no device has the input \"KEY_ESCAPF\"" + ends},
      {"empty", camera, "", said + camera.named + "is damaged: it declares no action" + ends},
      {"a zero byte", camera, replaced(camera, "CAM_ZOOM_IN", std::string("CAM_ZO\0M_IN", 11)),
       said + camera.named + "is damaged: line " + lineOf(camera, "CAM_ZOOM_IN") + ": a zero byte" + ends},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script.path) + ": " + c.name);
    const ProgramResult run = PlayWithPatchedFile(c.script.path, c.bytes, 3000, m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(c.report), std::string::npos) << c.report << "\n" << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "error") << run.errors;
    EXPECT_LT(summary.frames, 10u) << run.errors;
    EXPECT_EQ(run.errors.find("stage: main menu"), std::string::npos) << run.errors;
  }
  // Not in the game's archives at all.
  for (const Script& script : scripts) {
    SCOPED_TRACE(std::string(script.path) + ": not there");
    const std::string kept = m_scratch.Path() + "/kept.qdl";
    fs::rename(data + "/" + script.path, kept);
    GameFolder game;
    ASSERT_FALSE(game.Path().empty());
    MakeGameCopy(game.Path(), {"Data.mix"}, demo);
    ASSERT_EQ(RunProgram(kMixPack, {game.Path() + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
              0);
    fs::rename(kept, data + "/" + script.path);
    const ProgramResult run = Run({"--frames", "300", "--fixed-step"}, {}, game.Path(), game.Path() + "/zeph");
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(said + script.named + "is missing" + ends), std::string::npos) << run.errors;
  }
}

// The QA automation's own files in the demo's patch: the tester switched the automation on, and a
// list or automation file that is there but does not read back, or that the list names and is not
// there, used to be skipped: nothing drove the menus and the run sat on the main menu to its frame
// limit, exit 0. Now the start ends naming the file. A list that names no automation is a set-up
// without any (its elements are read as the list's format reads them): said, and the game goes on.
TEST_F(GameProgram, ADamagedQAAutomationFileEndsTheStartNamingIt) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string patch = m_scratch.Path() + "/patch";
  ASSERT_EQ(
      RunProgram(kMixPack, {"--extract", demo + "/PATCH/Data.mix", patch}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
      0);
  const auto read = ReadFile;
  const auto image = [&](const std::string& xml) {
    std::ofstream(m_scratch.Path() + "/list.xml") << xml;
    EXPECT_EQ(RunProgram(kBmlMake, {m_scratch.Path() + "/list.xml", m_scratch.Path() + "/list.bml"}, {}, m_scratch.Path(),
                         m_scratch.Path())
                  .exitCode,
              0);
    return read(m_scratch.Path() + "/list.bml");
  };
  const char* const list = "Debug/Automations/AutomationDescriptorList.bml";
  const char* const automation = "Debug/Automations/QuickRaceDemo.bml";
  const std::string listImage = read(patch + "/" + list);
  const std::string automationImage = read(patch + "/" + automation);
  ASSERT_GT(listImage.size(), 100u);
  ASSERT_GT(automationImage.size(), 1000u);
  const std::string damaged = "\" is damaged: the file is there but does not read back as a document; the game ends";
  const std::string listDamaged = "zeph: the QA automation's file \"Debug\\Automations\\AutomationDescriptorList.xml" + damaged;
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    std::string report;
    bool ends;
  };
  const Case cases[] = {
      {"the list, empty", list, "", listDamaged, true},
      {"the list, cut in half", list, listImage.substr(0, listImage.size() / 2), listDamaged, true},
      {"the automation, cut in half", automation, automationImage.substr(0, automationImage.size() / 2),
       "zeph: the QA automation's file \"Debug\\Automations\\QuickRaceDemo.xml" + damaged, true},
      {"the list naming a file that is not there", list,
       image("<DescriptorList><Descriptor file=\"Debug\\Automations\\QuickRaceDemo.xml\"/>"
             "<Descriptor file=\"Debug\\Automations\\QuickRaceDem.xml\"/></DescriptorList>"),
       "zeph: the QA automation's file \"Debug\\Automations\\QuickRaceDem.xml\" named by "
       "\"Debug\\Automations\\AutomationDescriptorList.xml\" is missing or does not load; the game ends",
       true},
      {"the list naming no automation", list, image("<DescriptorList><Descriptr file=\"x\"/></DescriptorList>"),
       "zeph: the QA automation is switched on but no automation is given by "
       "\"Debug\\Automations\\AutomationDescriptorList.xml\": nothing drives the menus\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult run = PlayWithPatchedFile(c.file, c.bytes, 1500, m_scratch.Path());
    EXPECT_NE(run.errors.find(c.report), std::string::npos) << c.report << "\n" << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    if (c.ends) {
      EXPECT_EQ(run.exitCode, 1) << run.errors;
      EXPECT_EQ(summary.reason, "error") << run.errors;
      EXPECT_LT(summary.frames, 10u) << run.errors;
    } else {
      EXPECT_EQ(run.exitCode, 0) << run.errors;
      EXPECT_EQ(summary.reason, "frame limit") << run.errors;
      EXPECT_NE(run.errors.find("stage: main menu"), std::string::npos) << run.errors;
    }
  }
}

// The physics catalog of the bikes damaged: a bike built without its entry has no wheels, and the race
// used to be "ridden" with the whole field standing on the grid. Its load stops naming the catalog.
TEST_F(GameProgram, ADamagedVehicleCatalogStopsTheRaceLoadNamingIt) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  const char* const file = "Data/Physics/VehicleProperties.bml";
  std::ifstream in(data + "/" + file, std::ios::binary);
  const std::string catalog((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(catalog.size(), 100u);
  for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"empty", ""},
                                    {"cut in half", catalog.substr(0, catalog.size() / 2)},
                                    {"one byte short", catalog.substr(0, catalog.size() - 1)}}) {
    SCOPED_TRACE(name);
    const ProgramResult run = PlayWithPatchedFile(file, bytes, 3000, m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("zeph: the race cannot be ridden: the vehicle catalog \"Data/Physics/VehicleProperties.xml\" "
                              "is missing, does not read back as a document or lists no bike: vehicle 0 would have no "
                              "wheels"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("stage: race\n"), std::string::npos) << "no race is ridden without wheels";
    EXPECT_EQ(ReadRunSummary(run.errors).reason, "error") << run.errors;
  }
}

// The physics data damaged: the collision materials, the world factory's files (terrains, material
// physics, the tyre catalog collection), a tyre catalog it lists or a bike's tuning. Without the
// first three the race has no physics world and the whole field stands on the grid; without its
// tyres a bike has no grip and goes round at a walk; without its tuning it rides on defaults. Each
// ran the race to the end, exit 0; the load now stops naming the file.
TEST_F(GameProgram, DamagedPhysicsDataStopsTheRaceLoadNamingTheFile) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  const auto read = [&](const std::string& file) {
    return ReadFile(data + "/" + file);
  };
  const std::string world = "the bikes would have no physics world to ride in";
  const auto factoryFile = [&](const char* file) {
    return std::string("the physics data file \"") + file + "\" is missing, does not read back as a document or "
           "names what the game does not hold: " + world;
  };
  const std::string materials =
      "the collision materials \"Data/Materials.xml\" are missing, do not read back as a document or list a material "
      "the game cannot hold";
  const std::string tyres =
      "the tyre catalog \"Data/Physics/Tyres/MXTyres.xml\" is missing or does not read back whole: the bikes' tyres "
      "would have no grip";
  const auto tuning = [](const char* folder) {
    return std::string("the vehicle tuning \"Data\\Physics\\Vehicles\\") + folder +
           "\\MX250.xml\" does not read back as a document or gives values the game refuses: the bikes would ride on "
           "default tunings";
  };
  struct Case {
    const char* file;  // in the patch over the game's data
    const char* damage;
    std::string expected;
  };
  const Case cases[] = {
      {"Data/Materials.bml", "empty", materials},
      {"Data/Materials.bml", "cut in half", materials},
      {"Data/Physics/Terrains.bml", "empty", factoryFile("Data/Physics/Terrains.xml")},
      {"Data/Physics/Terrains.bml", "cut in half", factoryFile("Data/Physics/Terrains.xml")},
      {"Data/Physics/MaterialPhysics.bml", "one byte short", factoryFile("Data/Physics/MaterialPhysics.xml")},
      {"Data/Physics/TyresCatalogCollection.bml", "one byte short",
       factoryFile("Data/Physics/TyresCatalogCollection.xml")},
      {"Data/Physics/Tyres/MXTyres.bml", "empty", tyres},
      {"Data/Physics/Tyres/MXTyres.bml", "cut in half", tyres},
      // A bike's tuning: the computer riders' (standard) and the player's; the bikes rode on defaults.
      {"Data/Physics/Vehicles/Standard/MX250.bml", "cut in half", tuning("Standard")},
      {"Data/Physics/Vehicles/PlayerData/MX250.bml", "empty", tuning("PlayerData")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", " + c.damage);
    const std::string intact = read(c.file);
    ASSERT_GT(intact.size(), 100u);
    const std::string damage = c.damage;
    const std::string bytes = damage == "empty"         ? std::string()
                              : damage == "cut in half" ? intact.substr(0, intact.size() / 2)
                                                        : intact.substr(0, intact.size() - 1);
    const ProgramResult run = PlayWithPatchedFile(c.file, bytes, 3000, m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    const size_t at = run.errors.find("zeph: the race cannot be ridden: ");
    ASSERT_NE(at, std::string::npos) << run.errors;
    const std::string report = run.errors.substr(at, run.errors.find('\n', at) - at);
    EXPECT_NE(report.find(c.expected), std::string::npos) << c.expected << "\n" << report;
    EXPECT_NE(run.errors.find("stage: race loading\n"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("stage: race\n"), std::string::npos) << "no race is ridden without its physics data";
    EXPECT_EQ(ReadRunSummary(run.errors).reason, "error") << run.errors;
  }
  // A file missing from the game's archive leaves the race as bare as a damaged one.
  SCOPED_TRACE("the terrains missing from the game's archive");
  GameFolder game;
  TempFolder appData;
  ASSERT_FALSE(game.Path().empty());
  MakeGameCopy(game.Path(), {"Data.mix"}, demo);
  ASSERT_TRUE(fs::remove(data + "/Data/Physics/Terrains.bml"));
  const ProgramResult packed = RunProgram(kMixPack, {game.Path() + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path());
  ASSERT_EQ(packed.exitCode, 0) << packed.errors;
  const ProgramResult run = RunProgram(
      game.Path() + "/zeph", {"--frames", "3000", "--fixed-step", "--input-script", demo + "/DemoPad.txt"},
      {{"ZEPH_APPDATA", appData.Path()}, {"ZEPH_LOG", "/GAME/STAGE"}}, game.Path(), m_scratch.Path());
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_NE(run.errors.find("zeph: the race cannot be ridden: " + factoryFile("Data/Physics/Terrains.xml")),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("stage: race\n"), std::string::npos) << run.errors;
}

// A number of the race's data that reads back but is not one ("nan", "inf"): the AI riders' start
// delay (the field stood on the grid all race), a tyre's grip, a terrain's friction speed, a damage
// part's weight, a dirt speed, a track object's damping, a set-up multiplier, a fence's dent, the
// rider's animation limit, a rider's skill, a race camera's speed; or one beyond its range (a grip of 1e30 times the load, a
// dirt share of 1e30 percent). Each played on with NaN in the riders' delays, forces, damage, dirt,
// bodies or animation; now the start or the race load ends the game naming the file and the value as
// the file has it.
TEST_F(GameProgram, ADataNumberThatIsNotFiniteEndsTheGameNamingTheFileAndTheValue) {
  struct Case {
    const char* source;  // the shipped XML, under the data folder
    const char* shipped;
    const char* patched;
    bool atStart;  // read by the start (else by the race load)
    const char* expected;
  };
  const Case cases[] = {
      {"Data/AIParams.xml", "<StartingMaxDelay>0.35</StartingMaxDelay>", "<StartingMaxDelay>nan</StartingMaxDelay>", false,
       "zeph: the race cannot be ridden: the AI parameters \"DATA\\AIParams.xml\" are refused: \"StartingMaxDelay\" is "
       "not a finite number"},
      {"Data/Physics/Tyres/MXTyres.xml", "gripPeak=\"1.25\"", "gripPeak=\"inf\"", false,
       "zeph: the race cannot be ridden: the tyre catalog \"Data/Physics/Tyres/MXTyres.xml\" is refused: tyre "
       "\"SoftSlick\", terrain \"DIRT\" (Dry): \"LongitudinalGrip\" attribute \"gripPeak\" is not a finite number"},
      {"Data/Physics/Tyres/MXTyres.xml", "gripReduction=\"0.2\"", "gripReduction=\"1e30\"", false,
       "zeph: the race cannot be ridden: the tyre catalog \"Data/Physics/Tyres/MXTyres.xml\" is refused: tyre "
       "\"SoftSlick\", terrain \"DIRT\" (Dry): \"LongitudinalGrip\" attribute \"gripReduction\" 1e30 is outside 0 to "
       "10"},
      {"Data/Physics/Terrains.xml", "<MaxDirtPercentage>60</MaxDirtPercentage>",
       "<MaxDirtPercentage>1e30</MaxDirtPercentage>", false,
       "zeph: the race cannot be ridden: the physics data file \"Data/Physics/Terrains.xml\" is refused: terrain "
       "\"DIRT\" \"MaxDirtPercentage\" is outside 0 to 100"},
      {"Data/Physics/Terrains.xml", "<fMaxSpeed>60</fMaxSpeed>", "<fMaxSpeed>nan</fMaxSpeed>", false,
       "zeph: the race cannot be ridden: the physics data file \"Data/Physics/Terrains.xml\" is refused: terrain "},
      {"Data/DamageComponentSettings.xml", "weigth=\"0.2\"", "weigth=\"nan\"", false,
       "zeph: the race cannot be ridden: the damage settings are refused: \"data\\DamageComponentSettings.xml\" "
       "\"DamageablePart\" attribute \"weigth\" is not a finite number"},
      {"Data/DirtProperties.xml", "minSpeed=\"5\"", "minSpeed=\"nan\"", false,
       "zeph: the race cannot be ridden: the dirt properties \"Data\\DirtProperties.xml\" are refused: \"DirtType\" "
       "\"Coarse\" gives minSpeed nan"},
      {"Data/Physics/CollidableObjects.xml", "angularDamping=\"0.8\"", "angularDamping=\"nan\"", false,
       "zeph: the race cannot be ridden: the collidable-object settings \"Data/Physics/CollidableObjects.xml\" are "
       "refused: \"collidableObject[3]/angularDamping\" is not a finite number"},
      {"Data/Physics/BoxSettings.xml", "rightMultiplier=\"1.1\"", "rightMultiplier=\"inf\"", true,
       "zeph: the set-up settings \"Data/Physics/BoxSettings.xml\" are refused: \"Settings[0]/Setting[0]/"
       "PhysicsParameter/rightMultiplier\" is not a finite number; the game ends"},
      {"Data/Physics/SkillSettings.xml", "leftMultiplier=\"0\"", "leftMultiplier=\"nan\"", true,
       "zeph: the set-up settings \"Data/Physics/SkillSettings.xml\" are refused: \"Settings/Setting[0]/"
       "PhysicsParameter/leftMultiplier\" is not a finite number; the game ends"},
      {"Data/Physics/DeformableObjects.xml", "CollisionVelocityRedution=\"0\"", "CollisionVelocityRedution=\"nan\"",
       false,
       "zeph: the race cannot be ridden: the deformable-object settings \"Data\\Physics\\DeformableObjects.xml\" are "
       "refused: "},
      {"Data/ControlZonesSettings.xml", "d=\"0.65\"", "d=\"nan\"", false,
       "zeph: the race cannot be ridden: the control zone settings \"data\\ControlZonesSettings.xml\" are refused: "
       "\"ControlZone[9]/d\" is not a finite number"},
      {"Data/Cameras/Cameras.xml", "m_fMaxFocalMsSpeed=\"41.666668\"", "m_fMaxFocalMsSpeed=\"nan\"", false,
       "zeph: the race cannot be ridden: the race camera file \"Data\\Cameras\\Cameras.xml\" is refused: "
       "\"psCameras[0]/psCameras[0]/m_fMaxFocalMsSpeed\" is not a finite number"},
      {"Data/AnimationParams.xml", "RiderBikeDecoupleAngleLimit=\"60\"", "RiderBikeDecoupleAngleLimit=\"inf\"", false,
       "zeph: the race cannot be ridden: the rider animation settings \"Data\\AnimationParams.xml\" are refused: "
       "\"RiderBikeDecoupleAngleLimit\" is not a finite number"},
      {"Data/AI_Drivers.xml", "<RacePerformance>1.04</RacePerformance>", "<RacePerformance>nan</RacePerformance>", true,
       "zeph: the AI riders' data \"DATA\\AI_Drivers.xml\" \"Driver[0]/RacePerformance\" is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patched);
    std::ifstream in(std::string(ZEPH_DATA_SOURCE_DIR) + "/" + c.source, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(c.shipped);
    ASSERT_NE(at, std::string::npos) << "the shipped " << c.source << " changed";
    text.replace(at, std::strlen(c.shipped), c.patched);
    const std::string xml = m_scratch.Path() + "/patched.xml";
    std::ofstream(xml, std::ios::binary | std::ios::trunc) << text;
    const std::string image = m_scratch.Path() + "/patched.bml";
    const ProgramResult made = RunProgram(kBmlMake, {xml, image}, {}, m_scratch.Path(), m_scratch.Path());
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    std::ifstream bml(image, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(bml)), std::istreambuf_iterator<char>());
    std::string entry = c.source;
    entry.replace(entry.size() - 4, 4, ".bml");
    const ProgramResult run = PlayWithPatchedFile(entry, bytes, 3000, m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(c.expected), std::string::npos) << c.expected << "\n" << run.errors;
    EXPECT_EQ(run.errors.find("stage: race\n"), std::string::npos) << "no race is ridden on the value";
    EXPECT_EQ(run.errors.find("stage: main menu\n") == std::string::npos, c.atStart) << run.errors;
    EXPECT_EQ(ReadRunSummary(run.errors).reason, "error") << run.errors;
  }
}

// The replay settings or the game configuration damaged. Without the replay settings no race could be
// recorded and the weekend's results waited for a replay until the frame limit, reported as a
// success: the start stops naming the file. The game configuration's defaults are the game's own and
// its races are ridden alike, so the game goes on, saying once which file it could not read (both
// used to be quiet).
TEST_F(GameProgram, DamagedReplaySettingsEndTheStartAndADamagedGameConfigurationIsSaidOnce) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  const auto read = [&](const std::string& file) {
    return ReadFile(data + "/" + file);
  };
  const std::string replay = read("Data/ReplaySettings.bml");
  const std::string config = read("Data/GameConfig.bml");
  ASSERT_GT(replay.size(), 100u);
  ASSERT_GT(config.size(), 100u);
  const std::string replayReport =
      "zeph: the replay settings \"data\\ReplaySettings.xml\" are damaged: the file is there but does not read back "
      "as a document; no race could be recorded\n";
  const std::string configReport =
      "zeph: the game configuration \"Data\\GameConfig.xml\" is damaged: the file is there but does not read back as "
      "a document; the game goes on with its default constants\n";
  struct Case {
    const char* name;
    const char* file;  // in the patch over the game's data
    std::string bytes;
    bool endsTheStart;
  };
  const Case cases[] = {
      {"replay settings, empty", "Data/ReplaySettings.bml", "", true},
      {"replay settings, cut in half", "Data/ReplaySettings.bml", replay.substr(0, replay.size() / 2), true},
      {"replay settings, one byte short", "Data/ReplaySettings.bml", replay.substr(0, replay.size() - 1), true},
      {"game configuration, empty", "Data/GameConfig.bml", "", false},
      {"game configuration, cut in half", "Data/GameConfig.bml", config.substr(0, config.size() / 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult run = PlayWithPatchedFile(c.file, c.bytes, 3000, m_scratch.Path());
    const RunSummary summary = ReadRunSummary(run.errors);
    if (c.endsTheStart) {
      EXPECT_EQ(run.exitCode, 1) << run.errors;
      EXPECT_NE(run.errors.find(replayReport), std::string::npos) << run.errors;
      EXPECT_NE(run.errors.find("zeph: start-up step \"replay settings\" failed"), std::string::npos) << run.errors;
      EXPECT_EQ(summary.reason, "error") << run.errors;
      EXPECT_LT(summary.frames, 10u) << run.errors;
    } else {
      EXPECT_EQ(run.exitCode, 0) << run.errors;
      const size_t at = run.errors.find(configReport);
      ASSERT_NE(at, std::string::npos) << run.errors;
      EXPECT_EQ(run.errors.find(configReport, at + 1), std::string::npos) << "said once";
      EXPECT_NE(run.errors.find("stage: race\n"), std::string::npos) << "the race is ridden on the defaults";
      EXPECT_EQ(summary.reason, "frame limit") << run.errors;
    }
  }
}

// The race configurations damaged: no race could start (the quick race's load waited for its
// configuration until the frame limit, reported as a success), so the start ends naming the file.
TEST_F(GameProgram, DamagedRaceConfigurationsEndTheStartNamingThem) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  const char* const file = "Data/Race/RaceConfigs.bml";
  std::ifstream in(data + "/" + file, std::ios::binary);
  const std::string configs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(configs.size(), 100u);
  for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"empty", ""},
                                    {"cut in half", configs.substr(0, configs.size() / 2)},
                                    {"one byte short", configs.substr(0, configs.size() - 1)}}) {
    SCOPED_TRACE(name);
    const ProgramResult run = PlayWithPatchedFile(file, bytes, 3000, m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("zeph: the race configurations \"Data\\Race\\RaceConfigs.xml\" are damaged: the file is "
                              "there but does not read back as a document; no race could start and the game ends"),
              std::string::npos)
        << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "error") << run.errors;
    EXPECT_LT(summary.frames, 10u) << run.errors;
  }
}

// Game documents damaged in a patch over the game's data. Without the race scheduler no race could be
// stepped (the race load waited until the frame limit, exit 0) and a damaged opponents configuration
// ended the start without naming it: both end the start naming the file. A document whose reader
// keeps its defaults (the AI's parameters: the field rides on them) is said once on standard error
// (it was silent).
TEST_F(GameProgram, DamagedGameDocumentsAreSaidOnceAndTheScheduleOrOpponentsDamagedEndTheStart) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  const auto read = [&](const std::string& file) {
    return ReadFile(data + "/" + file);
  };
  const std::string scheduler = read("Data/RaceSchedulerConfiguration.bml");
  const std::string opponents = read("Data/OpponentsConfig.bml");
  const std::string ai = read("Data/AIParams.bml");
  ASSERT_GT(scheduler.size(), 100u);
  ASSERT_GT(opponents.size(), 20u);
  ASSERT_GT(ai.size(), 100u);
  const auto damaged = [](const char* document, const char* image) {
    return std::string("zeph: \"") + document + "\" is damaged: its image \"" + image +
           "\" is there but does not read back as a document\n";
  };
  const std::string schedule =
      "zeph: the race scheduler \"Data/RaceSchedulerConfiguration.xml\" is missing, does not read back as a document "
      "or gives no schedule: no race could be stepped; the game ends\n";
  struct Case {
    const char* name;
    const char* file;  // in the patch over the game's data
    std::string bytes;
    std::string said;    // once
    std::string report;  // the start's end, or empty when the game goes on
    const char* step;
  };
  const Case cases[] = {
      {"race scheduler, empty", "Data/RaceSchedulerConfiguration.bml", "",
       damaged("Data/RaceSchedulerConfiguration.xml", "Data/RaceSchedulerConfiguration.bml"), schedule, "physics"},
      {"race scheduler, cut in half", "Data/RaceSchedulerConfiguration.bml", scheduler.substr(0, scheduler.size() / 2),
       damaged("Data/RaceSchedulerConfiguration.xml", "Data/RaceSchedulerConfiguration.bml"), schedule, "physics"},
      {"opponents configuration, one byte short", "Data/OpponentsConfig.bml", opponents.substr(0, opponents.size() - 1),
       damaged("DATA\\OpponentsConfig.xml", "DATA\\OpponentsConfig.bml"),
       "zeph: the opponents configuration \"DATA\\OpponentsConfig.xml\" is damaged: the file is there but does not "
       "read back as a document; the game ends\n",
       "opponents configuration"},
      {"AI parameters, cut in half", "Data/AIParams.bml", ai.substr(0, ai.size() / 2),
       damaged("DATA\\AIParams.xml", "DATA\\AIParams.bml"), "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult run = PlayWithPatchedFile(c.file, c.bytes, 3000, m_scratch.Path());
    const size_t at = run.errors.find(c.said);
    ASSERT_NE(at, std::string::npos) << c.said << run.errors;
    EXPECT_EQ(run.errors.find(c.said, at + 1), std::string::npos) << "said once";
    const RunSummary summary = ReadRunSummary(run.errors);
    if (!c.report.empty()) {
      EXPECT_EQ(run.exitCode, 1) << run.errors;
      EXPECT_NE(run.errors.find(c.report), std::string::npos) << c.report << run.errors;
      EXPECT_NE(run.errors.find(std::string("zeph: start-up step \"") + c.step + "\" failed"), std::string::npos)
          << run.errors;
      EXPECT_EQ(summary.reason, "error") << run.errors;
      EXPECT_LT(summary.frames, 10u) << run.errors;
    } else {
      EXPECT_EQ(run.exitCode, 0) << run.errors;
      EXPECT_NE(run.errors.find("stage: race\n"), std::string::npos) << "the race is ridden on the defaults";
      EXPECT_EQ(summary.reason, "frame limit") << run.errors;
    }
  }
}

// The save system's configuration damaged or a file it names missing: the weekend used to be played
// and nothing of it saved (no profile, no results), exit 0. The player's progress cannot be kept, so
// the start ends naming the file. (A game folder without the layer file has no saves at all.)
TEST_F(GameProgram, ASaveSystemFileThatCannotBeReadEndsTheStartNamingIt) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  const auto read = [&](const std::string& file) {
    return ReadFile(data + "/" + file);
  };
  const auto report = [](const char* file) {
    return std::string("zeph: the save system's file \"") + file +
           "\" is missing or does not read back as a document: nothing the player does would be saved; the game ends\n";
  };
  const std::string flows = read("Data/Saves/SaveSystemFlows.bml");
  const std::string binders = read("Data/Saves/SaveSystemBinders.bml");
  ASSERT_GT(flows.size(), 100u);
  ASSERT_GT(binders.size(), 100u);
  struct Case {
    const char* name;
    const char* file;  // in the patch over the game's data
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"the layer file, empty", "Data/Saves/SaveSystemLayer.bml", "", report("Data/Saves/SaveSystemLayer.xml")},
      {"the flows, cut in half", "Data/Saves/SaveSystemFlows.bml", flows.substr(0, flows.size() / 2),
       report("Data/Saves/SaveSystemFlows.xml")},
      {"the binders, one byte short", "Data/Saves/SaveSystemBinders.bml", binders.substr(0, binders.size() - 1),
       report("Data/Saves/SaveSystemBinders.xml")},
  };
  const auto expectEnded = [](const ProgramResult& run, const std::string& expected) {
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(expected), std::string::npos) << expected << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "error") << run.errors;
    EXPECT_LT(summary.frames, 10u) << run.errors;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectEnded(PlayWithPatchedFile(c.file, c.bytes, 3000, m_scratch.Path()), c.expected);
  }
  SCOPED_TRACE("the core file missing from the game's archive");
  GameFolder game;
  TempFolder appData;
  ASSERT_FALSE(game.Path().empty());
  MakeGameCopy(game.Path(), {"Data.mix"}, demo);
  ASSERT_TRUE(fs::remove(data + "/Data/Saves/SaveSystemCore.bml"));
  const ProgramResult packed = RunProgram(kMixPack, {game.Path() + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path());
  ASSERT_EQ(packed.exitCode, 0) << packed.errors;
  expectEnded(RunProgram(game.Path() + "/zeph",
                         {"--frames", "3000", "--fixed-step", "--input-script", demo + "/DemoPad.txt"},
                         {{"ZEPH_APPDATA", appData.Path()}, {"ZEPH_LOG", "/GAME/STAGE"}}, game.Path(), m_scratch.Path()),
              report("Data/Saves/SaveSystemCore.xml"));
  EXPECT_FALSE(fs::exists(appData.Path() + "/Corvane/Trelmo/Saves")) << "nothing saved";
}

// The menus' page descriptors or their machines damaged, in a patch over the game's data (the lists
// that name them or a file they name), or a file they name missing from the game's archive. The
// game's flow is built from them alone, and the game used to sit on its start or its main menu to the
// frame limit, exit 0; it now ends at once naming the file.
TEST_F(GameProgram, ADamagedMenuDescriptorEndsTheGameNamingIt) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  const auto read = [&](const std::string& file) {
    return ReadFile(data + "/" + file);
  };
  const std::string file = "zeph: the menus' descriptor file \"";
  const std::string fileEnd = "\" is damaged: the file is there but does not read back as a document; the game ends\n";
  struct Case {
    const char* file;  // in the patch over the game's data
    const char* damage;
    std::string report;
  };
  const Case cases[] = {
      {"Data/FSM/FSMDescriptorList.bml", "empty", file + "Data\\FSM\\FSMDescriptorList.xml" + fileEnd},
      {"Data/FSM/InitPhaseFSM.bml", "cut in half", file + "Data\\FSM\\InitPhaseFSM.xml" + fileEnd},
      {"Data/FSM/RaceFSM.bml", "one byte short", file + "Data\\FSM\\RaceFSM.xml" + fileEnd},
      {"Data/UI/DescriptorList.bml", "cut in half", file + "Data\\UI\\DescriptorList.xml" + fileEnd},
      {"Data/UI/MainMenu.bml", "empty", file + "Data\\UI\\MainMenu.xml" + fileEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", " + c.damage);
    const std::string intact = read(c.file);
    ASSERT_GT(intact.size(), 100u);
    const std::string damage = c.damage;
    const std::string bytes = damage == "empty"         ? std::string()
                              : damage == "cut in half" ? intact.substr(0, intact.size() / 2)
                                                        : intact.substr(0, intact.size() - 1);
    const ProgramResult run = PlayWithPatchedFile(c.file, bytes, 3000, m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(c.report), std::string::npos) << c.report << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "error") << run.errors;
    EXPECT_LT(summary.frames, 10u) << run.errors;
  }
  // A name damaged in the quick race's machine, its image still reading back: the machine itself (the
  // game sat on the main menu when the quick race was chosen), a label's state, a state's element.
  const std::string quickRace = read("Data/FSM/QuickRaceFSM.bml");
  const std::string lists = "zeph: the menus' descriptor files (the lists of \"Data\\FSM\\FSMDescriptorList.xml\") ";
  const std::string machine = lists + "are damaged: the menu machine \"QuickRaceGameModeConf\"";
  struct Renamed {
    const char* what;
    const char* name;  // its first one in the image gets an 'X' for its first letter
    std::string report;
  };
  const Renamed renamed[] = {
      {"the machine's name", "QuickRaceGameModeConf",
       lists + "hold no menu machine \"QuickRaceGameModeConf\": the game cannot go on to it; the game ends\n"},
      {"a label's state", "LeaveQuickRace",
       machine + "'s label \"ProfileChangeLabel\" leads to the state \"XeaveQuickRace\", which it does not hold; the "
                 "game ends\n"},
      {"a state's element", "NoBackHistory",
       machine + "'s state \"QuickRaceHeaders\" has a property (or a transition) of a name no state of its type knows; "
                 "the game ends\n"},
      // The machine started in no state: the game sat on an empty quick race to the frame limit.
      {"the machine's entry", "EntryPoint", machine + " has no entry state (no \"EntryPoint\"); the game ends\n"},
  };
  for (const Renamed& r : renamed) {
    SCOPED_TRACE(r.what);
    std::string wide;
    for (const char* c = r.name; *c != '\0'; ++c) wide += std::string{*c, '\0'};
    const size_t at = quickRace.find(wide);
    ASSERT_NE(at, std::string::npos) << r.name;
    std::string bytes = quickRace;
    bytes[at] = 'X';
    const ProgramResult run = PlayWithPatchedFile("Data/FSM/QuickRaceFSM.bml", bytes, 3000, m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(r.report), std::string::npos) << r.report << run.errors;
    EXPECT_EQ(run.errors.find(" is damaged: its image"), std::string::npos) << "the image reads back: " << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "error") << run.errors;
    EXPECT_LT(summary.frames, 3000u) << run.errors;
  }
  for (const auto& [missing, named] : {std::pair{"Data/FSM/QuickRaceFSM.bml", "Data\\FSM\\QuickRaceFSM.xml"},
                                       std::pair{"Data/UI/OptionsPages.bml", "Data\\UI\\OptionsPages.xml"}}) {
    SCOPED_TRACE(std::string(missing) + " missing from the game's archive");
    const std::string intact = read(missing);
    GameFolder game;
    TempFolder appData;
    ASSERT_FALSE(game.Path().empty());
    MakeGameCopy(game.Path(), {"Data.mix"}, demo);
    ASSERT_TRUE(fs::remove(data + "/" + missing));
    const ProgramResult packed =
        RunProgram(kMixPack, {game.Path() + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path());
    std::ofstream(data + "/" + missing, std::ios::binary) << intact;
    ASSERT_EQ(packed.exitCode, 0) << packed.errors;
    const ProgramResult run = RunProgram(
        game.Path() + "/zeph", {"--frames", "3000", "--fixed-step", "--input-script", demo + "/DemoPad.txt"},
        {{"ZEPH_APPDATA", appData.Path()}, {"ZEPH_LOG", "/GAME/STAGE"}}, game.Path(), m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    const std::string report = std::string("zeph: the menus' descriptor file \"") + named +
                               "\" named by their lists is missing or does not load; the game ends\n";
    EXPECT_NE(run.errors.find(report), std::string::npos) << report << run.errors;
    EXPECT_LT(ReadRunSummary(run.errors).frames, 10u) << run.errors;
  }
}

// The career's machine damaged so that it cannot be made whole, its image still reading back: the
// machine's "Type" dropped, a state's, or the "Name" of an exit it declares. The game sat idle on the
// main menu when the career was chosen (the machine never started, or waited for good on an exit it
// no longer declared). Now the career names the file and what is wrong and goes back to the main
// menu, which goes on (here to its quit).
TEST_F(GameProgram, ACareerMachineThatCannotBeMadeGoesBackToTheMainMenuNamingTheFile) {
  const std::string head = "zeph: the menu machine \"CareerGameModeConf\" of the descriptor file "
                           "\"Data\\FSM\\CareerFSM.xml\" cannot be made: ";
  struct Case {
    const char* what;
    const char* from;  // its first one in the file becomes `to`
    const char* to;
    std::string report;
  };
  const Case cases[] = {
      {"the machine's type", "<FSM Type=\"MenuFSM\" ", "<FSM ", head + "it has no \"Type\"; back to the main menu\n"},
      {"the entry state's type", "<State Type=\"SaveSystemState\" Name=\"LoadCareerHeader\"", "<State Name=\"LoadCareerHeader\"",
       head + "its state \"LoadCareerHeader\" has no \"Type\"; back to the main menu\n"},
      {"a state's type unknown", "<State Type=\"ProceedState\" Name=\"CareerNewStart\"",
       "<State Type=\"XroceedState\" Name=\"CareerNewStart\"",
       head + "its state \"CareerNewStart\"'s \"Type\" names no kind of state; back to the main menu\n"},
      // The state that takes it waited for good.
      {"an exit's name", "<Property Name=\"ExitTransition\" Value=\"START_NEW_CAREER\"/>",
       "<Property Value=\"START_NEW_CAREER\"/>",
       head + "its property of the value \"START_NEW_CAREER\" has a \"Name\" no menu machine knows; back to the main "
              "menu\n"},
  };
  const std::string data = m_scratch.Path() + "/data";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    TempFolder appData;
    ASSERT_FALSE(game.Path().empty());
    ASSERT_TRUE(MakeQaGameCopy(game.Path()));
    // The shipped machine as the game reads it, written back as XML.
    const std::string image = data + "/Data/FSM/CareerFSM.bml";
    const std::string text = m_scratch.Path() + "/CareerFSM.xml";
    ASSERT_EQ(RunProgram(kBmlMake, {"--dump", image, text}, {}, m_scratch.Path(), m_scratch.Path()).exitCode, 0);
    std::string xml = ReadFile(text);
    const size_t at = xml.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    xml.replace(at, std::strlen(c.from), c.to);
    std::ofstream(text, std::ios::trunc) << xml;
    ASSERT_EQ(RunProgram(kBmlMake, {text, image}, {}, m_scratch.Path(), m_scratch.Path()).exitCode, 0);
    fs::remove(game.Path() + "/Data.mix");
    ASSERT_EQ(RunProgram(kMixPack, {game.Path() + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode, 0);
    ASSERT_TRUE(InstallAutomations(game.Path(), {{"Career", "<Automations>" + qa::MainMenuThenQuit({"CAREER"}) +
                                                                "</Automations>"}}));
    const ProgramResult run = PlayQa(game.Path(), 3000, "/GAME/DIRECTOR", appData.Path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find(c.report), std::string::npos) << c.report << run.errors;
    ExpectInOrder(run.errors,
                  {"enter MainMenu", c.report.c_str(), "enter GameModeConf label \"CAREER\" menu \"CareerGameModeConf\"",
                   "enter MainMenu", "quit dialog \"QuitDialog\" answered YES"},
                  "\n" + run.errors);
    EXPECT_EQ(ReadRunSummary(run.errors).reason, "quit") << run.errors;
  }
}

// The sample track's ground file, spline package or markers file damaged, in the game's data archive
// or in a patch over it: a race on it would have its riders fall through the track, find no line to
// follow or no grid and finish line, so its load stops naming the file (and for the ground and the
// markers what in it is wrong), and the game ends with an error before the race (it used to be ridden
// without ground, with the field standing on its first lap, or lined up at the world's origin). So
// does its scene descriptor cut short or with a key damaged: a file it names cut to a name that is
// not there, or no markers file named (the race used to be ridden on what the first half named).
TEST_F(GameProgram, ADamagedTrackSceneGroundSplinePackageOrMarkersFileStopsTheRaceLoadNamingTheFile) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string track = "Data/Tracks/SampleTrack/";
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", demo + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  const auto read = [&](const std::string& file) {
    return ReadFile(data + "/" + track + file);
  };
  const std::string ground = read("SampleTrack.adj");
  const std::string splines = read("SampleTrack.buf");
  const std::string markers = read("SampleTrack_markers.bml");
  ASSERT_GT(ground.size(), 1000u);
  ASSERT_GT(splines.size(), 1000u);
  ASSERT_GT(markers.size(), 1000u);
  const std::string scene = read("SampleTrack.scn");
  const size_t afterGround = scene.find('\n', scene.find("AdjFile=")) + 1;
  std::string otherKey = scene;
  ASSERT_NE(otherKey.find("MarkersFile="), std::string::npos);
  otherKey[otherKey.find("MarkersFile=") + 9] = '1';
  const std::string scn = "the track's scene \"Data\\Tracks\\SampleTrack\\SampleTrack.scn\" ";
  // The grid's section under another name: the file reads, the race finds no grid in it.
  std::string otherGrid = markers;
  const std::string gridName("S\0t\0a\0r\0t\0i\0n\0g\0G\0r\0i\0d\0", 24);
  ASSERT_NE(otherGrid.find(gridName), std::string::npos);
  otherGrid[otherGrid.find(gridName)] = 'T';
  const std::string patch = m_scratch.Path() + "/patch";
  ASSERT_EQ(
      RunProgram(kMixPack, {"--extract", demo + "/PATCH/Data.mix", patch}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
      0);
  std::string otherMagic = ground;
  otherMagic[0] = 'X';
  std::string otherVersion = ground;
  otherVersion[8] = 9;
  const std::string adj = "the ground file \"Data\\Tracks\\SampleTrack\\SampleTrack.adj\" cannot be read: ";
  const std::string buf = "the spline package \"Data\\Tracks\\SampleTrack\\SampleTrack.buf\" cannot be read";
  const std::string marks = "the markers file \"Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml\" ";
  const std::string unreadable = marks + "cannot be read: it is missing or does not read back as a document";
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    bool inPatch;
    std::string expected;
  };
  const Case cases[] = {
      {"empty ground, in a patch", "SampleTrack.adj", "", true, adj + "its 0 byte(s) cannot hold the 28-byte header"},
      {"ground cut in half, in a patch", "SampleTrack.adj", ground.substr(0, ground.size() / 2), true,
       "triangle(s) and their vertices run past its"},
      {"ground one byte short, in a patch", "SampleTrack.adj", ground.substr(0, ground.size() - 1), true,
       "material record(s) run past its end"},
      {"ground of another magic, in a patch", "SampleTrack.adj", otherMagic, true, adj + "it does not begin with \"ADJ_DATA\""},
      {"ground of an unknown version, in a patch", "SampleTrack.adj", otherVersion, true, adj + "its version 9 is not 1 to 5"},
      {"ground cut in half, in the game's archive", "SampleTrack.adj", ground.substr(0, ground.size() / 2), false,
       "triangle(s) and their vertices run past its"},
      {"empty splines, in a patch", "SampleTrack.buf", "", true, buf},
      {"splines one byte short, in the game's archive", "SampleTrack.buf", splines.substr(0, splines.size() - 1), false,
       buf},
      // The race would have no grid and no line to count laps on (its field lined up at the origin).
      {"empty markers, in a patch", "SampleTrack_markers.bml", "", true, unreadable},
      {"markers cut in half, in a patch", "SampleTrack_markers.bml", markers.substr(0, markers.size() / 2), true, unreadable},
      {"markers one byte short, in the game's archive", "SampleTrack_markers.bml", markers.substr(0, markers.size() - 1),
       false, unreadable},
      {"markers without a grid, in a patch", "SampleTrack_markers.bml", otherGrid, true,
       marks + "has no point in a \"StartingGrid\" section"},
      {"scene cut in half, in the game's archive", "SampleTrack.scn", scene.substr(0, scene.size() / 2), false,
       scn + "names for \"Checkpoints\" the file \"Data\\Tracks\\SampleTrack\\SampleTrack_che\", which is not there"},
      {"scene cut after its ground, in a patch", "SampleTrack.scn", scene.substr(0, afterGround), true,
       scn + "names no markers file (\"MarkersFile\")"},
      {"scene with its markers key damaged, in a patch", "SampleTrack.scn", otherKey, true,
       scn + "names no markers file (\"MarkersFile\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    TempFolder appData;
    ASSERT_FALSE(game.Path().empty());
    MakeGameCopy(game.Path(), {c.inPatch ? "PATCH" : "Data.mix"}, demo);
    const std::string root = c.inPatch ? patch : data;
    const std::string damaged = root + "/" + track + c.file;
    const std::string intact = read(c.file);
    fs::create_directories(fs::path(damaged).parent_path());
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << c.bytes;
    const std::string archive = c.inPatch ? game.Path() + "/PATCH/Data.mix" : game.Path() + "/Data.mix";
    if (c.inPatch) {
      fs::create_directories(game.Path() + "/PATCH");
      fs::copy_file(demo + "/PATCH/mixfiles.lst", game.Path() + "/PATCH/mixfiles.lst");
    }
    const ProgramResult packed = RunProgram(kMixPack, {archive, root}, {}, m_scratch.Path(), m_scratch.Path());
    // The next case starts from the archives as they were.
    if (c.inPatch) {
      fs::remove_all(patch + "/Data/Tracks");
    } else {
      std::ofstream(damaged, std::ios::binary | std::ios::trunc) << intact;
    }
    ASSERT_EQ(packed.exitCode, 0) << packed.errors;

    const ProgramResult run = RunProgram(
        game.Path() + "/zeph", {"--frames", "3000", "--fixed-step", "--input-script", demo + "/DemoPad.txt"},
        {{"ZEPH_APPDATA", appData.Path()}, {"ZEPH_LOG", "/GAME/STAGE"}}, game.Path(), m_scratch.Path());
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    const size_t at = run.errors.find("zeph: the race cannot be ridden: ");
    ASSERT_NE(at, std::string::npos) << run.errors;
    const std::string report = run.errors.substr(at, run.errors.find('\n', at) - at);
    EXPECT_NE(report.find(c.expected), std::string::npos) << c.expected << "\n" << report;
    EXPECT_NE(run.errors.find("stage: race loading\n"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("stage: race\n"), std::string::npos) << "no race is ridden on the damaged track";
    EXPECT_EQ(ReadRunSummary(run.errors).reason, "error") << run.errors;
  }
}

// A save the game cannot read is reported with the file and what in it is wrong, and the player is
// asked before it is replaced; it is never written over unasked. The profile is asked about as the
// main menu loads it; a damaged weekend counts as none (a new one starts), and the new weekend's
// first save asks instead of replacing it, while the session's other saves stay on.
TEST_F(GameProgram, ADamagedSaveIsReportedAndAskedAboutBeforeItIsReplaced) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  struct Case {
    const char* file;
    const char* askedIn;  // the menu state whose save asks
    const char* what;
    std::string bytes;
    const char* expected;
  };
  const std::string cut(100, 'x');
  const std::string zeros(3000, '\0');
  // A well-formed container (no header texts, the block "Body", its directory) whose block is not
  // the profile's data.
  std::string container(2304, '\0');
  container += std::string(16, '\xFF');
  const auto le = [&container](unsigned long long value, int bytes) {
    for (int i = 0; i < bytes; ++i) container += static_cast<char>(value >> (8 * i));
  };
  le(1, 4);
  container += std::string("Body") + std::string(36, '\0');
  le(16, 8);
  le(2304, 8);
  le(0, 8);
  le(76, 8);
  const Case cases[] = {
      {"GameProgression", "MainMenuLoad", "empty", "", "its 0 byte(s) cannot hold a header of 2304 and a directory"},
      {"GameProgression", "MainMenuLoad", "cut short", cut, "its 100 byte(s) cannot hold a header"},
      {"GameProgression", "MainMenuLoad", "no directory", zeros, "the directory size at its end is 0, not the 76 of its 1 entries"},
      {"GameProgression", "MainMenuLoad", "a block of other data", container,
       "the block \"Body\" (16 byte(s) at offset 2304) does not read back as its data"},
      {"QuickRace", "SaveStartedWeekend", "empty", "", "its 0 byte(s) cannot hold a header of 2304 and a directory"},
      {"QuickRace", "SaveStartedWeekend", "no directory", zeros, "the directory size at its end is 0, not the 140 of its 2 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", " + c.what);
    TempFolder appData;
    ASSERT_FALSE(appData.Path().empty());
    const std::string saves = appData.Path() + "/Corvane/Trelmo/Saves";
    fs::create_directories(saves);
    std::ofstream(saves + "/" + c.file, std::ios::binary) << c.bytes;

    const ProgramResult run = RunProgram(
        demo + "/zeph", {"--frames", "2000", "--fixed-step", "--input-script", demo + "/DemoPad.txt"},
        {{"ZEPH_APPDATA", appData.Path()}, {"ZEPH_LOG", "/SaveSystem,/GAME/DIALOGS/VIEWS,/FSM/Menu/States"}}, demo,
        m_scratch.Path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string report = std::string("Saves\\") + c.file + ": damaged save: " + c.expected;
    EXPECT_NE(run.errors.find(report), std::string::npos) << report << "\n" << run.errors;
    const size_t asking = run.errors.find(std::string("state ") + c.askedIn + " entered");
    ASSERT_NE(asking, std::string::npos) << run.errors;
    const std::string question = "dialogsave.kzf open for the type \"generic\": 3 choices";
    EXPECT_NE(run.errors.find(question, asking), std::string::npos) << run.errors.substr(asking);
    EXPECT_EQ(run.errors.find("ends: DISABLED_MC", asking), std::string::npos) << run.errors.substr(asking);
    std::ifstream kept(saves + "/" + c.file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.bytes) << "the damaged save was replaced";
  }
}

// Asked about a damaged weekend save, the player deletes it and saves again (the question's first
// button, then the confirmation's): the new weekend is saved in its place and the weekend goes on.
// (The weekend's first save asks by frame 1500 of the demo's fixed-step start.)
TEST_F(GameProgram, ADamagedWeekendSaveDeletedOnTheQuestionIsSavedAgain) {
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string saves = m_appData.Path() + "/Corvane/Trelmo/Saves";
  fs::create_directories(saves);
  std::ofstream(saves + "/QuickRace", std::ios::binary) << "";
  const std::string script = m_scratch.Path() + "/answer.script";
  std::ofstream(script) << "frame 1: connect pad0\n"
                           "frame 1520: press pad0 PAD_A\nframe 1524: release pad0 PAD_A\n"         // delete and save
                           "frame 1580: press pad0 PAD_DPAD_LEFT\nframe 1584: release pad0 PAD_DPAD_LEFT\n"
                           "frame 1620: press pad0 PAD_A\nframe 1624: release pad0 PAD_A\n";        // confirm
  const ProgramResult run = Run({"--frames", "2000", "--fixed-step", "--input-script", script},
                                {{"ZEPH_LOG", "/SaveSystem,/FSM/Menu/States"}}, demo, demo + "/zeph");
  EXPECT_EQ(run.exitCode, 3) << "the script ends at frame 1624: " << run.errors;
  const size_t asking = run.errors.find("state SaveStartedWeekend entered");
  ASSERT_NE(asking, std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("damaged save", asking), std::string::npos) << run.errors.substr(asking);
  const size_t saved = run.errors.find("ends: PROCEED_MC", asking);
  ASSERT_NE(saved, std::string::npos) << run.errors.substr(asking);
  EXPECT_NE(run.errors.find("state WeekendStart entered", saved), std::string::npos) << run.errors.substr(saved);
  ASSERT_TRUE(fs::exists(saves + "/QuickRace"));
  EXPECT_GT(fs::file_size(saves + "/QuickRace"), 2304u) << "a container with its header and blocks";
}
#endif

// While another instance holds the launcher's lock, the start says so, not only that it ended.
TEST_F(GameProgram, ASecondInstanceSaysAnotherOneIsRunning) {
  const int other = ::open((m_appData.Path() + "/ZEPH.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  const ProgramResult run = Run({"--frames", "5", "--fixed-step"});
  ::close(other);
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_NE(run.errors.find("Another Instance of ZEPH is already running!"), std::string::npos) << run.errors;
}

TEST_F(GameProgram, MalformedStandInOptionIsRefused) {
  const ProgramResult run = Run({"--frames", "many"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.errors.find("--frames"), std::string::npos) << run.errors;
}


// Where `text` first shows in `log`, and whether it shows only once.
struct StartUpLogLine {
  size_t at = std::string::npos;
  bool once = false;
};
static StartUpLogLine FindLogLine(const std::string& log, const std::string& text) {
  StartUpLogLine line;
  line.at = log.find(text);
  line.once = line.at != std::string::npos && log.find(text, line.at + 1) == std::string::npos;
  return line;
}

static const char* const kStartUpLogs =
    "/GAME/FLOW/STATES,/GAME/MODULES/INIT_PHASE,/FSM/Menu/States,/GAME/DIRECTOR,/FSM/ViewState,/FSM/LayeredViewState";

// The whole start of the game, headless and in fixed steps: the pre-legals step launches the start-up
// work on the resource worker, the flow waits for it, shows the legal screens' page and the intro and
// reaches the main menu's root screen with its three layers on screen; each step once, in this order.
TEST_F(GameProgram, TheStartUpLoadsTheGameDataThenShowsLegalsAndIntroAndReachesTheMainMenu) {
  const ProgramResult run = Run({"--frames", "1500", "--fixed-step"}, {{"ZEPH_LOG", kStartUpLogs}});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const char* const ordered[] = {
      "start-up: pre-legals",
      "start-up: the resource worker runs the start-up work",
      "start-up step \"physics\" done",
      "start-up step \"database\" done",
      "start-up step \"game files\" done",
      "start-up step \"database tables\" done",
      "start-up step \"AI drivers and difficulties\" done",
      "start-up step \"opponents configuration\" done",
      "start-up: the game data is loaded",
      "InitFlow: state Legals entered",
      "Legals: page \"LegalsPage\" shown",
      "start-up: post-legals",
      "start-up: pre-intro",
      "video \"Intro\" plays",
      "video \"Intro\" ended",
      "start-up: post-intro",
      "enter MainMenu label",
      "MainMenu: state FirstBootInit entered",
      "MainMenu: state MainMenuRoot entered",
      "MainMenuRoot: 3 of 3 layers shown",
  };
  size_t previous = 0;
  for (const char* text : ordered) {
    const StartUpLogLine line = FindLogLine(run.errors, text);
    ASSERT_NE(line.at, std::string::npos) << text << "\n" << run.errors;
    EXPECT_TRUE(line.once) << text << " more than once\n" << run.errors;
    EXPECT_GE(line.at, previous) << text << " out of order\n" << run.errors;
    previous = line.at;
  }
  EXPECT_EQ(run.errors.find("error:"), std::string::npos) << run.errors;
  // The packages that the sample save configuration describes take their binders.
  EXPECT_EQ(run.errors.find("no save binder for (\"Championship\""), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("no save binder for (\"Career\""), std::string::npos) << run.errors;
}

// A fixed-step run does not count frames while the start-up work runs: the flow waits for it, so the
// start takes the frames of its screens alone (90 frames of legals, 300 of the post-legals pause, 180
// of intro) and a little more, whatever the machine.
TEST_F(GameProgram, AFixedStepStartTakesTheFramesOfItsScreensBeforeTheMainMenu) {
  for (const char* frames : {"560", "800"}) {
    SCOPED_TRACE(frames);
    const ProgramResult run = Run({"--frames", frames, "--fixed-step"}, {{"ZEPH_LOG", "/FSM/Menu/States"}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const bool reached = run.errors.find("MainMenu: state MainMenuRoot entered") != std::string::npos;
    EXPECT_EQ(reached, std::string(frames) == "800") << run.errors;
  }
}

// A damaged data file fails its start-up step: the game names the step and the file and ends with
// exit code 1 before the legal screens; the main menu never comes.
TEST_F(GameProgram, AFailingStartUpStepEndsTheGameWithExitCodeOne) {
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  MakeGameCopy(game.Path(), {});
  fs::create_directories(m_scratch.Path() + "/patch/Data");
  std::ofstream(m_scratch.Path() + "/patch/Data/OpponentsConfig.bml", std::ios::binary) << "not an image";
  fs::create_directories(game.Path() + "/PATCH");
  ASSERT_EQ(RunProgram(kMixPack, {game.Path() + "/PATCH/Data.mix", m_scratch.Path() + "/patch"}, {}, m_scratch.Path(),
                       m_scratch.Path())
                .exitCode,
            0);
  ASSERT_EQ(RunProgram(kMixPack, {"--mixfiles", game.Path() + "/PATCH/mixfiles.lst", "Data.mix"}, {}, m_scratch.Path(),
                       m_scratch.Path())
                .exitCode,
            0);
  const ProgramResult run =
      Run({"--frames", "900", "--fixed-step"}, {{"ZEPH_LOG", kStartUpLogs}}, game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_NE(run.errors.find("\"DATA\\OpponentsConfig.xml\" is damaged"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("start-up step \"opponents configuration\" failed"), std::string::npos) << run.errors;
  const StartUpLogLine ends = FindLogLine(run.errors, "the game data could not be loaded; the game ends");
  EXPECT_TRUE(ends.once) << run.errors;
  const RunSummary summary = ReadRunSummary(run.errors);
  EXPECT_EQ(summary.reason, "error") << run.errors;
  EXPECT_LT(summary.frames, 900u) << "the game ended at once";
  EXPECT_EQ(run.errors.find("the game data is loaded"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("state Legals entered"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("enter MainMenu"), std::string::npos) << run.errors;
}

// A database file of the game that is there but does not read back is damaged data: the start stops
// at its step, naming the file, where the table used to stay empty without a word (a missing table
// file, as the sample data leaves several out, still only leaves its table empty).
TEST_F(GameProgram, ADamagedDatabaseFileStopsTheStartNamingIt) {
  const std::string data = m_scratch.Path() + "/data";
  ASSERT_EQ(RunProgram(kMixPack, {"--extract", kGameDir + "/Data.mix", data}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
            0);
  const auto read = [&data](const std::string& file) {
    return ReadFile(data + "/Data/DB/" + file);
  };
  const std::string pilots = read("DB_Pilots.bml");
  const std::string contents = read("DB_DataContents.bml");
  const std::string globals = read("DB_Globals.bml");
  const std::string fonts = read("MyZE/DB_Fonts.bml");
  ASSERT_FALSE(pilots.empty());
  struct Case {
    const char* file;  // below Data/DB
    std::string bytes;
    const char* table;
    const char* step;
  };
  const Case cases[] = {
      {"DB_Pilots.bml", "", "Data\\DB\\DB_Pilots.xml", "database tables"},
      {"DB_Pilots.bml", pilots.substr(0, pilots.size() / 2), "Data\\DB\\DB_Pilots.xml", "database tables"},
      {"DB_Pilots.bml", pilots.substr(0, pilots.size() - 1), "Data\\DB\\DB_Pilots.xml", "database tables"},
      {"MyZE/DB_Fonts.bml", fonts.substr(0, fonts.size() / 2), "Data\\DB\\MyZE\\DB_Fonts.xml", "database tables"},
      {"DB_Globals.bml", globals.substr(0, globals.size() - 1), "Data\\DB\\DB_Globals.xml", "database tables"},
      {"DB_DataContents.bml", contents.substr(0, contents.size() / 2), "Data\\DB\\DB_DataContents.xml", "database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", " + std::to_string(c.bytes.size()) + " byte(s)");
    GameFolder game;
    ASSERT_FALSE(game.Path().empty());
    MakeGameCopy(game.Path(), {});
    const std::string patch = m_scratch.Path() + "/patch";
    fs::remove_all(patch);
    fs::create_directories(fs::path(patch + "/Data/DB/" + c.file).parent_path());
    std::ofstream(patch + "/Data/DB/" + c.file, std::ios::binary) << c.bytes;
    fs::create_directories(game.Path() + "/PATCH");
    ASSERT_EQ(RunProgram(kMixPack, {game.Path() + "/PATCH/Data.mix", patch}, {}, m_scratch.Path(), m_scratch.Path()).exitCode,
              0);
    ASSERT_EQ(RunProgram(kMixPack, {"--mixfiles", game.Path() + "/PATCH/mixfiles.lst", "Data.mix"}, {}, m_scratch.Path(),
                         m_scratch.Path())
                  .exitCode,
              0);
    const ProgramResult run = Run({"--frames", "900", "--fixed-step"}, {}, game.Path(), game.Path() + "/zeph");
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    const std::string report =
        std::string("zeph: \"") + c.table + "\" is damaged: the file is there but does not read back as a document";
    EXPECT_NE(run.errors.find(report), std::string::npos) << report << "\n" << run.errors;
    EXPECT_NE(run.errors.find(std::string("zeph: start-up step \"") + c.step + "\" failed"), std::string::npos)
        << run.errors;
    const RunSummary summary = ReadRunSummary(run.errors);
    EXPECT_EQ(summary.reason, "error") << run.errors;
    EXPECT_LT(summary.frames, 900u) << "the start stopped at once";
  }
}

// The player closes the game while the start-up work still runs (real time): the work finishes with
// the controller it uses, and the game quits cleanly.
TEST_F(GameProgram, ACloseDuringTheStartUpWorkEndsCleanly) {
  bool signalled = false;
  const ProgramResult run = RunProgramSignalledAt(
      kProgram, {"--frames", "3000"}, {{"ZEPH_APPDATA", m_appData.Path()}, {"ZEPH_LOG", kStartUpLogs}}, kGameDir,
      "start-up: the resource worker runs the start-up work", SIGTERM, &signalled);
  ASSERT_TRUE(signalled) << run.errors;
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const RunSummary summary = ReadRunSummary(run.errors);
  ASSERT_TRUE(summary.found) << run.errors;
  EXPECT_EQ(summary.reason, "quit") << run.errors;
  EXPECT_EQ(run.errors.find("MainMenuRoot entered"), std::string::npos) << run.errors;
}

// The quick race to its retirement, driven by the QA automation of the tests' data: the main menu
// into the quick race, the weekend's selection accepted, the race's pause pressed on its action map,
// the retirement confirmed on the pause menu, the final results taken, the results page, the race
// left as retired, each session in turn, back on the main menu and its quit dialog. Two runs take
// the same way in the same frames with the same results (each a player's first, with no saved
// progression).
TEST_F(GameProgram, TheQAAutomationRetiresFromEachQuickRaceAndComesBackToTheMainMenu) {
  auto walk = [&](std::string& log) {
    TempFolder appData;
    ASSERT_FALSE(appData.Path().empty());
    GameFolder game;
    ASSERT_FALSE(game.Path().empty());
    ASSERT_TRUE(MakeQaGameCopy(game.Path()));
    ASSERT_TRUE(InstallAutomationTemplate(game.Path(), "QuickRaceRetire", {{"@RACE_SECONDS@", "10"}}));
    const ProgramResult run =
        PlayQa(game.Path(), 5000,
               "/GAME/DIRECTOR,/GAME/MODES,/GAME/MACRO_CONTROLLER,/FSM/Menu/States,/FSM/ViewState,/UI/RESULTS,"
               "/UI/SCREENS/LOADING,/GAME/RACE/ELEMENTS/GRID,/FSM/Automation,/UI/RACE/PAGES,/UI/RACE/PAUSE",
               appData.Path());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    log = run.errors;
  };
  std::string first;
  walk(first);
  size_t at = first.find("MainMenu: state MainMenuRoot entered");
  ASSERT_NE(at, std::string::npos) << first;
  for (int race = 0; race < 2; ++race) {
    SCOPED_TRACE(race);
    // The race loads behind its loading page, which shows the track and a tip and leaves by itself.
    for (const char* text : {"QuickRace: state QuickRaceLoadingPage entered", "tip \"LOADING_TIP_",
                             "track loading page: 2 row(s), the track's data", "grid slot 1: participant",
                             "QuickRace: state QuickRaceLoadingEnd entered",
                             "\"TrackLoadingPage\": the loading is complete, the page leaves"}) {
      const size_t next = first.find(text, at);
      ASSERT_NE(next, std::string::npos) << text << "\n" << first.substr(at);
      at = next;
    }
    // The race's pages over its HUD: the start page starts it, the lights' page waits for the lights,
    // the race page takes the player's pause. In the first race the pause menu's back button
    // resumes the race on its page and the next pause is the one he retires from.
    std::vector<const char*> pages = {"QuickRace: state QuickRaceGo entered", "StartRaceMainController entered",
                                      "StartRaceMainController: the race starts, \"START_RACE\"",
                                      "QuickRace: state QuickRaceLights entered", "SemaphoreMainController entered",
                                      "QuickRace: state QuickRaceRunning entered", "GameMainController entered",
                                      "player 0 pauses the race, \"GOTO_PAUSE\"", "QuickRace: state QuickRacePause entered"};
    if (race == 0) {
      pages.insert(pages.end(), {"pause menu: BACK", "QuickRace: state QuickRaceRunning entered", "GameMainController entered",
                                 "player 0 pauses the race, \"GOTO_PAUSE\"", "QuickRace: state QuickRacePause entered"});
    }
    for (const char* text : pages) {
      const size_t next = first.find(text, at);
      ASSERT_NE(next, std::string::npos) << text << "\n" << first.substr(at);
      at = next;
    }
    if (race == 1) {
      EXPECT_EQ(first.substr(at, first.find("QuickRace: state QuickRaceResults entered", at) - at).find("pause menu: BACK"),
                std::string::npos)
          << "the second race is left from its first pause";
    }
    // The pause menu's retire button (the pad's X) retires the player.
    for (const char* text : {"QuickRacePause: page \"RacePausePage\" shown",
                             "the race's results are final: 22 rider(s), the player classified",
                             "the player retires from the race", "pause menu: CONFIRM_RETIRE",
                             "QuickRace: state QuickRaceResults entered", "race results: 22 row(s)",
                             "QuickRaceResults: page \"RaceResultsPage\" shown",
                             "QuickRace: state QuickRaceExit entered",
                             "race end: the in-race results are committed to the game mode's event",
                             "race end: the profile took the session's statistics and",
                             "submitted to the track records",
                             "race end: the statistics took the session's laps and the weekend's end",
                             "back from the race (FromRace_RetiredFromEvent)",
                             "enter GameModeConf label \"FromRace_RetiredFromEvent\""}) {
      const size_t next = first.find(text, at);
      ASSERT_NE(next, std::string::npos) << text << "\n" << first.substr(at);
      at = next;
    }
  }
  // Every rider of the field is in the final results, the player among them.
  size_t results = 0;
  for (size_t from = first.find("final result: rider"); from != std::string::npos; from = first.find("final result: rider", from + 1)) {
    ++results;
  }
  EXPECT_EQ(results, 44u) << first;
  at = first.find("QuickRaceGameModeConf: state WeekendEnd entered", at);
  ASSERT_NE(at, std::string::npos) << first;
  ASSERT_NE(first.find("MainMenu: state MainMenuRoot entered", at), std::string::npos) << first;
  const size_t asked = first.find("quit dialog \"QuitDialog\" open", at);
  ASSERT_NE(asked, std::string::npos) << first;
  // The tester's pad moves to "YES" and presses it: each action the automation plays is in the log,
  // taken by the menu's map, and the game quits by the director's quit path before the frame limit.
  for (const char* text : {"action \"ToYes\": input \"ZL_POV_LEFT\" on \"FLINX_MENU_SCRIPT\" of device 0\n",
                           "action \"Yes\": input \"ZL_BUTTON_OK\" on \"FLINX_MENU_SCRIPT\" of device 0\n",
                           "quit dialog \"QuitDialog\" answered YES"}) {
    EXPECT_NE(first.find(text, asked), std::string::npos) << text << "\n" << first.substr(asked);
  }
  const RunSummary summary = ReadRunSummary(first);
  ASSERT_TRUE(summary.found) << first;
  EXPECT_EQ(summary.reason, "quit") << first;
  EXPECT_EQ(summary.exitCode, 0);
  EXPECT_LT(summary.frames, 5000u);

  // A second run: the same way, the same results, in the same frames.
  std::string second;
  walk(second);
  auto lines = [](const std::string& log, const char* what) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (line.find(what) != std::string::npos) out.push_back(line);
    }
    return out;
  };
  // The same grid: every rider on the same slot in both runs.
  for (const char* what : {"state ", "frames, fixed-step clock", "grid slot ", "tip \"LOADING_TIP_"}) {
    EXPECT_EQ(lines(first, what), lines(second, what)) << what;
  }
  EXPECT_EQ(lines(first, "grid slot ").size(), 44u) << "22 riders on the grid of each race";
  // The same riders in the results.
  auto riders = [&](const std::string& log) {
    std::vector<std::string> out;
    for (const std::string& line : lines(log, "final result: rider ")) {
      const size_t at = line.find("rider ");
      out.push_back(line.substr(at, 22));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(riders(first), riders(second));
}

// The quick race restarted from its pause menu by the QA automation: the first race is paused after
// 90 s of riding and the restart confirmed. The race goes back to its grid (every rider on
// lap 0 again, the race clock at 0), the restart page takes it to its start lights, which count
// again, and the field rides its laps from the start once more: the laps after the restart count
// from the first again, in times from the new start, and the player's HUD shows his first lap; its
// recording and the rider's helps start again with it, and its results count from the new start. The
// next pause retires, as does the second race's first one, whose HUD is drawn again.
TEST_F(GameProgram, TheQAAutomationRestartsTheQuickRaceFromItsPauseMenu) {
  TempFolder appData;
  ASSERT_FALSE(appData.Path().empty());
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  ASSERT_TRUE(InstallAutomationTemplate(game.Path(), "QuickRaceRestart", {{"@RACE_SECONDS@", "90"}}));
  const ProgramResult run =
      PlayQa(game.Path(), 24000,
             "/FSM/Menu/States,/UI/RACE/PAGES,/UI/RACE/PAUSE,/UI/RACE/HUD,/GAME/MACRO_CONTROLLER,/GAME/RACE/SESSION,"
                    "/LIBS/replayPlay,/UI/RESULTS,/GAME/MODULES/OPTIONS,/UI/RACE/HUD/DRAW",
             appData.Path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  size_t at = log.find("MainMenu: state MainMenuRoot entered");
  ASSERT_NE(at, std::string::npos) << log;
  ExpectFrom(log, at, {"QuickRace: state QuickRaceGo entered", "the race's recording starts from its first frame (0 frame(s)",
                 "QuickRace: state QuickRaceRunning entered",
                 "the HUD is hidden (draw counter 0)", "player 0 pauses the race, \"GOTO_PAUSE\"",
                 "QuickRace: state QuickRacePause entered", "QuickRace: state QuickRaceRestart entered",
                 "RestartMainController entered"});
  // The restarted race's HUD is drawn again: the pause's withdrawal is given back.
  {
    const size_t shown = log.find("the HUD is shown (draw counter 1)", at);
    ASSERT_NE(shown, std::string::npos) << log.substr(at);
    EXPECT_LT(shown, log.find("the race restarts from its grid at ", at));
  }
  // The restart gives the player's bike his riding helps again.
  {
    const size_t helps = log.find("the riding helps of player 0 reach his bike: ", at);
    ASSERT_NE(helps, std::string::npos) << log.substr(at, 2000);
    int written = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + helps, "the riding helps of player 0 reach his bike: %d", &written), 1);
    EXPECT_GT(written, 0) << log.substr(helps, 100);
    EXPECT_LT(helps, log.find("the race restarts from its grid at ", at));
  }
  // The restart drops what was recorded of the first start: a replay or a rewind afterwards holds
  // only the race ridden again.
  {
    const size_t recording = log.find("the race's recording starts from its first frame (", at);
    ASSERT_NE(recording, std::string::npos) << log.substr(at);
    unsigned dropped = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + recording, "the race's recording starts from its first frame (%u", &dropped), 1);
    EXPECT_GT(dropped, 60u * 85u) << "85 s and more of the first start recorded, then dropped";
    EXPECT_LT(recording, log.find("the race restarts from its grid at ", at));
  }
  const size_t pausedAt = log.rfind("QuickRace: state QuickRacePause entered", at);
  // Before the restart the field had ridden its first laps.
  const size_t restartLine = log.find("the race restarts from its grid at ", at);
  ASSERT_NE(restartLine, std::string::npos) << log.substr(at);
  const std::string restart = log.substr(restartLine, log.find('\n', restartLine) - restartLine);
  double clock = 0.0;
  int leaderLap = 0, onLapZero = 0, riders = 0;
  ASSERT_EQ(std::sscanf(restart.c_str(), "the race restarts from its grid at %lf s (the leader on lap %d): %d of %d", &clock,
                        &leaderLap, &onLapZero, &riders),
            4)
      << restart;
  EXPECT_GT(clock, 85.0) << restart;
  EXPECT_GE(leaderLap, 1) << restart;
  EXPECT_EQ(riders, 22) << restart;
  EXPECT_EQ(onLapZero, riders) << "every rider back on lap 0: " << restart;
  // The player's HUD was on his second lap.
  const std::string before = log.substr(0, pausedAt);
  const size_t lastHud = before.rfind("info: position ");
  ASSERT_NE(lastHud, std::string::npos) << before;
  EXPECT_NE(before.substr(lastHud, before.find('\n', lastHud) - lastHud).find(" lap 2/5 "), std::string::npos)
      << before.substr(lastHud, 80);
  at = restartLine;
  ExpectFrom(log, at, {"RestartMainController: the race starts again, \"PROCEED\"", "QuickRace: state QuickRaceLights entered",
                 "SemaphoreMainController entered", "QuickRace: state QuickRaceRunning entered",
                 "GameMainController entered"});
  const size_t rerun = at;
  ExpectFrom(log, at, {"player 0 pauses the race, \"GOTO_PAUSE\"", "QuickRace: state QuickRacePause entered"});
  const std::string again = log.substr(rerun, at - rerun);
  // The race ridden again: its first lap lines count from lap 1, in times from the new start.
  const size_t firstLap = again.find(": lap ");
  ASSERT_NE(firstLap, std::string::npos) << again;
  int lap = 0;
  double lapTime = 0.0;
  ASSERT_EQ(std::sscanf(again.c_str() + firstLap, ": lap %d in %lf s", &lap, &lapTime), 2) << again.substr(firstLap, 80);
  EXPECT_EQ(lap, 1) << again.substr(firstLap, 80);
  EXPECT_LT(lapTime, clock) << "timed from the new start: " << again.substr(firstLap, 80);
  // The player's HUD after the restart shows his first lap again, then his second.
  const size_t hud = again.find("info: position ");
  ASSERT_NE(hud, std::string::npos) << again;
  EXPECT_NE(again.substr(hud, again.find('\n', hud) - hud).find(" lap 1/5 "), std::string::npos) << again.substr(hud, 80);
  EXPECT_NE(again.find(" lap 2/5 ", hud), std::string::npos) << again;
  // Retired in the race ridden again: its results count from the new start. The race is over at the
  // clock of its second start, the player is classified with the lap he rode since then, in that
  // time (the first start's 90 s would make it twice that), and the results page shows the field.
  const size_t over = log.find("the race is over at ", at);
  ASSERT_NE(over, std::string::npos) << log.substr(at);
  double overAt = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + over, "the race is over at %lf s", &overAt), 1);
  EXPECT_LT(overAt, clock + 10.0) << log.substr(over, 80);
  ExpectFrom(log, at, {"the race's results are final: 22 rider(s), the player classified"});
  const size_t finals = at;
  const size_t playerRow = log.find(" (no time)", finals);
  ASSERT_NE(playerRow, std::string::npos) << log.substr(finals);
  const size_t rowStart = log.rfind("final result: rider ", playerRow);
  int place = 0, laps = 0;
  double time = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + rowStart, "final result: rider %*16s place %d laps %d time %lf", &place, &laps, &time), 3)
      << log.substr(rowStart, 80);
  EXPECT_EQ(laps, 1) << log.substr(rowStart, 80);
  EXPECT_LT(time, clock + 10.0) << log.substr(rowStart, 80);
  ExpectFrom(log, at, {"the player retires from the race", "QuickRace: state QuickRaceResults entered", "race results: 22 row(s)"});
  // The second race's HUD is drawn, though the first was left from its pause menu.
  ExpectFrom(log, at, {"QuickRace: state QuickRaceGo entered", "the HUD is shown (draw counter 1)",
                 "the HUD is hidden (draw counter 0)", "QuickRace: state QuickRacePause entered",
                 "the player retires from the race", "QuickRaceGameModeConf: state WeekendEnd entered"});
  // Only the first pause restarts.
  EXPECT_EQ(log.find("QuickRace: state QuickRaceRestart entered", restartLine), std::string::npos);
  const RunSummary summary = ReadRunSummary(log);
  ASSERT_TRUE(summary.found) << log;
  EXPECT_EQ(summary.reason, "quit") << log;
}


// The race page's "QUIT" (only an automation raises it) opens the director's quit dialog over the
// race: the race stands still under it, and "NO" or the dialog's "CANCEL" give the race back, its page
// and its clock running on, while "YES" ends the game. The race used to refuse the quit: its menu machine had already
// handed it over and gone idle, and the race stood for good without a page.
TEST_F(GameProgram, TheQuitDialogOpensOverTheRaceAndItsAnswersEndTheGameOrGiveTheRaceBack) {
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  struct Case {
    const char* answer;
    std::string presses;  // on the tester's pad: the dialog's choices stand in a row, "NO" focused
    bool quits;
  };
  const Case cases[] = {
      {"NO", qa::Press("ZL_BUTTON_BACK", "1.5"), false},
      {"CANCEL", qa::Press("ZL_POV_RIGHT", "1.5") + qa::Press("ZL_BUTTON_OK"), false},
      {"YES", qa::Press("ZL_POV_LEFT", "1.5") + qa::Press("ZL_BUTTON_OK"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(InstallAutomationTemplate(game.Path(), "QuickRaceQuit",
                                          {{"@RACE_SECONDS@", "10"}, {"@ANSWER_NAME@", c.answer}, {"@ANSWER@", c.presses}}));
    TempFolder appData;
    const ProgramResult run = PlayQa(game.Path(), 4200, "/GAME/DIRECTOR,/GAME/STAGE,/FSM/Menu/States", appData.Path());
    const std::string& log = run.errors;
    EXPECT_EQ(run.exitCode, 0) << log;
    const size_t racing = log.find("QuickRace: state QuickRaceRunning entered");
    ASSERT_NE(racing, std::string::npos) << log;
    const size_t still = log.find("quit dialog \"QuitDialog\": the race stands still", racing);
    ASSERT_NE(still, std::string::npos) << log.substr(racing);
    const size_t open = log.find("quit dialog \"QuitDialog\" open", still);
    ASSERT_NE(open, std::string::npos) << log.substr(racing);
    EXPECT_EQ(log.find("no director transition"), std::string::npos) << log.substr(racing);
    const size_t answered = log.find(std::string("quit dialog \"QuitDialog\" answered ") + c.answer, open);
    ASSERT_NE(answered, std::string::npos) << log.substr(open);
    const RunSummary summary = ReadRunSummary(log);
    if (c.quits) {
      EXPECT_EQ(summary.reason, "quit") << log.substr(answered);
      EXPECT_NE(log.find("stage: quit", answered), std::string::npos) << log.substr(answered);
      continue;
    }
    // Back to the race: its clock runs on, its page is entered again and stays live.
    const size_t runsOn = log.find("quit dialog \"QuitDialog\": the race runs on", answered);
    ASSERT_NE(runsOn, std::string::npos) << log.substr(answered);
    const size_t page = log.find("QuickRace: state QuickRaceRunning entered", runsOn);
    EXPECT_NE(page, std::string::npos) << log.substr(answered);
    EXPECT_NE(log.find("info: race 30 s: leader", runsOn), std::string::npos) << log.substr(answered);
    EXPECT_EQ(summary.reason, "frame limit") << log.substr(answered);
  }
}

// The crash page's pad press that reaches its movie and what the page sends for it: the tester's
// back there first, which must change nothing (no race to go back to, and no retirement a player
// backing out did not ask for), then his choice `press`, for which the page sends `action`. `from` is
// left at the action.
void ExpectTheCrashPageIgnoresBackThenTakes(const std::string& log, size_t& from, const std::string& press,
                                            const std::string& action) {
  ExpectFrom(log, from, {"QuickRace: state QuickRaceWreck entered", "WreckMainController entered", "pad 0: ZL_BUTTON_BACK\n"});
  const size_t back = from;
  const std::string pressed = "pad 0: " + press + "\n";
  const std::string sent = action + " to the controller";
  ExpectFrom(log, from, {pressed.c_str()});
  const std::string between = log.substr(back, from - back);
  ExpectFrom(log, from, {sent.c_str()});
  EXPECT_EQ(between.find(" to the controller"), std::string::npos) << "back sent an action: " << between;
  EXPECT_EQ(between.find("QuickRace: state "), std::string::npos) << "back left the crash page: " << between;
}

// The crash page in the quick race, told of a wreck by the QA automation after 20 s of riding (the
// sample bikes never pass the damage threshold): the race stops under the page, the HUD hidden; the
// tester's back there changes nothing, and his A (OK) restarts the race: the HUD comes back, every
// rider goes back to lap 0, and the start lights count again. The next pause retires, and the results
// count from the restart.
TEST_F(GameProgram, TheCrashPageStopsTheQuickRaceAndItsOkRestartsIt) {
  TempFolder appData;
  ASSERT_FALSE(appData.Path().empty());
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  ASSERT_TRUE(InstallAutomationTemplate(game.Path(), "QuickRaceWreck", {{"@RACE_SECONDS@", "20"}, {"@WRECK_BUTTON@", "PAD_A"}}));
  const ProgramResult run =
      PlayQa(game.Path(), 16000,
             "/FSM/Menu/States,/UI/RACE/PAGES,/UI/RACE/HUD/DRAW,/GAME/MACRO_CONTROLLER,/GAME/RACE/SESSION,"
                    "/UI/Behaviour/ControllerActionBehaviour,/UI/RESULTS,/LIBS/FLINXPLAYER/INPUT",
             appData.Path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  size_t at = log.find("MainMenu: state MainMenuRoot entered");
  ASSERT_NE(at, std::string::npos) << log;
  {
    size_t page = at;
    ExpectTheCrashPageIgnoresBackThenTakes(log, page, "ZL_BUTTON_OK", "CONFIRM_RESTART");
  }
  ExpectFrom(log, at, {"QuickRace: state QuickRaceRunning entered", "QuickRace: state QuickRaceWreck entered",
                 "WreckMainController entered", "the HUD is hidden (draw counter 0)",
                 "CONFIRM_RESTART to the controller", "the HUD is shown (draw counter 1)",
                 "QuickRace: state QuickRaceRestart entered", "RestartMainController entered"});
  const size_t restartLine = log.find("the race restarts from its grid at ", at);
  ASSERT_NE(restartLine, std::string::npos) << log.substr(at);
  double clock = 0.0;
  int leaderLap = 0, onLapZero = 0, riders = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + restartLine, "the race restarts from its grid at %lf s (the leader on lap %d): %d of %d",
                        &clock, &leaderLap, &onLapZero, &riders),
            4)
      << log.substr(restartLine, 100);
  EXPECT_GT(clock, 15.0);
  EXPECT_EQ(riders, 22);
  EXPECT_EQ(onLapZero, riders) << "every rider back on lap 0";
  ExpectFrom(log, at, {"QuickRace: state QuickRaceLights entered", "SemaphoreMainController entered",
                 "QuickRace: state QuickRaceRunning entered", "player 0 pauses the race, \"GOTO_PAUSE\"",
                 "QuickRace: state QuickRacePause entered", "the race is over at "});
  double overAt = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "the race is over at %lf s", &overAt), 1);
  EXPECT_LT(overAt, 25.0) << "counted from the restart, not from the first start";
  ExpectFrom(log, at, {"the player retires from the race", "QuickRace: state QuickRaceResults entered", "race results: 22 row(s)",
                 "QuickRaceGameModeConf: state WeekendEnd entered"});
  EXPECT_EQ(log.find("QuickRace: state QuickRaceWreck entered", restartLine), std::string::npos) << "one wreck only";
  const RunSummary summary = ReadRunSummary(log);
  ASSERT_TRUE(summary.found) << log;
  EXPECT_EQ(summary.reason, "quit") << log;
}

// A quick race weekend of three riders, the player's among them: whichever place he takes he is on
// the podium of each race. The first race's session has no end cut-scene; the second's has, so it
// ends in the parc ferme: the podium's bike damage kept before the results, put back after them with the podium's riders
// named, then the parc ferme's page (the podium's cut-scene asked for) beside the player's panel (his
// place and points in the weekend so far: a race's own points join the weekend when the race is
// left), whose OK leaves the race.
TEST_F(GameProgram, APodiumRaceEndsInTheParcFermeShowingThePlayersWeekendPlaceAndPoints) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the weekend's races run in the normal build only";
#endif
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeThreeRiderQaCopy(game.Path()));
  const auto step = [](const char* state, const char* transition) {
    return qa::OnEnter(state, qa::Sequence(qa::Transition(transition)));
  };
  const auto press = [](const char* state, const char* button) {
    return qa::OnEnter(state, qa::Sequence(qa::Press(button, "1.0")));
  };
  std::string weekend;
  for (const char* state : {"QuickRaceSelection", "RiderModeSelection", "OfficialRiderSelection", "TrackSelection",
                            "PreRaceOptions", "NextSession", "WeekendEnd"}) {
    weekend += step(state, "ACCEPT");
  }
  weekend += press("NextSessionLevelUp", "ZL_BUTTON_OK") + press("WeekendEndLevelUp", "ZL_BUTTON_OK");
  const std::string race = press("QuickRaceResults", "ZL_BUTTON_OK") + step("QuickRaceBikeRepair", "PROCEED") +
                           press("QuickRaceParcFerme", "ZL_BUTTON_OK");
  ASSERT_TRUE(InstallAutomations(game.Path(), {{"ParcFerme", "<Automations>" + qa::MainMenuThenQuit({"QUICKRACE"}) +
                                                                 qa::Automation("QuickRaceGameModeConf", weekend) +
                                                                 qa::Automation("QuickRace", race) + "</Automations>"}}));
  const ProgramResult run =
      Run({"--frames", "60000", "--fixed-step", "--input-script", ConnectedPad("pad.txt")},
          {{"ZEPH_LOG", "/FSM/Menu/States,/GAME/STAGE,/GAME/MACRO_CONTROLLER/RACE,/GAME/FLOW/STATES,/UI/RESULTS,"
                        "/UI/Controller/ParcFerme,/GAME/MODULES/BIKE_DAMAGE,/GAME/MODULES/CUT_SCENE,/GAME/RACE/SESSION"}},
          game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  // The first race's session has no end cut-scene: its end goes straight out of the race.
  size_t at = 0;
  ASSERT_TRUE(ExpectFrom(log, at, {"the parc ferme: no (the session has no end cut-scene, the player on the podium)",
                                    "QuickRace: state QuickRaceResults entered", "race results: 3 row(s)",
                                    "QuickRace: state QuickRaceBikeCheck entered", "QuickRace: state QuickRaceExit entered"}));
  const size_t firstRace = log.rfind("QuickRace: state QuickRaceResults entered", at);
  EXPECT_EQ(log.find("QuickRaceParcFerme", firstRace), log.find("QuickRaceParcFerme", at)) << log.substr(firstRace);
  // The player's place in it: with three riders, the weekend's standings after it.
  const size_t playerRow = log.find(", the player\n", firstRace);
  ASSERT_NE(playerRow, std::string::npos) << log.substr(firstRace);
  const size_t rowStart = log.rfind("race results row ", playerRow);
  int row = 0, place = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + rowStart, "race results row %d: %d", &row, &place), 2);
  ASSERT_GE(place, 1);
  ASSERT_LE(place, 3);
  // The second ends in the parc ferme: the podium's damage kept as they came in, the results, then
  // the damage back on the same three bikes and their riders named, the page and its cut-scene,
  // the player's panel; OK leaves the race for the weekend's end.
  ASSERT_TRUE(ExpectFrom(log, at, {"the parc ferme: yes (the session has the end cut-scene, the player on the podium)",
                                   "QuickRace: state QuickRaceKeepBikeDamage entered", "place 3: the damage of vehicle ",
                                   "QuickRace: state QuickRaceResults entered", "QuickRace: state QuickRaceBikeCheck entered",
                                   "QuickRace: state QuickRaceParcFermePrepare entered"}));
  for (int kept = 1; kept <= 3; ++kept) {
    int vehicle = -1;
    const std::string keptLine = "place " + std::to_string(kept) + ": the damage of vehicle ";
    const size_t keptAt = log.rfind(keptLine, at);
    ASSERT_NE(keptAt, std::string::npos);
    ASSERT_EQ(std::sscanf(log.c_str() + keptAt + keptLine.size(), "%d", &vehicle), 1);
    const std::string back = "place " + std::to_string(kept) + ": vehicle " + std::to_string(vehicle) + " takes the kept damage back";
    EXPECT_NE(log.find(back, at), std::string::npos) << back << "\n" << log.substr(at, 800);
  }
  // The panel shows the weekend with the race just ridden: each rider's points of both races (the
  // shipped points of the three places), the player ranked by them, a tie going to the better
  // place in the second race.
  const int points[] = {25, 22, 20};
  const auto raceRows = [&log](size_t results) {
    std::vector<std::pair<std::string, int>> rows;  // name, place
    for (int r = 1; r <= 3; ++r) {
      const std::string head = "race results row " + std::to_string(r) + ": ";
      const size_t line = log.find(head, results);
      if (line == std::string::npos) break;
      const std::string text = log.substr(line + head.size(), log.find('\n', line) - line - head.size());
      const size_t comma = text.find(", ");
      const size_t nameEnd = text.find(", ", comma + 2);
      rows.emplace_back(text.substr(comma + 2, nameEnd - comma - 2), std::atoi(text.c_str()));
    }
    return rows;
  };
  const auto first = raceRows(firstRace);
  const auto second = raceRows(log.rfind("QuickRace: state QuickRaceResults entered", at));
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  for (const auto& rows : {first, second}) {
    for (const auto& [name, p] : rows) ASSERT_TRUE(p >= 1 && p <= 3) << name << " placed " << p;
  }
  std::map<std::string, int> total, lastPlace;
  for (const auto& [name, p] : first) total[name] += points[p - 1];
  for (const auto& [name, p] : second) {
    total[name] += points[p - 1];
    lastPlace[name] = p;
  }
  std::string player;
  const size_t secondResults = log.rfind("QuickRace: state QuickRaceResults entered", at);
  for (size_t r = 0; r < second.size(); ++r) {
    const std::string head = "race results row " + std::to_string(r + 1) + ": ";
    const size_t line = log.find(head, secondResults);
    if (log.substr(line, log.find('\n', line) - line).find(", the player") != std::string::npos) player = second[r].first;
  }
  ASSERT_FALSE(player.empty());
  int weekendPlace = 1;
  for (const auto& [name, sum] : total) {
    if (name != player && (sum > total[player] || (sum == total[player] && lastPlace[name] < lastPlace[player]))) ++weekendPlace;
  }
  const std::string panel = "the parc ferme panel: the player's rider " + std::to_string(weekendPlace) + ". of the weekend with " +
                            std::to_string(total[player]) + " point(s)";
  const std::string scene = std::string("cut scene \"") + (lastPlace[player] == 1 ? "CUTSCENE_PODIUM" : "CUTSCENE_FINISH") + "\"";
  EXPECT_TRUE(ExpectFrom(log, at, {"the kept bike damage is back, 3 podium rider(s) named",
                                   "QuickRace: state QuickRaceParcFerme entered", scene.c_str(),
                                   "the parc ferme: 3 classified, the podium cut-scene plays", panel.c_str(),
                                   "QuickRace: state QuickRaceExit entered", "QuickRaceGameModeConf: state WeekendEnd entered",
                                   "stage: quit"}));
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}


// In the pit box of a weekend's second race the session list opens the first race's results: the
// classification the first race ended with, row for row, not an empty page.
TEST_F(GameProgram, TheSecondRacesBoxShowsTheFirstRacesClassification) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the weekend's races run in the normal build only";
#endif
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeThreeRiderQaCopy(game.Path()));
  const auto step = [](const char* state, const char* transition) {
    return qa::OnEnter(state, qa::Sequence(qa::Transition(transition)));
  };
  const auto press = [](const char* state, const char* button) {
    return qa::OnEnter(state, qa::Sequence(qa::Press(button, "1.0")));
  };
  std::string weekend;
  for (const char* state : {"QuickRaceSelection", "RiderModeSelection", "OfficialRiderSelection", "TrackSelection",
                            "PreRaceOptions", "NextSession", "WeekendEnd"}) {
    weekend += step(state, "ACCEPT");
  }
  weekend += press("NextSessionLevelUp", "ZL_BUTTON_OK") + press("WeekendEndLevelUp", "ZL_BUTTON_OK");
  const std::string padB =
      "<Action Name=\"B\" Type=\"AutomationInputAction\"><Property Name=\"InputType\" Value=\"PAD\"/>"
      "<Property Name=\"Action\" Value=\"PAD_B\"/><Property Name=\"Device\" Value=\"0\"/>"
      "<Property Name=\"ActionPressTime\" Value=\"0.1\"/><Property Name=\"Delay\" Value=\"1.0\"/></Action>";
  // The first race is ridden to its end (the menus' pad does nothing in a race); the second is
  // wrecked early, the crash page's select takes the rider to his box, whose session list goes
  // left to the first race and opens it; OK comes back, and he retires from the box's pause menu.
  const std::string race =
      qa::OnEnter("QuickRaceRunning", qa::Sequence(qa::Press("ZL_POV_UP", "1.0"), 1) +
                                          qa::Sequence(qa::Transition("GO_WRECK_PROBLEM", "5.0"), 1)) +
      qa::OnEnter("QuickRaceWreck", qa::Sequence(padB)) +
      qa::OnEnter("QuickRaceBox", qa::Sequence(qa::Press("ZL_POV_LEFT", "2.0") + qa::Press("ZL_BUTTON1", "1.0"), 1) +
                                      qa::Sequence(qa::Press("ZL_BUTTON_START", "2.0"))) +
      step("QuickRaceBoxPause", "RETIRE_CONFIRMED") + press("QuickRaceBoxSessionResults", "ZL_BUTTON_OK") +
      press("QuickRaceResults", "ZL_BUTTON_OK") + step("QuickRaceBikeRepair", "PROCEED") +
      press("QuickRaceParcFerme", "ZL_BUTTON_OK");
  ASSERT_TRUE(InstallAutomations(game.Path(), {{"BoxResults", "<Automations>" + qa::MainMenuThenQuit({"QUICKRACE"}) +
                                                                  qa::Automation("QuickRaceGameModeConf", weekend) +
                                                                  qa::Automation("QuickRace", race) + "</Automations>"}}));
  const ProgramResult run =
      Run({"--frames", "60000", "--fixed-step", "--input-script", ConnectedPad("pad.txt")},
          {{"ZEPH_LOG", "/FSM/Menu/States,/UI/RESULTS,/UI/Controller/SessionInfo,/UI/LIST"}}, game.Path(),
          game.Path() + "/zeph");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  const auto lineAt = [&log](size_t from) { return log.substr(from, log.find('\n', from) - from); };
  // The first race's classification as its results page showed it.
  size_t at = 0;
  ASSERT_TRUE(ExpectFrom(log, at, {"QuickRace: state QuickRaceResults entered", "race results: 3 row(s)"}));
  std::vector<std::string> firstRace;
  for (size_t row = log.rfind("QuickRace: state QuickRaceResults entered", at);
       (row = log.find("race results row ", row)) != std::string::npos && row < at; ++row) {
    firstRace.push_back(lineAt(row));
  }
  ASSERT_EQ(firstRace.size(), 3u) << log.substr(0, at);
  // The second race's box: the list stands on it, left goes to the first, X opens its results.
  ASSERT_TRUE(ExpectFrom(log, at, {"QuickRace: state QuickRaceBox entered", "session list: 2 session(s), the current one 1",
                                   "list \"SessionInfoList\" ITEM_CHANGED 0", "session list: the results of session 0",
                                   "QuickRace: state QuickRaceBoxSessionResults entered",
                                   "race results in the box: session "}));
  std::vector<std::string> inBox;
  const size_t boxPage = at;
  ASSERT_TRUE(ExpectFrom(log, at, {"race results: 3 row(s)"})) << log.substr(boxPage, 2000);
  for (size_t row = boxPage; (row = log.find("race results row ", row)) != std::string::npos && row < at; ++row) {
    inBox.push_back(lineAt(row));
  }
  EXPECT_EQ(inBox, firstRace);
  EXPECT_TRUE(ExpectFrom(log, at, {"QuickRace: state QuickRaceBox entered", "QuickRace: state QuickRaceBoxPause entered",
                                   "QuickRace: state QuickRaceResults entered", "QuickRaceGameModeConf: state WeekendEnd entered"}));
  const RunSummary summary = ReadRunSummary(log);
  ASSERT_TRUE(summary.found) << log;
  EXPECT_EQ(summary.reason, "quit") << log;
}


// The championship's race machine ends a podium race in the parc ferme too: a three-rider season's
// first weekend, its race ridden to the end, the parc ferme's page with the player's panel, whose OK
// leaves the race for the standings between the weekends.
TEST_F(GameProgram, AChampionshipPodiumRaceEndsInTheParcFerme) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the season's races run in the normal build only";
#endif
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeThreeRiderQaCopy(game.Path()));
  const auto step = [](const char* state, const char* transition) {
    return qa::OnEnter(state, qa::Sequence(qa::Transition(transition)));
  };
  std::string mode;
  for (const char* state : {"ChampionshipSelection", "ChampRiderModeSelection", "ChampOfficialRiderSelection",
                            "ChampionshipCalendar", "ChampionshipPreRace"}) {
    mode += step(state, "ACCEPT");
  }
  const std::string race = step("ChampRaceResults", "PROCEED_XP") + step("ChampRaceBikeRepair", "PROCEED") +
                           qa::OnEnter("ChampRaceParcFerme", qa::Sequence(qa::Press("ZL_BUTTON_OK", "1.0")));
  ASSERT_TRUE(InstallAutomations(game.Path(), {{"Champ", "<Automations>" + qa::MainMenuThenQuit({"CHAMPIONSHIP"}) +
                                                             qa::Automation("ChampionshipGameModeConf", mode) +
                                                             qa::Automation("ChampQuickRace", race) + "</Automations>"}}));
  const ProgramResult run =
      Run({"--frames", "45000", "--fixed-step", "--input-script", ConnectedPad("pad.txt")},
          {{"ZEPH_LOG", "/FSM/Menu/States,/GAME/MACRO_CONTROLLER/RACE,/GAME/FLOW/STATES,/UI/Controller/ParcFerme,"
                        "/GAME/MODULES/CUT_SCENE,/UI/RESULTS"}},
          game.Path(), game.Path() + "/zeph");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  // The player's bike comes back damaged: the parc ferme follows its repair page.
  size_t at = 0;
  EXPECT_TRUE(ExpectFrom(log, at, {"the parc ferme: yes (the session has the end cut-scene, the player on the podium)",
                                   "ChampQuickRace: state ChampRaceKeepBikeDamage entered",
                                   "ChampQuickRace: state ChampRaceResults entered", "race results: 3 row(s)",
                                   "ChampQuickRace: state ChampRaceBikeCheck entered",
                                   "ChampQuickRace: state ChampRaceBikeRepair entered",
                                   "ChampQuickRace: state ChampRaceParcFermePrepare entered",
                                   "the kept bike damage is back, 3 podium rider(s) named",
                                   "ChampQuickRace: state ChampRaceParcFerme entered", "cut scene \"CUTSCENE_",
                                   "the parc ferme: 3 classified, the podium cut-scene plays",
                                   "the parc ferme panel: the player's rider ", "ChampQuickRace: state ChampRaceExit entered",
                                   "ChampionshipGameModeConf: state NextWeekend entered"}))
      << log;
  // The season's first race: the panel's weekend is that race alone, the player's place with its
  // points (the shipped points of the three places), not the empty weekend before it.
  const size_t results = log.find("ChampQuickRace: state ChampRaceResults entered");
  const size_t playerRow = log.find(", the player\n", results);
  ASSERT_NE(playerRow, std::string::npos) << log.substr(results);
  int row = 0, place = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + log.rfind("race results row ", playerRow), "race results row %d: %d", &row, &place), 2);
  ASSERT_TRUE(place >= 1 && place <= 3) << place;
  const int points[] = {25, 22, 20};
  const std::string panel = "the parc ferme panel: the player's rider " + std::to_string(place) + ". of the weekend with " +
                            std::to_string(points[place - 1]) + " point(s)";
  EXPECT_NE(log.find(panel, results), std::string::npos) << panel << "\n" << log.substr(results, 3000);
  // The podium's cut-scene follows the race just ridden: its winner sees the podium scene.
  const std::string scene = std::string("cut scene \"") + (place == 1 ? "CUTSCENE_PODIUM" : "CUTSCENE_FINISH") + "\"";
  EXPECT_NE(log.find(scene, results), std::string::npos) << scene << "\n" << log.substr(results, 3000);
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}


// The crash page's X retires the rider, as the pause menu's does (its back does nothing): the race is
// over for him at once, the results page shows the field, and the weekend goes on to its second race
// and its end.
TEST_F(GameProgram, TheCrashPagesXRetiresTheRider) {
  TempFolder appData;
  ASSERT_FALSE(appData.Path().empty());
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  ASSERT_TRUE(InstallAutomationTemplate(game.Path(), "QuickRaceWreck", {{"@RACE_SECONDS@", "20"}, {"@WRECK_BUTTON@", "PAD_X"}}));
  const ProgramResult run =
      PlayQa(game.Path(), 16000,
             "/FSM/Menu/States,/UI/RACE/PAGES,/GAME/MACRO_CONTROLLER,/UI/Behaviour/ControllerActionBehaviour,"
             "/UI/RESULTS,/LIBS/FLINXPLAYER/INPUT,/FSM/LayerGroup,/FSM/LayeredViewState",
             appData.Path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  size_t at = log.find("MainMenu: state MainMenuRoot entered");
  ASSERT_NE(at, std::string::npos) << log;
  // The page shows its own movie, whose texts tell these choices (not the pause menu's).
  EXPECT_NE(log.find("QuickRaceWreck: 2 of 2 layers shown"), std::string::npos) << log;
  EXPECT_EQ(log.find("page \"RaceWreckPage\" shows nothing"), std::string::npos) << log;
  ExpectTheCrashPageIgnoresBackThenTakes(log, at, "ZL_BUTTON1", "CONFIRM_RETIRE");
  const size_t retired = at;
  ExpectFrom(log, at, {"the player retires from the race", "QuickRace: state QuickRaceResults entered",
                       "race results: 22 row(s)"});
  const std::string after = log.substr(retired, at - retired);
  for (const char* elsewhere : {"QuickRaceRestart entered", "QuickRaceBox entered", "QuickRaceRunning entered"}) {
    EXPECT_EQ(after.find(elsewhere), std::string::npos) << elsewhere << ":\n" << after;
  }
  ExpectFrom(log, at, {"QuickRace: state QuickRaceRunning entered", "QuickRaceGameModeConf: state WeekendEnd entered"});
  const RunSummary summary = ReadRunSummary(log);
  ASSERT_TRUE(summary.found) << log;
  EXPECT_EQ(summary.reason, "quit") << log;
}

// The pit box and the quick restart in the quick race. The QA automation's stand-in wreck at 20 s opens
// the crash page, whose select (the pad's B, pressed on the pad) takes the rider to his box; the box's pause menu (start) and
// the pad's B (back there, never the quick restart) return to the box, whose OK takes him to his bike and out on the track.
// The race page's pause then hides the HUD (the box's way out gives back no second grant), and the pause menu's Y puts the
// rider back on the track without restarting the race. The next pause retires.
TEST_F(GameProgram, TheCrashPageLeadsToThePitBoxAndThePauseMenuQuickRestarts) {
  TempFolder appData;
  ASSERT_FALSE(appData.Path().empty());
  GameFolder game;
  ASSERT_FALSE(game.Path().empty());
  ASSERT_TRUE(MakeQaGameCopy(game.Path()));
  ASSERT_TRUE(InstallAutomationTemplate(game.Path(), "QuickRaceBox", {{"@RACE_SECONDS@", "20"}}));
  const ProgramResult run =
      PlayQa(game.Path(), 18000,
             "/FSM/Menu/States,/UI/RACE/PAGES,/UI/RACE/HUD/DRAW,/GAME/MACRO_CONTROLLER,/GAME/RACE,"
                    "/UI/Behaviour/ControllerActionBehaviour,/UI/RESULTS,/UI/Controller/SessionInfo,/UI/LIST,/FSM/LayerGroup",
             appData.Path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  // The crash page and the box page show their own movies, whose texts tell their choices.
  for (const char* page : {"RaceWreckPage", "RaceBoxPage"}) {
    EXPECT_EQ(log.find("page \"" + std::string(page) + "\" shows nothing"), std::string::npos) << page;
  }
  size_t at = log.find("MainMenu: state MainMenuRoot entered");
  ASSERT_NE(at, std::string::npos) << log;
  {
    // The box shows the weekend's sessions (its two races, the first one running) and the recap
    // of the current one.
    size_t box = at;
    const auto lineAt = [&log](size_t from) { return log.substr(from, log.find('\n', from) - from); };
    ExpectFrom(log, box, {"QuickRace: state QuickRaceBox entered", "session list: "});
    EXPECT_EQ(lineAt(box), "session list: 2 session(s), the current one 0");
    ExpectFrom(log, box, {"session recap: "});
    EXPECT_EQ(lineAt(box), "session recap: 2 session(s), the current one 0");
    // The pad on the session list: right to the second race, which is still to come and may not
    // be skipped to (X does nothing), left back to the running race, whose recap shows its top
    // three and the player in their grid places, live; X opens its results, OK comes back with the
    // focus on it.
    size_t walk = at;
    ExpectFrom(log, walk, {"QuickRace: state QuickRaceBox entered", "session button 1: Race 1, current", "session button 2: Race 2, to come, locked",
                           "list \"SessionInfoList\" ITEM_CHANGED 1", "session recap: session 1 is still to come",
                           "list \"SessionInfoList\" ITEM_SELECTED 1", "list \"SessionInfoList\" ITEM_CHANGED 0",
                           "session recap: session 0, 4 row(s), live"});
    const size_t selectedLocked = log.find("ITEM_SELECTED 1", at);
    const std::string nextMove = "[/UI/LIST] info: list \"SessionInfoList\" ITEM_CHANGED 0";
    EXPECT_EQ(log.compare(log.find('\n', selectedLocked) + 1, nextMove.size(), nextMove), 0)
        << "nothing follows the locked session's X\n" << log.substr(selectedLocked, 400);
    int places[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row) {
      const std::string head = "session recap row " + std::to_string(row + 1) + ": ";
      ExpectFrom(log, walk, {head.c_str()});
      const std::string line = lineAt(walk);
      places[row] = std::atoi(line.c_str() + head.size());
      EXPECT_EQ(line.find(", the player") != std::string::npos, row == 3) << line;
    }
    EXPECT_EQ(places[0], 1);
    EXPECT_EQ(places[1], 2);
    EXPECT_EQ(places[2], 3);
    EXPECT_GT(places[3], 3) << "the player starts from the back of the grid";
    ExpectFrom(log, walk, {"list \"SessionInfoList\" ITEM_SELECTED 0", "session list: the results of session 0",
                           "QuickRace: state QuickRaceBoxSessionResults entered"});
    // The running race has no classification yet: its results page in the box lists its grid,
    // numbered in grid order, the player at the back.
    {
      size_t grid = walk;
      ExpectFrom(log, grid, {"starting grid row 1: 1, "});
      ExpectFrom(log, grid, {"starting grid row 22: 22, "});
      EXPECT_NE(lineAt(grid).find(", the player"), std::string::npos) << lineAt(grid);
      ExpectFrom(log, grid, {"race results in the box: the starting grid, 22 row(s)"});
      EXPECT_EQ(log.find(", the player", walk), log.find(", the player", log.rfind("starting grid row 22: ", grid)))
          << "the player in one grid row only";
    }
    ExpectFrom(log, walk, {"PROCEED to the controller",
                           "QuickRace: state QuickRaceBox entered", "session list: the focus back on session 0",
                           "QuickRace: state QuickRaceBoxPause entered"});
    EXPECT_EQ(log.find("GO_TO_BIKE to the controller", box), log.find("GO_TO_BIKE to the controller", walk))
        << "the results page's OK is its own, not the box's";
  }
  // Into the box from the crash page, its pause menu and back, then out through the bike.
  ExpectFrom(log, at, {"QuickRace: state QuickRaceRunning entered", "QuickRace: state QuickRaceWreck entered",
                 "the HUD is hidden (draw counter 0)", "GO_TO_BOX to the controller", "the HUD is shown (draw counter 1)",
                 "QuickRace: state QuickRaceBox entered", "BoxMainController entered", "PAUSE to the controller",
                 "QuickRace: state QuickRaceBoxPause entered", "the HUD is hidden (draw counter 0)",
                 "BACK to the controller", "the HUD is shown (draw counter 1)", "QuickRace: state QuickRaceBox entered",
                 "GO_TO_BIKE to the controller", "QuickRace: state QuickRaceGoToBike entered",
                 "GoToBikeMainController entered", "QuickRace: state QuickRaceBoxToTrack entered",
                 "BoxToGameMainController entered", "QuickRace: state QuickRaceRunning entered"});
  {
    // B on the box's pause menu leads back to the box and nowhere else.
    const size_t paused = log.find("QuickRace: state QuickRaceBoxPause entered");
    ASSERT_NE(paused, std::string::npos) << log;
    const size_t next = log.find("QuickRace: state ", paused + 1);
    ASSERT_NE(next, std::string::npos);
    EXPECT_EQ(log.compare(next, 37, "QuickRace: state QuickRaceBox entered"), 0) << log.substr(paused, 2000);
  }
  // Out of the box the rider's pause hides his HUD again.
  ExpectFrom(log, at, {"the HUD is hidden (draw counter 0)", "player 0 pauses the race, \"GOTO_PAUSE\"",
                 "QuickRace: state QuickRacePause entered"});
  EXPECT_EQ(log.find("(draw counter 2)"), std::string::npos) << "one grant at a time";
  // The quick restart: the race resumes, the rider's bike is put back on the track, the race goes on.
  ExpectFrom(log, at, {"CONFIRM_QUICK_RESTART to the controller", "the HUD is shown (draw counter 1)",
                 "QuickRace: state QuickRaceQuickRestart entered", "RestartMainController entered"});
  const size_t reset = log.find("the player's bike (vehicle ", at);
  ASSERT_NE(reset, std::string::npos) << log.substr(at);
  int player = -1;
  ASSERT_EQ(std::sscanf(log.c_str() + reset, "the player's bike (vehicle %d)", &player), 1);
  const std::string placed = "put back on the track (vehicle " + std::to_string(player) + ",";
  const size_t placedAt = log.find(placed, reset);
  ASSERT_NE(placedAt, std::string::npos) << placed << "\n" << log.substr(reset);
  at = reset;
  ExpectFrom(log, at, {"QuickRace: state QuickRaceRunning entered"});
  EXPECT_LT(placedAt, log.find("player 0 pauses the race", at)) << "placed before he rides on";
  EXPECT_EQ(log.find("the race restarts from its grid at "), std::string::npos) << "no restart from the grid";
  // Retired at the next pause: the race was never restarted, its clock runs from the first start.
  ExpectFrom(log, at, {"player 0 pauses the race, \"GOTO_PAUSE\"", "QuickRace: state QuickRacePause entered",
                 "the race is over at "});
  double overAt = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "the race is over at %lf s", &overAt), 1);
  EXPECT_GT(overAt, 40.0) << "20 s, the box, 10 s and 10 s of one race";
  // The pad's A on the results goes on to the weekend's end.
  ExpectFrom(log, at, {"the player retires from the race", "QuickRace: state QuickRaceResults entered", "race results: 22 row(s)",
                 "PROCEED to the controller", "QuickRace: state QuickRaceBikeCheck entered",
                 "QuickRaceGameModeConf: state WeekendEnd entered"});
  const RunSummary summary = ReadRunSummary(log);
  ASSERT_TRUE(summary.found) << log;
  EXPECT_EQ(summary.reason, "quit") << log;
}

}  // namespace

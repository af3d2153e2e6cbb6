// The start of the game program run as a player starts it: the legal screens, the start-up loading
// and the intro, then the main menu, the same in every fixed-step run. (A start whose data cannot be
// loaded: ProgramRunTests.cpp.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace startup_flow_run_tests {

namespace fs = std::filesystem;

const std::string kStartUpGameDir = ZEPH_GAME_DIR;
const std::string kStartUpProgram = kStartUpGameDir + "/zeph";

struct StartUpRun {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string errors;
};

class StartUpFolder {
 public:
  StartUpFolder() {
    char pattern[] = "/tmp/zeph_startup_XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) m_path = made;
  }
  ~StartUpFolder() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  StartUpFolder(const StartUpFolder&) = delete;
  StartUpFolder& operator=(const StartUpFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Runs the program from cwd with the environment plus env; standard error is collected.
StartUpRun RunStartUp(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& env, const std::string& cwd,
                      const std::string& scratch) {
  StartUpRun result;
  const std::string errorsFile = scratch + "/stderr.txt";
  const pid_t child = ::fork();
  if (child < 0) return result;
  if (child == 0) {
    const int errors = ::open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors < 0 || ::dup2(errors, 2) < 0) ::_exit(127);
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
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  std::ifstream in(errorsFile);
  std::stringstream text;
  text << in.rdbuf();
  result.errors = text.str();
  return result;
}

// The lines that hold one of the markers, in order.
std::vector<std::string> LinesWith(const std::string& text, const std::vector<std::string>& markers) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    for (const std::string& marker : markers) {
      if (line.find(marker) != std::string::npos) {
        out.push_back(line);
        break;
      }
    }
  }
  return out;
}

class StartUpFlowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_appData.Path().empty());
    ASSERT_FALSE(m_scratch.Path().empty());
    ASSERT_TRUE(fs::exists(kStartUpProgram)) << kStartUpProgram;
  }
  StartUpRun Run(const std::string& gameDir, const std::string& program, int frames) {
    const std::vector<std::pair<std::string, std::string>> env = {
        {"ZEPH_APPDATA", m_appData.Path()},
        {"ZEPH_LOG", "/GAME/DIRECTOR,/GAME/FLOW/STATES,/GAME/MODULES/INIT_PHASE,/ENGINE/VIDEO,/UI/ONLINE"}};
    return RunStartUp(program, {"--frames", std::to_string(frames), "--fixed-step"}, env, gameDir, m_scratch.Path());
  }
  StartUpFolder m_appData;
  StartUpFolder m_scratch;
};

// The steps of the start in their order: each marker must come after the one before it.
TEST_F(StartUpFlowRun, TheStartRunsItsPhasesAndTheStartGameWorkBeforeTheMainMenu) {
  const StartUpRun run = Run(kStartUpGameDir, kStartUpProgram, 900);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("enter IntroFlow"), std::string::npos) << run.errors;
  // The director hands the online pages' creators to the controller factory.
  EXPECT_NE(run.errors.find("online page controllers registered: OL_BaseController, OL_LobbyBodyController"), std::string::npos) << run.errors;
  // And the online race HUD's behaviours to the page factory, the online state behaviours to the
  // machines'.
  EXPECT_NE(run.errors.find("online race HUD behaviours registered: OL_FlagsBehaviour, OL_CheckpointBehaviour"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("online state behaviours registered: OL_HideDisconnectedPlayerBehaviour, "
                            "OL_StatsDownloadFromTUSBehaviour, OL_LeaderboardErrorContextStateBehaviour"),
            std::string::npos)
      << run.errors;
  const char* const order[] = {
      "start-up: pre-legals",
      "start-up step \"physics\" done",
      "start-up step \"database\" done",
      "start-up step \"database tables\" done",
      "start-up step \"AI drivers and difficulties\" done",
      "start-up: the game data is loaded",
      "start-up: the start-up loading is complete",
      "start-up: post-legals",
      "start-up: pre-intro",
      "video \"movies\\Intro.WMV\" opened: 180 frames",
      "video \"Intro\" plays",
      "video \"Intro\" ended",
      "start-up: post-intro",
      "enter MainMenu",
  };
  size_t at = 0;
  for (const char* marker : order) {
    SCOPED_TRACE(marker);
    const size_t found = run.errors.find(marker, at);
    ASSERT_NE(found, std::string::npos) << run.errors;
    at = found;
  }
  // Each phase runs once.
  for (const char* once : {"start-up: post-legals", "start-up: pre-intro", "start-up: post-intro"}) {
    EXPECT_EQ(run.errors.find(once), run.errors.rfind(once)) << once;
  }
}

// A fixed-step start takes the same frames every time: two runs log their flow alike.
TEST_F(StartUpFlowRun, TwoFixedStepStartsLogTheirFlowAlike) {
  const std::vector<std::string> markers = {"enter ", "start-up", "video "};
  const StartUpRun first = Run(kStartUpGameDir, kStartUpProgram, 700);
  const StartUpRun second = Run(kStartUpGameDir, kStartUpProgram, 700);
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  const std::vector<std::string> a = LinesWith(first.errors, markers);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, LinesWith(second.errors, markers));
}

}  // namespace startup_flow_run_tests

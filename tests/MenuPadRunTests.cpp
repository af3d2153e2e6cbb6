// The game program driven by the pad on its main menu, in official QA mode from a patch archive: the
// automations of tests/data/Automations press the pad's buttons as a player would, and the main
// menu page built from its descriptor answers them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <cinttypes>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <regex>
#include <set>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/core/ObjectId.h"
#include "tests/ProcessStop.h"

#if defined(ZEPH_GAME_DIR) && defined(ZEPH_AUTOMATIONS_DIR)

namespace menu_pad_run_tests {

namespace fs = std::filesystem;

const std::string kPadGameDir = ZEPH_GAME_DIR;
const std::string kPadBmlMake = ZEPH_BMLMAKE;
const std::string kPadMixPack = ZEPH_MIXPACK;
const std::string kPadAutomations = ZEPH_AUTOMATIONS_DIR;

// How long a run closed on a text may take to show it.
constexpr std::chrono::seconds kPadCloseLimit{240};
// How long a closed run may take to end before it is killed.
constexpr std::chrono::seconds kPadStopGrace{10};

struct PadRun {
  int exitCode = -1;
  std::string errors;
};

// Whether the file holds the text. Reads only what was added since `offset`, and the text's length
// less one byte before it, so that a text split across two reads is found too.
bool PadFileHolds(const std::string& file, const std::string& text, std::streamoff& offset) {
  std::ifstream in(file, std::ios::binary);
  const std::streamoff from = std::max<std::streamoff>(0, offset - static_cast<std::streamoff>(text.size()) + 1);
  if (!in.seekg(from)) return false;
  const std::string added{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  offset = from + static_cast<std::streamoff>(added.size());
  return added.find(text) != std::string::npos;
}

// Runs program with args from cwd, the environment plus env; standard error is kept.
// closeOnceSeen: when not empty, the program's window is closed (SIGTERM) as soon as its standard
// error holds that text, or after kPadCloseLimit whatever it holds.
PadRun PadRunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env, const std::string& cwd,
                     const std::string& errorsFile, const std::string& closeOnceSeen = "") {
  PadRun result;
  const pid_t child = ::fork();
  if (child < 0) return result;
  if (child == 0) {
    const int errors = ::open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_WRONLY);
    if (errors < 0 || ::dup2(errors, 2) < 0) ::_exit(127);
    if (null >= 0) ::dup2(null, 1);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  const auto started = std::chrono::steady_clock::now();
  std::streamoff seen = 0;
  for (pid_t running = child;;) {
    const pid_t ended = ::waitpid(running, &status, closeOnceSeen.empty() ? 0 : WNOHANG);
    if (ended == running) break;
    // A wait error leaves the child unknown: it is stopped, not left behind.
    if (ended != 0 || PadFileHolds(errorsFile, closeOnceSeen, seen) ||
        std::chrono::steady_clock::now() - started > kPadCloseLimit) {
      // The game acts on the signal at a frame start only, and may hold a close.
      status = processstop::StopProcess(running, kPadStopGrace);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  std::ifstream in(errorsFile);
  std::stringstream text;
  text << in.rdbuf();
  result.errors = text.str();
  return result;
}

class MenuPadRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeph_menu_pad_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    m_root = made;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  // A QA game folder (links to the built game, the QA marker in a patch archive) that plays the
  // automation file `automation` of the tests' data; answers the program's standard error.
  // appdata: the player's application-data folder (saves); empty: a new one for the run.
  PadRun PlayAutomation(const std::string& automation, int frames, const std::string& log,
                        const std::string& appdata = "") {
    const std::string run = automation + "-" + std::to_string(++m_runs);
    const std::string game = m_root + "/game-" + run;
    const std::string scratch = m_root + "/scratch-" + run;
    fs::create_directories(game + "/Debug/Automations");
    fs::create_directories(scratch + "/qa/Data");
    fs::create_directories(game + "/PATCH");
    for (const auto& entry : fs::directory_iterator(kPadGameDir)) {
      const std::string name = entry.path().filename().string();
      if (name != "zeph" && name != "PATCH" && name != "Debug") fs::create_symlink(entry.path(), game + "/" + name);
    }
    fs::copy_file(kPadGameDir + "/zeph", game + "/zeph");
    std::ofstream(scratch + "/qa/Data/OfficQA.qaf") << "[CONFIG]\nENABLE_FSM_AUTOMATION = true\n";
    PadRun step = PadRunProgram(kPadMixPack, {game + "/PATCH/Data.mix", scratch + "/qa"}, {}, scratch, scratch + "/mix.txt");
    EXPECT_EQ(step.exitCode, 0) << step.errors;
    step = PadRunProgram(kPadMixPack, {"--mixfiles", game + "/PATCH/mixfiles.lst", "Data.mix"}, {}, scratch, scratch + "/mix.txt");
    EXPECT_EQ(step.exitCode, 0) << step.errors;
    std::ofstream(scratch + "/AutomationDescriptorList.xml")
        << "<DescriptorList><Descriptor file=\"Debug\\Automations\\" << automation << ".xml\"/></DescriptorList>";
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {scratch + "/AutomationDescriptorList.xml", "AutomationDescriptorList"},
             {kPadAutomations + "/" + automation + ".xml", automation}}) {
      step = PadRunProgram(kPadBmlMake, {in, game + "/Debug/Automations/" + out + ".bml"}, {}, scratch, scratch + "/bml.txt");
      EXPECT_EQ(step.exitCode, 0) << step.errors;
    }
    if (m_prepareGame) m_prepareGame(game, scratch);
    std::ofstream(scratch + "/pad.txt") << m_padScript;
    const std::string saves = appdata.empty() ? scratch + "/appdata" : appdata;
    fs::create_directories(saves);
    return PadRunProgram(game + "/zeph", {"--frames", std::to_string(frames), "--fixed-step", "--input-script", scratch + "/pad.txt"},
                         {{"ZEPH_APPDATA", saves}, {"ZEPH_LOG", log}}, game, scratch + "/stderr.txt", m_closeOnceSeen);
  }

  std::string m_root;
  int m_runs = 0;
  // The pads of the run: what the program's input script connects.
  std::string m_padScript = "frame 1: connect pad0\n";
  // Adds to the run's game folder (game, scratch) before the program starts.
  std::function<void(const std::string&, const std::string&)> m_prepareGame;
  // When not empty, the run's window is closed once its standard error holds this text.
  std::string m_closeOnceSeen;
};

// The lines holding one of the texts, in order.
std::vector<std::string> LinesWith(const std::string& errors, const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& text : texts) {
      if (line.find(text) != std::string::npos) {
        out.push_back(line);
        break;
      }
    }
  }
  return out;
}

const char* const kPadLog = "/GAME/DIRECTOR,/FSM/Automation,/UI/Behaviour,/GAME/DIALOGS,/GAME/APP";

TEST_F(MenuPadRun, DownUpAndOkOnTheMainMenuStartTheQuickRace) {
  const PadRun run = PlayAutomation("MainMenuPad", 900, kPadLog);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("1 automations enabled"), std::string::npos) << run.errors;
  const size_t menu = run.errors.find("enter MainMenu");
  ASSERT_NE(menu, std::string::npos) << run.errors;
  // The OK on the focused "Play" button: its choice reaches the main menu's controller, which
  // leaves for the quick race; the director enters its game mode.
  const size_t choice = run.errors.find("EXIT_TO_QUICKRACE to the controller", menu);
  ASSERT_NE(choice, std::string::npos) << run.errors.substr(menu);
  EXPECT_EQ(run.errors.find("OPTIONS to the controller", menu), std::string::npos) << "only the focused choice";
  EXPECT_EQ(run.errors.find("QUIT to the controller", menu), std::string::npos);
  EXPECT_NE(run.errors.find("enter GameModeConf label \"QUICKRACE\"", choice), std::string::npos) << run.errors.substr(choice);

  // The same pad on the same frames: the same walk, line for line.
  const PadRun again = PlayAutomation("MainMenuPad", 900, kPadLog);
  const std::vector<std::string> walk = {"enter ", "to the controller", "label ", "automation"};
  EXPECT_EQ(LinesWith(again.errors, walk), LinesWith(run.errors, walk));
}

TEST_F(MenuPadRun, BackOnTheMainMenuAsksWhetherToQuit) {
  const PadRun run = PlayAutomation("MainMenuBack", 900, kPadLog);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t menu = run.errors.find("enter MainMenu");
  ASSERT_NE(menu, std::string::npos) << run.errors;
  const size_t back = run.errors.find("QUIT to the controller", menu);
  ASSERT_NE(back, std::string::npos) << run.errors.substr(menu);
  EXPECT_NE(run.errors.find("quit dialog \"QuitDialog\" open", back), std::string::npos) << run.errors.substr(back);
  EXPECT_EQ(run.errors.find("EXIT_TO_QUICKRACE to the controller", menu), std::string::npos);
}

// Each game mode's button of the main page, reached by the pad: the downs walk the focus to the
// championship's, the time attack's, the real events' and the split-screen quick race's button in
// turn, OK sends that button's choice only, and the director enters the mode's set-up on its first
// page; back from each the root page shows again, and BACK there quits the game.
TEST_F(MenuPadRun, ThePadReachesEveryGameModeFromItsButtonOnTheMainPage) {
  const PadRun run = PlayAutomation("ModesByPad", 3000, kPadLog + std::string(",/FSM/Menu/States"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("ended by quit, exit code 0"), std::string::npos) << run.errors;
  const size_t root = run.errors.find("MainMenu: state MainMenuRoot entered");
  ASSERT_NE(root, std::string::npos) << run.errors;
  struct Mode {
    const char* choice;  // the button's choice, as the page sends it
    const char* label;   // the director's entry label of the mode
    const char* page;    // the mode's first page
    const char* back;    // the page's own choice of its BACK; none on the pages without a view
  };
  const Mode modes[] = {
      {"EXIT_TO_CHAMPIONSHIP", "CHAMPIONSHIP", "ChampionshipGameModeConf: state ChampionshipSelection entered",
       "SELECTION_BACK to the controller"},
      {"EXIT_TO_TIME_ATTACK", "TIME_ATTACK", "TimeAttackGameModeConf: state TimeAttackSelection entered",
       "SELECTION_BACK to the controller"},
      {"EXIT_TO_REALEVENTS", "REALEVENTS", "RealEventsGameModeConf: state RealEventsSelection entered",
       "SELECTION_BACK to the controller"},
      {"EXIT_TO_SPLITSCREEN_QUICKRACE", "SPLITSCREEN_QUICKRACE", "SplitScreenQuickRaceGMConf: state SplitScreenSelection entered",
       "SELECTION_BACK to the controller"},
  };
  // The walk: from each root page one choice, the mode on its first page, the way back; no other
  // choice reaches a controller.
  std::vector<std::string> expected;
  for (const Mode& mode : modes) {
    expected.push_back("MainMenu: state MainMenuRoot entered");
    expected.push_back(std::string(mode.choice) + " to the controller");
    expected.push_back(std::string("enter GameModeConf label \"") + mode.label + "\"");
    expected.push_back(mode.page);
    if (mode.back != nullptr) expected.push_back(mode.back);
    expected.push_back("enter MainMenu label \"\"");
  }
  expected.insert(expected.end(), {"MainMenu: state MainMenuRoot entered", "QUIT to the controller",
                                   "quit dialog \"QuitDialog\" answered YES"});
  std::vector<std::string> texts;
  for (const Mode& mode : modes) texts.push_back(mode.page);
  texts.insert(texts.end(), {"MainMenu: state MainMenuRoot entered", " to the controller", "enter GameModeConf label ",
                             "enter MainMenu label ", "answered YES"});
  std::vector<std::string> walk;
  for (const std::string& line : LinesWith(run.errors.substr(run.errors.rfind('\n', root) + 1), texts)) {
    const size_t info = line.find("info: ");
    std::string shown = info != std::string::npos ? line.substr(info + 6) : line;
    // (The director's entries name their menu machines after the label.)
    const size_t menu = shown.find(" menu \"");
    if (shown.rfind("enter ", 0) == 0 && menu != std::string::npos) shown.resize(menu);
    walk.push_back(shown);
  }
  EXPECT_EQ(walk, expected) << run.errors.substr(root);
}

// Two downloadable-content packages in the game folder, one of them damaged (its identity file
// promises an archive of another size): the main menu mounts them before reading the saves, its
// report page lists the one that loaded and the refused one, and OK goes on to the root page. Without
// a package the menu goes straight on.
TEST_F(MenuPadRun, TheMainMenuMountsTheContentPackagesAndReportsTheDamagedOne) {
  m_prepareGame = [](const std::string& game, const std::string& scratch) {
    fs::create_directories(scratch + "/dlc/Content");
    std::ofstream(scratch + "/dlc/Content/DLC_CONFIG.XML") << "<?xml version=\"1.0\"?><Config></Config>";
    PadRun step = PadRunProgram(kPadBmlMake, {scratch + "/dlc/Content/DLC_CONFIG.XML", scratch + "/dlc/Content/DLC_CONFIG.bml"},
                                {}, scratch, scratch + "/bml.txt");
    EXPECT_EQ(step.exitCode, 0) << step.errors;
    fs::remove(scratch + "/dlc/Content/DLC_CONFIG.XML");
    const std::string bonus = game + "/DLC/BonusPack";
    fs::create_directories(bonus);
    step = PadRunProgram(kPadMixPack, {bonus + "/Content.mix", scratch + "/dlc"}, {}, scratch, scratch + "/mix.txt");
    EXPECT_EQ(step.exitCode, 0) << step.errors;
    std::ofstream(bonus + "/MIXFILES.LST") << "BONUS:\\Content.mix\r\n";
    std::ofstream(bonus + "/DLC_ID.QDL") << "<?xml version=\"1.0\"?><DLC><ID key=\"BONUS\"/><Name value=\"Bonus pack\"/>"
                                         << "<PackageFileInfo><File Name=\"Content.mix\" Size=\""
                                         << fs::file_size(bonus + "/Content.mix")
                                         << "\"/><File Name=\"MIXFILES.LST\"/></PackageFileInfo></DLC>";
    const std::string broken = game + "/DLC/BrokenPack";
    fs::create_directories(broken);
    fs::copy_file(bonus + "/Content.mix", broken + "/Content.mix");
    std::ofstream(broken + "/MIXFILES.LST") << "BROKEN:\\Content.mix\r\n";
    std::ofstream(broken + "/DLC_ID.QDL") << "<?xml version=\"1.0\"?><DLC><ID key=\"BROKEN\"/><Name value=\"Broken pack\"/>"
                                          << "<PackageFileInfo><File Name=\"Content.mix\" Size=\"7\"/>"
                                          << "<File Name=\"MIXFILES.LST\"/></PackageFileInfo></DLC>";
  };
  const char* const log = "/GAME/DIRECTOR,/FSM/Automation,/FSM/DLCLoading,/UI/SCREENS/DLC_RESULT,/GAME/APP,/DLC,/FSM/Menu/States";
  // The worker mounts on its own clock while fixed-step frames run unthrottled: the run goes on until
  // the root page is entered, however many frames the mount takes.
  m_closeOnceSeen = "state MainMenuRoot entered";
  const PadRun run = PlayAutomation("ContentReport", 1000000, log);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("2 downloadable-content folder(s) found"), std::string::npos) << run.errors;
  const size_t mounting = run.errors.find("MainMenuContent: mounting 2 content folder(s) on the resource worker");
  ASSERT_NE(mounting, std::string::npos) << run.errors;
  const size_t reported = run.errors.find("MainMenuContent: 2 package(s) reported, 2 name(s) kept: SHOW_RESULT", mounting);
  ASSERT_NE(reported, std::string::npos) << run.errors;
  const size_t page = run.errors.find("1 package(s) loaded, 1 damaged: DualRep", reported);
  ASSERT_NE(page, std::string::npos) << run.errors.substr(reported);
  // The report waits for OK; the saves are read after it.
  const size_t ok = run.errors.find("input \"ZL_BUTTON_OK\"", page);
  ASSERT_NE(ok, std::string::npos) << run.errors.substr(page);
  EXPECT_EQ(run.errors.substr(0, ok).find("MainMenuLoad"), std::string::npos) << run.errors.substr(0, ok);
  EXPECT_NE(run.errors.find("state MainMenuLoad entered", ok), std::string::npos) << run.errors.substr(ok);
  EXPECT_NE(run.errors.find("state MainMenuRoot entered", ok), std::string::npos) << run.errors.substr(ok);

  m_prepareGame = nullptr;
  m_closeOnceSeen.clear();
  const PadRun plain = PlayAutomation("ContentReport", 3000, log);
  EXPECT_EQ(plain.exitCode, 0) << plain.errors;
  EXPECT_NE(plain.errors.find("MainMenuContent: no content waiting to be mounted"), std::string::npos) << plain.errors;
  EXPECT_EQ(plain.errors.find("MainMenuContentReport"), std::string::npos) << plain.errors;
  EXPECT_NE(plain.errors.find("state MainMenuRoot entered"), std::string::npos) << plain.errors;
}

// The identifier of a name as the logs print it (upper or lower case hexadecimal).
std::string PadIdText(const char* name, bool upper) {
  char text[32];
  std::snprintf(text, sizeof text, upper ? "%016" PRIX64 : "%016" PRIx64, static_cast<uint64_t>(KIV::Hash64(name)));
  return text;
}

// The 16 hexadecimal digits after `prefix` in the first line that holds it; "" when none.
std::string PadIdAfter(const std::string& errors, const std::string& prefix, size_t from = 0) {
  const size_t at = errors.find(prefix, from);
  if (at == std::string::npos || at + prefix.size() + 16 > errors.size()) return "";
  std::string id = errors.substr(at + prefix.size(), 16);
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id;
}

const char* const kChoiceLog = "/GAME/DIRECTOR,/FSM/Automation,/UI/SCREENS,/GAME/MACRO_CONTROLLER/RACE,/GAME/RACE/SESSION,/UI/LIST";

// Only the pad: down and OK on the categories choose the second category (MX2, not the first
// category the quick race takes by default), down and OK on the official riders the second rider;
// the race the weekend then starts is built from those choices and ridden by the field.
TEST_F(MenuPadRun, ThePadChoosesTheCategoryAndTheRiderOfTheQuickRace) {
  const PadRun run = PlayAutomation("QuickRaceByPad", 6000, kChoiceLog);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // The title page's start button: the OK chose the pad.
  EXPECT_NE(run.errors.find("pad 0 chosen"), std::string::npos) << run.errors;
  // The pages' lists follow the pad: a down moves each list's focus to its second row, an OK selects
  // the focused row; the list events come in the order of the presses.
  EXPECT_EQ(LinesWith(run.errors, {"[/UI/LIST] info: "}),
            (std::vector<std::string>{"[/UI/LIST] info: list \"CategoryList\" ITEM_CHANGED 1",
                                      "[/UI/LIST] info: list \"CategoryList\" ITEM_SELECTED 1",
                                      "[/UI/LIST] info: list \"RiderModeList\" ITEM_SELECTED 0",
                                      "[/UI/LIST] info: list \"RiderList\" ITEM_CHANGED 1",
                                      "[/UI/LIST] info: list \"RiderList\" ITEM_SELECTED 1",
                                      "[/UI/LIST] info: list \"TrackList\" ITEM_SELECTED 0",
                                      "[/UI/LIST] info: list \"PreRaceOptionChanged\" ITEM_CHANGED 1"}))
      << run.errors;
  // The summary before the race: the down moved its focus to the second line, which the page keeps
  // and shows by restarting its view.
  const size_t summary = run.errors.find("pre-race summary: track ");
  ASSERT_NE(summary, std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("pre-race summary: line 1 focused (was 0), the view restarts", summary), std::string::npos)
      << run.errors.substr(summary);
  EXPECT_EQ(run.errors.find("pre-race summary: the view loads "), std::string::npos)
      << "an official rider's pictures are the game's files, not loaded directly";
  const std::string mx2 = PadIdText("MX2", true);
  const size_t category = run.errors.find("category " + PadIdText("MX2", false) + " chosen");
  ASSERT_NE(category, std::string::npos) << run.errors;
  // The rider page lists the chosen category's riders; the second row is chosen, not the roster's first.
  const size_t listed = run.errors.find("riders of category " + PadIdText("MX2", false) + " listed", category);
  ASSERT_NE(listed, std::string::npos) << run.errors.substr(category);
  std::smatch found;
  const std::string afterList = run.errors.substr(listed);
  ASSERT_TRUE(std::regex_search(afterList, found, std::regex("rider ([0-9a-f]{16}) chosen"))) << afterList;
  std::string chosen = found[1].str();
  for (char& c : chosen) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(chosen, PadIdText("PIL_22", true)) << "the second row, not the roster's first rider";
  const size_t riderLine = listed + static_cast<size_t>(found.position(0));
  EXPECT_NE(run.errors.find("weekend " + PadIdText("WE_SAMPLETRACK", false) + " chosen", riderLine), std::string::npos)
      << "the track page's OK chose the first track's weekend";

  // The race: its settings carry the chosen category and the chosen rider as the player's entry.
  const size_t settings = run.errors.find("the race's category ", riderLine);
  ASSERT_NE(settings, std::string::npos) << run.errors.substr(riderLine);
  EXPECT_EQ(PadIdAfter(run.errors, "the race's category ", riderLine), mx2);
  EXPECT_EQ(PadIdAfter(run.errors, "its first rider ", riderLine), chosen);
  EXPECT_EQ(PadIdAfter(run.errors, " on bike ", riderLine), PadIdText("VEH_KESTREL_450", true)) << "the rider's bike";
  // ... and the field rides it: laps on the line.
  EXPECT_NE(run.errors.find(": lap 1 in ", settings), std::string::npos) << run.errors.substr(settings);
}

// The rider mode page's second row: down and OK choose the player's own rider, the team page
// follows, and the race's player entry is the custom rider.
TEST_F(MenuPadRun, ThePadChoosesThePlayersOwnRiderOnTheRiderModePage) {
  const PadRun run = PlayAutomation("QuickRaceCustomRiderByPad", 6000, kChoiceLog + std::string(",/FSM/Menu/States"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t team = run.errors.find("state TeamSelection entered");
  ASSERT_NE(team, std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("state OfficialRiderSelection entered"), std::string::npos) << "not the official riders";
  const size_t settings = run.errors.find("the race's category ", team);
  ASSERT_NE(settings, std::string::npos) << run.errors.substr(team);
  EXPECT_EQ(PadIdAfter(run.errors, "its first rider ", team), PadIdText("CUSTOM_PILOT", true));
  // The summary before the race: the custom rider's pictures are the game's own, so the view is asked
  // to load them directly as textures, the rider's portrait first, then the bike's picture (which a
  // custom rider does not have).
  EXPECT_EQ(LinesWith(run.errors, {"[/UI/SCREENS/PRE_RACE] info: pre-race summary: the view loads "}),
            (std::vector<std::string>{"[/UI/SCREENS/PRE_RACE] info: pre-race summary: the view loads \"MyZE/Portraits/P01.dds\" as a texture",
                                      "[/UI/SCREENS/PRE_RACE] info: pre-race summary: the view loads \"\" as a texture"}))
      << run.errors;
  EXPECT_LT(run.errors.find("pre-race summary: the view loads "), run.errors.find("pre-race summary: track ", team))
      << "while the summary is filled";

  EXPECT_NE(run.errors.find(": lap 1 in ", settings), std::string::npos) << run.errors.substr(settings);
}

// The player's own rider looked at on his pages, then raced: his pages' change of looks has the
// graphic script build his preview rider for those looks; in the quick race, outside any career
// and so on no team, he wears the suit made for him, its nickname and number written in the small
// and the large face of his font.
TEST_F(MenuPadRun, ThePlayersOwnRiderIsPreviewedOnHisPagesAndWearsHisSuitInAQuickRace) {
  const std::string log = kChoiceLog + std::string(",/FSM/Menu/States,/Lua,/GAME/MODULES/RESOURCES3D/CUSTOMIZATION,"
                                                   "/ComposedTexture,/UI/FONTS,/GAME/MODULES/RESOURCES3D/GRAPHICS");
  const PadRun run = PlayAutomation("CustomRiderQuickRaceByPad", 6600, log);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t pages = run.errors.find("state MainMenuCustomRider entered");
  ASSERT_NE(pages, std::string::npos) << run.errors;
  const size_t saved = run.errors.find("state MainMenuCustomRiderSave entered", pages);
  ASSERT_NE(saved, std::string::npos) << run.errors.substr(pages);
  EXPECT_NE(run.errors.substr(pages, saved - pages).find("custom rider preview 1: "), std::string::npos)
      << run.errors.substr(pages);
  // The rider is built on the resource thread: he may be ready after the pages have gone.
  const size_t team = run.errors.find("state TeamSelection entered", saved);
  ASSERT_NE(team, std::string::npos) << run.errors.substr(saved);
  const std::string menus = run.errors.substr(pages, team - pages);
  EXPECT_NE(menus.find("[/Lua] info: custom rider preview: rider built for \"The Rookie\", number 7, colour "),
            std::string::npos)
      << menus;
  EXPECT_EQ(menus.find("rider not built"), std::string::npos) << menus;

  EXPECT_EQ(PadIdAfter(run.errors, "its first rider ", team), PadIdText("CUSTOM_PILOT", true));
  // His font's two faces: the small one for the nickname, the large one for the number.
  const size_t suit = run.errors.find("suit of \"The Rookie\": composed, working texture 1024, CompressedSuitTexture made", team);
  ASSERT_NE(suit, std::string::npos) << run.errors.substr(team);
  const std::string loading = run.errors.substr(team, suit - team);
  EXPECT_NE(loading.find("texture writer \"Data\\Graphic\\Customization\\NickWriter.xml\": font \"SerpentineSerifEF-BoldIta20\""),
            std::string::npos)
      << loading;
  EXPECT_NE(loading.find("texture writer \"Data\\Graphic\\Customization\\NumberWriter.xml\": font \"SerpentineSerifEF-BoldIta300\""),
            std::string::npos)
      << loading;
  size_t at = suit;
  for (const char* text : {"text written into 256x64: 10 of 10 character(s)",
                           "composed into 1024x1024: 4 of 4 layer(s) drawn over the base texture",
                           "1 of 1 texture(s) of his set worn", ": lap 1 in "}) {
    const size_t next = run.errors.find(text, at);
    ASSERT_NE(next, std::string::npos) << text << "\n" << run.errors.substr(at);
    at = next;
  }
}

// Y on the rider page shows the focused rider in the showroom: his own bike, its picture and maker;
// BACK comes back to the rider page on the rider shown, so the automation's down and Y on its next
// entry show the rider after him. On the team page the player's own rider is shown on the focused
// team's bike.
TEST_F(MenuPadRun, YShowsTheFocusedRiderOrTeamInTheShowroomAndBackReturnsToIt) {
  const std::string log = kChoiceLog + std::string(",/FSM/Menu/States,/GAME/MODULES/RESOURCES3D");
  const PadRun run = PlayAutomation("QuickRaceShowroomByPad", 1500, log);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string shownLine = "[/UI/SCREENS/SHOWROOM] info: showroom rider ";
  const std::vector<std::string> walk = LinesWith(run.errors, {"state OfficialRider", shownLine, "showroom bike "});
  const std::string states = "[/FSM/Menu/States] info: QuickRaceGameModeConf: state ";
  const std::string kestrel =
      "[/UI/SCREENS/SHOWROOM] info: showroom bike \"Kestrel 450\", picture \"Teams/KestrelMX2_TeamBike.dds\", maker logo "
      "\"Makers/Kestrel.dds\"";
  const std::vector<std::string> expected = {
      states + "OfficialRiderSelection entered",
      states + "OfficialRiderShowroom entered",
      shownLine + PadIdText("PIL_22", false) + " (official) on team " + PadIdText("TEAM_KESTREL_MX2", false),
      kestrel,
      states + "OfficialRiderSelection entered",
      states + "OfficialRiderShowroom entered",
      shownLine + PadIdText("PIL_23", false) + " (official) on team " + PadIdText("TEAM_KESTREL_MX2", false),
      kestrel,
      states + "OfficialRiderSelection entered"};
  ASSERT_GE(walk.size(), expected.size()) << run.errors;
  EXPECT_EQ(std::vector<std::string>(walk.begin(), walk.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected)
      << run.errors;
  // The right stick held in the showroom turns the bike: the camera's rotation grows, its zoom and
  // tilt stay where the page opened them.
  const size_t shown = run.errors.find(states + "OfficialRiderShowroom entered");
  ASSERT_NE(shown, std::string::npos);
  const size_t left = run.errors.find(states + "OfficialRiderSelection entered", shown);
  const std::string camera = "[/GAME/MODULES/RESOURCES3D] info: showroom camera: rotation ";
  float rotation = 0.0f, zoom = 0.0f, tilt = 0.0f;
  int moves = 0;
  for (size_t at = run.errors.find(camera, shown); at != std::string::npos && at < left;
       at = run.errors.find(camera, at + 1), ++moves) {
    ASSERT_EQ(std::sscanf(run.errors.c_str() + at + camera.size(), "%f, zoom %f, tilt %f", &rotation, &zoom, &tilt), 3);
  }
  EXPECT_GT(moves, 1) << run.errors.substr(shown, left - shown);
  EXPECT_GT(rotation, 1.0f);
  EXPECT_FLOAT_EQ(zoom, 15.0f);
  EXPECT_FLOAT_EQ(tilt, 8.0f);

  const PadRun team = PlayAutomation("QuickRaceTeamShowroomByPad", 1500, log);
  EXPECT_EQ(team.exitCode, 0) << team.errors;
  const size_t teamShown = team.errors.find(states + "TeamShowroom entered");
  ASSERT_NE(teamShown, std::string::npos) << team.errors;
  const std::string custom =
      shownLine + PadIdText("CUSTOM_PILOT", false) + " (custom) on team " + PadIdText("TEAM_VORTA_MX2", false);
  const size_t customLine = team.errors.find(custom, teamShown);
  ASSERT_NE(customLine, std::string::npos) << "the focused second team" << team.errors.substr(teamShown);
  EXPECT_NE(team.errors.find("showroom bike \"Vorta 450\", picture \"Teams/VortaMX2_TeamBike.dds\"", customLine),
            std::string::npos)
      << team.errors.substr(customLine);
  EXPECT_NE(team.errors.find(states + "TeamSelection entered", customLine), std::string::npos) << "BACK returns to the team page";
}

#if defined(ZEPH_BUILD_DIR)
// The riders of a race's "final result" lines, in the order of their places.
std::vector<std::string> PadFinalOrder(const std::string& errors) {
  std::vector<std::pair<int, std::string>> placed;
  std::istringstream lines(errors);
  const std::string prefix = "[/GAME/MACRO_CONTROLLER/RACE] info: final result: rider ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    char rider[32] = {};
    int place = -1;
    if (std::sscanf(line.c_str() + prefix.size(), "%16s place %d", rider, &place) == 2) placed.emplace_back(place, rider);
  }
  std::sort(placed.begin(), placed.end());
  std::vector<std::string> order;
  for (const auto& [place, rider] : placed) order.push_back(rider);
  return order;
}

// A weekend left after its first race is offered by the next run of the game, which loads it and
// goes on to its second race.
TEST_F(MenuPadRun, TheNextRunOffersTheSavedWeekendAndLoadsIt) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "whole races run in the normal build only";
#endif
  const std::string appdata = m_root + "/player";
  const std::string log = "/GAME/DIRECTOR,/FSM/Menu/States,/GAME/MACRO_CONTROLLER/RACE,/GAME/RACE/SESSION,/SaveSystem";
  const PadRun first = PlayAutomation("QuickRaceSavedWeekend", 60000, log, appdata);
  EXPECT_EQ(first.exitCode, 0) << first.errors;
  EXPECT_NE(first.errors.find("ended by quit"), std::string::npos) << first.errors;
  // No saved weekend yet: the selection pages, one race of the field, then the weekend is left.
  EXPECT_EQ(first.errors.find("state NewOrLoadWeekend entered"), std::string::npos) << first.errors;
  const size_t next = first.errors.find("state NextSession entered");
  ASSERT_NE(next, std::string::npos) << first.errors;
  EXPECT_EQ(PadFinalOrder(first.errors).size(), 22u) << first.errors;

  const PadRun second = PlayAutomation("QuickRaceSavedWeekend", 60000, log, appdata);
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_NE(second.errors.find("ended by quit"), std::string::npos) << second.errors;
  // The weekend is offered on its page and the pad's OK loads it: no new one is chosen.
  const size_t offered = second.errors.find("state NewOrLoadWeekend entered");
  ASSERT_NE(offered, std::string::npos) << second.errors;
  EXPECT_NE(second.errors.find("state LoadSavedWeekend entered", offered), std::string::npos) << second.errors;
  EXPECT_EQ(second.errors.find("state QuickRaceSelection entered"), std::string::npos) << second.errors;
  // The weekend read back goes on to its next session: the second race is loaded.
  const size_t loaded = second.errors.find("the save state", second.errors.find("state LoadSavedWeekend entered", offered));
  ASSERT_NE(loaded, std::string::npos) << second.errors;
  EXPECT_EQ(second.errors.compare(second.errors.find("ends: ", loaded), 16, "ends: PROCEED_MC"), 0) << second.errors.substr(loaded);
  EXPECT_NE(second.errors.find("enter Race label \"RACE_SESSION\"", loaded), std::string::npos) << second.errors.substr(loaded);
  // ... with the whole field on the line: every rider rides his laps to the flag.
  const size_t settings = second.errors.find("the race's settings: ", loaded);
  ASSERT_NE(settings, std::string::npos) << second.errors.substr(loaded);
  EXPECT_EQ(second.errors.compare(second.errors.find(", ", settings), 15, ", 22 rider(s), "), 0)
      << second.errors.substr(settings, 200);
  EXPECT_NE(second.errors.find(": lap 1 in ", settings), std::string::npos) << second.errors.substr(settings);
  EXPECT_NE(second.errors.find("22 of 22 rider(s) finished", settings), std::string::npos) << second.errors.substr(settings);
  EXPECT_EQ(PadFinalOrder(second.errors).size(), 22u) << second.errors.substr(settings);
}
#endif

// The main menu's "Options": the hub opens over the menu's background, OK opens the race page on the
// quick race's rules (full length, difficulty 1), a left press moves the race length one row, two
// downs and right the riders' difficulty, and BACK leaves: the change is saved (the save's dialog
// shows) before the hub shows again.
TEST_F(MenuPadRun, ThePadOpensTheOptionsAndChangesTheRaceLength) {
  const PadRun run = PlayAutomation("OptionsByPad", 1300, kPadLog + std::string(",/FSM/Menu/States,/UI/LIST,/GAME/DIALOGS"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t root = run.errors.find("state MainMenuRoot entered");
  ASSERT_NE(root, std::string::npos) << run.errors;
  std::vector<std::string> walk;
  for (const std::string& line : LinesWith(run.errors.substr(root), {"state ", "ITEM_CHANGED", "to the controller", "dialogsave"})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
    if (walk.size() == 11) break;
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"state MainMenuRoot entered", "OPTIONS to the controller",
                                            "MainMenu: state MainMenuOptions entered", "RACE_OPTIONS to the controller",
                                            "MainMenu: state MainMenuRaceOptions entered",
                                            "list \"RaceLenghtValueChanged\" ITEM_CHANGED 1",
                                            "list \"AiDifficultyValueChanged\" ITEM_CHANGED 2", "BACK_PRESSED to the controller",
                                            "MainMenu: state MainMenuOptionsSave entered",
                                            "Menu\\dialogsave.kzf open for the type \"generic\": 0 choices, focus on 0",
                                            "Menu\\dialogsave.kzf closes without a choice"}))
      << run.errors.substr(root);
  const size_t saved = run.errors.find("state MainMenuOptionsSave entered", root);
  EXPECT_NE(run.errors.find("state MainMenuOptions entered", saved), std::string::npos) << "the hub shows again";
  EXPECT_EQ(run.errors.find("EXIT_TO_QUICKRACE to the controller", root), std::string::npos);
}

// The options' "Bike set-up": the hub shows beside the rider's bike, three presses down and OK open
// the gears, a right press moves the front suspension one step and OK applies the set-up: the
// hub shows again and puts the focus back on the gears.
TEST_F(MenuPadRun, ThePadChangesTheBikeSetUpFromTheOptions) {
  const PadRun run = PlayAutomation("BikeSettingsByPad", 1500,
                                    kPadLog + std::string(",/FSM/Menu/States,/UI/LIST,/UI/SCREENS/BIKE_SETTINGS"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t hub = run.errors.find("state MainMenuBikeSettings entered");
  ASSERT_NE(hub, std::string::npos) << run.errors;
  std::vector<std::string> walk;
  for (const std::string& line : LinesWith(run.errors.substr(hub), {"state ", "ITEM_SELECTED", "\"FrontSuspension\" ITEM_CHANGED", "/UI/SCREENS/BIKE_SETTINGS]"})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
    if (walk.size() == 9) break;
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"state MainMenuBikeSettings entered",
                                            "list \"BikeSettingsButtons\" ITEM_SELECTED 3",
                                            "category \"Gears\" chosen",
                                            "MainMenu: state MainMenuBikeComponents entered",
                                            "list \"FrontSuspension\" ITEM_CHANGED 6",
                                            "\"FrontSuspension\" set to 6",
                                            "the set-up of 4 setting(s) applied",
                                            "MainMenu: state MainMenuBikeSettings entered",
                                            "the hub shows category 3 again"}))
      << run.errors.substr(hub);
}

// A set-up changed in the options is the one the race's bike rides: the gears' page moves the front
// suspension a step and applies it, the quick race chosen next puts that position into the player's
// pit box (the other settings as the menus left them), and the field rides the race: the run lasts
// until the leader has ended his first lap in any draw of the race (at 6000 frames some draws had
// none yet).
TEST_F(MenuPadRun, TheBikeSetUpAppliedInTheOptionsIsTheOneThePlayersBikeRaces) {
  const PadRun run = PlayAutomation("BikeSetupIntoRace", 7200,
                                    kChoiceLog + std::string(",/FSM/Menu/States,/UI/SCREENS/BIKE_SETTINGS"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  std::smatch found;
  ASSERT_TRUE(std::regex_search(run.errors, found, std::regex("\"FrontSuspension\" set to ([0-9]+)"))) << run.errors;
  const std::string chosen = found[1].str();
  const size_t applied = run.errors.find("setting(s) applied", static_cast<size_t>(found.position(0)));
  ASSERT_NE(applied, std::string::npos) << run.errors;
  const size_t settings = run.errors.find("the race's category ", applied);
  ASSERT_NE(settings, std::string::npos) << "the quick race follows the set-up" << run.errors.substr(applied);
  const size_t box = run.errors.find("player 0's bike starts with ", settings);
  ASSERT_NE(box, std::string::npos) << run.errors.substr(settings);
  const std::string line = run.errors.substr(box, run.errors.find('\n', box) - box);
  EXPECT_NE((line + " ").find(PadIdText("FrontSuspension", true) + "=" + chosen + " "), std::string::npos)
      << "the front suspension at " << chosen << ": " << line;
  EXPECT_NE(run.errors.find(": lap 1 in ", box), std::string::npos) << run.errors.substr(box);
}

// The options' "Credits": the rows read from the shipped file scroll by, a row at a time, shown in
// the page's labels in their colours, until BACK brings the options back.
TEST_F(MenuPadRun, TheCreditsScrollFromTheOptionsUntilBack) {
  const PadRun run =
      PlayAutomation("CreditsByPad", 1800, kPadLog + std::string(",/FSM/Menu/States,/GAME/SCREENS/CREDITS,/UI/WIDGETS/BITMAP"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t credits = run.errors.find("state MainMenuCredits entered");
  ASSERT_NE(credits, std::string::npos) << run.errors;
  const size_t read = run.errors.find("credit row(s) read", credits);
  ASSERT_NE(read, std::string::npos) << run.errors.substr(credits);
  EXPECT_EQ(run.errors.find("0 credit row(s) read", credits), std::string::npos) << "the shipped rows";
  // At 0.8 s a row the window moves on several times before BACK, one row each time.
  const std::vector<std::string> moves = LinesWith(run.errors.substr(read), {"the window shows 25 row(s) from row"});
  ASSERT_GE(moves.size(), 3u) << run.errors.substr(credits);
  EXPECT_NE(moves[0].find("from row -18"), std::string::npos) << moves[0];
  EXPECT_NE(moves[1].find("from row -17"), std::string::npos) << moves[1];
  // The page's labels show each window: from row -18 the first seven rows, headings and names in
  // their named colours.
  const std::vector<std::string> shown = LinesWith(run.errors.substr(read), {"row(s) shown"});
  ASSERT_GE(shown.size(), 2u) << run.errors.substr(credits);
  EXPECT_NE(shown[0].find("7 row(s) shown, 7 in a named colour"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("8 row(s) shown, 8 in a named colour"), std::string::npos) << shown[1];
  // The programmer rows bring their photo in and take it out as they pass the middle of the page.
  const std::vector<std::string> photos = LinesWith(run.errors.substr(read), {"the photo"});
  EXPECT_EQ(photos.size(), 2u) << run.errors.substr(credits);
  if (photos.size() == 2) {
    EXPECT_NE(photos[0].find("the photo \"Credits/Team_01.dds\" comes in at \"IMG_photo\""), std::string::npos) << photos[0];
    EXPECT_NE(photos[1].find("the photo at \"IMG_photo\" goes out"), std::string::npos) << photos[1];
    // The photo is the credits set's own picture, not the placeholder of a texture nobody loaded.
    const size_t in = run.errors.find("comes in at \"IMG_photo\"", read);
    const size_t drawn = run.errors.find("\"IMG_photo\" draws the picture", in);
    ASSERT_NE(drawn, std::string::npos) << run.errors.substr(in);
    const std::string line = run.errors.substr(drawn, run.errors.find('\n', drawn) - drawn);
    EXPECT_NE(line.find("draws the picture " + PadIdText("Credits/Team_01.dds", false)), std::string::npos) << line;
    EXPECT_EQ(line.find("placeholder"), std::string::npos) << line;
  }
  const size_t back = run.errors.find("state MainMenuOptions entered", read);
  EXPECT_NE(back, std::string::npos) << "BACK shows the options again";
}

// The player's pages by the pad: Y on the main menu opens the statistics table and BACK closes it;
// on the bike set-up hub X opens the saved set-ups to save into, Y those to load (both over the
// profile's empty slots) and START the repair, which finds no damage in the menus and goes straight
// back; each page leaves for the hub again.
TEST_F(MenuPadRun, ThePadOpensTheStatisticsTheSavedSetUpsAndTheRepairAndComesBack) {
  const PadRun run = PlayAutomation("PlayerPagesByPad", 4000,
                                    kPadLog + std::string(",/FSM/Menu/States,/UI/SCREENS/BIKE_SETTINGS,/UI/SCREENS/MY_STATS"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  size_t root = run.errors.find("state MainMenuRoot entered");
  ASSERT_NE(root, std::string::npos) << run.errors;
  root = run.errors.rfind('\n', root) + 1;
  std::vector<std::string> walk;
  for (const std::string& line :
       LinesWith(run.errors.substr(root), {"state ", "/UI/SCREENS/MY_STATS]", "/UI/SCREENS/BIKE_SETTINGS]"})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
  }
  // A new profile keeps a row per sample track in each of its seven track sections.
  const std::vector<std::string> expected{"MainMenu: state MainMenuRoot entered",
                                          "MainMenu: state MainMenuStats entered",
                                          "67 statistics row(s) built",
                                          "MainMenu: state MainMenuRoot entered",
                                          "MainMenu: state MainMenuOptions entered",
                                          "MainMenu: state MainMenuBikeSettings entered",
                                          "MainMenu: state MainMenuBikeSaveSlots entered",
                                          "the saved set-ups open to save: 0 of 10 slot(s) used",
                                          "MainMenu: state MainMenuBikeSettings entered",
                                          "MainMenu: state MainMenuBikeLoadSlots entered",
                                          "the saved set-ups open to load: 0 of 10 slot(s) used",
                                          "MainMenu: state MainMenuBikeSettings entered",
                                          "MainMenu: state MainMenuBikeRepair entered",
                                          "the bike has no damage to repair",
                                          "MainMenu: state MainMenuBikeSettings entered",
                                          "MainMenu: state MainMenuOptions entered"};
  ASSERT_GE(walk.size(), expected.size()) << run.errors.substr(root);
  walk.resize(expected.size());
  EXPECT_EQ(walk, expected) << run.errors.substr(root);
}

// The main menu's own pages by pad: X opens the official modes' menu, whose buttons name a mode
// each, and BACK leaves it; the statistics' X opens the player's own rider (his summary and its 3D
// preview), whose BACK saves the progression before the statistics show again; on the rider again
// OK asks for his name in the text dialog.
TEST_F(MenuPadRun, ThePadOpensTheOfficialModesAndThePlayersOwnRiderAndComesBack) {
  const PadRun run = PlayAutomation("PlayerRiderAndModesByPad", 2000,
                                    kPadLog + std::string(",/FSM/Menu/States,/UI/SCREENS/OFFICIAL_MODES,"
                                                          "/UI/SCREENS/CUSTOM_RIDER,/UI/SCREENS/RIDER_EDIT"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  size_t root = run.errors.find("state MainMenuRoot entered");
  ASSERT_NE(root, std::string::npos) << run.errors;
  root = run.errors.rfind('\n', root) + 1;
  std::vector<std::string> walk;
  for (const std::string& line : LinesWith(run.errors.substr(root), {"state ", "/UI/SCREENS/", "virtualkeyboard.kzf open",
                                                                      "dialogsave.kzf open"})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
  }
  const std::string preview = "custom rider preview 1: helmet ";
  const std::vector<std::string> expected{"MainMenu: state MainMenuRoot entered",
                                          "MainMenu: state MainMenuOfficialModes entered",
                                          "official modes menu: 3 of 3 button(s) name a game mode",
                                          "MainMenu: state MainMenuRoot entered",
                                          "MainMenu: state MainMenuStats entered",
                                          "MainMenu: state MainMenuCustomRider entered",
                                          preview,
                                          "MainMenu: state MainMenuCustomRiderSave entered",
                                          "Menu\\dialogsave.kzf open for the type \"generic\": 0 choices, focus on 0",
                                          "MainMenu: state MainMenuStats entered",
                                          "MainMenu: state MainMenuCustomRider entered",
                                          preview,
                                          "Menu\\virtualkeyboard.kzf open for the type \"keyboard\": 2 choices, focus on 1"};
  ASSERT_GE(walk.size(), expected.size()) << run.errors.substr(root);
  walk.resize(expected.size());
  // The preview names the profile's helmet and number, whatever they are.
  for (std::string& line : walk) {
    if (line.rfind(preview, 0) == 0 && line.find(", number ") != std::string::npos) line = preview;
  }
  EXPECT_EQ(walk, expected) << run.errors.substr(root);
  // The rider's names were not changed: the dialog was not answered.
  EXPECT_EQ(run.errors.find("custom rider's "), std::string::npos) << run.errors.substr(root);
}

// The name dialog answers the pad: its back button gives the dialog up at the first press (the
// name stays), so does B; then the pad types a name on the keyboard's keys (its focus moved over
// them by the d-pad, A typing the focused key, Y taking one back) and start enters it.
TEST_F(MenuPadRun, ThePadGivesUpTheNameDialogAtOnceAndTypesANameOnTheKeys) {
  m_closeOnceSeen = "state MainMenuCustomRiderSave entered";
  const PadRun run = PlayAutomation("CustomRiderNameByPad", 3000,
                                    kPadLog + std::string(",/FSM/Menu/States,/UI/SCREENS/RIDER_EDIT,/GAME/DIALOGS/VIEWS"));
  const size_t rider = run.errors.find("state MainMenuCustomRider entered");
  ASSERT_NE(rider, std::string::npos) << run.errors;
  std::vector<std::string> walk;
  for (const std::string& line : LinesWith(run.errors.substr(rider), {"state ", "virtualkeyboard.kzf", "custom rider's "})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
    // The run is closed once the save's state is seen; what the menu does after it is not this walk's.
    if (walk.back() == "MainMenu: state MainMenuCustomRiderSave entered") break;
  }
  const std::string open = "Menu\\virtualkeyboard.kzf open for the type \"keyboard\": 2 choices, focus on 1";
  const std::vector<std::string> expected{"state MainMenuCustomRider entered",
                                          open,
                                          // The back button gives up: the name is not edited.
                                          "Menu\\virtualkeyboard.kzf closes with choice 1",
                                          open,
                                          // So does B.
                                          "Menu\\virtualkeyboard.kzf closes without a choice",
                                          open,
                                          // The name typed on the keys, entered with start.
                                          "Menu\\virtualkeyboard.kzf closes without a choice",
                                          "custom rider's name edited: \"ACE\"",
                                          "MainMenu: state MainMenuCustomRiderSave entered"};
  EXPECT_EQ(walk, expected) << run.errors.substr(rider);
}

// The lines of the options pages ("/UI/OPTIONS") after `from`, without their log prefix.
std::vector<std::string> PadOptionLines(const std::string& errors, size_t from) {
  std::vector<std::string> out;
  for (const std::string& line : LinesWith(errors.substr(from), {"[/UI/OPTIONS] info: ", "state MainMenu"})) {
    const size_t info = line.find("info: ");
    out.push_back(info != std::string::npos ? line.substr(info + 6) : line);
  }
  return out;
}

// The saved "options read back" line of a run (what the start found in the game progression).
std::string PadOptionsReadBack(const std::string& errors) {
  const size_t at = errors.find("options read back: ");
  if (at == std::string::npos) return "";
  return errors.substr(at, errors.find('\n', at) - at);
}

// Options changed by the pad on three pages (audio, brightness, camera), each kept with OK, then the
// hub's BACK; the next start of the game reads them back from the saved progression, and the pages
// open on them.
TEST_F(MenuPadRun, OptionsChangedOnThreePagesAreSavedAndReadBackAtTheNextStart) {
  const std::string appdata = m_root + "/player";
  const std::string log = kPadLog + std::string(",/FSM/Menu/States,/UI/OPTIONS,/GAME/MODULES/MAIN_MENU");
  const PadRun first = PlayAutomation("OptionsThreePages", 2400, log, appdata);
  EXPECT_EQ(first.exitCode, 0) << first.errors;
  EXPECT_EQ(PadOptionsReadBack(first.errors),
            "options read back: race length 1.00, AI difficulty 1, rewinds 6, tyre wear off, disciplinary flags off, "
            "volumes 80 80 80 70 60 70 90, brightness 1.0, camera distance 0.50")
      << first.errors;
  const size_t root = first.errors.find("state MainMenuRoot entered");
  ASSERT_NE(root, std::string::npos) << first.errors;
  EXPECT_EQ(PadOptionLines(first.errors, root),
            (std::vector<std::string>{"state MainMenuRoot entered", "MainMenu: state MainMenuOptions entered",
                                      "MainMenu: state MainMenuAudioOptions entered",
                                      "the audio page opens on the volumes 80 80 80 70 60 70 90",
                                      "volume ENGINE_VOLUME set to 90", "volume ENGINE_VOLUME set to 100",
                                      "volume MENU_MUSIC_VOLUME set to 60", "MainMenu: state MainMenuOptionsSave entered",
                                      "MainMenu: state MainMenuOptions entered", "MainMenu: state MainMenuGammaOptions entered",
                                      "the brightness page opens at 1.0", "brightness set to 6.0", "brightness set to 11.0",
                                      "brightness set to 16.0", "MainMenu: state MainMenuOptionsSave entered",
                                      "MainMenu: state MainMenuOptions entered", "MainMenu: state MainMenuCameraOptions entered",
                                      "the camera page opens at 0.50", "camera distance set to 0.40",
                                      "camera distance set to 0.30", "MainMenu: state MainMenuOptionsSave entered",
                                      "MainMenu: state MainMenuOptions entered", "MainMenu: state MainMenuRoot entered"}))
      << first.errors.substr(root);
  // The saves went to the player's folder.
  bool saved = false;
  for (const auto& entry : fs::recursive_directory_iterator(appdata)) {
    saved = saved || (entry.is_regular_file() && entry.path().filename() == "GameProgression" && entry.file_size() > 0);
  }
  ASSERT_TRUE(saved) << "no game progression saved in " << appdata;

  // The next start: the saved options come back before the menu, and the pages open on them.
  const PadRun second = PlayAutomation("OptionsReadBack", 1800, log, appdata);
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_EQ(PadOptionsReadBack(second.errors),
            "options read back: race length 1.00, AI difficulty 1, rewinds 6, tyre wear off, disciplinary flags off, "
            "volumes 100 80 80 60 60 70 90, brightness 16.0, camera distance 0.30")
      << second.errors;
  const size_t again = second.errors.find("state MainMenuRoot entered");
  ASSERT_NE(again, std::string::npos) << second.errors;
  EXPECT_EQ(PadOptionLines(second.errors, again),
            (std::vector<std::string>{"state MainMenuRoot entered", "MainMenu: state MainMenuOptions entered",
                                      "MainMenu: state MainMenuAudioOptions entered",
                                      "the audio page opens on the volumes 100 80 80 60 60 70 90",
                                      "volume ENGINE_VOLUME set to 90", "MainMenu: state MainMenuOptionsSave entered",
                                      "MainMenu: state MainMenuOptions entered", "MainMenu: state MainMenuCameraOptions entered",
                                      "the camera page opens at 0.30", "MainMenu: state MainMenuOptions entered"}))
      << second.errors.substr(again);
}

// The hub's realism and riding helps entries: each opens its page; the realism page left untouched
// goes straight back, the riding helps page (opening on the player's brake help, on) keeps a moved
// help with OK (the save's dialog shows).
TEST_F(MenuPadRun, TheHubOpensTheRealismAndRidingHelpsPages) {
  const PadRun run = PlayAutomation("OptionsRealismRidingHelps", 1500,
                                    kPadLog + std::string(",/FSM/Menu/States,/UI/LIST,/GAME/DIALOGS"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t hub = run.errors.find("state MainMenuOptions entered");
  ASSERT_NE(hub, std::string::npos) << run.errors;
  std::vector<std::string> walk;
  for (const std::string& line :
       LinesWith(run.errors.substr(hub), {"state ", "ITEM_CHANGED", "to the controller", "dialogsave.kzf open"})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"state MainMenuOptions entered", "REALISM_OPTIONS to the controller",
                                            "MainMenu: state MainMenuRealismOptions entered", "BACK_PRESSED to the controller",
                                            "MainMenu: state MainMenuOptions entered", "RIDING_HELPS_OPTIONS to the controller",
                                            "MainMenu: state MainMenuRidingHelpsOptions entered",
                                            "list \"RidingHelpsOptFocusChanged\" ITEM_CHANGED 1",
                                            "list \"RidingHelpsOptFocusChanged\" ITEM_CHANGED 2",
                                            "list \"BrakesHelp\" ITEM_CHANGED 0", "OK_PRESSED to the controller",
                                            "MainMenu: state MainMenuOptionsSave entered",
                                            "Menu\\dialogsave.kzf open for the type \"generic\": 0 choices, focus on 0",
                                            "MainMenu: state MainMenuOptions entered"}))
      << run.errors.substr(hub);
}

// The set-up lines of a run after its first bike set-up hub: states, the set-up page's lines and the
// dialogs opened, without their log prefix.
std::vector<std::string> PadBikeSetupLines(const std::string& errors) {
  std::vector<std::string> out;
  const size_t hub = errors.find("state MainMenuBikeSettings entered");
  if (hub == std::string::npos) return out;
  for (const std::string& line : LinesWith(errors.substr(errors.rfind('\n', hub) + 1),
                                           {"state MainMenuBike", "/UI/SCREENS/BIKE_SETTINGS]", ".kzf open for"})) {
    const size_t info = line.find("info: ");
    out.push_back(info != std::string::npos ? line.substr(info + 6) : line);
  }
  return out;
}

// The lines of the controls pages ("/UI/OPTIONS/CONTROLS") and of the controller page after `from`,
// with the states of the main menu and the questions asked, without their log prefix.
std::vector<std::string> PadControlsLines(const std::string& errors, size_t from) {
  std::vector<std::string> out;
  for (const std::string& line : LinesWith(errors.substr(from), {"[/UI/OPTIONS/CONTROLS] info: ", "state MainMenu",
                                                                 "the device ", "the controller page ",
                                                                 "the controller view shows", "the controller view's row",
                                                                 "the controller view's reset",
                                                                 "the controller view's device selector",
                                                                 "a new device is announced",
                                                                 "the controller page's buttons",
                                                                 "now takes the input", "swap their inputs",
                                                                 "open for the type \"generic\": 2"})) {
    const size_t info = line.find("info: ");
    out.push_back(info != std::string::npos ? line.substr(info + 6) : line);
  }
  return out;
}

// Each of `texts` found in `log` after the one before.
void ExpectInLogOrder(const std::string& log, const std::vector<const char*>& texts) {
  size_t at = 0;
  for (const char* text : texts) {
    const size_t found = log.find(text, at);
    ASSERT_NE(found, std::string::npos) << "\"" << text << "\" after " << at << "\n" << log.substr(at);
    at = found + std::strlen(text);
  }
}

// The championship's saves by the pad: the saved season's page, the slot page listing the slots
// (what each holds), a slot taken over the season it holds after its question, a season loaded
// from the page; then a damaged slot, which cannot be loaded, is taken for a new season: the
// damaged save's question and the delete's confirmation delete that slot alone (with the slots'
// main container when that is the damaged file), and the season is saved in it.
TEST_F(MenuPadRun, TheChampionshipsSlotsAreListedOverwrittenLoadedAndADamagedOneReplacedAlone) {
  const std::string appdata = m_root + "/player";
  const std::string log = "/GAME/MODES/CHAMPIONSHIP,/FSM/Menu/States,/SaveSystem,/UI/SCREENS/SAVES,/GAME/DIALOGS";
  const std::string slots = appdata + "/Corvane/Trelmo/Saves/Championship";
  m_closeOnceSeen = "to the race of weekend 0";
  const PadRun walk = PlayAutomation("ChampionshipSaves", 20000, log, appdata);
  EXPECT_EQ(walk.exitCode, 0) << walk.errors;
  ExpectInLogOrder(
      walk.errors,
      {// The first season goes to the first slot: no slot holds one yet.
       "the saved championship: none in progress", "SaveStartedChampionship entered", "the season's save slot: 0",
       "ends: PROCEED_MC", "MainMenuRoot entered",
       // The saved season's page tells what its save holds; X starts a new season in the second slot.
       "NewOrLoadChampionship entered", "save header panel: Championship, rider ", ", track Aldoria Hills, session Race 1",
       "ChampionshipSelection entered", "save slot page opened",
       "save slot page: 3 row(s): Slot 1: ", ", weekend 1 of 2; Slot 2: empty; Slot 3: empty", "row 1 chosen",
       "the season's save slot: 1", "ends: PROCEED_MC", "MainMenuRoot entered",
       // The third season over the first slot's: OK asks, OK again takes it.
       "NewOrLoadChampionship entered", "save slot page: 3 row(s): Slot 1: saved season; Slot 2: ",
       ", weekend 1 of 2; Slot 3: empty", "row 0 holds a save, OK again overwrites it", "row 0 chosen",
       "the season's save slot: 0", "ends: PROCEED_MC", "MainMenuRoot entered",
       // OK on the saved season's page loads: the second slot's season, to its race.
       "NewOrLoadChampionship entered", "LoadSavedChampionship entered",
       "save slot page: 3 row(s): Slot 1: ", ", weekend 1 of 2; Slot 2: saved season; Slot 3: empty", "row 1 chosen",
       "ends: PROCEED_MC", "the header describes the season loaded from slot 2: weekend 1 of 2",
       "to the race of weekend 0"});
  EXPECT_EQ(walk.errors.find("ChampionshipSelection entered", walk.errors.rfind("NewOrLoadChampionship entered")),
            std::string::npos)
      << "the load starts no new season";
  ASSERT_TRUE(fs::exists(slots + "/0") && fs::exists(slots + "/1")) << slots;
  EXPECT_FALSE(fs::exists(slots + "/2"));
  // The first slot was written again, after the second.
  EXPECT_GE(fs::last_write_time(slots + "/0"), fs::last_write_time(slots + "/1"));

  // A file cut in half, as a save the machine stopped in: the first slot's, then the slots' shared
  // main container. The load page lists the damaged slot(s) and cannot load them; a new season
  // saved in the first slot asks first, then deletes that slot (and a damaged main container) only,
  // and saves.
  struct Case {
    const char* name;
    const char* cut;
    const char* listed;
    const char* deleted;  // the main container's line, or null when it stays
  };
  const Case cases[] = {
      {"the first slot cut", "/0", "save slot page: 3 row(s): Damaged save; Slot 2: saved season; Slot 3: empty", nullptr},
      {"the main container cut", "/Main", "save slot page: 3 row(s): Damaged save; Damaged save; Slot 3: empty",
       "Saves\\Championship\\Main: deleted with slot 0, as it is damaged"},
  };
  m_closeOnceSeen.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string kept;
    {
      std::ifstream in(slots + "/1", std::ios::binary);
      kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::resize_file(slots + c.cut, fs::file_size(slots + c.cut) / 2);
    const PadRun damaged = PlayAutomation("ChampionshipDamagedSave", 8000, log, appdata);
    EXPECT_EQ(damaged.exitCode, 0) << damaged.errors;
    const std::string named = std::string("Saves\\Championship") + (c.deleted == nullptr ? "\\0" : "\\Main") + ": damaged save: ";
    std::vector<const char*> seen;
    if (c.deleted == nullptr) {
      seen = {"LoadSavedChampionship entered", named.c_str(), c.listed, "row 0 cannot be chosen", "save slot page: left",
              "ends: BACK_MC", "NewOrLoadChampionship entered"};
    } else {
      // Without its header no season is offered: a new one starts.
      seen = {"the saved championship: none in progress"};
    }
    for (const char* text : {"SaveStartedChampionship entered", c.listed, "row 0 chosen", "the season's save slot: 0",
                             named.c_str(), "dialog \"SAVEGAME_CORRUPTED_FILE_ERROR\" shown",
                             "dialog \"SAVEGAME_FILE_DELETE_CONFIRM\" shown"}) {
      seen.push_back(text);
    }
    if (c.deleted != nullptr) seen.push_back(c.deleted);
    for (const char* text : {"ends: PROCEED_MC", "ChampionshipPreRace entered", "ended by quit, exit code 0"}) {
      seen.push_back(text);
    }
    ExpectInLogOrder(damaged.errors, seen);
    if (c.deleted == nullptr) {
      EXPECT_EQ(damaged.errors.find("deleted with slot"), std::string::npos);
    }
    ASSERT_TRUE(fs::exists(slots + "/0") && fs::exists(slots + "/Main"));
    EXPECT_GT(fs::file_size(slots + "/0"), fs::file_size(slots + "/1") / 2) << "saved whole again";
    std::string after;
    {
      std::ifstream in(slots + "/1", std::ios::binary);
      after.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_TRUE(after == kept) << "the other slot's season is kept as it was";
  }
}

// The saved bike set-ups by the pad and the keyboard: a set-up saved into an empty slot under a typed
// name, then saved again into the same slot after its confirm dialog, is written with the player's
// progression; the next start reads it back, loads it, deletes it after its confirm dialog, and the
// slots to load are empty again.
TEST_F(MenuPadRun, ABikeSetUpSavedUnderATypedNameIsReadBackLoadedAndDeletedAtTheNextStart) {
  const std::string appdata = m_root + "/player";
  const std::string log = kPadLog + std::string(",/FSM/Menu/States,/UI/SCREENS/BIKE_SETTINGS");
  const PadRun first = PlayAutomation("BikeSetupSave", 2400, log, appdata);
  EXPECT_EQ(first.exitCode, 0) << first.errors;
  const std::string keyboard = "Menu\\virtualkeyboard.kzf open for the type \"keyboard\": 2 choices, focus on 1";
  const std::string confirm = "Menu\\dialogsave.kzf open for the type \"generic\": 2 choices, focus on 1";
  const std::string saving = "Menu\\dialogsave.kzf open for the type \"generic\": 0 choices, focus on 0";
  EXPECT_EQ(PadBikeSetupLines(first.errors),
            (std::vector<std::string>{"MainMenu: state MainMenuBikeSettings entered",
                                      "MainMenu: state MainMenuBikeSaveSlots entered",
                                      "the saved set-ups open to save: 0 of 10 slot(s) used", keyboard,
                                      "the set-up saved into slot 0 as \"fast\"", "MainMenu: state MainMenuBikeSlotsSave entered",
                                      saving, "MainMenu: state MainMenuBikeSettings entered",
                                      "MainMenu: state MainMenuBikeSaveSlots entered",
                                      "the saved set-ups open to save: 1 of 10 slot(s) used", confirm, keyboard,
                                      "the set-up saved into slot 0 as \"fas2\"", "MainMenu: state MainMenuBikeSlotsSave entered",
                                      saving, "MainMenu: state MainMenuBikeSettings entered"}))
      << first.errors;
  // The set-up went into the player's progression, its name with it.
  std::string progression;
  for (const auto& entry : fs::recursive_directory_iterator(appdata)) {
    if (!entry.is_regular_file() || entry.path().filename() != "GameProgression") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    progression.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(progression.empty()) << "no game progression saved in " << appdata;
  EXPECT_NE(progression.find(std::string("f\0a\0s\0002\0", 8)), std::string::npos) << "the name, in wide characters";

  // The next start: the saved slot is there to load; deleting it after the confirm dialog empties it.
  const PadRun second = PlayAutomation("BikeSetupReadBack", 2400, log, appdata);
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_EQ(PadBikeSetupLines(second.errors),
            (std::vector<std::string>{"MainMenu: state MainMenuBikeSettings entered",
                                      "MainMenu: state MainMenuBikeLoadSlots entered",
                                      "the saved set-ups open to load: 1 of 10 slot(s) used",
                                      "the set-up of slot 0 is the current one", "MainMenu: state MainMenuBikeSettings entered",
                                      "MainMenu: state MainMenuBikeDeleteSlots entered",
                                      "the saved set-ups open to save: 1 of 10 slot(s) used", confirm,
                                      "the set-up of slot 0 deleted, the default one is current again",
                                      "MainMenu: state MainMenuBikeSlotsSave entered", saving,
                                      "MainMenu: state MainMenuBikeSettings entered",
                                      "MainMenu: state MainMenuBikeLoadSlots entered",
                                      "the saved set-ups open to load: 0 of 10 slot(s) used",
                                      "MainMenu: state MainMenuBikeSettings entered"}))
      << second.errors;
}

// The menus' background chooses one of its three pictures when the menu starts, draws it and keeps it
// while the pages in front of it change; the player's own area gives it its own look.
TEST_F(MenuPadRun, TheMenuBackgroundDrawsOneOfItsPicturesAndKeepsItAcrossThePages) {
  const PadRun run =
      PlayAutomation("PlayerPagesByPad", 4000, kPadLog + std::string(",/FSM/Menu/States,/UI/SCREENS/BACKGROUND,/UI/WIDGETS/BITMAP"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<std::string> drawn = LinesWith(run.errors, {"the menu background shows"});
  ASSERT_EQ(drawn.size(), 1u) << run.errors;
  const std::regex shown(R"re(the menu background shows "(Menu\\Bkg_(Start|Dunes|Paddock)\.dds)" \([123] of 3\))re");
  std::smatch chosen;
  ASSERT_TRUE(std::regex_search(drawn[0], chosen, shown)) << drawn[0];
  // The background page draws that picture, loaded from its texture set, from its first frame on,
  // and no other.
  const std::vector<std::string> pictures = LinesWith(run.errors, {"\"IMG_Background\" draws"});
  ASSERT_EQ(pictures.size(), 1u) << run.errors;
  EXPECT_NE(pictures[0].find("\"IMG_Background\" draws the picture " + PadIdText(chosen[1].str().c_str(), false)),
            std::string::npos)
      << pictures[0] << " for " << chosen[1];
  EXPECT_EQ(pictures[0].find("placeholder"), std::string::npos) << pictures[0];
  EXPECT_NE(run.errors.find("state MainMenuBikeRepair entered"), std::string::npos) << "the walk went through the pages";
  // The statistics are the player's own area: the background takes its look there and drops it when
  // the main menu shows again.
  std::vector<std::string> walk;
  for (const std::string& line : LinesWith(run.errors, {"state MainMenuStats entered", "state MainMenuRoot entered", "background takes"})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
    if (walk.size() == 5) break;
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"MainMenu: state MainMenuRoot entered", "MainMenu: state MainMenuStats entered",
                                            "the menu background takes the player's own look",
                                            "MainMenu: state MainMenuRoot entered",
                                            "the menu background takes its usual look"}))
      << run.errors;
}

// A control scheme whose script the player's copy of the game has damaged (its throttle left out)
// is checked as the start-up checks the game scripts: the schemes page names the script and its
// fault, the pad keeps the scheme it rode with, and the page opens on that scheme again.
TEST_F(MenuPadRun, ADamagedSchemeScriptIsRefusedAndThePadKeepsItsScheme) {
  // The walk of the controls pages (its second visit finds the second pad gone and back).
  m_padScript = "frame 1: connect pad0\nframe 1: connect pad1\nframe 2320: disconnect pad1\nframe 2360: connect pad1\n";
  m_prepareGame = [](const std::string& game, const std::string& scratch) {
    std::ofstream(scratch + "/qa/Data/JoyGameScript2.qdl")
        << "action MODE0_FRONTBRAKE PAD_LEFT_SHOULDER\naction MODE0_LEFT PAD_DPAD_LEFT\n"
           "action MODE0_RIGHT PAD_DPAD_RIGHT\naction MODE0_GOTO_PAUSE PAD_START\n";
    const PadRun step =
        PadRunProgram(kPadMixPack, {game + "/PATCH/Data.mix", scratch + "/qa"}, {}, scratch, scratch + "/mix.txt");
    EXPECT_EQ(step.exitCode, 0) << step.errors;
  };
  const PadRun run = PlayAutomation("OptionsControls", 3500, kPadLog + std::string(",/FSM/Menu/States,/UI/OPTIONS/CONTROLS"));
  m_prepareGame = nullptr;
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  std::vector<std::string> schemes;
  for (const std::string& line : LinesWith(run.errors, {"scheme"})) schemes.push_back(line.substr(line.find("] ") + 2));
  EXPECT_EQ(schemes, (std::vector<std::string>{
                         "info: the scheme page opens on the scheme 1",
                         "error: key scheme 2 is refused: the pads' game script \"Data\\JoyGameScript2.qdl\" is "
                         "damaged: it declares no action for the race's input \"MODE0_ACCELERATE\"; the controls stay "
                         "as they were",
                         "info: the scheme page opens on the scheme 1"}))
      << run.errors;
}

// The controls column of the hub with two pads: the controllers page (its view showing the page's
// rows and the selector on the first pad) starts an edit on its first row (START then leaves
// nothing: the page's buttons are off while a key is awaited), takes the pad's left trigger (the two
// actions swap), gives the pad its default bindings again through the reset button's question and
// chooses the second pad, the control schemes page loads
// and keeps the second scheme, the motion page turns motion control on at sensitivity 7, each
// leaving through the save. Opened again, each page shows what was kept: the second pad's bindings,
// the second scheme, motion on at 7. On the controllers page the second pad is unplugged (the page asks
// for it) and plugged in again, "RETRY" finds it; the player then takes the keyboard,
// binds F to its first row's action, presses the shift's key A on it (the two actions swap their
// keys), and gives it all up through the question; the schemes page goes back without saving. A
// third visit binds G to the keyboard's first row; a wheel plugged in asks whether the changes
// count, "NO" forgets them, and the page still keeps its bindings through the save.
TEST_F(MenuPadRun, TheControlsPagesKeepTheChosenPadSchemeAndMotionSettings) {
  // The second pad goes and comes back as the second visit opens on it; a wheel comes after the
  // third visit's key (the frames of the walk).
  m_padScript =
      "frame 1: connect pad0\nframe 1: connect pad1\nframe 2320: disconnect pad1\nframe 2360: connect pad1\n"
      "frame 3550: connect pad2 wheel\n";
  const std::string appdata = m_root + "/player";
  const PadRun run = PlayAutomation("OptionsControls", 5800, kPadLog + std::string(",/FSM/Menu/States,/UI/OPTIONS,/UI/TEXTURES"), appdata);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t hub = run.errors.find("state MainMenuOptions entered");
  ASSERT_NE(hub, std::string::npos) << run.errors;
  EXPECT_EQ(PadControlsLines(run.errors, hub),
            (std::vector<std::string>{
                                      "state MainMenuOptions entered",
                                      "MainMenu: state MainMenuControllerOptions entered",
                                      "the controller page lists 20 action(s) of the device 0, 3 device(s) offered",
                                      "the controller view shows 20 action row(s), the selector at 1",
                                      "the controller view's device selector shows \"Pad 1\", a device before, a device after",
                                      "the controller view's row 0 asks for a new key",
                                      "the controller page's buttons are off while a key is awaited",
                                      "the controller view shows 20 action row(s), the selector at 1, waiting for a key",
                                      "the actions 0 and 1 swap their inputs: \"PAD_LEFT_TRIGGER\" and \"PAD_RIGHT_TRIGGER\"",
                                      "the controller view shows 20 action row(s), the selector at 1",
                                      "the controller page's buttons are on again",
                                      "the controller view's reset button asks for the default bindings",
                                      "Menu\\dialogsave.kzf open for the type \"generic\": 2 choices, focus on 1",
                                      "the controller page lists 20 action(s) of the device 0, 3 device(s) offered",
                                      "the controller view shows 20 action row(s), the selector at 1",
                                      "the device 0 has its default bindings again: the action 0 takes \"PAD_RIGHT_TRIGGER\"",
                                      "the device 1 is chosen: its bindings are now the player's",
                                      "the controller page lists 20 action(s) of the device 1, 3 device(s) offered",
                                      "the controller view shows 20 action row(s), the selector at 2",
                                      "the controller view's device selector shows \"Pad 2\", a device before, a device after",
                                      "the controller page keeps its bindings",
                                      "MainMenu: state MainMenuOptionsSave entered",
                                      "MainMenu: state MainMenuOptions entered",
                                      "MainMenu: state MainMenuControlSchemeOptions entered",
                                      "the scheme page opens on the scheme 1",
                                      "the scheme 2 is loaded and kept",
                                      "MainMenu: state MainMenuOptionsSave entered",
                                      "MainMenu: state MainMenuOptions entered",
                                      "MainMenu: state MainMenuMotionOptions entered",
                                      "the motion page opens with motion control off, sensitivity 5",
                                      "motion control kept on, sensitivity 7",
                                      "MainMenu: state MainMenuOptionsSave entered",
                                      "MainMenu: state MainMenuOptions entered",
                                      "MainMenu: state MainMenuControllerOptions entered",
                                      "the controller page lists 20 action(s) of the device 1, 3 device(s) offered",
                                      "the controller view shows 20 action row(s), the selector at 2",
                                      "the controller view's device selector shows \"Pad 2\", a device before, a device after",
                                      "the controller view shows 0 action row(s), the selector at 2",
                                      "the controller view's device selector shows \"Device 3: not connected\", a device before, a device after",
                                      "the device 1 is gone: the page asks for it",
                                      "Menu\\dialogsave.kzf open for the type \"generic\": 2 choices, focus on 0",
                                      "the controller page lists 20 action(s) of the device 1, 3 device(s) offered",
                                      "the controller view shows 20 action row(s), the selector at 2",
                                      "the controller view's device selector shows \"Pad 2\", a device before, a device after",
                                      "the controller page looks for its device again",
                                      "the controller page lists 20 action(s) of the device 1, 3 device(s) offered",
                                      "the controller view shows 20 action row(s), the selector at 2",
                                      "the device 0 is chosen: its bindings are now the player's",
                                      "the controller page lists 20 action(s) of the device 0, 3 device(s) offered",
                                      "the controller view shows 20 action row(s), the selector at 1",
                                      "the controller view's device selector shows \"Pad 1\", a device before, a device after",
                                      "the device 4 is chosen: its bindings are now the player's",
                                      "the controller page lists 22 action(s) of the device 4, 3 device(s) offered",
                                      "the controller view shows 22 action row(s), the selector at 0",
                                      "the controller view's device selector shows \"Keyboard\", a device after",
                                      "the controller view's row 0 asks for a new key",
                                      "the controller page's buttons are off while a key is awaited",
                                      "the controller view shows 22 action row(s), the selector at 0, waiting for a key",
                                      "the action 0 now takes the input \"KEY_F\"",
                                      "the controller view shows 22 action row(s), the selector at 0",
                                      "the controller page's buttons are on again",
                                      "the controller view's row 0 asks for a new key",
                                      "the controller page's buttons are off while a key is awaited",
                                      "the controller view shows 22 action row(s), the selector at 0, waiting for a key",
                                      "the actions 0 and 6 swap their inputs: \"KEY_A\" and \"KEY_F\"",
                                      "the controller view shows 22 action row(s), the selector at 0",
                                      "the controller page's buttons are on again",
                                      "Menu\\dialogsave.kzf open for the type \"generic\": 2 choices, focus on 1",
                                      "the controller page gives up its changes: every device's bindings are back",
                                      "MainMenu: state MainMenuOptions entered",
                                      "MainMenu: state MainMenuControlSchemeOptions entered",
                                      "the scheme page opens on the scheme 2",
                                      "MainMenu: state MainMenuOptions entered",
                                      "MainMenu: state MainMenuMotionOptions entered",
                                      "the motion page opens with motion control on, sensitivity 7",
                                      "motion control kept on, sensitivity 7",
                                      "MainMenu: state MainMenuOptionsSave entered",
                                      "MainMenu: state MainMenuOptions entered",
                                      "MainMenu: state MainMenuControllerOptions entered",
                                      "the controller page lists 20 action(s) of the device 1, 3 device(s) offered",
                                      "the controller view shows 20 action row(s), the selector at 2",
                                      "the controller view's device selector shows \"Pad 2\", a device before, a device after",
                                      "the device 0 is chosen: its bindings are now the player's",
                                      "the controller page lists 20 action(s) of the device 0, 3 device(s) offered",
                                      "the controller view shows 20 action row(s), the selector at 1",
                                      "the controller view's device selector shows \"Pad 1\", a device before, a device after",
                                      "the device 4 is chosen: its bindings are now the player's",
                                      "the controller page lists 22 action(s) of the device 4, 3 device(s) offered",
                                      "the controller view shows 22 action row(s), the selector at 0",
                                      "the controller view's device selector shows \"Keyboard\", a device after",
                                      "the controller view's row 0 asks for a new key",
                                      "the controller page's buttons are off while a key is awaited",
                                      "the controller view shows 22 action row(s), the selector at 0, waiting for a key",
                                      "the action 0 now takes the input \"KEY_G\"",
                                      "the controller view shows 22 action row(s), the selector at 0",
                                      "the controller page's buttons are on again",
                                      "a new device is announced while the page holds changes",
                                      "the controller page lists 22 action(s) of the device 4, 4 device(s) offered",
                                      "the controller view shows 22 action row(s), the selector at 0",
                                      "Menu\\dialogsave.kzf open for the type \"generic\": 2 choices, focus on 0",
                                      "the controller page no longer counts its changes",
                                      "the controller page lists 22 action(s) of the device 4, 4 device(s) offered",
                                      "the controller view shows 22 action row(s), the selector at 0",
                                      "the controller page keeps its bindings",
                                      "MainMenu: state MainMenuOptionsSave entered",
                                      "MainMenu: state MainMenuOptions entered",
                                      "MainMenu: state MainMenuRoot entered"}))
      << run.errors.substr(hub);
  bool saved = false;
  for (const auto& entry : fs::recursive_directory_iterator(appdata)) {
    saved = saved || (entry.is_regular_file() && entry.path().filename() == "GameProgression" && entry.file_size() > 0);
  }
  EXPECT_TRUE(saved) << "no game progression saved in " << appdata;
  // Each visit of the controllers page (pads only) loads the pads' button pictures and controller
  // picture from the shipped sprite libraries, pages and all.
  std::vector<std::string> pictures;
  for (const std::string& line : LinesWith(run.errors, {"the controller view's pictures"})) {
    pictures.push_back(line.substr(line.find("info: ") + 6));
  }
  const std::string pads = "the controller view's pictures \"UI\\Icons\\PadIcons\" are loaded";
  const std::string pad = "the controller view's pictures \"UI\\Icons\\PadController\" are loaded";
  const std::string keys = "the controller view's pictures \"UI\\Icons\\KeyboardIcons\" are loaded";
  const std::string keyboard = "the controller view's pictures \"UI\\Icons\\KeyboardController\" are loaded";
  EXPECT_EQ(pictures, (std::vector<std::string>{pads, pad, pads, pad, keys, keyboard, pads, pad, keys, keyboard})) << run.errors;
  EXPECT_EQ(run.errors.find("sprite library"), std::string::npos) << run.errors;

  // The next start over the same player folder reads the bindings back with the options: the
  // keyboard's first row still takes the G bound on the third visit.
  const PadRun again = PlayAutomation("ControlsReadBack", 1500,
                                      kPadLog + std::string(",/FSM/Menu/States,/UI/OPTIONS,/GAME/OPTIONS"), appdata);
  EXPECT_EQ(again.exitCode, 0) << again.errors;
  EXPECT_NE(again.errors.find("the key bindings were read back with the options"), std::string::npos) << again.errors;
  const size_t page = again.errors.find("the controller page lists 22 action(s) of the device 4");
  ASSERT_NE(page, std::string::npos) << again.errors;
  EXPECT_EQ(LinesWith(again.errors, {"the controller page's first row takes"}),
            (std::vector<std::string>{"[/UI/OPTIONS] info: the controller page's first row takes \"KEY_G\""}))
      << again.errors;

  // Saved bindings the engine refuses (the keyboard's block, the last one, of an unknown version)
  // cost that device its remapping only: the start says so, naming the save and the field, and reads
  // every other option back; the keyboard's first row has its default key again.
  fs::path progression;
  for (const auto& entry : fs::recursive_directory_iterator(appdata)) {
    if (entry.is_regular_file() && entry.path().filename() == "GameProgression") progression = entry.path();
  }
  ASSERT_FALSE(progression.empty());
  std::string bytes;
  {
    std::ifstream in(progression, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t block = bytes.rfind("KIPD");
  ASSERT_NE(block, std::string::npos) << "the bindings are saved as they are";
  bytes[block + 4] = '\x7e';
  std::ofstream(progression, std::ios::binary | std::ios::trunc) << bytes;
  const PadRun damaged = PlayAutomation("ControlsReadBack", 1500,
                                        kPadLog + std::string(",/FSM/Menu/States,/UI/OPTIONS,/GAME/OPTIONS,/GAME/INPUT"), appdata);
  EXPECT_EQ(damaged.exitCode, 0) << damaged.errors;
  EXPECT_NE(damaged.errors.find("the saved options (\"GameProgression\"): the bindings \"m_pBuffer_WIP\" of \"GameActionMap\" "
                                "of device 4 are refused: the device keeps its current bindings"),
            std::string::npos)
      << damaged.errors;
  EXPECT_NE(damaged.errors.find("the key bindings were read back with the options"), std::string::npos) << damaged.errors;
  const std::vector<std::string> first = LinesWith(damaged.errors, {"the controller page's first row takes"});
  ASSERT_EQ(first.size(), 1u) << damaged.errors;
  EXPECT_EQ(first[0].find("KEY_G"), std::string::npos) << first[0];
}

// A wheel as the first pad: the controllers page's extra button opens the wheel's further settings,
// whose OK keeps them (saved with the options) and comes back to the controllers page. The device
// list names a pad a wheel only once it is the chosen device, at the next change of the devices: a
// second pad plugged in a second after the start.
TEST_F(MenuPadRun, TheWheelsExtraButtonOpensItsFurtherSettingsAndComesBack) {
  m_padScript = "frame 1: connect pad0 wheel\nframe 60: connect pad1\n";
  const std::string appdata = m_root + "/player";
  const PadRun run = PlayAutomation("ControllerWheelSettings", 1500, kPadLog + std::string(",/FSM/Menu/States,/UI/OPTIONS"), appdata);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t hub = run.errors.find("state MainMenuOptions entered");
  ASSERT_NE(hub, std::string::npos) << run.errors;
  std::vector<std::string> walk;
  for (const std::string& line : LinesWith(run.errors.substr(hub), {"state MainMenu", "further settings", "motion"})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"state MainMenuOptions entered",
                                            "MainMenu: state MainMenuControllerOptions entered",
                                            "the controller page opens the wheel's further settings",
                                            "MainMenu: state MainMenuControllerAdvanced entered",
                                            "the motion page opens with motion control off, sensitivity 5",
                                            "motion control kept off, sensitivity 5",
                                            "MainMenu: state MainMenuControllerAdvancedSave entered",
                                            "MainMenu: state MainMenuControllerOptions entered",
                                            "MainMenu: state MainMenuOptions entered", "MainMenu: state MainMenuRoot entered"}))
      << run.errors.substr(hub);
}

// The end of the options: race rules changed on the race page and volumes on the audio page are
// saved; the next start hands the volumes to the mixer, and the quick race started from the main
// menu runs on the saved rules.
TEST_F(MenuPadRun, SavedRaceRulesAndVolumesReachTheMixerAndTheNextQuickRace) {
  const std::string appdata = m_root + "/player";
  const std::string log = kPadLog + std::string(",/FSM/Menu/States,/GAME/MODES/QUICK_RACE,/GAME/APP/OPTIONS");
  const PadRun rules = PlayAutomation("OptionsByPad", 1300, log, appdata);
  EXPECT_EQ(rules.exitCode, 0) << rules.errors;
  const PadRun volumes = PlayAutomation("OptionsThreePages", 2400, log, appdata);
  EXPECT_EQ(volumes.exitCode, 0) << volumes.errors;
  // The audio page applies at once: the engine volume (the record's seventh) reaches the mixer at
  // the top, the menu music (the second) a step down.
  EXPECT_NE(volumes.errors.find("the mixer's volume 6 is now 1.0"), std::string::npos) << volumes.errors;
  EXPECT_NE(volumes.errors.find("the mixer's volume 1 is now 0.6"), std::string::npos) << volumes.errors;

  const PadRun race = PlayAutomation("MainMenuPad", 900, log, appdata);
  EXPECT_EQ(race.exitCode, 0) << race.errors;
  const size_t menu = race.errors.find("enter MainMenu");
  ASSERT_NE(menu, std::string::npos) << race.errors;
  // The main menu's load applies the saved volumes before its root shows: the menu music, saved a
  // step below its default, is set (the engine at the top is already the mixer's level).
  const size_t root = race.errors.find("state MainMenuRoot entered", menu);
  ASSERT_NE(root, std::string::npos) << race.errors.substr(menu);
  const std::string start = race.errors.substr(menu, root - menu);
  EXPECT_NE(start.find("the mixer's volume 1 is now 0.6"), std::string::npos) << start;
  const size_t quick = race.errors.find("the quick race's rules: ", menu);
  ASSERT_NE(quick, std::string::npos) << race.errors.substr(menu);
  EXPECT_EQ(race.errors.substr(quick, race.errors.find('\n', quick) - quick),
            "the quick race's rules: race length 0.75, AI difficulty 2, tyre wear off, disciplinary flags off");
}

// The hub's career reset asks first: the question shows with "NO" focused, "YES" resets the career
// and the hub stays until BACK.
TEST_F(MenuPadRun, TheHubAsksBeforeTheCareerIsReset) {
  const PadRun run = PlayAutomation("OptionsCareerReset", 1500, kPadLog + std::string(",/FSM/Menu/States,/UI/OPTIONS"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t hub = run.errors.find("state MainMenuOptions entered");
  ASSERT_NE(hub, std::string::npos) << run.errors;
  std::vector<std::string> walk;
  for (const std::string& line : LinesWith(run.errors.substr(hub), {"state MainMenu", "RESET_CAREER to the controller", "open for the type",
                                                                    "the career is to be reset"})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"state MainMenuOptions entered", "RESET_CAREER to the controller",
                                            "Menu\\dialogsave.kzf open for the type \"generic\": 2 choices, focus on 1",
                                            "the career is to be reset", "MainMenu: state MainMenuRoot entered"}))
      << run.errors.substr(hub);
}

// The hub's HUD entry opens the HUD page on the player's choices; left untouched, with OK and then
// with BACK, the page goes straight back to the hub: no save, no game progression written.
TEST_F(MenuPadRun, TheHubOpensTheHudPageAndAnUntouchedPageWritesNothing) {
  const std::string appdata = m_root + "/player";
  const PadRun run = PlayAutomation("OptionsHudPage", 1800, kPadLog + std::string(",/FSM/Menu/States,/UI/OPTIONS"), appdata);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t hub = run.errors.find("state MainMenuOptions entered");
  ASSERT_NE(hub, std::string::npos) << run.errors;
  std::vector<std::string> walk;
  for (const std::string& line :
       LinesWith(run.errors.substr(hub), {"state MainMenu", "to the controller", "the HUD page opens"})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
  }
  const std::vector<std::string> visit = {"VIDEO_OPTIONS to the controller", "MainMenu: state MainMenuVideoOptions entered",
                                          "the HUD page opens on the choices 1 0 1 1 1 1 1 1"};
  std::vector<std::string> expected = {"state MainMenuOptions entered"};
  for (const char* leave : {"OK_PRESSED to the controller", "BACK_PRESSED to the controller"}) {
    expected.insert(expected.end(), visit.begin(), visit.end());
    expected.insert(expected.end(), {leave, "MainMenu: state MainMenuOptions entered"});
  }
  expected.insert(expected.end(), {"OPTIONS_BACK to the controller", "MainMenu: state MainMenuRoot entered"});
  EXPECT_EQ(walk, expected) << run.errors.substr(hub);
  EXPECT_EQ(run.errors.find("MainMenuOptionsSave"), std::string::npos) << run.errors.substr(hub);
  for (const auto& entry : fs::recursive_directory_iterator(appdata)) {
    EXPECT_FALSE(entry.is_regular_file() && entry.path().filename() == "GameProgression") << entry.path();
  }
}

// The HUD page's rows: down to the lap indicator, which is turned off (a second left at the list's
// end changes nothing), up to the directional help, stepped to the last help; OK keeps both (the
// save's dialog shows). The description panel beside the rows follows the focused row and, within
// a row, the value under the cursor. Opened again, the page starts on the kept choices,
// and a row moved without a value changed leaves with BACK, writing nothing more.
TEST_F(MenuPadRun, TheHudPageRowsChangeTheLapIndicatorAndTheHelpAndKeepThem) {
  const std::string appdata = m_root + "/player";
  const PadRun run = PlayAutomation("OptionsHudRows", 2400,
                                    kPadLog + std::string(",/FSM/Menu/States,/UI/OPTIONS,/UI/LIST,/GAME/DIALOGS"), appdata);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t hub = run.errors.find("state MainMenuOptions entered");
  ASSERT_NE(hub, std::string::npos) << run.errors;
  std::vector<std::string> walk;
  for (const std::string& line : LinesWith(run.errors.substr(hub), {"state MainMenu", "ITEM_CHANGED", "to the controller",
                                                                     "the HUD page opens", "dialogsave.kzf open",
                                                                     "the option descriptions"})) {
    const size_t info = line.find("info: ");
    walk.push_back(info != std::string::npos ? line.substr(info + 6) : line);
  }
  const std::string toPage[] = {"VIDEO_OPTIONS to the controller", "MainMenu: state MainMenuVideoOptions entered",
                                "the option descriptions follow \"VideOptionsFocusChanged\" and 8 option(s) with descriptions"};
  // A row's list moved, then where the description panel stands (option, description).
  const auto moved = [](const char* list, int item, int option, int description) {
    return std::vector<std::string>{"list \"" + std::string(list) + "\" ITEM_CHANGED " + std::to_string(item),
                                    "the option descriptions show option " + std::to_string(option) + ", description " +
                                        std::to_string(description)};
  };
  std::vector<std::string> expected = {"state MainMenuOptions entered", toPage[0], toPage[1], toPage[2],
                                       // metres, the map help, every indicator shown
                                       "the HUD page opens on the choices 1 0 1 1 1 1 1 1"};
  const auto add = [&expected](const std::vector<std::string>& lines) { expected.insert(expected.end(), lines.begin(), lines.end()); };
  for (int row = 1; row <= 4; ++row) add(moved("VideOptionsFocusChanged", row, row, 0));
  add(moved("LAP_INDICATOR_ID", 0, 4, 0));
  for (int row = 3; row >= 1; --row) add(moved("VideOptionsFocusChanged", row, row, 0));
  // The help's description follows its value under the cursor.
  add(moved("DIRECTIONAL_HELP_ID", 1, 1, 1));
  add(moved("DIRECTIONAL_HELP_ID", 2, 1, 2));
  add({"OK_PRESSED to the controller", "MainMenu: state MainMenuOptionsSave entered",
       "Menu\\dialogsave.kzf open for the type \"generic\": 0 choices, focus on 0", "MainMenu: state MainMenuOptions entered",
       toPage[0], toPage[1], toPage[2], "the HUD page opens on the choices 1 2 1 1 0 1 1 1"});
  add(moved("VideOptionsFocusChanged", 1, 1, 0));
  add({"BACK_PRESSED to the controller", "MainMenu: state MainMenuOptions entered", "OPTIONS_BACK to the controller",
       "MainMenu: state MainMenuRoot entered"});
  EXPECT_EQ(walk, expected) << run.errors.substr(hub);
  EXPECT_EQ(run.errors.find("MainMenuOptionsSave", run.errors.find("1 2 1 1 0 1 1 1")), std::string::npos)
      << "the second visit saves nothing";

  // The next start of the game reads the kept choices back from the player's save.
  const PadRun again = PlayAutomation("OptionsHudPage", 1800, kPadLog + std::string(",/FSM/Menu/States,/UI/OPTIONS"), appdata);
  EXPECT_EQ(again.exitCode, 0) << again.errors;
  EXPECT_NE(again.errors.find("the HUD page opens on the choices 1 2 1 1 0 1 1 1"), std::string::npos) << again.errors;
}

// The camera button in the race: each press steps the player's view to the next game camera, from
// the chase camera through the rider's eyes, the cockpit, the helmet and the high rear view to the
// camera that follows the track behind the rider, which then shows him from behind and above while
// the field rides on.
TEST_F(MenuPadRun, TheCameraButtonStepsThroughTheGameCamerasToTheOneThatFollowsTheTrack) {
  const PadRun run = PlayAutomation("QuickRaceCamerasByPad", 6000, "/GAME/STAGE,/FSM/Automation,/CAMERALIB,/GAME/RACE/SESSION");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t race = run.errors.find("stage: race\n");
  ASSERT_NE(race, std::string::npos) << run.errors;
  const std::string frames = run.errors.substr(race);
  EXPECT_EQ(LinesWith(frames, {"input \"MODE0_CAMERA_CYCLE\" on \"GameActionMap\""}).size(), 5u);
  std::vector<int> selected;
  std::vector<std::string> views;
  for (const std::string& line : LinesWith(frames, {"RaceCameras: "})) {
    int index = -1;
    const size_t at = line.find("the camera button selects game camera ");
    if (at != std::string::npos && std::sscanf(line.c_str() + at, "the camera button selects game camera %d", &index) == 1) {
      selected.push_back(index);
    } else if (line.find(" follows participant ") != std::string::npos) {
      views.push_back(line);
    }
  }
  EXPECT_EQ(selected, (std::vector<int>{1, 2, 3, 4, 5})) << frames.substr(0, 6000);
  int chase = 0, spline = 0;
  std::vector<std::pair<float, float>> bikes;  // where the followed bike is while the last camera shows
  for (const std::string& line : views) {
    if (line.find("chase camera (game camera 0)") != std::string::npos) ++chase;
    if (line.find("spline camera (game camera 5)") == std::string::npos) continue;
    ++spline;
    float bx = 0.0f, bz = 0.0f;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find("bike ("), "bike (%f, %*f, %f)", &bx, &bz), 2) << line;
    bikes.emplace_back(bx, bz);
    float behind = 0.0f, above = 0.0f;
    const size_t measures = line.find("), ", line.find("bike ("));
    ASSERT_NE(measures, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + measures, "), %f m behind, %f m above", &behind, &above), 2) << line;
    EXPECT_GT(behind, 3.0f) << line;
    EXPECT_LT(behind, 9.0f) << line;
    // Above him: the camera's 2.5 m over the point it looks at (0.8 m up in the bike's frame), less
    // where he rides up a jump face and the track's line 6 m behind lies lower, more where he rides
    // down one and it lies higher; nothing clamps this camera's eye. The sample track's steepest
    // faces are its first tabletop's (2.5 m over 8 m). And above the ground.
    const float steepest = std::sin(std::atan(2.5f / 8.0f));
    EXPECT_GT(above, 1.0f) << line;
    EXPECT_LT(above, 0.8f + 2.5f + 6.0f * steepest + 0.01f) << line;
    float clearance = 0.0f;
    const size_t ground = line.find("the eye kept at least ");
    ASSERT_NE(ground, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + ground, "the eye kept at least %f", &clearance), 1) << line;
    EXPECT_GT(clearance, 0.5f) << line;
  }
  EXPECT_GT(chase, 0) << "the race starts on the chase camera";
  EXPECT_GE(spline, 2) << "the last camera stays once chosen";
  // The camera button does not take the bike from the AI that rides for the idle player: it rides on.
  ASSERT_GE(bikes.size(), 2u);
  EXPECT_GT(std::hypot(bikes.back().first - bikes.front().first, bikes.back().second - bikes.front().second), 20.0f);
  ASSERT_FALSE(views.empty());
  EXPECT_NE(views.back().find("spline camera (game camera 5)"), std::string::npos) << views.back();
  // The field rides on under it: laps on the line.
  EXPECT_NE(frames.find(": lap 1 in "), std::string::npos) << frames.substr(0, 6000);
}

// One view line of the race cameras: the camera showing, the eye, the bike it follows and where the
// eye sits on it (along the bike's right, up and nose).
struct CameraView {
  std::string kind;
  int gameCamera = -1;
  float eye[3] = {}, bike[3] = {}, local[3] = {};
  float clearance = 0.0f;
};

bool ReadCameraView(const std::string& line, CameraView& view) {
  const size_t at = line.find("RaceCameras: ");
  const size_t camera = line.find(" camera (game camera ");
  if (at == std::string::npos || camera == std::string::npos || camera < at) return false;
  view.kind = line.substr(at + 13, camera - at - 13);
  return std::sscanf(line.c_str() + camera, " camera (game camera %d) follows participant %*d at %*f m/s: eye (%f, %f, %f), bike (%f, %f, %f)",
                     &view.gameCamera, &view.eye[0], &view.eye[1], &view.eye[2], &view.bike[0], &view.bike[1], &view.bike[2]) == 7 &&
         line.find("the eye kept at least ") != std::string::npos &&
         std::sscanf(line.c_str() + line.find("the eye kept at least "), "the eye kept at least %f", &view.clearance) == 1 &&
         line.find("in the bike's frame (") != std::string::npos &&
         std::sscanf(line.c_str() + line.find("in the bike's frame ("), "in the bike's frame (%f, %f, %f)", &view.local[0], &view.local[1],
                     &view.local[2]) == 3;
}

// The player's own cameras, then the replay's: in the race the camera button steps his view through
// each game camera (five seconds apart) and round to the chase camera again, each one placed where
// its record puts it on the bike and riding along with it, its eye above the ground; the race rides
// on to its results, every bike's rev needle turning with its engine. There the replay is watched
// from the start: select steps it from the flying
// camera through the track's TV cameras and the others to the finish-line camera, which frames the
// line from beyond it; the highlights the race kept are loaded whole as the replay passes them.
// Back at the results, out of the weekend and quit from the main menu.
TEST_F(MenuPadRun, ThePlayerLooksThroughEachOfHisCamerasThenWatchesTheReplayToTheFinishLine) {
  const PadRun run = PlayAutomation("QuickRaceCamerasAndReplay", 40000,
                                    "/GAME/STAGE,/FSM/Automation,/CAMERALIB,/GAME/RACE/SESSION,/UI/RACE/REPLAY,/LIBS/replayPlay,"
                                    "/GCLib/VehicleBehaviours");
  EXPECT_EQ(run.exitCode, 0) << run.errors.substr(run.errors.size() > 4000 ? run.errors.size() - 4000 : 0);
  EXPECT_NE(run.errors.find("ended by quit"), std::string::npos) << run.errors.substr(run.errors.size() > 3000 ? run.errors.size() - 3000 : 0);
  const std::string& log = run.errors;
  const size_t race = log.find("stage: race\n");
  const size_t results = log.find("stage: results\n", race);
  const size_t replay = log.find("replay page: ", results);
  const size_t left = log.find("replay page left at frame ", replay);
  ASSERT_NE(left, std::string::npos) << log.substr(race == std::string::npos ? 0 : race, 6000);
  EXPECT_LT(left, log.find("stage: main menu", left)) << "back to the main menu after the replay";
  EXPECT_LT(log.find("stage: main menu", left), log.find("stage: quit", left));

  // The race: each press selects the next game camera, the sixth the chase camera again.
  const std::string riding = log.substr(race, results - race);
  std::vector<int> selected;
  std::vector<std::vector<CameraView>> shown(1);  // the view lines of each camera, in order
  for (const std::string& line : LinesWith(riding, {"RaceCameras: "})) {
    int index = -1;
    CameraView view;
    const size_t at = line.find("the camera button selects game camera ");
    if (at != std::string::npos && std::sscanf(line.c_str() + at, "the camera button selects game camera %d", &index) == 1) {
      selected.push_back(index);
      shown.emplace_back();
    } else if (ReadCameraView(line, view)) {
      shown.back().push_back(view);
    }
  }
  ASSERT_EQ(selected, (std::vector<int>{1, 2, 3, 4, 5, 0})) << riding.substr(0, 8000);
  // The chase camera again, as it shows for the next ten seconds (the race goes on to its finish).
  if (shown.back().size() > 5) shown.back().resize(5);
  // Where each camera's record puts the eye on the MX250, with room for the bike's lean and the
  // rider's posture; the chase camera's 0.55 m over a point 3 m behind lags the bike up and down
  // over the jumps.
  struct Placement {
    const char* kind;
    float right, upMin, upMax, forwardMin, forwardMax;
  };
  const Placement placements[] = {
      {"chase", 0.5f, 0.3f, 2.2f, -3.5f, -1.8f},    {"internal", 0.3f, 1.0f, 1.5f, -0.6f, 0.2f},
      {"cockpit", 0.3f, 1.0f, 1.6f, -0.6f, 0.2f},   {"helmet", 0.3f, 0.8f, 1.6f, -1.1f, 0.1f},
      {"rear", 0.3f, 1.9f, 2.5f, -4.3f, -3.7f},     {"spline", 2.0f, 1.0f, 6.0f, -9.0f, -3.0f},
      {"chase", 0.5f, 0.3f, 2.2f, -3.5f, -1.8f},
  };
  ASSERT_EQ(shown.size(), std::size(placements));
  for (size_t i = 0; i < shown.size(); ++i) {
    const Placement& expected = placements[i];
    SCOPED_TRACE(std::string("camera ") + std::to_string(i) + ", the " + expected.kind + " camera");
    // Three seconds and more after the press: the blend from the last camera is over.
    ASSERT_GE(shown[i].size(), 2u);
    for (const CameraView& view : shown[i]) {
      EXPECT_EQ(view.kind, expected.kind);
      EXPECT_EQ(view.gameCamera, i == 0 || i + 1 == shown.size() ? 0 : static_cast<int>(i));
      EXPECT_GT(view.clearance, 0.3f) << "above the ground";
    }
    const CameraView& settled = shown[i].back();
    EXPECT_LT(std::fabs(settled.local[0]), expected.right);
    EXPECT_GT(settled.local[1], expected.upMin);
    EXPECT_LT(settled.local[1], expected.upMax);
    EXPECT_GT(settled.local[2], expected.forwardMin);
    EXPECT_LT(settled.local[2], expected.forwardMax);
    // It rides along: between its lines the bike moved on, and the eye with it.
    const CameraView& first = shown[i][shown[i].size() - 2];
    EXPECT_GT(std::hypot(settled.bike[0] - first.bike[0], settled.bike[2] - first.bike[2]), 5.0f);
    EXPECT_GT(std::hypot(settled.eye[0] - first.eye[0], settled.eye[2] - first.eye[2]), 5.0f);
  }
  // The field rides on under it: laps on the line, the race to its results.
  EXPECT_NE(riding.find(": lap 1 in "), std::string::npos);
  // Every bike's cockpit turns the rev counter's needle on its gauge off its rest as the engine
  // revs up past the scale's start (3000 rpm), once the race is on.
  const std::vector<std::string> needles = LinesWith(log.substr(0, results), {"rev counter: the needle turns off its rest, "});
  EXPECT_EQ(needles.size(), 22u);
  for (const std::string& line : needles) {
    float degrees = 0.0f, rpm = 0.0f;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find("rev counter: "), "rev counter: the needle turns off its rest, %f degree(s) at %f rpm",
                          &degrees, &rpm),
              2)
        << line;
    EXPECT_GT(rpm, 3000.0f) << line;
    EXPECT_NEAR(degrees, 5.0f + 115.0f * (rpm - 3000.0f) / 16000.0f, 0.1f) << line;
  }

  // The replay: the cameras select shows, one after another, the finish line last.
  const std::string watched = log.substr(replay, left - replay);
  std::vector<std::string> kinds;
  char kind[32] = {};
  for (const std::string& line : LinesWith(watched, {"replay camera shows: "})) {
    if (std::sscanf(line.c_str() + line.find("replay camera shows: "), "replay camera shows: %31s camera", kind) == 1 &&
        (kinds.empty() || kinds.back() != kind)) {
      kinds.emplace_back(kind);
    }
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"flyby", "TvCameraSet", "spline-TV", "orbit", "fixed", "freeze", "TimedCamera", "spline-TV",
                                            "SplineAttachedCamera", "finish-line"}));
  // Every replay camera keeps its eye over the ground, above it: the camera waiting beside the track,
  // placed beyond the apron's edge on the start straight, is brought back over the edge.
  int replayViews = 0;
  for (const std::string& line : LinesWith(watched, {"RaceCameras: "})) {
    CameraView view;
    if (!ReadCameraView(line, view)) continue;
    ++replayViews;
    EXPECT_GT(view.clearance, 0.5f) << line;
  }
  EXPECT_GE(replayViews, 10);
  // The finish-line camera stands beyond the line where the track comes over it, 15 to 25 m from
  // it, beside the track and above it, and looks back at it while the riders come and go.
  float finish[3] = {}, along[2] = {};
  const size_t framed = watched.find("FinishlineCamera: frames the finish line at (");
  ASSERT_NE(framed, std::string::npos) << watched.substr(watched.size() > 3000 ? watched.size() - 3000 : 0);
  ASSERT_EQ(std::sscanf(watched.c_str() + framed, "FinishlineCamera: frames the finish line at (%f, %f, %f), the track running along (%f, %f)",
                        &finish[0], &finish[1], &finish[2], &along[0], &along[1]),
            5);
  EXPECT_NEAR(std::hypot(along[0], along[1]), 1.0f, 1e-3f);
  std::vector<CameraView> finishViews;
  for (const std::string& line : LinesWith(watched.substr(framed), {"RaceCameras: "})) {
    CameraView view;
    if (ReadCameraView(line, view) && view.kind == "finish-line") finishViews.push_back(view);
  }
  ASSERT_GE(finishViews.size(), 2u);
  for (const CameraView& view : finishViews) {
    const float dx = view.eye[0] - finish[0], dz = view.eye[2] - finish[2];
    const float beyond = dx * along[0] + dz * along[1];
    EXPECT_GT(beyond, 12.0f) << "beyond the line, along the track";
    EXPECT_LT(std::hypot(dx, dz), 26.0f);
    EXPECT_GT(view.eye[1] - finish[1], 1.0f);
    EXPECT_GT(view.clearance, 0.5f) << "above the ground";
  }
  // The highlights the race kept: each is loaded whole as the replay reaches it, in order.
  std::vector<unsigned> highlights;
  for (const std::string& line : LinesWith(watched, {"the highlight sample of frame "})) {
    unsigned frame = 0;
    if (std::sscanf(line.c_str() + line.find("the highlight sample of frame "), "the highlight sample of frame %u", &frame) == 1) {
      highlights.push_back(frame);
    }
  }
  ASSERT_GE(highlights.size(), 2u) << watched.substr(0, 4000);
  EXPECT_TRUE(std::is_sorted(highlights.begin(), highlights.end()));
}

// The pad takes the bike back mid-race: the AI rides the idle player's bike from the start, the HUD
// showing its autodrive text; ten seconds in, the pad's throttle is held for three seconds and the
// bike is the player's again, the text gone. Let go, it rolls to a stop on the track: the HUD keeps
// him last, and the leader comes round to lap him under the blue flag while the field ends its laps.
TEST_F(MenuPadRun, ThePadsThrottleTakesTheBikeBackFromTheAIMidRace) {
  const PadRun run = PlayAutomation("QuickRaceRideByPad", 6000,
                                    "/GAME/STAGE,/FSM/Automation,/GAME/AI/COMPONENT,/UI/RACE/HUD,/GAME/RACE/SESSION");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  const size_t race = log.find("stage: race\n");
  ASSERT_NE(race, std::string::npos) << log;
  const size_t ridden = log.find("the AI rides the player's bike until his pad gives input");
  const size_t pressed = log.find("input \"MODE0_ACCELERATE\" on \"GameActionMap\"", race);
  const size_t back = log.find("the player's pad takes his bike back");
  ASSERT_NE(ridden, std::string::npos) << log;
  ASSERT_NE(pressed, std::string::npos) << log.substr(race, 6000);
  ASSERT_NE(back, std::string::npos) << log.substr(race, 6000);
  EXPECT_LT(ridden, pressed) << "the AI rides for him until the press";
  EXPECT_LT(pressed, back);
  EXPECT_EQ(LinesWith(log, {"the player's pad takes his bike back"}).size(), 1u) << "once his, the bike stays his";
  // The rider handed back is the one the AI rode for the player.
  int player = -1, handed = -2;
  ASSERT_EQ(std::sscanf(log.c_str() + log.rfind("vehicle ", ridden), "vehicle %d", &player), 1);
  ASSERT_EQ(std::sscanf(log.c_str() + log.rfind("vehicle ", back), "vehicle %d", &handed), 1);
  EXPECT_EQ(handed, player);
  // The autodrive text: on from the start, off at the hand-back, and not on again.
  const std::vector<std::string> autodrive = LinesWith(log.substr(race), {"[/UI/RACE/HUD] info: IsInAutodrive "});
  ASSERT_EQ(autodrive.size(), 2u) << log.substr(race, 6000);
  EXPECT_EQ(autodrive[0], "[/UI/RACE/HUD] info: IsInAutodrive 1");
  EXPECT_EQ(autodrive[1], "[/UI/RACE/HUD] info: IsInAutodrive 0");
  EXPECT_GT(log.find("IsInAutodrive 0", race), back);
  // The HUD's place: last of the 22 once he stands.
  std::vector<int> after;
  for (size_t at = log.find("[/UI/RACE/HUD] info: position ", back); at != std::string::npos;
       at = log.find("[/UI/RACE/HUD] info: position ", at + 1)) {
    int place = 0, riders = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "[/UI/RACE/HUD] info: position %d/%d", &place, &riders), 2);
    EXPECT_EQ(riders, 22);
    after.push_back(place);
  }
  ASSERT_FALSE(after.empty()) << log.substr(back, 6000);
  EXPECT_EQ(after.back(), 22) << log.substr(back, 6000);
  // The field rides on past him: laps on the line, none of them his; the leader's lap comes first,
  // then the blue flag shown to him as the leader comes to lap him.
  int lapsOnTheLine = 0;
  for (const std::string& line : LinesWith(log.substr(back), {"[/GAME/RACE/SESSION] info: rider "})) {
    int rider = -1, lap = 0;
    if (std::sscanf(line.c_str(), "[/GAME/RACE/SESSION] info: rider %d: lap %d in", &rider, &lap) != 2) continue;
    ++lapsOnTheLine;
    EXPECT_NE(rider, player) << line;
  }
  EXPECT_GE(lapsOnTheLine, 10) << log.substr(back, 6000);
  const std::string blue = "flags: FLAG_BLUE for vehicle " + std::to_string(player);
  EXPECT_EQ(log.find(blue), log.find(blue, back)) << "no blue flag while the AI rode him";
  EXPECT_GT(log.find(blue, back), log.find(": lap 1 in ", back)) << log.substr(back, 6000);
}

// The second track of the first category is run at night: its race builds the lamps' diffuse cube map
// from the track's lamps, switches the start gate's material to its lamp-lit technique, hands it the
// lamps' light entries (re-sorted nearest the camera first as the bike rides) and lights the cube
// map in every race frame, while the clouds and the dynamic shadows stay off.
TEST_F(MenuPadRun, ANightRaceLightsTheLampsCubeMapEveryFrame) {
  const PadRun run = PlayAutomation("QuickRaceNightByPad", 6000, "/GAME/STAGE,/LIBS/RENDERLIB,/UI/SCREENS");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const size_t chosen = run.errors.find("weekend " + PadIdText("WE_BRENNLAND", false) + " chosen");
  ASSERT_NE(chosen, std::string::npos) << "the second track's weekend";
  const size_t race = run.errors.find("stage: race\n", chosen);
  ASSERT_NE(race, std::string::npos) << run.errors.substr(chosen, 4000);
  const std::string frames = run.errors.substr(race);
  const auto count = [&frames](const std::string& text) {
    int found = 0;
    for (size_t at = frames.find(text); at != std::string::npos; at = frames.find(text, at + 1)) ++found;
    return found;
  };
  // The cube map is built once, at the world's first frame (still in the race's loading).
  for (const char* built : {"planar shadow pass PlanarShadowSection: 3 lamps, 3 light objects",
                            "planar shadow pass PlanarShadowSection: 1 materials sample the lamps' cube map",
                            "planar shadow pass PlanarShadowSection: 1 material(s) read the light entries of 3 lamp(s)"}) {
    const size_t at = run.errors.find(built, chosen);
    EXPECT_NE(at, std::string::npos) << built;
    if (at != std::string::npos) {
      EXPECT_EQ(run.errors.find(built, at + 1), std::string::npos) << built;
    }
  }
  const int skies = count("sky dome pass SkySection: viewport 0, ");
  EXPECT_GT(skies, 1000) << "the race is shown";
  EXPECT_GE(count("planar shadow pass PlanarShadowSection: viewport 0, 3 of 3 lamps lit the cube map at "), skies - 1);
  // The cube map goes where the race camera's bike is, not to the world's origin.
  EXPECT_LE(count("lamps lit the cube map at (0.0, 0.0, 0.0)"), 2);
  EXPECT_LE(count("lamps lit the cube map at (-0.0, 0.0, 0.0)"), 2);
  EXPECT_LE(count("cloud pass CloudSection: "), 1);
  EXPECT_LE(count("shadow pass ShadowSection: viewport 0 cascade 0"), 1);
  // The list the gate reads starts with whichever lamp is nearest the race camera: that changes
  // as the camera follows the bike round the track.
  const std::string nearest = "; the light entries start with the lamp ";
  std::set<int> distances;
  for (size_t at = frames.find(nearest); at != std::string::npos; at = frames.find(nearest, at + 1)) {
    const float metres = std::strtof(frames.c_str() + at + nearest.size(), nullptr);
    EXPECT_GE(metres, 0.0f);
    distances.insert(static_cast<int>(metres));
  }
  EXPECT_GE(count(nearest), skies - 1);
  EXPECT_GT(distances.size(), 10u) << "the nearest lamp's distance follows the camera";
}

// A real event played as a player plays it: the event page lists the database's events, the pad's
// OK takes the first (a one-lap sprint on the sample track), its weekend starts with the event's
// rider and its race is ridden to the flag by the whole field; its results are left, its end saves the
// player's progression and leads back to the main menu, where the game is quit. The next start reads
// the experience of the event's race back.
TEST_F(MenuPadRun, ARealEventTakenOnItsPageIsRiddenToItsEndAndTheProgressionSaved) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "whole races run in the normal build only";
#endif
  const std::string appdata = m_root + "/player";
  const std::string logs = "/GAME/DIRECTOR,/FSM/Menu/States,/GAME/MODES/REAL_EVENTS,/GAME/MACRO_CONTROLLER/RACE,"
                           "/GAME/RACE/SESSION,/UI/RACE/PAGES,/SaveSystem,/GAME/MODULES/MAIN_MENU";
  const PadRun run = PlayAutomation("RealEvents", 12000, logs, appdata);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  size_t at = log.find("enter GameModeConf label \"REALEVENTS\"");
  ASSERT_NE(at, std::string::npos) << log;
  char chosen[160];
  std::snprintf(chosen, sizeof chosen, "real event 0 chosen: track %016llX, rider %016llX, 1 lap(s)",
                static_cast<unsigned long long>(CObjectId("SampleTrack").ToUInt64()),
                static_cast<unsigned long long>(CObjectId("PIL_05").ToUInt64()));
  for (const char* text : {"RealEventsGameModeConf: state RealEventsSelection entered", "the real events page lists 3 event(s)",
                           "real event 0 taken", static_cast<const char*>(chosen), "weekend started at session ",
                           "RealEventsGameModeConf: state ToRealEvent entered", "22 rider(s), 1 player(s) on screen",
                           "enter Race label \"RACE_SESSION\"", "rider 0: lap 1 in ", "22 of 22 rider(s) finished",
                           "QuickRace: state QuickRaceResults entered", "the game mode returns with \"GoToWeekendEnd\"",
                           "RealEventsGameModeConf: state RealEventsEndSave entered", "ends: PROCEED_MC",
                           "RealEventsGameModeConf: state RealEventsEnd entered", "MainMenu: state MainMenuRoot entered",
                           "quit dialog \"QuitDialog\" answered YES", "ended by quit"}) {
    const size_t next = log.find(text, at);
    ASSERT_NE(next, std::string::npos) << text << "\n" << log.substr(at);
    at = next;
  }
  // One lap each, then the race is over.
  EXPECT_EQ(log.find("lap 2 in "), std::string::npos) << log;
  const std::vector<std::string> finishes = LinesWith(log, {"finishes: place "});
  EXPECT_EQ(finishes.size(), 22u) << log;
  for (const std::string& line : finishes) EXPECT_NE(line.find(", 1 lap(s), race time "), std::string::npos) << line;
  // The riders still on the lap as the race ends are given the rest of it at a pace of their own:
  // each his own time, the classification in the order of the times.
  std::vector<float> times;
  for (const std::string& line : LinesWith(log, {"info: classification "})) {
    int place = 0, rider = 0, laps = 0;
    float time = 0.0f;
    const size_t from = line.find("classification ");
    ASSERT_EQ(std::sscanf(line.c_str() + from, "classification %d: rider %d, %d lap(s), %f s", &place, &rider, &laps, &time), 4)
        << line;
    if (!times.empty()) {
      EXPECT_GT(time, times.back()) << line;
    }
    times.push_back(time);
  }
  EXPECT_EQ(times.size(), 22u) << log;
  const std::string award = "race end: the profile took the session's statistics and ";
  const size_t awarded = log.find(award);
  ASSERT_NE(awarded, std::string::npos) << log;
  int points = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + awarded + award.size(), "%d experience point(s)", &points), 1);
  EXPECT_GT(points, 0);
  const std::string saved = appdata + "/Corvane/Trelmo/Saves/GameProgression";
  ASSERT_TRUE(fs::exists(saved)) << saved;
  EXPECT_GT(fs::file_size(saved), 0u);

  const PadRun next = PlayAutomation("MainMenuBack", 900, logs, appdata);
  EXPECT_EQ(next.exitCode, 0) << next.errors;
  const std::string expected = "game progression read back: " + std::to_string(points) + " experience point(s)";
  EXPECT_NE(next.errors.find(expected), std::string::npos) << expected << "\n" << next.errors;
}

#if defined(ZEPH_BUILD_DIR)
// The main menu's instant action played as a player plays it: the drawn weekend starts without the
// selection pages, its summary is accepted, the field rides both races to the flag with the AI on the
// player's bike, each race's results are left, the weekend's end leads back to the main menu and the
// game is quit. The weekend saved on the way is read back: both races, the whole field classified.
TEST_F(MenuPadRun, TheInstantActionRidesItsDrawnWeekendToItsEndAndSavesIt) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "whole races run in the normal build only";
#endif
  const std::string appdata = m_root + "/player";
  const PadRun run = PlayAutomation("InstantAction", 60000,
                                    "/GAME/DIRECTOR,/FSM/Menu/States,/GAME/MODES/QUICK_RACE,/GAME/MACRO_CONTROLLER/RACE,"
                                    "/GAME/RACE/SESSION",
                                    appdata);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  size_t at = log.find("quick race created (instant action)");
  ASSERT_NE(at, std::string::npos) << log;
  // The mode's first page goes the instant action's way: no saved weekend is looked for, no choice
  // is asked.
  EXPECT_EQ(log.find("state LoadQuickRaceHeader entered", at), std::string::npos) << log.substr(at);
  EXPECT_EQ(log.find("state QuickRaceSelection entered", at), std::string::npos) << log.substr(at);
  for (const char* text : {"QuickRaceGameModeConf: state InstantActionStart entered", "weekend started at session ",
                           "QuickRaceGameModeConf: state PreRaceOptions entered", "enter Race label \"RACE_SESSION\"",
                           "22 of 22 rider(s) finished", "QuickRace: state QuickRaceResults entered",
                           "back from the race (FromRace): GoToNextSession", "enter Race label \"RACE_SESSION\"",
                           "22 of 22 rider(s) finished", "back from the race (FromRace): GoToWeekendEnd",
                           "QuickRaceGameModeConf: state WeekendEndSave entered",
                           "QuickRaceGameModeConf: state WeekendEnd entered", "MainMenu: state MainMenuRoot entered",
                           "quit dialog \"QuitDialog\" answered YES"}) {
    const size_t next = log.find(text, at);
    ASSERT_NE(next, std::string::npos) << text << "\n" << log.substr(at);
    at = next;
  }
  EXPECT_NE(log.find("ended by quit"), std::string::npos) << log.substr(at);
  EXPECT_EQ(PadFinalOrder(log).size(), 44u) << "both races classify the whole field";
  // The saved weekend read back, as the table tool reads it.
  const std::string tables = m_root + "/tables.txt";
  const std::string command = std::string(ZEPH_RACERESULTS) + " --game '" + kPadGameDir +
                              "' '" + appdata + "' > '" + tables + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(tables);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("race 1: 22 rider(s)"), std::string::npos) << text;
  EXPECT_NE(text.find("race 2: 22 rider(s)"), std::string::npos) << text;
  EXPECT_EQ(LinesWith(text, {" finished"}).size(), 44u) << text;
}

// Photo mode over the replay takes the picture: the photo save page holds it with the free camera's
// controls off, and back from it the photo mode page shows again with the camera the player's; back
// again leaves photo mode for the replay, and the weekend goes on to its end.
TEST_F(MenuPadRun, ThePictureTakenInPhotoModeOpensThePhotoSavePageAndBackReturnsToPhotoMode) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "whole races run in the normal build only";
#endif
  m_padScript = "frame 1: connect pad0\n";
  const PadRun run = PlayAutomation("PhotoSave", 40000, "/FSM/Menu/States,/UI/RACE/PHOTO,/UI/SCREENS/PHOTO_SAVE,/CAMERALIB");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  size_t at = 0;
  for (const char* text : {"QuickRace: state QuickRaceReplayPhotoMode entered", "photo mode page: the free camera is on",
                           "photo mode page: a snapshot is asked for", "QuickRace: state QuickRaceReplayPhotoSave entered",
                           "photo save page: the free camera holds the picture",
                           "QuickRace: state QuickRaceReplayPhotoMode entered",
                           "photo save page: left, the free camera takes the controls again",
                           "photo mode page: the free camera is on", "photo mode page: left",
                           "QuickRace: state QuickRaceReplay entered", "MainMenu: state MainMenuRoot entered"}) {
    const size_t next = run.errors.find(text, at);
    ASSERT_NE(next, std::string::npos) << text << "\n" << run.errors.substr(at);
    at = next;
  }
  EXPECT_NE(run.errors.find("ended by quit, exit code 0"), std::string::npos) << run.errors.substr(at);
}

// The second player's pad lost in the split-screen race: the race asks the players with the lost
// controller's dialog, a start press on a third pad answers it, that pad takes over the second
// player's scripts and the race's input is set up again for both.
TEST_F(MenuPadRun, TheSplitScreenRaceAsksForTheLostSecondPadAndAnotherPadTakesOver) {
  const std::string logs = "/GAME/MACRO_CONTROLLER/RACE,/GAME/MODES/QUICK_RACE,/FSM/Menu/States,/GAME/DIALOGS/VIEWS,/UI/DIALOG/DISCONNECTION";
  m_padScript =
      "frame 1: connect pad0\nframe 1: connect pad1\nframe 1: connect pad2\nframe 6000: disconnect pad1\n"
      "frame 6060: press pad2 PAD_START\nframe 6066: release pad2 PAD_START\nframe 6400: release pad2 PAD_START\n";
  const PadRun run = PlayAutomation("SplitScreen", 6400, logs);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  size_t at = 0;
  for (const char* text : {"the race's input: 5 game maps, on for 2 player(s)", "the second pad went: asking the players",
                           "Menu\\PleaseWait.kzf open for the type \"PleaseWait\"",
                           "pad 2 takes the second player's controls", "the race's input: 5 game maps, on for 2 player(s)"}) {
    const size_t next = run.errors.find(text, at);
    ASSERT_NE(next, std::string::npos) << text << "\n" << run.errors.substr(at);
    at = next;
  }
}

// The split-screen weekend ridden to its end by two players (both pads connected, the AI on both
// bikes): its category page takes the second player and the pad goes on through the rider and
// track pages, each race runs with both on screen and the
// whole field rides to the flag, the weekend's end saves the player's progression and leads back to
// the main menu, where the game is quit. The next start reads the progression back: the experience
// of both races.
TEST_F(MenuPadRun, TheSplitScreenWeekendIsRiddenByTwoToItsEndAndItsProgressionSaved) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "whole races run in the normal build only";
#endif
  const std::string appdata = m_root + "/player";
  const std::string logs = "/GAME/DIRECTOR,/FSM/Menu/States,/GAME/MODES/QUICK_RACE,/GAME/MACRO_CONTROLLER/RACE,"
                           "/GAME/RACE/SESSION,/GAME/MODULES/MAIN_MENU,/UI/Behaviour,/UI/SCREENS";
  m_padScript = "frame 1: connect pad0\nframe 1: connect pad1\n";
  const PadRun run = PlayAutomation("SplitScreen", 60000, logs, appdata);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string& log = run.errors;
  size_t at = log.find("enter GameModeConf label \"SPLITSCREEN_QUICKRACE\"");
  ASSERT_NE(at, std::string::npos) << log;
  // The pad's OK on the category page leads on to the quick race's rider and track pages, whose
  // choices (the official riders' second row, the first track) the weekend takes.
  for (const char* text : {"state SplitScreenSelection entered", "SELECTION_ACCEPTED to the controller",
                           "SplitScreenQuickRaceGMConf: state RiderModeSelection entered",
                           "SplitScreenQuickRaceGMConf: state OfficialRiderSelection entered",
                           "SplitScreenQuickRaceGMConf: state TrackSelection entered", "to the race: EXIT_TO_RACE_SPLITSCREEN"}) {
    const size_t next = log.find(text, at);
    ASSERT_NE(next, std::string::npos) << text << "\n" << log.substr(at);
    at = next;
  }
  const size_t riders = log.find("riders of category ");
  EXPECT_EQ(PadIdAfter(log, "rider ", log.find('\n', riders)), PadIdText("PIL_02", true)) << log.substr(riders);
  EXPECT_NE(log.find("weekend " + PadIdText("WE_ALDORIA", false) + " chosen"), std::string::npos) << log;
  EXPECT_EQ(PadIdAfter(log, "the race's settings: track ", at), PadIdText("TRK_ALDORIA_HILLS", true)) << log.substr(at);
  EXPECT_EQ(PadIdAfter(log, "pre-race overprint: rider ", at), PadIdText("PIL_02", true)) << log.substr(at);
  int earned = 0;
  for (int race = 0; race < 2; ++race) {
    at = log.find("to the race: EXIT_TO_RACE_SPLITSCREEN", at);
    ASSERT_NE(at, std::string::npos) << "race " << race << "\n" << log;
    const size_t settings = log.find("the race's settings: ", at);
    ASSERT_NE(settings, std::string::npos) << log.substr(at);
    int riders = 0, players = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find(", ", settings), ", %d rider(s), %d player(s) on screen", &riders, &players), 2)
        << log.substr(settings, 200);
    EXPECT_EQ(players, 2) << log.substr(settings, 200);
    EXPECT_GT(riders, 2);
    EXPECT_NE(log.find("the race's input: 5 game maps, on for 2 player(s)", settings), std::string::npos);
    const std::string finished = std::to_string(riders) + " of " + std::to_string(riders) + " rider(s) finished";
    for (const char* text : {": lap 1 in ", finished.c_str(), "QuickRace: state QuickRaceResults entered"}) {
      const size_t next = log.find(text, at);
      ASSERT_NE(next, std::string::npos) << text << "\n" << log.substr(at);
      at = next;
    }
    const std::string award = "race end: the profile took the session's statistics and ";
    at = log.find(award, at);
    ASSERT_NE(at, std::string::npos) << log;
    int points = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at + award.size(), "%d experience point(s)", &points), 1);
    EXPECT_GT(points, 0);
    earned += points;
    at = log.find(race == 0 ? "back from the race (FromRace): GoToNextSession" : "back from the race (FromRace): GoToWeekendEnd",
                  at);
    ASSERT_NE(at, std::string::npos) << log;
  }
  for (const char* text : {"SplitScreenQuickRaceGMConf: state SplitScreenWeekendEndSave entered",
                           "SplitScreenQuickRaceGMConf: state SplitScreenWeekendEnd entered",
                           "MainMenu: state MainMenuRoot entered", "quit dialog \"QuitDialog\" answered YES"}) {
    const size_t next = log.find(text, at);
    ASSERT_NE(next, std::string::npos) << text << "\n" << log.substr(at);
    at = next;
  }
  EXPECT_NE(log.find("ended by quit", at), std::string::npos) << log.substr(at);

  m_padScript = "frame 1: connect pad0\n";
  const PadRun next = PlayAutomation("MainMenuBack", 900, logs, appdata);
  EXPECT_EQ(next.exitCode, 0) << next.errors;
  const std::string expected = "game progression read back: " + std::to_string(earned) + " experience point(s)";
  EXPECT_NE(next.errors.find(expected), std::string::npos) << expected << "\n" << next.errors;
}
#endif

// What the rewind page says of the race at its opening and as the race is taken up again.
struct RewindMoment {
  float cursor = -1.0f;
  unsigned frames = 0;
  float raceTime = -1.0f;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  int used = -1;
};

bool ReadRewindMoment(const std::string& line, const char* what, RewindMoment& m) {
  const size_t at = line.find(what);
  if (at == std::string::npos) return false;
  return std::sscanf(line.c_str() + at + std::strlen(what),
                     ": cursor %f of %u frame(s), race time %f s, the player's bike at (%f, %f, %f), %d rewind(s) used",
                     &m.cursor, &m.frames, &m.raceTime, &m.x, &m.y, &m.z, &m.used) == 7;
}

// The rewind as the player uses it: thirty seconds into the race his rewind key opens the rewind
// page and the race winds back, its clock and his bike with it (the first time his left trigger
// winds it faster and X holds the picture); A takes the race up again from the moment shown and
// the HUD counts one rewind fewer. He uses the six his options give him; the key then offers none,
// and the race rides on to its finish and its results.
TEST_F(MenuPadRun, TheRewindKeyWindsTheRaceBackUntilNoRewindIsLeft) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "whole races run in the normal build only";
#endif
  m_closeOnceSeen = "QuickRace: state QuickRaceResults entered";
  const PadRun run = PlayAutomation("QuickRaceRewind", 40000,
                                    "/GAME/STAGE,/FSM/Menu/States,/UI/RACE/REWIND,/UI/RACE/HUD,/GAME/MACRO_CONTROLLER/RACE");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<std::string> lines =
      LinesWith(run.errors, {"[/UI/RACE/REWIND] ", "QuickRace: state ", "options applied", "stage: race", "final result: rider "});
  std::string flow;
  for (const std::string& line : lines) flow += line + "\n";
  size_t i = 0;
  auto next = [&](const std::string& text) {
    while (i < lines.size() && lines[i].find(text) == std::string::npos) ++i;
    return i < lines.size();
  };
  ASSERT_TRUE(next("QuickRace: state QuickRaceRunning entered")) << flow;
  const size_t racing = i;
  constexpr int kRewinds = 6;  // the options' count
  for (int left = kRewinds; left >= 1; --left) {
    const std::string on = "rewind mode on: " + std::to_string(left) + " rewind(s) left";
    ASSERT_TRUE(next(on)) << on << "\n" << flow;
    ASSERT_TRUE(next("QuickRace: state QuickRaceRewind entered")) << flow;
    RewindMoment opened, chosen, held;
    ASSERT_TRUE(next("rewind page opened")) << flow;
    ASSERT_TRUE(ReadRewindMoment(lines[i], "rewind page opened", opened)) << lines[i];
    const size_t page = i;
    ASSERT_TRUE(next("the race goes on from the moment chosen")) << flow;
    ASSERT_TRUE(ReadRewindMoment(lines[i], "the race goes on from the moment chosen", chosen)) << lines[i];
    SCOPED_TRACE(lines[page] + "\n" + lines[i]);
    EXPECT_EQ(opened.used, kRewinds - left);
    EXPECT_EQ(chosen.used, kRewinds + 1 - left) << "the rewind is counted as the race is taken up";
    EXPECT_GT(opened.frames, 60u) << "a second or more recorded to wind back through";
    // The race is back where it was: its clock earlier, the player's bike back along its way.
    EXPECT_LT(chosen.raceTime, opened.raceTime - 0.5f);
    EXPECT_LT(chosen.cursor, opened.cursor);
    EXPECT_GT(std::hypot(chosen.x - opened.x, chosen.z - opened.z), 5.0f);
    // On the way back the cursor only goes down, the clock with it, to the moment chosen.
    float lastCursor = opened.cursor, lastTime = opened.raceTime;
    for (size_t c = page + 1; c < i; ++c) {
      if (!ReadRewindMoment(lines[c], "rewind cursor", held)) continue;
      EXPECT_LE(held.cursor, lastCursor) << lines[c];
      EXPECT_LE(held.raceTime, lastTime) << lines[c];
      lastCursor = held.cursor;
      lastTime = held.raceTime;
    }
    EXPECT_LE(chosen.raceTime, lastTime);
    if (left == kRewinds) {
      EXPECT_GT(opened.raceTime - chosen.raceTime, 4.0f) << "the trigger winds faster";
    }
    // Back on the race page, whose HUD shows the rewinds left.
    ASSERT_TRUE(next("QuickRace: state QuickRaceRunning entered")) << flow;
    const std::string hud = "options applied (alpha 100, gauge 1, rewinds " + std::to_string(left - 1) + ")";
    ASSERT_TRUE(next(hud)) << hud << "\n" << flow;
  }
  // None left: the key offers none, and the race rides on to its finish.
  ASSERT_TRUE(next("rewind refused: 0 rewind(s) left")) << flow;
  const size_t refused = i;
  ASSERT_TRUE(next("QuickRace: state QuickRaceResults entered")) << flow;
  for (size_t c = refused; c < i; ++c) EXPECT_EQ(lines[c].find("QuickRaceRewind"), std::string::npos) << lines[c];
  EXPECT_EQ(LinesWith(run.errors, {"final result: rider "}).size(), 22u) << flow;
  EXPECT_EQ(LinesWith(run.errors, {"rewind mode on: "}).size(), static_cast<size_t>(kRewinds)) << flow;
  EXPECT_GT(i, racing);
}

// The time attack's race page takes the rewind key as the quick race's does: the run winds back
// under the rewind page and goes on from the moment shown, one of the player's rewinds used.
TEST_F(MenuPadRun, TheTimeAttacksRewindKeyWindsTheRunBack) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "whole races run in the normal build only";
#endif
  const PadRun run = PlayAutomation("TimeAttackRewind", 8000, "/FSM/Menu/States,/UI/RACE/REWIND");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  size_t at = 0;
  for (const char* text : {"TimeAttack: state TimeAttackRunning entered", "rewind mode on: 6 rewind(s) left",
                           "TimeAttack: state TimeAttackRewind entered", "rewind page opened",
                           "the race goes on from the moment chosen", "TimeAttack: state TimeAttackRunning entered",
                           "TimeAttack: state TimeAttackExit entered", "ended by quit"}) {
    const size_t next = run.errors.find(text, at);
    ASSERT_NE(next, std::string::npos) << text << "\n" << run.errors.substr(at);
    at = next;
  }
  RewindMoment opened, chosen;
  for (const std::string& line : LinesWith(run.errors, {"[/UI/RACE/REWIND] "})) {
    ReadRewindMoment(line, "rewind page opened", opened);
    ReadRewindMoment(line, "the race goes on from the moment chosen", chosen);
  }
  EXPECT_EQ(opened.used, 0);
  EXPECT_EQ(chosen.used, 1);
  EXPECT_LT(chosen.raceTime, opened.raceTime - 0.5f) << "the run's clock went back";
  EXPECT_GT(std::hypot(chosen.x - opened.x, chosen.z - opened.z), 5.0f) << "and the player's bike with it";
}

}  // namespace menu_pad_run_tests

#endif

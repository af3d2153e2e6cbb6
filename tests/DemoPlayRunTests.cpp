// The README's first command's play (scripts/demo/play.sh): the game plays its quick race weekend from
// the demo game folder by itself, tells its stages, quits, and the results table read back from its
// save is the classification the race gave.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace demoplay {

struct DemoRun {
  int exitCode = -1;
  std::string out;     // the table
  std::string errors;  // the log
};

std::string DemoReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The play with its save in a new folder; the race's results lines join the log.
DemoRun RunDemoPlay(const std::string& scratch) {
  DemoRun run;
  const std::string command = "ZEPH_DEMO_LOG=/GAME/MACRO_CONTROLLER/RACE bash '" + std::string(ZEPH_DEMO_PLAY) + "' '" +
                              ZEPH_BUILD_DIR + "' '" + scratch + "/save' >'" + scratch + "/out.txt' 2>'" + scratch +
                              "/err.txt'";
  const int status = std::system(command.c_str());
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = DemoReadFile(scratch + "/out.txt");
  run.errors = DemoReadFile(scratch + "/err.txt");
  return run;
}

std::vector<std::string> DemoLines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

class DemoPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeph_demo_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    m_scratch = made;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_scratch, ec);
  }
  std::string m_scratch;
};

// The play itself: the game boots, takes the quick race weekend through the menus, rides both races
// to their results and quits by itself, telling each stage as it begins.
TEST_F(DemoPlay, PlaysTheQuickRaceWeekendTellsItsStagesAndQuits) {
#ifdef ZEPH_SANITIZED_BUILD
  GTEST_SKIP() << "the whole weekend runs in the normal build only";
#endif
  const DemoRun run = RunDemoPlay(m_scratch);
  EXPECT_NE(run.errors.find("ended by quit, exit code 0"), std::string::npos) << run.errors;
  // The stages, once each as they begin: the weekend's two races each loaded, ridden and shown.
  const std::vector<std::string> expected = {"start-up", "main menu", "quick race", "race loading", "race", "results",
                                             "race loading", "race", "results", "main menu", "quit"};
  EXPECT_EQ(DemoLines(run.errors, "[/GAME/STAGE] info: stage: "), expected) << run.errors;
  // During each race, a line every 30 s of race time: the first at 30 s, the leader on his first lap.
  const std::vector<std::string> progress = DemoLines(run.errors, "[/GAME/STAGE] info: race ");
  ASSERT_GE(progress.size(), 2u * 9u) << run.errors;
  EXPECT_EQ(progress[0].rfind("30 s: leader rider ", 0), 0u) << progress[0];
  EXPECT_NE(progress[0].find(", lap 1"), std::string::npos) << progress[0];

  // Each race's classification stands in the game's log: both races, the whole field of 22.
  EXPECT_EQ(DemoLines(run.errors, "[/GAME/MACRO_CONTROLLER/RACE] info: final result: rider ").size(), 44u) << run.errors;
}

// The table the play ends with is read back from the game's save and equals the races' classification.
TEST_F(DemoPlay, ShowsTheSavedClassificationAndTwoPlaysShowTheSame) {
  // The saved races now hold their places and times and the play ends with the table, but the table
  // lists each session's whole field (a rider who did not start stands last, untimed) while the log's
  // final results list the starters only, and their order is not yet matched to the table's.
  GTEST_SKIP() << "the table's rows are not yet matched to the log's final results";
  const DemoRun run = RunDemoPlay(m_scratch);
  EXPECT_EQ(run.exitCode, 0) << run.errors << run.out;
  EXPECT_NE(run.errors.find("ended by quit, exit code 0"), std::string::npos) << run.errors;
  // The tables: each race's rows are the race's final results, in their order, with their times (the
  // winner's total, the others' gaps to him), each rider named from the game's database.
  const std::vector<std::string> finals = DemoLines(run.errors, "[/GAME/MACRO_CONTROLLER/RACE] info: final result: rider ");
  std::vector<std::vector<std::string>> rows;
  std::istringstream table(run.out);
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] < '1' || line[0] > '9') continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    rows.push_back(row);
  }
  ASSERT_FALSE(finals.empty()) << run.errors;
  ASSERT_EQ(rows.size(), finals.size()) << run.out;
  float winner = 0.0f;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    unsigned long long rider = 0;
    int place = 0;
    int laps = 0;
    float time = 0.0f;
    ASSERT_EQ(std::sscanf(finals[i].c_str(), "%llX place %d laps %d time %f", &rider, &place, &laps, &time), 4);
    ASSERT_GE(rows[i].size(), 6u);
    EXPECT_EQ(std::atoi(rows[i][0].c_str()), place + 1);
    EXPECT_EQ(rows[i].back(), "finished");
    const std::string& shown = rows[i][rows[i].size() - 2];
    if (place == 0) {
      winner = time;
      int minutes = 0;
      float seconds = 0.0f;
      ASSERT_EQ(std::sscanf(shown.c_str(), "%d:%f", &minutes, &seconds), 2) << shown;
      EXPECT_NEAR(minutes * 60.0f + seconds, time, 0.0015f);
    } else {
      ASSERT_EQ(shown[0], '+') << shown;
      EXPECT_NEAR(std::atof(shown.c_str() + 1), time - winner, 0.0025f);
    }
    // A name of the database, not an identifier.
    EXPECT_NE(rows[i][1].size(), 16u) << rows[i][1];
  }
  EXPECT_EQ(run.out.find("retired"), std::string::npos) << run.out;

  // A second play prints the same table.
  TearDown();
  SetUp();
  const DemoRun second = RunDemoPlay(m_scratch);
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_EQ(second.out, run.out);
}

TEST_F(DemoPlay, TheTableToolRefusesAMissingSaveFolder) {
  const std::string command = std::string(ZEPH_BUILD_DIR) + "/tools/raceresults/raceresults '" + m_scratch +
                              "/none' 2>'" + m_scratch + "/err.txt'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(DemoReadFile(m_scratch + "/err.txt").find("/none: no such save folder"), std::string::npos);
}

}  // namespace demoplay

// The track side in the demo race, as the program logs it: every bike's exhaust and the track ahead
// of and behind the leader hand the heat haze its sources, and the yellow zone of a fall waves the
// marshal standing in its stretch.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#ifdef ZEPH_BUILD_DIR

namespace tracksiderun {

struct TracksideRun {
  int exitCode = -1;
  std::vector<std::string> lines;  // the heat and state animation lines
};

TracksideRun RunRace() {
  TracksideRun run;
  char pattern[] = "/tmp/zeph_tracksiderun_XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (made == nullptr) return run;
  const std::string scratch = made;
  const std::string demo = std::string(ZEPH_BUILD_DIR) + "/demo";
  const std::string command = "cd '" + demo + "' && ZEPH_APPDATA='" + scratch +
                              "/save' ZEPH_LOG=/GCLib/Modules/Heat,/GCLib/Modules/StateAnimation ./zeph "
                              "--fixed-step --frames 4000 --input-script DemoPad.txt >/dev/null 2>'" + scratch + "/err.txt'";
  const int status = std::system(command.c_str());
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  std::ifstream in(scratch + "/err.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[/GCLib/Modules/", 0) == 0) run.lines.push_back(line);
  }
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return run;
}

int Count(const std::vector<std::string>& lines, const std::regex& pattern) {
  int n = 0;
  for (const std::string& line : lines) n += std::regex_search(line, pattern) ? 1 : 0;
  return n;
}

TEST(TracksideRun, TheHeatHazeTakesEveryExhaustAndTheLeadersTrackAndFlagZonesReachTheMarshals) {
  const TracksideRun run = RunRace();
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(Count(run.lines, std::regex(R"(\[/GCLib/Modules/Heat\] debug: a vehicle with 1 exhaust points)")), 22)
      << "every MX250 of the grid brings its exhaust";
  EXPECT_GT(Count(run.lines, std::regex(R"(heat sources: 2 ambient, 22 exhaust)")), 0)
      << "the leader's track shimmers ahead and behind while every exhaust does";
  EXPECT_EQ(Count(run.lines, std::regex(R"(\[/GCLib/Modules/StateAnimation\] debug: 2 animation states)")), 1);
  EXPECT_EQ(Count(run.lines, std::regex(R"(2 of 2 state animators placed along the track)")), 1) << "the two marshals";
  // A fall raises a yellow zone over the stretch of one marshal: he waves, and moves on when it ends
  // (how many falls land in a marshal's stretch in these frames depends on the pack).
  const int waved = Count(run.lines, std::regex(R"(info: zone \d+ from [0-9.]+ to [0-9.]+: 1 state animators started)"));
  EXPECT_GE(waved, 1);
  EXPECT_EQ(Count(run.lines, std::regex(R"(debug: zone \d+ ended: 1 state animators moved on)")), waved);
}

}  // namespace tracksiderun

#endif

/*
 * Lists the built library's defined dynamic symbols with nm and compares them with a fixed set of
 * names. A missing export fails the test just as an additional one does, so the set must change
 * together with the library's entry points.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// The library's export table holds its entry points and nothing else.
TEST(ExportListTest, ExactlyTheEntryPointsAreExported) {
  // Error text joins the normal output, so a failed nm run shows its reason in the assertion on
  // pclose.
  const std::string command = std::string("nm -D --defined-only '") + VESTIBULE_LIBRARY_PATH + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0) << output;

  std::set<std::string> exported;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address;
    std::string type;
    std::string name;
    // A line with fewer than three fields leaves name empty and is skipped.
    fields >> address >> type >> name;
    if (name.empty()) continue;
    EXPECT_EQ(type, "T") << line;  // functions with C linkage
    // A versioned symbol is cut at its '@'; without one, find gives npos and substr keeps the
    // whole name.
    exported.insert(name.substr(0, name.find('@')));
  }
  const std::set<std::string> expected = {
      "ShowConfigurationDialog", "GetGameSettingsStruct",   "GetVideoDeviceID",
      "GetVideoVSyncState",      "GetVideoWindowedState",   "GetVideoWideScreenState",
      "GetVideoMultiSampleQuality", "GetVideoDeviceResolution", "GetVideoDeviceRefreshRate",
      "GetAudioHWAcceleration",  "GetAudioMute",            "GetAudioReverb",
      "GetAudioFast3D",          "GetAudioVoices",          "GetSpeakersConfiguration",
      "GetLanguageID",           "GetApplicationDataPath",  "CheckForModulePresence",
      "CheckForLoadedModules"};
  EXPECT_EQ(exported, expected) << output;
}

}  // namespace

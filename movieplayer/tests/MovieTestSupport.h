#pragma once
// Shared set-ups of the movie player's tests: movies compiled from descriptions by the kzfmake tool.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kiv/core/Types.h"

#ifndef ZEPH_KZFMAKE_PATH
#error "the movie tests need the path of the kzfmake tool (tools/kzfmake/CMakeLists.txt sets it)"
#endif

namespace movietest {

using Bytes = std::vector<KIV::uint8>;

// Runs kzfmake with the arguments; its exit code (-1 when it did not exit).
inline int RunKzfmake(const std::string& arguments, std::string* output = nullptr) {
  const std::string command = std::string(ZEPH_KZFMAKE_PATH) + " " + arguments;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = ::pclose(pipe);
  if (output != nullptr) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string t = s.str();
  return Bytes(t.begin(), t.end());
}

// The description compiled by the tool into path (host path, relative to the working folder);
// empty when the tool refuses it.
inline Bytes CompileTo(const std::string& description, const std::string& path) {
  const std::string source = path + ".txt";
  std::ofstream(source, std::ios::binary | std::ios::trunc) << description;
  if (RunKzfmake("'" + source + "' '" + path + "' 2>/dev/null") != 0) return {};
  return ReadBytes(path);
}

// The tag bodies of the main stream in order (code, body).
struct RawTag {
  KIV::uint16 code;
  Bytes body;
};
inline std::vector<RawTag> MainTags(const Bytes& movie) {
  std::vector<RawTag> tags;
  size_t pos = 53;
  while (pos + 6 <= movie.size()) {
    const KIV::uint16 code = static_cast<KIV::uint16>(movie[pos] | (movie[pos + 1] << 8));
    const KIV::uint32 length = movie[pos + 2] | (movie[pos + 3] << 8) | (movie[pos + 4] << 16) |
                               (static_cast<KIV::uint32>(movie[pos + 5]) << 24);
    pos += 6;
    if (pos + length > movie.size()) break;
    tags.push_back({code, Bytes(movie.begin() + static_cast<long>(pos), movie.begin() + static_cast<long>(pos + length))});
    pos += length;
  }
  return tags;
}

}  // namespace movietest

#include <filesystem>

#include "movieplayer/player/ZL_ZPlayer.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace movietest {

// A temporary game folder with the game's file system and a player without an engine; movies are
// compiled into it from descriptions.
class MovieFolderTest : public xmltest::XmlFolderTest {
 public:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    m_player = new CZL_ZPlayer(nullptr);
  }
  void TearDown() override {
    delete m_player;
    m_player = nullptr;
    xmltest::XmlFolderTest::TearDown();
  }
  // Writes the movie at the relative path ('/' separated); false when the tool refused it.
  bool MakeMovie(const std::string& path, const std::string& description) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    return !CompileTo(description, path).empty();
  }

  CZL_ZPlayer* m_player = nullptr;
};

}  // namespace movietest

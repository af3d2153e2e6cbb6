#pragma once
// The game folder made by the data build, mounted the way the game mounts it, for the tests that read
// the sample physics data.
#include <gtest/gtest.h>

#include <filesystem>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"

namespace physicstest {

class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef ZEPH_GAME_DIR
    GTEST_SKIP() << "no game folder in this build";
#else
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(ZEPH_GAME_DIR);
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ASSERT_TRUE(MountGameArchives(nullptr));
    m_mounted = true;
#endif
  }
  void TearDown() override {
    if (!m_mounted) return;
    UnmountGameArchives();
    std::filesystem::current_path(m_previous);
  }
  std::filesystem::path m_previous;
  bool m_mounted = false;
};

}  // namespace physicstest

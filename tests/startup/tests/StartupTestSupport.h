#pragma once
// The game folder mounted as the game mounts it, its XML read from the binary images (as the
// shipped game reads it).
#include <gtest/gtest.h>

#include "physics/tests/GameFolderPhysicsTests.h"
#include "xmllib/ZL_XmlDoc.h"

namespace startuptest {

class GameImagesTest : public physicstest::GameFolderTest {
 protected:
  void SetUp() override {
    physicstest::GameFolderTest::SetUp();
    if (!m_mounted) return;
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(m_options & ~CZL_AbsXmlMng::kOptionParseText);
  }
  void TearDown() override {
    if (m_mounted) CZL_XmlMng::GetInstance()->SetOptions(m_options);
    physicstest::GameFolderTest::TearDown();
  }
  KIV::uint32 m_options = 0;
};

}  // namespace startuptest

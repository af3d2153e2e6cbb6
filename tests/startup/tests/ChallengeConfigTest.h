#pragma once
// A challenge's race configuration, found among the game folder's race configurations, with its
// rider's settings read from the rider file.
#include <gtest/gtest.h>

#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/play/PlayElement.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"

namespace startuptest {

class ChallengeConfigTest : public GameImagesTest {
 protected:
  ChallengeConfigTest(const char* configName, const char* riderFile)
      : m_configName(configName), m_riderFile(riderFile) {}
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(RaceConfigManager::GetInstance()->Load(RaceConfigManager::kFileName));
    m_config = RaceConfigManager::GetInstance()->FindRaceConfig(CObjectId(m_configName));
    ASSERT_NE(m_config, nullptr);
    XmlMetadataReader reader;
    m_rider = static_cast<CVehicleCfg*>(reader.ReadFile(m_riderFile, nullptr, CVehicleCfg::GetMetadata()));
    ASSERT_NE(m_rider, nullptr);
  }
  void TearDown() override {
    MemDelete(m_rider);
    if (RaceConfigManager::HasInstance()) RaceConfSet::Destroy(RaceConfigManager::GetInstance()->GetSet());
    RaceConfigManager::DestroyInstance();
    GameImagesTest::TearDown();
  }
  // The configuration's play element record of that id, or null.
  const PlayElement::Params* Params(const char* id) const {
    for (const PlayElement::Params* params : m_config->PlayElement) {
      if (params->Id == CObjectId(id)) return params;
    }
    return nullptr;
  }

  const char* m_configName;
  const char* m_riderFile;
  RaceConfig* m_config = nullptr;
  CVehicleCfg* m_rider = nullptr;
};

}  // namespace startuptest

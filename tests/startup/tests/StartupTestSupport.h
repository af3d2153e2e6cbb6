#pragma once
// The game folder mounted as the game mounts it, its XML read from the binary images (as the
// shipped game reads it).
#include <gtest/gtest.h>

#include "ai/AIManager.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/config/NamedFloatTables.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/playelements/Respawn.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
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

// Takes away what the application's physics start-up left for the program, so the next test starts
// from nothing: the race scheduler, the vehicles' and the race's sides and terrain, the vehicle and
// set-up catalogues, the named tables, the world builder and the materials.
inline void UndoPhysicsStartUp() {
  ResetUpdateScheduler();
  CZL_AIManager::SetSeedClock(nullptr);
  RacePhysicsAccess::Instance().SetRaceTerrain(nullptr);
  Physics::VehiclePropertiesCatalog::GetInstance().Clear();
  KIV::TSingleton<Physics::WorldFactory>::DestroyInstance();
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
  SettingsPropertiesCatalog::DestroyInstance();
  ClearNamedFloatTables();
}

// The automatic respawn of the loaded race configurations switched off, for runs whose riders leave
// the track on purpose or by chance: with it on, any step past a track edge puts them back.
inline void SwitchOffAutomaticRespawn(RaceConfSet& set) {
  for (RaceConfig& config : set.Configs) {
    for (PlayElement::Params* params : config.PlayElement) {
      if (params != nullptr && params->GetClassID() == Respawn::Params::StaticClassID()) {
        static_cast<Respawn::Params*>(params)->EnableAutoRespawn = false;
      }
    }
  }
}

}  // namespace startuptest

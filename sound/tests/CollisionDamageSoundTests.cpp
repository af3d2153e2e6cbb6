// The knocks, scrapes, glass and damage sounds: the collision script's surfaces, impacts against
// scratches, the strength bands, the warm-up and the culling; the damage sound's picks and places.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "genericlib/math/Ran0Random.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "sound/game/SoundInput.h"
#include "sound/game/VEK_CarCollisionSoundsManager.h"
#include "sound/game/VEK_DamagaSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/tests/SoundTestSupport.h"

namespace collision_damage_tests {

using CollisionLib::MaterialsCatalog;

// Packs one sample library and registers a terrain group and a mobile-object group in the
// materials catalog. The helpers write collision scripts that refer to both: Script gives the
// header, Surface one surface named after a group, and Hit a contact whose mask selects the group.
// The groups must be there before ReadScript, since a surface with an unknown group name gets no
// object. WarmUp has to run before a collision is expected to sound.
class CollisionSoundTest : public soundtest::SoundLibTest {
 protected:
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    if (HasFatalFailure()) return;
    // Crash01 and Crash02 are variants; Crash03 is missing, Crash04 still counts.
    Pack("Sfx/Hits", {"Crash", "Crash01", "Crash02", "Crash04", "Medium", "Hard", "Scrape", "Special", "Glass"});
    MaterialsCatalog* catalog = MaterialsCatalog::GetInstance();
    const CollisionLib::Material* ground = catalog->AddMaterial(CObjectId("TC_M_GROUND"));
    const CollisionLib::Material* car = catalog->AddMaterial(CObjectId("TC_M_CAR"));
    ASSERT_TRUE(ground != nullptr && car != nullptr);
    CollisionLib::MaterialGroup* terrain = catalog->AddGroup(CObjectId("TerrainMaterials"));
    CollisionLib::MaterialGroup* mobile = catalog->AddGroup(CObjectId("MobileObjectMaterials"));
    ASSERT_TRUE(terrain != nullptr && mobile != nullptr);
    terrain->members |= ground->bit;
    mobile->members |= car->bit;
    // Hits carry the bit of the group, not that of the material, so these two are kept for the
    // tests.
    terrainBit = terrain->bit;
    mobileBit = mobile->bit;
  }
  void TearDown() override {
    // Destroyed ahead of the base teardown, so that pooled sounds and components do not carry over
    // into the next test.
    CZL_SoundManager::DestroyInstance();
    soundtest::SoundLibTest::TearDown();
  }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // The sample indices count through the names packed in SetUp: 0 is Crash, 4 Medium, 5 Hard and 6
  // Scrape, and the special sound and the glass go on with 7 and 8. A name added in front of these
  // shifts them all.
  static std::string Surface(const std::string& name, float maxFreq = 1.0f) {
    return "0\nm_szName " + name +
           "\nm_szKind X\nm_iSampleIndexImpact 0\nm_iSampleIndexImpactMed 4\nm_iSampleIndexImpactHard 5\n"
           "m_iSampleIndexScratch 6\nm_fSoilLow 0.1\nm_fSoilHigh 0.8\nm_fMinGainImpact 0.2\nm_fMaxGainImpact 1\n"
           "m_fMinGainScratch 0.2\nm_fMaxGainScratch 1\nm_fMinFreqImpact 0.5\nm_fMaxFreqImpact " +
           std::to_string(maxFreq) +
           "\nm_fMinFreqScratch 0.5\nm_fMaxFreqScratch 1\nm_fMinGainImpactInput 0\nm_fMaxGainImpactInput 1\n"
           "m_fMinGainScratchInput 0\nm_fMaxGainScratchInput 10\nm_fMinFreqImpactInput 0\nm_fMaxFreqImpactInput 1\n"
           "m_fMinFreqScratchInput 0\nm_fMaxFreqScratchInput 10\nEndStruct\n";
  }
  // Glass structs follow the surfaces in the file, so a test that wants them appends them to the
  // returned text and sets the flag.
  static std::string Script(const std::string& surfaces, int count, bool glass = false) {
    return "TXT0\n0\nm_szFilename Sfx\\Hits\nm_iSurfaces " + std::to_string(count) +
           "\nm_fMinDist 1\nm_fMaxDist 50\nm_fMinDistTV 2\nm_fMaxDistTV 80\nm_bHasGlassBrokenSounds " +
           (glass ? "1" : "0") + "\nm_fSpecialSoundThr 500\nm_fSpecialSoundIndex 7\nEndStruct\n" + surfaces;
  }
  // A hit at speed v along direction (x, y), the normal straight up.
  SoundCollisionRecord Hit(float vx, float vy, KIV::uint64 mask, float impulse = 200.0f) const {
    // With this normal, v . n is simply the y velocity: (0, -2) is a straight hit of strength 2,
    // while (5, -0.2) is a glancing one of strength 0.2, almost all of it along the surface.
    SoundCollisionRecord r;
    r.velocity[0] = vx;
    r.velocity[1] = vy;
    r.normal[1] = 1.0f;
    r.impulse = impulse;
    r.groupMask = mask;
    return r;
  }
  static void WarmUp(VEK_CarCollisionSoundsManager& m) {
    // 125 steps of 16 ms make exactly 2000 ms, the time for which a new manager stays silent.
    for (int i = 0; i < 125; ++i) m.Process({}, 16);
  }
  KIV::uint64 terrainBit = 0, mobileBit = 0;
};

TEST_F(CollisionSoundTest, TheScriptBuildsSurfacesOfKnownGroupsWithVariantsAndCappedFrequencies) {
  Write("Hits.col", Script(Surface("TerrainMaterials", 30.0f) + Surface("NoSuchGroup") + Surface("MobileObjectMaterials"), 3,
                           false) + "0\nm_szName CARWINDOW\nm_isoundIndex 8\nEndStruct\n");
  VEK_CarCollisionSoundsManager m("Collision");
  ASSERT_TRUE(m.ReadScript("Hits.col", false));
  ASSERT_NE(m.GetSurface(0), nullptr);
  EXPECT_EQ(m.GetSurface(1), nullptr) << "an unknown group leaves its slot empty";
  EXPECT_NE(m.GetSurface(2), nullptr);
  EXPECT_EQ(m.GetGlassSounds(), nullptr) << "no glass structs read without the flag";
  // The lists hold the light, medium and hard impacts at 0 to 2 and the scratch at 3. Only the
  // scratch loops, since it has to last as long as the contact does.
  const VEK_CarCollisionSurface& s = *m.GetSurface(0);
  EXPECT_EQ(s.m_lists[0].size(), 4u) << "Crash, 01, 02 and 04";
  EXPECT_EQ(s.m_lists[1].size(), 1u);
  EXPECT_EQ(s.m_lists[3].size(), 1u);
  EXPECT_TRUE(s.m_lists[3][0]->IsLooping());
  EXPECT_FALSE(s.m_lists[0][0]->IsLooping());
  // Script frequencies are multiplied by 8000: 30 would give 240000 and is held at 100000, while
  // the lower end of 0.5 gives 4000.
  EXPECT_FLOAT_EQ(s.m_settings.MaxFreqImpact, 100000.0f) << "30 x 8000 capped";
  EXPECT_FLOAT_EQ(s.m_settings.MinFreqImpact, 4000.0f);
  EXPECT_NE(m.GetSpecialSound(), nullptr);
  VEK_CarCollisionSoundsManager missing("Collision");
  EXPECT_FALSE(missing.ReadScript("Missing.col", false));
  EXPECT_FALSE(missing.ReadScript("Missing.col", true));
}

TEST_F(CollisionSoundTest, TheManagerItsSurfacesAndTheirSettingsAreReflected) {
  Write("Hits.col", Script(Surface("TerrainMaterials") + Surface("MobileObjectMaterials"), 3, false));
  VEK_CarCollisionSoundsManager m("Collision");
  ASSERT_TRUE(m.ReadScript("Hits.col", false));
  const KIV::Metadata::Class* manager = VEK_CarCollisionSoundsManager::GetMetadata();
  EXPECT_STREQ(manager->GetName(), "CollisionSoundManager");
  const KIV::Metadata::Property* surfaces = manager->GetProperty("Surfaces");
  ASSERT_NE(surfaces, nullptr);
  EXPECT_EQ(surfaces->GetClass(), VEK_CarCollisionSurface::GetMetadata());
  // The count is the size of the slot array, not the number of surfaces read, so code that walks
  // this property must expect null entries.
  ASSERT_EQ(surfaces->GetCount(&m), VEK_CarCollisionSoundsManager::kMaxSurfaces);
  // The slots hold pointers, so the data address is that of a pointer and needs one more step to
  // reach the surface.
  const auto* second = static_cast<VEK_CarCollisionSurface* const*>(surfaces->GetDataPtr(&m, 1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(*second, m.GetSurface(1));

  const KIV::Metadata::Property* settings = VEK_CarCollisionSurface::GetMetadata()->GetProperty("SurfaceProperties");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetClass(), VEK_CarCollisionSurface::SCollisionSurface::GetMetadata());
  EXPECT_STREQ(settings->GetClass()->GetName(), "SurfaceInfo");
  // The curve floats are read where the script put them.
  const auto* info = static_cast<const VEK_CarCollisionSurface::SCollisionSurface*>(settings->GetDataPtr(*second, 0));
  const KIV::Metadata::Property* last = settings->GetClass()->GetProperty("MaxFreqScratchInput");
  ASSERT_NE(last, nullptr);
  // Addresses are compared and not values, because the scratch gain input has the same upper end
  // of 10 and a wrong field could pass unnoticed.
  EXPECT_EQ(static_cast<const float*>(last->GetDataPtr(info, 0)), &(*second)->m_settings.MaxFreqScratchInput);
  EXPECT_STREQ(static_cast<const char*>(settings->GetClass()->GetProperty("Name")->GetDataPtr(info, 0)),
               "MobileObjectMaterials");
}

TEST_F(CollisionSoundTest, ImpactsScratchesWarmUpAndStrengthBands) {
  Write("Hits.col", Script(Surface("TerrainMaterials") + Surface("MobileObjectMaterials"), 2));
  VEK_CarCollisionSoundsManager m("Collision");
  ASSERT_TRUE(m.ReadScript("Hits.col", false));
  VEK_CarCollisionSurface& ground = *m.GetSurface(0);
  VEK_CarCollisionSurface& car = *m.GetSurface(1);

  // Within the first two seconds: silent, and the collision waits.
  m.AddCollision(Hit(0.0f, -2.0f, terrainBit));
  m.Process({}, 16);
  m.Process({}, 16);
  EXPECT_EQ(m.GetCollisionCount(), 1);
  EXPECT_EQ(ground.m_status, 0);
  // With the 32 ms from the two calls above, the two seconds run out during these steps, and the
  // waiting collision is used up before they end.
  WarmUp(m);
  EXPECT_EQ(m.GetCollisionCount(), 0);
  // Without the boost the input would be |v . n|, which is 2 for this hit.
  EXPECT_FLOAT_EQ(ground.m_fGainInput, 260.0f) << "a boosted terrain impact of strength 2";

  // Two in one frame: the first only. A glancing contact against a mobile object is an impact.
  VEK_CarCollisionSoundsManager n("Collision");
  ASSERT_TRUE(n.ReadScript("Hits.col", false));
  WarmUp(n);
  n.AddCollision(Hit(5.0f, -0.2f, mobileBit));
  n.AddCollision(Hit(0.0f, -3.0f, terrainBit));
  EXPECT_FLOAT_EQ(n.GetCollision().velocity[0], 5.0f);
  n.Process({}, 16);
  // The terrain hit was the harder of the two, yet it came second and was dropped, so its surface
  // stays inactive.
  EXPECT_FALSE(n.GetSurface(0)->m_bActive);
  EXPECT_TRUE(n.GetSurface(1)->m_bActive);
  EXPECT_FLOAT_EQ(n.GetSurface(1)->m_fGainInput, 0.2f) << "|v . n| of an unboosted impact";

  // On terrain the same glancing contact scratches, and sounds 300 ms after lift-off.
  for (int i = 0; i < 3; ++i) m.Process({}, 16);
  m.AddCollision(Hit(5.0f, -0.2f, terrainBit));
  m.Process({}, 16);
  ASSERT_NE(ground.m_current[3], nullptr);
  EXPECT_TRUE(ground.m_current[3]->IsPlaying());
  int frames = 0;
  // The pointer is tested each time because the slot may be cleared when the scratch ends, and the
  // limit of 100 frames keeps a scratch that never stops from hanging the test.
  while (ground.m_current[3] != nullptr && ground.m_current[3]->IsPlaying() && frames < 100) {
    m.Process({}, 20);
    ++frames;
  }
  // 15 steps of 20 ms reach exactly 300 ms, which is not yet past the limit; the 16th step is.
  EXPECT_EQ(frames, 16) << "stopped once 300 ms passed without contact";

  // Strength bands: 0.5 starts a medium, 0.9 a hard sound (SoilLow 0.1, SoilHigh 0.8).
  car.m_fGainInput = car.m_fFreqInput = 0.5f;
  // The surface is driven directly here, without a collision: the inputs are set first, status 1
  // asks for an impact, and Process starts it. 0.5 lies between the two soil limits and gives the
  // medium sound; 0.9 is above the upper one and gives the hard sound.
  car.SetStatus(1);
  car.Process(16);
  EXPECT_TRUE(car.m_current[1]->IsPlaying());
  EXPECT_FALSE(car.m_current[2]->IsPlaying());
  car.m_fGainInput = car.m_fFreqInput = 0.9f;
  // The status is set again because each impact needs its own request.
  car.SetStatus(1);
  car.Process(16);
  EXPECT_TRUE(car.m_current[2]->IsPlaying());
}

TEST_F(CollisionSoundTest, APendingCollisionWaitsOutOfRangeAndGlassPlaysOnlyWithACollision) {
  std::string glass = "0\nm_szName CARWINDOW\nm_isoundIndex 8\nEndStruct\n";
  for (int i = 0; i < 6; ++i) {
    glass += "0\nm_szNameItem GLASSITEM_" + std::to_string(i) + "\nm_moveX " + std::to_string(i) + "\nm_moveZ 1\nEndStruct\n";
  }
  glass += "0\nm_szName LIGHT\nm_isoundIndex 8\nEndStruct\n";
  // Six item structs follow the header of each glass kind. They have to be present even when, as
  // here, they set nothing, so that the reader finds the number it expects.
  for (int i = 0; i < 6; ++i) glass += "0\nEndStruct\n";
  Write("Hits.col", Script(Surface("TerrainMaterials"), 1, true) + glass);
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  VEK_CarCollisionSoundsManager m("Collision");
  ASSERT_TRUE(m.ReadScript("Hits.col", false));
  ASSERT_NE(m.GetGlassSounds(), nullptr);
  EXPECT_FLOAT_EQ(m.GetGlassSounds()->m_kinds[0].items[3].moveX, 3.0f);
  m.SetOwner(component);
  m.SetTVMode(false);
  // This is the normal maximum distance from the script; the TV one would be 80.
  EXPECT_FLOAT_EQ(m.GetCullDistance(), 50.0f);
  WarmUp(m);

  CZL_Sound3D* window = m.GetGlassSounds()->m_kinds[0].sound;
  ASSERT_NE(window, nullptr);
  m.SetBrokenEvent({2, true}, 0);
  m.Process({}, 16);
  EXPECT_FALSE(window->IsPlaying()) << "no pending collision, no glass";
  // An item index beyond the six plays at the vehicle.
  m.SetBrokenEvent({9, true}, 0);
  // The glass event needs a pending collision in the same Process call, and this hit supplies it.
  m.AddCollision(Hit(0.0f, -2.0f, terrainBit));
  m.Process({3.0f, 0.0f, 0.0f}, 16);
  EXPECT_TRUE(window->IsPlaying());
  // The items of the window kind have x offsets of 0 to 5. Index 9 matches none of them, so the
  // sound sits at the vehicle's own x of 3.
  EXPECT_FLOAT_EQ(window->GetPos().x, 3.0f);

  for (int i = 0; i < 3; ++i) m.Process({}, 16);
  m.AddCollision(Hit(0.0f, -2.0f, terrainBit));
  // At 100 the vehicle is beyond the cull distance of 50, so Process leaves the pending collision
  // alone.
  m.Process({100.0f, 0.0f, 0.0f}, 16);
  EXPECT_FALSE(m.IsInRange());
  EXPECT_EQ(m.GetCollisionCount(), 1) << "kept while out of range";
  m.AddCollision(Hit(0.0f, -9.0f, terrainBit));
  EXPECT_FLOAT_EQ(m.GetCollision().velocity[1], -2.0f) << "new ones refused";
  // Back within range, the collision kept from before is used up without a new one being added.
  m.Process({}, 16);
  EXPECT_EQ(m.GetCollisionCount(), 0);
  // The component came from the sound manager, while m lives until the end of the test, so the
  // link is cut before the vehicle sounds are released.
  m.SetOwner(nullptr);
  sound->ReleaseVehicleSounds();
}

TEST_F(CollisionSoundTest, ThePoolsCloneCollisionAndDamageSounds) {
  Write("Hits.col", Script(Surface("TerrainMaterials"), 1));
  Write("Crash.dmg", "TXT0\n0\nszFileName Sfx\\Hits\niFileNumbers 9\nfMaxDist 40\nfIntensity_mintolerance 0.2\n"
                     "fIntensity_maxtolerance 0.8\nEndStruct\n");
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  VEK_CarCollisionSoundsManager* a = sound->GetCollisionSound("Hits.col", false);
  // A second request for the same file gives another manager with equal lists and settings but
  // sound objects of its own, so one vehicle's sounds do not cut off those of another.
  VEK_CarCollisionSoundsManager* b = sound->GetCollisionSound("Hits.col", false);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_EQ(sound->GetPooledCollision(1), b);
  ASSERT_NE(b->GetSurface(0), nullptr);
  EXPECT_EQ(b->GetSurface(0)->m_lists[0].size(), a->GetSurface(0)->m_lists[0].size());
  EXPECT_NE(b->GetSurface(0)->m_lists[0][0], a->GetSurface(0)->m_lists[0][0]);
  EXPECT_FLOAT_EQ(b->GetSurface(0)->m_settings.MaxFreqImpact, a->GetSurface(0)->m_settings.MaxFreqImpact);
  VEK_DamagaSound* d = sound->GetDamageSound("Crash.dmg", false);
  VEK_DamagaSound* e = sound->GetDamageSound("Crash.dmg", false);
  ASSERT_TRUE(d != nullptr && e != nullptr);
  EXPECT_EQ(d->GetSoundCount(), 6) << "nine templates give six sounds";
  EXPECT_EQ(e->GetSoundCount(), 6);
  EXPECT_NE(d->GetSound(0), e->GetSound(0));
  EXPECT_EQ(sound->GetDamageSound("NONE", false), nullptr);
  sound->ReleaseVehicleSounds();
  // The pool slots are empty after the release, so the pointers taken from them above are not used
  // any more.
  EXPECT_EQ(sound->GetPooledCollision(0), nullptr);
  EXPECT_EQ(sound->GetPooledDamage(0), nullptr);
}

TEST_F(CollisionSoundTest, DamagePlaysForTheFocusedVehicleWithinItsTolerances) {
  Write("Crash.dmg", "TXT0\n0\nszFileName Sfx\\Hits\niFileNumbers 6\nfMinDist 1\nfMaxDist 40\n"
                     "fIntensity_mintolerance 0.2\nfIntensity_maxtolerance 0.8\nfDamageMinVolumeAttenuator 0.5\n"
                     "fDamageMaxVolumeAttenuator 1\nEndStruct\n");
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  CZL_SoundComponent* component = sound->CreateSoundComponent(2);
  VEK_DamagaSound damage("Damage", true);
  ASSERT_TRUE(damage.ReadScript("Crash.dmg", false));
  damage.SetOwner(component);
  auto playing = [&] {
    int n = 0;
    for (int i = 0; i < 6; ++i) n += damage.GetSound(i)->IsPlaying() ? 1 : 0;
    return n;
  };
  // SetIntensity takes an address, so the value is kept in a variable that is still in scope when
  // Process runs.
  const float at = 0.2f;
  damage.SetIntensity(&at);
  damage.Process({}, {}, 16);
  EXPECT_EQ(playing(), 0) << "an unfocused vehicle never plays";

  // Makes the component the focused one, without which none of the cases below could play.
  sound->SetHighlightSoundComponent(component, false);
  struct Case {
    float intensity;
    bool plays;
    float gain;
  } cases[] = {{0.1f, false, 0.0f}, {0.2f, true, 0.5f}, {0.8f, true, 1.0f}, {0.9f, false, 0.0f}};
  // Both tolerances belong to the range: 0.2 plays at the lower attenuator of 0.5 and 0.8 at the
  // upper one of 1, while 0.1 and 0.9 play nothing.
  for (const Case& c : cases) {
    // Sounds from the case before are stopped, so that the count covers this Process call alone.
    for (int i = 0; i < 6; ++i) damage.GetSound(i)->Stop();
    damage.SetIntensity(&c.intensity);
    damage.Process({7.0f, 0.0f, 0.0f}, {}, 16);
    ASSERT_EQ(playing(), c.plays ? 1 : 0) << c.intensity;
    for (int i = 0; i < 6 && c.plays; ++i) {
      if (!damage.GetSound(i)->IsPlaying()) continue;
      EXPECT_NEAR(damage.GetSound(i)->GetGain(), c.gain, 1e-5f) << c.intensity;
      EXPECT_FLOAT_EQ(damage.GetSound(i)->GetPos().x, 7.0f);
    }
  }
  // In the cockpit the crunch sits 5 in front of the ear.
  component->m_SoundCameraMode = 3;
  for (int i = 0; i < 6; ++i) damage.GetSound(i)->Stop();
  const float mid = 0.5f;
  damage.SetIntensity(&mid);
  damage.Process({7.0f, 0.0f, 0.0f}, {}, 16);
  const KIV::SListener* ear = manager->GetListener();
  ASSERT_NE(ear, nullptr);
  for (int i = 0; i < 6; ++i) {
    if (!damage.GetSound(i)->IsPlaying()) continue;
    // The vehicle is still at x = 7, but in this camera mode its position has no part in where the
    // sound goes.
    EXPECT_FLOAT_EQ(damage.GetSound(i)->GetPos().x, ear->m_position[0] + 5.0f * ear->m_front[0]);
    EXPECT_FLOAT_EQ(damage.GetSound(i)->GetPos().z, ear->m_position[2] + 5.0f * ear->m_front[2]);
  }
  // All six playing: five draws fail and the index after the last draw is taken.
  for (int i = 0; i < 6; ++i) damage.GetSound(i)->Play();
  damage.SetSeed(1234);
  int32_t state = 1234;
  int last = 0;
  // Repeats the draws of PickSound from the same seed. NextFloatBelowOne moves the state on, and
  // its result times 6, cut to a whole number, is an index from 0 to 5.
  for (int i = 0; i < 5; ++i) last = static_cast<int>(Ran0Random::NextFloatBelowOne(state) * 6.0f);
  // The remainder wraps the step past the last sound: a last draw of 5 gives 0, and one of 2 gives
  // 3.
  EXPECT_EQ(damage.PickSound(), (last + 1) % 6);
  damage.SetOwner(nullptr);
  sound->ReleaseVehicleSounds();
}

TEST(DamageSoundTest, WithoutSoundsNothingIsPicked) {
  VEK_DamagaSound damage("Damage", true);
  EXPECT_EQ(damage.PickSound(), -1);
  // Nothing is checked afterwards; the call only has to return with no sounds, owner or intensity
  // set.
  damage.Process({}, {}, 16);
}

}  // namespace collision_damage_tests

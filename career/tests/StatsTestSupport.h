#pragma once
// Fixtures of the statistics tests: a small database whose two championships share a track (so the
// championship track list is T1, T2, T3; T4 is in no championship), with two unlockable types and
// the two distance and air-time achievements; a race of scripted vehicles whose physics state the
// tests set by hand; a recorder of the Steam stand-in's grants.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "career/PortalsManager.h"
#include "career/stats/RaceStatsObserver.h"
#include "career/stats/ZEPHStats.h"
#include "db/DataBaseMng.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/events/RaceSessionSetup.h"
#include "gamelib/race/RaceSettings.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "net/SteamAchievementWrapper.h"
#include "physics/pilot/Rider.h"
#include "physics/wheels/Wheel.h"

namespace statstest {

inline CObjectId Id(const char* name) { return CObjectId(name); }

// A class's own property names, in order.
inline std::vector<std::string> PropertyNames(const KIV::Metadata::Class* c) {
  std::vector<std::string> names;
  for (int i = 0; i < c->GetPropertyCount(); ++i) names.emplace_back(c->GetPropertyAt(i)->GetName());
  return names;
}

class RecordingWrapper : public IAchievementWrapper {
 public:
  bool UnlockAchievement(int index) override {
    unlocked.push_back(index);
    return true;
  }
  bool StoreStats() override { return true; }
  std::vector<int> unlocked;
};

class StatsDbTest : public dbtest::DbFolderTest {
 public:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    if (HasFatalFailure()) return;
    WriteTable("Data/DB/DB_Tracks.xml", R"(<Track Key="T1"/><Track Key="T2"/><Track Key="T3"/><Track Key="T4"/>)");
    WriteTable("Data/DB/DB_Weekends.xml", R"(<Weekend Key="W1" Track_Key="T1"/><Weekend Key="W2" Track_Key="T2"/>
        <Weekend Key="W3" Track_Key="T1"/><Weekend Key="W4" Track_Key="T3"/>)");
    WriteTable("Data/DB/DB_Championships.xml", R"(<Championship Key="CH1"><WeekendConf Weekend_Key="W1"/>
        <WeekendConf Weekend_Key="W2"/></Championship>
        <Championship Key="CH2"><WeekendConf Weekend_Key="W3"/><WeekendConf Weekend_Key="W4"/></Championship>)");
    WriteTable("Data/DB/MyZE/DB_UnlockableTypes.xml", R"(<Type Key="HELMET"/><Type Key="PICTURE"/>)");
    WriteTable("Data/DB/DB_Achievements.xml", R"(
        <Achievement Name="ACH_AIR" Context="TIME_IN_AIR"><PC_Achievement_ID>7</PC_Achievement_ID></Achievement>
        <Achievement Name="ACH_KM" Context="RACED_KILOMETERS"><PC_Achievement_ID>8</PC_Achievement_ID></Achievement>)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
    DB::InitServices();
    m_previousWrapper = STEAM_AchievementWrapper::SetInstance(&m_wrapper);
  }
  void TearDown() override {
    STEAM_AchievementWrapper::SetInstance(m_previousWrapper);
    dbtest::DbFolderTest::TearDown();
  }

  RecordingWrapper m_wrapper;
  IAchievementWrapper* m_previousWrapper = nullptr;
};

// The profile's container, registered while it lives, as the main-menu configuration does.
struct RegisteredContainer {
  RegisteredContainer() {
    dblib::GetStatisticsRegistry().Register(ZEPHStats::kStatsContainerName, &stats,
                                            ZEPHStats::StatsContainer::GetMetadata());
  }
  ~RegisteredContainer() { dblib::GetStatisticsRegistry().Unregister(&stats); }
  ZEPHStats::StatsContainer stats;
};

// A two-wheeled vehicle standing still on flat ground at the origin, with a rider.
struct ScriptedVehicle {
  explicit ScriptedVehicle(int index) : play(index) {
    CZL_PhysicsComponent& p = Physics();
    p.m_reference.ResetToIdentity();
    p.m_wheels = Physics::Wheel::ConstructArray(2);
    p.m_numWheels = 2;
    p.Rider = &rider;
    p.m_minCosDriftAngle = std::cos(30.0f * 3.14159265f / 180.0f);
    p.m_cosDriftAngle = 1.0f;
    play.vehicle->vehicleId = Id("BIKE");
    play.vehicle->PilotId = Id(("PIL_" + std::to_string(index)).c_str());
    SetGround(true, true);
  }
  ~ScriptedVehicle() { Physics().Rider = nullptr; }
  CZL_PhysicsComponent& Physics() { return *play.physics; }
  CZL_BaseVehicle* Vehicle() { return play.vehicle.get(); }
  // Each wheel on the ground, or lifted to the height above the ground under it.
  void SetGround(bool front, bool rear, float height = 0.5f) {
    const bool on[2] = {front, rear};
    for (KIV::uint32 i = 0; i < 2; ++i) {
      Physics::Wheel& w = *Physics().GetWheel(i);
      w.m_bOnGround = on[i];
      w.m_groundDistance = on[i] ? 0.0f : height;
      w.m_sContact.m_positionBump = {Position().x, 0.0f, Position().z};
      w.m_vPos = {Position().x, on[i] ? 0.3f : 0.3f + height, Position().z};
    }
  }
  void MoveTo(float x, float y, float z) { Physics().m_reference.m_position = {x, y, z}; }
  const KIV::GVector3& Position() { return Physics().m_reference.m_position; }
  void Drift(bool on) {
    Physics().m_fSpeed = on ? 10.0f : Physics().m_fSpeed;
    Physics().m_cosDriftAngle = on ? 0.5f : 1.0f;
  }
  void UpsideDown(bool on) {
    Physics().m_reference.m_pose.m[1][1] = on ? -1.0f : 1.0f;
  }
  void SetRaceDistance(float metres) { play.play->RaceDistance = metres; }

  playtest::PlayVehicle<> play;
  Physics::Rider rider;
};

// A race of scripted vehicles (the first one the local human unless told otherwise), made current.
class StatsRace : public racetest::TestRace {
 public:
  StatsRace(int riders, bool humanFirst = true) {
    std::vector<racetest::Rider> field(riders, racetest::Rider{CVehicleCfg::kFlagAI});
    if (humanFirst && riders > 0) field[0] = {CVehicleCfg::kFlagHuman, 0};
    m_settings = racetest::MakeSettings(field);
    m_settings->Track = Id("T2");
    m_settings->GameMode = GameData::QuickRaceSessionMode();
    m_pSettings = m_settings;
    for (int i = 0; i < riders; ++i) AddRider(humanFirst && i == 0);
  }
  ~StatsRace() override {
    m_pSettings = nullptr;
    racetest::DeleteSettings(m_settings);
  }
  // A participant that joins later.
  ScriptedVehicle& AddRider(bool human) {
    const int index = m_iParticipantCount;
    vehicles.push_back(std::make_unique<ScriptedVehicle>(index));
    CAbsVehicleData* data = CreateVehicleData();
    data->Vehicle = vehicles.back()->Vehicle();
    data->Results = &vehicles.back()->play.results;
    data->Index = index;
    VehicleData[index] = data;
    m_iParticipantCount = index + 1;
    if (human) m_LocalHumans.PushBack(data);
    return *vehicles.back();
  }
  void SetOnline(bool online) {
    m_settings->RaceType = online ? EOnlineQuickRace : EQuickRace;
  }
  ScriptedVehicle& Human() { return *vehicles[0]; }
  CAbsRaceSettings* m_settings = nullptr;
  std::vector<std::unique_ptr<ScriptedVehicle>> vehicles;
};

}  // namespace statstest

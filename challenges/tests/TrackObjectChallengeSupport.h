#pragma once
// Fixtures of the track-object challenges: the collidable-object fixture's loop track and rigid-body
// world, with behaviour kinds for gates, penalty objects, targets, barrels and jump targets; a
// vehicle whose play component follows the loop, with a manoeuvre tracker and a challenge element
// that makes the mechanics from their records; the collidable-object manager made and bound after
// the mechanics exist, as the race does.
#include <gtest/gtest.h>

#include <vector>

#include "challenges/ChallengePlayElement.h"
#include "challenges/tests/ChallengeTestSupport.h"
#include "collidables/tests/CollidablesTestSupport.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/wheels/Wheel.h"
#include "physics/world/Object.h"

namespace trackchallenge {

// Every record an event path carries, in order.
template <class P>
struct Recorder {
  Recorder(const char* path) {
    handler.Bind(this, &Recorder::On);
    handler.Subscribe(path, P::GetMetadata());
  }
  void On(P& p) { records.push_back(p); }
  RegistryMethodHandler<Recorder, P> handler;
  std::vector<P> records;
};

struct Raised {
  explicit Raised(const char* path) {
    handler.Bind(this, &Raised::On);
    handler.Subscribe(path);
  }
  void On() { ++count; }
  RegistryMethodHandler<Raised, void> handler;
  int count = 0;
};

class TrackChallengeTest : public colltest::CollidablesTest {
 protected:
  void SetUp() override {
    CollidablesTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* kind : {"TestGate", "TestSlowGate", "TestPenalty", "TestTarget", "TestBigTarget", "TestBarrel",
                             "TestLanding"}) {
      ASSERT_NE(Physics::CollisionCategoryTable::FindOrAdd(CObjectId(kind)), nullptr) << kind;
    }
    WriteSettings(colltest::StaticProcessor(64) + colltest::kDefaultTemplate);
    m_line = m_play.GetSpline(0);
    ASSERT_NE(m_line, nullptr);
    m_splines.PushBack(m_line);
    auto& play = *m_vehicle.vehicle.play;
    play.StartingPosition = m_line->Sample[0].Point;
    play.SetupSplines(m_splines, nullptr, 1, m_line->Sample[0].Point, nullptr);
    m_trackerParams.Id = CObjectId("Tracker");
    m_elementParams.Id = CObjectId("Challenge");
    m_elementParams.ManouverTrackerID = CObjectId("Tracker");
    m_results.fRaceTime = 0.0f;
    m_results.fLapTime = 0.0f;
    m_data.Results = &m_results;
    m_race.race->VehicleData[0] = &m_data;
  }
  void TearDown() override {
    m_vehicle.vehicle.play->DeletePlayElements();
    m_manager.reset();
    if (m_race.race) m_race.race->VehicleData[0] = nullptr;
    CollidablesTest::TearDown();
  }

  // A track object of a behaviour kind standing at the point.
  KIV::CObject3d* Place(const char* name, const KIV::GVector3& at, const char* kind,
                        const KIV::GVector3& half = {0.3f, 0.5f, 0.3f}) {
    return AddObject(name, at, half, {{"PhyType", kind}});
  }
  // The loop's sample whose distance to the end is nearest the given one.
  const CZL_SplineInfo& SampleAt(float distanceToEnd) const {
    return *m_line->GetSample(m_line->GetSampleIndexAtDistance(distanceToEnd));
  }

  // The tracker (its manoeuvres given) and the challenge element with the mechanic records; the
  // element makes the mechanics. Then the collidable-object manager and its binding.
  template <class M>
  M& Build() {
    CZL_PlayComponent& play = *m_vehicle.vehicle.play;
    play.AddPlayElement(m_trackerParams.CreateElement(), &m_trackerSettings, &m_trackerParams);
    m_manager = MakeManager();
    play.AddPlayElement(m_elementParams.CreateElement(), &m_elementSettings, &m_elementParams);
    m_element = dynamic_cast<ChallengePlayElement*>(play.FindPlayElement(CObjectId("Challenge")));
    EXPECT_NE(m_element, nullptr);
    m_manager->BindObjects(&m_world, false);
    M* mechanic = m_element != nullptr && !m_element->GetMechanics().IsEmpty()
                      ? dynamic_cast<M*>(m_element->GetMechanics()[0])
                      : nullptr;
    EXPECT_NE(mechanic, nullptr);
    return *mechanic;
  }

  // The body the processors gave the track object, or null.
  Physics::Object* BodyOf(KIV::CObject3d* object) const {
    CDeformableCollidableObj3d* collidable = Of(object);
    for (CollidableObjectsProcessor* processor : m_manager->GetProcessors()) {
      for (const CollidablePoolSlot& slot : processor->GetActiveObjects()) {
        if (slot.object == collidable) return slot.body;
      }
    }
    return nullptr;
  }
  CollidablePoolSlot* SlotOf(KIV::CObject3d* object) const {
    CDeformableCollidableObj3d* collidable = Of(object);
    for (CollidableObjectsProcessor* processor : m_manager->GetProcessors()) {
      for (CollidablePoolSlot& slot : processor->GetActiveObjects()) {
        if (slot.object == collidable) return &slot;
      }
    }
    return nullptr;
  }
  // A contact of the bike with the track object, as the physics reports it to the observers.
  template <class O>
  void Touch(O& observer, KIV::CObject3d* object) {
    Physics::CollisionInfo info;
    info.otherObject = BodyOf(object);
    ASSERT_NE(info.otherObject, nullptr) << "the object has a body";
    info.ownObject = m_vehicle.vehicle.physics->m_physicsObject;
    static_cast<Physics::VehicleCollisionsObserver&>(observer).OnCollision(info);
  }
  // Two wheels at the points, on the ground (on the object under each when given).
  void SetWheels(const KIV::GVector3& a, const KIV::GVector3& b) {
    CZL_PhysicsComponent& p = *m_vehicle.vehicle.physics;
    if (p.m_wheels == nullptr) {
      p.m_wheels = Physics::Wheel::ConstructArray(2);
      p.m_numWheels = 2;
    }
    p.m_wheels[0].m_vPos = a;
    p.m_wheels[1].m_vPos = b;
    for (int i = 0; i < 2; ++i) p.m_wheels[i].m_bOnGround = true;
  }
  // A fresh track for the next case of a table: no elements, mechanic records, manager or objects.
  void ClearTrack() {
    m_vehicle.vehicle.play->DeletePlayElements();
    m_element = nullptr;
    m_manager.reset();
    m_objects.clear();
    m_world.GetCollidableObjects().Clear();
    for (ChallengeMechanic::Params* p : m_elementParams.Mechanics) MemDelete(p);
    m_elementParams.Mechanics.Clear();
    for (ChallengeMechanic::Settings* s : m_elementSettings.Mechanic) MemDelete(s);
    m_elementSettings.Mechanic.Clear();
  }
  void StartRace() {
    if (m_element != nullptr) m_element->OnLifeTimeStart();
  }

  challengetest::CurrentRace m_race;
  challengetest::TrackedVehicle m_vehicle;
  CZL_SampledSpline* m_line = nullptr;
  KIV::CGrowableArray<CZL_SampledSpline*> m_splines;
  ManouverTracker::Params& m_trackerParams = m_vehicle.params;
  ManouverTrackerSettings& m_trackerSettings = m_vehicle.settings;
  ChallengePlayElement::Params m_elementParams;
  ChallengePlayElementSettings m_elementSettings;
  ChallengePlayElement* m_element = nullptr;
  colltest::ManagerPtr m_manager;
  CAbsVehicleResults m_results;
  CAbsVehicleData m_data;
};

}  // namespace trackchallenge

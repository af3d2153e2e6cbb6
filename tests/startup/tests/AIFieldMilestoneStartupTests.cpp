// The whole field of the sample race, one lap: 22 motocross riders (the local human ridden by the AI)
// wait at the gate, leave on the lights, overtake and avoid one another; a rider who comes off his
// bike is put back by the race and rides on; no rider stays blocked without the AI's recovery; and a
// second run in another process of this program tells the same frame for frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIComponent.h"
#include "ai/AIManager.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/playelements/Respawn.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/pilot/Rider.h"
#include "physics/splines/SampledSpline.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "tests/startup/tests/SecondProcess.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace ai_milestone {

using namespace ai_race;

// Set in the second run: the file it writes its frames and results to instead of checking them.
constexpr char kReplayFile[] = "ZEPH_AI_MILESTONE_REPLAY";
// The sample race: one lap of the MX2 class, 22 riders, the local human first.
constexpr char kRaceFile[] = "Data\\Race\\SampleRace_MX2.xml";
constexpr int kFrameLimit = 60 * 300;
constexpr int kFallAfterLights = 60 * 30;   // the thrown rider comes off half a minute in
constexpr int kFallingPlace = 2;            // the rider then third
constexpr int kPinAfterLights = 60 * 50;    // the rider then in mid-field is held where he is
constexpr int kPinnedPlace = kRiders / 2;
constexpr int kPinFor = 60 * 6;

struct Outcome {
  std::vector<KIV::uint64> digests;  // one a frame: inputs, positions, AI states, generator word
  int lightsOut = -1;
  std::vector<bool> earlyStart = std::vector<bool>(kRiders, false);
  std::vector<bool> leftOnLights = std::vector<bool>(kRiders, false);
  std::vector<int> finishedAt = std::vector<int>(kRiders, -1);
  std::vector<int> placeAtFinish = std::vector<int>(kRiders, -1);
  std::vector<float> distanceAtFinish = std::vector<float>(kRiders, 0.0f);
  int standingsChanges = 0;
  int avoiders = 0;
  std::string overBlocked;  // riders left blocked past the limit in a state that recovers
  // The rider made to fall.
  int faller = -1;
  int fallRequested = -1;
  int fallen = -1;
  int waiting = -1;
  int putBack = -1;
  bool backOnTrack = false;
  bool upAgain = false;
  float distanceBack = 0.0f;
  float distanceLater = -1.0f;
  float waitTime = -1.0f;
  // The rider held still on the track until his AI recovers.
  int pinned = -1;
  int pinnedFrom = -1;
  int blockedSince = -1;  // last frame of the hold at which the pinned rider's blocked count was 0
  int recovered = -1;
  int blockLimit = -1;
  float distanceRecovered = 0.0f;
  float distanceAfterRecovery = -1.0f;

  // What two runs must share, one line a frame, then the results.
  std::string Record() const {
    std::ostringstream out;
    for (size_t f = 0; f < digests.size(); ++f) out << f << ' ' << std::hex << digests[f] << std::dec << '\n';
    for (int i = 0; i < kRiders; ++i) {
      out << "rider " << i << " finished " << finishedAt[i] << " place " << placeAtFinish[i] << " distance "
          << distanceAtFinish[i] << '\n';
    }
    return out.str();
  }
};

bool InState(const CZL_BaseVehicle& v, const char* name) { return std::strcmp(StateName(v), name) == 0; }

// On a straight of the track for the next 30 samples, heading along it, well inside its edges.
bool OnAStraight(const CZL_BaseVehicle& v) {
  const auto* play = dynamic_cast<const CZL_PlayComponent*>(v.GetPlayComponent());
  const CZL_SampledSpline* spline = play != nullptr ? play->GetFollower().GetSpline() : nullptr;
  const CZL_SplineInfo* sample = play != nullptr ? play->GetFollower().GetCurrentSample() : nullptr;
  if (spline == nullptr || sample == nullptr) return false;
  if (play->GetLeftMargin() < 2.0f || play->GetRightMargin() < 2.0f) return false;
  const KIV::GVector3& heading = v.GetPhysicsComponent()->m_reference.GetAxis(2);
  const float along = heading.x * sample->Tangent.x + heading.z * sample->Tangent.z;
  if (along < 0.9986f * std::hypot(heading.x, heading.z) * std::hypot(sample->Tangent.x, sample->Tangent.z)) return false;
  for (int ahead = 0; ahead <= 30; ahead += 5) {
    const CZL_SplineInfo* s = sample->GetNeighbour(*spline, ahead);
    if (s == nullptr || std::fabs(s->InvRadius) > 0.002f) return false;
  }
  return true;
}

// The states whose transition lists hold the AI's recovery.
bool Recovers(const CZL_BaseVehicle& v) {
  return InState(v, "FollowRacingLine") || InState(v, "Overtake") || InState(v, "OutOfTrack") || InState(v, "Flying");
}

class AIFieldMilestoneTest : public AIRaceFixture {
 protected:
  Outcome RideTheLap();
};

Outcome AIFieldMilestoneTest::RideTheLap() {
  Outcome run;
  XmlMetadataReader reader;
  auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile(kRaceFile, nullptr, CAbsRaceSettings::GetMetadata()));
  if (settings == nullptr) {
    ADD_FAILURE() << "no sample race " << kRaceFile;
    return run;
  }
  std::vector<int> standings(kRiders, -1);
  std::vector<int> settled;    // the standings last held for half a second
  std::vector<int> candidate;
  int held = 0;
  std::vector<bool> avoided(kRiders, false);
  std::vector<bool> couldRecover(kRiders, false);  // the frame before, in a state that can recover
  KIV::GVector3 pinSpot;
  KIV::GVector3 pinFacing;
  RideWith(settings, kFrameLimit, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager& ai) {
    const bool started = race.RaceTime > 0.0f;
    if (started && run.lightsOut < 0) run.lightsOut = frame;
    run.digests.push_back(FrameDigest(ai, vehicles));
    bool all = true;
    for (int i = 0; i < kRiders; ++i) {
      CZL_BaseVehicle& v = *vehicles.GetItem(i);
      CZL_PhysicsComponent& bike = *v.GetPhysicsComponent();
      const auto* play = dynamic_cast<const CZL_PlayComponent*>(v.GetPlayComponent());
      const auto* component = dynamic_cast<const CZL_AIComponent*>(v.GetAIComponent());
      if (play == nullptr || component == nullptr || component->GetParams() == nullptr) {
        ADD_FAILURE() << "rider " << i << " has no play or AI component";
        return false;
      }
      const bool finished = (bike.m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0;
      if (!started && !InState(v, "OnStartGrid")) run.earlyStart[i] = true;
      if (started && InState(v, "FollowStartSpline")) run.leftOnLights[i] = true;
      if (InState(v, "Avoid") && !avoided[i]) {
        avoided[i] = true;
        ++run.avoiders;
      }
      const int limit = int(component->GetParams()->BlockedCheck_Count / kStep);
      // A state tests its transition list from the frame after it is entered: a rider blocked
      // while he avoids another recovers on the frame after the avoiding ends.
      if (!finished && Recovers(v) && couldRecover[i] && component->IsBlockedFor(limit + 1)) {
        run.overBlocked += " " + std::to_string(i) + "@" + std::to_string(frame) + ":" + StateName(v);
      }
      couldRecover[i] = Recovers(v);
      standings[i] = play->GetPosition();
      if (finished && run.finishedAt[i] < 0) {
        run.finishedAt[i] = frame;
        run.placeAtFinish[i] = play->GetPosition();
        run.distanceAtFinish[i] = play->RaceDistance;
      }
      all = all && run.finishedAt[i] >= 0;
    }
    // Standings held for half a second, past the start's shuffle and before the first finish: each
    // change of them is an overtake (the places of riders side by side swap back and forth).
    held = standings == candidate ? held + 1 : 0;
    candidate = standings;
    const bool racing = run.lightsOut >= 0 && frame > run.lightsOut + 60 * 5 &&
                        std::count(run.finishedAt.begin(), run.finishedAt.end(), -1) == kRiders;
    if (held == 30 && racing) {
      if (!settled.empty() && settled != standings) ++run.standingsChanges;
      settled = standings;
    }

    // Half a minute in, the rider then third comes off his bike, once he is riding along the line
    // with his fall detection on (a rider being put back would lose the request with his reset, and
    // one preparing a scrub is not thrown), on a straight: one thrown in a bend slides on out of
    // the track and is put back by the track edge's rule before his wait is over.
    if (run.lightsOut >= 0 && frame == run.lightsOut + kFallAfterLights) {
      // A computer rider: the one behind when the human holds that place.
      for (int place = kFallingPlace; place <= kFallingPlace + 1 && run.faller < 0; ++place) {
        for (int i = 1; i < kRiders; ++i) {
          if (standings[i] == place) run.faller = i;
        }
      }
      if (run.faller < 0) return false;
    }
    if (run.faller >= 0 && run.fallRequested < 0 && InState(*vehicles.GetItem(run.faller), "FollowRacingLine") &&
        vehicles.GetItem(run.faller)->GetPhysicsComponent()->m_fSpeed > 6.0f &&
        vehicles.GetItem(run.faller)->GetPhysicsComponent()->Rider != nullptr &&
        vehicles.GetItem(run.faller)->GetPhysicsComponent()->Rider->m_fallDetection && OnAStraight(*vehicles.GetItem(run.faller))) {
      CZL_PhysicsComponent& bike = *vehicles.GetItem(run.faller)->GetPhysicsComponent();
      if (bike.Rider == nullptr) {
        ADD_FAILURE() << "the sample bike carries no rider";
        return false;
      }
      auto* play = dynamic_cast<CZL_PlayComponent*>(vehicles.GetItem(run.faller)->GetPlayComponent());
      const PlayElement* respawn = play->FindPlayElement(CObjectId("Respawn"));
      const auto* params = respawn != nullptr ? dynamic_cast<const Respawn::Params*>(respawn->GetParams()) : nullptr;
      if (params == nullptr || !params->EnableFallRespawn) {
        ADD_FAILURE() << "no respawn element that puts fallen riders back";
        return false;
      }
      run.waitTime = params->RespawnWaitTimeAI;
      bike.Rider->RequestFall();
      run.fallRequested = frame;
    }
    if (run.fallRequested >= 0) {
      CZL_BaseVehicle& v = *vehicles.GetItem(run.faller);
      const CZL_PhysicsComponent& bike = *v.GetPhysicsComponent();
      const auto* play = dynamic_cast<const CZL_PlayComponent*>(v.GetPlayComponent());
      if (run.fallen < 0 && bike.Rider->IsFallen()) run.fallen = frame;
      if (run.fallen >= 0 && run.waiting < 0 && InState(v, "WaitToRespawn")) run.waiting = frame;
      if (run.waiting >= 0 && run.putBack < 0 && !InState(v, "WaitToRespawn")) {
        run.putBack = frame;
        run.backOnTrack = play->GetRightMargin() > 0.0f && play->GetLeftMargin() > 0.0f;
        run.upAgain = !bike.Rider->IsFallen();
        run.distanceBack = play->RaceDistance;
      }
      if (run.putBack >= 0 && frame == run.putBack + 60 * 10) run.distanceLater = play->RaceDistance;
    }
    // Fifty seconds in, the rider then in mid-field is held where he stands, as on a slope he
    // cannot climb, until his AI recovers: then he is let go.
    // He is taken while riding along the line, so that his blocked time starts with the hold.
    if (run.lightsOut >= 0 && frame == run.lightsOut + kPinAfterLights) {
      for (int place = kPinnedPlace; place <= kPinnedPlace + 1 && run.pinned < 0; ++place) {
        for (int i = 1; i < kRiders; ++i) {
          if (standings[i] == place && i != run.faller) run.pinned = i;
        }
      }
      if (run.pinned < 0) return false;
    }
    if (run.pinned >= 0 && run.pinnedFrom < 0 && InState(*vehicles.GetItem(run.pinned), "FollowRacingLine") &&
        vehicles.GetItem(run.pinned)->GetPhysicsComponent()->m_fSpeed > 6.0f) {
      run.pinnedFrom = frame;
      pinSpot = vehicles.GetItem(run.pinned)->GetPhysicsComponent()->m_reference.m_position;
      pinFacing = vehicles.GetItem(run.pinned)->GetPhysicsComponent()->m_reference.GetAxis(2);
      const auto* component = dynamic_cast<const CZL_AIComponent*>(vehicles.GetItem(run.pinned)->GetAIComponent());
      run.blockLimit = int(component->GetParams()->BlockedCheck_Count / kStep);
    }
    if (run.pinnedFrom >= 0) {
      CZL_BaseVehicle& v = *vehicles.GetItem(run.pinned);
      const auto* pinnedAI = dynamic_cast<const CZL_AIComponent*>(v.GetAIComponent());
      if (run.recovered < 0 && pinnedAI != nullptr && pinnedAI->GetBlockedCounter() == 0) run.blockedSince = frame;
      if (run.recovered < 0 && InState(v, "Recover")) {
        run.recovered = frame;
        run.distanceRecovered = RaceDistance(v);
      }
      if (run.recovered < 0 && frame < run.pinnedFrom + kPinFor) v.GetPhysicsComponent()->PlaceAt(pinSpot, pinFacing, -1);
      // Ten seconds on, or at his finish when the race ends sooner.
      if (run.recovered >= 0 && run.distanceAfterRecovery < 0.0f &&
          (frame == run.recovered + 60 * 10 || run.finishedAt[run.pinned] >= 0)) {
        run.distanceAfterRecovery = RaceDistance(v);
      }
    }
    return !all;
  });
  CAbsRaceSettings::GetMetadata()->GetInstancer()->Destroy(settings);
  return run;
}

TEST_F(AIFieldMilestoneTest, TheFieldRacesALapAndEveryRiderFinishesTheSameInTwoProcesses) {
  if (IsSkipped() || HasFatalFailure()) return;
  const Outcome run = RideTheLap();
  if (const char* path = std::getenv(kReplayFile)) {
    std::ofstream(path, std::ios::binary) << run.Record();
    return;
  }
  // At the gate until the lights, then off along the starting line.
  ASSERT_GE(run.lightsOut, 60) << "the lights take their time";
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(run.earlyStart[i]) << "waited at the gate for the lights";
    EXPECT_TRUE(run.leftOnLights[i]) << "and left along the starting line";
    EXPECT_GE(run.finishedAt[i], 0) << "classified";
  }
  EXPECT_GE(run.standingsChanges, 5) << "overtakes";
  EXPECT_GE(run.avoiders, 1) << "some rider avoids another";
  EXPECT_EQ(run.overBlocked, "") << "blocked past the limit without recovering";

  // The rider made to fall lies for the respawn element's wait, waits for the AI's respawn and is
  // put back on the track on his feet, rides on and finishes.
  ASSERT_GE(run.faller, 0);
  ASSERT_GE(run.fallen, 0) << "the rider came off";
  EXPECT_LE(run.fallen - run.fallRequested, 2);
  ASSERT_GE(run.waiting, 0) << "never through the respawn wait";
  EXPECT_GE(run.waiting - run.fallen, int(run.waitTime / kStep) - 1) << "not before the wait";
  EXPECT_LE(run.waiting - run.fallen, int(run.waitTime / kStep) + 2) << "nor long after it";
  ASSERT_GE(run.putBack, 0) << "never put back";
  EXPECT_LE(run.putBack - run.waiting, int(0.25f / kStep) + 2);
  EXPECT_TRUE(run.backOnTrack);
  EXPECT_TRUE(run.upAgain);
  EXPECT_GT(run.distanceLater - run.distanceBack, 20.0f) << "rode on";
  EXPECT_GE(run.finishedAt[run.faller], 0);

  // The rider held still is blocked and recovers once blocked for the AI's limit, no later; then
  // he rides on and finishes.
  ASSERT_GE(run.pinned, 0);
  ASSERT_GE(run.recovered, 0) << "held still for " << kPinFor << " frames without recovering";
  EXPECT_GE(run.recovered - run.pinnedFrom, run.blockLimit);
  // A rider who runs into the held bike moves it, and its blocked count starts again.
  ASSERT_GE(run.blockedSince, run.pinnedFrom);
  EXPECT_LE(run.recovered - run.blockedSince, run.blockLimit + 3)
      << "the held bike's blocked count started again " << run.blockedSince - run.pinnedFrom << " frames into the hold";
  EXPECT_GT(run.distanceAfterRecovery - run.distanceRecovered, 20.0f) << "rode on";
  EXPECT_GE(run.finishedAt[run.pinned], 0);

  // The same race in another process.
  const startuptest::SecondRun again = startuptest::RunAgainElsewhere(kReplayFile, "ai-milestone-XXXXXX");
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(startuptest::FirstDifference(run.Record(), again.record), "");
}

}  // namespace ai_milestone

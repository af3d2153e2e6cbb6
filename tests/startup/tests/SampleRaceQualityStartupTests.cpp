// The sample race ridden whole: 22 computer riders over three laps of the sample track. What a
// spectator would see is measured and checked: riders keep to the track on their own (the automatic
// respawn is a rare rescue), bikes touch but never pass through each other, everyone crosses the
// line, the field stays together, places change and hold, and the winner rides near the pace of a
// rider alone on the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ai/AIManager.h"
#include "app/ZL_App.h"
#include "gamelib/AbsRace/Race.h"
#include "kiv/engine/Engine.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "screens/common/CommonHelpers.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/reflection/VehicleObservers.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace race_quality {

using namespace ai_race;

constexpr char kRaceFile[] = "Data\\Race\\SampleRace_MX2.xml";
constexpr int kLaps = 3;
constexpr int kFrameLimit = 60 * 600;
// The narrowest the sample bike's body hull can be seen from any side, less its collision margin:
// two bodies that both collide keep their centres at least this far apart.
constexpr float kClosestCentres = 0.30f;


struct Figures {
  int riders = 0;
  int lightsOut = -1;
  int respawns = 0;
  long riderFrames = 0;
  long framesWithoutCollisions = 0;
  float nearest = 1e9f;  // between two bikes that both collide
  int longestWithoutCollisions = 0;  // frames, after a re-placement
  int finishers = 0;
  float firstFinish = -1.0f;
  float lastFinish = -1.0f;
  float winnerBestLap = -1.0f;
  int heldOvertakes = 0;
  int avoidEntries = 0;  // times a rider went into "Avoid"
  // Re-placements by what put the rider back, and where along the lap (25 m stretches).
  std::map<std::string, int> causes;
  std::map<std::string, std::map<int, int>> places;
  std::map<int, int> laps;  // re-placements by the lap the rider was on (0: the first)
  std::set<int> firstLapRiders;  // the riders put back in the first lap, each once

  float RespawnsPerRiderLap() const { return riders > 0 ? float(respawns) / float(riders * kLaps) : 0.0f; }
  float WithoutCollisions() const { return riderFrames > 0 ? float(framesWithoutCollisions) / float(riderFrames) : 0.0f; }
  float Spread() const { return firstFinish > 0.0f ? (lastFinish - firstFinish) / firstFinish : 1.0f; }
};

// What a rider was doing at the end of a frame: read back when he is re-placed in the next one.
struct Snapshot {
  std::string state = "-";
  bool fallen = false;
  bool outside = false;
  bool upsideDown = false;
  float right = 0.0f;
  float left = 0.0f;
  float speed = 0.0f;
  float fromFinish = 0.0f;
  float time = 0.0f;  // the rider's race time
  int lap = 0;
  std::string waitCause;  // why the rider went into "WaitToRespawn"
};

Snapshot TakeSnapshot(CZL_BaseVehicle& v) {
  Snapshot s;
  CZL_PhysicsComponent& bike = *v.GetPhysicsComponent();
  const auto* play = dynamic_cast<const CZL_PlayComponent*>(v.GetPlayComponent());
  s.state = StateName(v);
  s.fallen = bike.IsRiderFallen();
  s.upsideDown = bike.m_reference.GetAxis(1).y < 0.0872f;
  s.right = play->GetRightMargin();
  s.left = play->GetLeftMargin();
  s.outside = play->IsOutsideTrackEdges(0.0f);
  s.speed = bike.m_fSpeed;
  s.fromFinish = play->DistanceFromFinishLine;
  s.time = play->RaceTime;
  s.lap = play->GetLap();
  return s;
}

// Why a rider was put back: read when he is moved, from the frame before and the moment itself.
std::string CauseOf(const Snapshot& before, const Snapshot& moved) {
  if (before.state == "WaitToRespawn") return before.waitCause.empty() ? "requested" : before.waitCause;
  if (moved.state == "Recover") return "stuck (" + before.state + ")";
  if (moved.outside) return std::string(moved.left < moved.right ? "left" : "right") + " edge (" + before.state + ")";
  return "other (" + before.state + ")";
}

// Counts the re-placements of one bike, and what it was doing when it was moved.
class RespawnCounter : public Physics::VehicleRespawnObserver {
 public:
  void OnRespawn() override {
    ++count;
    if (vehicle != nullptr && before != nullptr) {
      const Snapshot moved = TakeSnapshot(*vehicle);
      // Put back again soon after the last time: the re-placement itself did not get him going.
      const bool again = lastMoved >= 0.0f && moved.time - lastMoved < 5.0f;
      causes.push_back({CauseOf(*before, moved) + (again ? ", again within 5 s" : ""), before->fromFinish, before->lap});
      lastMoved = moved.time;
    }
  }
  int count = 0;
  CZL_BaseVehicle* vehicle = nullptr;
  const Snapshot* before = nullptr;
  float lastMoved = -1.0f;
  struct Move {
    std::string cause;
    float fromFinish;  // before the move
    int lap;
  };
  std::vector<Move> causes;
};

class SampleRaceQualityTest : public AIRaceFixture {
 protected:
  // Rides the race of these settings with `laps` laps, measuring after every frame.
  Figures Measure(CAbsRaceSettings* settings);
  // The best lap of one computer rider alone on the track over two laps.
  float LoneBestLap();
};

void SetLaps(CAbsRaceSettings& settings, int laps) {
  for (int i = 0; i < settings.m_RaceElements.Count(); ++i) {
    if (auto* session = dynamic_cast<LapSessionRaceElement::Settings*>(settings.m_RaceElements[i])) session->Laps = laps;
  }
}

Figures SampleRaceQualityTest::Measure(CAbsRaceSettings* settings) {
  Figures run;
  std::vector<RespawnCounter> counters;
  std::vector<std::unique_ptr<SubscriberHelper<Physics::VehicleRespawnObserver>>> subscriptions;
  std::vector<int> respawnsSeen;
  std::vector<int> offSince;     // frame the bike stopped colliding after a re-placement, -1 while it collides
  std::vector<int> lapStarted;   // frame of the last lap change
  std::vector<int> lastLap;
  std::vector<float> bestLap;
  std::vector<int> settled;      // places held for a second
  std::vector<int> candidate;
  std::vector<int> heldFor;
  std::vector<bool> avoiding;
  std::vector<Snapshot> snapshots;
  bool subscribed = false;
  RideWith(settings, kFrameLimit, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    const int count = vehicles.GetVehicleCount();
    if (!subscribed) {
      subscribed = true;
      run.riders = count;
      counters.resize(count);
      respawnsSeen.assign(count, 0);
      offSince.assign(count, -1);
      lapStarted.assign(count, -1);
      lastLap.assign(count, -100);
      bestLap.assign(count, -1.0f);
      settled.assign(count, -1);
      candidate.assign(count, -1);
      heldFor.assign(count, 0);
      avoiding.assign(count, false);
      snapshots.assign(count, Snapshot{});
      for (int i = 0; i < count; ++i) {
        counters[i].vehicle = vehicles.GetItem(i);
        counters[i].before = &snapshots[i];
        subscriptions.push_back(std::make_unique<SubscriberHelper<Physics::VehicleRespawnObserver>>(&counters[i]));
        vehicles.GetItem(i)->GetPhysicsComponent()->SubscribeRespawnObserver(*subscriptions.back());
      }
    }
    const bool started = race.RaceTime > 0.0f;
    if (!started) {
      for (int i = 0; i < count; ++i) {
        respawnsSeen[i] = counters[i].count;
        counters[i].causes.clear();
      }
      return true;
    }
    if (run.lightsOut < 0) run.lightsOut = frame;
    bool all = true;
    for (int i = 0; i < count; ++i) {
      CZL_BaseVehicle& v = *vehicles.GetItem(i);
      CZL_PhysicsComponent& bike = *v.GetPhysicsComponent();
      const auto* play = dynamic_cast<const CZL_PlayComponent*>(v.GetPlayComponent());
      const bool finished = (bike.m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0;
      if (finished) {
        if (lastLap[i] != -1000) {
          // Flagged home by the end of the race without his last lap ridden, he did not cross the line.
          if (play->GetLap() >= kLaps) ++run.finishers;
          run.firstFinish = run.firstFinish < 0.0f ? play->RaceTime : std::min(run.firstFinish, play->RaceTime);
          run.lastFinish = std::max(run.lastFinish, play->RaceTime);
          if (play->GetPosition() == 0) run.winnerBestLap = bestLap[i];
          if (lapStarted[i] >= 0) {
            const float lap = float(frame - lapStarted[i]) * kStep;
            if (bestLap[i] < 0.0f || lap < bestLap[i]) bestLap[i] = lap;
            if (play->GetPosition() == 0) run.winnerBestLap = bestLap[i];
          }
          lastLap[i] = -1000;
        }
        continue;
      }
      all = false;
      // Laps from line to line.
      const int lap = play->GetLap();
      if (lap != lastLap[i]) {
        if (lapStarted[i] >= 0 && lastLap[i] >= 0) {
          const float time = float(frame - lapStarted[i]) * kStep;
          if (bestLap[i] < 0.0f || time < bestLap[i]) bestLap[i] = time;
        }
        if (lastLap[i] != -100) lapStarted[i] = frame;
        lastLap[i] = lap;
      }
      ++run.riderFrames;
      const bool avoids = std::strcmp(StateName(v), "Avoid") == 0;
      if (avoids && !avoiding[i]) ++run.avoidEntries;
      avoiding[i] = avoids;
      const bool colliding = bike.m_enableCollisionsBetweenVehicles;
      if (!colliding) ++run.framesWithoutCollisions;
      const int respawned = counters[i].count - respawnsSeen[i];
      respawnsSeen[i] = counters[i].count;
      run.respawns += respawned;
      Snapshot now = TakeSnapshot(v);
      if (now.state == "WaitToRespawn") {
        now.waitCause = snapshots[i].state == "WaitToRespawn" ? snapshots[i].waitCause
                        : snapshots[i].fallen                 ? "fallen"
                        : snapshots[i].upsideDown             ? "upside down"
                                                              : "requested (" + snapshots[i].state + ")";
      }
      for (const RespawnCounter::Move& move : counters[i].causes) {
        ++run.causes[move.cause];
        ++run.places[move.cause][int(move.fromFinish / 25.0f)];
        ++run.laps[move.lap];
        if (move.lap == 0) run.firstLapRiders.insert(i);
      }
      counters[i].causes.clear();
      snapshots[i] = now;
      if (respawned > 0 && offSince[i] < 0) offSince[i] = frame;
      if (colliding && offSince[i] >= 0) {
        run.longestWithoutCollisions = std::max(run.longestWithoutCollisions, frame - offSince[i]);
        offSince[i] = -1;
      }
      if (!colliding && offSince[i] >= 0) run.longestWithoutCollisions = std::max(run.longestWithoutCollisions, frame - offSince[i]);
      if (colliding) {
        for (int j = i + 1; j < count; ++j) {
          CZL_PhysicsComponent& other = *vehicles.GetItem(j)->GetPhysicsComponent();
          if (!other.m_enableCollisionsBetweenVehicles || (other.m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0) continue;
          KIV::GVector3 gap;
          other.m_reference.m_position.Subtract(bike.m_reference.m_position, gap);
          run.nearest = std::min(run.nearest, gap.Length());
        }
      }
      // A place gained and held for a second is an overtake; one gained over two riders, two.
      const int place = play->GetPosition();
      heldFor[i] = place == candidate[i] ? heldFor[i] + 1 : 0;
      candidate[i] = place;
      if (heldFor[i] == 60 && frame > run.lightsOut + 60 * 5) {
        if (settled[i] >= 0 && place < settled[i]) run.heldOvertakes += settled[i] - place;
        settled[i] = place;
      }
    }
    return !all;
  });
  return run;
}

float SampleRaceQualityTest::LoneBestLap() {
  std::vector<racetest::Rider> riders(1, racetest::Rider{CVehicleCfg::kFlagAI});
  float best = -1.0f;
  int lastLap = -100;
  int lapStarted = -1;
  Ride(riders, 3, kFrameLimit, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    if (race.RaceTime <= 0.0f) return true;
    CZL_BaseVehicle& v = *vehicles.GetItem(0);
    const auto* play = dynamic_cast<const CZL_PlayComponent*>(v.GetPlayComponent());
    const bool finished = (v.GetPhysicsComponent()->m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0;
    const int lap = play->GetLap();
    if (lap != lastLap || finished) {
      if (lapStarted >= 0) {
        const float time = float(frame - lapStarted) * kStep;
        if (best < 0.0f || time < best) best = time;
      }
      if (lastLap != -100) lapStarted = frame;
      lastLap = lap;
    }
    return !finished;
  });
  return best;
}

TEST_F(SampleRaceQualityTest, TwentyTwoRidersRaceThreeLapsOnTheirOwnWheels) {
  if (IsSkipped() || HasFatalFailure()) return;
  XmlMetadataReader reader;
  auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile(kRaceFile, nullptr, CAbsRaceSettings::GetMetadata()));
  ASSERT_NE(settings, nullptr) << kRaceFile;
  SetLaps(*settings, kLaps);
  // Twenty-two computer riders: a human's finish would end the race for the field behind him.
  for (int i = 0; i < settings->Partecipant.Count(); ++i) {
    settings->Partecipant[i]->Flags = CVehicleCfg::kFlagAI;
    settings->Partecipant[i]->PlayerIndex = -1;
  }
  const Figures run = Measure(settings);
  CAbsRaceSettings::GetMetadata()->GetInstancer()->Destroy(settings);
  const float lone = LoneBestLap();
  std::printf("sample race, %d riders, %d laps:\n", run.riders, kLaps);
  std::printf("  automatic respawns %d (%.2f a rider-lap)\n", run.respawns, run.RespawnsPerRiderLap());
  std::printf("  rider-frames without collisions %.1f %%, longest after a re-placement %.2f s\n",
              100.0f * run.WithoutCollisions(), float(run.longestWithoutCollisions) * kStep);
  std::printf("  nearest approach of two colliding bikes %.3f m\n", run.nearest);
  std::printf("  finishers %d of %d, first %.1f s, last %.1f s, spread %.1f %%\n", run.finishers, run.riders,
              run.firstFinish, run.lastFinish, 100.0f * run.Spread());
  std::printf("  held overtakes %d\n", run.heldOvertakes);
  std::printf("  entries into avoiding %.1f a rider-minute\n",
              run.riderFrames > 0 ? float(run.avoidEntries) / (float(run.riderFrames) * kStep / 60.0f) : 0.0f);
  std::printf("  winner's best lap %.2f s, a lone rider's %.2f s\n", run.winnerBestLap, lone);
  std::printf("  re-placements by cause (where: metres still to ride to the line, in 25 m stretches: count):\n");
  for (const auto& [cause, n] : run.causes) {
    std::printf("    %-32s %3d:", cause.c_str(), n);
    for (const auto& [place, m] : run.places.at(cause)) std::printf(" %d:%d", place * 25, m);
    std::printf("\n");
  }

  ASSERT_EQ(run.riders, ai_race::kRiders);
  EXPECT_EQ(run.finishers, ai_race::kRiders) << "crossed the line";
  EXPECT_GE(run.nearest, kClosestCentres) << "two colliding bikes passed through each other";
  EXPECT_LE(run.Spread(), 0.30f) << "the field strung out";
  EXPECT_GE(run.heldOvertakes, 20);
  ASSERT_GT(lone, 0.0f) << "the lone rider rode no lap";
  EXPECT_LE(run.winnerBestLap, lone * 1.10f) << "the winner far off a lone rider's pace";
  EXPECT_LE(float(run.longestWithoutCollisions) * kStep, 2.0f) << "a re-placed bike rode through the others";
  EXPECT_LT(run.RespawnsPerRiderLap(), 0.5f) << "the automatic respawn is a rare rescue, not the way round the lap";
}

// The AI manager's seed for the next race: each gives the field another draw (start launches,
// bikes' seeds, lights), as a race set up on another frame of the program's clock does.
KIV::int64 g_drawSeed = 0;
KIV::int64 DrawSeed() { return g_drawSeed; }

// One race is one draw of the field: a small change of anything before the start moves its count
// of re-placements a long way. Over many draws the riders keep to the track on their own: the
// crowded first lap, where the field takes the first bends side by side, puts few of them back,
// and no draw has the field crash out of a bend.
TEST_F(SampleRaceQualityTest, OverManyDrawsTheFieldKeepsToTheTrackInTheCrowdedFirstLap) {
  if (IsSkipped() || HasFatalFailure()) return;
  constexpr KIV::int64 kSeeds[] = {1000000, 2718281, 3141592, 4669201, 5772156, 6180339, 7071067, 8314462, 9806650, 11235813};
  int total = 0, firstLap = 0, worstDraw = 0, worstFirstLap = 0, mostRidersFirstLap = 0, overtakes = 0;
  std::map<std::string, int> causes;
  std::map<int, int> laps;
  std::string draws;
  for (const KIV::int64 seed : kSeeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    XmlMetadataReader reader;
    auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile(kRaceFile, nullptr, CAbsRaceSettings::GetMetadata()));
    ASSERT_NE(settings, nullptr) << kRaceFile;
    SetLaps(*settings, kLaps);
    for (int i = 0; i < settings->Partecipant.Count(); ++i) {
      settings->Partecipant[i]->Flags = CVehicleCfg::kFlagAI;
      settings->Partecipant[i]->PlayerIndex = -1;
    }
    g_drawSeed = seed;
    CZL_AIManager::SetSeedClock(&DrawSeed);
    const Figures run = Measure(settings);
    CZL_AIManager::SetSeedClock(nullptr);
    CAbsRaceSettings::GetMetadata()->GetInstancer()->Destroy(settings);
    EXPECT_EQ(run.finishers, ai_race::kRiders) << "crossed the line";
    EXPECT_LE(run.Spread(), 0.30f) << "the field strung out";
    const int first = run.laps.count(0) != 0 ? run.laps.at(0) : 0;
    total += run.respawns;
    firstLap += first;
    worstDraw = std::max(worstDraw, run.respawns);
    worstFirstLap = std::max(worstFirstLap, first);
    mostRidersFirstLap = std::max(mostRidersFirstLap, int(run.firstLapRiders.size()));
    for (const auto& [cause, n] : run.causes) causes[cause] += n;
    for (const auto& [lap, n] : run.laps) laps[lap] += n;
    char line[200];
    std::snprintf(line, sizeof line,
                  "  seed %8lld: %2d re-placements, %2d in the first lap (%2d riders); %2d places won and held; winner's "
                  "best lap %.2f s\n",
                  static_cast<long long>(seed), run.respawns, first, int(run.firstLapRiders.size()), run.heldOvertakes,
                  run.winnerBestLap);
    draws += line;
    overtakes += run.heldOvertakes;
  }
  std::string summary = draws + "  places won and held: " + std::to_string(overtakes) + "\n  by cause:\n";
  for (const auto& [cause, n] : causes) summary += "    " + cause + ": " + std::to_string(n) + "\n";
  summary += "  by lap:";
  for (const auto& [lap, n] : laps) summary += " " + std::to_string(lap + 1) + ":" + std::to_string(n);
  std::printf("sample race, %zu draws of %d laps:\n%s\n", std::size(kSeeds), kLaps, summary.c_str());
  // Ten draws, 660 rider-laps, 220 of them first laps. The count of one draw goes from 2 to 22 (86
  // in all, 84 in the first laps, 33 of them falls; while a put-back could be dropped onto a bike
  // riding through its spot 78, with full brakes while avoiding, the passing push running on to
  // the border and a narrower look for a bike to avoid 109, 92 and 64). These ten seeds are one set
  // of draws, and a low one: the same ten shifted by 1 to 13 microseconds (other draws of the same
  // race) gave 90 to 144 in all, 89 to 135 in the first laps, up to 18 after them. The bounds hold
  // the field to under a quarter of a re-placement a rider-lap, most of them in the first lap's
  // pile-ups, a rare slip once the field has spread, and no draw where the whole field is put back
  // in its first lap; passing changes that ran riders off the track gave 230 to 2300. That counts riders,
  // not put-backs: in a first-bend pile-up one rider is put back two or three times (22 put-backs
  // of 16 riders).
  EXPECT_LE(total, 160) << summary;
  EXPECT_LE(firstLap, 150) << summary;
  EXPECT_LE(total - firstLap, 20) << "after the first lap:\n" << summary;
  EXPECT_LT(mostRidersFirstLap, ai_race::kRiders) << "in one draw's first lap:\n" << summary;
}

// A race started from the same data and seed rides the same whatever raced before it in the
// process: nothing of an earlier race (shared generators, caches, pools) carries into the next.
class RaceAfterRaceTest : public SampleRaceQualityTest {
 protected:
  struct Play {
    std::vector<KIV::uint64> frames;  // the field's digest after every frame
    std::vector<int> places;          // each rider's place at the end
  };
  Play RideSeed(KIV::int64 seed, int laps) {
    Play play;
    XmlMetadataReader reader;
    auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile(kRaceFile, nullptr, CAbsRaceSettings::GetMetadata()));
    if (settings == nullptr) {
      ADD_FAILURE() << kRaceFile;
      return play;
    }
    SetLaps(*settings, laps);
    for (int i = 0; i < settings->Partecipant.Count(); ++i) {
      settings->Partecipant[i]->Flags = CVehicleCfg::kFlagAI;
      settings->Partecipant[i]->PlayerIndex = -1;
    }
    g_drawSeed = seed;
    CZL_AIManager::SetSeedClock(&DrawSeed);
    RideWith(settings, kFrameLimit, [&](int, CRace&, CZL_BaseVehicleManager& vehicles, CZL_AIManager& ai) {
      play.frames.push_back(FrameDigest(ai, vehicles));
      bool all = true;
      play.places.clear();
      for (int i = 0; i < vehicles.GetVehicleCount(); ++i) {
        CZL_BaseVehicle& v = *vehicles.GetItem(i);
        const auto* rider = dynamic_cast<const CZL_PlayComponent*>(v.GetPlayComponent());
        play.places.push_back(rider != nullptr ? rider->GetPosition() : -1);
        all = all && (v.GetPhysicsComponent()->m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0;
      }
      return !all;
    });
    CZL_AIManager::SetSeedClock(nullptr);
    CAbsRaceSettings::GetMetadata()->GetInstancer()->Destroy(settings);
    return play;
  }
};

TEST_F(RaceAfterRaceTest, ASeedRidesTheSameAloneAndAfterAnotherRace) {
  if (IsSkipped() || HasFatalFailure()) return;
  constexpr KIV::int64 kSeed = 16180339;
  const Play alone = RideSeed(kSeed, kLaps);
  ASSERT_GT(alone.frames.size(), 60u * 60u) << "the race was not ridden";
  ASSERT_EQ(alone.places.size(), size_t(ai_race::kRiders));
  RideSeed(3141592, 1);  // a draw with falls and put-backs of its own
  const Play after = RideSeed(kSeed, kLaps);
  size_t first = 0;
  while (first < std::min(alone.frames.size(), after.frames.size()) && alone.frames[first] == after.frames[first]) ++first;
  EXPECT_EQ(first, alone.frames.size()) << "the race after another parts from the race alone at frame " << first;
  EXPECT_EQ(after.frames.size(), alone.frames.size()) << "the field finished on another frame";
  EXPECT_EQ(after.places, alone.places) << "another classification";
}

// Under a fixed step the program's AI manager takes its seed from the engine's clock, not from the
// performance counter: two managers made at different wall times of the same engine frame draw the
// same numbers.
class ProgramSeedTest : public startuptest::SampleTrackTest {};

TEST_F(ProgramSeedTest, UnderAFixedStepTheAIManagerIsSeededFromTheEnginesClock) {
  if (IsSkipped() || HasFatalFailure()) return;
  SetFixedTimeSource(nullptr);  // the game's clock as the program has it before its save system
  KIV::CEngine engine;
  engine.SetClockMode(KIV::EClockMode::FixedStep);
  CZL_App app;
  app.SetEngine(&engine);
  app.InitPhysics();
  KIV::uint32 words[2] = {1, 1};
  for (KIV::uint32& word : words) {
    CZL_BaseVehicleManager vehicles;
    CZL_AIManager* ai = CZL_AIManager::Of(vehicles);
    ASSERT_NE(ai, nullptr);
    ai->GetRandomState(word);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto engineClock = KIV::uint32(KIV::int64(engine.GetFrameTime() * 1000000.0));
  EXPECT_EQ(words[0], engineClock);
  EXPECT_EQ(words[1], engineClock);
  app.SetEngine(nullptr);
  app.InitPhysics();  // the next test's start-up reads no engine of this one
}

}  // namespace race_quality

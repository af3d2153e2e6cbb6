// The HUD's overprint queue on a small current race: which race events it accepts, in what order it
// shows them as UI events, and what it does while the race is paused or replaying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/hud/QueueOverprintBehaviour.h"
#include "widgets/tests/HudTestSupport.h"

namespace hud_queue_behaviour_tests {

using namespace Widgets;
using hudtest::HudRace;
using hudtest::Raise;
using Strings = std::vector<std::string>;

// What the queue shows: "<show event path>:<vehicle index>" (":-" for an event without a record).
class ShownLog {
 public:
  // Binds before subscribing, so the callback is in place when the first event arrives. The one
  // subscription to "UI/Hud" hears the events raised on the paths below it.
  explicit ShownLog(std::vector<std::string> paths) : m_paths(std::move(paths)) {
    m_handler.Bind(this, &ShownLog::OnEvent);
    m_handler.Subscribe("UI/Hud");
  }
  void OnEvent(EventRegistry::EventNode* node, const KIV::Metadata::Class*, void* params) {
    // The node id is compared with each full path, so events under "UI/Hud" that were not asked
    // for leave no trace.
    for (const std::string& path : m_paths) {
      if (node->PathId != CObjectId(path.c_str())) continue;
      // The cast is unchecked and the metadata argument is ignored, so watch only paths whose
      // record is a VehicleEventParams or derives from it.
      const auto* record = static_cast<const CAbsRace::VehicleEventParams*>(params);
      // Dropping seven characters removes "UI/Hud/": rider 5 on "UI/Hud/Race/Test/QHole" is logged
      // as "Race/Test/QHole:5".
      shown.push_back(path.substr(7) + ":" + (record != nullptr ? std::to_string(record->m_iVehicleIndex) : "-"));
    }
  }
  Strings shown;

 private:
  std::vector<std::string> m_paths;
  // Declared last, so it is destroyed before the paths and the list its callback uses.
  RegistryUntypedHandler<ShownLog> m_handler;
};

// The items are positional: HUD target, kind, race event path, priority, then optionally the limit
// for that priority and the earliest time in seconds.
QueueOverprintBehaviour::Entry EntryOf(std::initializer_list<const char*> items) {
  QueueOverprintBehaviour::Entry entry;
  for (const char* item : items) entry.PushBack(item);
  return entry;
}

struct Queue {
  // Vehicle 0 is both the local human and the queue's target, so "the player" in these tests means
  // index 0.
  explicit Queue(int riders = 6) : race(riders) {
    race.SetLocalHuman(0);
    EXPECT_TRUE(root.AddChild(queue));
    queue->targetIndex.Set(0);
  }
  void Add(std::initializer_list<const char*> items) { queue->AddEvent(EntryOf(items)); }
  // With the default step ten frames make one second of race time.
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) queue->Update(dt);
  }
  void AnimEnded() { root.PostAction(CObjectId("ANIM_ENDED"), Behaviour::NoValue(), CObjectId()); }
  // Updates and "ANIM_ENDED" until nothing more shows.
  void Drain() {
    // Each round can show one item and then end its animation. The 80 rounds exceed the queue's
    // bound of 64, and they also advance the race clock by up to 8 s.
    for (int i = 0; i < 80; ++i) {
      Frames(1);
      AnimEnded();
    }
  }

  // The race is declared first, so it exists before the log, the root and the queue are built and
  // outlives them.
  HudRace race;
  ShownLog log{{"UI/Hud/Race/Test/QWinner", "UI/Hud/Race/Test/QHole", "UI/Hud/Race/Test/QCrash",
                "UI/Hud/Race/Test/QOvertake", "UI/Hud/Race/Test/QSplit", "UI/Hud/Race/Test/QRival"}};
  UIElementCommon root{"root", nullptr};
  QueueOverprintBehaviour* queue = new QueueOverprintBehaviour("queue", nullptr);
};

CAbsRace::VehicleEventParams Rider(int index) { return CAbsRace::VehicleEventParams(index, CObjectId()); }

TEST(HudQueue, ShowsByPriorityThenArrivalOneAtATime) {
  Queue q;
  q.Add({"Hud", "Winner", "Race/Test/QWinner", "1"});
  q.Add({"Hud", "HoleShot", "Race/Test/QHole", "1"});
  q.Add({"Hud", "Crash", "Race/Test/QCrash", "0"});
  Raise("Race/Test/QHole", Rider(5));
  q.Frames(1);
  // The box counts as showing until "ANIM_ENDED" arrives, which Frames alone does not send.
  EXPECT_TRUE(q.queue->IsShowing());
  // While that box plays: two of priority 1, then one of priority 0.
  Raise("Race/Test/QWinner", Rider(1));
  Raise("Race/Test/QHole", Rider(2));
  Raise("Race/Test/QCrash", Rider(3));
  q.Frames(5);
  EXPECT_EQ(q.log.shown, Strings{"Race/Test/QHole:5"}) << "nothing before ANIM_ENDED";
  q.Drain();
  // The lower number goes first: the crash of priority 0 overtakes both waiting items although it
  // was raised last, and the two of priority 1 keep their arrival order.
  EXPECT_EQ(q.log.shown,
            (Strings{"Race/Test/QHole:5", "Race/Test/QCrash:3", "Race/Test/QWinner:1", "Race/Test/QHole:2"}));
  EXPECT_TRUE(q.queue->GetQueue().empty());
}

TEST(HudQueue, SamePriorityLimitAndTheBoundOfTheLine) {
  Queue q;
  q.Add({"Hud", "Winner", "Race/Test/QWinner", "2", "1"});
  q.Add({"Hud", "HoleShot", "Race/Test/QHole", "3"});
  Raise("Race/Test/QWinner", Rider(1));
  Raise("Race/Test/QWinner", Rider(2));
  ASSERT_EQ(q.queue->GetQueue().size(), 1u);
  q.Drain();
  EXPECT_EQ(q.log.shown, Strings{"Race/Test/QWinner:2"}) << "the newer item replaced the queued one";

  // A burst without limit stays within 64 items; the oldest of the last priority makes room.
  for (int i = 0; i < 100; ++i) Raise("Race/Test/QHole", Rider(i % 6));
  // Of the 100 hole shots 64 are left, numbers 36 to 99. This item of priority 2 pushes out number
  // 36 and goes to the front.
  Raise("Race/Test/QWinner", Rider(4));
  ASSERT_EQ(q.queue->GetQueue().size(), static_cast<size_t>(QueueOverprintBehaviour::kMaxQueuedItems));
  EXPECT_EQ(q.queue->GetQueue().front().priority, 2);
  // The queued record is a variant, so get_if gives null for another record type and the assertion
  // below stops the test before the pointer is used.
  const auto* last = std::get_if<CAbsRace::VehicleEventParams>(&q.queue->GetQueue().back().params);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->m_iVehicleIndex, 99 % 6);
}

TEST(HudQueue, EarliestTimeCountsOnlyWhileTheRaceRuns) {
  Queue q;
  q.Add({"Hud", "Winner", "Race/Test/QWinner", "1", "0", "5"});
  EXPECT_FLOAT_EQ(q.queue->GetClockLimit(), 5.0f);
  q.race.Pause = true;
  // Four seconds of updates, which must add nothing to the clock while paused.
  q.Frames(40);
  EXPECT_FLOAT_EQ(q.queue->GetClock(), 0.0f);
  q.race.Pause = false;
  q.Frames(30);  // 3 s
  Raise("Race/Test/QWinner", Rider(1));
  EXPECT_TRUE(q.queue->GetQueue().empty()) << "too early";
  // Brings the clock to 3 + 2.5 = 5.5 s of running time, past the earliest time of 5.
  q.Frames(25);
  Raise("Race/Test/QWinner", Rider(2));
  q.Drain();
  EXPECT_EQ(q.log.shown, Strings{"Race/Test/QWinner:2"});
  // The clock stops at the limit; "Reset" sets it back, so early items are refused again.
  EXPECT_LT(q.queue->GetClock(), 5.2f);
  q.root.PostAction(CObjectId("Reset"), Behaviour::NoValue(), CObjectId());
  EXPECT_FLOAT_EQ(q.queue->GetClock(), 0.0f);
  Raise("Race/Test/QWinner", Rider(3));
  EXPECT_TRUE(q.queue->GetQueue().empty());
}

TEST(HudQueue, ShortEntriesAndUnknownKinds) {
  Queue q;
  // Three items carry no priority, so no template is made; the next entry is long enough but names
  // an unknown kind.
  q.Add({"Hud", "Winner", "Race/Test/QWinner"});
  q.Add({"Hud", "Bogus", "Race/Test/QBogus", "1"});
  EXPECT_EQ(q.queue->GetTemplateCount(), 0);
  q.Add({"Hud", "Winner", "Race/Test/QWinner", "1"});
  EXPECT_EQ(q.queue->GetTemplateCount(), 1);
  EXPECT_FLOAT_EQ(q.queue->GetClockLimit(), 0.0f);
  // Accepted without a single frame having run, because an entry without an earliest time has a
  // clock limit of 0.
  Raise("Race/Test/QWinner", Rider(1));
  Raise("Race/Test/QWinner", Rider(2));
  EXPECT_EQ(q.queue->GetQueue().size(), 2u) << "limit 0: no limit";
  EXPECT_EQ(q.queue->GetQueue()[0].earliestTime, 0.0f);
}

TEST(HudQueue, NothingQueuedWhileReplayingNothingShownWhilePaused) {
  Queue q;
  q.Add({"Hud", "Winner", "Race/Test/QWinner", "1"});
  q.race.Replay = true;
  // The event is refused on arrival, not postponed: rider 1 does not turn up in the final list
  // after the replay ends.
  Raise("Race/Test/QWinner", Rider(1));
  EXPECT_TRUE(q.queue->GetQueue().empty());
  q.race.Replay = false;
  // The computer riding the player's bike holds the boxes back too.
  q.race.vehicles[0]->physics->m_uiFlags = CZL_PhysicsComponent::kFlagAI;
  Raise("Race/Test/QWinner", Rider(1));
  EXPECT_TRUE(q.queue->GetQueue().empty());
  q.race.vehicles[0]->physics->m_uiFlags = 0;
  Raise("Race/Test/QWinner", Rider(2));
  // Pausing after the event was accepted keeps the item queued; one frame after the pause shows
  // it.
  q.race.Pause = true;
  q.Frames(10);
  EXPECT_TRUE(q.log.shown.empty());
  q.race.Pause = false;
  q.Frames(1);
  EXPECT_EQ(q.log.shown, Strings{"Race/Test/QWinner:2"});
}

TEST(HudQueue, KindFilters) {
  Queue q(12);
  // Vehicle i at place i, but the player (vehicle 0) in eleventh place and vehicle 10 leading.
  for (int i = 0; i < 12; ++i) q.race.Results(i).iPos = i;
  // Places count from 0, so 10 is the eleventh. Vehicle 10 takes the place 0 this frees, which
  // keeps the places unique.
  q.race.Results(0).iPos = 10;
  q.race.Results(10).iPos = 0;
  hudtest::FakeQueries queries;
  queries.special = CObjectId("RIDER_3");
  q.Add({"Hud", "Overtake", "Race/Test/QOvertake", "1"});
  q.Add({"Hud", "Checkpoint", "Race/Test/QSplit", "1"});
  q.Add({"Hud", "Crash", "Race/Test/QCrash", "1"});
  q.Add({"Hud", "Opponent", "Race/Test/QRival", "1"});

  Raise("Race/Test/QOvertake", CAbsRace::VehiclePairEventParams(7, 6));  // 4 places from the player: no
  Raise("Race/Test/QOvertake", CAbsRace::VehiclePairEventParams(9, 8));  // 2 places from the player
  Raise("Race/Test/QOvertake", CAbsRace::VehiclePairEventParams(3, 2));  // among the first four
  Raise("Race/Test/QOvertake", CAbsRace::VehiclePairEventParams(0, 9));  // the player's own: no
  // A split passes for the player only, so vehicle 2 is refused; the crashes below work the other
  // way round and drop the player's own.
  Raise("Race/Test/QSplit", CAbsRace::CheckpointEventParams(2));
  Raise("Race/Test/QSplit", CAbsRace::CheckpointEventParams(0));
  Raise("Race/Test/QCrash", Rider(0));
  Raise("Race/Test/QCrash", Rider(4));
  CAbsRace::EndLapEventParams other(4);
  other.m_ParticipantId = CObjectId("RIDER_4");
  CAbsRace::EndLapEventParams rival(3);
  rival.m_ParticipantId = CObjectId("RIDER_3");
  Raise("Race/Test/QRival", other);
  Raise("Race/Test/QRival", rival);
  q.Drain();
  // Five of the ten events pass. All have priority 1, so they appear in the order raised; the
  // split is shown without a record, hence the dash.
  EXPECT_EQ(q.log.shown, (Strings{"Race/Test/QOvertake:9", "Race/Test/QOvertake:3", "Race/Test/QSplit:-",
                                  "Race/Test/QCrash:4", "Race/Test/QRival:3"}));
}

}  // namespace hud_queue_behaviour_tests

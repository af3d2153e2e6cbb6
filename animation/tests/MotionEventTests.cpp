// The event manager's type registry and forwards, motion event tracks and tables, the motion
// registry.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Memory.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/Motion.h"
#include "animation/motion/MotionEventTrack.h"
#include "animation/motion/MotionManager.h"
#include "animation/motion/MotionSyncTrack.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::EventInfo;
using AnimKit::EventManager;
using AnimKit::MotionEventTrack;
using AnimKitSamples::KitScope;

TEST(EventManager, AutomaticIdsFollowTheLastOrTakeTheSmallestFree) {
  KitScope kit;
  EventManager& events = *AnimKit::GetEventManager();
  // An empty registry hands out 0 as its first automatic id. The second call finds the same name
  // despite the different case, returns that id and adds nothing, so the count stays at one.
  EXPECT_EQ(events.RegisterEventType("Sound"), 0);
  EXPECT_EQ(events.RegisterEventType("SOUND"), 0);
  EXPECT_EQ(events.GetNumEventTypes(), 1u);
  EXPECT_EQ(events.RegisterEventType("A", 5), 5);
  EXPECT_EQ(events.RegisterEventType("B"), 6);
  // Both refusals return -1 and leave the registry as it was, which the count of 3 below confirms:
  // "Sound", "A" and "B". Registering "A" again under its own id 5 is no conflict and simply
  // returns 5.
  EXPECT_EQ(events.RegisterEventType("C", 5), -1);  // the id is taken
  EXPECT_EQ(events.RegisterEventType("A", 7), -1);  // the name is registered under 5
  EXPECT_EQ(events.RegisterEventType("A", 5), 5);
  EXPECT_EQ(events.GetNumEventTypes(), 3u);
  EXPECT_EQ(events.FindEventTypeId("b"), 6);
  EXPECT_EQ(events.FindEventTypeId("none"), -1);
  EXPECT_FALSE(events.IsEventTypeIdRegistered(4));

  struct Case {
    std::vector<int32_t> ids;
    int32_t next;
  };
  // The next id is the last registered one plus 1 when that is free and not negative: after 0, 2
  // it is 3, and after 3, 0 it is 1. After 1, 0 the candidate 1 is taken, so the smallest free id,
  // 2, is used. After -2 the candidate would be -1, the failure value, and 0 is given instead.
  const Case cases[] = {{{0, 2}, 3}, {{3, 0}, 1}, {{1, 0}, 2}, {{-2}, 0}};
  for (const Case& c : cases) {
    // A local manager per case keeps the ids registered above from influencing the next automatic
    // id.
    EventManager fresh;
    for (size_t i = 0; i < c.ids.size(); ++i) {
      fresh.RegisterEventType(("t" + std::to_string(i)).c_str(), c.ids[i]);
    }
    EXPECT_EQ(fresh.RegisterEventType("next"), c.next);
  }
  // Dropping the messages logged so far lets the checks below address the listing by position.
  kit.messages.clear();
  events.LogRegisteredEventTypes();
  ASSERT_EQ(kit.messages.size(), 7u);
  EXPECT_EQ(kit.messages[1].text, "Total Registered Events = 3");
  // The number after # is the zero-based position in registration order, not the id: "A" came
  // second and holds id 5.
  EXPECT_EQ(kit.messages[4].text, "Event #1: Name = 'A'   -    Unique ID = 5");
}

// Writes its callbacks as "name:what" into a log shared between handlers, so one vector comparison
// checks both which handlers were called and in what order. The log is borrowed and has to outlive
// the handler.
class RecordingHandler : public AnimKit::EventHandler {
 public:
  explicit RecordingHandler(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}
  void OnEvent(const EventInfo& info) override {
    // std::to_string prints a float with six decimals, so the start of an event at 0.5 with
    // parameter "range" reads "h:0.500000+range" and its end "h:0.500000-range".
    m_log->push_back(m_name + ":" + std::to_string(info.time) + (info.isEventStart ? "+" : "-") + info.parameter->AsChar());
    // Registers another handler while the manager is still forwarding this event. Clearing the
    // pointer makes it happen once; otherwise the next event would add the same handler again.
    if (addOnEvent) {
      AnimKit::GetEventManager()->AddEventHandler(addOnEvent);
      addOnEvent = nullptr;
    }
  }
  // Hit and miss return different values, so a test can tell whose result the manager passed on.
  uint8_t OnRayIntersectionTest(const MCore::Vector3&, const MCore::Vector3&, AnimKit::RayIntersectionResult* r) override {
    m_log->push_back(m_name + ":ray");
    r->hit = hits;
    return hits ? 7 : 1;
  }
  void OnProgressStart() override { m_log->push_back(m_name + ":start"); }
  // The cast drops the decimals, which makes the entries read "a:0" and "a:100".
  void OnProgressValue(float v) override { m_log->push_back(m_name + ":" + std::to_string(static_cast<int>(v))); }
  void OnProgressEnd() override { m_log->push_back(m_name + ":end"); }
  void OnDeleteActor(AnimKit::Actor*) override { m_log->push_back(m_name + ":actor"); }
  void OnDeleteActorInstance(AnimKit::ActorInstance*) override { m_log->push_back(m_name + ":instance"); }
  void OnDeleteMotion(AnimKit::Motion*) override { m_log->push_back(m_name + ":motion"); }
  void OnUpdate(float) override { m_log->push_back(m_name + ":update"); }
  // Lines are counted rather than logged, so drawing a skeleton does not flood a log that is
  // compared entry by entry.
  void OnDrawLine(const MCore::Vector3&, const MCore::Vector3&, uint32_t) override { ++lines; }
  bool hits = false;
  int lines = 0;
  RecordingHandler* addOnEvent = nullptr;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

// A motion without any animation data, enough for the tests of event tables, the motion registry
// and deletion notices.
class TestMotion : public AnimKit::Motion {
 public:
  explicit TestMotion(const char* name) : Motion(name) {}
  uint32_t GetType() const override { return 1; }
  const char* GetTypeString() const override { return "TestMotion"; }
};

class MotionEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's members are constructed before SetUp runs, so the kit is already up and its
    // event manager can be fetched here. In the fresh registry "Sound" gets id 0 and "Step" id 1.
    events = AnimKit::GetEventManager();
    events->RegisterEventType("Sound");
    events->RegisterEventType("Step");
  }
  // Start times in stored order, so that sorting can be checked with a single comparison.
  std::vector<float> Starts(const MotionEventTrack& t) const {
    std::vector<float> out;
    for (uint32_t i = 0; i < t.GetNumEvents(); ++i) {
      out.push_back(t.GetEvent(i).GetStartTime());
    }
    return out;
  }
  std::vector<std::string> log;  // outlives the kit, whose shutdown may still notify handlers
  KitScope kit;
  EventManager* events = nullptr;
};

TEST_F(MotionEventTest, EventsStaySortedWithTheirTiesAndPooledTexts) {
  MotionEventTrack track("Sounds", nullptr);
  // AddEvent returns the index at which the event was inserted, or -1 when it was refused. The
  // returned index can go stale with the next insertion: "b" is at 1 here and at 2 once "c" is in.
  EXPECT_EQ(track.AddEvent(1.0f, "Sound", "a"), 0);
  EXPECT_EQ(track.AddEvent(3.0f, "Sound", "b"), 1);
  EXPECT_EQ(track.AddEvent(2.0f, "Sound", "c"), 1);
  EXPECT_EQ(track.AddEvent(2.0f, "Step", "d"), 1);  // before the first 2.0
  // Two events now share the time 2.0, so the type is what shows that the newer one took index 1.
  EXPECT_EQ(track.GetEvent(1).GetEventTypeString(), std::string("Step"));
  EXPECT_EQ(track.AddEvent(3.0f, "Sound", "e"), 4);  // after the last 3.0
  // A tie with the first event goes in front of it, index 0, by the same rule as the tie at 2.0.
  // Only a time at or past the last event's is appended.
  EXPECT_EQ(track.AddEvent(1.0f, "Sound", "Left"), 0);
  EXPECT_EQ(track.AddEvent(0.5f, "Sound", "left"), 0);
  EXPECT_EQ(track.AddEvent(0.7f, "Sound", "left"), 1);
  EXPECT_EQ(Starts(track), (std::vector<float>{0.5f, 0.7f, 1.0f, 1.0f, 2.0f, 2.0f, 3.0f, 3.0f}));
  // Eight events share seven texts: "a" to "e", "Left" and "left". Unlike event type names,
  // parameters are compared with their case.
  EXPECT_EQ(track.GetNumParameters(), 7u);  // "left" once, "Left" apart
  EXPECT_STREQ(track.GetParameter(track.GetEvent(0).GetParameterIndex()), "left");

  kit.messages.clear();
  EXPECT_EQ(track.AddEvent(4.0f, "Unknown", "x"), -1);
  EXPECT_EQ(kit.messages.back().level, MCore::LOGLEVEL_WARNING);
  // The three ways to add an unregistered type all fail, but at different log levels: by name and
  // by id with an end time they warn, while the form with an id and a single time logs at info
  // level.
  EXPECT_EQ(track.AddEvent(4.0f, 42, "x"), -1);
  EXPECT_EQ(kit.messages.back().level, MCore::LOGLEVEL_INFO);
  EXPECT_EQ(track.AddEvent(4.0f, 4.5f, 42, "x"), -1);
  EXPECT_EQ(kit.messages.back().level, MCore::LOGLEVEL_WARNING);
  EXPECT_EQ(kit.messages.back().text,
            "MotionEventTrack::AddEvent - *** WARNING: Event type with ID 42 has not yet been registered at the AKIT "
            "event manager! Event will not be added! ***");
  // The refused calls left no events behind. The known type then goes in at index 8, since 4.0
  // lies after the last start time, 3.0.
  EXPECT_EQ(track.GetNumEvents(), 8u);
  EXPECT_EQ(track.AddEvent(4.0f, events->FindEventTypeId("Step"), "x"), 8);
}

TEST_F(MotionEventTest, ParameterPoolRefusesTextsPastSixteenBits) {
  MotionEventTrack track(nullptr);
  // Each text is the decimal form of its own index, so the pool fills with 65535 different texts
  // at indices 0 to 65534. ASSERT ends the test at the first mismatch instead of reporting
  // thousands.
  for (int i = 0; i < 65535; ++i) {
    ASSERT_EQ(track.AddParameter(std::to_string(i).c_str()), i);
  }
  EXPECT_EQ(track.AddParameter("one too many"), -1);
  // A full pool still finds the texts it holds; it refuses new ones. An event that needs a new
  // text is therefore refused too, and the track stays empty.
  EXPECT_EQ(track.AddParameter("7"), 7);
  EXPECT_EQ(track.AddEvent(1.0f, "Sound", "one too many"), -1);
  EXPECT_EQ(track.GetNumEvents(), 0u);
  // An index outside the pool reads as the empty text.
  EXPECT_STREQ(track.GetParameter(70000), "");
}

TEST_F(MotionEventTest, WindowsFireStartsAndEndsForwardAndBackward) {
  RecordingHandler* h = new RecordingHandler(&log, "h");
  events->AddEventHandler(h);
  MotionEventTrack track(nullptr);
  // By start time the stored order is range (0.5 to 1.5), tick1 (1.0), tick2 (2.0), although the
  // range is added last.
  track.AddEvent(1.0f, "Sound", "tick1");
  track.AddEvent(2.0f, "Sound", "tick2");
  track.AddEvent(0.5f, 1.5f, "Step", "range");
  // A window includes the time it starts from and excludes the one it runs to: tick1 at 1.0 fires
  // and tick2 at 2.0 does not, so two adjoining windows do not fire the same tick twice. The range
  // ends inside the window at 1.5, but its end event carries the start time, 0.5.
  track.ProcessEvents(1.0f, 2.0f, nullptr, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"h:0.500000-range", "h:1.000000+tick1"}));  // in stored order
  log.clear();
  track.ProcessEvents(2.0f, 1.0f, nullptr, nullptr);  // the range starts before 1.0: not examined
  EXPECT_EQ(log, (std::vector<std::string>{"h:2.000000+tick2"}));
  log.clear();
  // Played backward, the events are visited in reverse stored order, tick1 before the range.
  // Within the range the start is still reported before the end.
  track.ProcessEvents(1.6f, 0.2f, nullptr, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"h:1.000000+tick1", "h:0.500000+range", "h:0.500000-range"}));
  AnimKit::EventBuffer buffer;
  track.ExtractEvents(0.0f, 3.0f, nullptr, buffer);
  // The window covers everything: a start and an end for the range plus one start for each tick
  // makes four records. Extraction fills the buffer instead of calling the handlers.
  EXPECT_EQ(buffer.GetNumEvents(), 4u);
  EXPECT_TRUE(buffer.GetEvent(0).isEventStart);
  EXPECT_FALSE(buffer.GetEvent(1).isEventStart);
  EXPECT_FLOAT_EQ(buffer.GetEvent(1).time, 0.5f);
  // Every extracted record is whole: its type's entry at the manager, its parameter and default weights.
  const char* parameters[] = {"range", "range", "tick1", "tick2"};
  for (uint32_t i = 0; i < buffer.GetNumEvents(); ++i) {
    const AnimKit::EventInfo& e = buffer.GetEvent(i);
    // An event type's id and its position in the manager's list are separate numbers, so the id is
    // translated before the entry can be fetched. The comparison below is by address: the record
    // points at the manager's own entry.
    const int32_t type = events->FindEventTypeIndex(e.eventTypeId);
    ASSERT_GE(type, 0);
    EXPECT_EQ(e.eventType, &events->GetEventType(static_cast<uint32_t>(type)));
    ASSERT_NE(e.parameter, nullptr);
    EXPECT_STREQ(e.parameter->AsChar(), parameters[i]);
    EXPECT_EQ(e.emitter, nullptr);
    EXPECT_EQ(e.actorInstance, nullptr);
    EXPECT_FLOAT_EQ(e.globalWeight, 1.0f);
  }
  AnimKit::EventBuffer none;
  // Neither a start nor an end lies between 2.5 and 3.0, so nothing is extracted.
  track.ExtractEvents(2.5f, 3.0f, nullptr, none);
  EXPECT_EQ(none.GetNumEvents(), 0u);
}

TEST_F(MotionEventTest, AHandlerAddedDuringAForwardHearsTheNextEvent) {
  RecordingHandler* first = new RecordingHandler(&log, "first");
  // The late handler exists but is not registered until the first handler receives its first
  // event.
  first->addOnEvent = new RecordingHandler(&log, "late");
  events->AddEventHandler(first);
  MotionEventTrack track(nullptr);
  track.AddEvent(1.0f, "Sound", "a");
  track.AddEvent(2.0f, "Sound", "b");
  track.ProcessEvents(0.0f, 3.0f, nullptr, nullptr);
  // The late handler joins during "a" and misses it, because that forward was already running. It
  // hears "b" after the first handler, in the order of registration.
  EXPECT_EQ(log, (std::vector<std::string>{"first:1.000000+a", "first:2.000000+b", "late:2.000000+b"}));
}

TEST_F(MotionEventTest, RayTestStopsAtTheFirstHitAndProgressAddsItsValues) {
  RecordingHandler* a = new RecordingHandler(&log, "a");
  RecordingHandler* b = new RecordingHandler(&log, "b");
  RecordingHandler* c = new RecordingHandler(&log, "c");
  b->hits = true;
  events->AddEventHandler(a);
  events->AddEventHandler(b);
  events->AddEventHandler(c);
  AnimKit::RayIntersectionResult result;
  // The first handler reports no hit, so the second is asked; its hit ends the search and its
  // return value 7 comes back. The third handler never sees the ray.
  EXPECT_EQ(events->OnRayIntersectionTest(MCore::Vector3(), MCore::Vector3(0, -1, 0), &result), 7);
  EXPECT_EQ(log, (std::vector<std::string>{"a:ray", "b:ray"}));
  log.clear();
  EXPECT_TRUE(events->RemoveEventHandler(c, true));
  // The handler is no longer listed, so a second removal finds nothing and reports false.
  EXPECT_FALSE(events->RemoveEventHandler(c, false));
  events->OnProgressStart();
  events->OnProgressEnd();
  // One handler receives both of its calls before the next is served. Starting sends the start and
  // then the value 0; ending sends the value 100 and then the end, so a progress display sees both
  // extremes even when no value is reported in between.
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:0", "b:start", "b:0", "a:100", "a:end", "b:100", "b:end"}));
}

TEST_F(MotionEventTest, DeletionsUpdatesAndSkeletonLinesReachTheHandlers) {
  RecordingHandler* h = new RecordingHandler(&log, "h");
  events->AddEventHandler(h);
  AnimKit::Actor* rider = AnimKitSamples::BuildSampleRider();
  AnimKit::GetActorManager()->RegisterActor(rider, 0);
  AnimKit::ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(rider, 25, true);
  rider->DrawSkeleton(rider->GetBindPose(), 0xFFFF0000u);
  EXPECT_EQ(h->lines, 20);  // every node with a parent
  AnimKit::Pose pose;
  pose.InitFromActorInstance(instance);
  instance->DrawSkeleton(pose, 0xFF00FF00u, false);
  // The counter is not reset, so the instance's pose adds another 20 lines, the same number as the
  // actor's bind pose.
  EXPECT_EQ(h->lines, 40);
  AnimKit::GetActorManager()->UpdateActorInstances(0.1f);
  TestMotion* motion = new TestMotion("Ride");
  delete motion;
  // The instance goes before the actor it was made from. The log confirms one notice per deletion
  // in exactly this order, after the single update of the frame above.
  delete instance;
  delete rider;
  EXPECT_EQ(log, (std::vector<std::string>{"h:update", "h:motion", "h:instance", "h:actor"}));
}

TEST_F(MotionEventTest, EventTableCreatesOneSyncTrackAndCopiesItsTracks) {
  TestMotion motion("Ride");
  AnimKit::MotionEventTable& table = motion.GetEventTable();
  table.AutoCreateSyncTrack(&motion);
  // The second call finds the sync track already there and adds no other.
  table.AutoCreateSyncTrack(&motion);
  ASSERT_EQ(table.GetNumTracks(), 1u);
  EXPECT_EQ(table.GetSyncTrack(), table.FindTrackByName("Sync"));
  table.GetSyncTrack()->AddEvent(0.2f, "Step", "LeftStep");
  MotionEventTrack* off = new MotionEventTrack("Off", &motion);
  off->AddEvent(0.3f, "Sound", "muted");
  // The muted event at 0.3 lies inside the window processed below, so its absence from the log is
  // due to the disabled track alone.
  off->SetIsEnabled(false);
  table.AddTrack(off);
  RecordingHandler* h = new RecordingHandler(&log, "h");
  events->AddEventHandler(h);
  table.ProcessEvents(0.0f, 1.0f, nullptr, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"h:0.200000+LeftStep"}));
  TestMotion copy("RideCopy");
  table.CopyTo(copy.GetEventTable(), &copy);
  ASSERT_EQ(copy.GetEventTable().GetNumTracks(), 2u);
  EXPECT_EQ(copy.GetEventTable().GetTrack(0)->GetMotion(), &copy);
  // The copy's sync track has to be its own first track. A pointer carried over from the source
  // table would refer to a track that belongs to another motion.
  EXPECT_EQ(copy.GetEventTable().GetSyncTrack(), copy.GetEventTable().GetTrack(0));
  EXPECT_FALSE(copy.GetEventTable().GetTrack(1)->IsEnabled());
}

TEST(MotionManager, MotionsRegisterThemselvesAndAreFoundAndRemoved) {
  KitScope kit;
  AnimKit::MotionManager& motions = *AnimKit::GetMotionManager();
  // No call adds the motion to the manager: its constructor does, which is why three motions are
  // counted below.
  TestMotion* ride = new TestMotion("Ride");
  ride->SetFileName("anims\\Ride.xsm");
  TestMotion* lean = new TestMotion("Lean");
  TestMotion* unnamed = new TestMotion(nullptr);
  EXPECT_EQ(unnamed->GetNameId(), -1);
  EXPECT_STREQ(unnamed->GetName(), "");
  EXPECT_FLOAT_EQ(ride->GetFPS(), 30.0f);
  EXPECT_EQ(ride->GetMotionExtractionFlags(), 21u);
  EXPECT_TRUE(ride->GetAutoUnregister());
  EXPECT_EQ(motions.GetNumMotions(), 3u);
  EXPECT_EQ(motions.FindMotionByFileName("anims\\Ride.xsm"), ride);
  // File names are compared with their case, so "ride" does not find "Ride".
  EXPECT_EQ(motions.FindMotionByFileName("anims\\ride.xsm"), nullptr);
  EXPECT_EQ(motions.FindMotionIndexByName("Lean"), 1);
  EXPECT_EQ(motions.FindMotionByID(lean->GetID()), lean);
  // Deleting a motion also takes it off the manager's list.
  delete unnamed;
  EXPECT_EQ(motions.GetNumMotions(), 2u);
  // With false the motion is only taken off the list and the caller keeps it, hence the delete
  // further down. By then a lookup by name no longer finds it, and deleting it leaves the count at
  // 1. With true, as for the ride motion, the manager deletes it as well.
  EXPECT_TRUE(motions.RemoveMotion(lean, false));  // unlisted but alive
  EXPECT_FALSE(motions.RemoveMotionByName("Lean", true));
  EXPECT_EQ(motions.GetNumMotions(), 1u);
  delete lean;
  EXPECT_TRUE(motions.RemoveMotionByFileName("anims\\Ride.xsm", true));
  EXPECT_EQ(motions.GetNumMotions(), 0u);
  new TestMotion("LeftBehind");  // the manager's destructor deletes it at shutdown
}

}  // namespace

namespace {

TEST(MotionSyncTrack, SegmentsWrapAroundTheMotionsEnd) {
  AnimKit::MotionSyncTrack sync;
  sync.AddMarker(1, 0.2f);
  sync.AddMarker(2, 0.7f);
  sync.SetDuration(1.0f);
  struct Case {
    float t;
    bool found;
    int32_t left;
    int32_t right;
  };
  // At 0.5 the time lies between both markers. At 0.9, past the last marker, and at 0.1, before
  // the first, it lies in the segment that runs from marker 1 over the motion's end to marker 0.
  // Times outside 0 to the duration belong to no segment.
  const Case cases[] = {{0.5f, true, 0, 1}, {0.9f, true, 1, 0}, {0.1f, true, 1, 0}, {1.2f, false, -1, -1}, {-0.1f, false, -1, -1}};
  for (const Case& c : cases) {
    // Starting from 7, which is no expected result, shows that a failed search really writes -1 to
    // both outputs.
    int32_t l = 7;
    int32_t r = 7;
    EXPECT_EQ(sync.FindEventIndices(c.t, l, r), c.found) << c.t;
    EXPECT_EQ(l, c.left) << c.t;
    EXPECT_EQ(r, c.right) << c.t;
  }
  // Across the end the length is (1.0 - 0.7) + 0.2 = 0.5; the direct segment gives 0.7 - 0.2 =
  // 0.5.
  EXPECT_FLOAT_EQ(sync.CalcSegmentLength(1, 0), 0.5f);
  EXPECT_FLOAT_EQ(sync.CalcSegmentLength(0, 1), 0.5f);
}

TEST(MotionSyncTrack, OccurrencesOfAMarkerPairAndTheirMatches) {
  AnimKit::MotionSyncTrack sync;
  // The markers get ids 1, 2, 1, 2 at 0, 0.25, 0.5 and 0.75. The pair (1, 2) then occurs as
  // segments 0-1 and 2-3, and the pair (2, 1) as 1-2 and, over the end, 3-0.
  for (int32_t i = 0; i < 4; ++i) {
    sync.AddMarker(i % 2 == 0 ? 1 : 2, 0.25f * static_cast<float>(i));
  }
  sync.SetDuration(1.0f);
  EXPECT_EQ(sync.CalcOccurrence(0, 1), 0);
  EXPECT_EQ(sync.CalcOccurrence(2, 3), 1);
  EXPECT_EQ(sync.CalcOccurrence(3, 0), 0);  // the wrap segment
  int32_t l = 0;
  int32_t r = 0;
  // Occurrence 3 does not exist, as the pair has just two; the search still succeeds and gives the
  // second one, segment 2-3.
  ASSERT_TRUE(sync.FindMatchingEvents(3, 1, 2, l, r));
  EXPECT_EQ(l, 2);
  EXPECT_EQ(r, 3);
  ASSERT_TRUE(sync.FindMatchingEvents(-4, 1, 2, l, r));  // a negative occurrence counts as 0
  EXPECT_EQ(l, 0);
  ASSERT_TRUE(sync.FindMatchingEvents(0, 2, 1, l, r));  // the wrap segment comes first
  EXPECT_EQ(l, 3);
  EXPECT_EQ(r, 0);
  ASSERT_TRUE(sync.FindMatchingEvents(1, 2, 1, l, r));
  EXPECT_EQ(l, 1);
  EXPECT_EQ(r, 2);
  // No two neighbouring markers both have id 1, so the search fails and resets the outputs.
  EXPECT_FALSE(sync.FindMatchingEvents(0, 1, 1, l, r));
  EXPECT_EQ(l, -1);
  ASSERT_TRUE(sync.FindMatchingEventsFrom(-1, 2, 1, l, r));  // from the last marker: the wrap segment
  EXPECT_EQ(l, 3);
  EXPECT_EQ(r, 0);
  // The search starts at marker 1 and moves forward: segment 1-2 is the pair (2, 1) and is passed
  // over, and 2-3 matches.
  ASSERT_TRUE(sync.FindMatchingEventsFrom(1, 1, 2, l, r));
  EXPECT_EQ(l, 2);
  AnimKit::MotionSyncTrack copy(sync);
  EXPECT_EQ(copy.GetNumMarkers(), 4u);
  EXPECT_FLOAT_EQ(copy.GetDuration(), 1.0f);
}

}  // namespace

namespace {

// The markers a sync track must hold for an event track: one per event, in the track's order.
void ExpectMarkersOf(const AnimKit::MotionSyncTrack& sync, const MotionEventTrack& track, const char* step) {
  // The marker count has to match before the loop indexes markers by event number. A failing
  // ASSERT leaves this helper, not the test that called it.
  ASSERT_EQ(sync.GetNumMarkers(), track.GetNumEvents()) << step;
  for (uint32_t i = 0; i < track.GetNumEvents(); ++i) {
    EXPECT_EQ(sync.GetMarker(i).id, track.GetEvent(i).GetEventTypeId()) << step << " marker " << i;
    // Times are compared exactly because a marker's time is the event's start time, copied and not
    // computed.
    EXPECT_EQ(sync.GetMarker(i).time, track.GetEvent(i).GetStartTime()) << step << " marker " << i;
  }
}

// What a call changed in the sync tracks' memory category: bytes held and blocks allocated.
struct MarkerMemory {
  // Signed, so that a call which gives memory back shows as a negative change.
  int64_t bytes;
  uint64_t allocations;
};
template <typename Call>
MarkerMemory MarkerMemoryOf(Call&& call) {
  // The statistics are totals for the category, so the two readings around the call isolate what
  // the call itself did. Anything else using the category in between would be counted too.
  const MCore::CategoryStats before = MCore::GetCategoryStats(564);
  call();
  const MCore::CategoryStats after = MCore::GetCategoryStats(564);
  return {static_cast<int64_t>(after.bytesInUse - before.bytesInUse), after.totalAllocations - before.totalAllocations};
}

// The storage a refill must leave: none taken while the count fits, and on growth one block of the
// size that adding the markers one by one reaches (doubling from the size it had).
void ExpectStorage(const MarkerMemory& change, uint32_t& room, uint32_t expectedRoom, const char* step) {
  const int64_t markerBytes = sizeof(AnimKit::MotionSyncTrack::Marker);
  // Going from room for 4 markers to room for 8 must raise the bytes held by 4 markers, not 8: the
  // old block has to be released.
  EXPECT_EQ(change.bytes, (static_cast<int64_t>(expectedRoom) - room) * markerBytes) << step;
  EXPECT_EQ(change.allocations, expectedRoom == room ? 0u : 1u) << step;
  // The caller's variable carries the new size into the next step, so each sync track needs its
  // own.
  room = expectedRoom;
}

// The tracks are filled again every update into the storage they had: each refill and each copy
// must take the source's markers as they are now, whether the count stays, shrinks or grows, and
// allocate only when the count outgrows the storage.
TEST(MotionSyncTrack, RefillsAndCopiesFollowTheSourceAsItChanges) {
  KitScope kit;
  EventManager& events = *AnimKit::GetEventManager();
  const int32_t left = events.RegisterEventType("SyncLeft");
  const int32_t right = events.RegisterEventType("SyncRight");
  MotionEventTrack track(nullptr);
  AnimKit::MotionSyncTrack sync;
  AnimKit::MotionSyncTrack copy;
  copy.AddMarker(9, 9.0f);  // a copy replaces what was there
  uint32_t syncRoom = 0;
  // The one marker added above took storage for one, while the sync track starts with none.
  uint32_t copyRoom = 1;

  struct Step {
    const char* name;
    std::vector<float> times;  // the track's events, alternating left and right
    uint32_t room;             // the markers the storage holds afterwards
  };
  // Doubling until three markers fit leads to 4 from either start, 0 or 1. One marker keeps that
  // storage, six need 8, and an empty or shorter list afterwards gives nothing back.
  const Step steps[] = {
      {"three", {0.1f, 0.4f, 0.8f}, 4},
      {"one", {0.3f}, 4},
      {"grown past the storage", {0.05f, 0.2f, 0.35f, 0.5f, 0.65f, 0.9f}, 8},
      {"none", {}, 8},
      {"two", {0.25f, 0.75f}, 8},
  };
  for (const Step& s : steps) {
    track.RemoveAllEvents();
    for (size_t i = 0; i < s.times.size(); ++i) {
      ASSERT_GE(track.AddEvent(s.times[i], i % 2 == 0 ? left : right, ""), 0) << s.name;
    }
    ExpectStorage(MarkerMemoryOf([&] { sync.InitFromEventTrack(track); }), syncRoom, s.room, s.name);
    ExpectMarkersOf(sync, track, s.name);
    ExpectStorage(MarkerMemoryOf([&] { copy.CopyFrom(sync); }), copyRoom, s.room, s.name);
    ExpectMarkersOf(copy, track, s.name);
  }

  // Edited in place, same count: the next refill and copy take the new ids and times.
  track.GetEvent(0).SetStartTime(0.3f);
  // The new start time 0.3 is still before the second event's 0.75, so the track stays sorted.
  // With this line both events are of the left type, and the unchanged count of two means no
  // allocation.
  track.GetEvent(1).SetEventTypeId(left);
  ExpectStorage(MarkerMemoryOf([&] { sync.InitFromEventTrack(track); }), syncRoom, 8, "edited");
  ExpectMarkersOf(sync, track, "edited");
  ExpectStorage(MarkerMemoryOf([&] { copy.CopyFrom(sync); }), copyRoom, 8, "edited");
  ExpectMarkersOf(copy, track, "edited");
  EXPECT_EQ(sync.GetDuration(), 0.0f);  // no motion: no duration

  // A copy-constructed track keeps its markers in the same category, in storage of the exact count;
  // growing it doubles from that size.
  ASSERT_GE(track.AddEvent(0.9f, left, ""), 0);
  sync.InitFromEventTrack(track);
  // An optional lets the construction happen inside the measured call while the object lives on
  // for the checks after it.
  std::optional<AnimKit::MotionSyncTrack> constructed;
  uint32_t constructedRoom = 0;
  ExpectStorage(MarkerMemoryOf([&] { constructed.emplace(sync); }), constructedRoom, 3, "constructed");
  ExpectMarkersOf(*constructed, track, "constructed");
  ASSERT_GE(track.AddEvent(0.95f, right, ""), 0);
  // The fourth event no longer fits the exact storage for 3, which doubles to 6; a track that had
  // grown from 0 would hold 4.
  ExpectStorage(MarkerMemoryOf([&] { constructed->InitFromEventTrack(track); }), constructedRoom, 6,
                "constructed, grown");
  ExpectMarkersOf(*constructed, track, "constructed, grown");
}

// A sync track keeps its markers while the event track's events are unchanged, and a copy keeps
// them while they come from the same events, so every way of changing the events, and every way a
// sync track's own markers are replaced, must make the next fill or copy take them again.
TEST(MotionSyncTrack, EveryEditOfTheEventsReachesTheNextFill) {
  KitScope kit;
  EventManager& events = *AnimKit::GetEventManager();
  const int32_t left = events.RegisterEventType("SyncLeft");
  const int32_t right = events.RegisterEventType("SyncRight");
  MotionEventTrack other(nullptr);
  ASSERT_GE(other.AddEvent(0.6f, right, ""), 0);
  // Brings a track to two known events, left at 0.1 and right at 0.5. The edits are chosen against
  // these: moving the first to 0.2, for instance, keeps the order.
  const auto refill = [&](MotionEventTrack& track) {
    track.RemoveAllEvents();
    ASSERT_GE(track.AddEvent(0.1f, left, ""), 0);
    ASSERT_GE(track.AddEvent(0.5f, right, ""), 0);
  };

  struct TrackEdit {
    const char* name;
    std::function<void(MotionEventTrack&)> edit;
  };
  const TrackEdit trackEdits[] = {
      {"event moved", [](MotionEventTrack& t) { t.GetEvent(0).SetStartTime(0.2f); }},
      {"event retyped", [&](MotionEventTrack& t) { t.GetEvent(1).SetEventTypeId(left); }},
      {"event added", [&](MotionEventTrack& t) { t.AddEvent(0.3f, left, ""); }},
      {"event removed", [](MotionEventTrack& t) { t.RemoveEvent(0); }},
      {"all removed", [](MotionEventTrack& t) { t.RemoveAllEvents(); }},
      {"cleared", [](MotionEventTrack& t) { t.Clear(); }},
      {"copied over", [&](MotionEventTrack& t) { other.CopyTo(t); }},
  };
  for (const TrackEdit& e : trackEdits) {
    MotionEventTrack track(nullptr);
    refill(track);
    AnimKit::MotionSyncTrack sync;
    // This first fill matters: the sync track now holds markers it could wrongly keep. Without it,
    // the fill after the edit would have nothing stale to reveal.
    sync.InitFromEventTrack(track);
    ExpectMarkersOf(sync, track, e.name);
    AnimKit::MotionSyncTrack follower;  // as a parent's record copies its source's
    follower.CopyFrom(sync);
    e.edit(track);
    sync.InitFromEventTrack(track);
    ExpectMarkersOf(sync, track, e.name);
    // The follower still holds the markers from before the edit and is not told of the change; it
    // has to notice through the refilled sync track.
    follower.CopyFrom(sync);
    ExpectMarkersOf(follower, track, e.name);
  }

  // The sync track's markers replaced by other means: the same, unchanged event track fills it again.
  AnimKit::MotionSyncTrack fromOther;
  // Holds a single marker, right at 0.6, so markers left over from it could not pass for the two
  // of the track used below.
  fromOther.InitFromEventTrack(other);
  struct SyncEdit {
    const char* name;
    std::function<void(AnimKit::MotionSyncTrack&)> edit;
  };
  const SyncEdit syncEdits[] = {
      {"sync cleared", [](AnimKit::MotionSyncTrack& s) { s.Clear(); }},
      {"marker added", [](AnimKit::MotionSyncTrack& s) { s.AddMarker(7, 0.9f); }},
      {"copied from another", [&](AnimKit::MotionSyncTrack& s) { s.CopyFrom(fromOther); }},
  };
  MotionEventTrack track(nullptr);
  refill(track);
  // Stays untouched through the loop as the source of the followers' copies.
  AnimKit::MotionSyncTrack filled;
  filled.InitFromEventTrack(track);
  for (const SyncEdit& e : syncEdits) {
    AnimKit::MotionSyncTrack sync;
    sync.InitFromEventTrack(track);
    e.edit(sync);
    // The events have not changed since the last fill, so comparing them alone would suggest there
    // is nothing to do. After "marker added" the sync track holds three markers and must come back
    // to two.
    sync.InitFromEventTrack(track);
    ExpectMarkersOf(sync, track, e.name);
    AnimKit::MotionSyncTrack follower;  // and a copy of the same markers, replaced the same way
    follower.CopyFrom(filled);
    e.edit(follower);
    follower.CopyFrom(filled);
    ExpectMarkersOf(follower, track, e.name);
  }

  // A copy of a filled sync track, and a copy of the event track, stay good for each other.
  AnimKit::MotionSyncTrack sync;
  sync.InitFromEventTrack(track);
  AnimKit::MotionSyncTrack copy(sync);
  MotionEventTrack twin(nullptr);
  track.CopyTo(twin);
  // The twin has the same events as the original, so the copied markers are right whether they are
  // kept or taken again.
  copy.InitFromEventTrack(twin);
  ExpectMarkersOf(copy, twin, "copies");
  // From 0.1 to 0.4 the first event stays before the one at 0.5. Only the twin changes: the copy
  // must pick up 0.4, while the original sync track, filled from the original events, must still
  // show 0.1.
  twin.GetEvent(0).SetStartTime(0.4f);
  copy.InitFromEventTrack(twin);
  ExpectMarkersOf(copy, twin, "copy edited");
  sync.InitFromEventTrack(track);
  ExpectMarkersOf(sync, track, "original after the copy was edited");
}

}  // namespace

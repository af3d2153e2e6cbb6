// Motion, motion set and node map files through the importer: information chunks and the motion
// record, event tables, submotions, wavelet data, sets, maps, damaged counts and the registry's
// already-loaded rule. Files are built field by field by the kit file writer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "animation/actor/Actor.h"
#include "animation/actor/NodeMap.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/motion/MotionManager.h"
#include "animation/motion/MotionSet.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/motion/SkeletalMotion.h"
#include "animation/wavelet/WaveletCache.h"
#include "animation/wavelet/HuffmanCompressor.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"
#include "kiv/files/FileSystem.h"
#include "support/MotionScene.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::KitEvent;
using AnimKit::KitEventTrack;
using AnimKit::KitFileWriter;
using AnimKit::KitSubMotion;
using AnimKit::SkeletalMotion;
using AnimKitSamples::KitScope;

// The process id in the name keeps test processes that run at the same time from overwriting each
// other's files. Callers add only a plain file name, as the temp directory text already ends in a
// separator. The tests delete the files themselves with std::remove.
std::string MotionTempPath(const std::string& name) {
  return ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
}

// Binary mode matters because the data holds raw bytes that a text stream could translate on some
// platforms. If the path cannot be opened the stream is already failed, so the result is false and
// the caller's ASSERT_TRUE ends the test before a load is tried.
bool WriteKitFile(const std::string& path, const KitFileWriter& w) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(w.Data().data()), static_cast<std::streamsize>(w.Data().size()));
  return static_cast<bool>(out);
}

// Loads straight from the writer's buffer, so no file system has to be mounted. The motion comes
// back as a plain pointer which the tests here never delete. With settings left null the importer
// is called with null and the test sees its default behaviour.
SkeletalMotion* LoadXsm(const KitFileWriter& w, AnimKit::SkeletalMotionSettings* settings = nullptr) {
  return AnimKit::GetImporter()->LoadSkeletalMotionFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size()),
                                                              settings);
}

// Gives a submotion with only its name set; a test then changes just the fields it is about and
// leaves the rest at the KitSubMotion defaults.
KitSubMotion MakeSub(const std::string& name) {
  KitSubMotion s;
  s.name = name;
  return s;
}

// --- Information and the motion record ---------------------------------------------------------

TEST(MotionInformation, EachVersionStoresItsValues) {
  // Every case writes the switches 0x3F, and the want fields tell what may reach the motion.
  // Versions 1 and 2 must still give 21 (binary 010101), so the written value was not taken from
  // them; version 3 gives 63, which is 0x3F itself.
  KitScope kit;
  struct Case {
    uint32_t version, fps;
    float error;
    uint32_t switches;
    float wantError;
    uint32_t wantSwitches;
  };
  const Case cases[] = {
      {1, 25, 0.5f, 0x3F, FLT_MAX, 21},  // version 1 has neither error nor switches
      {2, 60, 0.5f, 0x3F, 0.5f, 21},
      {3, 30, 0.25f, 0x3F, 0.25f, 63},
  };
  for (const Case& c : cases) {
    KitFileWriter w;
    w.MotionHeader(false);
    AnimKit::WriteMotionInfoChunk(w, c.version, c.fps, c.error, c.switches, "App", "ride.max", "Mar 3 2005", "Ride");
    kit.messages.clear();
    SkeletalMotion* m = LoadXsm(w);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->GetFPS(), static_cast<float>(c.fps)) << c.version;
    // An exact comparison works because 0.5 and 0.25 have exact binary forms and FLT_MAX is passed
    // through unchanged.
    EXPECT_EQ(m->GetMaxAcceptableError(), c.wantError) << c.version;
    EXPECT_EQ(m->GetMotionExtractionFlags(), c.wantSwitches) << c.version;
    EXPECT_STREQ(m->GetName(), "<Unknown>");  // the file's name is only logged
  }
}

TEST(MotionInformation, DetailLogShowsTheSixSwitches) {
  KitScope kit;
  AnimKit::GetImporter()->SetLogDetails(true);
  KitFileWriter w;
  w.MotionHeader(false);
  AnimKit::WriteMotionInfoChunk(w, 3, 30, 0.25f, 0x3F, "App", "ride.max", "Mar 3 2005", "Ride");
  ASSERT_NE(LoadXsm(w), nullptr);
  // 0x3F has its six lowest bits set, so each of the six switches prints as 1. The spaces and
  // brackets are part of the expected text: Count is given the full line here, while other tests
  // use CountContaining for fragments.
  EXPECT_EQ(kit.Count("   + Motion Extraction  = 63 [posX=1 posY=1 posZ=1] [rotX=1 rotY=1 rotZ=1]"), 1u);
  EXPECT_EQ(kit.Count("   + Motion name        = 'Ride'"), 1u);
  AnimKit::GetImporter()->SetLogDetails(false);
}

// The same big-endian bytes are loaded twice, first with default settings and then with
// storeFileInformation, so any difference in the attributes comes from the setting alone.
TEST(MotionInformation, FileInformationBecomesAttributesOnlyWhenAsked) {
  KitScope kit;
  KitFileWriter w(true);
  w.MotionHeader(false);
  AnimKit::WriteExportDateChunk(w, 2006, 7, 14, 9, 30, 5);
  AnimKit::WriteMotionInfoChunk(w, 2, 24, 0.1f, 0, "App", "ride.max", "Mar 3 2005", "Ride");
  SkeletalMotion* plain = LoadXsm(w);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetAttributeSet().GetNumAttributes(), 1u);  // "littleEndian" only
  // The fallback is true on purpose. A missing attribute would return true and fail, so the check
  // passes only when false was really stored for this big-endian file.
  EXPECT_FALSE(plain->GetAttributeSet().GetBoolAttribute("littleEndian", true));
  EXPECT_FLOAT_EQ(plain->GetFPS(), 24.0f);

  AnimKit::SkeletalMotionSettings s;
  s.storeFileInformation = true;
  // Asks for a new motion instead of one that is already registered; otherwise the second load
  // could hand back the first motion, which was read without its file information.
  s.forceLoading = true;
  SkeletalMotion* m = LoadXsm(w, &s);
  ASSERT_NE(m, nullptr);
  const MCore::AttributeSet& a = m->GetAttributeSet();
  // The fallback text is empty, so an attribute that was not stored shows up as a mismatch and
  // cannot pass by accident.
  EXPECT_STREQ(a.GetStringAttribute("sourceApplication", ""), "App");
  EXPECT_STREQ(a.GetStringAttribute("originalFilename", ""), "ride.max");
  EXPECT_STREQ(a.GetStringAttribute("exporterCompilationDate", ""), "Mar 3 2005");
  const MCore::DateTime d = a.GetTimeAttribute("exportDate", MCore::DateTime());
  EXPECT_EQ(d.year, 2006);
  EXPECT_EQ(d.month, 7);
  EXPECT_EQ(d.day, 14);
  EXPECT_EQ(d.seconds, 5);
}

// Writes chunk 7 by hand because the two versions have different records. Version 1 holds neither
// a LOD count nor a trajectory node, so the actor must keep one level and trajectory index -1;
// version 4 supplies 2 levels and node 0.
TEST(ActorInformation, VersionOneLeavesTrajectoryAndLodsAndVersionFourSetsThem) {
  KitScope kit;
  for (uint32_t version : {1u, 4u}) {
    KitFileWriter w;
    w.ActorHeader();
    w.BeginChunk(7, version);
    // The fixed part is 12 bytes here (4 + 4 + 1 + 1 + 2) and 20 bytes in version 4 (4 + 4 + 4 + 1
    // + 1 + 2 + 4). The four strings follow directly, so a reader using the wrong size would take
    // its string lengths from the wrong place and the name check would fail.
    if (version == 1) {
      w.U32(0);
      w.U32(1);  // motion extraction node
      w.U8(2);
      w.U8(5);
      w.Zeros(2);
    } else {
      w.U32(2);  // LOD levels
      w.U32(0);  // trajectory node
      w.U32(1);  // motion extraction node
      w.U8(2);
      w.U8(5);
      w.Zeros(2);
      w.F32(0.0f);
    }
    for (const char* t : {"App", "rider.max", "Mar 3 2005", "Rider"}) w.String(t);
    w.EndChunk();
    AnimKit::KitNode root, child;
    root.name = "Root";
    child.name = "Child";
    // The parent is an index into the node list, so 0 is Root. Two nodes are needed because the
    // record names node 1 for motion extraction, and an index beyond the nodes would be dropped.
    child.parent = 0;
    AnimKit::WriteNodesChunk(w, {root, child});
    AnimKit::ActorSettings settings;
    // With this on, the importer could add a trajectory node of its own, and the -1 expected for
    // version 1 would no longer show what the file left unset.
    settings.createTrajectoryNode = false;
    // Unlike a loaded motion, the actor belongs to the caller, hence the unique_ptr in each actor
    // test.
    std::unique_ptr<AnimKit::Actor> a(
        AnimKit::GetImporter()->LoadActorFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size()), &settings));
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->GetName(), "Rider");
    EXPECT_EQ(a->GetMotionExtractionNodeIndex(), 1);
    EXPECT_EQ(a->GetTrajectoryNodeIndex(), version == 4 ? 0 : -1) << version;
    EXPECT_EQ(a->GetNumLODLevels(), version == 4 ? 2u : 1u) << version;
  }
}

// Both passes read one buffer. With store false each getter must return its fallback: empty texts,
// and year 0 from a default DateTime.
TEST(ActorInformation, FileInformationBecomesActorAttributesOnlyWhenAsked) {
  KitScope kit;
  KitFileWriter w;
  w.ActorHeader();
  AnimKit::WriteExportDateChunk(w, 2007, 2, 3, 10, 20, 30);
  AnimKit::WriteActorInfoChunk(w, 1, 0, "App", "rider.max", "Mar 3 2005", "Rider");
  AnimKit::KitNode root;
  root.name = "Root";
  AnimKit::WriteNodesChunk(w, {root});
  for (bool store : {false, true}) {
    AnimKit::ActorSettings settings;
    settings.storeFileInformation = store;
    std::unique_ptr<AnimKit::Actor> a(AnimKit::GetImporter()->LoadActorFromMemory(
        w.Data().data(), static_cast<uint32_t>(w.Data().size()), &settings));
    ASSERT_TRUE(a);
    const MCore::AttributeSet& attributes = a->GetAttributeSet();
    EXPECT_STREQ(attributes.GetStringAttribute("sourceApplication", ""), store ? "App" : "") << store;
    EXPECT_STREQ(attributes.GetStringAttribute("originalFilename", ""), store ? "rider.max" : "") << store;
    EXPECT_STREQ(attributes.GetStringAttribute("exporterCompilationDate", ""), store ? "Mar 3 2005" : "") << store;
    EXPECT_EQ(attributes.GetTimeAttribute("exportDate", MCore::DateTime()).year, store ? 2007 : 0) << store;
  }
}

TEST(ActorInformation, AMotionExtractionNodeBeyondTheNodesIsDropped) {
  KitScope kit;
  KitFileWriter w;
  w.ActorHeader();
  // The actor has a single node, so 0 is the only valid index and 40 lies far outside. The load
  // still succeeds; the index becomes -1 and one message names the refused value.
  AnimKit::WriteActorInfoChunk(w, 1, 40, "App", "a.max", "Mar 3 2005", "Rider");
  AnimKit::KitNode root;
  root.name = "Root";
  AnimKit::WriteNodesChunk(w, {root});
  std::unique_ptr<AnimKit::Actor> a(
      AnimKit::GetImporter()->LoadActorFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size())));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetMotionExtractionNodeIndex(), -1);
  EXPECT_EQ(kit.CountContaining("motion extraction node (40)"), 1u);
}

// Every node keeps a slot per level: a damaged count (a fuzzed file declared 16,711,681 levels and
// asked for a gigabyte per node) stops the file before anything is sized by it.
TEST(ActorInformation, ALodLevelCountOutsideOneToTheLimitStopsTheFile) {
  KitScope kit;
  // Taken from the importer instead of written as a number, so the cases follow the limit if it
  // changes. The pairs 1 and 0, and limit and limit + 1, test both edges of the accepted range
  // from either side.
  const uint32_t limit = AnimKit::Importer::MAX_LOD_LEVELS;
  const struct {
    uint32_t lods;
    bool accepted;
  } cases[] = {{1, true}, {limit, true}, {0, false}, {limit + 1, false}, {0x00FF0001u, false}, {0xFFFFFFFFu, false}};
  for (const auto& c : cases) {
    // The checks below count messages for a single case, so those of the previous case must go
    // first.
    kit.messages.clear();
    KitFileWriter w;
    w.ActorHeader();
    AnimKit::WriteActorInfoChunk(w, c.lods, 0, "App", "a.max", "Mar 3 2005", "Rider");
    AnimKit::KitNode root;
    root.name = "Root";
    AnimKit::WriteNodesChunk(w, {root});
    std::unique_ptr<AnimKit::Actor> a(
        AnimKit::GetImporter()->LoadActorFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size())));
    // A refused count is not a failed load: an actor is returned either way, and only the message
    // and the actor's contents tell the two outcomes apart.
    ASSERT_TRUE(a) << c.lods;
    EXPECT_EQ(kit.CountContaining("chunk 7: the LOD level count (" + std::to_string(c.lods) + ")"),
              c.accepted ? 0u : 1u)
        << c.lods;
    if (c.accepted) {
      EXPECT_EQ(a->GetNumLODLevels(), c.lods);
      ASSERT_GE(a->GetNumNodes(), 1u);
      // The nodes chunk comes after the information chunk, so a node read from it must already get
      // as many levels as the actor has.
      EXPECT_EQ(a->GetNode(0)->GetNumLODLevels(), c.lods);
    } else {
      // Read no further: the nodes chunk after it is not read, and no level was sized by the count.
      EXPECT_LE(a->GetNumLODLevels(), 1u) << c.lods;
      // Passes for an actor with no nodes as well as for one whose first node has another name.
      // Only a node called Root would prove that the second chunk had been read.
      EXPECT_STRNE(a->GetNumNodes() > 0 ? a->GetNode(0)->GetName() : "", "Root") << c.lods;
    }
  }
}

// --- Event tables ------------------------------------------------------------------------------

TEST(MotionEvents, VersionOneSortsTheDefaultTrackAndRegistersUnknownTypesOnce) {
  // Version 1 has a start time for each event but no end time and no track name. The events
  // therefore land in a track called Default, with each end time equal to its start.
  KitScope kit;
  AnimKit::GetImporter()->SetLogDetails(true);
  KitFileWriter w;
  w.MotionHeader(false);
  KitEventTrack t;
  // Written at 0.5, 0.1 and 0.3 with the parameters c, a and b, so correct sorting reads a, b, c
  // and also proves that parameters move with their events. Hoof appears twice so that a second
  // registration of the same type would be noticed.
  t.events = {{0.5f, 0.0f, "Hoof", "c"}, {0.1f, 0.0f, "Hoof", "a"}, {0.3f, 0.0f, "Bell", "b"}};
  AnimKit::WriteEventTableChunk(w, 1, {t});
  SkeletalMotion* m = LoadXsm(w);
  ASSERT_NE(m, nullptr);
  const AnimKit::MotionEventTable& table = m->GetEventTable();
  // One track is Default from the file; the other is a Sync track that the importer adds because
  // the file has none.
  ASSERT_EQ(table.GetNumTracks(), 2u);
  const AnimKit::MotionEventTrack* track = table.FindTrackByName("Default");
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->GetNumEvents(), 3u);
  const float times[3] = {0.1f, 0.3f, 0.5f};
  const char* params[3] = {"a", "b", "c"};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(track->GetEvent(i).GetStartTime(), times[i]);
    EXPECT_FLOAT_EQ(track->GetEvent(i).GetEndTime(), times[i]);
    // An event holds only an index into its track's parameter list, so the text has to be looked
    // up through the track that owns the event.
    EXPECT_STREQ(track->GetParameter(track->GetEvent(i).GetParameterIndex()), params[i]);
  }
  EXPECT_STREQ(track->GetEvent(0).GetEventTypeString(), "Hoof");
  EXPECT_EQ(kit.CountContaining("Event 'Hoof' has been automatically registered"), 1u);
  EXPECT_EQ(kit.CountContaining("Event 'Bell' has been automatically registered"), 1u);
  EXPECT_EQ(table.GetSyncTrack(), table.FindTrackByName("Sync"));
  AnimKit::GetImporter()->SetLogDetails(false);
}

// With autoRegisterEvents off, an event of an unregistered type is dropped while its track stays,
// so Default exists with no events. The last check makes sure the load did not register the type
// as a side effect.
TEST(MotionEvents, WithoutAutomaticRegistrationUnknownTypesAreLeftOut) {
  KitScope kit;
  KitFileWriter w;
  w.MotionHeader(false);
  KitEventTrack t;
  t.events = {{0.2f, 0.4f, "Unheard", "x"}};
  AnimKit::WriteEventTableChunk(w, 2, {t});
  AnimKit::SkeletalMotionSettings s;
  s.autoRegisterEvents = false;
  SkeletalMotion* m = LoadXsm(w, &s);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetEventTable().FindTrackByName("Default")->GetNumEvents(), 0u);
  EXPECT_FALSE(AnimKit::GetEventManager()->IsEventTypeRegistered("Unheard"));
}

// One buffer is loaded with events off and then with events on. Off still yields one empty Sync
// track, so code that asks for a sync track finds one in either case; on yields the file's two
// tracks in their stored order.
TEST(MotionEvents, EventsOffLeavesOnlySyncAndVersionThreeKeepsDisabledTracks) {
  KitScope kit;
  KitFileWriter w;
  w.MotionHeader(false);
  KitEventTrack sounds, sync;
  sounds.name = "Sounds";
  sounds.enabled = false;
  // The later event is written first. After sorting, the event at 0.2 with the empty type is
  // number 0 and Engine is number 1, which is why the end time 0.9 is looked for at index 1.
  sounds.events = {{0.7f, 0.9f, "Engine", "rev"}, {0.2f, 0.2f, "", "quiet"}};
  sync.name = "Sync";
  sync.events = {{0.0f, 0.0f, "Beat", "l"}, {1.0f, 1.0f, "Beat", "r"}};
  AnimKit::WriteEventTableChunk(w, 3, {sounds, sync});

  AnimKit::SkeletalMotionSettings off;
  off.loadMotionEvents = false;
  SkeletalMotion* bare = LoadXsm(w, &off);
  ASSERT_NE(bare, nullptr);
  ASSERT_EQ(bare->GetEventTable().GetNumTracks(), 1u);
  EXPECT_STREQ(bare->GetEventTable().GetTrack(0)->GetName(), "Sync");
  EXPECT_EQ(bare->GetEventTable().GetTrack(0)->GetNumEvents(), 0u);

  SkeletalMotion* m = LoadXsm(w);
  ASSERT_NE(m, nullptr);
  const AnimKit::MotionEventTable& table = m->GetEventTable();
  ASSERT_EQ(table.GetNumTracks(), 2u);  // the file's "Sync" is the sync track, none is added
  const AnimKit::MotionEventTrack* s = table.GetTrack(0);
  EXPECT_STREQ(s->GetName(), "Sounds");
  EXPECT_FALSE(s->IsEnabled());
  ASSERT_EQ(s->GetNumEvents(), 2u);
  EXPECT_STREQ(s->GetEvent(0).GetEventTypeString(), "");  // type index "none"
  EXPECT_FLOAT_EQ(s->GetEvent(1).GetEndTime(), 0.9f);
  EXPECT_EQ(table.GetSyncTrack(), table.GetTrack(1));
  EXPECT_EQ(table.GetSyncTrack()->GetNumEvents(), 2u);
}

// The chunk is written field by field so that it can hold a bad index. Type index 0 is valid and
// names Step, while parameter index 7 points into a table of length 0. The event must be kept, and
// looking up its parameter must give an empty text.
TEST(MotionEvents, IndicesPastTheirTablesGiveEmptyTexts) {
  KitScope kit;
  KitFileWriter w;
  w.MotionHeader(false);
  w.BeginChunk(50, 1);
  w.U32(1);  // events
  w.U32(1);  // types
  w.U32(0);  // parameters
  w.String("Step");
  w.F32(0.25f);
  w.U32(0);
  w.U32(7);  // no such parameter
  w.EndChunk();
  SkeletalMotion* m = LoadXsm(w);
  ASSERT_NE(m, nullptr);
  const AnimKit::MotionEventTrack* t = m->GetEventTable().FindTrackByName("Default");
  ASSERT_EQ(t->GetNumEvents(), 1u);
  EXPECT_STREQ(t->GetParameter(t->GetEvent(0).GetParameterIndex()), "");
}

// --- Submotions --------------------------------------------------------------------------------

TEST(SubMotions, RotationsAreFlippedToPositiveWAndTruncated) {
  // A quaternion and its negative describe the same rotation, so a key with negative w can be
  // negated as a whole. Each component is then scaled by 32767 and cut to an integer.
  KitScope kit;
  struct Case {
    float q[4];
    int16_t want[4];
  };
  // In the first case w = -1 becomes 1 and is stored as 32767. In the second, 0.6 * 32767 =
  // 19660.2 gives 19660 and 0.8 * 32767 = 26213.6 gives 26213; rounding to nearest would give
  // 26214, so this case tells truncation from rounding.
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f, -1.0f}, {0, 0, 0, 32767}},
      {{0.0f, 0.0f, 0.6f, 0.8f}, {0, 0, 19660, 26213}},
  };
  for (uint32_t version : {1u, 2u}) {
    for (const Case& c : cases) {
      KitFileWriter w;
      w.MotionHeader(false);
      KitSubMotion s = MakeSub("Bone");
      s.rotationKeys.push_back({0.0f, {c.q[0], c.q[1], c.q[2], c.q[3]}});
      AnimKit::WriteSubMotionsChunk(w, version, {s});
      SkeletalMotion* m = LoadXsm(w);
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(m->GetNumSubMotions(), 1u);
      const AnimKit::CompressedQuaternion k = m->GetSubMotion(0)->GetRotationTrack()->GetKey(0).value;
      const int16_t* want = c.want;
      EXPECT_EQ(k.x, want[0]) << version;
      EXPECT_EQ(k.y, want[1]) << version;
      EXPECT_EQ(k.z, want[2]) << version;
      EXPECT_EQ(k.w, want[3]) << version;
    }
  }
}

TEST(SubMotions, KeysStartAtZeroAndScaleKeysAreConsumed) {
  KitScope kit;
  for (uint32_t version : {1u, 2u}) {
    KitFileWriter w;
    w.MotionHeader(false);
    KitSubMotion a = MakeSub("Hips");
    // The first key is at 0.5, so the whole track moves back by 0.5: 0.5, 1.0 and 1.5 become 0.0,
    // 0.5 and 1.0. That is also why the maximum time checked below is 1.0 and not 1.5.
    a.positionKeys = {{0.5f, {0, 1, 0}}, {1.0f, {0, 2, 0}}, {1.5f, {0, 3, 0}}};
    a.rotationKeys = {{0.0f, {0, 0, 0, 1}}, {1.0f, {0, 0, 0, 1}}};
    // These counts make the file carry scale data that the motion does not keep. The reader still
    // has to step over it, or the next record would be read from the wrong place and Spine would
    // not be found.
    a.numScaleKeys = 3;
    a.numScaleRotationKeys = 2;
    a.maxError = 0.2f;
    // Spine has a pose but no keys, and a submotion without position keys must have a null track,
    // not an empty one. Code that walks the tracks has to check for that.
    KitSubMotion b = MakeSub("Spine");
    b.posePosition[1] = 0.4f;
    b.maxError = 0.3f;
    AnimKit::WriteSubMotionsChunk(w, version, {a, b});
    SkeletalMotion* m = LoadXsm(w);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetNumSubMotions(), 2u);
    const AnimKit::VectorKeyTrack* p = m->GetSubMotion(0)->GetPositionTrack();
    ASSERT_EQ(p->GetNumKeys(), 3u);
    EXPECT_FLOAT_EQ(p->GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(p->GetKey(2).time, 1.0f);
    EXPECT_FLOAT_EQ(m->GetSubMotion(0)->GetRotationTrack()->GetKey(1).time, 1.0f);  // started at 0: unchanged
    EXPECT_STREQ(m->GetSubMotion(1)->GetName(), "Spine");
    EXPECT_FLOAT_EQ(m->GetSubMotion(1)->posePosition.y, 0.4f);
    EXPECT_EQ(m->GetSubMotion(1)->GetPositionTrack(), nullptr);
    // The motion takes the largest error among its submotions: of 0.2 and 0.3 it reports 0.3, both
    // as its own error and as the acceptable one.
    EXPECT_FLOAT_EQ(m->GetMaxError(), 0.3f);
    EXPECT_FLOAT_EQ(m->GetMaxAcceptableError(), 0.3f);
    EXPECT_FLOAT_EQ(m->GetMaxTime(), 1.0f);
  }
}

TEST(SubMotions, TheAllInOneChunkResizesAndTheSingleChunkAppends) {
  // Five single chunks first make A to E. The following chunk resizes the list to exactly three
  // and fills it with X, Y and Z, so D and E are gone. The last single chunk then appends After,
  // giving four, not six or nine.
  KitScope kit;
  KitFileWriter w;
  w.MotionHeader(false);
  for (const char* n : {"A", "B", "C", "D", "E"}) AnimKit::WriteSubMotionChunk(w, MakeSub(n));
  AnimKit::WriteSubMotionsChunk(w, 2, {MakeSub("X"), MakeSub("Y"), MakeSub("Z")});
  AnimKit::WriteSubMotionChunk(w, MakeSub("After"));
  SkeletalMotion* m = LoadXsm(w);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetNumSubMotions(), 4u);
  EXPECT_STREQ(m->GetSubMotion(0)->GetName(), "X");
  EXPECT_STREQ(m->GetSubMotion(2)->GetName(), "Z");
  EXPECT_STREQ(m->GetSubMotion(3)->GetName(), "After");
  EXPECT_EQ(m->GetSubMotion(3)->maxError, FLT_MAX);  // chunk 200 never sets an error
}

TEST(SubMotions, WithoutKeptErrorsTheMotionsErrorsAreZero) {
  KitScope kit;
  KitFileWriter w(true);
  w.MotionHeader(false);
  KitSubMotion a = MakeSub("A"), b = MakeSub("B");
  a.maxError = 0.5f;
  b.maxError = -1.0f;
  AnimKit::WriteSubMotionsChunk(w, 1, {a, b});
  AnimKit::SkeletalMotionSettings s;
  // The errors in the file, one positive and one negative, are both ignored. Each submotion keeps
  // FLT_MAX, yet the motion must report 0 and not the FLT_MAX that taking the largest submotion
  // error would give.
  s.keepMaxErrors = false;
  SkeletalMotion* m = LoadXsm(w, &s);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetSubMotion(0)->maxError, FLT_MAX);
  EXPECT_EQ(m->GetSubMotion(1)->maxError, FLT_MAX);
  EXPECT_EQ(m->GetMaxError(), 0.0f);
  EXPECT_EQ(m->GetMaxAcceptableError(), 0.0f);
}

// The same submotion is written in both byte orders. It has 32-bit floats in the pose and position
// keys and 16-bit components in the rotation key, so both swap widths are tested.
TEST(SubMotions, BigEndianTwinLoadsAlike) {
  KitScope kit;
  std::vector<SkeletalMotion*> loaded;
  for (bool big : {false, true}) {
    KitFileWriter w(big);
    w.MotionHeader(false);
    KitSubMotion a = MakeSub("Arm");
    a.posePosition[0] = 0.25f;
    a.bindPoseRotation[2] = 0.6f;
    a.bindPoseRotation[3] = 0.8f;
    a.positionKeys = {{0.0f, {1, 2, 3}}, {0.5f, {4, 5, 6}}};
    a.rotationKeys = {{0.0f, {0, 0.6f, 0, 0.8f}}};
    AnimKit::WriteSubMotionsChunk(w, 2, {a});
    loaded.push_back(LoadXsm(w));
    ASSERT_NE(loaded.back(), nullptr);
  }
  const AnimKit::SkeletalSubMotion* x = loaded[0]->GetSubMotion(0);
  const AnimKit::SkeletalSubMotion* y = loaded[1]->GetSubMotion(0);
  // The two are compared exactly because swapping bytes must restore the very same bits; a
  // tolerance would hide a damaged low byte.
  EXPECT_EQ(x->posePosition.x, y->posePosition.x);
  EXPECT_EQ(x->bindPoseRotation.z, y->bindPoseRotation.z);
  EXPECT_EQ(x->GetPositionTrack()->GetKey(1).value.z, y->GetPositionTrack()->GetKey(1).value.z);
  EXPECT_EQ(x->GetRotationTrack()->GetKey(0).value.y, y->GetRotationTrack()->GetKey(0).value.y);
  // Comparing the twins only shows that they agree. This check ties them to the value that was
  // written, so they cannot both be wrong in the same way.
  EXPECT_FLOAT_EQ(y->GetPositionTrack()->GetKey(1).value.z, 6.0f);
}

TEST(SubMotions, ValuesThatAreNotNumbersStopTheChunk) {
  KitScope kit;
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    KitSubMotion sub;
  };
  // Starts with three equal copies, each of which is then spoiled in exactly one place, so a
  // refusal can only come from the value named in what. One case uses infinity: it must be refused
  // just like NaN.
  std::vector<Case> cases(3, Case{"", MakeSub("Bad")});
  cases[0].what = "pose position";
  cases[0].sub.posePosition[1] = INFINITY;
  cases[1].what = "key time";
  cases[1].sub.rotationKeys = {{0.0f, {0, 0, 0, 1}}, {nan, {0, 0, 0, 1}}};
  cases[2].what = "key value";
  cases[2].sub.positionKeys = {{0.0f, {nan, 0, 0}}};
  for (const Case& c : cases) {
    KitFileWriter w;
    w.MotionHeader(false);
    // Good comes first so the test can see that submotions read before the bad value are kept,
    // while the one being read is removed.
    AnimKit::WriteSubMotionsChunk(w, 2, {MakeSub("Good"), c.sub});
    kit.messages.clear();
    SkeletalMotion* m = LoadXsm(w);
    ASSERT_NE(m, nullptr) << c.what;
    ASSERT_EQ(m->GetNumSubMotions(), 1u) << c.what;
    EXPECT_STREQ(m->GetSubMotion(0)->GetName(), "Good");
    EXPECT_EQ(kit.CountContaining("submotion 'Bad'"), 1u) << c.what;
  }
  KitFileWriter w;
  w.MotionHeader(false);
  KitEventTrack t;
  // Events are treated more gently than submotions: the event with NaN times is left out on its
  // own and the one after it is still read, so one of the two remains.
  t.events = {{nan, nan, "Step", "x"}, {0.5f, 0.5f, "Step", "y"}};
  AnimKit::WriteEventTableChunk(w, 2, {t});
  SkeletalMotion* m = LoadXsm(w);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetEventTable().FindTrackByName("Default")->GetNumEvents(), 1u);
}

// --- Damaged counts ----------------------------------------------------------------------------

TEST(MotionFileCounts, CountsPastTheEndStopTheChunkBeforeAllocating) {
  // In each case the text in what is also the wording expected in the log, as in "the submotion
  // count", so the two must be changed together. The load itself succeeds and returns a motion
  // with no submotions.
  KitScope kit;
  struct Case {
    const char* what;
    uint32_t chunk;
    uint32_t version;
    std::vector<uint32_t> words;
  };
  // 0x40000000 is a telling count: a submotion record has 100 fixed bytes, and 100 * 0x40000000 is
  // a multiple of 2 to the 32nd. A size worked out in 32 bits would be 0 and seem to fit, so the
  // check has to be made in a way that cannot wrap.
  const Case cases[] = {
      {"submotion", 202, 2, {0x40000000u}},
      {"event track", 50, 3, {0x7FFFFFFFu}},
      {"event, type and parameter", 50, 1, {0x10000000u, 0x10000000u, 0x10000000u}},
      {"submotion and time chunk", 203, 1, {}},
  };
  for (const Case& c : cases) {
    KitFileWriter w;
    // Chunk 203 belongs to wavelet motions, so for that case the header must announce a wavelet
    // file; the other chunks use the ordinary motion header.
    w.MotionHeader(c.chunk == 203);
    w.BeginChunk(c.chunk, c.version);
    // Builds the 88-byte wavelet header with only its two counts set: 4 + 52 places the submotion
    // count at byte 56, the same place as in WaveletFile::Write, and 4 + 28 bytes complete it. The
    // words list is empty for this case, so the loop below adds nothing.
    if (c.chunk == 203) {
      w.U32(0xFFFFFFF0u);  // time chunks
      w.Zeros(52);
      w.U32(0x20000000u);  // submotions
      w.Zeros(28);
    }
    for (uint32_t v : c.words) w.U32(v);
    w.EndChunk();
    kit.messages.clear();
    SkeletalMotion* m = LoadXsm(w);
    ASSERT_NE(m, nullptr) << c.what;
    EXPECT_EQ(m->GetNumSubMotions(), 0u) << c.what;
    EXPECT_EQ(kit.CountContaining("the " + std::string(c.what) + " count"), 1u) << c.what;
  }
  // Motion sets and node maps alike.
  KitFileWriter sets;
  sets.MotionSetHeader();
  sets.BeginChunk(500, 1);
  sets.U32(0x7FFFFFFFu);
  sets.EndChunk();
  // With no set created there is nothing to return, so the result is null. This differs from
  // motions and node maps, where a refused count still leaves an object with nothing in it.
  EXPECT_EQ(AnimKit::GetImporter()->LoadMotionSetFromMemory(sets.Data().data(), static_cast<uint32_t>(sets.Data().size())),
            nullptr);
  EXPECT_EQ(kit.CountContaining("the motion set count"), 1u);
  KitFileWriter entries;
  entries.MotionSetHeader();
  entries.BeginChunk(500, 1);
  // The set count is a believable 1, which lets the reader get as far as the entry count, the
  // damaged value this time.
  entries.U32(1);
  entries.U32(0);
  entries.U32(0x7FFFFFFFu);
  entries.String("");
  entries.String("Rider");
  entries.String("");
  entries.EndChunk();
  EXPECT_EQ(AnimKit::GetImporter()->LoadMotionSetFromMemory(entries.Data().data(),
                                                            static_cast<uint32_t>(entries.Data().size())),
            nullptr);
  // The messages are not cleared between these parts. That works because the searched texts are
  // not contained in one another: "the motion set count" does not occur inside "the motion set
  // entry count".
  EXPECT_EQ(kit.CountContaining("the motion set entry count"), 1u);
  KitFileWriter map;
  map.NodeMapHeader();
  map.BeginChunk(600, 1);
  map.U32(0x7FFFFFFFu);
  map.String("");
  map.EndChunk();
  AnimKit::NodeMapSettings ns;
  ns.loadSourceActor = false;
  std::unique_ptr<AnimKit::NodeMap> nm(
      AnimKit::GetImporter()->LoadNodeMapFromMemory(map.Data().data(), static_cast<uint32_t>(map.Data().size()), &ns));
  ASSERT_TRUE(nm);
  EXPECT_EQ(nm->GetNumEntries(), 0u);
  EXPECT_EQ(kit.CountContaining("the node map entry count"), 1u);
}

// A chunk of a known type in the wrong kind of file is passed over by its stored size, so the
// chunks behind it are still found. Two strays in the motion file give two messages and the
// submotions after them load. The actor file checks the opposite direction.
TEST(MotionFileCounts, ChunksOfAnotherKindAreSkippedAndReadingGoesOn) {
  KitScope kit;
  KitFileWriter w;
  w.MotionHeader(false);
  AnimKit::KitNode node;
  node.name = "Stray";
  AnimKit::WriteNodeChunk(w, 3, node);
  AnimKit::WriteNodeMapChunk(w, "", {{"a", "b"}});
  AnimKit::WriteSubMotionsChunk(w, 2, {MakeSub("Hips")});
  SkeletalMotion* m = LoadXsm(w);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetNumSubMotions(), 1u);
  EXPECT_EQ(kit.CountContaining("does not belong to this kind of file, skipping..."), 2u);

  KitFileWriter a;
  a.ActorHeader();
  AnimKit::WriteSubMotionsChunk(a, 2, {MakeSub("Hips")});
  AnimKit::WriteNodeChunk(a, 3, node);
  std::unique_ptr<AnimKit::Actor> actor(
      AnimKit::GetImporter()->LoadActorFromMemory(a.Data().data(), static_cast<uint32_t>(a.Data().size())));
  ASSERT_TRUE(actor);
  EXPECT_STREQ(actor->GetNode(0)->GetName(), "Stray");
}

TEST(MotionFileCounts, KeyCountsPastTheEndLeaveNoHalfReadSubMotion) {
  KitScope kit;
  KitFileWriter w;
  w.MotionHeader(false);
  w.BeginChunk(202, 2);
  // Announces two submotions: the first is complete and the second breaks off, so the reader meets
  // the fault after one success.
  w.U32(2);
  // This writer gets no file header, so its data starts with the chunk itself. That is why the
  // offset below is 16: 12 bytes of chunk header and 4 of count.
  KitFileWriter one;
  AnimKit::WriteSubMotionsChunk(one, 2, {MakeSub("Good")});
  // The first submotion whole (its bytes after the 12-byte chunk header and the count), then a
  // record claiming a million position keys.
  w.Bytes(one.Data().data() + 16, static_cast<uint32_t>(one.Data().size() - 16));
  std::vector<uint8_t> record(100, 0);
  // Byte 80 is the start of the little-endian position key count. The bytes 40 00 0F 00 read as
  // 0x000F0040, which is 983,104 keys, far more than the few bytes left in the chunk can hold.
  record[80] = 0x40;
  record[82] = 0x0F;
  w.Bytes(record.data(), 100);
  w.String("Bad");
  w.EndChunk();
  SkeletalMotion* m = LoadXsm(w);
  ASSERT_NE(m, nullptr);
  // The count said two, but the second submotion is taken out again, so code that walks the motion
  // never meets one with missing tracks.
  ASSERT_EQ(m->GetNumSubMotions(), 1u);
  EXPECT_STREQ(m->GetSubMotion(0)->GetName(), "Good");
  EXPECT_EQ(kit.CountContaining("the key count"), 1u);
}

// --- Wavelet motions ---------------------------------------------------------------------------

// A hand-made chunk 203 for the layout cases: one submotion, one time chunk with the given streams.
struct WaveletFile {
  // With these defaults the decompressed rotation stream is 1 track * 4 components * 4 samples * 2
  // bytes = 32 bytes. The tests therefore code vectors of 32 bytes; changing a default here means
  // changing those vectors too.
  uint32_t rotationTracks = 1, positionTracks = 0, samples = 4, waveletId = 1;
  // Zero means that Write works the size out from the tracks and samples. Any other value goes
  // into the header as it is, which lets a test declare a size that does not match the layout.
  uint32_t rotationBytes = 0, positionBytes = 0;
  // These are indices of the tracks that the submotion uses. 0xFFFF stands for no track, as for
  // the position here, where the default file has no position tracks.
  uint16_t mapPosition = 0xFFFF, mapRotation = 0;
  float rotationFactor = 1.0f;
  uint32_t numChunks = 1;      // as the header says
  uint32_t writtenChunks = 1;  // as the file holds, each the same, 0.15 s apart
  uint32_t headerSubMotions = 1;
  bool keyedSubMotionFirst = false;  // a chunk 202 with one submotion before the wavelet data
  // The streams as they are to lie in the file, coded beforehand where needed. Write copies them
  // into every time chunk without looking at them, so their sizes need not agree with the header.
  std::vector<uint8_t> rotation, position, scale;

  // Writes the 88-byte header, one submotion record with its name and then the time chunks. The
  // order of the calls is the file layout, so no line can be moved or resized without shifting
  // what the importer reads after it.
  KitFileWriter Write(bool big) const {
    KitFileWriter w(big);
    w.MotionHeader(true);
    if (keyedSubMotionFirst) {
      AnimKit::WriteSubMotionsChunk(w, 2, {MakeSub("Keyed")});
    }
    w.BeginChunk(203, 1);
    w.U32(numChunks);
    w.U32(samples);
    // Rotations have four 16-bit components for each sample and positions, on the next line, have
    // three. For one track and four samples that is 32 bytes against 24.
    w.U32(rotationBytes ? rotationBytes : rotationTracks * 4 * samples * 2);
    w.U32(positionBytes ? positionBytes : positionTracks * 3 * samples * 2);
    w.U32(0);
    w.U32(rotationTracks);
    w.U32(0);
    w.U32(0);
    w.U32(positionTracks);
    w.Zeros(20);
    w.U32(headerSubMotions);
    w.F32(1.0f);
    w.F32(rotationFactor);
    w.F32(1.0f);
    w.F32(0.1f);
    w.F32(0.3f);
    w.F32(0.3f);
    w.U8(static_cast<uint8_t>(waveletId));
    w.Zeros(3);
    // The position index comes before the rotation index in the record. Swapping the two calls
    // would give the default submotion a position track 0 that does not exist, and the importer
    // would refuse the layout.
    w.U16(mapPosition);
    w.U16(mapRotation);
    w.U16(0);
    w.U16(0);
    w.Zeros(84);
    w.String("Bone");
    for (uint32_t c = 0; c < writtenChunks; ++c) {
      w.F32(1.0f);
      w.F32(1.0f);
      w.F32(1.0f);
      w.F32(0.15f * static_cast<float>(c));
      w.U32(static_cast<uint32_t>(rotation.size()));
      w.U32(static_cast<uint32_t>(position.size()));
      w.U32(static_cast<uint32_t>(scale.size()));
      // The bit counts are in the order position, rotation, scale, while the byte sizes above and
      // the streams below go rotation, position, scale. Putting them in the same order would break
      // the file.
      w.U32(static_cast<uint32_t>(position.size() * 8));
      w.U32(static_cast<uint32_t>(rotation.size() * 8));
      w.U32(static_cast<uint32_t>(scale.size() * 8));
      w.Bytes(rotation.data(), static_cast<uint32_t>(rotation.size()));
      w.Bytes(position.data(), static_cast<uint32_t>(position.size()));
      w.Bytes(scale.data(), static_cast<uint32_t>(scale.size()));
    }
    w.EndChunk();
    return w;
  }
};

// Null stands for both a failed load and a motion of another type. The type test comes first
// because the static_cast would be undefined for a motion that is not a wavelet motion.
AnimKit::WaveletSkeletalMotion* LoadWavelet(const KitFileWriter& w) {
  SkeletalMotion* m = LoadXsm(w);
  return m && m->GetType() == 3 ? static_cast<AnimKit::WaveletSkeletalMotion*>(m) : nullptr;
}

// Packs plain bytes with the same coder the importer uses. Compress allocates the output, so it is
// copied and then released with MCore::Free, not delete. The const_cast is there because the cache
// hands out a const coder while Compress needs a changeable one.
std::vector<uint8_t> Coded(const std::vector<uint8_t>& plain) {
  uint8_t* out = nullptr;
  uint32_t size = 0;
  AnimKit::HuffmanCompressor& coder = const_cast<AnimKit::HuffmanCompressor&>(AnimKit::GetWaveletCache()->GetCompressor());
  // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in a
  // function that returns a vector.
  EXPECT_TRUE(coder.Compress(plain.data(), static_cast<uint32_t>(plain.size()), &out, &size, false));
  std::vector<uint8_t> v(out, out + size);
  MCore::Free(out);
  return v;
}

TEST(WaveletMotionFile, KindsWithoutTracksKeepTheirStreamsAndScaleStreamsAreSkipped) {
  KitScope kit;
  WaveletFile f;
  f.rotation = Coded(std::vector<uint8_t>(32, 7));
  f.position = {1, 2, 3, 4, 5};  // no position tracks: never decoded, never re-encoded
  f.scale = {9, 9, 9};
  f.positionBytes = 0;
  f.numChunks = f.writtenChunks = 2;  // the second header is found past the first's scale bytes
  // Big-endian on purpose: only then must the importer decode the 16-bit values, swap them and
  // code them again. All bytes are 7, so swapping pairs changes nothing and the result can be
  // compared with the plain input.
  KitFileWriter w = f.Write(true);
  AnimKit::GetImporter()->SetLogDetails(true);
  AnimKit::WaveletSkeletalMotion* m = LoadWavelet(w);
  AnimKit::GetImporter()->SetLogDetails(false);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetNumChunks(), 2u);
  EXPECT_FLOAT_EQ(m->GetChunk(1)->startTime, 0.15f);
  EXPECT_EQ(m->GetChunk(1)->rotationDataSize, m->GetChunk(0)->rotationDataSize);
  const AnimKit::WaveletChunk* c = m->GetChunk(1);
  // The five bytes were never valid coded data, so finding them unchanged proves that the importer
  // left the stream alone. The 40 bits below are 5 * 8.
  EXPECT_EQ(std::vector<uint8_t>(c->positionData, c->positionData + c->positionDataSize), f.position);
  EXPECT_EQ(c->positionDataBits, 40u);
  // The rotation stream was byte-swapped: the equal bytes decode equal again.
  std::vector<uint8_t> decoded(32);
  uint32_t n = 0;
  ASSERT_TRUE(AnimKit::GetWaveletCache()->GetCompressor().Decompress(c->rotationData, c->rotationDataSize,
                                                                      decoded.data(), 32, &n));
  EXPECT_EQ(decoded, std::vector<uint8_t>(32, 7));
  EXPECT_EQ(c->rotationDataBits, c->rotationDataSize * 8);
  EXPECT_FLOAT_EQ(m->GetMaxTime(), 0.3f);
  // Four samples in one time chunk over 0.3 seconds give about 13.33 samples per second.
  EXPECT_FLOAT_EQ(m->GetSampleRate(), 4.0f / 0.3f);
  EXPECT_EQ(m->GetNumSubMotions(), 1u);
  EXPECT_STREQ(m->GetSubMotion(0)->GetName(), "Bone");
}

TEST(WaveletMotionFile, WaveletIdsNameTheTransformAndOthersLeaveIt) {
  KitScope kit;
  // The ids 0 to 2 are taken over; 3 lies just past the range and 200 far outside. Both leave the
  // motion at type 0 and are not errors, so the motion still loads.
  for (uint32_t id : {0u, 1u, 2u, 3u, 200u}) {
    WaveletFile f;
    f.waveletId = id;
    AnimKit::WaveletSkeletalMotion* m = LoadWavelet(f.Write(false));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetWaveletType(), id <= 2 ? id : 0u) << id;
  }
}

TEST(WaveletMotionFile, MapsAndSizesTheHeaderDoesNotHaveLeaveThePose) {
  KitScope kit;
  struct Case {
    const char* what;
    // The rotation index comes first here but second in WaveletFile, so the braces below read
    // rotation, then position: {1, 0xFFFF} means rotation track 1, where only track 0 exists, and
    // no position track.
    uint16_t mapRotation, mapPosition;
    uint32_t rotationBytes;
  };
  const Case cases[] = {
      {"rotation track past the count", 1, 0xFFFF, 0},
      {"position track with no position tracks", 0, 0, 0},
      {"decompressed size of another layout", 0, 0xFFFF, 31},
      {"quantisation factor that is not a number", 0, 0xFFFF, 0},
  };
  for (const Case& c : cases) {
    WaveletFile f;
    f.mapRotation = c.mapRotation;
    f.mapPosition = c.mapPosition;
    f.rotationBytes = c.rotationBytes;
    // The description selects the bad value: only a text containing "factor" gets NaN. Rewording
    // that case would silently turn it into a valid file and make its checks fail.
    f.rotationFactor = std::string(c.what).find("factor") != std::string::npos ? std::nanf("") : 1.0f;
    f.rotation = Coded(std::vector<uint8_t>(32, 1));
    kit.messages.clear();
    AnimKit::WaveletSkeletalMotion* m = LoadWavelet(f.Write(false));
    ASSERT_NE(m, nullptr) << c.what;
    // The time chunks are thrown away but the submotion stays, because its pose is all that is
    // left to play. A wrong layout must not reach the decoder, which would index past its buffers.
    EXPECT_EQ(m->GetNumChunks(), 0u) << c.what;
    EXPECT_EQ(m->GetNumSubMotions(), 1u) << c.what;
    EXPECT_EQ(kit.CountContaining("the motion plays its pose"), 1u) << c.what;
  }
}

TEST(WaveletMotionFile, TheCountOfAllSubMotionsSizesMapAndRecordsFromTheMotion) {
  KitScope kit;
  WaveletFile f;
  // The largest value is not a damaged count here: it stands for all submotions, and the real
  // number comes from the motion. The keyed chunk before has made one, so one map entry and one
  // record are read, and the time chunk is then found where they end.
  f.headerSubMotions = 0xFFFFFFFFu;
  f.keyedSubMotionFirst = true;
  f.rotation = Coded(std::vector<uint8_t>(32, 3));
  AnimKit::WaveletSkeletalMotion* m = LoadWavelet(f.Write(false));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetNumSubMotions(), 1u);
  EXPECT_STREQ(m->GetSubMotion(0)->GetName(), "Bone");  // the record replaced the keyed one
  EXPECT_EQ(m->GetSubMotionMap().GetLength(), 1u);
  EXPECT_EQ(m->GetNumChunks(), 1u);  // the time chunk was read from its place
}

TEST(WaveletMotionFile, DataEndingEarlyKeepsNoChunkOfAnUncheckedLayout) {
  KitScope kit;
  WaveletFile f;
  // The header promises two time chunks while writtenChunks stays 1, so the data runs out after
  // one complete chunk. Keeping that chunk would leave a layout that was never compared with the
  // declared 31 bytes, where 32 are needed.
  f.numChunks = 2;
  f.rotationBytes = 31;  // would not be checked if the chunk read first were kept
  f.rotation = Coded(std::vector<uint8_t>(32, 1));
  f.scale.assign(64, 0);  // enough bytes for the header's counts, not for a second chunk
  AnimKit::WaveletSkeletalMotion* m = LoadWavelet(f.Write(false));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetNumChunks(), 0u);
  EXPECT_EQ(m->GetNumSubMotions(), 1u);
}

// Writes a real compressed motion in both byte orders and compares the loaded twins with each
// other, chunk by chunk, and the big-endian one with its source by posing a node.
TEST(WaveletMotionFile, LittleAndBigEndianTwinsDecodeEqual) {
  AnimKitSamples::MotionScene scene;
  AnimKit::WaveletSkeletalMotion source("RideWavelet");
  AnimKit::WaveletCompressionSettings settings;
  settings.waveletType = 2;
  ASSERT_TRUE(source.InitFromSkeletalMotion(scene.motions.ride, &settings));
  // Guards the comparison below: without position tracks the position streams would hold nothing,
  // and their equality would prove nothing.
  ASSERT_GT(source.GetNumPositionTracks(), 0u);
  std::vector<AnimKit::WaveletSkeletalMotion*> loaded;
  for (bool big : {false, true}) {
    KitFileWriter w(big);
    w.MotionHeader(true);
    ASSERT_TRUE(AnimKit::WriteWaveletChunk(w, source));
    loaded.push_back(LoadWavelet(w));
    ASSERT_NE(loaded.back(), nullptr);
  }
  const AnimKit::HuffmanCompressor& coder = AnimKit::GetWaveletCache()->GetCompressor();
  // The streams are decoded before they are compared because what counts is the values they hold:
  // the big-endian twin was coded anew after its swap. The output buffer must be sized by the
  // coder, since a stream's own size is its compressed one.
  auto decode = [&](const uint8_t* data, uint32_t size) {
    std::vector<uint8_t> out(coder.CalcDecompressedSize(data, size));
    uint32_t n = 0;
    EXPECT_TRUE(coder.Decompress(data, size, out.data(), static_cast<uint32_t>(out.size()), &n));
    return out;
  };
  ASSERT_EQ(loaded[0]->GetNumChunks(), source.GetNumChunks());
  ASSERT_EQ(loaded[1]->GetNumChunks(), source.GetNumChunks());
  for (uint32_t i = 0; i < source.GetNumChunks(); ++i) {
    const AnimKit::WaveletChunk* a = loaded[0]->GetChunk(i);
    const AnimKit::WaveletChunk* b = loaded[1]->GetChunk(i);
    EXPECT_EQ(decode(a->rotationData, a->rotationDataSize), decode(b->rotationData, b->rotationDataSize)) << i;
    EXPECT_EQ(decode(a->positionData, a->positionDataSize), decode(b->positionData, b->positionDataSize)) << i;
    EXPECT_EQ(a->startTime, b->startTime);
  }
  // The loaded motion poses the rider as the motion it was written from.
  AnimKit::Transform x, y;
  const uint32_t node = scene.Node("Spine");
  AnimKit::PlayBackInfo info;
  // Each motion plays on its own actor instance, so both are sampled alone at the same time and
  // neither play affects the other.
  AnimKit::ActorInstance* one = scene.CreateInstance();
  AnimKit::ActorInstance* two = scene.CreateInstance();
  AnimKit::MotionInstance* a = one->GetMotionSystem()->PlayMotion(&source, &info);
  AnimKit::MotionInstance* b = two->GetMotionSystem()->PlayMotion(loaded[1], &info);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  source.CalcNodeTransform(a, x, scene.rider, node, 0.7f, false);
  // Uses the big-endian twin, since its values passed through the swap and the second coding. Time
  // 0.7 is the same for both, so any difference beyond the tolerance comes from the file.
  loaded[1]->CalcNodeTransform(b, y, scene.rider, node, 0.7f, false);
  EXPECT_NEAR(x.rotation.x, y.rotation.x, 1e-4f);
  EXPECT_NEAR(x.rotation.w, y.rotation.w, 1e-4f);
  EXPECT_NEAR(x.position.y, y.position.y, 1e-4f);
}

// --- Motion sets and node maps -----------------------------------------------------------------

TEST(MotionSetFile, ARootWithAChildLoadsAsTheRootHoldingTheChild) {
  KitScope kit;
  KitFileWriter w(true);
  w.MotionSetHeader();
  // The parent is written as a small "a" while the set is called "A", so finding it also shows
  // that parent names ignore letter case. Run.xsm has an empty id text, which gives the id -1
  // checked below.
  AnimKit::WriteMotionSetChunk(w, {{"A", "", {{"Walk.xsm", "Walk"}, {"Run.xsm", ""}}}, {"B", "a", {{"Fall.xsm", "Fall"}}}});
  AnimKit::MotionSet* a =
      AnimKit::GetImporter()->LoadMotionSetFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size()));
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->GetName(), "A");
  ASSERT_EQ(a->GetNumChildSets(), 1u);
  AnimKit::MotionSet* b = a->GetChildSet(0);
  EXPECT_STREQ(b->GetName(), "B");
  EXPECT_EQ(b->GetParentSet(), a);
  ASSERT_EQ(a->GetNumMotionEntries(), 2u);
  EXPECT_STREQ(a->GetMotionEntry(0)->GetFileName(), "Walk.xsm");
  EXPECT_STREQ(a->GetMotionEntry(0)->GetIdString(), "Walk");
  EXPECT_EQ(a->GetMotionEntry(1)->GetId(), -1);
  EXPECT_EQ(b->FindMotionEntryByID("walk"), a->GetMotionEntry(0));  // ids are found up the tree
  // Only A counts as a root. The child is reached through its parent and must not be listed as a
  // root as well.
  EXPECT_EQ(AnimKit::GetMotionManager()->GetNumRootMotionSets(), 1u);
}

TEST(MotionSetFile, AnUnknownParentMakesARootAndTheLastRootIsTheResult) {
  KitScope kit;
  KitFileWriter w;
  w.MotionSetHeader();
  // Both sets become roots, First because its parent name is empty and Orphan because no set is
  // called Nobody. The load can return only one of them, and that is the one read last; First has
  // to be found in another way.
  AnimKit::WriteMotionSetChunk(w, {{"First", "", {}}, {"Orphan", "Nobody", {}}});
  AnimKit::MotionSet* set =
      AnimKit::GetImporter()->LoadMotionSetFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size()));
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->GetName(), "Orphan");
  EXPECT_EQ(set->GetParentSet(), nullptr);
  KitFileWriter empty;
  empty.MotionSetHeader();
  // Seven bytes are a complete file header without any chunk. The result is null because no set
  // was created, not because the header was refused.
  EXPECT_EQ(AnimKit::GetImporter()->LoadMotionSetFromMemory(empty.Data().data(), 7), nullptr);
  // The fourth letter of the mark is wrong, so this one is refused at the header. The message is
  // counted once over both loads, which shows that the header-only file was not called invalid.
  const uint8_t bad[7] = {'M', 'O', 'S', 'X', 1, 0, 0};
  EXPECT_EQ(AnimKit::GetImporter()->LoadMotionSetFromMemory(bad, 7), nullptr);
  EXPECT_EQ(kit.Count("The motion set file is not a valid file."), 1u);
}

TEST(NodeMapFile, SavedBigEndianItReadsBackAndItsChunkSizeEndsTheFile) {
  KitScope kit;
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  AnimKit::NodeMap map;
  map.SetSourceActorFileName("$(MEDIAROOT)Rider.xac");
  map.AddEntry("L_Arm", "Base HumanLArm");
  map.AddEntry("R_Arm", "Base HumanRArm");
  // The last argument allows a missing name to be added, so this makes the third entry. With
  // false, as for Tail, an unknown name adds nothing and the result is -1; the three entries read
  // back later confirm it.
  map.SetEntry("Head", "Base HumanHead", true);
  EXPECT_EQ(map.SetEntry("Tail", "None", false), -1);
  const std::string path = MotionTempPath("map.nmp");
  ASSERT_TRUE(map.Save(path.c_str(), true));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 19u);
  // Byte 6 of the file header tells the byte order: 1 here for big-endian, and 0 in the
  // little-endian bytes of the next test.
  EXPECT_EQ(bytes[6], 1u);
  // The chunk header begins at byte 7 with the id, so its size is in bytes 11 to 14, most
  // significant byte first. It is put together by hand so the check does not depend on the
  // importer's own swapping.
  const uint32_t size = (uint32_t(bytes[11]) << 24) | (uint32_t(bytes[12]) << 16) | (uint32_t(bytes[13]) << 8) | bytes[14];
  // Seven bytes of file header, twelve of chunk header and the stored size must reach the exact
  // end of the file. The size covers the data only, not the chunk header.
  EXPECT_EQ(7u + 12u + size, bytes.size());

  AnimKit::NodeMapSettings s;
  // The map names an actor file that this test never creates, so the importer must not go looking
  // for it.
  s.loadSourceActor = false;
  std::unique_ptr<AnimKit::NodeMap> back(AnimKit::GetImporter()->LoadNodeMapFromFile(path.c_str(), &s));
  ASSERT_TRUE(back);
  EXPECT_STREQ(back->GetSourceActorFileName(), "$(MEDIAROOT)Rider.xac");
  ASSERT_EQ(back->GetNumEntries(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(back->GetFirstName(i), map.GetFirstName(i));
    EXPECT_STREQ(back->GetSecondName(i), map.GetSecondName(i));
  }
  // Skipping the entries must not lose the rest of the record: the source actor name is still read
  // and available.
  s.loadEntries = false;
  std::unique_ptr<AnimKit::NodeMap> names(AnimKit::GetImporter()->LoadNodeMapFromFile(path.c_str(), &s));
  ASSERT_TRUE(names);
  EXPECT_EQ(names->GetNumEntries(), 0u);
  EXPECT_STREQ(names->GetSourceActorFileName(), "$(MEDIAROOT)Rider.xac");
  std::remove(path.c_str());
}

TEST(NodeMapFile, AnEmptySourceNameSavesZeroLengthAndLoadsNothingSuccessfully) {
  KitScope kit;
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  AnimKit::NodeMap map;
  const std::string path = MotionTempPath("empty.nmp");
  ASSERT_TRUE(map.Save(path.c_str(), false));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The complete file in little-endian order. After the four letters come version 1.0 and the byte
  // order 0; then the chunk id 600 (88 + 2 * 256), the size 8 and the version 1. The eight data
  // bytes are an entry count of 0 and a name length of 0, with no terminating byte.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'N', 'O', 'M', 'P', 1, 0, 0, 88, 2, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0}));
  std::unique_ptr<AnimKit::NodeMap> back(AnimKit::GetImporter()->LoadNodeMapFromFile(path.c_str()));
  ASSERT_TRUE(back);
  EXPECT_EQ(kit.CountContaining("The source actor filename is not set, so there is nothing to load for nodemap"), 1u);
  EXPECT_EQ(back->GetSourceActor(), nullptr);
  // With no source name there is nothing that could fail, so the call reports success although the
  // actor is still null. Callers must check GetSourceActor and not rely on the result alone.
  EXPECT_TRUE(back->LoadSourceActor());
  // The folder does not exist, so the file cannot be opened. Save reports this with false and one
  // message instead of stopping the program.
  EXPECT_FALSE(map.Save("/no/such/folder/x.nmp", false));
  EXPECT_EQ(kit.CountContaining("NodeMap::Save() - Cannot write to file '/no/such/folder/x.nmp'"), 1u);
  std::remove(path.c_str());
}

TEST(NodeMapFile, TheSourceActorLoadsBelowTheMediaRootWithoutMeshes) {
  KitScope kit;
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  KitFileWriter actor;
  actor.ActorHeader();
  AnimKit::KitNode root;
  root.name = "Root";
  AnimKit::WriteNodesChunk(actor, {root});
  const std::string actorPath = MotionTempPath("source.xac");
  ASSERT_TRUE(WriteKitFile(actorPath, actor));
  // The file was written to the temp directory, so making that the media root is what lets the
  // $(MEDIAROOT) name lead to it.
  AnimKit::GetAnimKitManager()->SetMediaRootFolder(::testing::TempDir().c_str());
  KitFileWriter w;
  w.NodeMapHeader();
  // The name repeats by hand what MotionTempPath builds: process id, underscore, file name. If
  // that pattern changes, this line has to follow or the actor will not be found.
  AnimKit::WriteNodeMapChunk(w, "$(MEDIAROOT)" + std::to_string(getpid()) + "_source.xac", {{"a", "b"}});
  std::unique_ptr<AnimKit::NodeMap> map(
      AnimKit::GetImporter()->LoadNodeMapFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size())));
  ASSERT_TRUE(map);
  ASSERT_NE(map->GetSourceActor(), nullptr);
  EXPECT_STREQ(map->GetSourceActor()->GetNode(0)->GetName(), "Root");
  // The map loaded this actor itself, so it is also marked to delete it; the test must not take it
  // over or free it.
  EXPECT_TRUE(map->GetDeleteSourceActor());
  std::remove(actorPath.c_str());

  // A failed load does not leave the old actor in place. It is dropped and the pointer becomes
  // null, so pointers fetched earlier must not be used after this call.
  map->SetSourceActorFileName("$(MEDIAROOT)missing.xac");
  EXPECT_FALSE(map->LoadSourceActor());
  EXPECT_EQ(map->GetSourceActor(), nullptr);
}

// --- The registry and the already-loaded rule --------------------------------------------------

TEST(MotionRegistry, AFileLoadsOnceUnlessForcedAndFileNamesCompareExactly) {
  KitScope kit;
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  KitFileWriter w;
  w.MotionHeader(false);
  AnimKit::WriteSubMotionsChunk(w, 2, {MakeSub("Hips")});
  const std::string path = MotionTempPath("Once.xsm");
  ASSERT_TRUE(WriteKitFile(path, w));
  AnimKit::Importer* importer = AnimKit::GetImporter();
  SkeletalMotion* first = importer->LoadSkeletalMotionFromFile(path.c_str());
  ASSERT_NE(first, nullptr);
  // The motion keeps its file name with backslashes. The expected log text and the registry lookup
  // need that form, while loading and std::remove use the original path.
  std::string stored = path;
  for (char& c : stored) c = c == '/' ? '\\' : c;
  EXPECT_EQ(first->GetFileName(), stored);
  EXPECT_EQ(importer->LoadSkeletalMotionFromFile(path.c_str()), first);
  EXPECT_EQ(kit.Count("  + Motion '" + stored + "' already loaded, returning already loaded motion from the MotionManager."),
            1u);
  // Without this setting the same path returns the same pointer, as checked above. With it the
  // file is read again and both motions stay registered under one name, hence the count of two.
  AnimKit::SkeletalMotionSettings force;
  force.forceLoading = true;
  SkeletalMotion* again = importer->LoadSkeletalMotionFromFile(path.c_str(), &force);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first);
  EXPECT_EQ(AnimKit::GetMotionManager()->GetNumMotions(), 2u);
  // Another letter case is another file name for motions.
  std::string upper = stored;
  // Searches from the end because the temp directory could contain the same letters; only the file
  // name may change, or the test would compare another folder.
  upper.replace(upper.rfind("Once"), 4, "ONCE");
  EXPECT_EQ(AnimKit::GetMotionManager()->FindMotionByFileName(upper.c_str()), nullptr);
  std::remove(path.c_str());
}

TEST(MotionRegistry, MotionSetFileAndSetNamesIgnoreLetterCase) {
  KitScope kit;
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  KitFileWriter w;
  w.MotionSetHeader();
  AnimKit::WriteMotionSetChunk(w, {{"Riders", "", {}}});
  const std::string path = MotionTempPath("Sets.mos");
  ASSERT_TRUE(WriteKitFile(path, w));
  AnimKit::MotionSet* set = AnimKit::GetImporter()->LoadMotionSetFromFile(path.c_str());
  ASSERT_NE(set, nullptr);
  // No file was written under the upper-case name. The load has to find the registered set by
  // comparing names without regard to case, which is the opposite of the rule for motions.
  std::string other = path;
  other.replace(other.rfind("Sets"), 4, "SETS");
  EXPECT_EQ(AnimKit::GetImporter()->LoadMotionSetFromFile(other.c_str()), set);
  EXPECT_EQ(kit.CountContaining("already loaded, returning already loaded motion set from the MotionManager."), 1u);
  EXPECT_EQ(AnimKit::GetMotionManager()->FindMotionSetByName("RIDERS"), set);
  AnimKit::MotionSetSettings force;
  force.forceLoading = true;
  EXPECT_NE(AnimKit::GetImporter()->LoadMotionSetFromFile(path.c_str(), &force), set);
  std::remove(path.c_str());
}

TEST(MotionRegistry, RemovingAPlayedMotionStopsEveryInstanceAndEmptiesTheEntries) {
  AnimKitSamples::MotionScene scene;
  AnimKit::MotionManager* manager = AnimKit::GetMotionManager();
  AnimKit::ActorInstance* one = scene.CreateInstance();
  AnimKit::ActorInstance* two = scene.CreateInstance();
  AnimKit::PlayBackInfo info;
  // Lean plays on both actors and ride on the second only, so the removal can be seen to stop each
  // lean instance while leaving another motion on the same actor alone.
  ASSERT_NE(one->GetMotionSystem()->PlayMotion(scene.motions.lean, &info), nullptr);
  ASSERT_NE(two->GetMotionSystem()->PlayMotion(scene.motions.lean, &info), nullptr);
  ASSERT_NE(two->GetMotionSystem()->PlayMotion(scene.motions.ride, &info), nullptr);
  AnimKit::MotionSet* set = AnimKitSamples::BuildSampleRiderMotionSet(scene.motions);
  // Preloading ties the entries to their motions. Without it the entry could be null from the
  // start, and the check after the removal would show nothing.
  set->PreloadMotions();
  ASSERT_EQ(set->FindMotionByID("Lean", false), scene.motions.lean);

  EXPECT_TRUE(manager->RemoveMotion(scene.motions.lean, true));
  EXPECT_EQ(one->GetMotionSystem()->GetNumMotionInstances(), 0u);
  ASSERT_EQ(two->GetMotionSystem()->GetNumMotionInstances(), 1u);
  EXPECT_EQ(two->GetMotionSystem()->GetMotionInstance(0)->GetMotion(), scene.motions.ride);
  // The entry itself stays in the set and only its motion pointer is cleared, so an entry that is
  // found can still have no motion.
  EXPECT_EQ(set->FindMotionEntryByID("Lean")->GetMotion(), nullptr);
  EXPECT_EQ(set->FindMotionByID("Ride", false), scene.motions.ride);

  // Registering an object again keeps its one entry, so its removal leaves nothing behind.
  manager->AddMotion(scene.motions.ride);
  manager->AddMotionSet(set);
  // A duplicate would make this three and the set count below two. Adding the same pointer twice
  // must have no effect, or a removal would leave a second entry pointing at an object that may be
  // gone.
  EXPECT_EQ(manager->GetNumMotions(), 2u);
  EXPECT_EQ(manager->GetNumMotionSets(), 1u);

  EXPECT_TRUE(manager->RemoveMotionSet(set, false));  // unlisted but alive
  EXPECT_EQ(manager->FindMotionSetByName("SampleRider"), nullptr);
  EXPECT_STREQ(set->GetName(), "SampleRider");
  // The set was taken off the list without being deleted, so the test now owns it and has to free
  // it.
  delete set;
}

// --- File dates --------------------------------------------------------------------------------

TEST(FileDates, TheFirstChunksDateOrADefault) {
  // Only the first chunk is looked at for a date. The three files cover a date in first place, a
  // date behind another chunk, and an actor file, which has a reading function of its own.
  KitScope kit;
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  KitFileWriter dated(true);
  dated.MotionHeader(false);
  AnimKit::WriteExportDateChunk(dated, 2007, 2, 28, 23, 59, 1);
  KitFileWriter late;
  late.MotionHeader(false);
  AnimKit::WriteMotionInfoChunk(late, 1, 30, 0, 0, "", "", "", "");
  AnimKit::WriteExportDateChunk(late, 2007, 2, 28, 23, 59, 1);
  KitFileWriter actor;
  actor.ActorHeader();
  AnimKit::WriteExportDateChunk(actor, 2001, 1, 2, 3, 4, 5);
  const std::string a = MotionTempPath("dated.xsm"), b = MotionTempPath("late.xsm"), c = MotionTempPath("dated.xac");
  ASSERT_TRUE(WriteKitFile(a, dated) && WriteKitFile(b, late) && WriteKitFile(c, actor));
  AnimKit::Importer* importer = AnimKit::GetImporter();
  MCore::DateTime d;
  ASSERT_TRUE(importer->ReadMotionFileDate(a.c_str(), d));
  EXPECT_EQ(d.year, 2007);
  EXPECT_EQ(d.day, 28);
  EXPECT_EQ(d.hours, 23);
  // The date is there, but it comes second, so the call succeeds with a default value. As d still
  // held the 2007 date from the file before, the comparison also shows that the output is reset
  // and not just left untouched.
  ASSERT_TRUE(importer->ReadMotionFileDate(b.c_str(), d));
  EXPECT_EQ(d, MCore::DateTime());
  ASSERT_TRUE(importer->ReadActorFileDate(c.c_str(), d));
  EXPECT_EQ(d.year, 2001);
  EXPECT_EQ(d.seconds, 5);
  // A file of the other kind and a file that does not exist both return false, which is different
  // from a valid file without a leading date: that one returns true.
  EXPECT_FALSE(importer->ReadActorFileDate(a.c_str(), d));
  EXPECT_FALSE(importer->ReadMotionFileDate(MotionTempPath("none.xsm").c_str(), d));
  for (const std::string& p : {a, b, c}) std::remove(p.c_str());
}

}  // namespace

// The riders' animation in replay frames: which instances are recorded, the 16-bit steps of the
// node transforms, the blend of two frames, and frames that do not match the instances read back.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Node.h"
#include "animation/kit/AnimKitManager.h"
#include "gclib/rideranimation/ActorInstanceCallbacks.h"
#include "gclib/rideranimation/AnimKitReplay.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "genericlib/CObjectId.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/tests/LogCapture.h"
#include "net/BitStream.h"

namespace animkitreplay_tests {

using Replay::AnimKitReplay;

// A kit with riders of a three-node actor, each with the rider callback kind, and one script actor.
class ReplayKitTest : public ::testing::Test {
 protected:
  // Builds a chain of three nodes, registers the actor and leaves the instances to each test.
  void SetUp() override {
    ASSERT_TRUE(GCLib::InitAnimationKit(4 * 1024 * 1024));
    actor = new AnimKit::Actor("ReplayRider");
    for (int n = 0; n < 3; ++n) {
      auto* node = new AnimKit::Node(n == 0 ? "Root" : (n == 1 ? "Spine" : "Head"), actor);
      // The root gets parent -1, which stands for no parent; Spine gets 0 and Head 1.
      node->SetParentIndex(n - 1);
      actor->AddNode(node);
    }
    actor->PostCreateInit(true, false, false);
    AnimKit::GetActorManager()->RegisterActor(actor, 0);
  }
  // The order matters: instances go before the actors they were made from. Each instance loses its
  // callback pointer first, because the callback objects belong to the fixture and are destroyed
  // after this method.
  void TearDown() override {
    for (AnimKit::ActorInstance* instance : instances) {
      instance->SetCustomCallBack(nullptr);
      AnimKit::GetActorManager()->UnregisterActorInstance(instance);
      delete instance;
    }
    for (AnimKit::Actor* other : props) {
      AnimKit::GetActorManager()->UnregisterActor(other);
      delete other;
    }
    AnimKit::GetActorManager()->UnregisterActor(actor);
    delete actor;
  }
  // Makes an instance of the three-node actor and hands it to the fixture for clean-up. A callback
  // object is created either way but attached to riders alone, and that is what tells a rider from
  // a script actor in these tests.
  AnimKit::ActorInstance* AddInstance(bool rider) {
    AnimKit::ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(actor, 0, false);
    callbacks.push_back(std::make_unique<GCLib::RiderAnimCallBack>());
    if (rider) instance->SetCustomCallBack(callbacks.back().get());
    instances.push_back(instance);
    return instance;
  }
  // Changes the position and keeps the rotation and the rest of the local transform.
  static void SetNode(AnimKit::ActorInstance* instance, int node, float x, float y, float z) {
    AnimKit::Transform t = instance->GetLocalTransform(node);
    t.position = MCore::Vector3(x, y, z);
    instance->SetLocalTransform(node, t);
  }
  static MCore::Vector3 NodePosition(AnimKit::ActorInstance* instance, int node) {
    return instance->GetLocalTransform(node).position;
  }

  // Owned by the fixture; TearDown deletes it after the instances and the props.
  AnimKit::Actor* actor = nullptr;
  std::vector<AnimKit::Actor*> props;  // other actors of a test, let go after the instances
  // In order of creation, which the tests use to find a rider by index.
  std::vector<AnimKit::ActorInstance*> instances;
  // Held through unique_ptr so that the addresses given to the instances stay valid when the
  // vector grows.
  std::vector<std::unique_ptr<GCLib::RiderAnimCallBack>> callbacks;
};

// The present bits of a frame, and the number of node records of each recorded instance.
std::vector<int> PresentNodeCounts(NET::BitStream& stream, bool withUniqueData = false) {
  // An absent record is listed as -1, so the index in the result is the index of the instance in
  // the frame. A frame whose leading bit is 0 gives an empty list.
  std::vector<int> out;
  if (!stream.ReadBit()) return out;
  const KIV::uint32 count = stream.ReadUIntBits(0);
  for (KIV::uint32 i = 0; i < count; ++i) {
    if (!stream.ReadBit()) {
      out.push_back(-1);
      continue;
    }
    stream.ReadUIntBits(0);
    const KIV::uint32 nodes = stream.ReadUIntBits(0);
    // A node is seven values of 16 bits, three for the position and four for the rotation. They
    // are read past to reach the next record.
    for (KIV::uint32 k = 0; k < nodes * 7; ++k) stream.ReadUIntBits(16);
    if (withUniqueData) {
      EXPECT_EQ(stream.ReadUInt32(), 0u) << "no blend setup: the end marker alone";
    }
    out.push_back(static_cast<int>(nodes));
  }
  return out;
}

// One script actor and 31 riders make 32 records. The script actor takes a record marked absent
// and does not use up one of the 29 places, so records 1 to 29 hold riders and the last two are
// absent.
TEST_F(ReplayKitTest, OnlyTheFirst29RidersAreRecordedAndOtherKindsNever) {
  AddInstance(false);  // a script actor: never recorded
  for (int i = 0; i < 31; ++i) AddInstance(true);
  AnimKitReplay replay;
  NET::BitStream stream = NET::BitStream::BitStreamSized(64 * 1024);
  replay.WriteRaw(stream);
  ASSERT_FALSE(stream.HasFailed());
  stream.SetPosition(0);
  const std::vector<int> records = PresentNodeCounts(stream);
  // Every instance has a record, recorded or not; an absent one costs a single bit.
  ASSERT_EQ(records.size(), static_cast<size_t>(AnimKit::GetActorManager()->GetNumActorInstances()));
  int recorded = 0;
  for (int r : records) recorded += r >= 0 ? 1 : 0;
  EXPECT_EQ(recorded, 29);
  EXPECT_EQ(records[records.size() - 1], -1);
  EXPECT_EQ(records[records.size() - 2], -1);
  // The third record from the end is the 29th rider, the last one within the limit.
  EXPECT_EQ(records[records.size() - 3], static_cast<int>(instances.back()->GetTransformData().GetNumNodes()));
  // The position equals the length when the helper has consumed all that was written, so nothing
  // follows the node values.
  EXPECT_EQ(stream.GetPosition(), stream.GetLength()) << "\"TransformationOnly\" writes no unique data";

  // Without "TransformationOnly" every recorded rider ends with the end marker.
  replay.TransformationOnly = false;
  // The second frame is read with the end marker expected after each recorded rider. If a marker
  // were missing, the helper would take the next record's bits for it and end at another position.
  NET::BitStream withData = NET::BitStream::BitStreamSized(64 * 1024);
  replay.WriteRaw(withData);
  withData.SetPosition(0);
  EXPECT_EQ(PresentNodeCounts(withData, true).size(), records.size());
  EXPECT_EQ(withData.GetPosition(), withData.GetLength());
}

TEST_F(ReplayKitTest, TheRecordingLogGivesTheNodesOfARecordedRiderNotOfTheFirstInstance) {
  // Instance 0 is a script actor of one node; the riders have three (each instance has its own count).
  auto* prop = new AnimKit::Actor("ReplayProp");
  prop->AddNode(new AnimKit::Node("Root", prop));
  prop->PostCreateInit(true, false, false);
  AnimKit::GetActorManager()->RegisterActor(prop, 0);
  props.push_back(prop);
  AnimKit::ActorInstance* script = AnimKit::GetActorManager()->CreateInstance(prop, 0, false);
  instances.push_back(script);
  AddInstance(true);
  // The node count is asked of the instance, not written as a constant, because the log must agree
  // with what the instance itself reports.
  const KIV::uint32 riderNodes = AddInstance(true)->GetTransformData().GetNumNodes();
  // These two checks hold up the test: the script actor has to be instance 0 and has to differ in
  // its node count, or a log that took the count from instance 0 would pass as well.
  ASSERT_EQ(AnimKit::GetActorManager()->GetActorInstance(0), script);
  ASSERT_NE(script->GetTransformData().GetNumNodes(), riderNodes);

  AnimKitReplay replay;
  NET::BitStream stream = NET::BitStream::BitStreamSized(4096);
  kivtest::LogCapture capture("/GAME3D/ANIMATION/RIDER/REPLAY");
  replay.WriteRaw(stream);
  // The same replay object writes twice, and the exact comparison below would fail on a second log
  // line.
  replay.WriteRaw(stream);  // logged once
  const std::string log = capture.Take();
  EXPECT_EQ(log, "[/GAME3D/ANIMATION/RIDER/REPLAY] info: the riders' animation is recorded: 2 of 3 actor instances, " +
                     std::to_string(riderNodes) + " nodes each\n");
}

// Positions are stored over -5 to 5 in 65535 steps of about 0.00015. Values outside come back at
// the ends of the range, so 6 returns as 5 and -5.2 as -5.
TEST_F(ReplayKitTest, NodePositionsComeBackInTheirSixteenBitSteps) {
  AnimKit::ActorInstance* rider = AddInstance(true);
  SetNode(rider, 0, 6.0f, -5.2f, 0.0f);
  SetNode(rider, 1, 1.25f, 0.0f, 0.0f);
  AnimKitReplay replay;
  NET::BitStream stream;
  replay.WriteRaw(stream);
  // The pose is changed after the recording so that the values checked below can come from the
  // frame alone.
  SetNode(rider, 0, 0.5f, 0.5f, 0.5f);
  SetNode(rider, 1, 0.5f, 0.5f, 0.5f);
  stream.SetPosition(0);
  replay.ReadRaw(stream, false);
  EXPECT_FALSE(stream.HasFailed());
  EXPECT_FLOAT_EQ(NodePosition(rider, 0).x, 5.0f);
  EXPECT_FLOAT_EQ(NodePosition(rider, 0).y, -5.0f);
  // Zero lies at step 32767.5, halfway between two steps, and is stored as 32767: -5 + 32767 * 10
  // / 65535 = -0.0000763. The narrow tolerance tells this step from the one above it, which would
  // give +0.0000763.
  EXPECT_NEAR(NodePosition(rider, 0).z, -0.0000763f, 0.0000005f);
  EXPECT_NEAR(NodePosition(rider, 1).x, 1.25f, 10.0f / 65535.0f);
}

// First blends two frames of one rider: 0 + (4 - 0) * 0.25 = 1. Then the second frame holds two
// instances, so the frames no longer match record for record and are applied in turn, which leaves
// the later one's values.
TEST_F(ReplayKitTest, TwoFramesBlendAtTAndUnequalFramesAreReadOneAfterTheOther) {
  AnimKit::ActorInstance* rider = AddInstance(true);
  AnimKitReplay replay;
  NET::BitStream a, b;
  SetNode(rider, 2, 0.0f, 0.0f, 0.0f);
  replay.WriteRaw(a);
  SetNode(rider, 2, 4.0f, 0.0f, 0.0f);
  replay.WriteRaw(b);
  a.SetPosition(0);
  b.SetPosition(0);
  replay.ReadInterpolated(a, b, 0.25f);
  EXPECT_NEAR(NodePosition(rider, 2).x, 1.0f, 0.0002f);
  // Both streams must be consumed to the end, since data that follows a frame in a longer stream
  // is read from there.
  EXPECT_EQ(a.GetPosition(), a.GetLength());
  EXPECT_EQ(b.GetPosition(), b.GetLength());

  // A later frame with one more instance: both frames are applied, b's last.
  AddInstance(true);
  SetNode(rider, 2, -2.0f, 0.0f, 0.0f);
  NET::BitStream c;
  replay.WriteRaw(c);
  a.SetPosition(0);
  c.SetPosition(0);
  replay.ReadInterpolated(a, c, 0.25f);
  // A blend would have given 0 + (-2 - 0) * 0.25 = -0.5, so -2 shows that the second frame was
  // applied whole and last.
  EXPECT_NEAR(NodePosition(rider, 2).x, -2.0f, 0.0002f);
  EXPECT_EQ(a.GetPosition(), a.GetLength());
  EXPECT_EQ(c.GetPosition(), c.GetLength());
}

// A frame written by hand: one record of the id with the node count and positions given.
void WriteRecord(NET::BitStream& s, KIV::uint32 id, KIV::uint32 nodes, float x) {
  // The present bit, the id and the node count come before the values, in the order the reader
  // expects. Changing the order or a range here puts the hand-written frames out of step with
  // AnimKitReplay.
  s.WriteBit(true);
  s.WriteUIntBits(id, 0);
  s.WriteUIntBits(nodes, 0);
  for (KIV::uint32 n = 0; n < nodes; ++n) {
    // Every node gets the position (x, 0, 0) and, in the next loop, the rotation (0, 0, 0, 1),
    // which is no turn. The ranges are 5 for positions and 2 for rotations, with 16 bits each.
    for (int k = 0; k < 3; ++k) s.WriteQuantizedFloat(k == 0 ? x : 0.0f, -5.0f, 5.0f, 16);
    for (int k = 0; k < 4; ++k) s.WriteQuantizedFloat(k == 3 ? 1.0f : 0.0f, -2.0f, 2.0f, 16);
  }
}

// The frame claims three records although one instance exists. The reader has to consume the seven
// values of each node it cannot use; otherwise the rider's record, which follows the unknown one,
// would be read from the wrong bit.
TEST_F(ReplayKitTest, UnknownIdsAndExtraNodesAreReadAndDroppedAndTheFrameStaysInStep) {
  AnimKit::ActorInstance* rider = AddInstance(true);
  NET::BitStream s = NET::BitStream::BitStreamSized(4096);
  s.WriteBit(true);
  s.WriteUIntBits(3, 0);
  WriteRecord(s, 0xDEADBEEFu, 2, 3.0f);     // no such instance
  // The actor has three nodes, so nodes 3 to 39 of the record have no target. All 40 carry the
  // same x, and the first three must arrive.
  WriteRecord(s, rider->GetID(), 40, 2.0f);  // nodes beyond the actor's
  s.WriteBit(false);
  AnimKitReplay replay;
  s.SetPosition(0);
  replay.ReadRaw(s, false);
  EXPECT_FALSE(s.HasFailed());
  EXPECT_EQ(s.GetPosition(), s.GetLength());
  for (int n = 0; n < 3; ++n) EXPECT_NEAR(NodePosition(rider, n).x, 2.0f, 0.0002f) << n;
}

// A rider of 40 nodes (more than one block of nodes) blends two frames of varied values node for
// node, bit for bit as each node read one after the other and blended; the second frame cut short at
// every few bytes blends the nodes both frames hold whole and leaves the others as they were.
TEST_F(ReplayKitTest, ManyNodesBlendBitForBitAndACutFrameStopsAtItsLastWholeNode) {
  constexpr KIV::uint32 kNodes = 40;
  auto* tall = new AnimKit::Actor("TallRider");
  for (KIV::uint32 n = 0; n < kNodes; ++n) {
    auto* node = new AnimKit::Node(("N" + std::to_string(n)).c_str(), tall);
    // A single chain: each node's parent is the node before it, and the first gets -1.
    node->SetParentIndex(static_cast<int>(n) - 1);
    tall->AddNode(node);
  }
  tall->PostCreateInit(true, false, false);
  AnimKit::GetActorManager()->RegisterActor(tall, 0);
  props.push_back(tall);
  AnimKit::ActorInstance* rider = AnimKit::GetActorManager()->CreateInstance(tall, 0, false);
  callbacks.push_back(std::make_unique<GCLib::RiderAnimCallBack>());
  rider->SetCustomCallBack(callbacks.back().get());
  instances.push_back(rider);

  // Frame f's value k of node n, inside the ranges (positions 5, rotations 2).
  auto value = [](int f, KIV::uint32 n, int k) {
    // The sine keeps each value within its range, so nothing is clamped. The factor 7 gives each
    // value of each node its own phase, so values swapped between nodes or places would show up.
    const float range = k < 3 ? 5.0f : 2.0f;
    return range * std::sin(0.37f * static_cast<float>(n * 7 + k) + 1.3f * static_cast<float>(f));
  };
  auto frame = [&](int f, NET::BitStream& s) {
    s.WriteBit(true);
    s.WriteUIntBits(1, 0);
    s.WriteBit(true);
    s.WriteUIntBits(rider->GetID(), 0);
    s.WriteUIntBits(kNodes, 0);
    for (KIV::uint32 n = 0; n < kNodes; ++n) {
      for (int k = 0; k < 7; ++k) s.WriteQuantizedFloat(value(f, n, k), k < 3 ? -5.0f : -2.0f, k < 3 ? 5.0f : 2.0f, 16);
    }
  };
  NET::BitStream a = NET::BitStream::BitStreamSized(4096), b = NET::BitStream::BitStreamSized(4096);
  frame(0, a);
  frame(1, b);
  // The node values are the last thing in the frame, so they start 40 * 7 * 16 = 4480 bits before
  // its end. Both frames have the same header, so the offset holds for a as well. It has to be
  // taken from the length in bits, as the length in bytes may include padding.
  const KIV::uint32 nodesStart = b.GetLength() - kNodes * 7 * 16;
  const float t = 0.3f;
  // Node n as read one value after another from both frames and blended.
  auto expected = [&](KIV::uint32 n) {
    const NET::BitStream ra = NET::BitStream::BitStreamOnBuffer(a.GetData(), a.GetByteLength());
    const NET::BitStream rb = NET::BitStream::BitStreamOnBuffer(b.GetData(), b.GetByteLength());
    // A node's record is 112 bits, so node n starts n * 112 bits after the first. Moving straight
    // to it keeps each expected value independent of how the nodes before it were read.
    ra.SetPosition(nodesStart + n * 7 * 16);
    rb.SetPosition(nodesStart + n * 7 * 16);
    float va[7], vb[7];
    for (int k = 0; k < 7; ++k) {
      const float range = k < 3 ? 5.0f : 2.0f;
      va[k] = ra.ReadQuantizedFloat(-range, range, 16);
      vb[k] = rb.ReadQuantizedFloat(-range, range, 16);
    }
    AnimKit::Transform out;
    // The results are compared bit for bit, so the form p + (q - p) * t matters. An equal formula
    // such as p * (1 - t) + q * t may round differently.
    out.position = MCore::Vector3(va[0] + (vb[0] - va[0]) * t, va[1] + (vb[1] - va[1]) * t, va[2] + (vb[2] - va[2]) * t);
    out.rotation = MCore::Quaternion::Slerp(MCore::Quaternion(va[3], va[4], va[5], va[6]),
                                            MCore::Quaternion(vb[3], vb[4], vb[5], vb[6]), t);
    return out;
  };
  auto bits = [](float v) { return std::bit_cast<KIV::uint32>(v); };
  const MCore::Vector3 untouched(9.0f, 9.0f, 9.0f);
  AnimKitReplay replay;
  // Each step cuts five bytes, or 40 bits, off the second frame. That is less than one node's 112
  // bits, so the cut falls at several places inside the nodes.
  for (KIV::uint32 size = b.GetByteLength(); size * 8 >= nodesStart; size -= 5) {
    // 9 lies outside the -5 to 5 range of stored positions, so no frame can produce it and a node
    // still at 9 was not written.
    for (KIV::uint32 n = 0; n < kNodes; ++n) SetNode(rider, static_cast<int>(n), 9.0f, 9.0f, 9.0f);
    const NET::BitStream ra = NET::BitStream::BitStreamOnBuffer(a.GetData(), a.GetByteLength());
    const NET::BitStream rb = NET::BitStream::BitStreamOnBuffer(b.GetData(), size);
    replay.ReadInterpolated(const_cast<NET::BitStream&>(ra), const_cast<NET::BitStream&>(rb), t);
    // Rounds down to the nodes that fit whole: 300 bits after the start give 300 / 112 = 2, and
    // the third, cut node must stay untouched. Padding of fewer than 8 bits at the end of the full
    // frame adds no node.
    const KIV::uint32 whole = size * 8 >= nodesStart ? (size * 8 - nodesStart) / (7 * 16) : 0;
    // The full frame must read without failure and each shorter one must report it, even though
    // its whole nodes are applied.
    EXPECT_EQ(rb.HasFailed(), whole < kNodes) << "size " << size;
    for (KIV::uint32 n = 0; n < kNodes; ++n) {
      const AnimKit::Transform& got = rider->GetLocalTransform(n);
      if (n >= whole) {
        EXPECT_EQ(bits(got.position.x), bits(untouched.x)) << "size " << size << " node " << n;
        continue;
      }
      const AnimKit::Transform want = expected(n);
      const float g[7] = {got.position.x, got.position.y, got.position.z, got.rotation.x,
                          got.rotation.y, got.rotation.z, got.rotation.w};
      const float w[7] = {want.position.x, want.position.y, want.position.z, want.rotation.x,
                          want.rotation.y, want.rotation.z, want.rotation.w};
      for (int k = 0; k < 7; ++k) EXPECT_EQ(bits(g[k]), bits(w[k])) << "size " << size << " node " << n << " value " << k;
    }
  }
}

// A rider recorded in the second frame only (the first frame's record of him absent) takes that
// frame's values whole and both frames are read on in step: the other rider still blends, whether
// the frames are read from their streams or, stored in whole bytes, from their decoded values.
TEST_F(ReplayKitTest, ARiderOnlyTheSecondFrameRecordsTakesItsValuesAndBothFramesStayInStep) {
  // Created in this order, which is the order of the records in both frames: the late rider first,
  // the other second. The other rider's values are then right only if the late one's record was
  // passed correctly in both streams.
  AnimKit::ActorInstance* late = AddInstance(true);
  AnimKit::ActorInstance* other = AddInstance(true);
  KIV::uint32 ends[2] = {};
  auto frame = [&](int f, NET::BitStream& s) {
    s.WriteBit(true);
    s.WriteUIntBits(2, 0);
    if (f == 0) {
      // One bit stands for the whole absent record, so from here the two frames have different
      // lengths and their positions have to be followed separately.
      s.WriteBit(false);
    } else {
      WriteRecord(s, late->GetID(), 3, 2.0f);
    }
    WriteRecord(s, other->GetID(), 3, f == 0 ? 1.0f : 3.0f);
    // The end is noted before the padding bit, since the reader should stop after the last record
    // and not at the end of the stream.
    ends[f] = s.GetLength();
    if (s.GetLength() % 8 == 0) s.WriteBit(false);  // read from the stream, not as a stored frame
  };
  NET::BitStream a = NET::BitStream::BitStreamSized(4096), b = NET::BitStream::BitStreamSized(4096);
  frame(0, a);
  frame(1, b);
  // Copies of the whole bytes, which back the buffer streams of the second round and have to live
  // as long as those.
  const std::vector<KIV::uint8> storedA(a.GetData(), a.GetData() + a.GetByteLength());
  const std::vector<KIV::uint8> storedB(b.GetData(), b.GetData() + b.GetByteLength());
  AnimKitReplay replay;
  // The first round reads the written streams, whose length is no multiple of 8 bits, and the
  // second reads the same bytes as buffers of whole bytes. Both have to give the same pose and the
  // same positions.
  for (const bool stored : {false, true}) {
    for (AnimKit::ActorInstance* rider : {late, other}) {
      // Puts both riders at 9, out of reach of the stored range, so the second round cannot pass
      // on what the first one left.
      for (int n = 0; n < 3; ++n) SetNode(rider, n, 9.0f, 9.0f, 9.0f);
    }
    NET::BitStream onA = NET::BitStream::BitStreamOnBuffer(storedA.data(), static_cast<KIV::uint32>(storedA.size()));
    NET::BitStream onB = NET::BitStream::BitStreamOnBuffer(storedB.data(), static_cast<KIV::uint32>(storedB.size()));
    NET::BitStream& ra = stored ? onA : a;
    NET::BitStream& rb = stored ? onB : b;
    ra.SetPosition(0);
    rb.SetPosition(0);
    replay.ReadInterpolated(ra, rb, 0.5f);
    EXPECT_FALSE(ra.HasFailed() || rb.HasFailed()) << (stored ? "stored" : "streams");
    EXPECT_EQ(ra.GetPosition(), ends[0]) << (stored ? "stored" : "streams");
    EXPECT_EQ(rb.GetPosition(), ends[1]) << (stored ? "stored" : "streams");
    for (int n = 0; n < 3; ++n) {
      // The late rider takes 2 straight from the second frame. The other blends to 1 + (3 - 1) *
      // 0.5 = 2, so both checks expect the same number for different reasons.
      EXPECT_NEAR(NodePosition(late, n).x, 2.0f, 0.0002f) << (stored ? "stored" : "streams") << " node " << n;
      EXPECT_NEAR(NodePosition(other, n).x, 2.0f, 0.0002f) << (stored ? "stored" : "streams") << " node " << n;
      EXPECT_NEAR(NodePosition(other, n).y, 0.0f, 0.0002f) << (stored ? "stored" : "streams") << " node " << n;
    }
  }
}

// Frames as playback stores them, in whole bytes: the same pair blended at several points, the pair
// moved on by a sample, an older pair again and a sample rewritten in place each pose the riders bit
// for bit as the frames' values read one after another and blended, and each stream is left after
// its frame's last record.
TEST_F(ReplayKitTest, StoredFramesBlendAsTheirValuesReadOneByOneEvenWhenASampleIsRewrittenInPlace) {
  // The riders are instances 0 and 2, with the script actor as 1. The indices below depend on this
  // order.
  AnimKit::ActorInstance* first = AddInstance(true);
  AddInstance(false);  // a script actor between the riders: absent from every frame
  AnimKit::ActorInstance* second = AddInstance(true);
  const AnimKit::ActorInstance* const riders[] = {first, second};
  AnimKitReplay replay;
  auto stored = [&](int f) {
    for (int r = 0; r < 2; ++r) {
      for (int n = 0; n < 3; ++n) {
        // Frame, rider and node each shift the phase, so a value taken from the wrong one of them
        // does not match.
        const float phase = 0.7f * static_cast<float>(f) + 1.9f * static_cast<float>(r) + 0.45f * static_cast<float>(n);
        AnimKit::ActorInstance* rider = instances[r == 0 ? 0 : 2];
        AnimKit::Transform tr = rider->GetLocalTransform(n);
        tr.position =
            MCore::Vector3(4.0f * std::sin(phase), -3.0f * std::cos(phase), 0.5f * static_cast<float>(f) - 1.0f);
        // A turn about y by the angle phase; the sine and cosine of one half angle make it a unit
        // quaternion.
        tr.rotation = MCore::Quaternion(0.0f, std::sin(0.5f * phase), 0.0f, std::cos(0.5f * phase));
        rider->SetLocalTransform(n, tr);
      }
    }
    NET::BitStream s = NET::BitStream::BitStreamSized(4096);
    replay.WriteRaw(s);
    // Posing and recording are one step, so each call leaves the riders in the pose of frame f.
    // The bytes are copied because s ends with the call.
    return std::vector<KIV::uint8>(s.GetData(), s.GetData() + s.GetByteLength());
  };
  // Each rider's values read one after another, by id, and where the frame's last record ends.
  struct Values {
    std::map<KIV::uint32, std::vector<float>> byId;
    KIV::uint32 end = 0;
  };
  // The reference reader: it takes one value at a time through the stream and keeps nothing
  // between calls, so its result depends on the bytes given and on nothing read before.
  auto readOneByOne = [](const std::vector<KIV::uint8>& bytes) {
    Values out;
    const NET::BitStream s = NET::BitStream::BitStreamOnBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    EXPECT_TRUE(s.ReadBit());
    const KIV::uint32 count = s.ReadUIntBits(0);
    for (KIV::uint32 i = 0; i < count; ++i) {
      if (!s.ReadBit()) continue;
      const KIV::uint32 id = s.ReadUIntBits(0);
      const KIV::uint32 nodes = s.ReadUIntBits(0);
      std::vector<float>& v = out.byId[id];
      for (KIV::uint32 k = 0; k < 7 * nodes; ++k) {
        // The first three of each seven values are the position with range 5, the other four the
        // rotation with range 2.
        const float range = k % 7 < 3 ? 5.0f : 2.0f;
        v.push_back(s.ReadQuantizedFloat(-range, range, 16));
      }
    }
    EXPECT_FALSE(s.HasFailed());
    // Taken after the last record, before any padding bits that fill the last byte.
    out.end = s.GetPosition();
    return out;
  };
  auto bits = [](float v) { return std::bit_cast<KIV::uint32>(v); };
  // Recorded before the loop, since recording changes the riders' pose.
  std::vector<KIV::uint8> frames[] = {stored(0), stored(1), stored(2)};
  const struct {
    int a, b;
    float t;
    int rewriteB;  // the frame b's bytes are rewritten with first, in place (-1: none)
  } calls[] = {{0, 1, 0.2f, -1}, {0, 1, 0.6f, -1}, {1, 2, 0.5f, -1}, {0, 1, 0.3f, -1}, {0, 1, 0.4f, 3}};
  for (const auto& c : calls) {
    if (c.rewriteB >= 0) {
      const std::vector<KIV::uint8> again = stored(c.rewriteB);
      // The sizes have to agree, because the copy below writes into the existing buffer and would
      // run past its end with a longer frame.
      ASSERT_EQ(again.size(), frames[c.b].size());
      // Copying into place keeps the buffer's address and size the same, so a reader that kept
      // decoded values by address and size alone would blend the old sample here.
      std::copy(again.begin(), again.end(), frames[c.b].begin());
    }
    for (int i : {0, 2}) {
      // Also clears the pose that the recording of a rewritten frame has just set.
      for (int n = 0; n < 3; ++n) SetNode(instances[i], n, 9.0f, 9.0f, 9.0f);
    }
    const std::vector<KIV::uint8>& bytesA = frames[c.a];
    const std::vector<KIV::uint8>& bytesB = frames[c.b];
    NET::BitStream a = NET::BitStream::BitStreamOnBuffer(bytesA.data(), static_cast<KIV::uint32>(bytesA.size()));
    NET::BitStream b = NET::BitStream::BitStreamOnBuffer(bytesB.data(), static_cast<KIV::uint32>(bytesB.size()));
    replay.ReadInterpolated(a, b, c.t);
    // Read from the bytes as they are now, so after the rewrite the reference follows the new
    // sample.
    const Values va = readOneByOne(bytesA), vb = readOneByOne(bytesB);
    EXPECT_FALSE(a.HasFailed() || b.HasFailed());
    EXPECT_EQ(a.GetPosition(), va.end);
    EXPECT_EQ(b.GetPosition(), vb.end);
    for (const AnimKit::ActorInstance* rider : riders) {
      // Looked up by id, not by record index, since the script actor between the riders is absent
      // from the frames.
      const std::vector<float>& x = va.byId.at(rider->GetID());
      const std::vector<float>& y = vb.byId.at(rider->GetID());
      for (int n = 0; n < 3; ++n) {
        // Each node takes seven floats in the list, so node 2 starts at index 14.
        const float* p = x.data() + 7 * n;
        const float* q = y.data() + 7 * n;
        // Both sides use the same Slerp and the same float expressions, which the comparison of
        // bits depends on.
        const MCore::Quaternion want = MCore::Quaternion::Slerp(MCore::Quaternion(p[3], p[4], p[5], p[6]),
                                                                MCore::Quaternion(q[3], q[4], q[5], q[6]), c.t);
        const float expected[7] = {p[0] + (q[0] - p[0]) * c.t, p[1] + (q[1] - p[1]) * c.t, p[2] + (q[2] - p[2]) * c.t,
                                   want.x, want.y, want.z, want.w};
        const AnimKit::Transform& got = rider->GetLocalTransform(n);
        const float g[7] = {got.position.x, got.position.y, got.position.z, got.rotation.x,
                            got.rotation.y, got.rotation.z, got.rotation.w};
        for (int k = 0; k < 7; ++k) {
          EXPECT_EQ(bits(g[k]), bits(expected[k])) << "frames " << c.a << "-" << c.b << " at " << c.t << " node " << n
                                                   << " value " << k;
        }
      }
    }
  }
}

// Each recorded rider may be followed by records of an identity, a length in bytes and the bytes,
// closed by a 0. The first case has to skip its 5 bytes and reach the 0. The second promises far
// more bytes than the 3 that follow, so the stream has to fail.
TEST_F(ReplayKitTest, UniqueDataRecordsOfUnknownObjectsOrTooLongAreSkippedOrEndTheFrame) {
  AnimKit::ActorInstance* rider = AddInstance(true);
  AnimKitReplay replay;
  // With the default the reader expects no such records after the nodes.
  replay.TransformationOnly = false;
  const struct {
    const char* name;
    KIV::uint32 identity, length, bytesGiven;
    bool endsInStep;
  } cases[] = {
      {"unknown identity, its bytes skipped", 7, 5, 5, true},
      {"a length past the frame's end", 1, 0x7FFFFFFFu, 3, false},
  };
  for (const auto& c : cases) {
    NET::BitStream s = NET::BitStream::BitStreamSized(4096);
    s.WriteBit(true);
    s.WriteUIntBits(1, 0);
    WriteRecord(s, rider->GetID(), 3, 1.5f);
    s.WriteRaw32(c.identity);
    s.WriteRaw32(c.length);
    for (KIV::uint32 i = 0; i < c.bytesGiven; ++i) s.WriteUInt8(0xAB);
    // The end marker is written for the well-formed case alone; the other frame breaks off inside
    // its record.
    if (c.endsInStep) s.WriteRaw32(0);
    s.SetPosition(0);
    replay.ReadRaw(s, false);
    EXPECT_EQ(!s.HasFailed(), c.endsInStep) << c.name;
    if (c.endsInStep) {
      EXPECT_EQ(s.GetPosition(), s.GetLength()) << c.name;
    }
    // Holds for both cases: the node values come before the extra records and are applied even
    // when the rest of the frame fails.
    EXPECT_NEAR(NodePosition(rider, 0).x, 1.5f, 0.0002f) << c.name;
  }
}

TEST(AnimKitReplayRecord, TheClassIsDescribedWithItsTwoSwitches) {
  const KIV::Metadata::Class* cls = AnimKitReplay::GetMetadata();
  EXPECT_STREQ(cls->GetName(), "Replay::AnimKitReplay");
  EXPECT_EQ(cls->GetParent(), Replay::RawDataReplay::GetMetadata());
  EXPECT_NE(cls->GetProperty("TransformationOnly"), nullptr);
  EXPECT_NE(cls->GetProperty("BlendTreeOnly"), nullptr);
  // The lookup starts at the parent class and uses the name without its namespace, while GetName
  // gives the full name.
  EXPECT_EQ(Replay::RawDataReplay::GetMetadata()->FindInFamily(CObjectId::ValueOfName("AnimKitReplay")), cls);
  auto* replay = static_cast<AnimKitReplay*>(cls->CreateInstance());
  ASSERT_NE(replay, nullptr);
  // These defaults matter to the tests above, which write and read bare transforms unless they
  // switch TransformationOnly off.
  EXPECT_TRUE(replay->TransformationOnly);
  EXPECT_FALSE(replay->BlendTreeOnly);
  // Given back to the instancer of the class that created it, not deleted directly.
  cls->GetInstancer()->Destroy(replay);
}

}  // namespace animkitreplay_tests

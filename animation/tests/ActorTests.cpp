// Actors: node hierarchy, trajectory and motion extraction, mirroring, data slots, retargeting,
// node groups and clones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/NodeGroup.h"
#include "animation/actor/NodeMap.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::Actor;
using AnimKit::Node;
using AnimKit::Transform;
using MCore::Quaternion;
using MCore::Vector3;
using AnimKitSamples::KitScope;

// Exercises actors on a sample rider of 23 nodes that is built for each test and deleted
// afterwards. The tests look nodes up by name, change bind poses, flags, data slots or maps
// through the resulting index, and then read back the actor's tables or the messages collected by
// the kit scope. Per-node tables such as the bind pose, the motion sources and the retarget map
// are all indexed by node number, and the 16-bit ones use 0xFFFF where there is no match. The
// later tests clone the rider or register it to make an instance, which makes the order of
// deletion matter.
class ActorTest : public ::testing::Test {
 protected:
  void SetUp() override { rider = AnimKitSamples::BuildSampleRider(); }
  // The clone test deletes the rider early and sets the pointer to null, which makes this delete
  // do nothing.
  void TearDown() override { delete rider; }
  int32_t Index(const char* name) const { return rider->FindNodeIndexByName(name); }

  KitScope kit;
  Actor* rider = nullptr;
};

TEST_F(ActorTest, SampleRiderHasItsHierarchyAndOneTrajectoryNode) {
  EXPECT_EQ(rider->GetNumNodes(), 23u);
  const int32_t traj = Index("AKIT_Trajectory");
  EXPECT_EQ(traj, 22);
  EXPECT_EQ(rider->GetTrajectoryNodeIndex(), traj);
  EXPECT_TRUE(rider->GetNode(22)->IsRootNode());
  // A trajectory node exists already, so asking for one again and repeating the initialisation
  // must leave the count at 23 with a single node of that kind.
  rider->CreateTrajectoryNode();
  rider->PostCreateInit(true, false, false);
  EXPECT_EQ(rider->GetNumNodes(), 23u);
  EXPECT_EQ(rider->GetNumRootNodes(), 3u);  // Body, Pelvis, AKIT_Trajectory
  EXPECT_EQ(rider->GetNode(static_cast<uint32_t>(Index("L_Hand")))->GetParentNode()->GetName(), std::string("L_Forearm"));
  EXPECT_EQ(rider->GetMotionExtractionNodeIndex(), Index("Pelvis"));
  ASSERT_EQ(rider->GetMotionExtractionChain().GetLength(), 1u);  // Pelvis is a root
}

TEST_F(ActorTest, TrajectoryBindPoseIsTheExtractionNodeOnTheGround) {
  const uint32_t pelvis = static_cast<uint32_t>(Index("Pelvis"));
  // A heading of 0.8 about y is combined with a tilt of 0.3 about x, and only the heading may
  // reach the trajectory node. The product's y part is sin(0.4) * cos(0.15), about 0.385, so the
  // bound of 0.1 below merely asks that the heading is not lost. Dropping the tilt takes away some
  // length, hence the check that the result is normalised.
  const Quaternion turn = Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.8f) * Quaternion::FromAxisAngle(Vector3(1, 0, 0), 0.3f);
  rider->SetBindTransform(pelvis, Transform(Vector3(1.0f, 2.0f, 3.0f), turn));
  rider->UpdateTrajectoryBindPose();
  const Transform& t = rider->GetBindPose()[rider->GetTrajectoryNodeIndex()];
  // The height is dropped and the ground position kept: (1, 2, 3) becomes (1, 0, 3).
  EXPECT_EQ(t.position, Vector3(1.0f, 0.0f, 3.0f));
  EXPECT_FLOAT_EQ(t.rotation.x, 0.0f);
  EXPECT_FLOAT_EQ(t.rotation.z, 0.0f);
  EXPECT_NEAR(t.rotation.Length(), 1.0f, 1e-6f);
  EXPECT_GT(t.rotation.y, 0.1f);  // the heading survives
}

TEST_F(ActorTest, LookupsAndChains) {
  EXPECT_NE(rider->FindNodeByName("Head"), nullptr);
  EXPECT_EQ(rider->FindNodeByName("head"), nullptr);
  EXPECT_EQ(rider->FindNodeByNameNoCase("head"), rider->FindNodeByName("Head"));
  MCore::Array<uint32_t> chain;
  rider->CollectParentChain(static_cast<uint32_t>(Index("Body")), chain);
  EXPECT_EQ(chain.GetLength(), 1u);
  // The same array is passed again on purpose. A length of 7 instead of 8 shows that the earlier
  // chain is cleared first. A chain starts with the node itself and ends at its root.
  rider->CollectParentChain(static_cast<uint32_t>(Index("L_Hand")), chain);
  const char* expected[] = {"L_Hand", "L_Forearm", "L_UpperArm", "L_Clavicle", "Chest", "Spine", "Pelvis"};
  ASSERT_EQ(chain.GetLength(), 7u);
  for (uint32_t i = 0; i < 7; ++i) {
    EXPECT_STREQ(rider->GetNode(chain[i])->GetName(), expected[i]);
  }
  rider->GetNode(static_cast<uint32_t>(Index("Chest")))->SetSkeletalLODMask(1u);  // only level 0
  // Chest is switched off at level 1, so the search upwards from Neck passes over it and stops at
  // Spine.
  EXPECT_EQ(rider->FindEnabledParent(1, static_cast<uint32_t>(Index("Neck"))), Index("Spine"));
  // The 16 are the eight limb bones on each side. Together with the other 4 they make up all the
  // nodes apart from the three roots, 23 - 3 = 20.
  EXPECT_EQ(rider->GetNode(static_cast<uint32_t>(Index("Pelvis")))->CountDescendants(), 4u + 16u);
  rider->AutoSetMotionExtractionNode();
  EXPECT_EQ(rider->GetMotionExtractionNodeIndex(), Index("Pelvis"));
  // With no nodes to choose from, the extraction node stays at -1 and its chain is empty.
  Actor empty("Empty");
  empty.AutoSetMotionExtractionNode();
  EXPECT_EQ(empty.GetMotionExtractionNodeIndex(), -1);
  EXPECT_EQ(empty.GetMotionExtractionChain().GetLength(), 0u);
}

TEST_F(ActorTest, LeftAndRightNamesMatchAsEightPairs) {
  kit.messages.clear();
  rider->MatchNodeMotionSources("L_", "R_");
  const uint16_t* sources = rider->GetNodeMotionSources();
  ASSERT_NE(sources, nullptr);
  for (const std::string& bone : AnimKitSamples::LimbBoneNames()) {
    const int32_t l = Index(("L_" + bone).c_str());
    const int32_t r = Index(("R_" + bone).c_str());
    EXPECT_EQ(sources[l], r) << bone;
    EXPECT_EQ(sources[r], l) << bone;
  }
  // A node without a counterpart is its own source. Of the 23 entries, 16 therefore differ from
  // their index and 7 do not.
  uint32_t mapped = 0;
  for (uint32_t i = 0; i < rider->GetNumNodes(); ++i) {
    mapped += sources[i] != i ? 1 : 0;
  }
  EXPECT_EQ(mapped, 16u);
  EXPECT_EQ(kit.Count("L_Hand <---> R_Hand"), 1u);
  EXPECT_EQ(kit.Count("R_Hand <---> L_Hand"), 1u);
}

// Each case replaces the first string by the second in the name and looks for a node called that.
// "R_Hand" contains no "L_", so it finds nothing one way; with both ways allowed, the swapped
// replacement of "R_" by "L_" gives "L_Hand".
TEST_F(ActorTest, BestMatchReplacesOneOccurrenceAndTriesBothWays) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    bool bothWays;
    const char* expected;  // null: no match
  };
  const Case cases[] = {
      {"L_Hand", "L_", "R_", false, "R_Hand"},
      {"R_Hand", "L_", "R_", false, nullptr},
      {"R_Hand", "L_", "R_", true, "L_Hand"},
      {"Spine", "L_", "R_", true, nullptr},
      {"Head", "Head", "Head", false, "Head"},  // a node can match itself
  };
  for (const Case& c : cases) {
    const uint16_t m = rider->FindBestMatchingMotionSource(c.name, c.a, c.b, c.bothWays);
    if (c.expected) {
      EXPECT_EQ(m, Index(c.expected)) << c.name;
    } else {
      EXPECT_EQ(m, 0xFFFF) << c.name;
    }
  }
}

TEST_F(ActorTest, MirrorCheckPassesTheSampleRiderAndWarnsForAMovedHand) {
  rider->MatchNodeMotionSources("L_", "R_");
  // Both results start out true, so the two false values expected below can only come from the
  // call writing them.
  bool problems = true;
  bool solid = true;
  kit.messages.clear();
  rider->CheckMirrorCompatibility(Vector3(1, 0, 0), problems, solid);
  EXPECT_FALSE(problems);
  EXPECT_FALSE(solid);
  EXPECT_EQ(kit.messages.size(), 0u);

  const uint32_t hand = static_cast<uint32_t>(Index("R_Hand"));
  Transform moved = rider->GetBindPose()[hand];
  // Mirroring across x leaves y as it is, so raising one hand by 0.01 breaks the match in height.
  // Each hand is compared with its partner, which gives one message for either side. The rotations
  // are untouched and must not be reported.
  moved.position.y += 0.01f;
  rider->SetBindTransform(hand, moved);
  rider->CheckMirrorCompatibility(Vector3(1, 0, 0), problems, solid);
  EXPECT_TRUE(problems);
  EXPECT_FALSE(solid);
  EXPECT_EQ(kit.Count("Node 'R_Hand' does not have the mirrored translation of 'L_Hand', on bind pose."), 1u);
  EXPECT_EQ(kit.Count("Node 'L_Hand' does not have the mirrored translation of 'R_Hand', on bind pose."), 1u);
  EXPECT_EQ(kit.CountContaining("rotation"), 0u);

  // Excluded nodes are not checked; a centre node off the plane is.
  rider->GetNode(hand)->SetFlags(rider->GetNode(hand)->GetFlags() | Node::FLAG_EXCLUDE_FROM_MIRRORING);
  rider->GetNode(static_cast<uint32_t>(Index("L_Hand")))->SetFlags(Node::FLAG_EXCLUDE_FROM_MIRRORING);
  const uint32_t head = static_cast<uint32_t>(Index("Head"));
  // Head has no partner and must mirror onto itself. An offset of 0.1 in x takes it off the plane,
  // and a turn about y changes its sign when mirrored in x, so translation and rotation each bring
  // one message.
  rider->SetBindTransform(head, Transform(Vector3(0.1f, 0.1f, 0.0f), Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.3f)));
  kit.messages.clear();
  rider->CheckMirrorCompatibility(Vector3(1, 0, 0), problems, solid);
  EXPECT_EQ(kit.messages.size(), 2u);
  EXPECT_EQ(kit.Count("Center node 'Head' does not have a mirror-compatible translation on bind pose for motion mirroring."), 1u);
  EXPECT_EQ(kit.Count("Center node 'Head' does not have a mirror-compatible rotation on bind pose for motion mirroring."), 1u);
}

TEST_F(ActorTest, DataSlotsAreNumberedAcrossNodesAndFoundByName) {
  Node* head = rider->FindNodeByName("Head");
  Node* hand = rider->FindNodeByName("L_Hand");
  hand->AddEntry("grip", 1, 2);
  head->AddEntry("look", 3, 4);
  head->AddEntry("blink", 5, 6);
  // Numbers run on from node to node in node order, whatever the order in which entries were
  // added. The hand's entry was added first but gets 2, after the two on Head.
  rider->AssignDataSlotNumbers();
  EXPECT_EQ(rider->CalcNumDataSlots(), 3u);
  EXPECT_EQ(head->GetEntry(0).number, 0);  // Head comes before the limbs
  EXPECT_EQ(head->GetEntry(1).number, 1);
  EXPECT_EQ(hand->GetEntry(0).number, 2);
  EXPECT_EQ(rider->GetDataSlotCounts()[head->GetNodeIndex()], 2u);
  uint16_t node = 0;
  uint16_t slot = 0;
  EXPECT_TRUE(rider->FindDataSlot(head->GetNameId(), MCore::GenerateStringId("blink"), node, slot));
  EXPECT_EQ(node, head->GetNodeIndex());
  EXPECT_EQ(slot, 1);
  // The entry exists on Head but not on the hand. A failed search overwrites both results, so
  // nothing from the successful call above remains.
  EXPECT_FALSE(rider->FindDataSlot(hand->GetNameId(), MCore::GenerateStringId("blink"), node, slot));
  EXPECT_EQ(node, 0xFFFF);
  EXPECT_EQ(slot, 0xFFFF);
}

// When the entries no longer fit, the capacity becomes the needed count plus one. The first entry
// makes it 2, the second fits, and the third makes it 4. Reserving fewer places never shrinks it
// here, while clearing gives the storage up.
TEST_F(ActorTest, NodeEntriesGrowWithOneSparePlace) {
  Node node("Probe", nullptr);
  for (int i = 0; i < 3; ++i) {
    node.AddEntry("e", 0, 0);
  }
  EXPECT_EQ(node.GetNumEntries(), 3u);
  EXPECT_EQ(node.GetEntriesCapacity(), 4u);
  node.ReserveEntries(2);
  EXPECT_EQ(node.GetEntriesCapacity(), 4u);
  node.ClearEntries();
  EXPECT_EQ(node.GetEntriesCapacity(), 0u);
  node.AddEntry("e", 0, 0);
  EXPECT_EQ(node.GetEntriesCapacity(), 2u);
  node.SetName(nullptr);
  EXPECT_EQ(node.GetNameId(), -1);
  EXPECT_STREQ(node.GetName(), "");
}

TEST_F(ActorTest, NodeClassesAreCountedAndGroupsAreCloned) {
  rider->CountNodeClasses();
  EXPECT_EQ(rider->GetNumNodeClassNodes(true), 23u);
  EXPECT_EQ(rider->GetNumNodeClassNodes(false), 0u);
  AnimKit::NodeGroup* group = new AnimKit::NodeGroup("LeftArm", false);
  group->AddNode(static_cast<uint16_t>(Index("L_Forearm")));
  group->AddNode(static_cast<uint16_t>(Index("L_Hand")));
  rider->AddNodeGroup(group);
  Actor* clone = rider->Clone(Actor::CLONE_ALL);
  ASSERT_EQ(clone->GetNumNodeGroups(), 1u);
  // The clone must have a group object of its own, with the same two nodes and the same disabled
  // default, because each actor is deleted separately.
  EXPECT_NE(clone->GetNodeGroup(0), group);
  EXPECT_EQ(clone->GetNodeGroup(0)->GetNumNodes(), 2u);
  EXPECT_FALSE(clone->GetNodeGroup(0)->GetIsEnabledOnDefault());
  delete clone;
}

// Counts living objects so that the test can tell when the last holder lets go. It is passed by
// pointer only: an implicit copy would lower the count on destruction without having raised it.
struct FakeMesh {
  static int alive;
  FakeMesh() { ++alive; }
  ~FakeMesh() { --alive; }
};
int FakeMesh::alive = 0;

TEST_F(ActorTest, CloneCopiesTheSkeletonAndSharesMeshesAsADependency) {
  rider->FindNodeByName("Body")->GetLOD(0).mesh.Set(new FakeMesh());
  rider->MatchNodeMotionSources("L_", "R_");
  rider->GetAttributeSet().SetBoolAttribute("littleEndian", true);
  // Meshes are not among the parts asked for, so the clone shares them, which shows as a reference
  // count of 2, and it lists the rider as the actor it depends on for them.
  Actor* clone = rider->Clone(Actor::CLONE_MATERIALS);
  EXPECT_NE(clone->GetID(), rider->GetID());
  EXPECT_STREQ(clone->GetName(), rider->GetName());
  EXPECT_STREQ(clone->GetFileName(), "SampleRider.actor");
  ASSERT_EQ(clone->GetNumNodes(), rider->GetNumNodes());
  for (uint32_t i = 0; i < rider->GetNumNodes(); ++i) {
    EXPECT_NE(clone->GetNode(i), rider->GetNode(i));
    EXPECT_EQ(clone->GetNode(i)->GetNameId(), rider->GetNode(i)->GetNameId());
    EXPECT_EQ(clone->GetNode(i)->GetActor(), clone);
    EXPECT_EQ(clone->GetBindPose()[i].position, rider->GetBindPose()[i].position);
  }
  EXPECT_NE(clone->GetBindPose(), rider->GetBindPose());
  EXPECT_EQ(clone->GetTrajectoryNodeIndex(), rider->GetTrajectoryNodeIndex());
  EXPECT_EQ(clone->GetNodeMotionSources()[10], rider->GetNodeMotionSources()[10]);
  EXPECT_TRUE(clone->GetAttributeSet().GetBoolAttribute("littleEndian", false));
  ASSERT_EQ(clone->GetNumDependencies(), 1u);
  EXPECT_EQ(clone->GetDependency(0).actor, rider);
  EXPECT_EQ(clone->GetDependency(0).type, Actor::DEPENDENCY_MESHES);
  EXPECT_EQ(clone->FindNodeByName("Body")->GetLOD(0).mesh.GetRefCount(), 2u);
  // The original goes first to show that the mesh outlives it. The pointer is then cleared for
  // TearDown.
  delete rider;
  rider = nullptr;
  EXPECT_EQ(FakeMesh::alive, 1);  // the clone keeps the shared mesh
  delete clone;
  EXPECT_EQ(FakeMesh::alive, 0);
}

TEST_F(ActorTest, RetargetMapFindsSourceNodesAndInstancesGetTheDeltas) {
  Actor* source = AnimKitSamples::BuildSampleRider();
  const uint32_t srcHead = static_cast<uint32_t>(source->FindNodeIndexByName("Head"));
  Transform raised = source->GetBindPose()[srcHead];
  raised.position.y += 0.5f;
  source->SetBindTransform(srcHead, raised);
  AnimKit::NodeMap* map = new AnimKit::NodeMap();
  map->AddEntry("Head", "Head");
  // Both kinds of miss end up as 0xFFFF: an entry whose source name does not exist, as here, and a
  // node with no entry at all, such as Spine.
  map->AddEntry("L_Hand", "NoSuchBone");
  map->SetSourceActor(source, true);
  rider->SetRetargetNodeMap(map);
  const uint16_t* table = rider->GetRetargetNodeMap();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[Index("Head")], srcHead);
  EXPECT_EQ(table[Index("L_Hand")], 0xFFFF);
  EXPECT_EQ(table[Index("Spine")], 0xFFFF);
  EXPECT_EQ(rider->GetRetargetSourceActor(), source);

  // The map is in place before the instance is created, since the deltas are read from the new
  // instance without any further step.
  AnimKit::GetActorManager()->RegisterActor(rider, 0);
  kit.messages.clear();
  AnimKit::ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(rider, 31, true);
  const Transform& delta = instance->GetTransformData().GetRetargetDeltas()[Index("Head")];
  // This head sits 0.5 lower than the source's, along the neck's global up (turned 0.05 about x).
  EXPECT_NEAR(delta.position.y, -0.5f * std::cos(0.05f), 1e-5f);
  EXPECT_NEAR(delta.position.Length(), 0.5f, 1e-5f);
  // A quaternion and its negative stand for the same rotation, so w may be 1 or -1 when there is
  // no turn.
  EXPECT_NEAR(std::fabs(delta.rotation.w), 1.0f, 1e-6f);
  EXPECT_EQ(instance->GetTransformData().GetRetargetDeltas()[Index("Spine")].position, Vector3());
  EXPECT_EQ(kit.Count("Cur Node = 'Head'"), 1u);
  EXPECT_EQ(kit.Count("//////////////////////////////////////"), 1u);
  delete instance;
  // The rider lets go of the map before the map and its source actor are deleted, so it is not
  // left pointing at either.
  rider->SetRetargetNodeMap(nullptr);
  EXPECT_EQ(rider->GetRetargetNodeMap(), nullptr);
  delete map;  // deletes its source actor
}

}  // namespace

// Actor instances: change thresholds, world-space controllers, enabled nodes, bounds, morph weights
// and attachments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Attachment.h"
#include "animation/actor/MorphSetup.h"
#include "animation/actor/NodeGroup.h"
#include "animation/actor/Pose.h"
#include "animation/actor/WorldSpaceController.h"
#include "animation/kit/AnimKitManager.h"
#include "kiv/core/RowProduct.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::Actor;
using AnimKit::ActorInstance;
using AnimKit::Transform;
using MCore::Matrix;
using MCore::Quaternion;
using MCore::Vector3;

// Test fixture around one sample rider. GoogleTest builds a fresh fixture for each test, so the
// node flags, LOD masks, groups and morph setups that tests change on the rider do not carry over
// to the next test.
class ActorInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rider = AnimKitSamples::BuildSampleRider();
    AnimKit::GetActorManager()->RegisterActor(rider, 0);
  }
  // The instances go before the rider, since they are made from it. A test that deletes an
  // instance itself must first take it out of the list, or this loop would delete it a second
  // time.
  void TearDown() override {
    for (ActorInstance* i : instances) {
      delete i;
    }
    delete rider;
  }
  // The default flags 25 are binary 11001, while the 31 used by the threshold test is 11111, so
  // the two differ in the bits worth 2 and 4. Each instance is kept in the list for TearDown, in
  // creation order.
  ActorInstance* Create(uint32_t flags = 25) {
    instances.push_back(AnimKit::GetActorManager()->CreateInstance(rider, flags, true));
    return instances.back();
  }
  // The lookup result is narrowed without a check, so the name has to exist in the sample rider.
  uint16_t Index(const char* name) const { return static_cast<uint16_t>(rider->FindNodeIndexByName(name)); }

  // Built before SetUp runs and destroyed after TearDown, so it spans the use of the actor manager
  // in both. It also collects the logged messages that the bounds test counts.
  AnimKitSamples::KitScope kit;
  Actor* rider = nullptr;
  std::vector<ActorInstance*> instances;
};

// Writes the same node with small position and rotation changes under both flag sets, and reads
// back the value and the change flag to see whether the write was kept.
TEST_F(ActorInstanceTest, SmallChangesAreIgnoredOnlyWhenTheInstanceOwnsItsLocalArrays) {
  struct Case {
    uint32_t flags;
    float move;
    bool stored;
  };
  // With flags 31 the cut-off lies between a move of 0.002 and one of 0.004. With flags 25 there
  // is no cut-off: even a move of 0 counts as a write.
  const Case cases[] = {{31, 0.002f, false}, {31, 0.004f, true}, {25, 0.002f, true}, {25, 0.0f, true}};
  const uint16_t neck = Index("Neck");
  for (const Case& c : cases) {
    ActorInstance* instance = Create(c.flags);
    const Vector3 before = instance->GetLocalTransform(neck).position;
    instance->SetLocalPosition(neck, before + Vector3(c.move, 0.0f, 0.0f));
    // A stored move of 0 cannot be seen in the position, so the second operand makes this check
    // pass for it, and the change flag below is what proves that write.
    EXPECT_EQ(instance->GetLocalTransform(neck).position.x != before.x || c.move == 0.0f, c.stored);
    // Bit 0 of the node's change flag must go with the stored value. For the ignored move it has
    // to be clear, so creating the instance must not leave it set either.
    EXPECT_EQ((instance->GetTransformData().GetChangeFlags()[neck] & 1u) != 0, c.stored) << c.flags << " " << c.move;
  }
  ActorInstance* owner = Create(31);
  const Quaternion q = owner->GetLocalTransform(neck).rotation;
  // A change of 0.000005 in one component is dropped and leaves the old rotation exactly, so the
  // second write is still measured from q. Its change of 0.0001 is large enough to be stored.
  owner->SetLocalRotation(neck, Quaternion(q.x + 0.000005f, q.y, q.z, q.w));
  EXPECT_EQ(owner->GetLocalTransform(neck).rotation, q);
  owner->SetLocalRotation(neck, Quaternion(q.x + 0.0001f, q.y, q.z, q.w));
  EXPECT_NE(owner->GetLocalTransform(neck).rotation, q);
  owner->UpdateTransformations(0.0f, true);
  EXPECT_EQ(owner->GetTransformData().GetChangeFlags()[neck], 0u);  // cleared by the update
}

TEST_F(ActorInstanceTest, GlobalMatricesFollowTheHierarchyAndThePlacement) {
  ActorInstance* instance = Create();
  instance->SetLocalPosition(Vector3(10.0f, 0.0f, 0.0f));
  instance->SetLocalRotation(Quaternion::FromAxisAngle(Vector3(0, 1, 0), 1.0f));
  instance->UpdateTransformations(0.0f, true);
  const uint16_t hand = Index("L_Hand");
  MCore::Array<uint32_t> chain;
  rider->CollectParentChain(hand, chain);
  Transform world;
  world.position = Vector3(10.0f, 0.0f, 0.0f);
  world.rotation = Quaternion::FromAxisAngle(Vector3(0, 1, 0), 1.0f);
  // The parent chain is accumulated as transforms, without the matrices under test, which gives a
  // second route to the hand's position.
  const Transform local = instance->GetTransformData().AccumulateChain(chain, true);
  Transform expected;
  // Transforms are composed here from the parent's side, world first and local as the argument.
  // Matrices in these tests go the other way round, local times parent, so the operands must not
  // be swapped when moving between the two forms.
  world.MultiplyInto(local, expected);
  const Vector3 p = instance->GetGlobalMatrix(hand).GetTranslation();
  EXPECT_NEAR(p.x, expected.position.x, 1e-4f);
  EXPECT_NEAR(p.y, expected.position.y, 1e-4f);
  EXPECT_NEAR(p.z, expected.position.z, 1e-4f);
  // The inverse bind matrix has to undo the hand's global matrix in the bind pose. A new instance
  // supplies that matrix, because this one has been moved and turned; it is read with no explicit
  // update, so creation must already have made the matrices.
  const Matrix inverseBind = instance->GetTransformData().GetInvBindPoseMatrices()[hand];
  EXPECT_TRUE(inverseBind.IsNear(Create()->GetGlobalMatrix(hand).Inversed(), 1e-5f));
}

// The one-walk update gives the very matrices of the local walk followed by the global walk, for
// turned nodes and a moved placement both made after the last update.
TEST_F(ActorInstanceTest, OneWalkMakesTheMatricesOfTheLocalThenGlobalWalks) {
  ActorInstance* walked = Create();
  ActorInstance* twice = Create();
  // The axis is normalized first, since it is not of unit length as written. A turn about a
  // slanted axis fills the rotation matrix, so a mix-up of rows or signs would show.
  const Quaternion turn = Quaternion::FromAxisAngle(Vector3(0.3f, 0.9f, 0.1f).Normalized(), 0.6f);
  for (ActorInstance* instance : {walked, twice}) {
    instance->SetLocalPosition(Vector3(2.0f, 0.5f, -1.0f));
    instance->SetLocalRotation(Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.8f));
    for (const char* name : {"Pelvis", "L_Calf", "Neck"}) {
      Transform t = instance->GetLocalTransform(Index(name));
      t.rotation = t.rotation * turn;
      instance->SetLocalTransform(Index(name), t);
    }
  }
  walked->UpdateLocalAndGlobalMatrices();
  // The global walk multiplies the local matrices, so the local walk has to come first. Swapped,
  // the turned nodes would still be read from their old local matrices.
  twice->UpdateLocalMatrices();
  twice->UpdateGlobalMatrices();
  // A tolerance of 0 demands equal elements, not merely close ones, here and in the loop below.
  EXPECT_TRUE(walked->GetWorldMatrix().IsNear(twice->GetWorldMatrix(), 0.0f));
  // Guards against an empty success: if neither path picked up the edits, the two instances would
  // still agree, so the toe must also differ from that of an unedited instance.
  EXPECT_FALSE(walked->GetGlobalMatrix(Index("L_Toe")).IsNear(Create()->GetGlobalMatrix(Index("L_Toe")), 1e-3f));
  for (uint32_t n = 0; n < rider->GetNumNodes(); ++n) {
    EXPECT_TRUE(walked->GetTransformData().GetLocalMatrices()[n].IsNear(twice->GetTransformData().GetLocalMatrices()[n], 0.0f)) << n;
    EXPECT_TRUE(walked->GetGlobalMatrix(n).IsNear(twice->GetGlobalMatrix(n), 0.0f)) << n;
  }
}

// A node's local matrix is the engine's quaternion matrix with the position below it, and its global
// matrix the engine's product of that with the parent's global matrix, bit for bit: in the walk over
// the whole instance and in a chain, for odd rotations (negative zeros, no length, not unit, tiny,
// overflowing) and positions. A NaN may stand where the product gives a NaN of another sign.
TEST_F(ActorInstanceTest, EachNodesMatricesAreTheEnginesQuaternionMatrixAndProduct) {
  // Compares the bits of the 16 elements. A plain == would accept 0.0 for -0.0 and reject a NaN
  // against itself; memcmp tells the zeros apart, and the isnan test lets any two NaNs match.
  const auto same = [](const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 16; ++i) {
      const float x = a.m[i / 4][i % 4];
      const float y = b.m[i / 4][i % 4];
      if (!(std::isnan(x) && std::isnan(y)) && std::memcmp(&x, &y, sizeof x) != 0) {
        return false;
      }
    }
    return true;
  };
  // Seven rotations and three positions share no common factor, so 21 successive nodes meet each
  // pairing once. Node 8, for example, takes rotation 8 % 7 = 1, the one with no length, and
  // position 8 % 3 = 2, the one with the tiny and the huge component.
  const Quaternion rotations[] = {Quaternion(-0.0f, 0.0f, -0.0f, 1.0f), Quaternion(0.0f, 0.0f, 0.0f, 0.0f),
                                  Quaternion(0.2f, -0.9f, 0.3f, 1.4f), Quaternion(1e-25f, -0.0f, 2e-24f, -1.0f),
                                  Quaternion(-0.0f, -0.0f, -0.0f, -0.0f), Quaternion(0.5f, 0.5f, -0.5f, 0.5f),
                                  Quaternion(3e38f, 0.0f, 0.0f, 1e-3f)};
  const Vector3 positions[] = {Vector3(-0.0f, 0.0f, -0.0f), Vector3(0.25f, -1.0f, 3.0f), Vector3(1e-40f, -2e30f, 0.5f)};
  ActorInstance* instance = Create();
  instance->SetLocalPosition(Vector3(2.0f, -0.5f, 1.0f));
  instance->SetLocalRotation(Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.8f));
  AnimKit::Pose pose;
  pose.InitFromActorInstance(instance);
  for (uint32_t n = 0; n < rider->GetNumNodes(); ++n) {
    const Transform t(positions[n % std::size(positions)], rotations[n % std::size(rotations)]);
    instance->SetLocalTransform(n, t);
    // The pose gets the same transform as the instance, so one set of expected matrices serves
    // both the instance walk and the chain made from the pose.
    pose.GetTransform(n) = t;
  }
  instance->UpdateLocalAndGlobalMatrices();
  const Matrix world = instance->GetWorldMatrix();
  std::vector<Matrix> wantLocal(rider->GetNumNodes());
  std::vector<Matrix> wantGlobal(rider->GetNumNodes());
  // Enabled nodes are listed parents first, so the expected global matrix of the parent is already
  // filled in when a child multiplies by it.
  for (uint16_t n : instance->GetEnabledNodes()) {
    const Transform& t = pose.GetTransform(n);
    KIV::QuaternionToMatrix(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w, wantLocal[n]);
    wantLocal[n].SetTranslation(t.position);
    const int32_t parent = rider->GetNode(n)->GetParentIndex();
    // The node's local matrix is the left factor and the parent's global matrix the right one. A
    // root has parent index -1 and takes the instance's world matrix instead.
    KIV::RowProduct4x4(&wantLocal[n].m[0][0], parent < 0 ? &world.m[0][0] : &wantGlobal[static_cast<uint32_t>(parent)].m[0][0],
                       &wantGlobal[n].m[0][0]);
    EXPECT_TRUE(same(instance->GetTransformData().GetLocalMatrices()[n], wantLocal[n])) << n;
    EXPECT_TRUE(same(instance->GetGlobalMatrix(n), wantGlobal[n])) << n;
  }
  MCore::Array<uint32_t> chain;
  rider->CollectParentChain(Index("L_Hand"), chain);
  MCore::Array<Matrix> locals, globals;
  // The outputs are indexed by node number, not by place in the chain. The false leaves motion
  // extraction out, so the pose is read as it stands.
  instance->UpdateGlobalMatricesForNodes(pose, locals, globals, chain, false);
  for (uint32_t n : chain) {
    EXPECT_TRUE(same(locals[n], wantLocal[n])) << n;
    EXPECT_TRUE(same(globals[n], wantGlobal[n])) << n;
  }
}

// A chain made with motion extraction moves the extraction node's motion onto the trajectory node:
// each of its matrices is the one the whole pose gives with that motion moved by hand, and a chain
// made without it reads the pose as it is.
TEST_F(ActorInstanceTest, AChainFoldsTheExtractionMotionOntoTheTrajectoryNode) {
  // Both node indices are set on the rider before the instance is made and the pose is taken.
  rider->SetTrajectoryNodeIndex(Index("Body"), false);
  rider->SetMotionExtractionNodeIndex(Index("Pelvis"), false, true);
  ActorInstance* instance = Create();
  instance->SetLocalPosition(Vector3(1.0f, 0.0f, 2.0f));
  AnimKit::Pose pose;
  pose.InitFromActorInstance(instance);
  const Quaternion turn = Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.5f);
  // Body and Pelvis get the same turn and shift, so the motion to be folded is not zero in
  // rotation or position. Spine is changed as well, to show that a node outside the pair keeps its
  // pose.
  for (const char* name : {"Body", "Pelvis", "Spine"}) {
    Transform& t = pose.GetTransform(Index(name));
    t.rotation = t.rotation * turn;
    t.position += Vector3(0.1f, 0.2f, -0.3f);
  }
  const Transform* bind = instance->GetTransformData().GetBindTransforms();
  const Transform body = pose.GetTransform(Index("Body"));
  const Transform pelvis = pose.GetTransform(Index("Pelvis"));
  AnimKit::Pose folded = pose;
  // The pelvis loses the body's rotation through the conjugate and gets its own bind rotation
  // before its posed one. Quaternion products do not commute, so the order of the three factors
  // matters.
  folded.GetTransform(Index("Pelvis")).rotation = body.rotation.Conjugate() * bind[Index("Pelvis")].rotation * pelvis.rotation;
  // The offset from body to pelvis is kept and set on the body's bind position. Both were shifted
  // by (0.1, 0.2, -0.3), so that shift cancels out of the difference.
  folded.GetTransform(Index("Pelvis")).position = bind[Index("Body")].position + (pelvis.position - body.position);
  // The trajectory node ends in its bind transform, whatever the pose held for it.
  folded.GetTransform(Index("Body")) = bind[Index("Body")];
  // The hand's chain holds the extraction node; the trajectory node is a root of its own.
  for (const char* end : {"L_Hand", "Body"}) {
    MCore::Array<uint32_t> chain;
    rider->CollectParentChain(Index(end), chain);
    for (bool fold : {true, false}) {
      MCore::Array<Matrix> locals, globals, wantLocals, wantGlobals;
      // Called with the unfolded pose in both rounds; the fold flag alone decides whether the
      // motion is moved. The expected side is a full walk over the pose that was folded by hand.
      instance->UpdateGlobalMatricesForNodes(pose, locals, globals, chain, fold);
      instance->CalcGlobalMatrices(fold ? folded : pose, wantLocals, wantGlobals);
      for (uint32_t n : chain) {
        EXPECT_TRUE(globals[n].IsNear(wantGlobals[n], 0.0f)) << end << " " << fold << " " << n;
        // The single-node queries must give what the chain gives, so a caller may ask for one
        // transform or position without making the chain's matrices.
        EXPECT_TRUE(instance->GetChainTransform(pose, n, fold).ToMatrix().IsNear(wantLocals[n], 0.0f)) << end << " " << fold << " " << n;
        const Vector3 at = instance->GetChainPosition(pose, n, fold);
        const Vector3 want = (fold ? folded : pose).GetTransform(n).position;
        EXPECT_TRUE(at.x == want.x && at.y == want.y && at.z == want.z) << end << " " << fold << " " << n;
      }
    }
  }
}

// Turns one node by 90 degrees about z in the buffer.
class TurnController : public AnimKit::WorldSpaceController {
 public:
  // The base part is built before this body runs, so its per-node bytes can be indexed here. One
  // byte is set, for the single node that Update writes.
  TurnController(ActorInstance* instance, uint16_t node) : WorldSpaceController(instance), m_node(node) {
    m_nodeBytes[node] = 1;
  }
  uint32_t GetType() const override { return 0x7E57; }
  const char* GetTypeString() const override { return "TurnController"; }
  // The copy works on the given instance and the same node, but starts with no moveTo and with its
  // counters at zero.
  AnimKit::WorldSpaceController* Clone(ActorInstance* instance) override { return new TurnController(instance, m_node); }
  // Sets the node's rotation to 90 degrees outright, keeping its local position and scale, and
  // hangs it on its parent's matrix in the buffer, or on the world matrix for a root. Matrices of
  // nodes below it in the buffer are not recomputed.
  void Update(AnimKit::NodeMatrixBuffer& buffer, float) override {
    const int32_t parent = m_actorInstance->GetActor()->GetNode(m_node)->GetParentIndex();
    Transform local = m_actorInstance->GetLocalTransform(m_node);
    local.rotation = Quaternion::FromAxisAngle(Vector3(0, 0, 1), 1.5707963f);
    buffer.GetMatrix(m_node) = local.ToMatrix() * (parent < 0 ? m_actorInstance->GetWorldMatrix()
                                                               : buffer.GetMatrix(static_cast<uint32_t>(parent)));
    // Remembered before the placement can move, so target always hangs on the placement the update
    // began with. The blending tests count on that.
    target = buffer.GetMatrix(m_node);
    if (moveTo) {
      m_actorInstance->SetLocalPosition(*moveTo);  // as a ragdoll places its instance on its pelvis
    }
  }
  void OnWeightOne() override { ++ones; }
  void OnWeightZero() override { ++zeros; }
  uint16_t m_node;
  // Borrowed, not owned: the vector must outlive the updates that read it. Null leaves the
  // placement alone.
  const Vector3* moveTo = nullptr;
  Matrix target;
  int ones = 0;
  int zeros = 0;
};

// The placement matrix follows every write of the placement: read straight after each write it is
// the new placement, and so is the world matrix after the next update, also when nothing read the
// placement matrix between the writes and the update.
TEST_F(ActorInstanceTest, ThePlacementMatrixFollowsEachChangeOfPositionRotationAndScale) {
  ActorInstance* instance = Create();
  // Updating once first means that the steps start from matrices already made, so one that was
  // kept by mistake would show up as stale.
  instance->UpdateTransformations(0.0f, true);
  const Quaternion turn = Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.7f);
  struct Step {
    const char* what;
    Vector3 position, scale;
    Quaternion rotation;
    bool readEachWrite;  // the placement matrix read after each write, before the update
  };
  // The position, rotation and scale steps each change one part against the step before, so a part
  // whose write goes unnoticed fails under its own name. The unchanged step writes equal values
  // again.
  const Step steps[] = {{"first", {1.0f, 2.0f, 3.0f}, {1.0f, 1.0f, 1.0f}, Quaternion(), true},
                        {"position", {4.0f, 2.0f, 3.0f}, {1.0f, 1.0f, 1.0f}, Quaternion(), false},
                        {"rotation", {4.0f, 2.0f, 3.0f}, {1.0f, 1.0f, 1.0f}, turn, false},
                        {"scale", {4.0f, 2.0f, 3.0f}, {2.0f, 1.0f, 1.0f}, turn, false},
                        {"unchanged", {4.0f, 2.0f, 3.0f}, {2.0f, 1.0f, 1.0f}, turn, true},
                        {"each part read", {3.0f, -1.0f, 2.0f}, {1.0f, 2.0f, 1.0f}, Quaternion::FromAxisAngle(Vector3(1, 0, 0), 0.4f), true},
                        {"back", {1.0f, 2.0f, 3.0f}, {1.0f, 1.0f, 1.0f}, Quaternion(), false}};
  // The expected matrix is built from the instance's getters and not from the step, because
  // between writes the parts are mixed. After the position write of "each part read", for
  // instance, the rotation is still turn and the scale still (2, 1, 1).
  auto expectPlaced = [&](const char* what, const char* part) {
    const Matrix want = Matrix::FromScaleRotTrans(instance->GetLocalScale(), instance->GetLocalRotation(), instance->GetLocalPosition());
    EXPECT_TRUE(instance->GetLocalWorldMatrix().IsNear(want, 0.0f)) << what << ", after the " << part;
  };
  for (const Step& step : steps) {
    instance->SetLocalPosition(step.position);
    if (step.readEachWrite) expectPlaced(step.what, "position");
    instance->SetLocalRotation(step.rotation);
    if (step.readEachWrite) expectPlaced(step.what, "rotation");
    instance->SetLocalScale(step.scale);
    if (step.readEachWrite) expectPlaced(step.what, "scale");
    instance->UpdateTransformations(0.0f, true);
    const Matrix want = Matrix::FromScaleRotTrans(step.scale, step.rotation, step.position);
    EXPECT_TRUE(instance->GetWorldMatrix().IsNear(want, 0.0f)) << step.what << ", after the update";
  }
  // The extracted motion moves the placement itself, without a setter.
  rider->SetTrajectoryNodeIndex(Index("Body"), false);
  rider->SetMotionExtractionNodeIndex(Index("Pelvis"), false, true);
  Transform delta;
  delta.position = Vector3(0.5f, 0.0f, 0.0f);
  delta.rotation = turn;
  instance->ApplyMotionExtractionDelta(delta);
  instance->UpdateTransformations(0.0f, true);
  // The last step left the position at x = 1 with no rotation, so the delta of 0.5 arrives
  // unturned and gives 1.5.
  EXPECT_FLOAT_EQ(instance->GetLocalPosition().x, 1.5f);
  const Matrix moved = Matrix::FromScaleRotTrans(instance->GetLocalScale(), instance->GetLocalRotation(), instance->GetLocalPosition());
  EXPECT_TRUE(instance->GetWorldMatrix().IsNear(moved, 0.0f));
  EXPECT_TRUE(instance->GetLocalWorldMatrix().IsNear(moved, 0.0f));
}

// The placement times the parent's world matrix is kept between the chains and walks that read it:
// a chain's top node and the instance's world matrix follow every change of the placement and of
// the parent's world matrix, set by hand, by a parent's update or by detaching.
TEST_F(ActorInstanceTest, TheKeptWorldMatrixFollowsThePlacementAndTheParent) {
  ActorInstance* parent = Create();
  ActorInstance* instance = Create();
  const uint16_t body = Index("Body");
  MCore::Array<uint32_t> chain;
  // Body is a root, so a chain of this one node hangs directly on the world matrix and shows it
  // with nothing in between.
  chain.Add(body);
  AnimKit::Pose pose;
  pose.InitFromActorInstance(instance);
  // The chain is made before the update on purpose. It has to find the new world matrix by itself;
  // after an update it would read one that had just been refreshed.
  auto expectHungOn = [&](const Matrix& parentWorld, const char* what) {
    const Matrix world = Matrix::FromScaleRotTrans(instance->GetLocalScale(), instance->GetLocalRotation(),
                                                   instance->GetLocalPosition()) *
                         parentWorld;
    MCore::Array<Matrix> locals, globals;
    instance->UpdateGlobalMatricesForNodes(pose, locals, globals, chain, false);
    EXPECT_TRUE(globals[body].IsNear(pose.GetTransform(body).ToMatrix() * world, 0.0f)) << what;
    instance->UpdateTransformations(0.0f, true);
    EXPECT_TRUE(instance->GetWorldMatrix().IsNear(world, 0.0f)) << what;
  };
  // A default matrix stands for having no parent: the instance's world matrix is then its
  // placement alone.
  expectHungOn(Matrix(), "first");
  instance->SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
  expectHungOn(Matrix(), "moved");
  const Matrix raised = Matrix::FromQuatTrans(Quaternion::FromAxisAngle(Vector3(0, 0, 1), 0.3f), Vector3(0.0f, 4.0f, 0.0f));
  instance->SetParentWorldMatrix(raised);
  expectHungOn(raised, "parent set");
  parent->AddAttachment(Index("Head"), instance);
  parent->SetLocalPosition(Vector3(-2.0f, 0.0f, 0.0f));
  // The parent's update passes its head matrix on to the attached instance, replacing the parent
  // matrix set by hand above.
  parent->UpdateTransformations(0.0f, true);
  expectHungOn(parent->GetGlobalMatrix(Index("Head")), "attached");
  parent->RemoveAttachment(instance, true);
  // Detaching has to drop the head matrix as well, or the instance would go on hanging where its
  // former parent was.
  expectHungOn(Matrix(), "detached");
}

// A skin attachment taking all its matrices from its parent makes no local matrices of its own, yet
// its world matrix still follows its own placement from one update to the next.
TEST_F(ActorInstanceTest, ASkinAttachmentTakingAllMatricesFollowsItsPlacement) {
  ActorInstance* parent = Create();
  ActorInstance* worn = Create();
  parent->AddSkinAttachment(worn);
  ASSERT_TRUE(worn->IsSkinAttachment());
  worn->GetSelfAttachment()->SetTakesAllMatricesFromParent(true);
  parent->SetLocalPosition(Vector3(0.0f, 5.0f, 0.0f));
  const Quaternion turn = Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.4f);
  // Two placements in turn, since a world matrix made once and then kept would pass with the first
  // and fail with the second.
  for (const Vector3& at : {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 2.0f)}) {
    worn->SetLocalPosition(at);
    worn->SetLocalRotation(turn);
    // The parent goes first, because the worn instance takes its matrices from it.
    parent->UpdateTransformations(0.0f, true);
    worn->UpdateTransformations(0.0f, true);
    const Matrix want = Matrix::FromScaleRotTrans(Vector3(1.0f, 1.0f, 1.0f), turn, at) * parent->GetWorldMatrix();
    EXPECT_TRUE(worn->GetWorldMatrix().IsNear(want, 1e-6f)) << at.x << " " << at.z;
  }
}

// Runs one controller at three weights. Near 0 the buffered result is ignored, near 1 it is copied
// over exactly, and in between it is blended with the animation.
TEST_F(ActorInstanceTest, ControllerWeightsLeaveBlendOrCopyTheBufferedMatrices) {
  const uint16_t hand = Index("L_Hand");
  ActorInstance* plain = Create();
  const Matrix untouched = plain->GetGlobalMatrix(hand);
  const Quaternion bindRotation = rider->GetBindPose()[hand].rotation;
  const Quaternion turned = Quaternion::FromAxisAngle(Vector3(0, 0, 1), 1.5707963f);
  for (float w : {0.0005f, 0.5f, 0.9995f}) {
    ActorInstance* instance = Create();
    TurnController* c = new TurnController(instance, hand);
    instance->AddWorldSpaceController(c);
    // A blend time of 0 makes the weight take effect at once, before the update that reads it.
    c->SetWeight(w, 0.0f);
    instance->UpdateTransformations(0.0f, true);
    const Matrix& result = instance->GetGlobalMatrix(hand);
    if (w < 0.001f) {
      EXPECT_TRUE(result.IsNear(untouched, 0.0f));
    } else if (w > 0.999f) {
      EXPECT_TRUE(result.IsNear(c->target, 0.0f));
    } else {
      const Quaternion half = Quaternion::NLerp(bindRotation, turned, 0.5f);
      // The blended rotation is read from the instance's local transform, so blending must write
      // back there and not just into the global matrix.
      const Quaternion got = instance->GetLocalTransform(hand).rotation;
      // A quaternion and its negative are the same rotation, so the sign of the dot product is
      // dropped; a magnitude of 1 means equal rotations.
      EXPECT_NEAR(std::fabs(got.Dot(half)), 1.0f, 1e-5f);
      EXPECT_FALSE(result.IsNear(untouched, 1e-3f));
      EXPECT_FALSE(result.IsNear(c->target, 1e-3f));
    }
  }
  EXPECT_TRUE(instances.back()->HasWorldSpaceControllerOfType(0x7E57));
  // Looking up a type that no controller has gives -1.
  EXPECT_EQ(instances.back()->FindWorldSpaceControllerIndexByType(1), -1);
}

// A blending controller that moves the placement during its update has the global matrices made
// again: they hang on the placement it left, not on the one the local matrices were made with.
TEST_F(ActorInstanceTest, ABlendingControllerMovingThePlacementMovesTheGlobalMatrices) {
  ActorInstance* instance = Create();
  // The controller turns the hand while the checks read the root, so the root can only change
  // through the placement.
  TurnController* c = new TurnController(instance, Index("L_Hand"));
  const Vector3 moved(3.0f, 0.0f, -2.0f);
  c->moveTo = &moved;
  instance->AddWorldSpaceController(c);
  c->SetWeight(0.5f, 0.0f);
  instance->UpdateTransformations(0.0f, true);
  const uint16_t root = static_cast<uint16_t>(rider->GetRootNodeIndex(0));
  const Matrix want = instance->GetTransformData().GetLocalMatrices()[root] *
                      Matrix::FromScaleRotTrans(Vector3(1.0f, 1.0f, 1.0f), Quaternion(), moved);
  EXPECT_TRUE(instance->GetWorldMatrix().IsNear(Matrix::FromScaleRotTrans(Vector3(1.0f, 1.0f, 1.0f), Quaternion(), moved), 0.0f));
  EXPECT_TRUE(instance->GetGlobalMatrix(root).IsNear(want, 0.0f));
}

// A blended root hangs on the placement once: half way, its position lies midway between the
// animation's on the current placement and the controller's, whether the controller keeps the
// placement or moves it.
TEST_F(ActorInstanceTest, ABlendedRootIsPlacedOnce) {
  const uint16_t pelvis = Index("Pelvis");
  ASSERT_LT(rider->GetNode(pelvis)->GetParentIndex(), 0);
  const Vector3 placed(3.0f, 1.0f, -2.0f);
  const Vector3 moved(-4.0f, 0.5f, 6.0f);
  // The cast gives both entries of the braced list one type; a bare nullptr beside a pointer would
  // not compile here.
  for (const Vector3* moveTo : {static_cast<const Vector3*>(nullptr), &moved}) {
    ActorInstance* instance = Create();
    instance->SetLocalPosition(placed);
    instance->UpdateTransformations(0.0f, true);
    // Read before the controller is added, since a blended update may change the local transform.
    const Vector3 local = instance->GetLocalTransform(pelvis).position;
    TurnController* c = new TurnController(instance, pelvis);
    c->moveTo = moveTo;
    instance->AddWorldSpaceController(c);
    c->SetWeight(0.5f, 0.0f);
    instance->UpdateTransformations(0.0f, true);
    // The placement neither turns nor scales, so adding it to the local position is enough. The
    // target still hangs on placed, so with moveTo the midpoint is local plus ((3, 1, -2) + (-4,
    // 0.5, 6)) / 2, which is local plus (-0.5, 0.75, 2).
    const Vector3 animated = local + (moveTo ? moved : placed);
    const Vector3 want = animated * 0.5f + c->target.GetTranslation() * 0.5f;
    const Vector3 got = instance->GetGlobalMatrix(pelvis).GetTranslation();
    EXPECT_NEAR(got.x, want.x, 1e-4f) << (moveTo != nullptr);
    EXPECT_NEAR(got.y, want.y, 1e-4f) << (moveTo != nullptr);
    EXPECT_NEAR(got.z, want.z, 1e-4f) << (moveTo != nullptr);
  }
}

TEST_F(ActorInstanceTest, ControllerWeightBlendsOverTimeAndReportsTheEnds) {
  ActorInstance* instance = Create();
  TurnController* c = new TurnController(instance, Index("Head"));
  instance->AddWorldSpaceController(c);
  c->SetWeight(1.0f, 0.0f);
  EXPECT_EQ(c->ones, 1);
  c->SetWeight(0.0f, 0.5f);
  // Speed is the weight still to go over the blend time: (0 - 1) / 0.5 = -2 per second.
  EXPECT_FLOAT_EQ(c->GetBlendSpeed(), -2.0f);
  c->UpdateBlend(0.25f);
  EXPECT_FLOAT_EQ(c->GetWeight(), 0.5f);
  EXPECT_EQ(c->zeros, 0);
  // The 0.25 s step brought the weight from 1 to 0.5. This one would take it to 0.5 - 0.6 = -0.1,
  // so it is clamped to exactly 0, the blend ends and the end is reported once.
  c->UpdateBlend(0.3f);
  EXPECT_EQ(c->GetWeight(), 0.0f);
  EXPECT_FALSE(c->IsBlending());
  EXPECT_EQ(c->zeros, 1);
  ActorInstance* other = Create();
  // The clones must be bound to the instance that receives them, not to the one they were copied
  // from.
  other->CloneWorldSpaceControllersFrom(instance);
  ASSERT_EQ(other->GetNumWorldSpaceControllers(), 1u);
  EXPECT_EQ(other->GetWorldSpaceController(0)->GetActorInstance(), other);
}

TEST_F(ActorInstanceTest, EnabledNodesKeepParentsFirstAndFollowGroupsAndLevels) {
  AnimKit::NodeGroup* hidden = new AnimKit::NodeGroup("LeftLeg", false);
  for (const char* n : {"L_Thigh", "L_Calf", "L_Foot", "L_Toe"}) {
    hidden->AddNode(Index(n));
  }
  // The group starts switched off and is added before the instance is created, so the instance
  // begins without its four nodes.
  rider->AddNodeGroup(hidden);
  // Each skeletal level has its own bit in the mask. ~2u clears bit 1, so the head drops out at
  // level 1 and stays at the others.
  rider->GetNode(Index("Head"))->SetSkeletalLODMask(~2u);  // off at level 1
  ActorInstance* instance = Create();
  EXPECT_EQ(instance->GetNumEnabledNodes(), 23u - 4u);
  EXPECT_FALSE(instance->GetEnabledNodes().Contains(Index("L_Calf")));
  instance->EnableNode(Index("L_Calf"));  // right after its nearest enabled ancestor, Pelvis
  const int32_t pelvisAt = instance->GetEnabledNodes().Find(Index("Pelvis"));
  EXPECT_EQ(instance->GetEnabledNodes().Find(Index("L_Calf")), pelvisAt + 1);
  // Enabling a node that is already enabled adds no second entry: the count stays at 19 + 1 = 20.
  instance->EnableNode(Index("L_Calf"));
  EXPECT_EQ(instance->GetNumEnabledNodes(), 20u);
  instance->DisableNode(Index("Pelvis"));
  instance->DisableNode(Index("L_Calf"));
  instance->EnableNode(Index("L_Calf"));  // no enabled ancestor: at the front
  EXPECT_EQ(instance->GetEnabledNodes()[0], Index("L_Calf"));
  hidden->EnableNodes(instance);
  instance->EnableAllNodes();
  // The skeletal level takes effect at once, even though the geometry level stays at 0.
  instance->SetLODLevel(1);
  EXPECT_FALSE(instance->GetEnabledNodes().Contains(Index("Head")));
  EXPECT_EQ(instance->GetLODLevel(), 0u);  // the actor has one geometry level
  EXPECT_EQ(instance->CalcNumDisabledNodes(1), 1u);
  EXPECT_EQ(instance->CalcNumSkeletalLODLevels(), 3u);  // 0, 1 then 2 repeats level 1's count
}

TEST_F(ActorInstanceTest, BoundsByNodesStaticAndUnknownTypes) {
  ActorInstance* instance = Create();
  // The last argument is the step through the nodes: 1 takes them one by one, while the 30 further
  // down exceeds the number of enabled nodes and leaves just the first.
  instance->UpdateBounds(0, ActorInstance::BOUNDS_NODES, 1);
  const AnimKit::AABB all = instance->GetBounds();
  EXPECT_NEAR(all.max.y, instance->GetGlobalMatrix(Index("Head")).GetTranslation().y, 1e-5f);
  EXPECT_LT(all.min.y, 0.2f);  // the toes
  instance->UpdateBounds(0, ActorInstance::BOUNDS_NODES, 30);  // only position 0: Body at the origin
  EXPECT_EQ(instance->GetBounds().min, Vector3());
  EXPECT_EQ(instance->GetBounds().max, Vector3());
  // Nodes without flags do not count towards the bounds. With none left, the box keeps its empty
  // starting state, its minimum at the largest float, and reports itself as not valid.
  for (uint32_t i = 0; i < rider->GetNumNodes(); ++i) {
    rider->GetNode(i)->SetFlags(0);
  }
  instance->UpdateBounds(0, ActorInstance::BOUNDS_NODES, 3);
  EXPECT_FALSE(instance->GetBounds().IsValid());
  EXPECT_EQ(instance->GetBounds().min.x, 3.4028235e38f);

  // The static box is a cube in the actor's own space; it is read before the instance is placed,
  // so that it can be scaled and moved by hand below.
  const AnimKit::AABB cube = instance->GetStaticBounds();
  const Vector3 size = cube.max - cube.min;
  EXPECT_FLOAT_EQ(size.x, size.y);
  EXPECT_FLOAT_EQ(size.y, size.z);
  instance->SetLocalPosition(Vector3(0.0f, 0.0f, 5.0f));
  instance->SetLocalScale(Vector3(2.0f, 2.0f, 2.0f));
  instance->UpdateTransformations(0.0f, true);
  instance->UpdateBounds(0, ActorInstance::BOUNDS_STATIC, 1);
  // Scale comes before the move: an edge at z = 1 would land at 1 * 2 + 5 = 7.
  EXPECT_NEAR(instance->GetBounds().max.z, cube.max.z * 2.0f + 5.0f, 1e-5f);

  const AnimKit::AABB kept = instance->GetBounds();
  // Cleared so that the count below covers this one call. An unknown type logs one message and
  // leaves the previous box as it was.
  kit.messages.clear();
  instance->UpdateBounds(0, 7, 1);
  EXPECT_EQ(kit.Count("*** ActorInstance::UpdateBounds() - Unknown boundsType specified! (7) ***"), 1u);
  EXPECT_EQ(instance->GetBounds().min, kept.min);
}

// Records how it was applied.
class ProbeMorphTarget : public AnimKit::PMorphTarget {
 public:
  explicit ProbeMorphTarget(const char* name) : PMorphTarget(name) {}
  void ApplyTransformation(ActorInstance*, uint32_t, Vector3&, Quaternion&, Vector3&, float) override {}
  uint32_t GetType() const override { return 1; }
  bool InitFromPose(bool, bool, Actor*, Actor*, bool) override { return false; }
  bool Influences(uint32_t) const override { return false; }
  // The override with an effect: it notes the weight of each call. The others are stubs that the
  // base class requires.
  void Apply(ActorInstance*, float weight) override { applied.push_back(weight); }
  PMorphTarget* Clone() override { return new ProbeMorphTarget(GetName()); }
  std::vector<float> applied;
};

TEST_F(ActorInstanceTest, MorphTargetsApplyOnlyAboveTheWeightThreshold) {
  AnimKit::MorphSetup* setup = new AnimKit::MorphSetup();
  ProbeMorphTarget* smile = new ProbeMorphTarget("Smile");
  ProbeMorphTarget* frown = new ProbeMorphTarget("Frown");
  setup->AddMorphTarget(smile);
  setup->AddMorphTarget(frown);
  // The setup goes onto the rider before the instance is created, so the instance gets one weight
  // entry for each target.
  rider->SetMorphSetup(0, setup);
  ActorInstance* instance = Create();
  ASSERT_EQ(instance->GetMorphSetupInstance().GetNumMorphTargets(), 2u);
  // Weights set by hand are in manual mode, or the morph layer pass takes them over.
  for (ProbeMorphTarget* t : {smile, frown}) {
    instance->GetMorphSetupInstance().FindMorphTargetByID(t->GetNameID())->isInManualMode = true;
  }
  // 0.00005 falls under the threshold, so the target is not applied at all. The negative weight on
  // the other target shows that the size counts, not the sign.
  instance->GetMorphSetupInstance().FindMorphTargetByID(smile->GetNameID())->weight = 0.00005f;
  instance->GetMorphSetupInstance().FindMorphTargetByID(frown->GetNameID())->weight = -0.5f;
  // Drops whatever was recorded while the instance was being created, so the counts below belong
  // to the one update.
  smile->applied.clear();
  frown->applied.clear();
  instance->UpdateTransformations(0.0f, true);
  EXPECT_TRUE(smile->applied.empty());
  ASSERT_EQ(frown->applied.size(), 1u);
  EXPECT_EQ(frown->applied[0], -0.5f);
  // Names are matched without regard to case. An index follows the order in which targets were
  // added, and an unknown ID gives null.
  EXPECT_EQ(setup->FindMorphTargetByName("FROWN"), frown);
  EXPECT_EQ(setup->FindMorphTargetIndexByID(frown->GetNameID()), 1);
  EXPECT_EQ(setup->FindMorphTargetByID(12345678u), nullptr);
  AnimKit::Pose pose;
  // A pose taken from an instance carries its morph weights too, in the same order as the targets.
  pose.InitFromActorInstance(instance);
  ASSERT_EQ(pose.GetNumMorphWeights(), 2u);
  EXPECT_EQ(pose.GetMorphWeight(1), -0.5f);
}

TEST_F(ActorInstanceTest, DeletingAParentReturnsItsAttachmentsToTheRoots) {
  ActorInstance* parent = Create();
  ActorInstance* child = Create();
  parent->AddAttachment(Index("Head"), child);
  EXPECT_EQ(child->GetAttachCount(), 1u);
  // Attaching takes the child off the list of roots, which leaves the parent alone there.
  EXPECT_EQ(AnimKit::GetActorManager()->GetNumRootActorInstances(), 1u);
  EXPECT_EQ(parent->FindAttachmentIndex(child), 0);
  // The parent was created first, so it is the front entry. It is taken out here because TearDown
  // would otherwise delete it again.
  instances.erase(instances.begin());
  delete parent;
  // The child outlives its parent: it is detached, not deleted, and takes the parent's place as
  // the one root.
  EXPECT_EQ(child->GetAttachedTo(), nullptr);
  EXPECT_EQ(child->GetAttachCount(), 0u);
  EXPECT_EQ(AnimKit::GetActorManager()->GetNumRootActorInstances(), 1u);
  EXPECT_EQ(AnimKit::GetActorManager()->GetRootActorInstance(0), child);
}

}  // namespace

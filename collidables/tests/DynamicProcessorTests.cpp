// The movable objects: which bodies move and come to rest, the switches between kinematic and
// dynamic mode, and the three replay samples (their bits, what they restore, interpolation).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "CollidablesTestSupport.h"
#include "collidables/DynamicObjectsProcessor.h"
#include "gamelib/raceelements/CollidableObjectRecords.h"
#include "gclib/TransformMatrix.h"
#include "net/BitStream.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/splines/CurveFollower.h"
#include "physics/world/Object.h"

namespace dynamic_tests {

using namespace colltest;
using Physics::ObjectProperties;

// The processor comes from MemNew, so it must go back through MemDelete. The default deleter of
// unique_ptr would call plain delete instead.
struct DynamicDeleter {
  void operator()(CollidableObjectsProcessor* p) const { MemDelete(p); }
};
using DynamicPtr = std::unique_ptr<DynamicObjectsProcessor, DynamicDeleter>;

// Reads the drawn pose, whose translation is row 3 of the matrix. BodyPosition below asks the
// physics body instead. The two can differ until SyncGraphics copies one to the other, and several
// tests depend on that gap.
KIV::GVector3 PositionOf(const CDeformableCollidableObj3d& object) {
  const KIV::GMatrix& m = object.GetCurrentTransform();
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}
KIV::GVector3 BodyPosition(const Physics::Object& body) {
  KIV::GVector3 p;
  KIV::GQuaternion q;
  body.GetTransform(p, q);
  return p;
}

// A graphics sample written by hand: (index, position) entries with the identity rotation.
struct Pose {
  KIV::uint32 index;
  KIV::GVector3 at;
};
// Layout: one presence bit, a 16-bit count, then for each entry a 16-bit index, 12 bytes of
// position and 16 bytes of rotation. The stream is rewound at the end so that a reader can take it
// at once. The layout must match what ReadGraphicsState and InterpolateGraphicsState expect, or
// the tests feed them shifted data.
void WriteGraphics(NET::BitStream& stream, const std::vector<Pose>& entries) {
  stream.WriteBit(!entries.empty());
  if (entries.empty()) return;
  stream.WriteUInt16(static_cast<KIV::uint16>(entries.size()));
  for (const Pose& e : entries) {
    stream.WriteUInt16(static_cast<KIV::uint16>(e.index));
    const float p[3] = {e.at.x, e.at.y, e.at.z}, q[4] = {0, 0, 0, 1};
    stream.WriteBlock12(p);
    stream.Write16Bytes(q);
  }
  stream.SetPosition(0);
}

// Fixture that puts a processor on the play's first spline with cones as its objects. Tests
// address a cone by its instance index, which equals the order it was added in, because MakeCones
// gives each cone a shape. Instance, State and Body lead from that index to the record, its replay
// state and its physics body.
class DynamicProcessorTest : public CollidablesTest {
 protected:
  // This table belongs to the manager class and not to the fixture, so entries outlive a test
  // unless TearDown clears them.
  static CollidableObjectTable& Table() { return CollidableObjectManager::GetObjectTable().PropertyMap; }
  void TearDown() override {
    // The processor goes first, while the shapes in the table and the physics world it was
    // initialised with still exist. The base class teardown comes last for the same reason.
    m_processor.reset();
    for (auto& e : Table()) {
      MemDelete(e.value.shape);
      e.value.shape = nullptr;
    }
    Table().Clear();
    CollidablesTest::TearDown();
  }
  // Adds the table entry a processor looks up for an object of this name. Mass 0 is used for a
  // static body, a trigger mask for a trigger, and shape = false for an entry that yields no
  // instance. A second call with the same name replaces the first entry.
  void AddEntry(const char* name, float mass, KIV::uint64 mask = 0, bool shape = true) {
    ObjectProperties p;
    p.id = CObjectId(name);
    p.mass = mass;
    p.collisionShapeType = 1;
    p.collisionBehaviourType = mask;
    if (shape) {
      Physics::BoxCollisionShapeProperties box;
      box.size = {0.4f, 0.5f, 0.4f};
      p.shape = m_physics->CreateCollisionShape(box, -10000.0f);
    }
    Table().InsertOrAssign(p.id, std::move(p));
  }
  // Cones round the loop, each of its own entry, added to a processor of the pool size.
  void MakeCones(int count, int pool, float mass = 10.0f, KIV::uint64 mask = 0) {
    m_processor.reset(MemNew<DynamicObjectsProcessor>(m_play.GetSpline(0), m_play.GetSplinePackage(),
                                                      CObjectId("DynamicObjects"), pool, 0.0f, 1000.0f, 0u));
    for (int i = 0; i < count; ++i) {
      const std::string name = "Cone" + std::to_string(i);
      AddObject(name.c_str(), OnLoop(0.05f * static_cast<float>(i)), {0.2f, 0.25f, 0.2f});
      AddEntry(name.c_str(), mass, mask);
      m_processor->AddObject(Of(m_objects.back().get()), Table());
    }
    m_processor->Initialize(m_physics.get(), Table(), false);
    m_follower.Attach(m_play.GetSpline(0), m_play.GetSplinePackage(), OnLoop(0.0f));
  }
  CollidableObjectInstance& Instance(int index) { return *m_processor->FindInstance(static_cast<KIV::uint32>(index)); }
  ObjectInstanceState& State(int index) { return *ObjectInstanceState::Of(Instance(index)); }
  // Goes from instance to pool slot to body. A negative slot index means the instance holds no
  // slot at the moment, and the result is null. Most tests use the result unchecked, which relies
  // on a pool with at least as many slots as cones.
  Physics::Object* Body(int index) {
    const KIV::int32 slot = Instance(index).CollidableObjectIndex;
    return slot >= 0 ? m_processor->GetActiveObjects()[slot].body : nullptr;
  }
  // Speed alone is not enough to count as moving, because a sleeping body never does. The body is
  // therefore woken before it gets its velocity.
  void Push(int index, const KIV::GVector3& velocity) {
    Body(index)->Activate();
    Body(index)->SetLinearVelocity(velocity);
  }
  // One update with the follower parked at the start of the loop, so between steps nothing changes
  // except what the test itself changes.
  void Step() { m_processor->Update(Table(), &m_follower); }

  DynamicPtr m_processor;
  CZL_CurveFollower m_follower;
};

TEST_F(DynamicProcessorTest, AMovingBodyIsOneAboveTheRestSpeedsAndAwake) {
  MakeCones(1, 1);
  Physics::Object& body = *Body(0);
  // The linear limit is strict: 1.0 is still at rest, 1.001 moves. The angular limit applies to
  // the squared speed: 0.1747 squared is about 0.03052 and moves, 0.1744 squared is about 0.03042
  // and does not. The row with a plain 0.0305 squares to about 0.0009, so it would catch a
  // comparison that forgot to square.
  const struct {
    KIV::GVector3 linear, angular;
    bool moving;
  } cases[] = {{{1.0f, 0, 0}, {0, 0, 0}, false},
               {{1.001f, 0, 0}, {0, 0, 0}, true},
               {{0, 0, 0}, {0.0305f, 0, 0}, false},
               {{0, 0, 0}, {0.1747f, 0, 0}, true},  // angular velocity squared 0.0305
               {{0, 0, 0}, {0.1744f, 0, 0}, false}};
  for (const auto& c : cases) {
    // Woken for each row, so that the speeds alone decide the result.
    body.Activate();
    body.SetLinearVelocity(c.linear);
    body.SetAngularVelocity(c.angular);
    EXPECT_EQ(DynamicObjectsProcessor::IsMoving(body), c.moving) << c.linear.x << " " << c.angular.x;
  }
  // Out of the world a body sleeps: never moving, whatever its velocities.
  ASSERT_TRUE(m_physics->RemoveObject(body));
  body.SetLinearVelocity({5, 0, 0});
  EXPECT_FALSE(DynamicObjectsProcessor::IsMoving(body));
  m_physics->AddObject(body, false);
}

TEST_F(DynamicProcessorTest, AMovingBodyIsTrackedAndItsRestPoseFollowsItWhenItStops) {
  MakeCones(3, 3);
  Push(1, {3, 0, 0});
  Step();
  EXPECT_EQ(m_processor->GetMovingSet().Count(), 1);
  EXPECT_EQ(m_processor->GetMovingSet()[0], 1u);
  // At rest again somewhere else: the rest pose is where the body stands.
  Body(1)->SetTransform({10, 0.25f, 0}, KIV::GQuaternion());
  // The body is still awake here. Zero speed is what makes the next update treat it as stopped and
  // store its pose.
  Body(1)->SetLinearVelocity({0, 0, 0});
  Step();
  KIV::GMatrix m;
  Body(1)->GetMatrix(m);
  EXPECT_FLOAT_EQ(State(1).restPosition.x, m.m[3][0]);
  // The window never slides with as many instances as slots.
  EXPECT_EQ(m_processor->GetRangeFrom(), 0);
  // The upper end of the range is exclusive: three instances give 0 to 3.
  EXPECT_EQ(m_processor->GetRangeTo(), 3);
}

// Each step hands a matrix to TakeRestPose, after the rest pose was perhaps written by someone
// else; the pose must then hold the bits DecomposeMatrix gives for that matrix, whether it was taken
// apart again or left as it was.
TEST(RestPoseTest, TheRestPoseAlwaysHoldsTheDecompositionOfTheLastMatrix) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const KIV::GQuaternion turn{0.0f, 0.38268343f, 0.0f, 0.92387953f};  // 45 degrees about y
  const KIV::GMatrix still = ComposeTransformMatrix({1, 1, 1}, turn, {4.0f, 0.25f, -2.0f});
  const KIV::GMatrix turned = ComposeTransformMatrix({1, 1, 1}, KIV::GQuaternion{0, 0, 0, 1}, {4.0f, 0.25f, -2.0f});
  const KIV::GMatrix moved = ComposeTransformMatrix({1, 1, 1}, turn, {4.0f, 0.25f, -2.5f});
  KIV::GMatrix scaled = ComposeTransformMatrix({2, 0.5f, 1}, turn, {1, 2, 3});
  KIV::GMatrix flat = still;
  for (float& v : flat.m[1]) v = 0.0f;  // a degenerate axis
  flat.m[1][3] = 0.0f;
  KIV::GMatrix broken = still;
  broken.m[0][0] = nan;
  KIV::GMatrix lastColumn = still;
  lastColumn.m[2][3] = 1.0f;  // not read by the decomposition, still another matrix
  struct Step {
    const char* what;
    const KIV::GMatrix* matrix;
    bool overwritten;  // the rest pose written by someone else before the step
  };
  // The steps share one state, so each row is judged against the matrix of the row before it, and
  // reordering rows changes what they test. The third row, for example, passes the same matrix
  // again after the rest position became (100, 200, 300). Comparing matrices alone would leave
  // that value in place, while the pose must return to (4, 0.25, -2).
  const Step steps[] = {
      {"first matrix", &still, false},
      {"same matrix again", &still, false},
      {"rest pose reset, same matrix", &still, true},
      {"only the rotation changed", &turned, false},
      {"only the position changed", &moved, false},
      {"back to the first", &still, false},
      {"scaled axes", &scaled, false},
      {"degenerate axis", &flat, false},
      {"degenerate axis again", &flat, false},
      {"not a number", &broken, false},
      {"not a number again", &broken, false},
      {"not a number, rest pose reset", &broken, true},
      {"unread column changed", &lastColumn, false},
  };
  ObjectInstanceState state;
  // Compares bytes, not floats. A NaN is unequal to itself under ==, so the rows with a broken
  // matrix could not pass with an ordinary comparison, and 0 and -0 would wrongly count as the
  // same.
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.overwritten) {
      state.restPosition = {100, 200, 300};
      state.restRotation = KIV::GQuaternion{0, 0, 0, 1};
    }
    ObjectInstanceOps::TakeRestPose(state, *step.matrix);
    KIV::GVector3 position;
    KIV::GQuaternion rotation;
    DecomposeMatrix(*step.matrix, nullptr, &rotation, &position);
    EXPECT_TRUE(same(state.restPosition, position));
    EXPECT_TRUE(same(state.restRotation, rotation));
  }
  // A copied record keeps its source with its pose: a later reset of the copy is seen.
  ObjectInstanceState copy;
  // The last step used lastColumn, so the copy is handed the very matrix its source saw last.
  // Nothing but the overwritten position can tell TakeRestPose that there is work to do.
  copy.Assign(state);
  copy.restPosition = {7, 7, 7};
  ObjectInstanceOps::TakeRestPose(copy, lastColumn);
  KIV::GVector3 position;
  DecomposeMatrix(lastColumn, nullptr, nullptr, &position);
  EXPECT_TRUE(same(copy.restPosition, position));
}

TEST_F(DynamicProcessorTest, ARestingBodyPlacedElsewhereTakesItsNewRestPose) {
  MakeCones(3, 3);
  // Two updates with nothing moved, so the matrix has already been seen unchanged before the body
  // is placed elsewhere.
  Step();
  Step();
  const KIV::GVector3 first = State(2).restPosition;
  // Placed again while at rest: the next update sees another matrix.
  Body(2)->SetTransform({first.x + 5.0f, first.y, first.z}, KIV::GQuaternion{0, 0, 0, 1});
  Step();
  KIV::GMatrix m;
  Body(2)->GetMatrix(m);
  EXPECT_EQ(State(2).restPosition.x, m.m[3][0]);
  // Reset to the initial pose by the replay, then stepped with the body where it stands.
  State(2).restPosition = first;
  Step();
  EXPECT_EQ(State(2).restPosition.x, m.m[3][0]);
}

TEST_F(DynamicProcessorTest, StaticAndTriggerBodiesAreNeverTracked) {
  for (const auto& [mass, mask] : {std::pair{0.0f, KIV::uint64(0)}, std::pair{10.0f, Physics::g_collisionCategoryTrigger.mask}}) {
    SCOPED_TRACE(mass);
    m_objects.clear();
    Table().Clear();
    MakeCones(1, 1, mass, mask);
    const KIV::GVector3 rest = State(0).restPosition;
    Push(0, {3, 0, 0});
    // The body is also moved to x = 20, so a rest pose that followed it would show up in the
    // comparison below.
    Body(0)->SetTransform({20, 0, 0}, KIV::GQuaternion());
    Step();
    EXPECT_TRUE(m_processor->GetMovingSet().IsEmpty());
    EXPECT_FLOAT_EQ(State(0).restPosition.x, rest.x);
  }
}

// A body whose state and matrix a test sets.
struct StubBody : Physics::Object {
  bool isStatic = false, kinematic = false, active = false;
  KIV::GMatrix matrix = KIV::GMatrix::IDENTITY;
  void GetMatrix(KIV::GMatrix& out) const override { out = matrix; }
  bool IsStatic() const override { return isStatic; }
  bool IsKinematic() const override { return kinematic; }
  bool IsActive() const override { return active; }
};

// The drawn pose follows a body that is awake and not static, a kinematic one that changed height, or
// a trigger tipped over, whatever else it is; any other body keeps its drawn pose, however its
// matrix moved.
TEST_F(DynamicProcessorTest, TheDrawnPoseFollowsOnlyBodiesThatMayHaveMoved) {
  const KIV::uint64 trigger = Physics::g_collisionCategoryTrigger.mask;
  const struct {
    const char* what;
    bool isStatic, kinematic, active, isTrigger, tipped;
    bool follows;
  } cases[] = {{"asleep, lifted", false, false, false, false, false, false},
               {"static and awake, lifted", true, false, true, false, false, false},
               {"asleep, tipped", false, false, false, false, true, false},
               {"awake, lifted", false, false, true, false, false, true},
               {"kinematic asleep, lifted", false, true, false, false, false, true},
               {"static and kinematic, lifted", true, true, false, false, false, true},
               {"a trigger asleep, tipped", false, false, false, true, true, true},
               {"a static trigger, tipped", true, false, false, true, true, true},
               {"a trigger asleep, lifted", false, false, false, true, false, false}};
  MakeCones(1, 1);
  CollidablePoolSlot& slot = m_processor->GetActiveObjects()[Instance(0).CollidableObjectIndex];
  // The real body is kept and put back at the end, so that teardown does not meet a pointer to the
  // stub, which dies with this function. The loop uses EXPECT and no ASSERT, because an early
  // return would skip that step.
  Physics::Object* const real = slot.body;
  StubBody stub;
  slot.body = &stub;
  CDeformableCollidableObj3d& object = *Instance(0).object;
  const KIV::GMatrix start = object.GetCurrentTransform();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same drawn pose, so a pose followed in one case cannot hide or
    // fake a change in the next.
    object.SetScaledTransform(start);
    const KIV::GMatrix before = object.GetCurrentTransform();
    stub.isStatic = c.isStatic;
    stub.kinematic = c.kinematic;
    stub.active = c.active;
    stub.SetBehaviourMask(c.isTrigger ? trigger : 0);
    stub.matrix = start;
    // The two changes are kept apart: tipping clears the y part of the up axis and leaves the
    // height alone, lifting adds 1 to the height and leaves the axes alone. This shows that a
    // sleeping trigger reacts to a tip but not to a lift.
    if (c.tipped) {
      stub.matrix.m[1][1] = 0.0f;
    } else {
      stub.matrix.m[3][1] += 1.0f;
    }
    m_processor->SyncGraphics(nullptr);
    const KIV::GMatrix& pose = object.GetCurrentTransform();
    EXPECT_EQ(pose.m[3][1] != before.m[3][1] || pose.m[1][1] != before.m[1][1], c.follows);
  }
  slot.body = real;
}

TEST_F(DynamicProcessorTest, AHugePoolIsNoLargerThanItsObjects) {
  // 1 << 30 asks for about a billion slots. The pool is cut down to the three instances, so the
  // requested size does not drive the allocation.
  MakeCones(3, 1 << 30);
  EXPECT_EQ(m_processor->GetPoolSize(), 3);
  EXPECT_EQ(m_processor->GetActiveObjects().Count(), 3);
}

TEST_F(DynamicProcessorTest, PendingWakeAndKinematicOnAKinematicBodyActOneUpdateApart) {
  MakeCones(1, 1);
  Physics::Object& body = *Body(0);
  body.MakeKinematic();
  State(0).pendingWake = 1;
  State(0).pendingKinematic = 1;
  // The wake request is served first and makes the body dynamic. The kinematic request is not
  // dropped but waits for the next update, so the body spends one update in dynamic mode.
  Step();
  EXPECT_FALSE(body.IsKinematic());
  EXPECT_EQ(State(0).pendingWake, 0);
  EXPECT_EQ(State(0).pendingKinematic, 1);
  Step();
  EXPECT_TRUE(body.IsKinematic());
  EXPECT_EQ(State(0).pendingKinematic, 0);
}

TEST_F(DynamicProcessorTest, AnObjectWithoutShapeTakesNoInstanceIndex) {
  m_processor.reset(MemNew<DynamicObjectsProcessor>(m_play.GetSpline(0), m_play.GetSplinePackage(),
                                                    CObjectId("DynamicObjects"), 4, 0.0f, 1000.0f, 0u));
  AddObject("Shapeless", OnLoop(0.0f), {0.2f, 0.2f, 0.2f});
  AddEntry("Shapeless", 10.0f, 0, false);
  m_processor->AddObject(Of(m_objects.back().get()), Table());
  AddObject("Cone", OnLoop(0.1f), {0.2f, 0.2f, 0.2f});
  AddEntry("Cone", 10.0f);
  m_processor->AddObject(Of(m_objects.back().get()), Table());
  // Replay samples name instances by index, so an object that took an index without having a body
  // would shift the meaning of all later ones. The cone was added second and still gets index 0.
  ASSERT_EQ(m_processor->GetInstanceCount(), 1);
  EXPECT_EQ(m_processor->FindInstance(0)->object, Of(m_objects.back().get()));
}

TEST_F(DynamicProcessorTest, EmptySetsWriteOneZeroBitAndAStillMovingSetWritesOneZero) {
  MakeCones(2, 2);
  NET::BitStream dynamics, graphics, objects;
  EXPECT_FALSE(m_processor->WriteDynamicsState(dynamics));
  m_processor->WriteGraphicsState(graphics);
  m_processor->WriteObjectsState(objects);
  for (NET::BitStream* s : {&dynamics, &graphics, &objects}) {
    EXPECT_EQ(s->GetLength(), 1u);
    s->SetPosition(0);
    EXPECT_FALSE(s->ReadBit());
  }
  // Seen moving, then stopped: the set holds it, the sample holds nobody.
  Push(0, {3, 0, 0});
  Step();
  Body(0)->SetLinearVelocity({0, 0, 0});
  NET::BitStream still;
  EXPECT_FALSE(m_processor->WriteDynamicsState(still));
  // One bit says that the moving set is not empty, and the second, a zero, ends the list at once.
  // Reading it returns false because no entry was announced.
  EXPECT_EQ(still.GetLength(), 2u);
  still.SetPosition(0);
  EXPECT_TRUE(still.ReadBit());
  EXPECT_FALSE(still.ReadBit());
  still.SetPosition(0);
  EXPECT_FALSE(m_processor->ReadDynamicsState(still));
}

TEST_F(DynamicProcessorTest, OneMovingInstanceIs434BitsAndReadsBackExactly) {
  MakeCones(2, 2);
  Push(1, {3, 0.5f, -1});
  Body(1)->SetAngularVelocity({0.25f, 0, 0.5f});
  Step();
  NET::BitStream stream;
  ASSERT_TRUE(m_processor->WriteDynamicsState(stream));
  // 1 presence bit, 1 bit announcing an entry, 15 bits of index, 416 bits of payload and 1 closing
  // zero make 434. The payload is 13 floats: position 3, rotation 4, linear velocity 3 and angular
  // velocity 3.
  EXPECT_EQ(stream.GetLength(), 434u);
  stream.SetPosition(0);
  ASSERT_TRUE(m_processor->ReadDynamicsState(stream));
  ASSERT_EQ(m_processor->GetDynamicsStates().Count(), 1);
  const DynamicObjectsProcessor::DynamicsState& read = m_processor->GetDynamicsStates()[0];
  KIV::GVector3 p, linear, angular;
  KIV::GQuaternion q;
  Body(1)->GetTransform(p, q);
  Body(1)->GetLinearVelocity(linear);
  Body(1)->GetAngularVelocity(angular);
  EXPECT_EQ(read.index, 1u);
  // Bytes are compared because the sample stores whole floats, so nothing may be lost to rounding.
  EXPECT_EQ(std::memcmp(&read.position, &p, sizeof p), 0);
  EXPECT_EQ(std::memcmp(&read.rotation, &q, sizeof q), 0);
  EXPECT_EQ(std::memcmp(&read.linearVelocity, &linear, sizeof linear), 0);
  EXPECT_EQ(std::memcmp(&read.angularVelocity, &angular, sizeof angular), 0);
  // Applied to a kinematic body: dynamic again, at the read pose and speeds.
  Body(1)->MakeKinematic();
  Body(1)->SetTransform({0, 5, 0}, KIV::GQuaternion());
  m_processor->ApplyDynamicsState(Table());
  EXPECT_FALSE(Body(1)->IsKinematic());
  EXPECT_FLOAT_EQ(BodyPosition(*Body(1)).x, p.x);
  // Applying uses the read states up, so a second call has nothing left to apply.
  EXPECT_TRUE(m_processor->GetDynamicsStates().IsEmpty());
}

TEST_F(DynamicProcessorTest, AnInstanceFirstWrittenToAGraphicsSampleHasItsRestPose) {
  MakeCones(1, 1);
  const KIV::GVector3 rest = State(0).restPosition;
  // In the first pass the body is drawn at rest.x + 1, yet the sample holds rest.x. In the second
  // pass it is drawn at rest.x + 2 and the sample holds exactly that. The body is woken each time
  // because SyncGraphics ignores a sleeping dynamic body.
  for (float x : {1.0f, 2.0f}) {
    Body(0)->Activate();
    Body(0)->SetTransform({rest.x + x, rest.y, rest.z}, KIV::GQuaternion());
    m_processor->SyncGraphics(nullptr);
    NET::BitStream stream;
    m_processor->WriteGraphicsState(stream);
    stream.SetPosition(0);
    ASSERT_TRUE(stream.ReadBit());
    EXPECT_EQ(stream.ReadUInt16(), 1u);
    EXPECT_EQ(stream.ReadUInt16(), 0u);
    float p[3];
    stream.ReadBlock12(p);
    // The first sample: the rest pose; the next: where the body is drawn.
    EXPECT_FLOAT_EQ(p[0], x == 1.0f ? rest.x : rest.x + x) << x;
    EXPECT_TRUE(m_processor->GetGraphicsChanges().IsEmpty());
  }
}

TEST_F(DynamicProcessorTest, InterpolationSwitchesBodiesAndKeepsTheSentSetOnlyWhenRewinding) {
  MakeCones(3, 3);
  const KIV::GVector3 rest1 = State(1).restPosition;
  const KIV::GVector3 a{1, 0.25f, 2}, b{3, 0.25f, 6};
  for (int rewind : {0, 1}) {
    SCOPED_TRACE(rewind);
    // The switch to kinematic depends on an exact match with the rest position, so it is set again
    // in case the earlier pass changed it.
    State(1).restPosition = rest1;
    NET::BitStream sa, sb;
    // Cone 0 moves from a to b, cone 1 stays at its rest position, cone 2 is only in B.
    WriteGraphics(sa, {{0, a}, {1, rest1}});
    WriteGraphics(sb, {{0, b}, {1, rest1}, {2, b}});
    m_processor->InterpolateGraphicsState(sa, sb, 0.5f, false, rewind, Table());
    // Halfway from a to b: x = 1 + 0.5 * (3 - 1) = 2 and z = 2 + 0.5 * (6 - 2) = 4.
    EXPECT_FLOAT_EQ(PositionOf(*Instance(0).object).x, 2.0f);
    EXPECT_FLOAT_EQ(PositionOf(*Instance(0).object).z, 4.0f);
    EXPECT_EQ(State(0).pendingWake, rewind);
    EXPECT_EQ(State(0).pendingKinematic, 0);
    EXPECT_EQ(State(1).pendingKinematic, 1) << "at its rest position exactly";
    EXPECT_EQ(State(1).pendingWake, 0);
    EXPECT_FLOAT_EQ(PositionOf(*Instance(2).object).x, b.x);
    if (rewind == 0) {
      EXPECT_TRUE(m_processor->GetGraphicsSent().IsEmpty());
      EXPECT_FLOAT_EQ(State(2).restPosition.x, OnLoop(0.1f).x) << "rest poses untouched";
    } else {
      EXPECT_EQ(m_processor->GetGraphicsSent().Count(), 3);
    }
  }
}

TEST_F(DynamicProcessorTest, AnObjectOnlyInTheLaterStateShowsItsPoseAtEveryFraction) {
  MakeCones(2, 2);
  const KIV::GVector3 b{7, 0.25f, -3};
  // With a pose in one sample only there is nothing to blend with, so the fraction has no effect:
  // cone 1 is at x = 7 even at 0, and cone 0 at x = 1 even at 1.
  for (float t : {0.0f, 0.3f, 1.0f}) {
    NET::BitStream sa, sb;
    WriteGraphics(sa, {{0, {1, 0.25f, 1}}});
    WriteGraphics(sb, {{1, b}});
    m_processor->InterpolateGraphicsState(sa, sb, t, true, 1, Table());
    EXPECT_FLOAT_EQ(PositionOf(*Instance(1).object).x, b.x) << t;
    EXPECT_FLOAT_EQ(PositionOf(*Instance(0).object).x, 1.0f) << "only in A: A's pose";
    // Rewinding with the flag: A's lone object rests there and wakes.
    EXPECT_FLOAT_EQ(State(0).restPosition.x, 1.0f);
    EXPECT_EQ(State(0).pendingWake, 1);
  }
}

TEST_F(DynamicProcessorTest, AnObjectsSampleRestoresTheScenOnlyWhenAskedAndRestingBodiesOnlyTheirPose) {
  MakeCones(2, 2);
  const KIV::GVector3 start0 = PositionOf(*Instance(0).object);
  // Cone 0 pushed and moving, cone 1 moved and held kinematic.
  Push(0, {2, 0, 0});
  Body(0)->SetTransform({start0.x + 1.0f, start0.y, start0.z}, KIV::GQuaternion());
  // Cone 1 is woken so that SyncGraphics draws it at z = 30, and made kinematic only after that,
  // so the sample finds it at its new place and not moving.
  Body(1)->Activate();
  Body(1)->SetTransform({0, 0.25f, 30}, KIV::GQuaternion());
  m_processor->SyncGraphics(nullptr);
  Body(1)->MakeKinematic();
  NET::BitStream stream;
  m_processor->WriteObjectsState(stream);
  stream.SetPosition(0);
  EXPECT_TRUE(m_processor->GetObjectsChanges().IsEmpty());
  // Both moved on later; reading the sample alone changes nothing drawn.
  Body(0)->SetTransform({0, 0.25f, -30}, KIV::GQuaternion());
  Body(1)->SetTransform({0, 0.25f, -40}, KIV::GQuaternion());
  m_processor->SyncGraphics(nullptr);
  const float drawn0 = PositionOf(*Instance(0).object).z;
  // Reading and restoring are separate steps. Reading parses the sample and holds the speeds in
  // the dynamics states, and RestoreObjectsState is what moves the objects.
  m_processor->ReadObjectsState(stream);
  EXPECT_FLOAT_EQ(PositionOf(*Instance(0).object).z, drawn0);
  ASSERT_EQ(m_processor->GetDynamicsStates().Count(), 1) << "only the moving body brings its speeds";
  EXPECT_EQ(m_processor->GetDynamicsStates()[0].index, 0u);
  m_processor->RestoreObjectsState(Table());
  EXPECT_NEAR(PositionOf(*Instance(0).object).x, start0.x + 1.0f, 1e-5f);
  EXPECT_NEAR(PositionOf(*Instance(1).object).z, 30.0f, 1e-5f);
  // Body gives null for an instance without a slot, so both are checked before the lines below use
  // them.
  ASSERT_NE(Body(0), nullptr);
  ASSERT_NE(Body(1), nullptr);
  EXPECT_FALSE(Body(0)->IsKinematic());
  KIV::GVector3 v;
  Body(0)->GetLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.x, 2.0f);
  EXPECT_EQ(m_processor->GetMovingSet().Count(), 1);
  Body(1)->GetLinearVelocity(v);
  EXPECT_FLOAT_EQ(v.x, 0.0f) << "a resting body gets back its pose only";
}

TEST_F(DynamicProcessorTest, ReadersSkipEntriesNamingNoInstanceAndStopAtTheEnd) {
  MakeCones(2, 2);
  NET::BitStream stream;
  // Index 999 names no instance, but its position and rotation must still be read past. Otherwise
  // the entry for cone 1 would start in the wrong place.
  WriteGraphics(stream, {{999, {50, 0, 50}}, {1, {4, 0.25f, 4}}});
  m_processor->ReadGraphicsState(stream);
  EXPECT_FLOAT_EQ(PositionOf(*Instance(1).object).x, 4.0f) << "the stream stayed in step";
  // Cut short inside the second entry: the first is read, nothing else.
  NET::BitStream full;
  WriteGraphics(full, {{0, {6, 0.25f, 6}}, {1, {8, 0.25f, 8}}});
  // The sample ends with the 16-byte rotation of the second entry, so taking off 10 bytes cuts
  // into that rotation. The index and position of cone 1 are still there, yet the incomplete entry
  // is not applied and the cone stays at 4 from the read before.
  NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(full.GetData(), full.GetByteLength() - 10);
  m_processor->ReadGraphicsState(cut);
  EXPECT_FLOAT_EQ(PositionOf(*Instance(0).object).x, 6.0f);
  EXPECT_FLOAT_EQ(PositionOf(*Instance(1).object).x, 4.0f);
  NET::BitStream dynamics;
  dynamics.WriteBit(true);
  dynamics.WriteBit(true);
  // An entry is announced and names cone 1, but its payload is missing. The read returns true
  // because an entry was announced, although none is kept, so a caller cannot take true to mean
  // that there are states to apply.
  dynamics.WriteUIntBits(1, 15);
  NET::BitStream shortDynamics = NET::BitStream::BitStreamOnBuffer(dynamics.GetData(), dynamics.GetByteLength());
  EXPECT_TRUE(m_processor->ReadDynamicsState(shortDynamics));
  EXPECT_TRUE(m_processor->GetDynamicsStates().IsEmpty());
}

TEST_F(DynamicProcessorTest, TheSettingsFileMakesTheDynamicProcessor) {
  WriteSettings(
      "<processorParameters ClassID=\"DynamicProcessorParameters\" Id=\"DynamicObjects\" poolSize=\"16\" "
      "minDim=\"0\" maxDim=\"3\" behaviourType=\"0\"/>" +
      std::string(kDefaultTemplate));
  ManagerPtr manager = MakeManager();
  ASSERT_EQ(manager->GetProcessors().Count(), 1);
  // The type is checked with a cast because the class ID does not give it away: as the last check
  // shows, this processor reports the ID of SplineCollidableObjectsProcessor.
  auto* dynamic = dynamic_cast<DynamicObjectsProcessor*>(manager->GetProcessors()[0]);
  ASSERT_NE(dynamic, nullptr);
  EXPECT_EQ(dynamic->GetPoolSize(), 16);
  EXPECT_TRUE(dynamic->AcceptsDynamicObjects());
  EXPECT_EQ(dynamic->GetClassID(), KIV::Hash64("SplineCollidableObjectsProcessor"));
}

}  // namespace dynamic_tests

// The cloth between track poles: its grid and links, the Verlet step and relaxation, the ground, the
// vehicle's push and the tear, the spawning from processor notifications, the pole hit and the torn
// states of the replay.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "collidables/ClothManager.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"
#include "net/BitStream.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/world/Object.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using PhysicsAnimators::ClothListener;
using PhysicsAnimators::ClothManager;
using Cloth = ClothManager::ClothInstance;
using Type = ClothManager::ClothProperties;
using V3 = KIV::GVector3;

// A pole body standing at a place, with a behaviour mask.
class PoleBody : public Physics::Object {
 public:
  PoleBody(const V3& at, KIV::uint64 mask) {
    m_matrix = KIV::GMatrix::IDENTITY;
    MoveTo(at);
    SetBehaviourMask(mask);
  }
  // Only the fourth row, the translation, changes. The axes stay those of the identity set in the
  // constructor, so a moved pole still stands upright.
  void MoveTo(const V3& at) {
    m_matrix.m[3][0] = at.x;
    m_matrix.m[3][1] = at.y;
    m_matrix.m[3][2] = at.z;
  }
  void GetMatrix(KIV::GMatrix& out) const override { out = m_matrix; }

 private:
  KIV::GMatrix m_matrix;
};

// Asks the table to add the category if it is not there yet, so a test can use a name that no
// settings file declares. A result of 0 means that no category was available.
KIV::uint64 CategoryMask(const char* name) {
  const Physics::CollisionCategory* category = Physics::CollisionCategoryTable::FindOrAdd(CObjectId(name));
  return category != nullptr ? category->mask : 0;
}

struct PoleHitCounter {
  int count = 0;
  void On() { ++count; }
};

// Returns copies in row order: point (i, j) is at index i * GetPointsPerRow() + j. The copies let
// a test compare the sheet before and after a step.
std::vector<V3> Points(const Cloth& cloth) {
  std::vector<V3> out;
  for (int i = 0; i < cloth.GetRows(); ++i) {
    for (int j = 0; j < cloth.GetPointsPerRow(); ++j) out.push_back(cloth.GetPoint(i, j));
  }
  return out;
}

// Compares exactly, without a tolerance. The tests use it where two cloths must go through the
// same arithmetic, so even a rounding difference counts. A NaN is unequal to itself and gives
// false.
bool Same(const std::vector<V3>& a, const std::vector<V3>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  }
  return true;
}

class ClothTest : public ::testing::Test {
 protected:
  static constexpr const char* kPoleCategory = "ClothTestPole";
  static constexpr const char* kOtherCategory = "ClothTestOther";

  void SetUp() override {
    m_mask = CategoryMask(kPoleCategory);
    m_other = CategoryMask(kOtherCategory);
    // Zero has a second meaning in this fixture: Pole() reads it as a request for the default
    // mask. A category without a bit would therefore blur the two kinds of poles, and the test
    // stops here.
    ASSERT_NE(m_mask, 0u);
    ASSERT_NE(m_other, 0u);
  }
  void TearDown() override {
    // The manager goes first, while the dictionary its cloths were made from is still installed.
    // Then the dictionary is taken out, so the next test starts without types.
    m_manager.reset();
    PhysicsAnimators::InstallClothDictionary(nullptr, nullptr);
  }

  // A type of the test category hanging from 2 m down to 1 m on its poles.
  static Type MakeType(int horizontal, int vertical) {
    Type t;
    t.Flag = "Banner";
    t.ObjectCollisionBehaviourTypeId = CObjectId(kPoleCategory);
    t.HorizontalSteps = horizontal;
    t.VerticalSteps = vertical;
    t.MaxDistance = 10.0f;
    return t;
  }
  // Call this before Manager() and before declaring a Cloth, because the installed types decide
  // how large their arrays are. The index in the list is the type index that Hang() and
  // SpawnCloth() take.
  void Install(const std::vector<Type>& types) {
    auto* dictionary = static_cast<ClothManager::ClothDictionary*>(
        ClothManager::ClothDictionary::GetMetadata()->GetInstancer()->Create());
    for (const Type& t : types) dictionary->Cloth.PushBack(t);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
    // expectations still run afterwards.
    ASSERT_EQ(PhysicsAnimators::InstallClothDictionary(dictionary, "test"), dictionary);
  }
  // The manager is made on first use rather than in SetUp, so that a test can install its types
  // first.
  ClothManager& Manager() {
    if (!m_manager) m_manager = std::make_unique<ClothManager>();
    return *m_manager;
  }
  CollidablePoolSlot& Pole(int index, const V3& at, KIV::uint64 mask = 0) {
    CollidablePoolSlot& slot = m_poles[index];
    // A slot gets its body once. Later calls with the same index return the body where it already
    // stands and ignore the new place and mask, so a test that needs another place must take
    // another index. A mask of 0 means the test category.
    if (slot.body == nullptr) slot.body = MemNew<PoleBody>(at, mask != 0 ? mask : m_mask);
    slot.userValue = static_cast<KIV::uint32>(index);
    return slot;
  }
  // Hung on a pair: rows from 2 m down to 1 m above the poles' feet.
  void Hang(Cloth& cloth, int type, int iterations, const V3& a = {0, 0, 0}, const V3& b = {4, 0, 0}) {
    // With 0 iterations the points stay on the even grid between the poles, which lets tests
    // compute positions by hand. Every cloth hung this way shares poles 0 and 1, so the places
    // given in a test's first call hold for its later ones.
    cloth.Init(type, &Pole(0, a), &Pole(1, b), iterations, &m_pair, true);
  }

  // Two null objects of the world at these heights, resolved as the manager's pairs.
  void ResolvePair(const char* topName, float top, const char* bottomName, float bottom) {
    // The list is local and gone when this returns, while the tests bind their poles afterwards.
    // What the manager resolves must therefore stand without these objects.
    KIV::TManager<KIV::CObject3d> objects;
    for (const auto& [name, y] : {std::pair<const char*, float>{topName, top}, {bottomName, bottom}}) {
      // The translation sits in the last row, as in PoleBody, so element 13 is the height.
      float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, y, 0, 1};
      KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
      object->SetLocalMatrix(m);
      objects.Add(object);
      object->Release();
    }
    Manager().ResolveAttachPairs(objects);
  }

  KIV::uint64 m_mask = 0;
  KIV::uint64 m_other = 0;
  // The top offset comes first, then the bottom one, both measured from the pole's foot. Row 0
  // hangs at the first.
  ClothManager::ResolvedAttachPair m_pair{{0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  // Cloths are compared by the addresses of these slots, so the array must not move while a
  // manager lives. Indices run from 0 to 11.
  CollidablePoolSlot m_poles[12];
  std::unique_ptr<ClothManager> m_manager;
};

// ---- the grid

struct Families {
  // The four families exclude each other, but pinned is counted beside them: a pinned horizontal
  // link adds to both numbers.
  int horizontal = 0, vertical = 0, firstDiagonal = 0, secondDiagonal = 0, pinned = 0;
};

// Sorts the links by the grid places of their ends instead of by their order in the array, so the
// counts don't depend on how the families are laid out.
Families Classify(const Cloth& cloth) {
  Families f;
  const int d = cloth.GetPointsPerRow();
  for (int k = 0; k < cloth.GetLinksInUse(); ++k) {
    const ClothManager::ClothLink& link = cloth.GetLinks()[k];
    // A point takes two entries in the position array, hence the division by 2 before the row and
    // column are taken. With 11 points per row, entry 26 is point 13, which is row 1, column 2.
    const int r1 = link.first / 2 / d, c1 = link.first / 2 % d, r2 = link.second / 2 / d, c2 = link.second / 2 % d;
    if (link.pinned) ++f.pinned;
    // For links that change both row and column, the sign of the product tells the diagonals
    // apart. From (0, 2) to (1, 1) gives 1 * -1, the first family; from (0, 1) to (1, 2) gives 1,
    // the second. Swapping the ends flips both factors, so the direction of a link doesn't matter.
    if (r1 == r2) ++f.horizontal;
    else if (c1 == c2) ++f.vertical;
    else if ((r2 - r1) * (c2 - c1) < 0) ++f.firstDiagonal;
    else ++f.secondDiagonal;
  }
  return f;
}

TEST_F(ClothTest, TheLargestTypeSizesEveryClothAndEachTypeGetsItsLinkFamilies) {
  // Index 1 is the only type with the second diagonals.
  Install({MakeType(10, 4), MakeType(6, 1), MakeType(1, 3), MakeType(4, 0), MakeType(6, 1)});
  // The 10 by 4 type is the largest: 11 points in 5 rows, with two entries for each point, make
  // 110.
  EXPECT_EQ(ClothManager::GetPositionCapacity(), 110);
  // The capacity covers a full grid of the largest type with both diagonals: 10 * 5 horizontal, 11
  // * 4 vertical and 2 * 10 * 4 diagonal links, 174 together. Type 0 itself uses fewer, 118.
  EXPECT_EQ(ClothManager::GetLinkCapacity(), 174);
  EXPECT_EQ(Manager().GetClothCount(), 64);
  EXPECT_EQ(Manager().GetCloth(63).GetPositions().Count(), 110);
  EXPECT_EQ(Manager().GetCloth(63).GetLinks().Count(), 174);

  // The end columns have no vertical links, and no diagonal touches them. For type 0 this leaves 9
  // inner columns * 4 = 36 vertical links and 8 inner cells * 4 = 32 diagonals. Each row has two
  // pinned links, one at either end, except in the one-step cloth, where a single link per row
  // reaches both poles.
  const struct {
    int type;
    int horizontal, vertical, firstDiagonal, secondDiagonal, pinned;
  } cases[] = {
      {0, 50, 36, 32, 0, 10},  // 11 points by 5 rows
      {1, 12, 5, 4, 4, 4},     // the net: both diagonals
      {4, 12, 5, 4, 0, 4},     // the same size elsewhere: one family
      {2, 4, 0, 0, 0, 4},      // one step wide: only the pinned ends
      {3, 4, 0, 0, 0, 2},      // one row
  };
  for (const auto& c : cases) {
    Cloth cloth;
    Hang(cloth, c.type, 0);
    const Families f = Classify(cloth);
    EXPECT_EQ(f.horizontal, c.horizontal) << "type " << c.type;
    EXPECT_EQ(f.vertical, c.vertical) << "type " << c.type;
    EXPECT_EQ(f.firstDiagonal, c.firstDiagonal) << "type " << c.type;
    EXPECT_EQ(f.secondDiagonal, c.secondDiagonal) << "type " << c.type;
    EXPECT_EQ(f.pinned, c.pinned) << "type " << c.type;
  }
}

TEST_F(ClothTest, OneRowHangsAtTheTopAndAOneStepClothNeverMoves) {
  Install({MakeType(4, 0), MakeType(1, 2)});
  Cloth row;
  Hang(row, 0, 0);
  ASSERT_EQ(row.GetRows(), 1);
  for (int j = 0; j < 5; ++j) {
    // The poles are 4 m apart and the row has 4 steps, so point j lies at x = j.
    EXPECT_FLOAT_EQ(row.GetPoint(0, j).x, static_cast<float>(j));
    EXPECT_FLOAT_EQ(row.GetPoint(0, j).y, 2.0f) << "row 0 takes t = 0: the top";
  }

  Cloth narrow;
  Hang(narrow, 1, 0);
  const std::vector<V3> before = Points(narrow);
  // With one step, both columns are the ends held by the poles. Neither gravity nor wind has a
  // free point to move, and the comparison can be exact.
  for (int k = 0; k < 20; ++k) narrow.Step(0.02f, {3.0f, 0.0f, 3.0f});
  EXPECT_TRUE(Same(Points(narrow), before));
}

TEST_F(ClothTest, AStepOfNineMillisecondsRelaxesOnceALongerOneTwice) {
  Type still = MakeType(4, 2);
  still.Gravity = 0.0f;
  // Zero here keeps the movement of one relaxation from being carried into the next step as speed.
  // Otherwise two short steps could not equal one longer step with two passes.
  still.Damp = 0.0f;
  still.WindFactor = 0.0f;
  still.LinkReductionFactor = 0.5f;
  Install({still});
  // Without gravity, wind or damping a step is its relaxation alone.
  Cloth once, longer, twice;
  Hang(once, 0, 0);
  Hang(longer, 0, 0);
  Hang(twice, 0, 0);
  // 0.009 s still belongs to the single pass, and 0.0091 s is just over the limit.
  once.Step(0.009f, {});
  longer.Step(0.0091f, {});
  twice.Step(0.009f, {});
  twice.Step(0.009f, {});
  EXPECT_TRUE(Same(Points(longer), Points(twice)));
  // Gives the equality above its weight: if the sheet were already at rest after one pass, the
  // three cloths would agree whatever the number of passes.
  EXPECT_FALSE(Same(Points(once), Points(twice)));
}

TEST_F(ClothTest, APointNearTheGroundIsLiftedAndLosesItsSpeedAndWindButNotGravity) {
  Install({MakeType(2, 0)});
  const V3 wind{5.0f, 0.0f, 5.0f};
  // The ground runs through the poles' feet (y = 0).
  Cloth low, placed;
  Hang(low, 0, 0);
  Hang(placed, 0, 0);
  EXPECT_FLOAT_EQ(low.GetGroundNormal().y, 1.0f);
  EXPECT_FLOAT_EQ(low.GetGroundDistance(), 0.0f);
  // The point is below the 0.1 m at which the ground holds it, and its previous place gives it
  // speed along all three axes. The comparison cloth has neither that speed nor the wind but keeps
  // the default gravity, so equal results mean that gravity alone still acted.
  low.GetPoint(0, 1) = {2.0f, 0.05f, 0.0f};
  low.GetPrevious(0, 1) = {2.3f, 0.2f, 0.4f};
  low.Step(0.016f, wind);
  // The same point set down at 0.1 at rest and stepped without wind ends in the same place.
  placed.GetPoint(0, 1) = {2.0f, 0.1f, 0.0f};
  placed.GetPrevious(0, 1) = {2.0f, 0.1f, 0.0f};
  placed.Step(0.016f, {});
  EXPECT_TRUE(Same(Points(low), Points(placed)));

  // Higher up the wind does move it.
  Cloth blown, calm;
  Hang(blown, 0, 0);
  Hang(calm, 0, 0);
  blown.Step(0.016f, wind);
  calm.Step(0.016f, {});
  // The row hangs along x with z = 0 throughout, so movement in z can come only from the wind.
  EXPECT_GT(blown.GetPoint(0, 1).z, calm.GetPoint(0, 1).z);
}

TEST_F(ClothTest, TwoPolesOnOnePlaceGiveLinksWithNothingToKeepAndNoNaN) {
  Install({MakeType(4, 2)});
  Cloth cloth;
  // The points of a row coincide, so their horizontal links have length 0 and no direction to
  // normalise. A division by that length would give NaN, which spreads to neighbours through the
  // shared points. Both the 20 settling rounds and the later steps have to pass over such links.
  Hang(cloth, 0, 20, {1, 0, 1}, {1, 0, 1});
  for (int k = 0; k < 10; ++k) cloth.Step(0.016f, {1, 0, 1});
  for (const V3& p : Points(cloth)) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

// ---- the tear and the push

TEST_F(ClothTest, ATearBreaksItsColumnInEveryRowAndTheNetsSecondDiagonalsToo) {
  Install({MakeType(5, 2), MakeType(5, 2)});
  const struct {
    int type;
    int column;
  } cases[] = {{0, 2}, {1, 2}, {1, 0}, {1, 4}};
  for (const auto& c : cases) {
    Cloth cloth;
    Hang(cloth, c.type, 0);
    const int d = cloth.GetPointsPerRow();
    // Row 0's horizontal links stand first in the array, so for them the link index is also the
    // column.
    ASSERT_TRUE(cloth.Tear(c.column)) << "row 0's link of that column";
    EXPECT_EQ(cloth.GetTearColumn(), c.column);
    // With 6 points per row the horizontal links have columns 0 to 4. Columns 0 and 4 touch the
    // poles and have no diagonals, so only a tear in columns 1 to 3 breaks diagonal links as well.
    const bool inside = c.column > 0 && c.column < d - 2;
    for (int k = 0; k < cloth.GetLinksInUse(); ++k) {
      const ClothManager::ClothLink& link = cloth.GetLinks()[k];
      const int r1 = link.first / 2 / d, c1 = link.first / 2 % d, r2 = link.second / 2 / d, c2 = link.second / 2 % d;
      const int left = c1 < c2 ? c1 : c2;
      // Vertical links keep this value: a tear runs between two columns and leaves the links
      // within a column whole.
      bool expected = false;
      if (r1 == r2) expected = left == c.column;
      else if (c1 != c2 && (r2 - r1) * (c2 - c1) < 0) expected = inside && left == c.column;
      else if (c1 != c2) expected = inside && left == c.column;  // only type 1 has these
      EXPECT_EQ(link.broken, expected) << "type " << c.type << " column " << c.column << " link " << k;
    }
    EXPECT_FALSE(cloth.Tear(1)) << "a cloth tears once";
    EXPECT_EQ(cloth.GetTearColumn(), c.column);
  }
  Cloth whole;
  Hang(whole, 0, 0);
  // Three rows of 5 horizontal links fill indices 0 to 14, so index 15 is a vertical link. A tear
  // can't start there, and the refused call must leave the cloth whole.
  EXPECT_FALSE(whole.Tear(3 * 5)) << "the first vertical link";
  EXPECT_FALSE(whole.IsTorn());
}

TEST_F(ClothTest, TheVehicleTearsACloseClothOnceAndThenOnlyPushesIt) {
  Install({MakeType(4, 1)});
  Cloth cloth;
  Hang(cloth, 0, 0);
  // A segment through the middle of the sheet, across it.
  const V3 s0{2.0f, 1.5f, -1.0f}, s1{2.0f, 1.5f, 1.0f};
  // At x = 30 the segment is 26 m beyond the nearer pole. Such a call must not even wake the
  // cloth.
  cloth.CollideWithSegment({30.0f, 1.5f, -1.0f}, {30.0f, 1.5f, 1.0f});
  EXPECT_FALSE(cloth.IsActivated()) << "too far from the top edge";

  // Unsettled, every link is far longer than its rest: the first horizontal one touched tears.
  cloth.CollideWithSegment(s0, s1);
  EXPECT_TRUE(cloth.IsActivated());
  ASSERT_TRUE(cloth.IsTorn());
  const int column = cloth.GetTearColumn();

  const std::vector<V3> before = Points(cloth);
  // The same segment again: the cloth is already torn, so this call may move points but must not
  // choose another column.
  cloth.CollideWithSegment(s0, s1);
  EXPECT_EQ(cloth.GetTearColumn(), column);
  EXPECT_FALSE(Same(Points(cloth), before)) << "links near the vehicle are still pushed";
  // Pushed points leave the vehicle's line (x = 2, y = 1.5).
  float nearestBefore = 1e9f, nearestAfter = 1e9f;
  for (size_t i = 0; i < before.size(); ++i) {
    const V3 a = before[i], b = Points(cloth)[i];
    // The segment runs along z, so the distance to its line needs x and y only.
    nearestBefore = std::fmin(nearestBefore, std::hypot(a.x - 2.0f, a.y - 1.5f));
    nearestAfter = std::fmin(nearestAfter, std::hypot(b.x - 2.0f, b.y - 1.5f));
  }
  EXPECT_GT(nearestAfter, nearestBefore);
}

// ---- the manager

TEST_F(ClothTest, APoleNearTheLastOfItsKindGetsACloth) {
  // Both types keep the 10 m reach of MakeType and differ only in their category, so the distances
  // and masks below decide which poles pair up.
  Type far = MakeType(4, 1);
  Type other = MakeType(4, 1);
  other.ObjectCollisionBehaviourTypeId = CObjectId(kOtherCategory);
  Install({far, other});
  ClothListener& listener = Manager().GetListener();
  EXPECT_TRUE(Manager().IsIdle());

  // The search for a partner goes back from the newest pole of the same kind. A pole closer than
  // the smallest distance ends the search without a cloth, while one out of reach is passed over.
  listener.OnObjectBound(Pole(0, {0, 0, 0}));
  listener.OnObjectBound(Pole(1, {0, 0, 30}, m_other));  // other kind: not a partner
  listener.OnObjectBound(Pole(2, {50, 0, 0}));           // too far from pole 0
  listener.OnObjectBound(Pole(3, {50, 0, 0.005f}));      // on top of pole 2: neither joined nor looking further
  listener.OnObjectBound(Pole(4, {0, 0, 3}));            // pole 3 is out of reach, pole 0 is not
  listener.OnObjectBound(Pole(5, {0, 0, 0}, CategoryMask("ClothTestNothing")));
  EXPECT_EQ(listener.GetPoles().Count(), 5) << "a pole of no cloth type is not kept";

  int active = 0;
  for (const Cloth& cloth : Manager().GetCloths()) active += cloth.IsActive() ? 1 : 0;
  // Only poles 4 and 0, 3 m apart, make a cloth. The new pole becomes A and the one found becomes
  // B.
  ASSERT_EQ(active, 1);
  const Cloth& cloth = Manager().GetCloth(0);
  EXPECT_EQ(cloth.GetPoleA(), &m_poles[4]);
  EXPECT_EQ(cloth.GetPoleB(), &m_poles[0]);
  EXPECT_FALSE(cloth.IsActivated()) << "drawn, waiting for a hit";
  EXPECT_FALSE(Manager().IsIdle());

  // Taking a pole away frees its cloth; the next cloth takes the lowest free instance.
  listener.OnObjectReleased(m_poles[0]);
  EXPECT_FALSE(Manager().GetCloth(0).IsActive());
  EXPECT_EQ(listener.GetPoles().Count(), 4);
  // Pole 4 is the newest of its kind and 3 m away, so it becomes the partner, and the cloth goes
  // into instance 0, which has just been freed.
  listener.OnObjectBound(Pole(6, {0, 0, 6}));
  EXPECT_TRUE(Manager().GetCloth(0).IsActive());
  EXPECT_EQ(Manager().GetCloth(0).GetPoleB(), &m_poles[4]);

  Manager().Reset();
  EXPECT_TRUE(listener.GetPoles().IsEmpty());
  EXPECT_FALSE(Manager().GetCloth(0).IsActive());
  EXPECT_TRUE(Manager().IsIdle());
}

TEST_F(ClothTest, EveryAttachPairHangsItsOwnClothAndForcedOnesSimulateAtOnce) {
  Type net = MakeType(6, 3);
  net.ForceActivation = true;
  net.AttachPoints.Resize(3);
  // Indices 0 and 2 name the same objects on purpose. Each attach pair hangs a cloth of its own,
  // even when two of them would coincide.
  net.AttachPoints[0] = {CObjectId("NetBottom"), CObjectId("NetTop")};
  net.AttachPoints[1] = {CObjectId("NetBottom"), CObjectId("Missing")};
  net.AttachPoints[2] = {CObjectId("NetBottom"), CObjectId("NetTop")};
  Install({net});
  ResolvePair("NetTop", 3.0f, "NetBottom", 0.5f);
  // Resolved pairs are stored without gaps, so two remain for three attach pairs. The spawning
  // still counts to three, and index 2 finds none.
  EXPECT_EQ(Manager().GetResolvedPairCount(0), 2) << "the pair with a missing object is not resolved";

  Manager().GetListener().OnObjectBound(Pole(0, {0, 0, 0}));
  Manager().GetListener().OnObjectBound(Pole(1, {5, 0, 0}));
  for (int i = 0; i < 3; ++i) {
    const Cloth& cloth = Manager().GetCloth(i);
    EXPECT_TRUE(cloth.IsActive()) << i;
    EXPECT_TRUE(cloth.IsActivated()) << i;
  }
  EXPECT_FALSE(Manager().GetCloth(3).IsActive());
  EXPECT_FLOAT_EQ(Manager().GetCloth(0).GetPoint(0, 0).y, 3.0f) << "the resolved pair's top";
  // The third index has no resolved pair: the type's own attach points (none here: the pole's foot).
  EXPECT_FLOAT_EQ(Manager().GetCloth(2).GetPoint(0, 0).y, 0.0f);
}

TEST_F(ClothTest, ThePolesXChoosesTheSettlingUnlessTheTypeGivesIt) {
  Type banner = MakeType(8, 3);
  banner.AttachPoints.Resize(1);
  banner.AttachPoints[0] = {CObjectId("Bottom"), CObjectId("Top")};
  Type counted = banner;
  counted.InitIterations = 5;
  Install({banner, counted});
  ResolvePair("Top", 2.0f, "Bottom", 1.0f);
  // The x of pole A decides the number of settling rounds; this one gives 34.
  const V3 a{12.3456f, 0.0f, 0.0f}, b{16.0f, 0.0f, 0.0f};
  Cloth* spawned = Manager().SpawnCloth(0, &Pole(0, a), &Pole(1, b), 0);
  ASSERT_NE(spawned, nullptr);
  Cloth with34, with33;
  with34.Init(0, &m_poles[0], &m_poles[1], 34, &m_pair, true);
  with33.Init(0, &m_poles[0], &m_poles[1], 33, &m_pair, true);
  EXPECT_TRUE(Same(Points(*spawned), Points(with34)));
  // One round fewer already gives another sheet, so the equality above fixes the number exactly.
  EXPECT_FALSE(Same(Points(*spawned), Points(with33)));

  // The type's own count takes precedence over the pole's x and over the count passed to Init.
  // Asking for 31 or 34 rounds therefore gives the same sheet.
  Cloth* overridden = Manager().SpawnCloth(1, &m_poles[0], &m_poles[1], 0);
  ASSERT_NE(overridden, nullptr);
  Cloth with31;
  with31.Init(1, &m_poles[0], &m_poles[1], 31, &m_pair, true);
  Cloth with34Asked;
  with34Asked.Init(1, &m_poles[0], &m_poles[1], 34, &m_pair, true);
  EXPECT_TRUE(Same(Points(*overridden), Points(with31)));
  EXPECT_TRUE(Same(Points(*overridden), Points(with34Asked)));
}

TEST_F(ClothTest, OnePoleHitRaisesTheEventOnceAndWakesEveryClothOnThatPole) {
  Install({MakeType(4, 1)});
  PoleHitCounter counter;
  RegistryMethodHandler<PoleHitCounter, void> handler;
  handler.Bind(&counter, &PoleHitCounter::On);
  // Subscribed before the hit, as the counter sees only events raised after this.
  handler.Subscribe(ClothManager::kPoleHitEvent);
  ClothListener& listener = Manager().GetListener();
  listener.OnObjectBound(Pole(0, {0, 0, 0}));
  listener.OnObjectBound(Pole(1, {4, 0, 0}));
  // Poles 0, 1 and 2 stand 4 m apart and carry cloths 0 and 1, which share pole 1. Pole 3 is 32 m
  // from pole 2, so it starts a separate pair that the hit must not wake.
  listener.OnObjectBound(Pole(2, {8, 0, 0}));  // hangs on pole 1 too
  listener.OnObjectBound(Pole(3, {40, 0, 0}));
  listener.OnObjectBound(Pole(4, {44, 0, 0}));
  ASSERT_TRUE(Manager().GetCloth(2).IsActive());

  listener.OnObjectHit(m_poles[1].body);
  EXPECT_EQ(counter.count, 1);
  EXPECT_TRUE(Manager().GetCloth(0).IsActivated());
  EXPECT_TRUE(Manager().GetCloth(1).IsActivated());
  EXPECT_FALSE(Manager().GetCloth(2).IsActivated());
  // Free slots have a null body as well, so a null must not match them and raise the event.
  listener.OnObjectHit(m_poles[7].body);  // no body
  EXPECT_EQ(counter.count, 1);
}

TEST_F(ClothTest, TheUpdateStepsOnlyWokenClothsNearTheVehicle) {
  Install({MakeType(4, 1)});
  ClothListener& listener = Manager().GetListener();
  listener.OnObjectBound(Pole(0, {0, 0, 0}));
  listener.OnObjectBound(Pole(1, {4, 0, 0}));
  listener.OnObjectBound(Pole(2, {300, 0, 0}));
  listener.OnObjectBound(Pole(3, {304, 0, 0}));
  // At z = 20 these poles are beyond the 10 m reach of poles 0 and 1, so they make a third cloth
  // of their own, near the vehicle but never woken.
  listener.OnObjectBound(Pole(4, {0, 0, 20}));
  listener.OnObjectBound(Pole(5, {4, 0, 20}));
  Cloth& nearWoken = Manager().GetCloth(0);
  Cloth& farWoken = Manager().GetCloth(1);
  Cloth& resting = Manager().GetCloth(2);
  nearWoken.SetActivated(true);
  farWoken.SetActivated(true);
  const std::vector<V3> a = Points(nearWoken), b = Points(farWoken), c = Points(resting);
  // The vehicle stands 10 m off, facing away: no contact.
  Manager().Update(0.016f, {2, 0, -10}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});
  EXPECT_FALSE(Same(Points(nearWoken), a));
  EXPECT_TRUE(Same(Points(farWoken), b));
  EXPECT_TRUE(Same(Points(resting), c));
}

TEST_F(ClothTest, TornStatesRoundTripAndOddStreamsRepairOnlyWhatExists) {
  Install({MakeType(4, 1)});
  ClothManager& manager = Manager();
  manager.GetListener().OnObjectBound(Pole(0, {0, 0, 0}));
  manager.GetListener().OnObjectBound(Pole(1, {4, 0, 0}));
  manager.GetListener().OnObjectBound(Pole(2, {8, 0, 0}));
  Cloth& first = manager.GetCloth(0);
  Cloth& second = manager.GetCloth(1);
  std::vector<float> rests;
  for (int k = 0; k < first.GetLinksInUse(); ++k) rests.push_back(first.GetLinks()[k].rest);

  NET::BitStream whole;
  // Saved before the tear, so this stream marks both cloths as whole, and the later one marks both
  // as torn.
  manager.SaveTornStates(whole);
  ASSERT_TRUE(first.Tear(1));
  ASSERT_TRUE(second.Tear(2));
  NET::BitStream torn;
  manager.SaveTornStates(torn);

  // Back to the state where both were whole: rebuilt from their saved rests, simulated.
  const KIV::uint32 generation = first.GetGeneration();
  NET::BitStream readWhole = NET::BitStream::BitStreamOnBuffer(whole.GetData(), whole.GetByteLength());
  manager.RestoreTornStates(readWhole);
  EXPECT_FALSE(first.IsTorn());
  EXPECT_FALSE(second.IsTorn());
  EXPECT_TRUE(first.IsActivated());
  // A repair rebuilds the cloth and raises the generation by exactly one, which lets a reader
  // notice that its points were replaced.
  EXPECT_EQ(first.GetGeneration(), generation + 1);
  for (int k = 0; k < first.GetLinksInUse(); ++k) {
    EXPECT_FALSE(first.GetLinks()[k].broken) << k;
    // Two rows of 4 horizontal links come first in the array, so indices 0 to 7 are the ones whose
    // rests are compared.
    if (k < 2 * 4) {
      EXPECT_FLOAT_EQ(first.GetLinks()[k].rest, rests[k]) << "horizontal link " << k;
    }
  }

  // A state that holds them torn leaves a torn cloth as it is.
  ASSERT_TRUE(first.Tear(3));
  NET::BitStream readTorn = NET::BitStream::BitStreamOnBuffer(torn.GetData(), torn.GetByteLength());
  manager.RestoreTornStates(readTorn);
  // Column 3 instead of the saved 1 shows that the stream carries only whether a cloth is torn,
  // not where.
  EXPECT_EQ(first.GetTearColumn(), 3);

  // More cloths than the manager has, then a stream that ends early: no instance beyond the array.
  NET::BitStream many;
  // The stream is a 16-bit count followed by one bit per cloth, where false means whole. 300
  // exceeds the 64 instances, so the reader has to stop at its own array.
  many.WriteUInt16(300);
  for (int i = 0; i < 300; ++i) many.WriteBit(false);
  NET::BitStream readMany = NET::BitStream::BitStreamOnBuffer(many.GetData(), many.GetByteLength());
  manager.RestoreTornStates(readMany);
  EXPECT_FALSE(first.IsTorn());
  // Poles 3 to 9 continue the line at 12 m to 36 m. Each is 4 m from the one before and adds a
  // cloth, which fills instances 2 to 8.
  for (int i = 3; i < 10; ++i) manager.GetListener().OnObjectBound(Pole(i, {4.0f * static_cast<float>(i), 0, 0}));
  Cloth& ninth = manager.GetCloth(8);
  ASSERT_TRUE(ninth.IsActive());
  ASSERT_TRUE(first.Tear(1));
  ASSERT_TRUE(ninth.Tear(1));
  NET::BitStream cut;
  cut.WriteUInt16(64);
  // These eight bits fill the third byte. The ninth bit opens a fourth byte, which the reader
  // doesn't get, so the ninth cloth must stay as it is.
  for (int i = 0; i < 8; ++i) cut.WriteBit(false);
  cut.WriteBit(false);
  // Three bytes: the count and the bits of eight cloths.
  NET::BitStream readCut = NET::BitStream::BitStreamOnBuffer(cut.GetData(), 3);
  manager.RestoreTornStates(readCut);
  EXPECT_FALSE(first.IsTorn());
  EXPECT_TRUE(ninth.IsTorn()) << "the stream ended before the ninth cloth";
}

// ---- the settings file and the sine

class ClothFileTest : public xmltest::XmlFolderTest {
 protected:
  void TearDown() override {
    PhysicsAnimators::InstallClothDictionary(nullptr, nullptr);
    XmlFolderTest::TearDown();
  }
};

TEST_F(ClothFileTest, TheDictionaryResolvesItsBehaviourTypesAndRefusesATypeWithoutWidth) {
  // The categories must be in the table before the file is loaded, because the type names are
  // resolved against it. NoSuchType is left out and ends with mask 0.
  const KIV::uint64 banner = CategoryMask("ClothFileBanner");
  const KIV::uint64 flat = CategoryMask("ClothFileFlat");
  ASSERT_TRUE(MakeImage("Data/Physics/ClothSettings.xml",
                        "<ClothDictionary>"
                        "<Cloth Flag=\"Banner\" ObjectCollisionBehaviourTypeId=\"ClothFileBanner\" HorizontalSteps=\"10\" "
                        "VerticalSteps=\"4\" ForceActivation=\"true\" Appearance=\"Star\" TopAttachPoint=\"0,0.5,0\">"
                        "<AttachPoints BottomNullObj=\"B\" TopNullObj=\"T\"/></Cloth>"
                        "<Cloth Flag=\"Flat\" ObjectCollisionBehaviourTypeId=\"ClothFileFlat\" HorizontalSteps=\"0\"/>"
                        "<Cloth Flag=\"Lost\" ObjectCollisionBehaviourTypeId=\"NoSuchType\" HorizontalSteps=\"2\"/>"
                        "</ClothDictionary>"));
  const ClothManager::ClothDictionary* dictionary =
      PhysicsAnimators::LoadClothDescriptors("Data/Physics/ClothSettings.xml");
  ASSERT_NE(dictionary, nullptr);
  ASSERT_EQ(dictionary->Cloth.Count(), 3);
  const Type& first = dictionary->Cloth[0];
  EXPECT_EQ(first.GetMask(), banner);
  EXPECT_TRUE(first.ForceActivation);
  EXPECT_EQ(first.Appearance, ClothManager::Star);
  EXPECT_FLOAT_EQ(first.TopAttachPoint.y, 0.5f);
  ASSERT_EQ(first.AttachPoints.Count(), 1);
  EXPECT_EQ(first.AttachPoints[0].TopNullObj, CObjectId("T"));
  EXPECT_FLOAT_EQ(first.Damp, 0.9f) << "defaults stay";
  EXPECT_EQ(first.MaxStrips, 64);
  EXPECT_EQ(dictionary->Cloth[1].GetMask(), 0u) << "no width: refused, kept at its index";
  EXPECT_EQ(dictionary->Cloth[2].GetMask(), 0u);
  EXPECT_TRUE(ClothManager::AnyTypeMatchesMask(banner));
  EXPECT_FALSE(ClothManager::AnyTypeMatchesMask(flat));
  EXPECT_EQ(ClothManager::GetPositionCapacity(), 2 * 11 * 5) << "the refused type counts for nothing";

  // A failed load also takes out the dictionary installed before it, so the old types no longer
  // match.
  EXPECT_EQ(PhysicsAnimators::LoadClothDescriptors("Data/Physics/Missing.xml"), nullptr);
  EXPECT_EQ(PhysicsAnimators::GetClothDictionary(), nullptr);
  EXPECT_FALSE(ClothManager::AnyTypeMatchesMask(banner));
}

TEST(FastSine, FollowsTheSineOverManyTurns) {
  // The range covers about 32 turns either way. Both functions get the same x, so rounding that
  // builds up in the loop variable doesn't count as an error.
  for (float x = -200.0f; x <= 200.0f; x += 0.0137f) {
    ASSERT_NEAR(PhysicsAnimators::FastSine(x), std::sin(static_cast<double>(x)), 4e-5) << x;
  }
  // A NaN must give 0, so it can't pass through the sine into the cloth's points.
  EXPECT_EQ(PhysicsAnimators::FastSine(std::nanf("")), 0.0f);
}

}  // namespace

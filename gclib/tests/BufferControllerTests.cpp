// Deferred object writes: matrices and palettes reach the objects at the synchronisation, levels of
// detail and hidden flags view by view in the following period; full tables refuse further stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/ViewHooks.h"
#include "gclib/tests/support/ControllerChanges.h"
#include "kiv/render/Controller.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"

namespace buffer_tests {

using GCLib::BufferController;
using GCLib::BufferControllersManager;

KIV::GMatrix Translation(float x, float y, float z) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

class BufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two synchronisations empty both halves of the banks left by another test.
    manager->Synchronise();
    manager->Synchronise();
  }
  void TearDown() override {
    manager->Synchronise();
    manager->Synchronise();
    for (KIV::CObject3d* object : objects) object->Release();
  }
  KIV::CObject3d* Object(const char* name = "object") {
    objects.push_back(KIV::NewObject<KIV::CObject3d>(name));
    return objects.back();
  }
  KIV::CLODModel3d* Model(const char* name = "model") {
    auto* model = KIV::NewObject<KIV::CLODModel3d>(name);
    model->AddLevel(0.0f, nullptr);
    model->AddLevel(10.0f, nullptr);
    objects.push_back(model);
    return model;
  }

  BufferControllersManager* manager = BufferControllersManager::GetInstance();
  std::vector<KIV::CObject3d*> objects;
};

TEST_F(BufferTest, OneObjectKeepsOneMatrixSlotPerPeriodWithItsLastMatrix) {
  KIV::CObject3d* object = Object();
  BufferController* controller = GCLib::CreateBufferController(object);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->GetOwner(), object);
  GCLib::StoreMatrix(controller, Translation(1, 0, 0));
  GCLib::StoreMatrix(controller, Translation(2, 0, 0));
  EXPECT_EQ(manager->GetPendingMatrixCount(), 1);
  // Until the synchronisation the pending matrix is the answer, not the object's own.
  EXPECT_FLOAT_EQ(object->GetLocalMatrix()[12], 0.0f);
  EXPECT_FLOAT_EQ(GCLib::GetObjectWorldMatrix(object).m[3][0], 2.0f);

  manager->Synchronise();
  EXPECT_FLOAT_EQ(object->GetLocalMatrix()[12], 2.0f);
  EXPECT_EQ(manager->GetPendingMatrixCount(), 0);
  EXPECT_EQ(object->GetRefCount(), 2) << "the slot keeps its count for the next period";
  // The next period gives the object a new slot, the same one, still counted once.
  GCLib::StoreMatrix(controller, Translation(3, 0, 0));
  EXPECT_EQ(manager->GetPendingMatrixCount(), 1);
  EXPECT_EQ(controller->m_uiMatrixSlot, 0u);
  EXPECT_EQ(object->GetRefCount(), 2);
  manager->Synchronise();
  manager->Synchronise();
  EXPECT_FLOAT_EQ(object->GetLocalMatrix()[12], 3.0f) << "a period without a store writes nothing";
  EXPECT_EQ(object->GetRefCount(), 1) << "a period without a store lets the reference go";
}

// A slot kept counted from the last period belongs to whichever object takes it next: the one it held
// is let go then, and every slot the period leaves unused lets its object go at the synchronisation.
TEST_F(BufferTest, AMatrixSlotTakenByAnotherObjectLetsTheOneItHeldGo) {
  KIV::CObject3d* a = Object("a");
  KIV::CObject3d* b = Object("b");
  KIV::CObject3d* c = Object("c");
  const struct {
    const char* what;
    std::vector<KIV::CObject3d*> stored;
    std::vector<int> counts;  // of a, b and c once the period is synchronised
  } periods[] = {
      {"a, b", {a, b}, {2, 2, 1}},
      {"b, a: swapped", {b, a}, {2, 2, 1}},
      {"c only", {c}, {1, 1, 2}},
      {"a, b, c", {a, b, c}, {2, 2, 2}},
      {"nothing", {}, {1, 1, 1}},
  };
  float x = 0.0f;
  for (const auto& period : periods) {
    SCOPED_TRACE(period.what);
    x += 1.0f;
    for (KIV::CObject3d* object : period.stored) {
      GCLib::StoreMatrix(GCLib::GetOrCreateBufferController(object), Translation(x, 0, 0));
      EXPECT_EQ(GCLib::GetObjectWorldMatrix(object).m[3][0], x);
    }
    manager->Synchronise();
    for (KIV::CObject3d* object : period.stored) EXPECT_FLOAT_EQ(object->GetLocalMatrix()[12], x);
    EXPECT_EQ(a->GetRefCount(), period.counts[0]);
    EXPECT_EQ(b->GetRefCount(), period.counts[1]);
    EXPECT_EQ(c->GetRefCount(), period.counts[2]);
  }
}

// A store's hint is taken as the object's slot only when that slot holds the object: below the count
// (this period's slot) or at it (the next slot, still counting the object from the last period). Any
// other hint, one past the count or at the tables' room, gives the next slot afresh or is refused.
TEST_F(BufferTest, AMatrixHintLeadsToItsSlotOnlyWhereTheSlotHoldsTheObject) {
  KIV::CObject3d* a = Object("a");
  KIV::CObject3d* b = Object("b");
  KIV::CObject3d* c = Object("c");
  const KIV::uint32 none = BufferController::kNoSlot;
  // The last period left a in slot 0 and b in slot 1, both counted.
  EXPECT_EQ(manager->StoreLocalMatrix(a, none, Translation(9, 0, 0)), 0u);
  EXPECT_EQ(manager->StoreLocalMatrix(b, none, Translation(9, 0, 0)), 1u);
  manager->Synchronise();
  const struct {
    const char* what;
    KIV::CObject3d* object;
    KIV::uint32 hint;
    KIV::uint32 slot;  // answered
    int count;         // pending afterwards
  } stores[] = {
      {"b, one past the count", b, 1, 0, 1},
      {"a, at the count: the slot kept b", a, 1, 1, 2},
      {"a again, below the count", a, 1, 1, 2},
      {"c, at the count of an empty slot", c, 2, 2, 3},
      {"b, below the count of another's slot", b, 2, 3, 4},
  };
  float x = 0.0f;
  for (const auto& store : stores) {
    SCOPED_TRACE(store.what);
    x += 1.0f;
    EXPECT_EQ(manager->StoreLocalMatrix(store.object, store.hint, Translation(x, 0, 0)), store.slot);
    EXPECT_EQ(manager->GetPendingMatrixCount(), store.count);
    const KIV::GMatrix* pending = manager->FindPendingMatrix(store.object, store.slot);
    ASSERT_NE(pending, nullptr);
    EXPECT_FLOAT_EQ(pending->m[3][0], x);
  }
  manager->Synchronise();
  EXPECT_FLOAT_EQ(a->GetLocalMatrix()[12], 3.0f);
  EXPECT_FLOAT_EQ(b->GetLocalMatrix()[12], 5.0f);
  EXPECT_FLOAT_EQ(c->GetLocalMatrix()[12], 4.0f);
  // b counted in slots 0 and 3, a in slot 1, c in slot 2.
  EXPECT_EQ(a->GetRefCount(), 2);
  EXPECT_EQ(b->GetRefCount(), 3);
  EXPECT_EQ(c->GetRefCount(), 2);
  manager->ReleaseAll();

  // A full table: a hint at its room is refused, not read past its last slot.
  std::vector<KIV::CObject3d*> many;
  for (int i = 0; i < BufferControllersManager::kMatrixSlots; ++i) many.push_back(Object("many"));
  for (int i = 0; i < BufferControllersManager::kMatrixSlots; ++i) manager->StoreLocalMatrix(many[i], none, Translation(1, 0, 0));
  const KIV::uint64 dropped = manager->GetDroppedCount();
  const auto room = static_cast<KIV::uint32>(BufferControllersManager::kMatrixSlots);
  EXPECT_EQ(manager->StoreLocalMatrix(a, room, Translation(7, 0, 0)), none);
  EXPECT_EQ(manager->GetDroppedCount(), dropped + 1);
  EXPECT_EQ(manager->GetPendingMatrixCount(), BufferControllersManager::kMatrixSlots);
  EXPECT_EQ(manager->StoreLocalMatrix(many.back(), room - 1, Translation(8, 0, 0)), room - 1);
  manager->Synchronise();
  EXPECT_FLOAT_EQ(a->GetLocalMatrix()[12], 3.0f);
  EXPECT_FLOAT_EQ(many.back()->GetLocalMatrix()[12], 8.0f);
  manager->ReleaseAll();
}

// The slots keep their objects counted past the synchronisation; at the end of whatever made them
// every slot lets its object go: a matrix stored last period and this one, levels and hidden flags
// in both halves. What was pending is dropped, and the tables take stores afresh afterwards.
TEST_F(BufferTest, ReleasingAllLetsEverySlotsObjectGo) {
  KIV::CObject3d* moved = Object("moved");
  KIV::CObject3d* shown = Object("shown");
  KIV::CLODModel3d* model = Model();
  const KIV::uint32 none = BufferController::kNoSlot;
  for (float x : {1.0f, 2.0f}) {
    manager->StoreLocalMatrix(moved, none, Translation(x, 0, 0));
    manager->StoreLod(model, none, 1, 0);
    manager->StoreHidden(shown, none, 1, 0);
    if (x == 1.0f) manager->Synchronise();
  }
  EXPECT_GT(moved->GetRefCount(), 1);
  EXPECT_GT(model->GetRefCount(), 1);
  EXPECT_GT(shown->GetRefCount(), 1);
  manager->ReleaseAll();
  for (KIV::CObject3d* object : objects) EXPECT_EQ(object->GetRefCount(), 1) << object->GetName();
  EXPECT_EQ(manager->GetPendingMatrixCount(), 0);
  for (int half : {0, 1}) {
    EXPECT_EQ(manager->GetLodCount(half), 0);
    EXPECT_EQ(manager->GetHiddenCount(half), 0);
  }
  manager->Synchronise();
  EXPECT_FLOAT_EQ(moved->GetLocalMatrix()[12], 1.0f) << "the dropped matrix is not written";
  EXPECT_EQ(manager->StoreLocalMatrix(moved, none, Translation(3, 0, 0)), 0u);
  manager->Synchronise();
  EXPECT_FLOAT_EQ(moved->GetLocalMatrix()[12], 3.0f);
}

TEST_F(BufferTest, WorldMatrixMultipliesPendingMatricesUpTheParents) {
  KIV::CObject3d* parent = Object("parent");
  KIV::CObject3d* child = Object("child");
  ASSERT_TRUE(parent->AddChild(child));
  GCLib::UpdateObjectBufferController(Translation(10, 0, 0), parent);
  GCLib::UpdateObjectBufferController(Translation(0, 1, 0), child);
  KIV::GMatrix world;
  GCLib::ComputeWorldMatrix(world, child);
  EXPECT_FLOAT_EQ(world.m[3][0], 10.0f);
  EXPECT_FLOAT_EQ(world.m[3][1], 1.0f);
  // An animated object answers its animation's matrix.
  // Made directly: the game registers its own controller under the animation's class id.
  auto* animation = KIV::NewObject<KIV::AnimationController>();
  ASSERT_NE(animation, nullptr);
  const float placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
  animation->SetMatrix(placed);
  child->SetController(animation);
  animation->Release();
  EXPECT_FLOAT_EQ(GCLib::GetObjectWorldMatrix(child).m[3][2], 9.0f);
}

// The floats read in place, and the matrix GetObjectWorldMatrix answers, are all sixteen of the
// object's own matrix, then of its pending one once stored, then of its animation's over both.
TEST_F(BufferTest, TheMatrixFloatsInPlaceFollowOwnThenPendingThenAnimatedMatrix) {
  KIV::CObject3d* object = Object();
  const KIV::GMatrix own = Translation(1, 2, 3);
  object->SetLocalMatrix(&own.m[0][0]);
  auto expectAnswer = [&](const KIV::GMatrix& expected, const char* when) {
    const GCLib::BufferLock held;
    EXPECT_EQ(std::memcmp(GCLib::GetObjectWorldMatrixFloats(held, object), &expected.m[0][0], sizeof expected.m), 0)
        << when;
    const KIV::GMatrix whole = GCLib::GetObjectWorldMatrix(held, object);
    EXPECT_EQ(std::memcmp(&whole.m[0][0], &expected.m[0][0], sizeof expected.m), 0) << when;
  };
  expectAnswer(own, "own");
  const KIV::GMatrix pending = Translation(4, 5, 6), again = Translation(-7, 0.5f, 9);
  GCLib::UpdateObjectBufferController(pending, object);
  expectAnswer(pending, "pending");
  GCLib::UpdateObjectBufferController(again, object);
  expectAnswer(again, "stored again");
  auto* animation = KIV::NewObject<KIV::AnimationController>();
  ASSERT_NE(animation, nullptr);
  KIV::GMatrix placed = Translation(7, 8, 9);
  placed.m[0][1] = 0.25f;  // not a translation only
  animation->SetMatrix(&placed.m[0][0]);
  object->SetController(animation);
  animation->Release();
  expectAnswer(placed, "animated");
  const GCLib::BufferLock held;
  EXPECT_EQ(std::memcmp(GCLib::GetObjectWorldMatrixFloats(held, nullptr), &KIV::GMatrix::IDENTITY.m[0][0],
                        sizeof(KIV::GMatrix::IDENTITY.m)),
            0);
  const KIV::GMatrix none = GCLib::GetObjectWorldMatrix(held, nullptr);
  EXPECT_EQ(std::memcmp(&none.m[0][0], &KIV::GMatrix::IDENTITY.m[0][0], sizeof(KIV::GMatrix::IDENTITY.m)), 0);
}

TEST_F(BufferTest, WorldMatrixIsTheOrderedProductOfPendingAndOwnMatricesBitForBit) {
  // Three levels, none of them commuting: the wrist's pending turn, the forearm's own matrix (no
  // pending one), the shoulder's pending turn and scale. The answer is wrist x forearm x shoulder,
  // multiplied in that order exactly as GMatrix does it (replays and saved states hold these bits).
  KIV::CObject3d* shoulder = Object("shoulder");
  KIV::CObject3d* forearm = Object("forearm");
  KIV::CObject3d* wrist = Object("wrist");
  ASSERT_TRUE(shoulder->AddChild(forearm));
  ASSERT_TRUE(forearm->AddChild(wrist));
  KIV::GMatrix a, b, c;
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) {
      a.m[r][k] = 0.1f * float(r + 1) + 0.37f * float(k) - 0.2f;
      b.m[r][k] = float(r * 4 + k) / 7.0f - 0.9f;
      c.m[r][k] = 1.3f - 0.11f * float(r * k) + 0.05f * float(k);
    }
  }
  GCLib::UpdateObjectBufferController(a, wrist);
  forearm->SetLocalMatrix(&b.m[0][0]);
  GCLib::UpdateObjectBufferController(c, shoulder);
  KIV::GMatrix expected, step;
  a.Multiply(step, b);
  step.Multiply(expected, c);
  KIV::GMatrix world;
  GCLib::ComputeWorldMatrix(world, wrist);
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(world.m[r][k], expected.m[r][k]) << "row " << r << ", column " << k;
  }
  // Any run of rows alone (a position, a rotation, the rows kept two a register with an odd one
  // left) is the same bits, from the walk and from a chain of the object.
  {
    const GCLib::BufferLock held;
    const GCLib::WorldChain chain(held, wrist);
    for (int first = 0; first < 4; ++first) {
      for (int count = 1; first + count <= 4; ++count) {
        float walked[16], fromChain[16];
        GCLib::ComputeWorldRows(held, walked, wrist, first, count);
        chain.Rows(held, wrist, fromChain, first, count);
        const size_t bytes = sizeof(float) * 4 * static_cast<size_t>(count);
        EXPECT_EQ(std::memcmp(walked, &expected.m[first][0], bytes), 0) << "walked rows " << first << " + " << count;
        EXPECT_EQ(std::memcmp(fromChain, &expected.m[first][0], bytes), 0) << "chain rows " << first << " + " << count;
      }
    }
  }
  // After the synchronisation the objects' own matrices give the same world.
  manager->Synchronise();
  KIV::GMatrix synced;
  GCLib::ComputeWorldMatrix(synced, wrist);
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(synced.m[r][k], expected.m[r][k]) << "row " << r << ", column " << k;
  }
}

// A chain made once answers, for its object and each ancestor, the rows the walk gives, also after
// a slotted object of it was stored again; an object off the chain or past the walk's depth is not in it.
TEST_F(BufferTest, AWorldChainGivesEachOfItsObjectsTheWalksRowsAndSeesLaterStoresInTheirSlots) {
  KIV::CObject3d* shoulder = Object("shoulder");
  KIV::CObject3d* forearm = Object("forearm");
  KIV::CObject3d* wrist = Object("wrist");
  KIV::CObject3d* aside = Object("aside");
  ASSERT_TRUE(shoulder->AddChild(forearm));
  ASSERT_TRUE(forearm->AddChild(wrist));
  ASSERT_TRUE(shoulder->AddChild(aside));
  KIV::GMatrix a, b, c;
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) {
      a.m[r][k] = 0.1f * float(r + 1) + 0.37f * float(k) - 0.2f;
      b.m[r][k] = float(r * 4 + k) / 7.0f - 0.9f;
      c.m[r][k] = 1.3f - 0.11f * float(r * k) + 0.05f * float(k);
    }
  }
  GCLib::UpdateObjectBufferController(a, wrist);
  forearm->SetLocalMatrix(&b.m[0][0]);
  GCLib::UpdateObjectBufferController(c, shoulder);
  const GCLib::BufferLock held;
  const GCLib::WorldChain chain(held, wrist);
  auto same = [&](const char* when) {
    const KIV::CObject3d* objects[] = {wrist, forearm, shoulder};
    for (int at = 0; at < 3; ++at) {
      ASSERT_EQ(chain.Find(objects[at]), at) << when;
      for (const auto& [first, count] : {std::pair{0, 4}, std::pair{3, 1}, std::pair{0, 3}, std::pair{1, 2}}) {
        float fromChain[16], walked[16];
        chain.Rows(held, objects[at], fromChain, first, count);
        GCLib::ComputeWorldRows(held, walked, objects[at], first, count);
        EXPECT_EQ(std::memcmp(fromChain, walked, sizeof(float) * 4 * count), 0)
            << when << ": object " << at << ", rows " << first << " to " << first + count - 1;
      }
    }
    // The leading objects' translations carried up together are each one's own walk.
    for (int count = 1; count <= 3; ++count) {
      float together[12], walked[4];
      ASSERT_TRUE(chain.LeadingTranslations(count, together)) << when << ": " << count << " leading";
      for (int at = 0; at < count; ++at) {
        GCLib::ComputeWorldRows(held, walked, objects[at], 3, 1);
        EXPECT_EQ(std::memcmp(together + 4 * at, walked, sizeof walked), 0)
            << when << ": translation " << at << " of " << count << " leading";
      }
    }
  };
  same("as made");
  GCLib::StoreMatrix(held, GCLib::GetBufferController(shoulder), b);
  GCLib::StoreMatrix(held, GCLib::GetBufferController(wrist), c);
  same("after the stores");
  EXPECT_EQ(chain.Find(aside), -1);
  {
    // An object outside the chain is walked on its own.
    float fromChain[16], walked[16];
    chain.Rows(held, aside, fromChain, 0, 4);
    GCLib::ComputeWorldRows(held, walked, aside, 0, 4);
    EXPECT_EQ(std::memcmp(fromChain, walked, sizeof walked), 0);
  }
  EXPECT_EQ(chain.Find(nullptr), -1);
  // Deeper than the walk goes: the chain holds none of its objects.
  std::vector<KIV::CObject3d*> tall{Object("top")};
  for (int i = 0; i < 300; ++i) {
    tall.push_back(Object("link"));
    ASSERT_TRUE(tall[tall.size() - 2]->AddChild(tall.back()));
  }
  const GCLib::WorldChain deep(held, tall.back());
  EXPECT_EQ(deep.Find(tall.back()), -1);
  const GCLib::WorldChain shallow(held, tall[200]);
  EXPECT_EQ(shallow.Find(tall[200]), 0);
  EXPECT_EQ(shallow.Find(tall[0]), 200);
  // No leading translations from a chain cut at the depth limit, one shorter than asked, or for a
  // count outside 1 to 3; the rows are left as they were.
  const GCLib::WorldChain two(held, forearm);
  const struct {
    const GCLib::WorldChain* chain;
    int count;
  } refused[] = {{&deep, 1}, {&two, 3}, {&chain, 0}, {&chain, 4}};
  for (const auto& r : refused) {
    float rows[16];
    std::fill(std::begin(rows), std::end(rows), 7.0f);
    EXPECT_FALSE(r.chain->LeadingTranslations(r.count, rows)) << r.count << " leading";
    EXPECT_TRUE(std::all_of(std::begin(rows), std::end(rows), [](float v) { return v == 7.0f; })) << r.count << " leading";
  }
}

// Leading translations of chains longer than three, with every object's matrix its own: each row is
// multiplied by every matrix above its object, pending or own, as the object's walk multiplies it.
TEST_F(BufferTest, LeadingTranslationsOfALongChainAreEachObjectsWalk) {
  for (int length : {4, 6}) {
    std::vector<KIV::CObject3d*> chainObjects;
    for (int i = 0; i < length; ++i) {
      chainObjects.push_back(Object("link"));
      if (i > 0) {
        ASSERT_TRUE(chainObjects[i]->AddChild(chainObjects[i - 1]));
      }
    }
    for (int i = 0; i < length; ++i) {
      KIV::GMatrix m;
      for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) m.m[r][k] = 0.3f * float(r - k) + 0.07f * float(i * (k + 1)) - 0.45f + 0.01f * float(r * r);
      }
      // Every other object has a pending matrix, the rest are read from the objects themselves.
      if (i % 2 == 0) {
        GCLib::UpdateObjectBufferController(m, chainObjects[i]);
      } else {
        chainObjects[i]->SetLocalMatrix(&m.m[0][0]);
      }
    }
    const GCLib::BufferLock held;
    const GCLib::WorldChain chain(held, chainObjects[0]);
    for (int count = 1; count <= 3; ++count) {
      float together[12], walked[4];
      ASSERT_TRUE(chain.LeadingTranslations(count, together)) << length << " long, " << count << " leading";
      for (int at = 0; at < count; ++at) {
        GCLib::ComputeWorldRows(held, walked, chainObjects[at], 3, 1);
        EXPECT_EQ(std::memcmp(together + 4 * at, walked, sizeof walked), 0)
            << length << " long: translation " << at << " of " << count << " leading";
      }
    }
  }
}

TEST_F(BufferTest, LodOfAModelWithTwoChildModelsFillsThreeSlotsAndReachesThemNextPeriod) {
  KIV::CLODModel3d* root = Model("root");
  KIV::CLODModel3d* a = Model("a");
  KIV::CLODModel3d* b = Model("b");
  KIV::CObject3d* plain = Object("plain");
  root->AddChild(a);
  root->AddChild(plain);
  plain->AddChild(b);
  GCLib::SetLodDeferred(root, 1, 0);
  GCLib::SetLodDeferred(root, 0, 1);
  const int written = manager->GetLodWriteHalf();
  EXPECT_EQ(manager->GetLodCount(written), 3);
  EXPECT_EQ(GCLib::GetBufferController(plain), nullptr);
  // Nothing reaches the models while the game writes; the render side reads after the swap.
  EXPECT_EQ(GCLib::ApplyLodView(0), 1 - written);
  EXPECT_EQ(b->GetActiveLOD(), KIV::CLODModel3d::LODLEVEL_AUTO);
  manager->Synchronise();
  EXPECT_EQ(GCLib::ApplyLodView(1), written);
  EXPECT_EQ(a->GetActiveLOD(), 0);
  EXPECT_EQ(GCLib::ApplyLodView(0), written);
  EXPECT_EQ(b->GetActiveLOD(), 1);
}

TEST_F(BufferTest, RepeatedApplicationOfOneViewIsSkipped) {
  KIV::CLODModel3d* model = Model();
  GCLib::SetLodDeferred(model, 2, 0);
  GCLib::SetLodDeferred(model, 3, 1);
  manager->Synchronise();
  GCLib::ApplyLodView(1);
  EXPECT_EQ(model->GetActiveLOD(), 3);
  model->SetActiveLOD(9);
  GCLib::ApplyLodView(1);
  EXPECT_EQ(model->GetActiveLOD(), 9) << "the second application of view 1 must do nothing";
  GCLib::ApplyLodView(0);
  EXPECT_EQ(model->GetActiveLOD(), 2);
  GCLib::ApplyLodView(1);
  EXPECT_EQ(model->GetActiveLOD(), 3);
  // The synchronisation leaves view 0 on the model before it lets the half go.
  manager->Synchronise();
  EXPECT_EQ(model->GetActiveLOD(), 2);
  EXPECT_EQ(model->GetRefCount(), 1);
}

TEST_F(BufferTest, HiddenFlagsFollowTheViewBeingDrawn) {
  KIV::CObject3d* object = Object();
  object->SetFlags(0x10);
  GCLib::SetHiddenDeferred(object, 1, 0);
  GCLib::SetHiddenDeferred(object, 0, 1);
  EXPECT_EQ(object->GetFlags(), 0x10u);
  manager->Synchronise();
  GCLib::ApplyHiddenView(0);
  EXPECT_EQ(object->GetFlags(), 0x11u);
  GCLib::ApplyHiddenView(1);
  EXPECT_EQ(object->GetFlags(), 0x10u);
}

// The hidden and level-of-detail slots keep their objects counted from one period of a half to its
// next: a flag and a level changed back and forth, objects swapped, dropped and taken up again reach
// the objects in the period after each store, and an object is held past a synchronisation exactly
// when that period stored it, so none is let go later than when each half let all of its go.
TEST_F(BufferTest, HiddenFlagsAndLevelsChangedAcrossPeriodsReachTheObjectsAndHoldOnlyThisPeriodsObjects) {
  KIV::CLODModel3d* a = Model("a");
  KIV::CLODModel3d* b = Model("b");
  struct Store {
    KIV::CLODModel3d* object;
    KIV::uint8 hidden[2];
    KIV::int32 level[2];
  };
  const struct {
    const char* what;
    std::vector<Store> stored;
  } periods[] = {
      {"a hidden, b shown", {{a, {1, 0}, {1, 0}}, {b, {0, 1}, {0, 1}}}},
      {"both flipped", {{a, {0, 1}, {0, 1}}, {b, {1, 0}, {1, 0}}}},
      {"flipped back", {{a, {1, 0}, {1, 0}}, {b, {0, 1}, {0, 1}}}},
      {"swapped order", {{b, {1, 1}, {1, 1}}, {a, {0, 0}, {0, 0}}}},
      {"a only", {{a, {1, 1}, {1, 0}}}},
      {"b only", {{b, {0, 0}, {1, 1}}}},
      {"nothing", {}},
      {"both again", {{a, {0, 1}, {1, 0}}, {b, {1, 0}, {0, 1}}}},
      {"nothing again", {}},
      {"still nothing", {}},
  };
  for (const auto& period : periods) {
    SCOPED_TRACE(period.what);
    for (const Store& store : period.stored) {
      for (int view : {0, 1}) {
        GCLib::SetHiddenDeferred(store.object, store.hidden[view], view);
        GCLib::SetLodDeferred(store.object, store.level[view], view);
      }
    }
    manager->Synchronise();
    for (int view : {1, 0}) {
      GCLib::ApplyHiddenView(view);
      GCLib::ApplyLodView(view);
      for (const Store& store : period.stored) {
        EXPECT_EQ((store.object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0, store.hidden[view] != 0)
            << store.object->GetName() << " view " << view;
        EXPECT_EQ(store.object->GetActiveLOD(), store.level[view]) << store.object->GetName() << " view " << view;
      }
    }
    for (KIV::CLODModel3d* object : {a, b}) {
      bool stored = false;
      for (const Store& store : period.stored) stored = stored || store.object == object;
      EXPECT_EQ(object->GetRefCount() > 1, stored) << object->GetName();
    }
  }
  for (KIV::CObject3d* object : objects) EXPECT_EQ(object->GetRefCount(), 1) << object->GetName();
}

// A slot the bank hands out again starts from the defaults: an object written for one view only is
// neither hidden nor switched to another level in the other view by what the slot's last occupant
// left there.
TEST_F(BufferTest, AReusedSlotGivesTheViewNotWrittenNoFlagOrLevelOfItsLastOccupant) {
  KIV::CObject3d* first = Object("first");
  KIV::CLODModel3d* firstModel = Model("firstModel");
  GCLib::SetHiddenDeferred(first, 1, 1);
  GCLib::SetLodDeferred(firstModel, 1, 1);
  // Two periods later the same bank half (and its first slots) takes the next writes.
  manager->Synchronise();
  manager->Synchronise();
  KIV::CObject3d* second = Object("second");
  KIV::CLODModel3d* secondModel = Model("secondModel");
  GCLib::SetHiddenDeferred(second, 1, 0);
  GCLib::SetLodDeferred(secondModel, 1, 0);
  manager->Synchronise();
  GCLib::ApplyHiddenView(1);
  GCLib::ApplyLodView(1);
  EXPECT_EQ(second->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
  EXPECT_EQ(secondModel->GetActiveLOD(), 0);
}

TEST_F(BufferTest, SkinPaletteReachesTheSkinControllerAtTheSynchronisation) {
  KIV::CObject3d* object = Object();
  KIV::Controller* skin = KIV::ControllerManager::Create(KIV::SkinController::kClassId);
  ASSERT_NE(skin, nullptr);
  object->SetController(skin);
  skin->Release();
  KIV::CGrowableArray<KIV::GMatrix> palette;
  palette.PushBack(Translation(1, 2, 3));
  palette.PushBack(Translation(4, 5, 6));
  BufferController* controller = GCLib::CreateBufferController(object);
  GCLib::StoreSkinPalette(controller, palette);
  auto* held = static_cast<KIV::SkinController*>(object->GetControllerById(KIV::SkinController::kClassId));
  EXPECT_EQ(held->GetPaletteSize(), 0);
  manager->Synchronise();
  ASSERT_EQ(held->GetPaletteSize(), 2);
  EXPECT_FLOAT_EQ(held->GetPaletteMatrix(1)[13], 5.0f);
  EXPECT_EQ(manager->GetPendingPaletteCount(), 0);
}

// A skin's palette storage goes back and forth between the skin and its slot (and the giver of a
// handed-over palette): each period's skin must hold exactly what was stored last, whatever sizes
// came before, and a period without a store must leave it as it was.
TEST_F(BufferTest, SkinPalettesOfChangingSizesReachTheirSkinsExactlyEachPeriod) {
  struct Period {
    int firstCount;   // matrices stored for the first skin, -1 for no store
    int secondCount;  // the same for the second skin
  };
  const Period periods[] = {{3, 1}, {1, 4}, {5, -1}, {-1, 2}, {0, 3}, {2, 0}, {-1, -1}, {4, 4}};
  KIV::CObject3d* objects[2] = {Object("first"), Object("second")};
  KIV::SkinController* skins[2] = {};
  BufferController* controllers[2] = {};
  for (int k = 0; k < 2; ++k) {
    KIV::Controller* made = KIV::ControllerManager::Create(KIV::SkinController::kClassId);
    ASSERT_NE(made, nullptr);
    objects[k]->SetController(made);
    made->Release();
    skins[k] = static_cast<KIV::SkinController*>(objects[k]->GetControllerById(KIV::SkinController::kClassId));
    controllers[k] = GCLib::CreateBufferController(objects[k]);
  }
  std::vector<float> expected[2];
  int updates[2] = {0, 0};
  for (int p = 0; p < static_cast<int>(sizeof periods / sizeof periods[0]); ++p) {
    const int counts[2] = {periods[p].firstCount, periods[p].secondCount};
    for (int k = 0; k < 2; ++k) {
      if (counts[k] < 0) continue;
      KIV::CGrowableArray<KIV::GMatrix> palette;
      for (int j = 0; j < counts[k]; ++j) palette.PushBack(Translation(static_cast<float>(p), static_cast<float>(j), static_cast<float>(k)));
      // A store overwritten in the same period is never seen.
      KIV::CGrowableArray<KIV::GMatrix> stale;
      stale.PushBack(Translation(-1, -1, -1));
      GCLib::StoreSkinPalette(controllers[k], stale);
      expected[k].clear();
      for (int j = 0; j < counts[k]; ++j) expected[k].insert(expected[k].end(), &palette[j].m[0][0], &palette[j].m[0][0] + 16);
      // Every other store hands its floats over (the animation's way) instead of copying them: the
      // slot's storage, whatever it held, goes back to the giver.
      if ((p + k) % 2 == 1) {
        std::vector<float> given = expected[k];
        GCLib::TakeSkinPalette(controllers[k], given);
      } else {
        GCLib::StoreSkinPalette(controllers[k], palette);
      }
      ++updates[k];
    }
    manager->Synchronise();
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(testing::Message() << "period " << p << ", skin " << k);
      ASSERT_EQ(skins[k]->GetPaletteSize() * 16, static_cast<int>(expected[k].size()));
      for (int j = 0; j < skins[k]->GetPaletteSize(); ++j) {
        EXPECT_EQ(0, std::memcmp(skins[k]->GetPaletteMatrix(j), &expected[k][static_cast<size_t>(j) * 16], 16 * sizeof(float)));
      }
      EXPECT_EQ(skins[k]->GetPaletteUpdates(), updates[k]);
    }
  }
  // Dropping what is stored leaves the skins with the last synchronised palettes.
  GCLib::StoreSkinPalette(controllers[0], KIV::CGrowableArray<KIV::GMatrix>());
  manager->ReleaseAll();
  EXPECT_EQ(skins[0]->GetPaletteSize() * 16, static_cast<int>(expected[0].size()));
  EXPECT_EQ(skins[0]->GetPaletteUpdates(), updates[0]);
}

TEST_F(BufferTest, FullTablesRefuseTheNextStoreAndCountIt) {
  std::vector<BufferController*> controllers;
  for (int i = 0; i < BufferControllersManager::kMatrixSlots + 1; ++i) {
    controllers.push_back(GCLib::CreateBufferController(Object("many")));
  }
  const KIV::uint64 dropped = manager->GetDroppedCount();
  for (int i = 0; i < BufferControllersManager::kMatrixSlots; ++i) GCLib::StoreMatrix(controllers[i], Translation(1, 0, 0));
  EXPECT_EQ(manager->GetPendingMatrixCount(), BufferControllersManager::kMatrixSlots);
  BufferController* last = controllers.back();
  GCLib::StoreMatrix(last, Translation(5, 0, 0));
  EXPECT_EQ(last->m_uiMatrixSlot, BufferController::kNoSlot);
  EXPECT_EQ(manager->GetDroppedCount(), dropped + 1);
  // A stored object may still update its own slot.
  GCLib::StoreMatrix(controllers[0], Translation(2, 0, 0));
  EXPECT_EQ(manager->GetDroppedCount(), dropped + 1);
  // The hidden table refuses the same way.
  for (int i = 0; i < BufferControllersManager::kHiddenSlots; ++i) GCLib::SetHiddenDeferred(controllers[i]->GetOwner(), 1, 0);
  GCLib::SetHiddenDeferred(last->GetOwner(), 1, 0);
  EXPECT_EQ(last->m_uiHiddenSlot, BufferController::kNoSlot);
  manager->Synchronise();
  EXPECT_FLOAT_EQ(controllers[0]->GetOwner()->GetLocalMatrix()[12], 2.0f);
  EXPECT_FLOAT_EQ(last->GetOwner()->GetLocalMatrix()[12], 0.0f);
}

// The race's set-up stores hidden flags on a worker while the main loop synchronises: stores from
// two threads racing the half flips must leave every slot's reference taken once and let go once,
// with every table count in its room (a race shows as a reference kept or dropped too often, or as
// the sanitizer's report). The run is bounded by its rounds.
TEST_F(BufferTest, StoresFromTwoThreadsWhileAThirdSynchronisesKeepEveryReferenceCounted) {
  constexpr int kPerThread = 16;
  constexpr int kRounds = 400;
  struct Stored {
    KIV::CObject3d* object;
    BufferController* controller;
    int references;  // before any store
  };
  std::vector<Stored> sets[2];
  for (std::vector<Stored>& set : sets) {
    for (int i = 0; i < kPerThread; ++i) {
      KIV::CObject3d* model = Model();
      BufferController* controller = GCLib::CreateBufferController(model);
      set.push_back({model, controller, model->GetRefCount()});
    }
  }
  std::atomic<int> storing{2};
  auto store = [&storing](std::vector<Stored>& set) {
    for (int round = 0; round < kRounds; ++round) {
      for (const Stored& s : set) {
        GCLib::SetHiddenDeferred(s.controller, s.object, static_cast<KIV::uint8>(round & 1), round & 1);
        s.controller->m_uiLodSlot = s.controller->GetManager()->StoreLod(s.object, s.controller->m_uiLodSlot, round % 2, 0);
      }
    }
    storing.fetch_sub(1);
  };
  bool countsInRoom = true;
  std::thread synchroniser([this, &storing, &countsInRoom] {
    while (storing.load() > 0) {
      manager->Synchronise();
      for (int half = 0; half < 2; ++half) {
        countsInRoom = countsInRoom && manager->GetLodCount(half) <= BufferControllersManager::kLodSlots &&
                       manager->GetHiddenCount(half) <= BufferControllersManager::kHiddenSlots;
      }
    }
  });
  std::thread first(store, std::ref(sets[0]));
  std::thread second(store, std::ref(sets[1]));
  first.join();
  second.join();
  synchroniser.join();
  EXPECT_TRUE(countsInRoom);
  manager->Synchronise();
  manager->Synchronise();
  // Every slot's reference is let go: each object has the references it had before.
  for (const std::vector<Stored>& set : sets) {
    for (const Stored& s : set) EXPECT_EQ(s.object->GetRefCount(), s.references);
  }
}

// An item keeps each object's controller; an object that replaced or dropped it (a reload of its
// controllers) must still get the item's writes, through the controller it has now.
TEST_F(BufferTest, AnItemWritesThroughTheControllerItsObjectHasNowAfterOneIsReplacedOrRemoved) {
  for (const gclibtest::ControllerChange& c : gclibtest::kControllerChanges) {
    SCOPED_TRACE(c.name);
    KIV::CObject3d* object = Object();
    GCLib::GraphicItem item;
    ASSERT_EQ(item.AddObject(object, nullptr, nullptr, 0), 1);
    const BufferController* first = GCLib::GetBufferController(object);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(item.GetObjectEntry(0).Controller(), first);

    c.change(object);
    item.WriteMatrix(Translation(4, 0, 0));
    item.SetHidden(true, 0);
    const BufferController* now = GCLib::GetBufferController(object);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(item.GetObjectEntry(0).Controller(), now);
    EXPECT_EQ(now->GetOwner(), object);
    EXPECT_NE(now->m_uiMatrixSlot, BufferController::kNoSlot);
    EXPECT_NE(now->m_uiHiddenSlot, BufferController::kNoSlot);

    manager->Synchronise();
    EXPECT_FLOAT_EQ(object->GetLocalMatrix()[12], 4.0f);
    manager->Synchronise();
    EXPECT_EQ(object->GetFlags() & KIV::CObject3d::kFlagHidden, KIV::CObject3d::kFlagHidden);
  }
}

// A copied entry keeps the controller alive on its own: the item outlives neither its object's
// reference to it nor the copy's.
TEST_F(BufferTest, ACopiedItemEntryKeepsItsObjectsControllerCounted) {
  KIV::CObject3d* object = Object();
  GCLib::GraphicItem item;
  item.AddObject(object, nullptr, nullptr, 0);
  BufferController* controller = GCLib::GetBufferController(object);
  const int held = controller->GetRefCount();
  {
    const GCLib::GraphicItem::ObjectEntry copy = item.GetObjectEntry(0);
    EXPECT_EQ(controller->GetRefCount(), held + 1);
    EXPECT_EQ(copy.Controller(), controller);
  }
  EXPECT_EQ(controller->GetRefCount(), held);
}

}  // namespace buffer_tests

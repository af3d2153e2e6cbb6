// Fuzz targets of the cloths and the bushes.
// - cloth_settings_fuzz: the input is a "ClothSettings.xml" document (text behind a first byte with
//   bit 3 set, else its binary image), installed as the dictionary; poles of every type are bound in
//   pairs, a vehicle rides through them for two seconds, a pole is hit and the torn states go round
//   a stream.
// - grass_settings_fuzz: the input is a "GrassManager.xml" document (same framing); a manager made
//   from it bends a row of bushes under a passing bike and lets them rise.
// - cloth_torn_states_fuzz: the input is a stream read by the torn-state restore of a manager with
//   nine cloths, four of them torn.
// No point or bush may end up off the numbers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "collidables/ClothManager.h"
#include "collidables/GrassManager.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/math/GQuaternion.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "net/BitStream.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/world/Object.h"

namespace {

using PhysicsAnimators::ClothManager;
using V3 = KIV::GVector3;

bool Finite(const V3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class Pole : public Physics::Object {
 public:
  Pole(float x, float z, KIV::uint64 mask) {
    m_matrix = KIV::GMatrix::IDENTITY;
    m_matrix.m[3][0] = x;
    m_matrix.m[3][2] = z;
    SetBehaviourMask(mask);
  }
  void GetMatrix(KIV::GMatrix& out) const override { out = m_matrix; }

 private:
  KIV::GMatrix m_matrix;
};

// Points are read at even indices only: 2 rows of 6 points are checked at 0, 2 and so on up to 22.
// Inactive cloths are skipped, and abort makes the fuzzer report the input. The grass target does
// not call this, hence maybe_unused.
[[maybe_unused]] void CheckCloths(const ClothManager& manager) {
  for (const ClothManager::ClothInstance& cloth : manager.GetCloths()) {
    if (!cloth.IsActive()) continue;
    for (int i = 0; i < cloth.GetRows() * cloth.GetPointsPerRow(); ++i) {
      if (!Finite(cloth.GetPositions()[2 * i])) std::abort();
    }
  }
}

// The behaviour types the seeds' cloth types name.
void AddCategories() {
  for (const char* name : {"BannerPole", "NET", "TAPEBARRIER"}) Physics::CollisionCategoryTable::FindOrAdd(CObjectId(name));
}

}  // namespace

// libFuzzer calls this once before the first input, so the categories are already in the table
// when a dictionary or the torn scene names them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  AddCategories();
  return 0;
}

#if defined(CLOTH_FUZZ_SETTINGS)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    if (ClothManager::ClothDictionary* read = PhysicsAnimators::ReadClothDictionaryFile("Fuzz.xml")) {
      while (read->Cloth.Count() > 6) read->Cloth.PopBack();
      // Together with the cut to six types, this bounds the work for one input: at most 12 poles
      // and two attach points per type.
      for (ClothManager::ClothProperties& type : read->Cloth) {
        while (type.AttachPoints.Count() > 2) type.AttachPoints.PopBack();
      }
      const ClothManager::ClothDictionary* dictionary = PhysicsAnimators::InstallClothDictionary(read, "Fuzz.xml");
      {
        ClothManager manager;
        // Declared after the manager and therefore destroyed before it, so the manager has to be
        // cleared before this block ends.
        std::vector<std::unique_ptr<CollidablePoolSlot>> slots;
        for (int t = 0; t < dictionary->Cloth.Count(); ++t) {
          const KIV::uint64 mask = dictionary->Cloth[t].GetMask();
          for (int k = 0; k < 2; ++k) {
            slots.push_back(std::make_unique<CollidablePoolSlot>());
            // The two poles of a type stand 6 apart along x and the types 10 apart along z: type 2
            // gets (0, 0, 20) and (6, 0, 20).
            slots.back()->body = MemNew<Pole>(6.0f * static_cast<float>(k), 10.0f * static_cast<float>(t), mask);
            manager.GetListener().OnObjectBound(*slots.back());
          }
        }
        CheckCloths(manager);
        // The vehicle moves from x = -2 to 9.9 at z = 0, through the first type's pair: it reaches
        // the pole at 0 in step 20 and the one at 6 in step 80. The hit comes in between, at x =
        // 1. A dictionary without types leaves no slots, so the hit is skipped.
        for (int step = 0; step < 120; ++step) {
          const V3 at{-2.0f + 0.1f * static_cast<float>(step), 1.0f, 0.0f};
          manager.Update(1.0f / 60.0f, at, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.5f});
          if (step == 30 && !slots.empty()) manager.GetListener().OnObjectHit(slots[0]->body);
        }
        CheckCloths(manager);
        NET::BitStream stream;
        manager.SaveTornStates(stream);
        NET::BitStream back = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
        manager.RestoreTornStates(back);
        CheckCloths(manager);
        manager.Reset();
        // The slots go after the manager has let go of them.
        manager.Clear();
      }
      // Done after the inner block, so the dictionary stays installed for as long as the manager
      // exists.
      PhysicsAnimators::InstallClothDictionary(nullptr, nullptr);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}

#elif defined(CLOTH_FUZZ_GRASS)

namespace {

class Bush : public Physics::Object {
 public:
  explicit Bush(float x) : m_at{x, 0.0f, 0.3f} {
    m_rotation.x = m_rotation.y = m_rotation.z = 0.0f;
    m_rotation.w = 1.0f;
    // With bushes 0.1 apart, the first 21 (x up to 2) are benders and the remaining 19 yelders, so
    // one pass covers both.
    SetBehaviourMask(Physics::g_collisionCategoryTrigger.mask |
                     (x > 2.0f ? Physics::g_collisionCategoryYelder.mask : Physics::g_collisionCategoryBender.mask));
  }
  void GetTransform(V3& p, KIV::GQuaternion& q) const override {
    p = m_at;
    q = m_rotation;
  }
  void SetTransform(const V3& p, const KIV::GQuaternion& q) override {
    m_at = p;
    m_rotation = q;
    // Checking each write stops the run at the call that produced the bad transform, not at some
    // later frame.
    if (!Finite(p) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) std::abort();
  }

 private:
  V3 m_at;
  KIV::GQuaternion m_rotation;
};

class Bike : public Physics::Object {
 public:
  void GetTransform(V3& p, KIV::GQuaternion& q) const override {
    p = at;
    q.x = q.y = q.z = 0.0f;
    q.w = 1.0f;
  }
  void GetLinearVelocity(V3& out) const override { out = {5.0f, 0.0f, 0.0f}; }
  void GetLocalBounds(V3& min, V3& max) const override {
    min = {-0.4f, 0.0f, -1.0f};
    max = {0.4f, 1.2f, 1.0f};
  }
  V3 at;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    if (PhysicsAnimators::GrassManagerProperties* read = PhysicsAnimators::ReadGrassManagerProperties("Fuzz.xml")) {
      PhysicsAnimators::GrassManager* manager = PhysicsAnimators::GrassManager::Create(*read);
      // The properties are destroyed as soon as the manager exists, so Create must copy whatever
      // the manager needs later.
      PhysicsAnimators::GrassManagerProperties::GetMetadata()->GetInstancer()->Destroy(read);
      std::vector<std::unique_ptr<Bush>> bushes;
      for (int i = 0; i < 40; ++i) bushes.push_back(std::make_unique<Bush>(0.1f * static_cast<float>(i)));
      Bike bike;
      // The bike moves from x = -1 to 4.97. For the first 120 frames, up to x = 2.57, each bush is
      // reported as touched however far away it is; the last 80 frames only update the bends.
      for (int frame = 0; frame < 200; ++frame) {
        bike.at = {-1.0f + 0.03f * static_cast<float>(frame), 0.0f, 0.0f};
        for (auto& bush : bushes) {
          Physics::CollisionInfo info;
          info.otherObject = bush.get();
          info.ownObject = &bike;
          if (frame < 120) manager->OnCollision(info);
        }
        manager->UpdateBends();
      }
      // The manager goes first, while the bushes and the bike it was told about still exist.
      MemDelete(manager);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}

#else

namespace {

struct TornScene {
  TornScene() {
    auto* dictionary = static_cast<ClothManager::ClothDictionary*>(
        ClothManager::ClothDictionary::GetMetadata()->GetInstancer()->Create());
    ClothManager::ClothProperties type;
    type.Flag = "Banner";
    type.ObjectCollisionBehaviourTypeId = CObjectId("BannerPole");
    type.HorizontalSteps = 6;
    type.VerticalSteps = 2;
    type.MaxDistance = 10.0f;
    dictionary->Cloth.PushBack(type);
    PhysicsAnimators::InstallClothDictionary(dictionary, "torn states");
    manager = std::make_unique<ClothManager>();
    const KIV::uint64 mask = dictionary->Cloth[0].GetMask();
    for (int i = 0; i < 10; ++i) {
      slots[i].body = MemNew<Pole>(5.0f * static_cast<float>(i), 0.0f, mask);
      manager->GetListener().OnObjectBound(slots[i]);
    }
  }
  // Declared before the manager so that they outlive it, members being destroyed in reverse order.
  CollidablePoolSlot slots[10];
  std::unique_ptr<ClothManager> manager;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept for the whole run, so the state one input leaves behind is
  // still there for the next.
  static TornScene scene;
  ClothManager& manager = *scene.manager;
  // Tears every second cloth again for each input, because an earlier restore may have changed
  // them; the stream then meets both torn and whole cloths.
  for (int i = 0; i < manager.GetClothCount(); i += 2) manager.GetCloth(i).Tear(1);
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  manager.RestoreTornStates(stream);
  CheckCloths(manager);
  return 0;
}

#endif

// Fuzz targets of the deformable skeleton pools.
// - deformable_objects_fuzz: the input is a "DeformableObjects.xml" document (text behind a first
//   byte with bit 3 set, else its binary image); the manager builds its pools for a group of three
//   skinned substitutes (each pool's skeleton is the process's own 12-point panel whatever file the
//   document names), then three bodies are hit, stepped for two seconds and the commands flushed.
// - deformable_offsets_fuzz: the input is an offsets text read into a 12-point panel skeleton.
// No point or joint may end up off the numbers.
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "collidables/DeformableSkeletonManager.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/render/Controller.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderObjects.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/world/Object.h"

namespace {

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutFloat(std::string& out, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(out, v);
}

// The panel: two rails of six points 0.5 m apart, rails and posts linked.
const std::string& PanelPath() {
  static const std::string path = [] {
    std::string bytes;
    Put32(bytes, 1000001);
    Put32(bytes, 12);
    for (int rail = 0; rail < 2; ++rail) {
      for (int i = 0; i < 6; ++i) {
        for (float f : {i * 0.5f, 0.5f + rail * 0.5f, 0.0f, 1.0f, 0.2f}) PutFloat(bytes, f);
      }
    }
    Put32(bytes, 16);
    for (int rail = 0; rail < 2; ++rail) {
      for (int i = 0; i < 5; ++i) {
        Put32(bytes, rail * 6 + i);
        Put32(bytes, rail * 6 + i + 1);
      }
    }
    for (int i = 0; i < 6; ++i) {
      Put32(bytes, i);
      Put32(bytes, i + 6);
    }
    const std::string file = fuzzsupport::ProcessTempFolder("deformable_objects_fuzz") + "/Panel.skl";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return file;
  }();
  return path;
}

bool Finite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckSkeleton(const PhysicsAnimators::DeformableSkeleton& skeleton) {
  for (const KIV::GVector3& p : skeleton.Points) {
    if (!Finite(p)) std::abort();
  }
  if (!(skeleton.DamageLevel >= 0.0f && skeleton.DamageLevel <= 1.0f)) std::abort();
}

#if defined(DEFORMABLE_FUZZ_OBJECTS)

class Body : public Physics::Object {
 public:
  void GetMatrix(KIV::GMatrix& out) const override { out = KIV::GMatrix::IDENTITY; }
  void GetLinearVelocity(KIV::GVector3& out) const override { out = linear; }
  void SetLinearVelocity(const KIV::GVector3& v) override { linear = v; }
  KIV::GVector3 linear{2.0f, 0.0f, 1.0f};
};

struct Scene {
  Scene() {
    for (int i = 0; i < 3; ++i) {
      KIV::Material* material = KIV::NewObject<KIV::Material>("Skin");
      material->DeclareParam(KIV::Hash32("g_vMorphJoints") & 0x7FFFFFFFu, 0);
      KIV::EffectWrapper* effect = KIV::NewObject<KIV::EffectWrapper>();
      effect->Parse("param g_vMorphJoints\n");
      material->BindEffect(effect, 0);
      effect->Release();
      KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("Skin", 8u);
      mesh->AddMaterial(material);
      material->Release();
      KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>("Substitute");
      object->SetMesh(mesh);
      mesh->Release();
      auto* skin = static_cast<KIV::SkinController*>(KIV::ControllerManager::Create(KIV::SkinController::kClassId));
      std::vector<float> bones;
      for (int rail = 0; rail < 2; ++rail)
        for (int b = 0; b < 6; ++b) bones.insert(bones.end(), {b * 0.5f, 0.5f + rail * 0.5f, 0.0f});
      skin->SetSkeleton(0, bones.data(), 12);
      object->SetController(skin);
      skin->Release();
      objects.push_back(object);
      auto* d = KIV::NewObject<CDeformableCollidableObj3d>();
      d->SetManager(&set);
      d->Init(object, 0);
      set.AddObject(d);
      set.AddGroupMember(set.RegisterDeformable(object), d);
      d->Release();
    }
  }
  ~Scene() {
    for (KIV::CObject3d* object : objects) object->Release();
  }
  CDeformableCollidableObj3dManager set;
  std::vector<KIV::CObject3d*> objects;
};

#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  PanelPath();
  return 0;
}

#if defined(DEFORMABLE_FUZZ_OBJECTS)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scene scene;
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    // The document's own pool records, each pointed at the panel (a few at most).
    if (DeformableSkeletonManager::Settings* read = ReadDeformableObjectsSettings("Fuzz.xml")) {
      while (read->Pool.Count() > 4) read->Pool.PopBack();
      for (int i = 0; i < read->Pool.Count(); ++i) {
        read->Pool[i].SkeletonFileName = KIV::TString<char>(PanelPath().c_str());
        read->Pool[i].Type = CObjectId(i % 2 == 0 ? "DeformableObjects" : "Other");
        read->Pool[i].CollisionBehaviourType = CObjectId("BENDER");
      }
      DeformableSkeletonManager manager;
      manager.Init(*read, &scene.set, "Fuzz.xml");
      DeformableSkeletonManager::Settings::GetMetadata()->GetInstancer()->Destroy(read);
      {
        Body bodies[3];
        for (Body& b : bodies) b.SetBehaviourMask(Physics::g_collisionCategoryBender.mask);
        for (int step = 0; step < 240; ++step) {
          if (step % 40 == 0) {
            Body& b = bodies[(step / 40) % 3];
            Physics::CollisionInfo info;
            const float impulse = 500.0f * static_cast<float>(1 + step / 40) * (size > 8 ? data[size - 1] : 1);
            info.Set({}, {1.0f, 0.6f, 0.05f}, {}, {0.0f, 0.0f, -1.0f}, impulse, 0, Physics::NoCollisionMaterial(),
                     nullptr, &b);
            manager.OnCollision(info);
            if (!Finite(b.linear)) std::abort();
          }
          manager.Update();
          if (step % 2 == 0) manager.FlushGraphicCommands();
        }
        manager.FlushGraphicCommands();
        for (int p = 0; p < manager.GetPoolCount(); ++p) {
          DeformableSkeletonPool& pool = manager.GetPool(p);
          for (int e = 0; e < pool.GetEntryCount(); ++e) CheckSkeleton(pool.GetEntry(e).m_skeleton);
        }
        // Every substitute back as the next input finds it, while the bodies that borrowed them live.
        manager.Init(DeformableSkeletonManager::Settings(), &scene.set, "none");
      }
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzsupport::ProcessTempFolder("deformable_objects_fuzz") + "/Offsets.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  PhysicsAnimators::DeformableSkeleton skeleton;
  if (!skeleton.Load(PanelPath().c_str(), 0.0f, 0.0f)) return 0;
  const std::vector<KIV::GVector3> before(skeleton.Points.begin(), skeleton.Points.end());
  const bool whole = ReadDeformableSkeletonOffsets(skeleton, path.c_str());
  CheckSkeleton(skeleton);
  if (!whole) {
    // A file that was not read whole changes nothing.
    for (int i = 0; i < skeleton.Points.Count(); ++i) {
      if (skeleton.Points[i].x != before[i].x || skeleton.Points[i].y != before[i].y) std::abort();
    }
  }
  return 0;
}

#endif

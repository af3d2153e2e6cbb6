// Fuzz targets of the collidable-object manager, over a rigid-body world and a play manager whose main
// spline is a closed loop of radius 50 m.
// - COLLIDABLES_FUZZ_SETTINGS: any bytes as the settings document (its binary image, or its XML text
//   when bit 0 of the first byte is set; bit 1 an online race, bit 2 a static-only binding), read by
//   a manager that binds twelve posts round the loop and the track's other objects, then follows a
//   reference round the loop, resets and syncs.
// - COLLIDABLES_FUZZ_REPLAY: any bytes as replay samples of six cones bound to a dynamic processor:
//   the first byte picks the reader (dynamics, graphics, interpolation between the two halves of the
//   input, objects with or without the restore, or all of them), the second the interpolation
//   fraction; then a physics step, the sync and the three writers. No body may end up off the numbers.
// - otherwise: any bytes as the user properties of three track objects (each property a key picked
//   from the names the manager reads, and a value typed by the next byte), bound under fixed settings.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SplineWriter.h"
#include "collidables/CollidableObjectManager.h"
#include "collidables/DynamicObjectsProcessor.h"
#include "net/BitStream.h"
#include "physics/world/Object.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/meta/GVariant.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/splines/CurveFollower.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// Each input gets its own short-lived game world and manager, while the physics world, the splines
// and the race record are built once and shared by every run. An entry point serves a settings
// document from memory, makes and registers the objects, and hands the world to a driver that
// creates a manager, binds it, works it and deletes it. Only then are the objects unregistered and
// released. Results are not compared with expected values: a run fails by crashing or, in the
// replay build, by the trap on a body position that is not finite.
constexpr float kRadius = 50.0f;
constexpr const char* kSettingsPath = "Data/Physics/CollidableObjects.xml";

// What outlives a single input. The race record points at the play manager held in the same
// struct, so a Scene must stay at one address once it is set up.
struct Scene {
  Physics::BulletWorld* physics = nullptr;
  CZL_PlayManager play;
  CollidableRaceRecord race;
};

// Builds the scene on the first call and returns the same one afterwards. It is held through a
// pointer and never deleted, so no destructor of it runs at process exit.
Scene& GetScene() {
  static Scene* scene = [] {
    auto* s = new Scene;
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("default"));
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("Wooden_Fence"));
    s->physics = Physics::BulletWorld::Builder::Create(nullptr, 1000, 1000);
    std::vector<float> points;
    // The circumference is about 314.16 m, so n is 314 and neighbouring points lie roughly one
    // metre apart.
    const int n = static_cast<int>(2.0f * 3.14159265f * kRadius);
    for (int i = 0; i < n; ++i) {
      const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
      points.insert(points.end(), {kRadius * std::cos(a), 0.0f, kRadius * std::sin(a)});
    }
    // Both splines are sampled from the same points, so a reference on the guidance line also runs
    // along the main line.
    const std::string package =
        trackmake::WriteSplinePackage({trackmake::SampleAlong("Main", points, true, 4.0f, 4.0f),
                                       trackmake::SampleAlong("AIGuidanceSpline", points, true, 4.0f, 4.0f)},
                                      {});
    s->play.LoadSplinesFromBuffer(package.data(), package.size());
    s->race.playManager = &s->play;
    return s;
  }();
  return *scene;
}

// Makes a box that stands on y = 0 at (x, z), 2 * half wide and height tall. The caller owns the
// returned reference and must release it.
KIV::CObject3d* MakeObject(const char* name, float x, float z, float half, float height) {
  KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
  const float lo[3] = {-half, 0.0f, -half}, hi[3] = {half, height, half};
  KIV::CMesh* mesh = objtest::MakeMesh(name, lo, hi);
  object->SetMesh(mesh);
  // Drops the reference from MakeMesh; from here the mesh lives through the object.
  mesh->Release();
  object->SetLocalBoundingBox(lo, hi);
  // The translation sits in the last four elements, so x and z land at indices 12 and 14.
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1};
  object->SetLocalMatrix(m);
  objtest::SetString(object, "CollidableObject", "A");
  return object;
}

#ifndef COLLIDABLES_FUZZ_REPLAY
// Binds the world's objects, follows a reference once round the loop, resets and syncs.
void Exercise(CGameWorld& world, bool online, bool staticOnly) {
  Scene& scene = GetScene();
  // Done before each manager is built, so that lookups remembered under an earlier input's
  // settings don't carry over to this one.
  CollidableObjectManager::ForgetCategoryLookups();
  auto* manager = MemNew<CollidableObjectManager>(scene.physics, scene.race, online);
  if (manager == nullptr) return;
  manager->BindObjects(&world, staticOnly);
  CZL_CurveFollower follower;
  // A reference on the guidance line is followed instead of the (absent) vehicle.
  const CZL_SampledSpline* guidance = scene.play.FindSpline(CObjectId("AIGuidanceSpline"));
  // Without a guidance spline the lap is skipped, but the reset, the sync and the second binding
  // still run.
  if (guidance != nullptr) {
    // The start position is the point the loop below gives for step 0, so the first update asks
    // for no jump.
    follower.Attach(guidance, scene.play.GetSplinePackage(), {kRadius, 0.0f, 0.0f});
    manager->SetReferenceFollower(&follower);
    for (int step = 0; step < 40; ++step) {
      // Forty steps of 9 degrees make one lap, about 7.85 m of arc per step.
      const float a = 2.0f * 3.14159265f * static_cast<float>(step) / 40.0f;
      follower.Update({kRadius * std::cos(a), 0.0f, kRadius * std::sin(a)}, 10);
      manager->Update();
    }
    // The follower is a local variable. Detaching it also makes the reset, the second binding and
    // the last update run without a reference.
    manager->SetReferenceFollower(nullptr);
  }
  manager->Reset();
  manager->SyncGraphics();
  // Binds the same manager a second time with the opposite mode, so every input goes through both
  // the static-only and the full binding, and through a change from one to the other.
  manager->BindObjects(&world, !staticOnly);
  manager->Update();
  // The manager goes while the world and its objects are still alive; the caller clears and
  // releases those afterwards.
  MemDelete(manager);
}
#endif

// Changes only the parse-text bit and keeps the other options. The XML manager is a singleton, so
// the choice lasts beyond the call and each input has to set it again before its document is read.
void SetXmlText(bool text) {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
}

#ifdef COLLIDABLES_FUZZ_REPLAY
// The pool size of 4 is deliberately below the six cones registered for this target, and the 0 to
// 3 range takes in their 0.4 by 0.5 m boxes.
constexpr const char* kReplaySettings =
    "<CollidableObjectPropertyArray>"
    "<processorParameters ClassID=\"DynamicProcessorParameters\" Id=\"DynamicObjects\" poolSize=\"4\" "
    "minDim=\"0\" maxDim=\"3\"/>"
    "<collidableObject id=\"default\" collisionShapeType=\"1\"/>"
    "</CollidableObjectPropertyArray>";

bool Finite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Needs at least one byte, which the entry point ensures. One manager reads the samples, steps,
// syncs and writes, and is then checked and deleted.
void ReplayOnce(CGameWorld& world, const uint8_t* data, size_t size) {
  Scene& scene = GetScene();
  CollidableObjectManager::ForgetCategoryLookups();
  auto* manager = MemNew<CollidableObjectManager>(scene.physics, scene.race, false);
  if (manager == nullptr) return;
  manager->BindObjects(&world, false);
  const uint8_t op = data[0];
  // Byte 0 gives 0 and byte 255 gives exactly 1, so the fraction never leaves the range 0 to 1.
  const float t = size > 1 ? static_cast<float>(data[1]) / 255.0f : 0.5f;
  // With two bytes or fewer there is no payload: the pointer stays valid and the length is 0, so
  // the readers meet empty streams.
  const uint8_t* body = size > 2 ? data + 2 : data;
  const KIV::uint32 length = size > 2 ? static_cast<KIV::uint32>(size - 2) : 0;
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(body, length);
  // An odd length gives the extra byte to the second half: 7 payload bytes split into 3 and 4.
  NET::BitStream a = NET::BitStream::BitStreamOnBuffer(body, length / 2);
  NET::BitStream b = NET::BitStream::BitStreamOnBuffer(body + length / 2, length - length / 2);
  // The flag bits overlap the value that picks the reader, yet the combinations stay reachable: 2,
  // 12, 17 and 27 all select case 2, with the flag and the last argument as 0/0, 1/0, 0/1 and 1/1.
  const bool flag = (op & 8) != 0;
  switch (op % 5) {
    case 0: manager->ReadDynamicsState(stream); break;
    case 1: manager->ReadGraphicsState(stream); break;
    case 2: manager->InterpolateGraphicsState(a, b, t, flag, (op & 16) != 0 ? 1 : 0); break;
    case 3: manager->ReadObjectsState(stream, flag); break;
    default:
      manager->ReadObjectsState(stream, true);
      manager->InterpolateGraphicsState(a, b, t, flag, 1);
      // The first read moved the stream on, so it is rewound to let the dynamics reader see the
      // same bytes from the start.
      stream.SetPosition(0);
      manager->ReadDynamicsState(stream);
      manager->ClearPendingStates();
      break;
  }
  // The step comes before the writers and the check, so values taken from the samples have gone
  // through an update by then.
  manager->Update();
  manager->SyncGraphics();
  NET::BitStream out;
  manager->WriteDynamicsState(out);
  manager->WriteGraphicsState(out);
  manager->WriteObjectsState(out);
  for (CollidableObjectsProcessor* processor : manager->GetProcessors()) {
    for (const CollidablePoolSlot& slot : processor->GetActiveObjects()) {
      // A slot without a body has no transform to check.
      if (slot.body == nullptr) continue;
      KIV::GVector3 p;
      KIV::GQuaternion q;
      slot.body->GetTransform(p, q);
      // The trap stops the process at once, which the fuzzer records as a crash on this input.
      if (!Finite(p)) __builtin_trap();
    }
  }
  manager->ClearAllStates();
  MemDelete(manager);
}
#endif

#if !defined(COLLIDABLES_FUZZ_SETTINGS) && !defined(COLLIDABLES_FUZZ_REPLAY)
constexpr const char* kKeys[] = {"PhyCategory", "PhyMass",  "PhyLinearDamping", "PhyAngularDamping",
                                 "PhyMaterial", "PhyType",  "PhyTrigger",       "PhyShape",
                                 "PhyIgnoreCameraCollision", "PhyGroupType", "CollidableObject", "IS_VEHICLE_OBJECT"};
// Valid categories, shapes and types are mixed with numbers, "nan" and an empty text, so a
// property can also receive a value that doesn't suit it.
constexpr const char* kTexts[] = {"default", "Wooden_Fence", "Cone", "Bender", "Yelder", "Respawn", "LaunchingRamp",
                                  "Trigger", "Deformable1", "Breakable", "BBox", "CMesh", "ConvexHull", "CapsuleY",
                                  "Drivable", "StartBarrier", "RaceBarrier", "KINEMATIC", "1.5", "-3", "nan", "",
                                  "true", "Static"};
// The two processors meet at a dimension of 6, and the three objects are 1, 5 and 9 m wide, so
// their sizes lie on both sides of the limit.
constexpr const char* kFixedSettings =
    "<CollidableObjectPropertyArray>"
    "<processorParameters ClassID=\"StaticProcessorParameters\" Id=\"StaticObjects\" poolSize=\"2\" minDim=\"0\" "
    "maxDim=\"6\" notify=\"true\"/>"
    "<processorParameters ClassID=\"FixedProcessorParameters\" Id=\"FixedObjects\" poolSize=\"2\" minDim=\"6\" "
    "maxDim=\"1000\"/>"
    "<collidableObject id=\"default\" collisionShapeType=\"1\"/>"
    "<collidableObject id=\"Cone\" collisionShapeType=\"64\" mass=\"2\"/>"
    "<collidableObjectsSettings><fixedObjectsSettings fixedObjectsMinDistance=\"40\"/></collidableObjectsSettings>"
    "</CollidableObjectPropertyArray>";

// The next property of the object from the input: a key, a value type and the value's bytes.
void ReadProperty(KIV::CObject3d* object, const uint8_t*& p, const uint8_t* end) {
  if (end - p < 2) {
    p = end;
    return;
  }
  const char* key = kKeys[p[0] % (sizeof kKeys / sizeof kKeys[0])];
  const uint8_t type = p[1];
  p += 2;
  KIV::GVariant value;
  switch (type % 5) {
    case 0:
      value.SetString(kTexts[(p < end ? *p++ : 0) % (sizeof kTexts / sizeof kTexts[0])]);
      break;
    case 1: {
      float f = 0.0f;
      // With fewer than four bytes left the value is 0 and nothing is consumed, so those bytes are
      // read as the next property. Four raw bytes may also form an infinity or a NaN.
      if (end - p >= 4) {
        std::memcpy(&f, p, 4);
        p += 4;
      }
      value.SetReal(f);
      break;
    }
    case 2:
      value.SetBool(p < end && (*p++ & 1) != 0);
      break;
    case 3: {
      // The length byte is only looked at, not consumed, so it is also the first character: 0x43
      // gives three characters starting with "C". The length is at most 15 and is cut to what is
      // left.
      const size_t n = std::min<size_t>(static_cast<size_t>(end - p), p < end ? *p % 16 : 0);
      const std::string text(reinterpret_cast<const char*>(p), n);
      p += n;
      // Passed as a C string, so the value ends at the first zero byte in the text.
      value.SetString(text.c_str());
      break;
    }
    default:
      // The byte is taken as signed, so 0xFF gives -1 and the range is -128 to 127.
      value.SetInt(p < end ? static_cast<int8_t>(*p++) : 0);
      break;
  }
  objtest::SetProperty(object, key, value);
}
#endif

}  // namespace

// The file layer is started before the scene, and both before the first input, so the inputs share
// one setup.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  GetScene();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every target reads data[0], so an empty input is turned away here; inputs above 65536 bytes
  // are skipped to bound the work.
  if (size == 0 || size > (1u << 16)) return 0;
  CGameWorld world;
#ifdef COLLIDABLES_FUZZ_SETTINGS
  const bool text = (data[0] & 1) != 0;
  SetXmlText(text);
  const std::string path = text ? kSettingsPath : "Data/Physics/CollidableObjects.bml";
  // The first byte holds the option bits and is not part of the document, which may therefore be
  // empty.
  if (!fuzzsupport::ServeFromRam(path.c_str(), data + 1, size - 1)) return 0;
  std::vector<KIV::CObject3d*> objects;
  for (int i = 0; i < 12; ++i) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(i) / 12.0f;
    const std::string name = "Post" + std::to_string(i);
    // The posts stand on a circle of 56 m, 6 m outside the loop. Posts 0, 4 and 8 are 8 m tall and
    // the others 1.2 m.
    objects.push_back(MakeObject(name.c_str(), (kRadius + 6.0f) * std::cos(a), (kRadius + 6.0f) * std::sin(a), 0.2f,
                                 i % 4 == 0 ? 8.0f : 1.2f));
    // Posts 0 and 6 become cones, 3 and 9 wooden fences, and the rest keep no category. With the
    // trigger type on 0, 5 and 10, post 0 carries both properties.
    if (i % 3 == 0) objtest::SetString(objects.back(), "PhyCategory", i % 2 == 0 ? "Cone" : "Wooden_Fence");
    if (i % 5 == 0) objtest::SetString(objects.back(), "PhyType", "Trigger");
  }
  for (KIV::CObject3d* object : objects) world.GetCollidableObjects().RegisterObject3d(nullptr, object);
  Exercise(world, (data[0] & 2) != 0, (data[0] & 4) != 0);
#elif defined(COLLIDABLES_FUZZ_REPLAY)
  SetXmlText(true);
  if (!fuzzsupport::ServeFromRam(kSettingsPath, kReplaySettings, std::strlen(kReplaySettings))) return 0;
  std::vector<KIV::CObject3d*> objects;
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * 0.05f;
    const std::string name = "Cone" + std::to_string(i);
    // Steps of 0.05 rad at 50 m put the cones about 2.5 m apart along the loop.
    objects.push_back(MakeObject(name.c_str(), kRadius * std::cos(a), kRadius * std::sin(a), 0.2f, 0.5f));
    objtest::SetString(objects.back(), "PhyMass", "4");
  }
  for (KIV::CObject3d* object : objects) world.GetCollidableObjects().RegisterObject3d(nullptr, object);
  ReplayOnce(world, data, size);
#else
  SetXmlText(true);
  if (!fuzzsupport::ServeFromRam(kSettingsPath, kFixedSettings, std::strlen(kFixedSettings))) return 0;
  std::vector<KIV::CObject3d*> objects;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Object" + std::to_string(i);
    const float a = static_cast<float>(i) * 0.3f;
    objects.push_back(MakeObject(name.c_str(), kRadius * std::cos(a), kRadius * std::sin(a), 0.5f + 2.0f * i, 1.0f));
    // Each object takes 0 to 7 properties. The loop also stops when the input runs out, so later
    // objects may get none.
    const int count = p < end ? *p++ % 8 : 0;
    for (int k = 0; k < count && p < end; ++k) ReadProperty(objects.back(), p, end);
  }
  for (KIV::CObject3d* object : objects) world.GetCollidableObjects().RegisterObject3d(nullptr, object);
  Exercise(world, false, false);
#endif
  // The world's list is emptied before the references from MakeObject are given up, so it never
  // refers to an object released here.
  world.GetCollidableObjects().Clear();
  for (KIV::CObject3d* object : objects) object->Release();
  fuzzsupport::ResetFileLayer();
  return 0;
}

// Fuzz target of the vehicle's graphic behaviours: item names, object tags, "Scale" and "Offset"
// vectors and behaviour parameter texts (dirt zones among them) from the input, on a small component
// of boxed, sphered and emitting objects; every behaviour class is attached and updated with each
// kind of input. The damaged look's behaviours (damage and dirt records of "|" key=value fields,
// lights, levers, glowing discs, detachable parts) read the same parameter texts.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gclib/behaviours/AntennaBehaviour.h"
#include "gclib/behaviours/DamageBehaviour.h"
#include "gclib/behaviours/DetachedPartSwitchBehaviour.h"
#include "gclib/behaviours/DirtBehaviour.h"
#include "gclib/behaviours/DirtWheelBehaviour.h"
#include "gclib/behaviours/IncandescentBrakeBehaviour.h"
#include "gclib/behaviours/LeverBehaviour.h"
#include "gclib/behaviours/LightBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/SectorBasedItem.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "gclib/vehiclebehaviours/HandsBehaviour.h"
#include "gclib/vehiclebehaviours/VehicleBehaviourRegistrations.h"
#include "gclib/vehiclebehaviours/VehicleLookBehaviours.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Particle.h"
#include "kiv/render/RenderObjects.h"

namespace {

// Puts the vehicle behaviour classes of this table on one small component and updates them with
// input they may not expect. For each fuzz input a fresh component gets four objects, four items
// that share those objects by name, and one behaviour per table entry, linked to all four items.
// Behaviours are attached only after the links exist, then run for three frames. Teardown goes the
// other way: the component first, then the shared buffer controller manager is synchronised, then
// the objects are released. Classes are registered once at start-up, before any of them is created
// by id.
constexpr KIV::uint32 kClasses[] = {
    GCLib::AnalogicRPMBehaviour::kClassId,  GCLib::DigitalRPMBehaviour::kClassId,   GCLib::DigitalGearsBehaviour::kClassId,
    GCLib::DigitalSpeedBehaviour::kClassId, GCLib::RPMLedBehaviour::kClassId,       GCLib::SteeringBehaviour::kClassIds[0],
    GCLib::SteeringBehaviour::kClassIds[4], GCLib::CockpitBehaviour::kClassId,      GCLib::HandsBehaviour::kBikeClassId,
    GCLib::HandsBehaviour::kCarClassId,     GCLib::WiperBehaviour::kClassId,        GCLib::ColorBehaviour::kClassId,
    GCLib::AttachPartBehaviour::kClassId,   GCLib::OcclusionBehaviour::kClassId,    GCLib::AlphaOnCameraCollisionBehaviour::kClassId,
    GCLib::CheckpointsParticlesBehaviour::kClassId, GCLib::RiderDirtBehaviour::kClassId,
    GCLib::DamageBehaviour::kClassId,       GCLib::DirtWheelBehaviour::kClassId,    GCLib::LightBehaviour::kClassId,
    GCLib::LeverBehaviour::kClassId,        GCLib::IncandescentBrakeBehaviour::kClassId,
    GCLib::IncandescentBrakeBehaviour::kItemModeClassId, GCLib::DetachedPartSwitchBehaviour::kClassId,
    GCLib::DirtBehaviour::kClassId,         GCLib::AntennaBehaviour::kClassId};

// The position is a byte offset, not a float index: 4 is the second float. A float that would run
// past the end reads as 0, so a short part simply zeroes the later fields; any other bit pattern,
// NaN included, passes through.
float FloatAt(const std::string& text, size_t at) {
  float value = 0.0f;
  if (at + sizeof value <= text.size()) std::memcpy(&value, text.data() + at, sizeof value);
  return value;
}

// The descriptors, ids and values built here point into the split parts and local arrays, so those
// must stay unchanged while the component is being filled.
void Run(const uint8_t* data, size_t size) {
  // 0-3: object tags; 4-7: item names; 8: vectors; 9-15: parameter names and texts.
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 16);
  // Held by pointer so that it can be destroyed at a chosen moment, ahead of the objects it uses.
  auto component = std::make_unique<GCLib::GraphicComponent>(0, 0);
  std::vector<KIV::CObject3d*> objects;
  const char* const names[4] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) {
    KIV::CObject3d* object = i == 3 ? KIV::NewObject<KIV::Particle::Emitter>(names[i]) : KIV::NewObject<KIV::CObject3d>(names[i]);
    const float lo[3] = {FloatAt(parts[8], 0), -1, -1}, hi[3] = {FloatAt(parts[8], 4), 1, 1};
    // Only "B" gets a box from the input; the others are given just a sphere, whose radius may be
    // zero, negative or NaN.
    if (i == 1) object->SetLocalBoundingBox(lo, hi);
    object->SetLocalBoundingSphere(0, 0, 0, FloatAt(parts[8], 8));
    objects.push_back(object);
    component->AddObject3d(object, nullptr);
  }
  // Gives the component a nested object as well as top-level ones; this link is undone at the end.
  objects[0]->AddChild(objects[1]);
  const GCLib::ObjParam params[2] = {
      {KIV::Hash64("Scale"), KIV::GVector3{FloatAt(parts[8], 12), FloatAt(parts[8], 16), FloatAt(parts[8], 20)}},
      {KIV::Hash64("Offset"), KIV::GVector3{FloatAt(parts[8], 24), FloatAt(parts[8], 28), FloatAt(parts[8], 32)}}};
  for (int item = 0; item < 4; ++item) {
    std::vector<GCLib::GraphicItemObjectDesc> descs;
    for (int o = 0; o < 4; ++o) {
      // Leaves out the one other object of the same parity, so an item holds three: item 0 gets A,
      // B and D, item 1 gets A, B and C. Objects are therefore shared between items.
      if (((item + o) & 1) == 0 && o != item) continue;
      descs.push_back({names[o], parts[o].c_str(), params, 2});
    }
    // A detachable item and a sector item among plain ones.
    const KIV::uint32 classId = item == 3 ? 0x7C907942u : item == 2 ? GCLib::SectorBasedItem::kClassId : GCLib::GraphicItem::kClassId;
    // Item names come straight from the input, so two items may have the same name or an empty
    // one.
    component->CreateGraphicItem(parts[4 + item].c_str(), descs.data(), static_cast<int>(descs.size()), parts[4 + item].c_str(),
                                 classId);
  }
  std::vector<KIV::uint64> ids;
  std::vector<const char*> values;
  // Takes the pairs (9,10), (11,12) and (13,14), which every behaviour class then receives alike,
  // whether or not it knows the names.
  for (int p = 9; p + 1 < 16; p += 2) {
    ids.push_back(KIV::Hash64(parts[p].c_str()));
    values.push_back(parts[p + 1].c_str());
  }
  int n = 0;
  for (KIV::uint32 classId : kClasses) {
    // A running number keeps the names distinct ("B0", "B1"), since the links below find a
    // behaviour by the hash of its name.
    const std::string name = "B" + std::to_string(n++);
    component->AddBehaviour(classId, name.c_str(), ids.data(), values.data(), static_cast<int>(ids.size()));
    for (int item = 0; item < 4; ++item) component->LinkBehaviourToGraphicItem(KIV::Hash64(name.c_str()), KIV::Hash64(parts[4 + item].c_str()));
  }
  component->AttachBehaviours();
  GCLib::CockpitBehaviourInput cockpit(2);
  // The cockpit floats continue where the vectors ended, at byte 36. The part must have 76 bytes
  // to fill them through the time step at 72.
  cockpit.m_fEngineSpeed = FloatAt(parts[8], 36);
  cockpit.m_fRoadSpeed = FloatAt(parts[8], 40);
  cockpit.m_iGear = static_cast<int>(FloatAt(parts[8], 44));
  cockpit.m_fRevLightFraction = FloatAt(parts[8], 48);
  cockpit.m_fFlickerLevel = FloatAt(parts[8], 52);
  cockpit.m_fThrottle = FloatAt(parts[8], 56);
  cockpit.m_fBrake = FloatAt(parts[8], 60);
  cockpit.m_fSteeringAngle = FloatAt(parts[8], 64);
  cockpit.m_fMaxSteeringAngle = FloatAt(parts[8], 68);
  cockpit.m_fTimeStep = FloatAt(parts[8], 72);
  cockpit.m_bShiftRequest = true;
  GCLib::BehaviourInputVehicle vehicle(1);
  vehicle.m_iChangeCounter = 3;
  GCLib::RiderBehaviourInput rider(1);
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = 0; i < component->GetBehaviourCount(); ++i) {
      GCLib::GraphicBehaviourInterface* behaviour = component->GetBehaviourAt(i);
      // Every behaviour gets all three input kinds and then null, so an Update has to check what
      // it was handed before using it.
      behaviour->Update(&cockpit);
      behaviour->Update(&vehicle);
      behaviour->Update(&rider);
      behaviour->Update(nullptr);
      // Resetting in the middle frame makes the last frame run on a behaviour that was used and
      // then reset.
      if (frame == 1) behaviour->Reset();
    }
  }
  component.reset();
  // The manager is a singleton that outlives this run, so it is synchronised here, after the
  // component is gone and before the objects are released.
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  for (KIV::CObject3d* object : objects) {
    // An object that still has a parent, as "B" got from AddChild, is taken off it before its
    // reference is given up.
    if (object->GetParent() != nullptr) object->Detach();
    object->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  GCLib::RegisterVehicleBehaviours();
  GCLib::RegisterVehicleInputs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run(data, size);
  return 0;
}

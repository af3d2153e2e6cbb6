// Fuzz target of the particle effects: the first byte picks what the rest becomes ('0' to '4', and
// every other byte by its distance from '0'). 0: a particle file, built into a world whose systems
// then step; 1: (key, value) parameter lists read, written and stepped by the four particle-system
// behaviours; 2: a collision emitter parameter text; 3: an event-driven effect's slot count, events
// and intensities; 4: an ambient emitter's camera vectors and the camera's matrix and view.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "gclib/behaviours/AmbientParticlesBehaviour.h"
#include "gclib/behaviours/CollisionParticlesBehaviour.h"
#include "gclib/behaviours/EventDrivenParticlesBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Camera.h"
#include "gclib/behaviours/ParticleSystemBehaviours.h"
#include "kiv/core/Object.h"
#include "kiv/render/Particle.h"
#include "kiv/render/World.h"

namespace {

// Drives the particle code in five separate modes; the entry point strips the selecting byte and
// hands the rest to one function per mode. The file and parameter modes work on objects they
// create and release themselves, and the collision mode only parses a text. The event and ambient
// modes share a fixture that holds a component, a world, one system and two emitters. In those two
// the behaviour is declared after the fixture, so it is destroyed first, while the emitters it was
// given still exist. The behaviour classes are registered once, before the first input.
void FuzzParticleFile(const uint8_t* data, size_t size) {
  KIV::Particle::XMLDescriptor descriptor;
  if (!KIV::Particle::Factory::ParseXmlText(reinterpret_cast<const char*>(data), size, descriptor)) return;
  KIV::CWorld* world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  if (world == nullptr) return;
  if (KIV::Particle::Factory::ImportFromDescriptor(descriptor, world, KIV::Particle::CreationParam{})) {
    for (int step = 0; step < 5; ++step) {
      for (int i = 0; i < world->GetObjects().GetSize(); ++i) {
        if (auto* system = dynamic_cast<KIV::Particle::CParticleSystem*>(world->GetObjects().GetAt(i))) system->Step(nullptr, 0.0f, 0.1f, 1.0f);
      }
    }
  }
  world->Release();
}

void FuzzBehaviourParams(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 8);
  KIV::Particle::ParamList list;
  // Eight parts make four pairs: (0,1), (2,3), (4,5) and (6,7). Equal keys are appended as they
  // come, so the readers can meet duplicates.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) list.emplace_back(parts[i], parts[i + 1]);
  KIV::Particle::IBehaviour* behaviours[] = {KIV::NewObject<GameLib::TerrainParticlesBehaviour>(), KIV::NewObject<GameLib::LocalParticlesBehaviour>(),
                                             KIV::NewObject<GameLib::ConstSizeParticlesBehaviour>(), KIV::NewObject<GameLib::PositionParticlesBehaviour>()};
  // Arrays for the two particles of the batch: four position floats, two sizes, three velocity
  // floats and one lifetime each. The second particle has lifetime 0. They stand outside the loop,
  // so what one behaviour writes into them is what the next one starts from.
  std::vector<float> positions = {0, 0, 0, 0, 1, 2, 3, 0.5f}, sizes = {1, 1, 1, 1}, velocities = {0, 1, 0, 1, 0, 0}, lifetimes = {1, 0};
  for (KIV::Particle::IBehaviour* b : behaviours) {
    b->ReadParams(list);
    KIV::Particle::ParamList written;
    b->WriteParams(written);
    // Reads back what the behaviour has just written, so its own output has to be acceptable as
    // input.
    b->ReadParams(written);
    KIV::Particle::ParticleBatch batch{positions.data(), sizes.data(), velocities.data(), lifetimes.data(), 2};
    b->Step(batch);
  }
  for (KIV::Particle::IBehaviour* b : behaviours) b->Release();
}

void FuzzCollisionText(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Keeps the bytes before the first zero, or all of them when there is none: "AB", zero, "C"
  // becomes "AB".
  text = text.substr(0, text.find('\0'));
  GCLib::CollisionParticlesBehaviour::CollisionEmitterRecord record;
  char material[64];
  GCLib::CollisionParticlesBehaviour::ParseEmitterParameter(text.c_str(), material, sizeof material, record);
}

// A component whose world holds one system fed by two emitters (the second with a ratio property).
struct FuzzComponent {
  // Builds the scene in dependency order: the world before the system that is added to it, the
  // system before its emitters. The fixture keeps its own pointers to all of them and gives them
  // up in the destructor.
  FuzzComponent() {
    component.reset(static_cast<GCLib::GraphicComponent*>(
        GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, GCLib::BehaviourInputVehicle::kClassId)));
    world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
    system = KIV::NewObject<KIV::Particle::CParticleSystem>(KIV::Particle::SystemDescriptor{}, 500u);
    world->GetObjects().Add(system);
    component->SetModelWorld(world);
    for (int i = 0; i < 2; ++i) {
      emitters[i] = KIV::NewObject<KIV::Particle::Emitter>(i == 0 ? "Sparks" : "Smoke");
      emitters[i]->SetParameter(KIV::Particle::EmitterParam{100.0f, 10.0f});
      // Only the second emitter, "Smoke", gets the first flag set, so both kinds of emitter feed
      // the same system.
      emitters[i]->SetHandles(i == 1, false);
      system->AddEmitter(emitters[i]);
    }
    item.SetName("Group");
    // The id has to be the hash of "Group": the event mode keys its slot parameter by that same
    // hash.
    item.SetId(KIV::Hash64("Group"));
  }
  ~FuzzComponent() {
    // Reset by hand because members are destroyed only after this body has run; the component
    // would otherwise outlive the world it was given.
    component.reset();
    for (KIV::Particle::Emitter* e : emitters) e->Release();
    system->Release();
    world->Release();
  }
  std::unique_ptr<GCLib::GraphicComponent> component;
  KIV::CWorld* world = nullptr;
  KIV::Particle::CParticleSystem* system = nullptr;
  KIV::Particle::Emitter* emitters[2] = {nullptr, nullptr};
  GCLib::GraphicItem item;
};

// Text without a leading number gives 0, while "inf" and "nan" give those values, so callers pass
// on non-finite floats too.
float FuzzFloat(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// Parts by index: 0 the slot parameter, 1 the effect bytes, 2 to 4 the start intensities, 5 the
// raw translation, 6 the update intensity, 7 the time step.
void FuzzEventEffects(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 8);
  FuzzComponent f;
  f.item.AddObject(f.emitters[0], "", nullptr, 0);
  f.item.AddObject(f.emitters[1], "", nullptr, 0);
  GCLib::EventDrivenParticlesBehaviour behaviour;
  behaviour.AddParameter(KIV::Hash64("Group"), parts[0].c_str());
  behaviour.AddGraphicItem(&f.item);
  if (!behaviour.Attach(f.component.get())) return;
  GCLib::BehaviourInputVehicle input(1);
  input.m_fTimeStep = FuzzFloat(parts[7]);
  // Effects named by the bytes of parts[1], intensities from the texts that follow.
  for (size_t i = 0; i < parts[1].size() && i < 64; ++i) {
    // One byte is the whole effect name, so a repeated byte starts an identifier that was started
    // before, and a zero byte gives an empty name.
    const char effect[2] = {parts[1][i], 0};
    GCLib::StartParticleEffectParams start;
    // Bit 0 picks the group and bit 1, further down, decides whether an update event follows. 'a'
    // (97) starts "Group" without an update; 'c' (99) starts it and sends one.
    start.m_oType = (parts[1][i] & 1) != 0 ? CObjectId("Group") : CObjectId("Other");
    start.m_oIdentifier = CObjectId(effect);
    start.m_fIntesity = FuzzFloat(parts[2 + i % 3]);
    // Overwrites at most the three translation floats of the fourth row; a shorter part leaves the
    // remaining bytes as constructed.
    std::memcpy(&start.m_fTransformation.m[3][0], parts[5].data(), parts[5].size() < 12 ? parts[5].size() : 12);
    behaviour.OnStart(start);
    GCLib::UpdateParticleEffectParams update;
    update.m_oIdentifier = CObjectId(effect);
    update.m_fIntesity = FuzzFloat(parts[6]);
    if ((parts[1][i] & 2) != 0) behaviour.OnParticleEvent(update);
    behaviour.Update(&input);
    f.system->Step(nullptr, 0.0f, 0.05f, 1.0f);
  }
  behaviour.Reset();
}

void FuzzAmbient(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 4);
  FuzzComponent f;
  f.item.AddObject(f.emitters[0], "AMBIENT", nullptr, 0);
  float values[9] = {};
  std::memcpy(values, parts[0].data(), parts[0].size() < sizeof values ? parts[0].size() : sizeof values);
  const GCLib::ObjParam params[] = {{KIV::Hash64("CameraOffset"), {values[0], values[1], values[2]}},
                                    {KIV::Hash64("CameraMovTol"), {values[3], 0.0f, 0.0f}},
                                    {KIV::Hash64("CameraSpeedMultiplier"), {values[4], 0.0f, 0.0f}}};
  const GCLib::GraphicItemObjectDesc desc{"Sparks", "", params, 3};
  // Registered under the name that the descriptor uses, before the item is created from that
  // descriptor.
  f.component->AddObject3d(f.emitters[0], "Sparks");
  f.component->CreateGraphicItem("EMITTERSPARAMS", &desc, 1, "", GCLib::GraphicItem::kClassId);
  GCLib::AmbientParticlesBehaviour behaviour;
  behaviour.AddGraphicItem(&f.item);
  if (!behaviour.Attach(f.component.get())) return;
  auto* camera = KIV::NewObject<KIV::CCamera>(1u);
  float frustum[6] = {0.5f, -0.5f, 0.25f, -0.25f, 0.5f, 1000.0f};
  // Replaces the default frustum from the front: a four-byte part changes only the first value,
  // and an empty one keeps all six.
  std::memcpy(frustum, parts[1].data(), parts[1].size() < sizeof frustum ? parts[1].size() : sizeof frustum);
  camera->SetFrustumParams(frustum);
  // Each 64 bytes are one matrix of sixteen floats, eight at most. A tail shorter than that is
  // ignored, so 130 bytes give two frames.
  for (size_t i = 0; i + 64 <= parts[2].size() && i < 64 * 8; i += 64) {
    float m[16];
    std::memcpy(m, parts[2].data() + i, sizeof m);
    camera->SetLocalMatrix(m);
    behaviour.UpdateEmitters(camera);
    f.system->Step(nullptr, 0.0f, 0.05f, 1.0f);
  }
  camera->Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  GameLib::RegisterParticleSystemBehaviours();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The cast wraps the difference to 0 to 255 before the remainder is taken. Byte 0 becomes 208
  // and picks mode 3; without the cast, -48 would leave a negative remainder and land in the
  // default case. 'A' gives 17 and picks mode 2.
  switch (static_cast<uint8_t>(data[0] - '0') % 5) {
    case 0:
      FuzzParticleFile(data + 1, size - 1);
      break;
    case 1:
      FuzzBehaviourParams(data + 1, size - 1);
      break;
    case 2:
      FuzzCollisionText(data + 1, size - 1);
      break;
    case 3:
      FuzzEventEffects(data + 1, size - 1);
      break;
    default:
      FuzzAmbient(data + 1, size - 1);
      break;
  }
  return 0;
}

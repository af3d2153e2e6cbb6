// Fuzz target of the particle effects: the first byte picks what the rest becomes. 0: a particle
// file, built into a world whose systems then step; 1: (key, value) parameter lists read, written
// and stepped by the four particle-system behaviours; 2: a collision emitter parameter text.
#include <cstdint>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "gclib/behaviours/CollisionParticlesBehaviour.h"
#include "gclib/behaviours/ParticleSystemBehaviours.h"
#include "kiv/core/Object.h"
#include "kiv/render/Particle.h"
#include "kiv/render/World.h"

namespace {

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
  for (size_t i = 0; i + 1 < parts.size(); i += 2) list.emplace_back(parts[i], parts[i + 1]);
  KIV::Particle::IBehaviour* behaviours[] = {KIV::NewObject<GameLib::TerrainParticlesBehaviour>(), KIV::NewObject<GameLib::LocalParticlesBehaviour>(),
                                             KIV::NewObject<GameLib::ConstSizeParticlesBehaviour>(), KIV::NewObject<GameLib::PositionParticlesBehaviour>()};
  std::vector<float> positions = {0, 0, 0, 0, 1, 2, 3, 0.5f}, sizes = {1, 1, 1, 1}, velocities = {0, 1, 0, 1, 0, 0}, lifetimes = {1, 0};
  for (KIV::Particle::IBehaviour* b : behaviours) {
    b->ReadParams(list);
    KIV::Particle::ParamList written;
    b->WriteParams(written);
    b->ReadParams(written);
    KIV::Particle::ParticleBatch batch{positions.data(), sizes.data(), velocities.data(), lifetimes.data(), 2};
    b->Step(batch);
  }
  for (KIV::Particle::IBehaviour* b : behaviours) b->Release();
}

void FuzzCollisionText(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  GCLib::CollisionParticlesBehaviour::CollisionEmitterRecord record;
  char material[64];
  GCLib::CollisionParticlesBehaviour::ParseEmitterParameter(text.c_str(), material, sizeof material, record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  GameLib::RegisterParticleSystemBehaviours();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0:
      FuzzParticleFile(data + 1, size - 1);
      break;
    case 1:
      FuzzBehaviourParams(data + 1, size - 1);
      break;
    default:
      FuzzCollisionText(data + 1, size - 1);
      break;
  }
  return 0;
}

#pragma once
// KIV::Particle: particle systems described in XML and built into a world.
//
//   <ParticleFile>
//     <System Name="Dust" MaxParticles="200" EmitRate="40" Life="1.5" Texture="Default"/>
//   </ParticleFile>
//
// Every system needs a name; MaxParticles is 1 to 100000 (default 100); EmitRate and Life are
// non-negative reals (defaults 10 and 1). A file that breaks these rules is refused as a whole.
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

class CWorld;

namespace Particle {

struct SystemDescriptor {
  std::string name;
  uint32 maxParticles = 100;
  float emitRate = 10.0f;
  float life = 1.0f;
  std::string texture;
};

struct XMLDescriptor {
  std::vector<SystemDescriptor> systems;
};

struct CreationParam {
  float scale = 1.0f;  // multiplies every system's particle budget
  uint32 flags = 0;
};

// A built particle system: a 3D object of the particle-system class.
class KIV_API CParticleSystem : public CObject3d {
 public:
  CParticleSystem(const SystemDescriptor& descriptor, uint32 budget);
  const SystemDescriptor& GetDescriptor() const { return m_descriptor; }
  uint32 GetBudget() const { return m_budget; }

 private:
  SystemDescriptor m_descriptor;
  uint32 m_budget;
};

// A particle emitter placed in a model: a 3D object of the emitter class whose emission rate the
// graphics drive (particles per second; nothing is simulated here).
class KIV_API Emitter : public CObject3d {
 public:
  static constexpr uint32 kClassId = 0xA3BB9B10u;
  explicit Emitter(const char* name = "") : CObject3d(name, kClassId) {}
  void SetEmissionRate(float rate) { m_rate = rate; }
  float GetEmissionRate() const { return m_rate; }
  void SetEmissionRateSpread(float spread) { m_spread = spread; }
  float GetEmissionRateSpread() const { return m_spread; }

 private:
  float m_rate = 0.0f;
  float m_spread = 0.0f;
};

class KIV_API Factory {
 public:
  static constexpr uint32 kMaxParticles = 100000;

  // Reads the file through the engine's file system into the descriptor (emptied first).
  static bool ParseXml(const char* path, XMLDescriptor& descriptor);
  static bool ParseXmlText(const char* text, size_t length, XMLDescriptor& descriptor);
  // Builds one system per description into the world's first object manager.
  static bool ImportFromDescriptor(const XMLDescriptor& descriptor, CWorld* world, const CreationParam& param);
  static bool CreateFromXml(const char* path, CWorld* world, const CreationParam& param);
};

}  // namespace Particle
}  // namespace KIV

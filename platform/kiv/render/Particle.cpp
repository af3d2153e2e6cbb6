#include "kiv/render/Particle.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kiv/core/Utf8Check.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/World.h"

namespace KIV {
namespace Particle {

CParticleSystem::CParticleSystem(const SystemDescriptor& descriptor, uint32 budget)
    : CObject3d(descriptor.name.c_str(), kClassParticleSystem), m_descriptor(descriptor), m_budget(budget) {}

namespace {
bool ReadReal(const TiXmlElement* element, const char* name, float& out) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return true;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value < 0.0 || value > 1.0e6) return false;
  out = static_cast<float>(value);
  return true;
}
}  // namespace

bool Factory::ParseXmlText(const char* text, size_t length, XMLDescriptor& descriptor) {
  descriptor.systems.clear();
  if (text == nullptr || !KIV::IsWellFormedUtf8(text, length)) return false;
  std::string source(text, length);  // TinyXML reads up to a terminating zero
  TiXmlDocument document;
  document.Parse(source.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) return false;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || std::strcmp(root->Value(), "ParticleFile") != 0) return false;
  for (const TiXmlElement* e = root->FirstChildElement("System"); e != nullptr; e = e->NextSiblingElement("System")) {
    SystemDescriptor system;
    const char* name = e->Attribute("Name");
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > static_cast<size_t>(kMaxArchiveText)) {
      descriptor.systems.clear();
      return false;
    }
    system.name = name;
    if (const char* max = e->Attribute("MaxParticles")) {
      char* end = nullptr;
      const long value = std::strtol(max, &end, 10);
      if (end == max || *end != '\0' || value < 1 || value > static_cast<long>(kMaxParticles)) {
        descriptor.systems.clear();
        return false;
      }
      system.maxParticles = static_cast<uint32>(value);
    }
    if (!ReadReal(e, "EmitRate", system.emitRate) || !ReadReal(e, "Life", system.life)) {
      descriptor.systems.clear();
      return false;
    }
    if (const char* texture = e->Attribute("Texture")) system.texture = texture;
    descriptor.systems.push_back(std::move(system));
  }
  return true;
}

bool Factory::ParseXml(const char* path, XMLDescriptor& descriptor) {
  descriptor.systems.clear();
  std::vector<uint8> data;
  if (!ReadWholeFile(path, data, 16u << 20)) return false;
  return ParseXmlText(reinterpret_cast<const char*>(data.data()), data.size(), descriptor);
}

bool Factory::ImportFromDescriptor(const XMLDescriptor& descriptor, CWorld* world, const CreationParam& param) {
  if (world == nullptr) return false;
  const float scale = std::isfinite(param.scale) && param.scale > 0.0f ? param.scale : 1.0f;
  for (const SystemDescriptor& system : descriptor.systems) {
    double budget = std::ceil(static_cast<double>(system.maxParticles) * scale);
    if (budget > kMaxParticles) budget = kMaxParticles;
    CParticleSystem* built = NewObject<CParticleSystem>(system, static_cast<uint32>(budget));
    if (built == nullptr) return false;
    world->GetObjects().Add(built);
    built->Release();
  }
  return true;
}

bool Factory::CreateFromXml(const char* path, CWorld* world, const CreationParam& param) {
  XMLDescriptor descriptor;
  return ParseXml(path, descriptor) && ImportFromDescriptor(descriptor, world, param);
}

}  // namespace Particle
}  // namespace KIV

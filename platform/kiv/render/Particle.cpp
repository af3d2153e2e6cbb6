#include "kiv/render/Particle.h"

#include <tinyxml.h>

#include <algorithm>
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

CParticleSystem::~CParticleSystem() { SafeRelease(m_material); }

void CParticleSystem::SetParticleMaterial(IParticleMaterial* material) {
  if (material != nullptr) material->AddRef();
  SafeRelease(m_material);
  m_material = material;
}

void CParticleSystem::Step(const float*, float, float timeStep, float) {
  if (!(timeStep > 0.0f)) return;
  for (size_t i = 0; i < m_ages.size();) {
    m_ages[i] += timeStep;
    if (m_ages[i] > m_descriptor.life) {
      m_ages.erase(m_ages.begin() + static_cast<long>(i));
      m_positions.erase(m_positions.begin() + static_cast<long>(3 * i), m_positions.begin() + static_cast<long>(3 * i + 3));
    } else {
      ++i;
    }
  }
  float world[16];
  ComputeWorldMatrix(world);
  m_emitDebt += m_descriptor.emitRate * timeStep;
  while (m_emitDebt >= 1.0f && m_ages.size() < m_budget) {
    m_emitDebt -= 1.0f;
    // A fixed ring pattern around the emitter: the same on every run.
    const float angle = static_cast<float>(m_emitted % 12u) * 0.5235988f;
    const float radius = 0.25f * static_cast<float>(1u + m_emitted % 4u);
    ++m_emitted;
    m_positions.push_back(world[12] + radius * std::cos(angle));
    m_positions.push_back(world[13]);
    m_positions.push_back(world[14] + radius * std::sin(angle));
    m_ages.push_back(0.0f);
  }
  if (m_ages.size() >= m_budget) m_emitDebt = 0.0f;
}

void CParticleSystem::SetParticles(const std::vector<float>& positions) {
  m_positions.assign(positions.begin(), positions.begin() + static_cast<long>(positions.size() / 3 * 3));
  m_ages.assign(m_positions.size() / 3, 0.0f);
}

void CParticleSystem::ComputeCloudParams(const float* positions, uint32 count, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0.0f;
  if (positions == nullptr || count == 0) return;
  for (uint32 i = 0; i < count; ++i) {
    for (int a = 0; a < 3; ++a) out[a] += positions[3 * i + static_cast<uint32>(a)];
  }
  for (int a = 0; a < 3; ++a) out[a] /= static_cast<float>(count);
  for (uint32 i = 0; i < count; ++i) {
    float d2 = 0.0f;
    for (int a = 0; a < 3; ++a) d2 += (positions[3 * i + static_cast<uint32>(a)] - out[a]) * (positions[3 * i + static_cast<uint32>(a)] - out[a]);
    out[3] = std::max(out[3], std::sqrt(d2));
  }
}

IParticleMaterial::~IParticleMaterial() {
  for (CMesh* mesh : m_meshes) mesh->Release();
}

void IParticleMaterial::SetCloudParams(const float params[4]) {
  for (int i = 0; i < 4; ++i) m_cloudParams[i] = params[i];
  m_hasCloud = true;
}

void IParticleMaterial::SetRow(int row, const float values[4], float factor) {
  for (int i = 0; i < 4; ++i) m_movement[row][i] = values[i] * factor;
  if (row == 2) ++m_movementUpdates;
}

void IParticleMaterial::AddMesh(CMesh* mesh) {
  if (mesh == nullptr) return;
  mesh->AddRef();
  m_meshes.push_back(mesh);
}

void RenderData::Append(const CParticleSystem& system) {
  const std::vector<float>& positions = system.GetPositions();
  m_positions.insert(m_positions.end(), positions.begin(), positions.end());
}

void RenderData::Sort(const float plane[4], float direction) {
  const uint32 n = GetCount();
  std::vector<std::pair<float, uint32>> keys(n);
  for (uint32 i = 0; i < n; ++i) {
    const float* p = &m_positions[3 * i];
    keys[i] = {direction * (plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3]), i};
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<float> sorted;
  sorted.reserve(m_positions.size());
  for (const auto& key : keys) sorted.insert(sorted.end(), m_positions.begin() + 3 * key.second, m_positions.begin() + 3 * key.second + 3);
  m_positions.swap(sorted);
}

void RenderData::DropBehind(const float plane[4]) {
  while (GetCount() > 1) {
    const float* p = &m_positions[m_positions.size() - 3];
    if (plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] >= 0.0f) break;
    m_positions.resize(m_positions.size() - 3);
  }
}

void RenderData::KillExceedingParticles() {
  if (GetCount() > m_capacity) m_positions.resize(static_cast<size_t>(m_capacity) * 3);
}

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
  descriptor.emitters.clear();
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
  for (const TiXmlElement* e = root->FirstChildElement("Emitter"); e != nullptr; e = e->NextSiblingElement("Emitter")) {
    EmitterDescriptor emitter;
    const char* name = e->Attribute("Name");
    const char* system = e->Attribute("System");
    bool known = false;
    for (const SystemDescriptor& s : descriptor.systems) known = known || (system != nullptr && s.name == system);
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > static_cast<size_t>(kMaxArchiveText) || !known ||
        !ReadReal(e, "EmitRate", emitter.emitRate)) {
      descriptor.systems.clear();
      descriptor.emitters.clear();
      return false;
    }
    emitter.name = name;
    emitter.system = system;
    if (const char* tags = e->Attribute("GameTags")) emitter.gameTags = tags;
    descriptor.emitters.push_back(std::move(emitter));
  }
  return true;
}

bool Factory::ParseXml(const char* path, XMLDescriptor& descriptor) {
  descriptor.systems.clear();
  descriptor.emitters.clear();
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
  for (const EmitterDescriptor& emitter : descriptor.emitters) {
    Emitter* built = NewObject<Emitter>(emitter.name.c_str());
    if (built == nullptr) return false;
    built->SetEmissionRate(emitter.emitRate);
    built->SetProperty("ParticleSystem", emitter.system.c_str());
    if (!emitter.gameTags.empty()) built->SetProperty("GameTags", emitter.gameTags.c_str());
    world->GetObjects().Add(built);
    built->Release();
  }
  return true;
}

bool Factory::ParseXmlListText(const char* text, size_t length, std::vector<std::string>& names) {
  names.clear();
  if (text == nullptr || !KIV::IsWellFormedUtf8(text, length)) return false;
  std::string source(text, length);
  TiXmlDocument document;
  document.Parse(source.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) return false;
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr || std::strcmp(root->Value(), "ParticleList") != 0) return false;
  for (const TiXmlElement* e = root->FirstChildElement("Particle"); e != nullptr; e = e->NextSiblingElement("Particle")) {
    const char* name = e->Attribute("Name");
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > static_cast<size_t>(kMaxArchiveText)) {
      names.clear();
      return false;
    }
    names.emplace_back(name);
  }
  return true;
}

bool Factory::ParseXmlList(const char* path, std::vector<std::string>& names) {
  names.clear();
  std::vector<uint8> data;
  if (!ReadWholeFile(path, data, 1u << 20)) return false;
  return ParseXmlListText(reinterpret_cast<const char*>(data.data()), data.size(), names);
}

bool Factory::CreateFromXml(const char* path, CWorld* world, const CreationParam& param) {
  XMLDescriptor descriptor;
  return ParseXml(path, descriptor) && ImportFromDescriptor(descriptor, world, param);
}

}  // namespace Particle
}  // namespace KIV

#include "kiv/render/Effect.h"

#include <sstream>

#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/RenderDevice.h"

namespace KIV {

const SInitEffectParams SInitEffectParams::DEFAULT{};

EffectWrapper* EffectWrapper::Load(const char* path) {
  std::vector<uint8> bytes;
  if (path == nullptr || !ReadWholeFile(path, bytes, 1u << 20)) return nullptr;
  EffectWrapper* effect = NewObject<EffectWrapper>();
  if (effect == nullptr) return nullptr;
  effect->m_fileName = path;
  if (!effect->Parse(std::string(bytes.begin(), bytes.end())) || effect->m_techniques.empty()) {
    effect->Release();
    return nullptr;
  }
  return effect;
}

bool EffectWrapper::Parse(const std::string& text) {
  std::map<std::string, int> techniques;
  std::map<std::string, std::vector<float>> params;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string kind, name;
    if (!(words >> kind)) continue;
    if (!(words >> name)) return false;
    if (kind == "technique") {
      int passes = 0;
      if (!(words >> passes) || passes < 1 || passes > 16) return false;
      techniques[name] = passes;
    } else if (kind == "param") {
      params[name];
    } else {
      return false;
    }
  }
  m_techniques = std::move(techniques);
  m_floats = std::move(params);
  return true;
}

bool EffectWrapper::HasTechnique(const char* name) const { return name != nullptr && m_techniques.count(name) != 0; }

bool EffectWrapper::HasParam(const char* name) const { return name != nullptr && m_floats.count(name) != 0; }

int EffectWrapper::GetPassCount(const char* name) const {
  const auto found = name != nullptr ? m_techniques.find(name) : m_techniques.end();
  return found != m_techniques.end() ? found->second : 0;
}

int EffectWrapper::BeginTechnique(CRenderDevice* device, const char* name) {
  const int passes = GetPassCount(name);
  if (passes == 0) return 0;
  m_device = device;
  m_current = name;
  if (m_device != nullptr) m_device->Record("BeginTechnique", name);
  return passes;
}

void EffectWrapper::BeginPass(int pass) {
  m_pass = pass;
  if (m_device != nullptr) m_device->Record("BeginPass", m_current.c_str());
}

void EffectWrapper::EndPass() { m_pass = -1; }

void EffectWrapper::EndTechnique() {
  if (m_device != nullptr) m_device->Record("EndTechnique", m_current.c_str());
  m_current.clear();
  m_device = nullptr;
}

bool EffectWrapper::SetFloats(const char* name, const float* values, int count) {
  const auto found = name != nullptr ? m_floats.find(name) : m_floats.end();
  if (found == m_floats.end() || values == nullptr || count < 0) return false;
  found->second.assign(values, values + count);
  return true;
}

bool EffectWrapper::SetTexture(const char* name, ITexture* texture) {
  if (!HasParam(name)) return false;
  m_textures[name] = texture;
  return true;
}

bool EffectWrapper::GetFloats(const char* name, std::vector<float>& out) const {
  const auto found = name != nullptr ? m_floats.find(name) : m_floats.end();
  if (found == m_floats.end()) return false;
  out = found->second;
  return true;
}

ITexture* EffectWrapper::GetTexture(const char* name) const {
  const auto found = name != nullptr ? m_textures.find(name) : m_textures.end();
  return found != m_textures.end() ? found->second : nullptr;
}

}  // namespace KIV

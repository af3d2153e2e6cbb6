/*
 * Reads an effect's text form into techniques, parameters and resource semantics, then serves them
 * by name or by numeric handle. Parse fills the maps and the handle list, and LinkHandles derives
 * from them the tables that let handle calls skip the name search. Both routes write to the same
 * stored values, so a value set by handle can be read by name. Drawing runs from BeginTechnique
 * through the passes to EndTechnique, and the device kept in between receives the log records.
 */
#include "kiv/render/Effect.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "kiv/core/Hash.h"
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
  // A text with parameters or resources but no technique fails as well; the release drops the only
  // reference.
  if (!effect->Parse(std::string(bytes.begin(), bytes.end())) || effect->m_techniques.empty()) {
    effect->Release();
    return nullptr;
  }
  return effect;
}

// Everything is gathered in locals and moved into the members at the end, so a bad line leaves the
// earlier definition whole.
bool EffectWrapper::Parse(const std::string& text) {
  std::map<std::string, int, std::less<>> techniques;
  std::map<std::string, std::vector<float>, std::less<>> params;
  std::vector<std::string> handles;
  std::vector<uint32> resources;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // A '#' cuts the line wherever it stands, even inside a name. Lines left blank are skipped,
    // but a kind without a name fails the whole text.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string kind, name;
    if (!(words >> kind)) continue;
    if (!(words >> name)) return false;
    if (kind == "technique") {
      int passes = 0;
      // At least one pass is required because 0 is the answer for an unknown technique.
      if (!(words >> passes) || passes < 1 || passes > 16) return false;
      // A repeated technique keeps its first handle and takes the last pass count. Only techniques
      // are checked here, so a parameter of the same name gets a second entry in the list.
      if (techniques.count(name) == 0) handles.push_back(name);
      techniques[name] = passes;
    } else if (kind == "param") {
      if (params.count(name) == 0) handles.push_back(name);
      params[name];
    } else if (kind == "resource") {
      // A written number is the semantic itself; a name stands for its hash, as a parameter's does.
      char* end = nullptr;
      // Base 0 accepts decimal, hex and octal: 0x10 is 16 and 010 is 8. Text such as 12ab is not
      // consumed to its end, so it is hashed as a name.
      const unsigned long number = std::strtoul(name.c_str(), &end, 0);
      const bool written = end != nullptr && *end == '\0' && number <= 0xFFFFFFFFul;
      const uint32 semantic = written ? static_cast<uint32>(number) : Hash32(name.c_str()) & 0x7FFFFFFFu;
      if (std::find(resources.begin(), resources.end(), semantic) == resources.end()) resources.push_back(semantic);
    } else {
      return false;
    }
  }
  m_techniques = std::move(techniques);
  m_floats = std::move(params);
  m_handleNames = std::move(handles);
  m_resources = std::move(resources);
  // Must follow the moves: the handle tables point into m_floats, whose old nodes are gone by now.
  LinkHandles();
  return true;
}

// For the lines "technique T 2" and "param P", handle 1 gets no values and 2 passes, and handle 2
// gets P's values and 0 passes. A name used for both kinds fills both tables at each of its
// handles.
void EffectWrapper::LinkHandles() {
  m_handleFloats.assign(m_handleNames.size(), nullptr);
  m_handleTextures.assign(m_handleNames.size(), nullptr);
  m_handlePasses.assign(m_handleNames.size(), 0);
  for (size_t i = 0; i < m_handleNames.size(); ++i) {
    const auto found = m_floats.find(m_handleNames[i]);
    if (found != m_floats.end()) m_handleFloats[i] = &found->second;
    const auto technique = m_techniques.find(m_handleNames[i]);
    if (technique != m_techniques.end()) m_handlePasses[i] = technique->second;
  }
}

EffectWrapper* EffectWrapper::CloneDefinition() const {
  EffectWrapper* copy = NewObject<EffectWrapper>();
  if (copy == nullptr) return nullptr;
  copy->m_fileName = m_fileName;
  copy->m_techniques = m_techniques;
  // A parsed parameter holds no values until one is set.
  for (const auto& param : m_floats) copy->m_floats.emplace_hint(copy->m_floats.end(), param.first, std::vector<float>());
  copy->m_handleNames = m_handleNames;
  copy->m_resources = m_resources;
  // The tables are rebuilt instead of copied, since the source's pointers lead to the source's own
  // values.
  copy->LinkHandles();
  return copy;
}

// Counts down over distinct technique names. With handles A (technique), P (parameter) and B
// (technique), index 1 passes A, ignores P and returns B. The pointer belongs to the handle list
// and lasts until the next successful Parse.
const char* EffectWrapper::GetTechniqueNameAt(int index) const {
  if (index < 0) return nullptr;
  // Technique and parameter handles share one list in text order.
  for (size_t i = 0; i < m_handleNames.size(); ++i) {
    const std::string& name = m_handleNames[i];
    if (m_techniques.count(name) == 0) continue;
    // A parameter of the same name has a handle too: the name counts once.
    if (std::find(m_handleNames.begin(), m_handleNames.begin() + static_cast<std::ptrdiff_t>(i), name) !=
        m_handleNames.begin() + static_cast<std::ptrdiff_t>(i)) {
      continue;
    }
    if (index-- == 0) return name.c_str();
  }
  return nullptr;
}

bool EffectWrapper::HasTechnique(const char* name) const { return name != nullptr && m_techniques.count(name) != 0; }

bool EffectWrapper::HasParam(const char* name) const { return name != nullptr && m_floats.count(name) != 0; }

int EffectWrapper::GetPassCount(const char* name) const {
  const auto found = name != nullptr ? m_techniques.find(name) : m_techniques.end();
  return found != m_techniques.end() ? found->second : 0;
}

// An unknown name returns 0 before any state changes, so a technique already begun stays current.
// The device is kept as a plain pointer and must stay alive until EndTechnique.
int EffectWrapper::BeginTechnique(CRenderDevice* device, const char* name) {
  const int passes = GetPassCount(name);
  if (passes == 0) return 0;
  m_device = device;
  m_current = name;
  if (m_device != nullptr && CRenderDevice::LogsKept()) m_device->Record("BeginTechnique", name);
  return passes;
}

void EffectWrapper::BeginPass(int pass) {
  m_pass = pass;
  if (m_device != nullptr && CRenderDevice::LogsKept()) m_device->Record("BeginPass", m_current.c_str());
}

void EffectWrapper::EndPass() { m_pass = -1; }

// The record comes first because it needs the name and device cleared below. The current pass is
// left to EndPass.
void EffectWrapper::EndTechnique() {
  if (m_device != nullptr && CRenderDevice::LogsKept()) m_device->Record("EndTechnique", m_current.c_str());
  m_current.clear();
  m_device = nullptr;
}

// The text declares no length, so any count is accepted and becomes the parameter's new size; 0
// empties it. An undeclared name is refused, not added.
bool EffectWrapper::SetFloats(const char* name, const float* values, int count) {
  const auto found = name != nullptr ? m_floats.find(name) : m_floats.end();
  if (found == m_floats.end() || values == nullptr || count < 0) return false;
  found->second.assign(values, values + count);
  return true;
}

bool EffectWrapper::SetTexture(const char* name, ITexture* texture) {
  if (!HasParam(name)) return false;
  // Found by the name as it is: a key string is made only for a slot set the first time.
  const auto found = m_textures.find(std::string_view(name));
  if (found != m_textures.end()) {
    // Overwriting in place keeps the map node, so a slot pointer cached by SetSampler sees the new
    // texture too.
    found->second = texture;
  } else {
    m_textures.emplace(name, texture);
  }
  return true;
}

// A declared parameter that was never set answers true with an empty vector; on false, out is left
// as it was.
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

// Returns the first entry with this name. When a parameter shares the name, both lookups give the
// same handle, which works for either use because LinkHandles fills both tables by name.
uint32 EffectWrapper::GetTechniqueHandle(const char* name) const {
  if (!HasTechnique(name)) return 0;
  for (size_t i = 0; i < m_handleNames.size(); ++i) {
    if (m_handleNames[i] == name) return static_cast<uint32>(i + 1);
  }
  return 0;
}

uint32 EffectWrapper::GetParameterHandle(const char* name) const {
  if (!HasParam(name)) return 0;
  for (size_t i = 0; i < m_handleNames.size(); ++i) {
    if (m_handleNames[i] == name) return static_cast<uint32>(i + 1);
  }
  return 0;
}

const char* EffectWrapper::GetHandleName(uint32 handle) const {
  return handle >= 1 && handle <= m_handleNames.size() ? m_handleNames[handle - 1].c_str() : nullptr;
}

// The pointer leads into m_floats, so writing through it changes what GetFloats returns. A later
// successful Parse makes it invalid.
std::vector<float>* EffectWrapper::HandleFloats(uint32 handle) const {
  return handle >= 1 && handle <= m_handleFloats.size() ? m_handleFloats[handle - 1] : nullptr;
}

namespace {
bool AssignFloats(std::vector<float>* kept, const float* values, int count) {
  if (kept == nullptr || values == nullptr || count < 0) return false;
  // A parameter is nearly always set with as many values as it holds: they are copied over in place.
  if (kept->size() == static_cast<size_t>(count)) {
    std::copy(values, values + count, kept->begin());
  } else {
    kept->assign(values, values + count);
  }
  return true;
}
}  // namespace

// Reads 16 floats from the matrix, so the caller's array must hold that many.
bool EffectWrapper::SetMatrixA(uint32 handle, const float* matrix) { return AssignFloats(HandleFloats(handle), matrix, 16); }

bool EffectWrapper::SetFloat4(uint32 handle, const float* values) { return AssignFloats(HandleFloats(handle), values, 4); }

bool EffectWrapper::SetFloat1(uint32 handle, float value) { return AssignFloats(HandleFloats(handle), &value, 1); }

// The count is in vectors of three: 2 reads and stores 6 floats.
bool EffectWrapper::SetFloat3Array(uint32 handle, const float* values, int count) {
  return count >= 0 && AssignFloats(HandleFloats(handle), values, count * 3);
}

bool EffectWrapper::SetSampler(uint32 handle, ITexture* texture) {
  // This also proves the handle is in range for the indexing below, as the handle tables have
  // equal lengths.
  if (HandleFloats(handle) == nullptr) return false;
  ITexture**& slot = m_handleTextures[handle - 1];
  // The first use creates the named slot and remembers its address; later calls skip the map.
  // GetTexture finds the same slot by name.
  if (slot == nullptr) slot = &m_textures[m_handleNames[handle - 1]];
  *slot = texture;
  return true;
}

int EffectWrapper::BeginTechnique(CRenderDevice* device, uint32 technique, uint32) {
  // A parameter's handle or an unknown one names no technique: no passes (a parameter sharing a
  // technique's name has that technique's passes, as a begin by the name would).
  if (technique < 1 || technique > m_handlePasses.size()) return 0;
  const int passes = m_handlePasses[technique - 1];
  if (passes == 0) return 0;
  m_device = device;
  m_current = m_handleNames[technique - 1];
  if (m_device != nullptr && CRenderDevice::LogsKept()) m_device->Record("BeginTechnique", m_current.c_str());
  return passes;
}

// Nothing is copied here: the setters have already stored the values, and this only logs the
// commit under the current technique.
void EffectWrapper::CommitChanges() {
  if (m_device != nullptr && CRenderDevice::LogsKept()) m_device->Record("CommitChanges", m_current.c_str());
}

}  // namespace KIV

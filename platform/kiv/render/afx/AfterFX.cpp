/*
 * Records what after-effects are told to do instead of drawing it. A setter passes its name and
 * values to Note, which finds the record of that name through FindRecord, raises its count and
 * replaces its values; GetCallCount and GetLast read the same map back. Textures take a separate
 * path, through AfxTextureSlots or the flare lists, where each listed texture carries a reference
 * that must be dropped once. Effects come from AfterFXManager::Create, are given their inputs and
 * are then rendered, which adds a line to the device's log.
 */
#include "kiv/render/afx/AfterFX.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

AfterFXBase::~AfterFXBase() = default;

void AfterFXBase::Render(CRenderDevice* device, CCamera*, SViewport*, uint32 index, uint32 count) {
  // Counted before the device test, so GetRenderCount also rises for renders without a device.
  Note("Render", {float(index), float(count)});
  // Tested before formatting, so no text is built when the device keeps no log.
  if (device == nullptr || !CRenderDevice::LogsKept()) return;
  char line[64];
  std::snprintf(line, sizeof(line), "AFX 0x%08x %u %u", m_kind, index, m_mode);
  device->LogCall(line);
}

int AfterFXBase::GetCallCount(const char* operation) const {
  auto it = m_records.find(std::string_view(operation));
  return it != m_records.end() ? it->second.count : 0;
}

const std::vector<float>& AfterFXBase::GetLast(const char* operation) const {
  // Shared empty result for unknown names, so a query never adds a record. Otherwise the caller
  // gets the live vector, which the next note of that name overwrites.
  static const std::vector<float> s_none;
  auto it = m_records.find(std::string_view(operation));
  return it != m_records.end() ? it->second.last : s_none;
}

std::vector<std::string> AfterFXBase::GetOperations() const {
  std::vector<std::string> names;
  for (const auto& [name, record] : m_records) names.push_back(name);
  return names;
}

// Map nodes never move and no record is erased, so the name and record pointers in m_recent stay
// valid as the map grows. A name pushed out of the list keeps its count in the map and is found
// there again.
AfterFXBase::Record* AfterFXBase::FindRecord(std::string_view name) {
  int slot = -1;
  if (m_recentCount > 0 && *m_recent[m_nextRecent].name == name) {
    slot = m_nextRecent;
  } else {
    for (int i = 0; i < m_recentCount && slot < 0; ++i) {
      if (*m_recent[i].name == name) slot = i;
    }
  }
  if (slot < 0) {
    auto it = m_records.find(name);
    if (it == m_records.end()) it = m_records.emplace(name, Record{}).first;
    // A full list gives up the slot that was expected, so the names noted in turn stay in turn.
    slot = m_recentCount < kRecentRecords ? m_recentCount++ : m_nextRecent;
    m_recent[slot] = {&it->first, &it->second};
  }
  // The count is at least 1 by now. After A, B and C are first noted, slot 2 gives (2 + 1) % 3 =
  // 0, so the next frame's A hits at the first try and moves the guess to B.
  m_nextRecent = (slot + 1) % m_recentCount;
  return m_recent[slot].record;
}

void AfterFXBase::Note(const char* operation, std::initializer_list<float> values) {
  Record* record = FindRecord(std::string_view(operation));
  ++record->count;
  // Assigning into the kept vector reuses its storage when the number of values stays the same.
  record->last.assign(values.begin(), values.end());
}

void AfterFXBase::NoteNumbered(const char* operation, int number, std::initializer_list<float> values) {
  char name[64];
  // The 13 is one space, 11 characters for -2147483648 and the terminator. A 51-character
  // operation just fits: the number starts at 52 and the terminator lands at 63.
  const size_t length = std::strlen(operation);
  // Room for the space, the longest number and the terminator.
  if (length + 13 > sizeof name) {
    Note((std::string(operation) + " " + std::to_string(number)).c_str(), values);
    return;
  }
  std::memcpy(name, operation, length);
  name[length] = ' ';
  *std::to_chars(name + length + 1, name + sizeof name - 1, number).ptr = '\0';
  Note(name, values);
}

AfxTextureSlots::~AfxTextureSlots() {
  for (auto& [slot, texture] : m_slots) SafeRelease(texture);
}

// Setting null empties the slot, and setting the held texture again takes no second reference.
void AfxTextureSlots::Set(int slot, ITexture* texture) {
  ITexture*& held = m_slots[slot];
  if (held == texture) return;
  // The new reference comes first, in case releasing the old texture drops the last other one.
  if (texture != nullptr) texture->AddRef();
  SafeRelease(held);
  held = texture;
}

ITexture* AfxTextureSlots::Get(int slot) const {
  auto it = m_slots.find(slot);
  return it != m_slots.end() ? it->second : nullptr;
}

void AFX_EffectBased_MotionBlur::SetPreviousViewMatrix(const float* matrix) {
  Note("SetPreviousViewMatrix", {matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5], matrix[6], matrix[7],
                                 matrix[8], matrix[9], matrix[10], matrix[11], matrix[12], matrix[13], matrix[14],
                                 matrix[15]});
}

// The flare lists hold plain pointers with their own references, so they are released here;
// m_inputs releases its own.
AFX_EffectBased_Flare::~AFX_EffectBased_Flare() {
  for (auto& [slot, textures] : m_flares) {
    for (ITexture*& texture : textures) SafeRelease(texture);
  }
}

int AFX_EffectBased_Flare::AddFlareEffect(bool flag) {
  Note("AddFlareEffect", {flag ? 1.0f : 0.0f});
  return m_slots++;
}

void AFX_EffectBased_Flare::RenderOcclusion(CRenderDevice* device, CCamera*, SViewport*, float frameTime, bool cut) {
  Note("RenderOcclusion", {frameTime, cut ? 1.0f : 0.0f});
  if (device != nullptr) device->LogCall("AFX occlusion");
}

void AFX_EffectBased_Flare::Render(CRenderDevice* device, CCamera* camera, SViewport* viewport, uint32 index, uint32 count) {
  // The occluders run before the base render, so anything they log precedes the effect's own line.
  if (m_occluders != nullptr) {
    Note("DrawOccluders", {float(index)});
    m_occluders(device, m_occluderData);
  }
  AfterFXBase::Render(device, camera, viewport, index, count);
}

void AFX_EffectBased_Flare::RemoveAllFlares(int slot) {
  Note("RemoveAllFlares", {float(slot)});
  for (ITexture*& texture : m_flares[slot]) SafeRelease(texture);
  m_flares[slot].clear();
}

// Only the texture is listed per flare; colour, size and position survive just as the last note. A
// null texture is listed too and counts in GetFlareCount.
void AFX_EffectBased_Flare::AddFlare(int slot, const float* colour, float size, float position, ITexture* texture) {
  Note("AddFlare", {float(slot), colour[0], colour[1], colour[2], colour[3], size, position});
  if (texture != nullptr) texture->AddRef();
  m_flares[slot].push_back(texture);
}

int AFX_EffectBased_Flare::GetFlareCount(int slot) const {
  auto it = m_flares.find(slot);
  return it != m_flares.end() ? static_cast<int>(it->second.size()) : 0;
}

ITexture* AFX_EffectBased_Flare::GetFlareTexture(int slot, int index) const {
  auto it = m_flares.find(slot);
  if (it == m_flares.end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
  return it->second[static_cast<size_t>(index)];
}

void AFX_EffectBased_Bloom::SetCLUTTexture(ITexture* texture, int table, uint32 viewport) {
  Note("SetCLUTTexture", {float(table), float(viewport)});
  // Three consecutive slots per viewport: table 2 of viewport 1 is slot 5. The table must stay in
  // 0 to 2, since table 3 of viewport 0 would be table 0 of viewport 1. GetCLUTTexture uses the
  // same formula.
  m_tables.Set(int(viewport) * 3 + table, texture);
}

float AFX_EffectBased_Bloom::GetLuminanceWeight(uint32 viewport) const {
  auto it = m_weights.find(viewport);
  return it != m_weights.end() ? it->second : 0.0f;
}

void AFX_EffectBased_Upscaler::Initialize(ITexture* source, ITexture* target, ITexture* third) {
  // Notes only which textures were given; no reference is taken.
  Note("Initialize", {source != nullptr ? 1.0f : 0.0f, target != nullptr ? 1.0f : 0.0f, third != nullptr ? 1.0f : 0.0f});
}

void AFX_EffectBased_WaterDrops::DrawDrop(float x, float y, float left, float top, float right, float bottom, float alpha,
                                          float size) {
  // Kept outside the named records, so GetCallCount does not see drops; use GetDrawDropCount.
  ++m_drawDrops;
  m_lastStamp = Stamp{x, y, left, top, right, bottom, alpha, size};
}

void AFX_EffectBased_WaterDrops::RenderWiper(CRenderDevice*, const float* c1, const float* c2, const float* c3,
                                             const float* c4) {
  WiperQuad quad;
  const float* corners[4] = {c1, c2, c3, c4};
  for (int i = 0; i < 4; ++i) {
    quad.corners[i][0] = corners[i][0];
    quad.corners[i][1] = corners[i][1];
  }
  // Quads pile up until ClearRecords is called.
  m_wipers.push_back(quad);
}

void AFX_EffectBased_WaterDrops::RenderOnMesh(CRenderDevice* device, CMesh* mesh, const float* world) {
  Note("RenderOnMesh", {world != nullptr ? world[12] : 0.0f, world != nullptr ? world[13] : 0.0f,
                        world != nullptr ? world[14] : 0.0f});
  if (device != nullptr && mesh != nullptr && CRenderDevice::LogsKept()) device->LogCall("AFX drops on " + std::string(mesh->GetName()));
}

// Resets the drops and wiper quads only; the named counts and the held sprites stay.
void AFX_EffectBased_WaterDrops::ClearRecords() {
  m_drawDrops = 0;
  m_lastStamp = Stamp{};
  m_wipers.clear();
}

// A new effect class needs a case here. Each class hands its kKind to the base, so GetKind returns
// the kind asked for.
AfterFXBase* AfterFXManager::Create(uint32 kind) {
  switch (kind) {
    case AFX_EffectBased_DOF::kKind: return NewObject<AFX_EffectBased_DOF>();
    case AFX_EffectBased_MotionBlur::kKind: return NewObject<AFX_EffectBased_MotionBlur>();
    case AFX_EffectBased_Rain::kKind: return NewObject<AFX_EffectBased_Rain>();
    case AFX_EffectBased_Ssao::kKind: return NewObject<AFX_EffectBased_Ssao>();
    case AFX_EffectBased_Flare::kKind: return NewObject<AFX_EffectBased_Flare>();
    case AFX_EffectBased_Bloom::kKind: return NewObject<AFX_EffectBased_Bloom>();
    case AFX_EffectBased_Mixer::kKind: return NewObject<AFX_EffectBased_Mixer>();
    case AFX_EffectBased_Upscaler::kKind: return NewObject<AFX_EffectBased_Upscaler>();
    case AFX_EffectBased_DepthInverter::kKind: return NewObject<AFX_EffectBased_DepthInverter>();
    case AFX_EffectBased_WaterDrops::kKind: return NewObject<AFX_EffectBased_WaterDrops>();
    case AFX_EffectBased_Vignetting::kKind: return NewObject<AFX_EffectBased_Vignetting>();
    default: return nullptr;
  }
}

}  // namespace KIV

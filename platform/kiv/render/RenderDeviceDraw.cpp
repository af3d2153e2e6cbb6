// The drawing side of the headless render device: scenes, targets, states and the draw log.
#include <cstdio>
#include <cstring>
#include <string>

#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A null texture becomes "-", so a log line keeps its target field even when nothing is bound.
std::string DeviceTargetName(const ITexture* texture) { return texture != nullptr ? texture->GetName() : "-"; }

}  // namespace

ITexture* CRenderDevice::CreateTexture(uint32 classId, const char* name, uint32 width, uint32 height, uint32 levels,
                                       uint32 format, uint32 usage) {
  if (width == 0 || height == 0) return nullptr;
  // A request for zero levels is stored as one level, and a null name as an empty one.
  ITexture* texture = NewObject<ITexture2d>(name != nullptr ? name : "", width, height, levels == 0 ? 1 : levels, format);
  if (texture == nullptr) return nullptr;
  texture->SetUsage(usage);
  texture->SetClassId(classId);
  // Counts only textures that were really made; refused sizes and failed allocations return before
  // this.
  ++m_createdTextures;
  return texture;
}

int CRenderDevice::GetCooperativeStatus() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_cooperativeStatus;
}

void CRenderDevice::SetCooperativeStatus(int status) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_cooperativeStatus = status;
}

// One switch for all devices, since it is static. It is atomic because Append and PushCall read it
// under a device's own lock, which doesn't guard against a change made through another device.
std::atomic<bool> CRenderDevice::s_logsKept{true};

// Only affects what is recorded from now on; entries already in the logs stay until ClearDrawLog
// or ClearCallLog.
void CRenderDevice::SetLogsKept(bool kept) { s_logsKept.store(kept); }

// Takes no lock itself, so callers hold m_drawLock while they append and fill in the entry. The
// reference points into m_log and is good only until the next append or clear, so it must not be
// kept after the lock is released.
CRenderDevice::DrawCall& CRenderDevice::Append(const char* call) {
  // Nothing reads the entry handed out while the logs are off: it is not even cleared.
  if (!s_logsKept.load()) return m_unkept;
  m_log.emplace_back();
  DrawCall& entry = m_log.back();
  entry.call = call;
  entry.target = m_targets[0];
  if (m_targets[0] != nullptr) entry.targetName = m_targets[0]->GetName();
  // The states are gathered at this moment, so each entry shows what was set when the call was
  // made, and later SetRenderState calls don't belong to it.
  entry.states = m_states.ToMap();
  return entry;
}

void CRenderDevice::BeginScene(const char* label) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Scenes nest, and only the outermost one resets transforms 0 to 2 and 6. An inner BeginScene at
  // depth 1 leaves them alone, so the outer scene's matrices survive it. The other slots keep
  // their values across scenes.
  if (m_sceneDepth++ == 0) {
    for (int i = 0; i < 3; ++i) std::memcpy(m_transforms[i], kIdentity, sizeof kIdentity);
    std::memcpy(m_transforms[6], kIdentity, sizeof kIdentity);
  }
  Append("BeginScene").label = label != nullptr ? label : "";
}

void CRenderDevice::EndScene() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // An EndScene without a matching begin is still logged, but the depth stops at zero; a negative
  // depth would make the next outermost scene skip its transform reset.
  if (m_sceneDepth > 0) --m_sceneDepth;
  Append("EndScene");
}

bool CRenderDevice::IsInScene() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_sceneDepth > 0;
}

void CRenderDevice::SetRenderTarget(int index, ITexture* texture) {
  if (index < 0 || index >= kMaxTargets) return;
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_targets[index] = texture;
  // PushCall tests the switch as well; testing it here first saves building the text when it would
  // be dropped.
  if (LogsKept()) PushCall("SetRenderTarget " + std::to_string(index) + " " + DeviceTargetName(texture));
}

void CRenderDevice::SetDepthStencil(ITexture* surface) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_depthStencil = surface;
  if (LogsKept()) PushCall("SetDepthStencil " + DeviceTargetName(surface));
}

ITexture* CRenderDevice::GetDepthStencil() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_depthStencil;
}

void CRenderDevice::BeginMarker(const char* label) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (LogsKept()) PushCall(std::string("BeginMarker ") + (label != nullptr ? label : ""));
}

void CRenderDevice::EndMarker() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (LogsKept()) PushCall("EndMarker");
}

ITexture* CRenderDevice::GetRenderTarget(int index) const {
  if (index < 0 || index >= kMaxTargets) return nullptr;
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_targets[index];
}

void CRenderDevice::ResetRenderTargets(int fromIndex) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // A negative index counts as 0, while an index of kMaxTargets or more clears nothing. Passing 1
  // keeps target 0 and clears the rest. The log line below shows the index as it was given, not as
  // clamped.
  for (int i = fromIndex < 0 ? 0 : fromIndex; i < kMaxTargets; ++i) m_targets[i] = nullptr;
  if (LogsKept()) PushCall("ResetRenderTargets " + std::to_string(fromIndex));
}

void CRenderDevice::PushRenderTargets() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Saves all kMaxTargets slots as one set, empty ones included, so a pop also clears slots that
  // were filled after the push. The depth-stencil surface is held apart from these sets.
  std::array<ITexture*, kMaxTargets>& saved = m_savedTargets.emplace_back();
  std::copy(m_targets, m_targets + kMaxTargets, saved.begin());
  if (LogsKept()) PushCall("PushRenderTargets");
}

void CRenderDevice::PopRenderTargets() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (LogsKept()) PushCall("PopRenderTargets");
  // A pop with nothing saved leaves the targets as they are, though the call has already been
  // logged.
  if (m_savedTargets.empty()) return;
  for (int i = 0; i < kMaxTargets; ++i) m_targets[i] = m_savedTargets.back()[i];
  m_savedTargets.pop_back();
}

int CRenderDevice::GetSavedTargetSetCount() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return static_cast<int>(m_savedTargets.size());
}

void CRenderDevice::SetRenderState(int group, int number, uint32 value) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Group and number together form the key, so the same number in two groups names two separate
  // states.
  m_states.Set(StateKey::Of(group, number), value);
  if (LogsKept()) PushCall("SetRenderState " + std::to_string(group) + " " + std::to_string(number) + " " +
                      std::to_string(value));
}

uint32 CRenderDevice::GetRenderState(int group, int number) const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  const uint32* found = m_states.Find(StateKey::Of(group, number));
  // A state that was never set reads as 0, which callers can't tell from one set to 0.
  return found != nullptr ? *found : 0;
}

void CRenderDevice::SetRenderStateTexture(int group, int number, ITexture* texture) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Textures live in a table of their own under the same kind of key, so a texture and a value may
  // share group and number. Both tables are saved and restored together by PushRenderStates and
  // PopRenderStates. Unlike SetRenderState, this adds no line to the call log.
  m_textureStates.Set(StateKey::Of(group, number), texture);
}

ITexture* CRenderDevice::GetRenderStateTexture(int group, int number) const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  ITexture* const* found = m_textureStates.Find(StateKey::Of(group, number));
  return found != nullptr ? *found : nullptr;
}

void CRenderDevice::PushRenderStates() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // m_savedStateCount is the depth of the stack, while m_savedStates only grows and keeps popped
  // slots for reuse. After push, push, pop the count is 1 and the size 2, so the next push copies
  // into slot 1 instead of adding a third.
  if (m_savedStateCount == m_savedStates.size()) {
    m_savedStates.emplace_back(m_states, m_textureStates);
  } else {
    m_savedStates[m_savedStateCount].first = m_states;
    m_savedStates[m_savedStateCount].second = m_textureStates;
  }
  ++m_savedStateCount;
  if (LogsKept()) PushCall("PushRenderStates");
}

void CRenderDevice::PopRenderStates() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (LogsKept()) PushCall("PopRenderStates");
  // Without a saved set the current states stay in force; the count must not go below zero,
  // because it is used as an index.
  if (m_savedStateCount == 0) return;
  // Lowered first, so that it indexes the topmost saved slot: a count of 2 restores slot 1.
  --m_savedStateCount;
  // The slot takes the tables' blocks in exchange: the next push into it copies over them.
  m_states.Swap(m_savedStates[m_savedStateCount].first);
  m_textureStates.Swap(m_savedStates[m_savedStateCount].second);
}

void CRenderDevice::GetTransform(int index, float* matrix) const {
  // On a bad index the caller's matrix is left untouched, so it should hold a sensible value
  // beforehand.
  if (index < 0 || index >= kTransformCount || matrix == nullptr) return;
  std::lock_guard<DeviceLock> lock(m_drawLock);
  std::memcpy(matrix, m_transforms[index], sizeof m_transforms[index]);
}

void CRenderDevice::SetViewport(int x, int y, int width, int height) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_viewport[0] = x;
  m_viewport[1] = y;
  m_viewport[2] = width;
  m_viewport[3] = height;
}

void CRenderDevice::GetViewport(int* out) const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // The caller provides room for four ints, filled in the order x, y, width, height.
  for (int i = 0; i < 4; ++i) out[i] = m_viewport[i];
}

void CRenderDevice::ClearRenderTarget(uint32 flags, uint32 colour, float depth, uint32 stencil) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (!LogsKept()) return;
  DrawCall& entry = Append("Clear");
  entry.flags = flags;
  entry.colour = colour;
  char line[96];
  // A clear goes into both logs; depth and stencil appear only in this text. Flags 3, colour
  // 0xFF000000, depth 1 and stencil 0 give "Clear 3 FF000000 1 0".
  std::snprintf(line, sizeof line, "Clear %u %08X %g %u", flags, colour, static_cast<double>(depth), stencil);
  PushCall(line);
}

void CRenderDevice::ClearRect(int x, int y, int width, int height, uint32 colour) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (!LogsKept()) return;
  DrawCall& entry = Append("ClearRect");
  entry.colour = colour;
  char line[96];
  std::snprintf(line, sizeof line, "%d %d %d %d", x, y, width, height);
  // The rectangle travels in the entry's label as "x y width height", and the same text is reused
  // for the call log.
  entry.label = line;
  PushCall(std::string("ClearRect ") + line);
}

void CRenderDevice::Begin2d() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // A flag, not a counter: a single End2d closes the 2D section however many times Begin2d was
  // called.
  m_in2d = true;
  Append("Begin2d");
}

void CRenderDevice::End2d() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_in2d = false;
  Append("End2d");
}

bool CRenderDevice::DrawSprite(ITexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                               float v1, uint32 colour, int sampler) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Sprites are accepted only between Begin2d and End2d. The result tells whether the sprite was
  // accepted, not whether it was logged, so it must stay true when the logs are off.
  if (!m_in2d) return false;
  if (!LogsKept()) return true;
  DrawCall& entry = Append("DrawSprite");
  entry.texture = texture;
  if (texture != nullptr) entry.textureName = texture->GetName();
  entry.colour = colour;
  entry.flags = static_cast<uint32>(sampler);
  entry.primitives = 2;
  // The four corners run left to right along y0 and then along y1, which is strip order for the
  // two triangles counted above. Every corner carries the same colour.
  entry.vertices = {{x0, y0, u0, v0, colour}, {x1, y0, u1, v0, colour}, {x0, y1, u0, v1, colour}, {x1, y1, u1, v1, colour}};
  return true;
}

std::vector<std::string> CRenderDevice::GetCallLog() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Returned by value, so the caller can walk the lines without holding the lock while other
  // threads keep logging.
  return m_callLog;
}

void CRenderDevice::ClearCallLog() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_callLog.clear();
}

void CRenderDevice::LogCall(const std::string& line) {
  if (!LogsKept()) return;
  std::lock_guard<DeviceLock> lock(m_drawLock);
  PushCall(line);
}

void CRenderDevice::LogCall(const char* line) {
  // Tested before PushCall, whose parameter would otherwise turn the text into a std::string for
  // nothing.
  if (!LogsKept()) return;
  std::lock_guard<DeviceLock> lock(m_drawLock);
  PushCall(line);
}

// Takes no lock, so callers must already hold m_drawLock; code without it goes through LogCall.
// The line is passed by value and moved into the log, which spares a copy for temporaries.
void CRenderDevice::PushCall(std::string line) {
  if (s_logsKept.load()) m_callLog.push_back(std::move(line));
}

void CRenderDevice::SetClearColor(uint32 colour) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_clearColor = colour;
  if (!LogsKept()) return;
  char line[40];
  std::snprintf(line, sizeof line, "SetClearColor %08X", colour);
  PushCall(line);
}

uint32 CRenderDevice::GetClearColor() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_clearColor;
}

void CRenderDevice::SetLightsNum(int count) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // The count is kept apart from the light slots: changing it neither adds, clears nor releases a
  // light.
  m_lightsNum = count;
  if (LogsKept()) PushCall("SetLightsNum " + std::to_string(count));
}

int CRenderDevice::GetLightsNum() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_lightsNum;
}

void CRenderDevice::SetLight(int index, const CObject3d* light) {
  if (index < 0 || index > 7) return;
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Slots are added on demand, up to eight. Setting index 5 on an empty list makes six slots, with
  // 0 to 4 null.
  if (static_cast<size_t>(index) >= m_lightSlots.size()) m_lightSlots.resize(static_cast<size_t>(index) + 1, nullptr);
  // The device holds the light of a slot until another replaces it: the world that handed it over
  // may go (and free its lights) while the slot is still read, by the next pass that lights itself
  // from the device before any world sets its own.
  CObject3d*& slot = m_lightSlots[static_cast<size_t>(index)];
  // The cast is needed because the reference count changes even though the light is taken as
  // const. Adding the new reference before releasing the old one keeps a light alive when it is
  // set again into its own slot.
  if (light != nullptr) const_cast<CObject3d*>(light)->AddRef();
  SafeRelease(slot);
  slot = const_cast<CObject3d*>(light);
}

const CObject3d* CRenderDevice::GetLight(int index) const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Null means an index out of range, a slot not reached yet or one holding no light. The returned
  // light is borrowed: the slot may release it at the next SetLight, so a caller that keeps it
  // longer needs its own reference.
  return index >= 0 && static_cast<size_t>(index) < m_lightSlots.size() ? m_lightSlots[static_cast<size_t>(index)] : nullptr;
}

void CRenderDevice::SetGlobalAmbient(uint32 colour) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_globalAmbient = colour;
}

uint32 CRenderDevice::GetGlobalAmbient() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_globalAmbient;
}

void CRenderDevice::SetSpecularIntensity(float intensity) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_specularIntensity = intensity;
}

float CRenderDevice::GetSpecularIntensity() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_specularIntensity;
}

void CRenderDevice::SetEnvModifier(const float modifier[4]) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Reads exactly four floats, so the argument must point to at least that many.
  for (int i = 0; i < 4; ++i) m_envModifier[i] = modifier[i];
}

void CRenderDevice::GetEnvModifier(float out[4]) const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  for (int i = 0; i < 4; ++i) out[i] = m_envModifier[i];
}

void CRenderDevice::SetDiffuseTextureModifier(const float modifier[4]) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  for (int i = 0; i < 4; ++i) m_diffuseModifier[i] = modifier[i];
}

void CRenderDevice::GetDiffuseTextureModifier(float out[4]) const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  for (int i = 0; i < 4; ++i) out[i] = m_diffuseModifier[i];
}

void CRenderDevice::SetAmbientLightProbeFromColors(const float colours[6][4]) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  for (int f = 0; f < 6; ++f) {
    for (int c = 0; c < 4; ++c) m_ambientCube[f][c] = colours[f][c];
  }
  // Goes up on each upload, even when the colours are the same as before, so it counts calls and
  // not changes.
  ++m_ambientUpdates;
}

void CRenderDevice::GetAmbientLightProbeColors(float out[6][4]) const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  for (int f = 0; f < 6; ++f) {
    for (int c = 0; c < 4; ++c) out[f][c] = m_ambientCube[f][c];
  }
}

int CRenderDevice::GetAmbientProbeUpdates() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_ambientUpdates;
}

void CRenderDevice::SetEvolvingTrackAmounts(const float amounts[3]) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  for (int i = 0; i < 3; ++i) m_evolvingAmounts[i] = amounts[i];
  if (LogsKept()) {
    char line[96];
    // The casts to double spell out the promotion that passing a float to a variadic function
    // makes anyway.
    std::snprintf(line, sizeof line, "SetEvolvingTrackAmounts %g %g %g", static_cast<double>(amounts[0]),
                  static_cast<double>(amounts[1]), static_cast<double>(amounts[2]));
    PushCall(line);
  }
}

void CRenderDevice::GetEvolvingTrackAmounts(float out[3]) const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  for (int i = 0; i < 3; ++i) out[i] = m_evolvingAmounts[i];
}

void CRenderDevice::SetBenderVolume(bool enabled, const float scale[3], const float*) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Only the switch is stored; the scale appears solely in the log line, so it is read only while
  // the logs are kept and must then point to three floats.
  m_benderEnabled = enabled;
  if (LogsKept()) {
    char line[96];
    std::snprintf(line, sizeof line, "SetBenderVolume %d %g %g %g", enabled ? 1 : 0, static_cast<double>(scale[0]),
                  static_cast<double>(scale[1]), static_cast<double>(scale[2]));
    PushCall(line);
  }
}

bool CRenderDevice::IsBenderVolumeEnabled() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_benderEnabled;
}

void CRenderDevice::SetCapsuleOccluder(bool enabled, const float centre[3], const float*, float radius, float halfHeight) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // As with the bender volume, just the switch is remembered, and the centre, radius and half
  // height exist only as logged text.
  m_occluderEnabled = enabled;
  if (LogsKept()) {
    char line[128];
    std::snprintf(line, sizeof line, "SetCapsuleOccluder %d %g %g %g %g %g", enabled ? 1 : 0,
                  static_cast<double>(centre[0]), static_cast<double>(centre[1]), static_cast<double>(centre[2]),
                  static_cast<double>(radius), static_cast<double>(halfHeight));
    PushCall(line);
  }
}

bool CRenderDevice::IsCapsuleOccluderEnabled() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_occluderEnabled;
}

void* CRenderDevice::GetEngineHeldPointer() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Handed back exactly as it was set; the device takes no ownership here and doesn't look at what
  // it points to.
  return m_engineHeld;
}

void CRenderDevice::SetEngineHeldPointer(void* pointer) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_engineHeld = pointer;
}

void CRenderDevice::Resolve(uint32 flags) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // With the logs off this writes into the shared m_unkept entry, which is why the lock is held
  // even then.
  Append("Resolve").flags = flags;
}

void CRenderDevice::ConvertTexture(ITexture* source, ITexture* destination) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (!LogsKept()) return;
  DrawCall& entry = Append("ConvertTexture");
  entry.texture = source;
  if (source != nullptr) entry.textureName = source->GetName();
  // Append filled in the bound render target; a conversion writes to its destination, so both the
  // target and its name are replaced. A null destination must clear the name too, or the bound
  // target's name would remain.
  entry.target = destination;
  entry.targetName = destination != nullptr ? destination->GetName() : "";
}

void CRenderDevice::DrawIndexedPrimitiveUP(int primitiveType, const Vertex2d* vertices, int vertexCount,
                                           int primitiveCount, uint32 colour, int sampler) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (!LogsKept()) return;
  DrawCall& entry = Append("DrawIndexedPrimitiveUP");
  // The texture isn't an argument: it is whatever SetRenderStateTexture last stored under this
  // key, so it has to be set before the draw.
  entry.texture = GetRenderStateTexture(eRenderStateMisc, kMiscTexture);
  if (entry.texture != nullptr) entry.textureName = entry.texture->GetName();
  // The vertices are copied into the entry, so the caller may reuse its array at once. A null
  // array or a count of zero or less logs the draw without vertices.
  if (vertices != nullptr && vertexCount > 0) entry.vertices.assign(vertices, vertices + vertexCount);
  entry.primitives = primitiveCount;
  entry.colour = colour;
  // Type in the upper half, sampler in the lower: type 4 with sampler 2 gives 0x00040002. The mask
  // stops a negative sampler from overwriting the type, so -1 is stored as 0xFFFF.
  entry.flags = (static_cast<uint32>(primitiveType) << 16) | static_cast<uint32>(sampler & 0xFFFF);
}

void CRenderDevice::DrawFullscreenQuad2d(float, float, const char* technique) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (!LogsKept()) return;
  DrawCall& entry = Append("DrawFullscreenQuad2d");
  // The technique comes from the argument here, whereas RecordVertexDraw asks the default effect
  // for its current one.
  entry.technique = technique != nullptr ? technique : "";
  entry.texture = GetRenderStateTexture(eRenderStateMisc, kMiscTexture);
  if (entry.texture != nullptr) entry.textureName = entry.texture->GetName();
}

void CRenderDevice::DrawQuadHelper(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // The draw entry marks only that the call happened and in what state; the corners and texture
  // coordinates go into the call log line below.
  Append("DrawQuadHelper");
  if (LogsKept()) {
    char line[128];
    std::snprintf(line, sizeof line, "DrawQuadHelper %g %g %g %g uv %g %g %g %g", static_cast<double>(x0),
                  static_cast<double>(y0), static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(u0),
                  static_cast<double>(v0), static_cast<double>(u1), static_cast<double>(v1));
    PushCall(line);
  }
}

void CRenderDevice::Record(const char* call, const char* label) {
  if (!LogsKept()) return;
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Null call or label becomes empty text. Append tests the switch again, so turning the logs off
  // between the check above and this line is harmless.
  Append(call != nullptr ? call : "").label = label != nullptr ? label : "";
}

std::vector<CRenderDevice::DrawCall> CRenderDevice::GetDrawLog() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_log;
}

void CRenderDevice::ClearDrawLog() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Empties the draw entries only; the text lines have their own ClearCallLog.
  m_log.clear();
}

// --- contexts

CRenderDeviceStateContext::CRenderDeviceStateContext(CRenderDevice* device, bool push) : m_device(device), m_pushed(push) {
  // Whether states were pushed is remembered in m_pushed, so that Close pops exactly what this
  // context pushed.
  if (m_device != nullptr && m_pushed) m_device->PushRenderStates();
}

CRenderDeviceStateContext::~CRenderDeviceStateContext() { Close(); }

void CRenderDeviceStateContext::SetRenderState(int group, int number, uint32 value) {
  // The write goes straight to the device. It is undone at Close only if the context was made with
  // push; otherwise it stays in force afterwards.
  if (m_device != nullptr) m_device->SetRenderState(group, number, value);
}

void CRenderDeviceStateContext::SetTexture(int group, int number, ITexture* texture) {
  if (m_device != nullptr) m_device->SetRenderStateTexture(group, number, texture);
}

void CRenderDeviceStateContext::Close() {
  // Clearing both members makes a second call do nothing, so closing early and then running the
  // destructor pops only once. After Close the setters have no effect either.
  if (m_device != nullptr && m_pushed) m_device->PopRenderStates();
  m_device = nullptr;
  m_pushed = false;
}

CRenderDeviceTargetContext::CRenderDeviceTargetContext(CRenderDevice* device) : m_device(device) {
  // At the limit of kMaxSavedTargetSets, or on a device that keeps no stacks, nothing is saved.
  // m_saved then stays unset, and Close must not pop, since that would take a set belonging to an
  // outer context.
  if (m_device != nullptr && m_device->KeepsStateStacks() &&
      m_device->GetSavedTargetSetCount() < CRenderDevice::kMaxSavedTargetSets) {
    m_device->PushRenderTargets();
    m_saved = true;
  }
}

CRenderDeviceTargetContext::~CRenderDeviceTargetContext() { Close(); }

void CRenderDeviceTargetContext::SetOnlyTarget(ITexture* texture) {
  if (m_device == nullptr) return;
  // All slots are cleared first, so no target from an earlier pass stays bound beside the new one.
  m_device->ResetRenderTargets(0);
  m_device->SetRenderTarget(0, texture);
}

void CRenderDeviceTargetContext::SetRenderTargets(ITexture* const* colours, int count, ITexture* depthStencil, int) {
  if (m_device == nullptr) return;
  m_device->ResetRenderTargets(0);
  // Colours beyond kMaxTargets are ignored. A null array or a count of zero leaves every colour
  // slot empty and binds just the depth-stencil surface, as a depth-only pass needs.
  for (int i = 0; i < count && i < CRenderDevice::kMaxTargets && colours != nullptr; ++i) {
    m_device->SetRenderTarget(i, colours[i]);
  }
  m_device->SetDepthStencil(depthStencil);
}

void CRenderDeviceTargetContext::Close() {
  // Contexts must close in the reverse order of their creation, because the pop takes the topmost
  // set, whichever context saved it.
  if (m_device != nullptr && m_saved) m_device->PopRenderTargets();
  m_device = nullptr;
  m_saved = false;
}

}  // namespace KIV

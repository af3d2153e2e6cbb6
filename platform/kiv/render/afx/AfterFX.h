#pragma once
// KIV::AfterFXManager and the headless full-screen after-effects (KIV::AfterFXBase and the
// KIV::AFX_EffectBased_* kinds). Nothing is drawn: every setter keeps its last values and a count
// under its own name (GetCallCount, GetLast), and each render adds one line to the device's call
// log, "AFX <kind> <viewport> <mode word>" (kind in hexadecimal).
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {

class CRenderDevice;
class CCamera;
class CMesh;
class ITexture;

// A viewport rectangle of the render-target manager.
struct SViewport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  float minZ = 0.0f;
  float maxZ = 1.0f;
};

class KIV_API AfterFXBase : public Object {
 public:
  explicit AfterFXBase(uint32 kind) : m_kind(kind) {}
  ~AfterFXBase() override;

  uint32 GetKind() const { return m_kind; }
  uint32 GetMode() const { return m_mode; }
  void SetMode(uint32 mode) { m_mode = mode; }

  // Counts the render and logs it on the device (when given).
  virtual void Render(CRenderDevice* device, CCamera* camera, SViewport* viewport, uint32 index, uint32 count);

  int GetCallCount(const char* operation) const;
  // The values of the last call (empty before the first).
  const std::vector<float>& GetLast(const char* operation) const;
  int GetRenderCount() const { return GetCallCount("Render"); }
  // The names of the operations called so far, in name order.
  std::vector<std::string> GetOperations() const;

 protected:
  void Note(const char* operation, std::initializer_list<float> values);
  // Notes under "<operation> <number>", the name made on the stack: these are set every frame.
  void NoteNumbered(const char* operation, int number, std::initializer_list<float> values);

 private:
  struct Record {
    int count = 0;
    std::vector<float> last;
  };
  uint32 m_kind;
  uint32 m_mode = 0;
  // Found by the caller's text: a note of a name already kept makes no string.
  std::map<std::string, Record, std::less<>> m_records;
  // Up to 32 records in the order their names were noted (records are never removed). A note first
  // tries the record after the one the last note landed in, then the other listed ones, then the
  // map: an effect is given the same operations in the same order every frame, so the first try
  // mostly finds it.
  struct RecentRecord {
    const std::string* name = nullptr;
    Record* record = nullptr;
  };
  static constexpr int kRecentRecords = 32;
  RecentRecord m_recent[kRecentRecords];
  int m_recentCount = 0;
  int m_nextRecent = 0;  // the slot tried first
  Record* FindRecord(std::string_view name);
};

// Holds a reference to each texture it is given (slot by slot) and drops it on replacement.
class KIV_API AfxTextureSlots {
 public:
  ~AfxTextureSlots();
  void Set(int slot, ITexture* texture);
  ITexture* Get(int slot) const;

 private:
  std::map<int, ITexture*> m_slots;
};

class KIV_API AFX_EffectBased_DOF : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0xd45c47beu;
  AFX_EffectBased_DOF() : AfterFXBase(kKind) {}
  void SetIntensity(float intensity, uint32 index) { Note("SetIntensity", {intensity, float(index)}); }
  void SetFocusRange(float focus, float range, float outOfFocus, uint32 index) {
    Note("SetFocusRange", {focus, range, outOfFocus, float(index)});
  }
  void SetHeatParams(bool enabled, float speed, float slide, float strength, uint32 index) {
    Note("SetHeatParams", {enabled ? 1.0f : 0.0f, speed, slide, strength, float(index)});
  }
  // The work targets (held): the bloom's downsample, the depth-of-field target and its two blurs.
  void Initialize(CRenderDevice*, uint32 viewports, ITexture* downsampled, ITexture* aux, ITexture* blur1, ITexture* blur2) {
    Note("Initialize", {float(viewports)});
    m_inputs.Set(kSlotDownsampled, downsampled);
    m_inputs.Set(kSlotAux, aux);
    m_inputs.Set(kSlotBlur1, blur1);
    m_inputs.Set(kSlotBlur2, blur2);
  }
  void SetInputTexture(ITexture* texture) { m_inputs.Set(kSlotInput, texture); }
  ITexture* GetInputTexture() const { return m_inputs.Get(kSlotInput); }
  ITexture* GetWorkTarget(int slot) const { return m_inputs.Get(slot); }
  enum : int { kSlotInput = 0, kSlotDownsampled, kSlotAux, kSlotBlur1, kSlotBlur2 };

 private:
  AfxTextureSlots m_inputs;
};

class KIV_API AFX_EffectBased_MotionBlur : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0xef1a881bu;
  AFX_EffectBased_MotionBlur() : AfterFXBase(kKind) {}
  // Quality, desaturation, depth threshold, smoothness, smoothing, strength, largest velocity, inactive.
  void SetParameters(int quality, float desaturation, float zThreshold, float smoothness, bool smooth, float strength,
                     double maxVelocity, bool inactive) {
    Note("SetParameters", {float(quality), desaturation, zThreshold, smoothness, smooth ? 1.0f : 0.0f, strength,
                           float(maxVelocity), inactive ? 1.0f : 0.0f});
  }
  void SetPreviousViewMatrix(const float* matrix);
  void SetCamera(CCamera* camera, bool flag) {
    m_camera = camera;
    Note("SetCamera", {flag ? 1.0f : 0.0f});
  }
  CCamera* GetCamera() const { return m_camera; }
  void SetResetHistory(bool reset) { Note("SetResetHistory", {reset ? 1.0f : 0.0f}); }
  // Runs on the alpha mask of the frame even while the blur itself is off.
  void SetAlphaMaskMode(bool on) { m_alphaMask = on; }
  bool GetAlphaMaskMode() const { return m_alphaMask; }
  // The scene colour and depth the blur reads (held).
  void SetInputTexture(ITexture* texture) { m_inputs.Set(0, texture); }
  void SetInputDepth(ITexture* texture) { m_inputs.Set(1, texture); }
  ITexture* GetInputTexture() const { return m_inputs.Get(0); }
  ITexture* GetInputDepth() const { return m_inputs.Get(1); }

 private:
  CCamera* m_camera = nullptr;  // not held: set for the render that follows
  bool m_alphaMask = false;
  AfxTextureSlots m_inputs;
};

class KIV_API AFX_EffectBased_Ssao : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0xf606413au;
  AFX_EffectBased_Ssao() : AfterFXBase(kKind) {}
  void SetSamplingSphereSize(float x, float y, float z) { Note("SetSamplingSphereSize", {x, y, z}); }
  void SetSettings(float aperture, float highQualityScale, float apertureMultiplier, float apertureAdder,
                   float depthSoftness, bool first, bool show, bool second, float occlusion, float distance) {
    Note("SetSettings", {aperture, highQualityScale, apertureMultiplier, apertureAdder, depthSoftness, first ? 1.0f : 0.0f,
                         show ? 1.0f : 0.0f, second ? 1.0f : 0.0f, occlusion, distance});
  }
  void SetDistanceScaling(float onFarPlane, float second) { Note("SetDistanceScaling", {onFarPlane, second}); }
  void SetThirdSwitch(bool on) { Note("SetThirdSwitch", {on ? 1.0f : 0.0f}); }
  // The work size (the scene target's).
  void Initialize(uint32 width, uint32 height) { Note("Initialize", {float(width), float(height)}); }
  // The sampling directions' texture and the depth the occlusion reads (held).
  void SetRandomNormals(ITexture* texture) { m_inputs.Set(0, texture); }
  ITexture* GetRandomNormals() const { return m_inputs.Get(0); }
  void SetInputDepth(ITexture* texture) { m_inputs.Set(1, texture); }
  ITexture* GetInputDepth() const { return m_inputs.Get(1); }

 private:
  AfxTextureSlots m_inputs;
};

class KIV_API AFX_EffectBased_Rain : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0xef1a881cu;
  AFX_EffectBased_Rain() : AfterFXBase(kKind) {}
  void Update(float value, float step) { Note("Update", {value, step}); }
  void SetRainDirection(int layer, const float* direction, float speed, float intensity) {
    NoteNumbered("SetRainDirection", layer, {direction[0], direction[1], direction[2], speed, intensity});
  }
  void SetRainScale(int layer, const float* scale, float distance) {
    NoteNumbered("SetRainScale", layer, {scale[0], scale[1], distance});
  }
  void SetLightningDensity(float density) { Note("SetLightningDensity", {density}); }
  void SetLightningAmbient(float ambient) { Note("SetLightningAmbient", {ambient}); }
  void SetMistIntensity(float intensity) { Note("SetMistIntensity", {intensity}); }
  void SetMistDensity(float density) { Note("SetMistDensity", {density}); }
  // The streak and noise textures and the depth the streaks are cut by (held).
  void SetRainTexture(ITexture* texture) { m_inputs.Set(0, texture); }
  void SetNoiseTexture(ITexture* texture) { m_inputs.Set(1, texture); }
  void SetDepthSource(ITexture* texture) { m_inputs.Set(2, texture); }
  ITexture* GetRainTexture() const { return m_inputs.Get(0); }
  ITexture* GetNoiseTexture() const { return m_inputs.Get(1); }
  ITexture* GetDepthSource() const { return m_inputs.Get(2); }

 private:
  AfxTextureSlots m_inputs;
};

class KIV_API AFX_EffectBased_Flare : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0xf49e0d23u;
  AFX_EffectBased_Flare() : AfterFXBase(kKind) {}
  ~AFX_EffectBased_Flare() override;
  // A new flare slot (0, 1, ...).
  int AddFlareEffect(bool flag);
  void SetRadialGlowSourcePosition(const float* position) {
    Note("SetRadialGlowSourcePosition", {position[0], position[1], position[2]});
  }
  void SetFlareSourcePosition(int slot, const float* position) {
    Note("SetFlareSourcePosition", {float(slot), position[0], position[1], position[2]});
  }
  void CheckOcclusion(float frameTime, bool cut) { Note("CheckOcclusion", {frameTime, cut ? 1.0f : 0.0f}); }
  void RenderOcclusion(CRenderDevice* device, CCamera* camera, SViewport* viewport, float frameTime, bool cut);
  void RemoveAllFlares(int slot);
  // Holds a reference to the texture while the flare is listed.
  void AddFlare(int slot, const float* colour, float size, float position, ITexture* texture);
  int GetFlareCount(int slot) const;
  ITexture* GetFlareTexture(int slot, int index) const;
  void SetRadialGlowFadeTime(float time) { Note("SetRadialGlowFadeTime", {time}); }
  void SetRadialGlowOccluderSize(float size) { Note("SetRadialGlowOccluderSize", {size}); }
  void SetFlareOccluderData(int slot, float fadeTime, float occluderSize) {
    Note("SetFlareOccluderData", {float(slot), fadeTime, occluderSize});
  }
  void SetRadialGlowIntensity(float unoccluded, float occluded, float radius, double zThreshold) {
    Note("SetRadialGlowIntensity", {unoccluded, occluded, radius, float(zThreshold)});
  }
  void SetRadialGlowColors(const float* start, const float* end) {
    Note("SetRadialGlowColors", {start[0], start[1], start[2], end[0], end[1], end[2]});
  }
  void SetFlareEnabled(int slot, bool glow, bool flares) {
    Note("SetFlareEnabled", {float(slot), glow ? 1.0f : 0.0f, flares ? 1.0f : 0.0f});
  }
  // The radial glow's current strength (the occlusion measure fades it; tests set it).
  float GetRadialGlowValue() const { return m_radialGlow; }
  void SetRadialGlowValue(float value) { m_radialGlow = value; }
  // The work targets (held) and the viewport count.
  void Initialize(CRenderDevice*, uint32 viewports, ITexture* aux1, ITexture* aux2) {
    Note("Initialize", {float(viewports)});
    m_inputs.Set(1, aux1);
    m_inputs.Set(2, aux2);
  }
  // The depth the occlusion is measured against (held).
  void SetDepthTexture(ITexture* texture) { m_inputs.Set(0, texture); }
  ITexture* GetDepthTexture() const { return m_inputs.Get(0); }
  // The rectangle a viewport's radial glow is blurred in.
  void SetBlurViewport(int viewport, bool blur, const SViewport& rect) {
    NoteNumbered("SetBlurViewport", viewport,
                 {blur ? 1.0f : 0.0f, float(rect.x), float(rect.y), float(rect.width), float(rect.height)});
  }
  // Draws the objects that hide the sun into the occlusion pass (called by the render while set).
  using OccluderCallback = void (*)(CRenderDevice* device, void* data);
  void SetOccluderCallback(OccluderCallback callback, void* data) {
    m_occluders = callback;
    m_occluderData = data;
  }
  bool HasOccluderCallback() const { return m_occluders != nullptr; }
  // The target context the effect opens its own targets in (not held; null: its own).
  void SetTargetContext(void* context) { m_context = context; }
  void* GetTargetContext() const { return m_context; }
  void Render(CRenderDevice* device, CCamera* camera, SViewport* viewport, uint32 index, uint32 count) override;

 private:
  AfxTextureSlots m_inputs;
  OccluderCallback m_occluders = nullptr;
  void* m_occluderData = nullptr;
  void* m_context = nullptr;
  int m_slots = 0;
  std::map<int, std::vector<ITexture*>> m_flares;
  float m_radialGlow = 0.0f;
};

class KIV_API AFX_EffectBased_Bloom : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0x913c9febu;
  AFX_EffectBased_Bloom() : AfterFXBase(kKind) {}
  // The bloom's own targets, made by the engine for the render-target manager (one reference each;
  // null when the creation fails): the two luminance targets (R32F, size x size), the readable
  // luminance copy (not a render target) and the colour table target (256 x 16 per table).
  static ITexture* InitializeLuminanceTarget(ITexture* templateTexture, uint32 size);
  static ITexture* InitializeLuminanceLockableTexture(ITexture* templateTexture, uint32 size);
  static ITexture* InitializeCLUTTarget(ITexture* templateTexture, uint32 tables);
  // Colour tables 0 to 2 of each viewport (held).
  void SetCLUTTexture(ITexture* texture, int table, uint32 viewport);
  ITexture* GetCLUTTexture(int table, uint32 viewport) const { return m_tables.Get(int(viewport) * 3 + table); }
  // The measured scene luminance of a viewport (the average-luminance pass writes it; tests set it).
  float GetLuminanceWeight(uint32 viewport) const;
  void SetLuminanceWeight(uint32 viewport, float weight) { m_weights[viewport] = weight; }
  void SetViewportMode(uint32 mode, uint32 viewport) { Note("SetViewportMode", {float(mode), float(viewport)}); }
  void SetLuminanceParameters(float adaptation, float minimum, float maximum, float sceneWeight, float skyWeight,
                              uint32 viewport) {
    Note("SetLuminanceParameters", {adaptation, minimum, maximum, sceneWeight, skyWeight, float(viewport)});
  }
  void ComputeAverageLuminance(CRenderDevice*, uint32 viewport) { Note("ComputeAverageLuminance", {float(viewport)}); }
  void SetBloomParameters(float start, float desat, float gamma, float strength, float texelStep, uint32 viewport) {
    Note("SetBloomParameters", {start, desat, gamma, strength, texelStep, float(viewport)});
  }
  void SetUserSourceMultiplier(int source, float multiplier, uint32 viewport) {
    NoteNumbered("SetUserSourceMultiplier", source, {multiplier, float(viewport)});
  }
  void SetHaloUserSourceParameters(float first, float last, float linearity, float halo, float downsample, int levels,
                                   int flag, uint32 viewport) {
    Note("SetHaloUserSourceParameters", {first, last, linearity, halo, downsample, float(levels), float(flag), float(viewport)});
  }
  void SetPreMultiplier(float scene, float sky, float limit, uint32 viewport) {
    Note("SetPreMultiplier", {scene, sky, limit, float(viewport)});
  }
  void SetLDRToneMapping(bool on, float value, uint32 viewport) {
    Note("SetLDRToneMapping", {on ? 1.0f : 0.0f, value, float(viewport)});
  }
  void SetCLUTGammaCorrection(float gamma, const float* bounds, uint32 viewport) {
    Note("SetCLUTGammaCorrection", {gamma, bounds[0], bounds[1], bounds[2], bounds[3], float(viewport)});
  }
  void SetCLUTParameters(float luminosity, float contrast, float desat, float exposure, uint32 mode, uint32 viewport) {
    Note("SetCLUTParameters", {luminosity, contrast, desat, exposure, float(mode), float(viewport)});
  }
  void SetCLUTFirstTextureWeight(float weight, uint32 viewport) { Note("SetCLUTFirstTextureWeight", {weight, float(viewport)}); }
  void SetExposureCorrection(float correction, uint32 viewport) { Note("SetExposureCorrection", {correction, float(viewport)}); }
  void Reset(uint32 viewport) { Note("Reset", {float(viewport)}); }
  // The work targets: the two bloom targets, the colour-table target and the luminance targets
  // (held; the viewport count noted).
  void Initialize(uint32 viewports, ITexture* aux1, ITexture* aux2, ITexture* table, ITexture* const* luminance,
                  int luminanceCount) {
    Note("Initialize", {float(viewports), float(luminanceCount)});
    m_inputs.Set(kSlotAux1, aux1);
    m_inputs.Set(kSlotAux2, aux2);
    m_inputs.Set(kSlotTable, table);
    for (int i = 0; i < luminanceCount && i < 3; ++i) m_inputs.Set(kSlotLuminance + i, luminance[i]);
  }
  ITexture* GetWorkTarget(int slot) const { return m_inputs.Get(slot); }
  // The scene colour the bloom starts from (held).
  void SetInputTexture(ITexture* texture) { m_inputs.Set(kSlotInput, texture); }
  ITexture* GetInputTexture() const { return m_inputs.Get(kSlotInput); }
  // User sources 0 to 2 of each viewport (held) and their source type.
  void SetUserSource(int source, ITexture* texture, int type, uint32 viewport) {
    m_inputs.Set(kSlotUserSources + int(viewport) * 3 + source, texture);
    m_sourceTypes[int(viewport) * 3 + source] = type;
  }
  ITexture* GetUserSource(int source, uint32 viewport) const {
    return m_inputs.Get(kSlotUserSources + int(viewport) * 3 + source);
  }
  int GetUserSourceType(int source, uint32 viewport) const {
    auto it = m_sourceTypes.find(int(viewport) * 3 + source);
    return it != m_sourceTypes.end() ? it->second : 0;
  }
  enum : int { kSlotAux1 = 0, kSlotAux2, kSlotTable, kSlotLuminance, kSlotInput = 6, kSlotUserSources = 8 };

 private:
  AfxTextureSlots m_tables;
  AfxTextureSlots m_inputs;
  std::map<int, int> m_sourceTypes;
  std::map<uint32, float> m_weights;
};

class KIV_API AFX_EffectBased_Mixer : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0x6d0762c8u;
  AFX_EffectBased_Mixer() : AfterFXBase(kKind) {}
  void SetDofParameters(float intensity, float focus, float range, float outOfFocus, bool heat, float speed, float slide,
                        float strength) {
    Note("SetDofParameters", {intensity, focus, range, outOfFocus, heat ? 1.0f : 0.0f, speed, slide, strength});
  }
  void SetGammaCorrection(float gamma, const float* bounds) {
    Note("SetGammaCorrection", {gamma, bounds[0], bounds[1], bounds[2], bounds[3]});
  }
  void SetCLUTParameters(float luminosity, float contrast, float desat, float exposure, uint32 whiteBalance) {
    Note("SetCLUTParameters", {luminosity, contrast, desat, exposure, float(whiteBalance)});
  }
  // Colour tables of the look-up part (held).
  void SetCLUTTexture(int table, ITexture* texture) { m_tables.Set(table, texture); }
  ITexture* GetCLUTTexture(int table) const { return m_tables.Get(table); }
  void SetCLUTFirstTextureWeight(float weight, uint32 index) { Note("SetCLUTFirstTextureWeight", {weight, float(index)}); }
  void SetLDRExposure(float exposure) { Note("SetLDRExposure", {exposure}); }
  void SetFogNearColour(uint32 colour) { Note("SetFogNearColour", {float(colour)}); }
  void SetFogFarColour(uint32 colour) { Note("SetFogFarColour", {float(colour)}); }
  void SetFogStrengthAndDesat(const float* values) { Note("SetFogStrengthAndDesat", {values[0], values[1], values[2], values[3]}); }
  void SetFogDistances(const float* values) { Note("SetFogDistances", {values[0], values[1], values[2]}); }
  void SetFogFalloff(const float* values, bool absolute) {
    Note("SetFogFalloff", {values[0], values[1], values[2], values[3], absolute ? 1.0f : 0.0f});
  }
  void SetGlowValue(float value) { Note("SetGlowValue", {value}); }
  void Initialize() { Note("Initialize", {}); }
  // The textures the mixer composes from (held): the scene colour and depth, the bloom result, the
  // two depth-of-field downsamples, the particles and the radial-glow mask.
  enum InputSlot : int {
    kInputColour = 0,
    kInputDepth,
    kInputBloom,
    kInputDofDownsampled,
    kInputDofAux,
    kInputParticles,
    kInputRadialGlowMask,
    kInputNoise0,
    kInputNoise1,
  };
  void SetInputTexture(int slot, ITexture* texture) { m_inputs.Set(slot, texture); }
  ITexture* GetInputTexture(int slot) const { return m_inputs.Get(slot); }
  void SetDofNoiseTextures(ITexture* first, ITexture* second) {
    m_inputs.Set(kInputNoise0, first);
    m_inputs.Set(kInputNoise1, second);
  }

 private:
  AfxTextureSlots m_tables;
  AfxTextureSlots m_inputs;
};

class KIV_API AFX_EffectBased_Upscaler : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0x3ebd5587u;
  AFX_EffectBased_Upscaler() : AfterFXBase(kKind) {}
  void Initialize(ITexture* source, ITexture* target, ITexture* third);
};

class KIV_API AFX_EffectBased_DepthInverter : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0x1e3ddf92u;
  AFX_EffectBased_DepthInverter() : AfterFXBase(kKind) {}
  // The target the inverted depth goes to (held).
  void Initialize(ITexture* target) {
    Note("Initialize", {target != nullptr ? 1.0f : 0.0f});
    m_inputs.Set(0, target);
  }
  // Two switches of the engine's inverter (both set at creation).
  void SetFlags(bool first, bool second) {
    m_flags[0] = first;
    m_flags[1] = second;
  }
  bool GetFlag(int i) const { return i >= 0 && i < 2 && m_flags[i]; }
  void SetInputDepth(ITexture* texture) { m_inputs.Set(1, texture); }
  ITexture* GetInputDepth() const { return m_inputs.Get(1); }
  ITexture* GetTarget() const { return m_inputs.Get(0); }

 private:
  AfxTextureSlots m_inputs;
  bool m_flags[2] = {true, true};
};

class KIV_API AFX_EffectBased_WaterDrops : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0xd759bd15u;
  struct Stamp {
    float x = 0.0f, y = 0.0f, left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f, alpha = 0.0f, size = 0.0f;
  };
  struct WiperQuad {
    float corners[4][2] = {};
  };

  AFX_EffectBased_WaterDrops() : AfterFXBase(kKind) {}
  // The drop and dirt sprites (held).
  ITexture* GetDropSprite() const { return m_sprites.Get(0); }
  void SetDropSprite(ITexture* texture) { m_sprites.Set(0, texture); }
  ITexture* GetDirtSprite() const { return m_sprites.Get(1); }
  void SetDirtSprite(ITexture* texture) { m_sprites.Set(1, texture); }
  // Visibility, specular exponent and power, distortion, normal and alpha persistence, dirt decay, layers.
  void SetDropParameters(float visibility, float specularExp, float specularPower, float distortion,
                         float normalPersistence, float alphaPersistence, float decay, uint32 layers) {
    Note("SetDropParameters", {visibility, specularExp, specularPower, distortion, normalPersistence, alphaPersistence,
                               decay, float(layers)});
  }
  void BeginDropUpdate(CRenderDevice*, int layer) { Note("BeginDropUpdate", {float(layer)}); }
  void EndDropUpdate() { Note("EndDropUpdate", {}); }
  void DrawDrop(float x, float y, float left, float top, float right, float bottom, float alpha, float size);
  int GetDrawDropCount() const { return m_drawDrops; }
  const Stamp& GetLastStamp() const { return m_lastStamp; }
  void RenderWiper(CRenderDevice*, const float* c1, const float* c2, const float* c3, const float* c4);
  const std::vector<WiperQuad>& GetWiperQuads() const { return m_wipers; }
  void ClearRecords();
  // The lens and windscreen targets (held).
  void Initialize(ITexture* drops, ITexture* dirt) {
    Note("Initialize", {drops != nullptr ? 1.0f : 0.0f, dirt != nullptr ? 1.0f : 0.0f});
    m_sprites.Set(2, drops);
    m_sprites.Set(3, dirt);
  }
  ITexture* GetDropsTarget() const { return m_sprites.Get(2); }
  ITexture* GetDirtTarget() const { return m_sprites.Get(3); }
  // The frame the drops refract (held).
  void SetInputTexture(ITexture* texture) { m_sprites.Set(4, texture); }
  ITexture* GetInputTexture() const { return m_sprites.Get(4); }
  void SetLightDirInViewSpace(const float* direction) { Note("SetLightDirInViewSpace", {direction[0], direction[1], direction[2]}); }
  // The drops drawn on one mesh of a windscreen object (logged "AFX drops on <mesh>").
  void RenderOnMesh(CRenderDevice* device, CMesh* mesh, const float* world);

 private:
  AfxTextureSlots m_sprites;
  int m_drawDrops = 0;
  Stamp m_lastStamp;
  std::vector<WiperQuad> m_wipers;
};

class KIV_API AFX_EffectBased_Vignetting : public AfterFXBase {
 public:
  static constexpr uint32 kKind = 0x7815ebefu;
  AFX_EffectBased_Vignetting() : AfterFXBase(kKind) {}
  // Rectangular mode: where the darkening starts and how far it reaches, per border (left, right,
  // top, bottom).
  void SetFreeRectParameters(const float* inner, const float* outer) {
    Note("SetFreeRectParameters", {inner[0], inner[1], inner[2], inner[3], outer[0], outer[1], outer[2], outer[3]});
  }
  void SetRadialParameters(float start, float extent) { Note("SetRadialParameters", {start, extent}); }
  // Red, green, blue, alpha in 0..1.
  void SetColor(const float* rgba) { Note("SetColor", {rgba[0], rgba[1], rgba[2], rgba[3]}); }
};

class KIV_API AfterFXManager {
 public:
  // A new effect of the kind with one reference; null for a kind the engine does not know.
  static AfterFXBase* Create(uint32 kind);
};

}  // namespace KIV

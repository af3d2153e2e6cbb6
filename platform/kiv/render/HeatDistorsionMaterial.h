#pragma once
// KIV::IHeatDistorsionMaterial: the engine's heat-shimmer material (class 0xD46EF606). Each setter
// keeps its last value for the draw that follows; nothing is drawn.
#include "kiv/core/Types.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

class KIV_API IHeatDistorsionMaterial : public Material {
 public:
  static constexpr uint32 kClassId = 0xD46EF606u;
  IHeatDistorsionMaterial() : Material("HeatDistortion") {}
  ~IHeatDistorsionMaterial() override;

  // The two scrolling noises and the mask of the source's shape (held).
  void SetNoiseTextures(ITexture* first, ITexture* second);
  void SetMaskTexture(ITexture* mask);
  ITexture* GetNoiseTexture(int i) const { return i >= 0 && i < 2 ? m_noise[i] : nullptr; }
  ITexture* GetMaskTexture() const { return m_mask; }
  // The scene copied under the quads and its depth (held).
  void SetSceneTexture(ITexture* scene);
  void SetSceneDepth(ITexture* depth);
  ITexture* GetSceneTexture() const { return m_scene; }
  ITexture* GetSceneDepth() const { return m_depth; }
  void SetWorldTransform(const float* matrix);
  const float* GetWorldTransform() const { return m_world; }
  void SetSpeed(float speed) { m_speed = speed; }
  void SetScale(float x, float y) {
    m_scale[0] = x;
    m_scale[1] = y;
  }
  void SetTimeScale(float time) { m_time = time; }
  void SetStrength(float strength) { m_strength = strength; }
  float GetSpeed() const { return m_speed; }
  const float* GetScale() const { return m_scale; }
  float GetTimeScale() const { return m_time; }
  float GetStrength() const { return m_strength; }

 private:
  ITexture* m_noise[2] = {nullptr, nullptr};
  ITexture* m_mask = nullptr;
  ITexture* m_scene = nullptr;
  ITexture* m_depth = nullptr;
  float m_world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_speed = 0.0f;
  float m_scale[2] = {0.0f, 0.0f};
  float m_time = 0.0f;
  float m_strength = 0.0f;
};

}  // namespace KIV

#pragma once
// RenderLib::CWorldScene: a scene of a world, headless. It keeps its configured and own names, its
// active mask (the world renders a scene whose mask has bit 1), the sections bound to it in order, the
// cameras it was given, its bounds, its capture-volume frame and its per-viewport markers.
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {
class CCamera;
}

namespace RenderLib {

class CWorldRenderSection;

class CWorldScene {
 public:
  // Called with the view's index before the scene draws that view (the buffered levels of detail
  // and hidden flags of graphic objects reach them this way); answers what the hook answers.
  using ViewHook = int (*)(int view);

  CWorldScene(const char* configuredName, const char* name, KIV::uint32 classId);

  const std::string& GetName() const { return m_name; }
  const std::string& GetConfiguredName() const { return m_configuredName; }
  KIV::uint64 GetNameId() const { return m_nameId; }
  KIV::uint32 GetClassId() const { return m_classId; }

  KIV::uint32 GetMask() const { return m_mask; }
  void SetMask(KIV::uint32 mask) { m_mask = mask; }
  // The scene's mask, applied to each of its sections (active = bits AND allowed).
  void SetRenderSectionMask(KIV::uint32 bits);

  void AddSection(CWorldRenderSection* section) { m_sections.push_back(section); }
  int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
  CWorldRenderSection* GetSectionAt(int index) const {
    return index >= 0 && index < GetSectionCount() ? m_sections[static_cast<size_t>(index)] : nullptr;
  }

  // The cameras the scene renders with (a queued camera update; not counted).
  void SetCamera(const std::vector<KIV::CCamera*>& cameras) {
    m_cameras = cameras;
    ++m_cameraUpdates;
  }
  const std::vector<KIV::CCamera*>& GetCameras() const { return m_cameras; }
  int GetCameraUpdateCount() const { return m_cameraUpdates; }

  void SetBounds(const float minimum[3], const float maximum[3]);
  const float* GetBoundsMin() const { return m_boundsMin; }
  const float* GetBoundsMax() const { return m_boundsMax; }
  bool HasBounds() const { return m_hasBounds; }
  // The capture volume's frame (16 floats row by row, row 3 the position).
  void SetCaptureFrame(const float frame[16]);
  const float* GetCaptureFrame() const { return m_captureFrame; }

  // The two hooks a scene runs before it draws a view (null: none).
  void SetViewHooks(ViewHook lod, ViewHook hidden) {
    m_lodHook = lod;
    m_hiddenHook = hidden;
  }
  bool HasViewHooks() const { return m_lodHook != nullptr || m_hiddenHook != nullptr; }
  void RunViewHooks(int view) const {
    if (m_lodHook != nullptr) m_lodHook(view);
    if (m_hiddenHook != nullptr) m_hiddenHook(view);
  }

  // Per-viewport markers, reset by the viewport settings.
  std::vector<int>& GetViewportMarkers() { return m_viewportMarkers; }

 private:
  std::string m_configuredName;
  std::string m_name;
  KIV::uint64 m_nameId;
  KIV::uint32 m_classId;
  KIV::uint32 m_mask = 3;
  std::vector<CWorldRenderSection*> m_sections;  // the world's
  std::vector<KIV::CCamera*> m_cameras;
  int m_cameraUpdates = 0;
  float m_boundsMin[3] = {0.0f, 0.0f, 0.0f};
  float m_boundsMax[3] = {0.0f, 0.0f, 0.0f};
  bool m_hasBounds = false;
  float m_captureFrame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<int> m_viewportMarkers;
  ViewHook m_lodHook = nullptr;
  ViewHook m_hiddenHook = nullptr;
};

}  // namespace RenderLib

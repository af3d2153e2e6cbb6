#pragma once
// CZL_Z2dManager: the engine world the movies are drawn in. It owns the four 2D renderers into
// whose draw lists the player puts the open movies every frame, draws the render-to-texture and
// default renderers (and the mouse pointer) in its own render step with the final 16:9 composite,
// and lends render-target textures from a pool of 16. FlinxRenderSection and
// FlinxBackgroundRenderSection draw the front and background renderers inside other worlds' passes.
// One manager per process: the movie player creates it through the engine's world registry.
#include <map>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/World.h"
#include "ui/render/VertexManager.h"

namespace KIV {
class CCamera;
class CEngine;
class CRenderDevice;
class CRenderDeviceStateContext;
class ITexture;
}  // namespace KIV
namespace UI {
class MT_Renderer;
}
class CZL_ZFlashFile;
class CZL_ZPlayer;

class CZL_Z2dManager : public KIV::CWorld {
 public:
  static constexpr KIV::uint32 kClassId = 0x76A2EEE7u;
  static constexpr KIV::uint32 kCameraClassId = 0x31CE52B8u;
  static constexpr KIV::uint32 kRenderTargetClassId = 0x5DF033FBu;
  // The engine's texture class of the device's own surfaces: nothing to composite onto them.
  static constexpr KIV::uint32 kDeviceTextureClassId = 0x128456ABu;
  // The usage bit of a scene texture that can be copied under the 2D frame.
  static constexpr KIV::uint32 kCopyableTarget = 0x08000000u;
  static constexpr int kPoolSize = 16;
  // The pool's textures (width x height x 4 bytes) must stay below this many thousand bytes.
  static constexpr KIV::uint32 kPoolMemoryLimit = 16000;
  // The world flag with which the display lists draw, and the one that asks them for backgrounds.
  static constexpr KIV::uint32 kFlagBackgrounds = 1;
  static constexpr KIV::uint32 kFlagDrawing = 2;

  // The renderer keys.
  static const KIV::CObjectId kBackgroundRenderer;  // "BKG_RENDER_SECTION"
  static const KIV::CObjectId kFrontRenderer;       // "FRONT_RENDER_SECTION"
  static const KIV::CObjectId kDefaultRenderer;     // "DEFAULT_2D_RENDERER"
  static const KIV::CObjectId kTextureRenderer;     // "RenderToTextureRenderSection"

  struct TextureEvent {
    KIV::ITexture* texture;
    KIV::CObjectId id;
  };
  class ZRTTextureObserver {
   public:
    virtual ~ZRTTextureObserver() = default;
    virtual void OnTextureLent(const TextureEvent& event) = 0;
    virtual void OnTextureReturned(const TextureEvent& event) = 0;
  };
  struct DrawEntry {
    CZL_ZFlashFile* file;
    KIV::int32 layer;
    KIV::int32 sublayer;
  };
  struct Viewport {
    KIV::int32 x = 0, y = 0, width = 0, height = 0;
    float minDepth = 0.0f, maxDepth = 1.0f;
  };
  // The mouse pointer as the player's input manager shows it.
  struct MousePointer {
    bool visible = false;
    KIV::ITexture* texture = nullptr;  // not held
    float x = 0.0f, y = 0.0f;
  };

  // The creator registered in the engine's world registry: a new manager that becomes the
  // process-wide one.
  static KIV::CWorld* Create();
  // The process-wide manager, null while there is none.
  static CZL_Z2dManager* GetInstance();
  // Render-target textures made at Init (0 in this program).
  static void SetInitialPoolTextures(int count);
  // The largest 16:9 rectangle centred in width x height.
  static Viewport Centered169(KIV::uint32 width, KIV::uint32 height);

  CZL_Z2dManager();
  ~CZL_Z2dManager() override;

  KIV::uint32 GetClassID() const override { return kClassId; }
  // The world's render step.
  int Render(KIV::CRenderDevice* device, void* viewport, float frameTime) override;

  void Init(KIV::CEngine* engine);
  KIV::CEngine* GetEngine() const { return m_pEngine; }
  void SetPlayer(CZL_ZPlayer* player) { m_pPlayer = player; }
  CZL_ZPlayer* GetPlayer() const { return m_pPlayer; }

  void SetAntialiasedTargets(KIV::ITexture* colour, KIV::ITexture* depth);
  void SetPlainTargets(KIV::ITexture* colour, KIV::ITexture* depth);
  void SetExtraTargets(KIV::ITexture* colour, KIV::ITexture* depth);
  void GetTargets(KIV::ITexture** colour, KIV::ITexture** depth) const;
  const Viewport& GetViewport(bool antialiased) const { return m_viewports[antialiased ? 0 : 1]; }
  const Viewport& GetCurrentViewport() const { return m_currentViewport; }
  // The world's camera, orthographic over the 2D view.
  void SetupCamera();
  // On only when asked and the configuration allows it; the new flag.
  bool SetAntialias(bool on);
  bool IsAntialiased() const { return m_bAntialias != 0; }
  void SetSceneTexture(KIV::ITexture* texture, KIV::int32 count, KIV::int32 value);
  KIV::ITexture* GetSceneTexture(KIV::int32* count) const;

  UI::MT_Renderer* GetRenderer(const KIV::CObjectId& id) const;
  // The renderers in the map's order (ascending identifier).
  int GetRendererCount() const { return static_cast<int>(m_renderers.size()); }
  UI::MT_Renderer* GetRendererAt(int index, KIV::CObjectId* id = nullptr) const;
  void SetCurrentRenderer(const KIV::CObjectId& id);
  UI::MT_Renderer* GetCurrentRenderer() const { return m_pCurrentRenderer; }
  void SetRendererActive(const KIV::CObjectId& id, bool on);
  int GetActiveRendererCount() const { return m_active.Count(); }
  void PushTransform(const KIV::GMatrix& m);
  void PopTransform();
  void SetGamma(float value);

  // The draw lists by renderer identifier.
  void AddToDrawList(CZL_ZFlashFile* file, const KIV::CObjectId& id, KIV::int32 layer, KIV::int32 sublayer);
  void RemoveFromDrawLists(CZL_ZFlashFile* file);
  void MoveToDrawList(CZL_ZFlashFile* file, const KIV::CObjectId& id);
  const std::vector<DrawEntry>* GetDrawList(const KIV::CObjectId& id) const;

  // Locks (and unlocks) the three vertex managers around the player's draw pass.
  void LockVertexManagers();
  void UnlockVertexManagers();
  UI::VertexManager* GetVertexManagers() { return m_vertexManagers; }

  KIV::ITexture* AcquireRenderTarget(KIV::uint32 width, KIV::uint32 height, const char* name, const KIV::CObjectId& id);
  void ReleaseRenderTarget(KIV::ITexture* texture);
  KIV::CCamera* GetRenderTargetCamera(const KIV::ITexture* texture) const;
  KIV::ITexture* GetPoolTexture(int slot) const { return slot >= 0 && slot < kPoolSize ? m_pool[slot] : nullptr; }
  Publisher<ZRTTextureObserver>& GetTextureObservers() { return m_observers; }

  // The display lists' 3D drawing passes and their view matrix.
  KIV::int32& Get3DCounter() { return m_i3DCounter; }
  KIV::GMatrix& Get3DViewMatrix() { return m_3DView; }
  bool IsDrawingEnabled() const { return (GetWorldFlags() & kFlagDrawing) != 0; }
  bool AreBackgroundsDrawn() const { return (GetWorldFlags() & kFlagBackgrounds) != 0; }

  void SetMousePointer(const MousePointer& pointer) { m_mouse = pointer; }
  KIV::ITexture* GetLastTarget() const { return m_pLastTarget; }
  KIV::uint32 GetFramesRendered() const { return m_uFramesRendered; }

 private:
  void SetPair(int pair, KIV::ITexture* colour, KIV::ITexture* depth);
  void SetupSlotCamera(int slot, KIV::uint32 width, KIV::uint32 height);
  void NotifyLent(KIV::ITexture* texture, const KIV::CObjectId& id);
  void ClearBars(KIV::CRenderDevice* device, const Viewport& rect, KIV::uint32 width, KIV::uint32 height);
  void DrawMousePointer(KIV::CRenderDevice* device);
  static void SetBlendStates(KIV::CRenderDeviceStateContext& context);

  KIV::CEngine* m_pEngine = nullptr;
  CZL_ZPlayer* m_pPlayer = nullptr;
  PublisherHelper<ZRTTextureObserver> m_observers{8};
  std::map<KIV::uint64, std::vector<DrawEntry>> m_drawLists;
  KIV::uint8 m_bAntialias = 1;
  KIV::ITexture* m_pSceneTexture = nullptr;
  KIV::int32 m_iSceneCount = 0;
  KIV::int32 m_iSceneValue = 0;
  // 0 antialiased, 1 plain, 2 extra; colour then depth.
  KIV::ITexture* m_targets[3][2] = {};
  Viewport m_viewports[2];
  Viewport m_currentViewport;
  KIV::ITexture* m_pool[kPoolSize] = {};
  KIV::CCamera* m_poolCameras[kPoolSize] = {};
  UI::MT_Renderer* m_pCurrentRenderer = nullptr;
  KIV::CGrowableArray<UI::MT_Renderer*> m_active;
  std::map<KIV::uint64, UI::MT_Renderer*> m_renderers;
  UI::VertexManager m_vertexManagers[3];
  KIV::int32 m_i3DCounter = 0;
  KIV::GMatrix m_3DView = KIV::GMatrix::IDENTITY;
  KIV::ITexture* m_pLastTarget = nullptr;
  std::map<const KIV::ITexture*, KIV::CObjectId> m_textureNames;
  MousePointer m_mouse;
  KIV::uint32 m_uFramesRendered = 0;
};

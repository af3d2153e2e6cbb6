#pragma once
// Composed textures: a base texture copied into a render target with a stack of layers drawn over
// it, the result becoming the texture's content (the rider's suit). A 2D layer covers the texture
// with one tinted picture through a channel matrix; a 3D layer projects a picture onto the meshes of
// models through a projector matrix, limited by a mask, and is then blended like a 2D layer.
// Drawing needs the render device, so a composition is a command run at the synchronisation point.
#include <string>

#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadSync.h"

class CZL_XmlElement;
namespace KIV {
class CEngine;
class CLODModel3d;
class CMesh;
class CRenderDevice;
class CRenderDeviceStateContext;
class CRenderDeviceTargetContext;
class EffectWrapper;
class Material;
}  // namespace KIV

class CComposedTexture;
class CComposedTextureRender;

// Backslashes as slashes, "." parts dropped, ".." removing the part before it, empty parts dropped.
std::string NormalizeTexturePath(const std::string& path);

class CLayer2D {
 public:
  enum BlendMode : KIV::int32 { kNormal = 0, kMultiply = 1, kOther = 2 };

  CLayer2D();
  virtual bool Is3D() const { return false; }
  virtual ~CLayer2D();
  virtual CLayer2D* Clone() const;
  virtual void RenderOffscreen(CComposedTexture& texture, CComposedTextureRender& renderer, bool skipExpansion);
  virtual void Draw(CComposedTextureRender& renderer);
  // Reads the layer from its element; false (the layer is then dropped) without a picture.
  virtual bool Load(CZL_XmlElement* element, const std::string& textureFolder, KIV::CRenderDevice* device);

  void SetTexture(KIV::ITexture* texture);
  // The texture Draw blends: the picture of a 2D layer, the projection of a 3D layer.
  virtual KIV::ITexture* GetDrawTexture() const { return m_texture; }

  std::string m_name;
  bool m_enabled = false;
  KIV::int32 m_blendMode = kNormal;
  KIV::uint8 m_colour[4] = {255, 255, 255, 255};
  KIV::ITexture* m_texture = nullptr;  // one reference
  float m_channels[16];                // row-major, identity

 protected:
  static KIV::ITexture* LoadPicture(const std::string& textureFolder, const char* attribute, KIV::CRenderDevice* device);
  void CopyTo(CLayer2D& other) const;
};

class CLayer3D : public CLayer2D {
 public:
  CLayer3D();
  bool Is3D() const override { return true; }
  ~CLayer3D() override;
  CLayer2D* Clone() const override;
  void RenderOffscreen(CComposedTexture& texture, CComposedTextureRender& renderer, bool skipExpansion) override;
  bool Load(CZL_XmlElement* element, const std::string& textureFolder, KIV::CRenderDevice* device) override;
  KIV::ITexture* GetDrawTexture() const override { return m_result; }

  void SetMask(KIV::ITexture* texture);
  void DrawProjection(KIV::CRenderDeviceStateContext& states, CComposedTexture& texture, CComposedTextureRender& renderer,
                      KIV::uint32 colour, int pass);
  void DrawConstAlphaPass(KIV::CRenderDeviceStateContext& states, CComposedTexture& texture, CComposedTextureRender& renderer);

  float m_projector[16];
  KIV::ITexture* m_result = nullptr;  // not held: the target the projection was drawn into
  KIV::ITexture* m_mask = nullptr;    // one reference
  bool m_tileU = false;
  bool m_tileV = false;
  float m_maskChannel[4] = {1, 0, 0, 0};
};

// The shaders every composed texture of a graphic resource manager shares.
class CComposedTextureRender {
 public:
  CComposedTextureRender() = default;
  virtual ~CComposedTextureRender();
  CComposedTextureRender(const CComposedTextureRender&) = delete;
  CComposedTextureRender& operator=(const CComposedTextureRender&) = delete;

  // Once: the projection material over "CTProjectUV.fx", and the "CTExpand.fx" and "CTBlend.fx" effects.
  void Init(KIV::CRenderDevice* device, const char* shaderFolder);

  bool m_initialised = false;
  // Intermediate targets: never filled here, so every step takes its branch without them.
  KIV::ITexture* m_colourTarget0 = nullptr;
  KIV::ITexture* m_colourTarget1 = nullptr;
  KIV::ITexture* m_maskTarget0 = nullptr;
  KIV::ITexture* m_maskTarget1 = nullptr;
  KIV::Material* m_projection = nullptr;
  KIV::EffectWrapper* m_expand = nullptr;
  KIV::EffectWrapper* m_blend = nullptr;
  KIV::CRenderDevice* m_device = nullptr;
};

class CComposedTexture : public KIV::ITexture2d {
 public:
  static constexpr KIV::uint32 kClassId = 0x35D0BB07u;

  class SynchCmdComposeTexture : public KIV::ThreadSync {
   public:
    explicit SynchCmdComposeTexture(CComposedTexture* target) : m_target(target) {}
    ~SynchCmdComposeTexture() override;
    void ExecutePhaseTwo() override { Run(); }
    bool ExecuteSynchronize() override { return m_result; }
    void RunPhaseTwo() override { Run(); }
    bool Synchronize() override { return m_result; }
    void Run();

    CComposedTexture* m_target;  // null once the texture went away
    bool m_result = false;
  };

  static CComposedTexture* Create();
  CComposedTexture();
  ~CComposedTexture() override;
  KIV::uint32 GetClassID() const override { return kClassId; }

  // Always true; a file that does not open gives no layers.
  bool LoadLayers(const char* configFile, const char* textureFolder, KIV::CRenderDevice* device);
  // flags bit 1 (2): create the output texture from the base.
  void Setup(const KIV::CGrowableArray<KIV::CLODModel3d*>& models, const KIV::CGrowableArray<KIV::CMesh*>& meshes,
             KIV::ITexture* base, KIV::uint32 flags);
  void SetOutputTexture(KIV::ITexture* texture);
  void SetEngine(KIV::CEngine* engine);
  // A request made while one is pending reuses its command.
  void RequestCompose(CComposedTextureRender* renderer, bool skipExpansion);
  void ClearLayers();
  void RemoveLayer(CLayer2D* layer);

  void Update(CComposedTextureRender* renderer, bool skipExpansion);
  void ComposeLayers(KIV::CRenderDeviceTargetContext& targets, KIV::CRenderDeviceStateContext& states,
                     KIV::ITexture* target, CComposedTextureRender& renderer, bool skipExpansion);
  void DrawMeshes(KIV::CRenderDeviceStateContext& states, KIV::Material* material, const float* projection);
  void ExpandAlphaMask(KIV::CRenderDeviceTargetContext& targets, KIV::CRenderDeviceStateContext& states,
                       CComposedTextureRender& renderer);

  int GetLayerCount() const { return m_layers.Count(); }
  CLayer2D* GetLayer(int index) const { return index >= 0 && index < m_layers.Count() ? m_layers[index] : nullptr; }
  CLayer2D* FindLayer(const char* name) const;
  KIV::ITexture* GetOutputTexture() const { return m_output; }
  KIV::ITexture* GetBaseTexture() const { return m_base; }
  SynchCmdComposeTexture* GetPendingCommand() const { return m_pending; }
  KIV::CRenderDevice* GetDevice() const;
  KIV::ITexture* GetCompositionTarget() const { return m_target; }

 private:
  void InitialiseFromOutput();
  void FlushBatch(KIV::CRenderDeviceTargetContext& targets, KIV::CRenderDeviceStateContext& states,
                  CComposedTextureRender& renderer, CLayer3D* last, bool skipExpansion, bool atEnd);

  KIV::ITexture* m_base = nullptr;
  KIV::ITexture* m_output = nullptr;
  KIV::CGrowableArray<CLayer2D*> m_layers;
  KIV::CGrowableArray<KIV::CMesh*> m_meshes;
  KIV::CGrowableArray<KIV::CLODModel3d*> m_models;
  SynchCmdComposeTexture* m_pending = nullptr;
  CComposedTextureRender* m_renderer = nullptr;
  bool m_skipExpansion = false;
  KIV::CEngine* m_engine = nullptr;
  KIV::ITexture* m_target = nullptr;  // while composing
};

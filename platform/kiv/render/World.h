#pragma once
// Packs and worlds of the engine.
//
// KIV::CResourcePack holds the seven managers of loaded content, always addressed in this kind
// order: 0 and 1 the two 3D-object managers, 2 textures, 3 meshes, 4 materials, 5 animations,
// 6 animators. An archive load yields one pack. KIV::CWorld extends it (a world used as a plain
// container is a pack too); the render worlds of the game extend CWorld and override the transfer
// and removal of resources. KIV::CWorldManager creates worlds by engine class.
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/BoundingSphere.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {
class CCamera;
class PropertyCollection;
class CInputManager;

class CRenderTexture;

enum EPackKind : int {
  kPackObjects = 0,
  kPackObjects2 = 1,
  kPackTextures = 2,
  kPackMeshes = 3,
  kPackMaterials = 4,
  kPackAnimations = 5,
  kPackAnimators = 6,
  kPackKindCount = 7,
};

class KIV_API CResourcePack : public NamedObject {
 public:
  static constexpr uint32 kClassId = 0x46E5A340u;

  explicit CResourcePack(const char* name = "") : NamedObject(name) {}
  ~CResourcePack() override;

  uint32 GetClassID() const override { return kClassId; }

  // Null for a kind outside 0..6.
  CManagerBase* GetManager(int kind);
  const CManagerBase* GetManager(int kind) const;
  TManager<CObject3d>& GetObjects(int which = 0) { return which == 0 ? m_objects : m_objects2; }
  TManager<ITexture>& GetTextures() { return m_textures; }
  TManager<CMesh>& GetMeshes() { return m_meshes; }
  TManager<Material>& GetMaterials() { return m_materials; }
  TManager<CAnimation>& GetAnimations() { return m_animations; }
  TManager<CAnimator>& GetAnimators() { return m_animators; }
  // True when all seven managers are empty.
  bool IsEmpty() const;
  // Objects listed over all kinds.
  int GetObjectCount() const;
  // Empties every manager and destroys the typed objects.
  void RemoveAll();

  // Engine-serialisable objects that the archive carried (light-probe sets, ...): the pack owns them
  // and frees them with their type's destroy function.
  bool AddTypedObject(uint32 typeId, const char* name, void* object, void (*destroy)(void*));
  int GetTypedObjectCount() const { return static_cast<int>(m_typed.size()); }
  // The index-th object of the type, or null.
  void* FindTypedObject(uint32 typeId, int index = 0) const;
  // The first object of the type leaves the pack, which no longer frees it (null when none).
  void* TakeTypedObject(uint32 typeId);

 protected:
  struct TypedObject {
    uint32 typeId;
    std::string name;
    void* object;
    void (*destroy)(void*);
  };
  std::vector<TypedObject> m_typed;

  TManager<CObject3d> m_objects;
  TManager<CObject3d> m_objects2;
  TManager<ITexture> m_textures;
  TManager<CMesh> m_meshes;
  TManager<Material> m_materials;
  TManager<CAnimation> m_animations;
  TManager<CAnimator> m_animators;
};

class KIV_API CWorld : public CResourcePack {
 public:
  // The engine class of a world used as a plain container.
  static constexpr uint32 kContainerClassId = 0x2A22B0F8u;

  explicit CWorld(const char* name = "") : CResourcePack(name) {}

  uint32 GetClassID() const override { return kContainerClassId; }

  // The frame of a world the engine runs (CEngine::AddWorld): Update on the game side with the time
  // and the frame time, SyncRenderState at the synchronisation point, then Render on the render side.
  // A plain world does nothing and answers 1.
  virtual int Update(float& time, float& frameTime);
  virtual void SyncRenderState() {}
  virtual int Render(CRenderDevice* device, void* viewport, float frameTime);

  // Takes the objects of the given managers into the world's own managers (each may be null; the
  // skeleton manager is not used by the plain world). The source managers keep their objects.
  virtual bool TransferResources(CManagerBase* objects, CManagerBase* objects2, CManagerBase* meshes,
                                 CManagerBase* materials, CManagerBase* textures, CManagerBase* animations,
                                 CManagerBase* animators, CManagerBase* skeletons);
  // Takes the objects of the given managers out of the world's own managers.
  virtual bool RemoveResources(CManagerBase* objects, CManagerBase* objects2, CManagerBase* meshes,
                               CManagerBase* materials, CManagerBase* textures, CManagerBase* animations,
                               CManagerBase* animators, CManagerBase* skeletons);

  // Inspection: the calls received so far.
  int GetTransferCount() const { return m_transferCount; }
  int GetRemoveCount() const { return m_removeCount; }

 protected:
  // A world that moves its resources itself counts the calls the same way.
  void CountTransfer() { ++m_transferCount; }
  void CountRemoval() { ++m_removeCount; }

 public:

  // What the world keeps of each of its views for the cameras: the view's current camera, the
  // render settings' near and far planes (0: no override) and third value, the aspect ratio and the
  // input manager the cameras read (null: no camera input).
  struct ViewData {
    CCamera* camera = nullptr;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float renderValue = 0.0f;
    float aspectRatio = 1.7777778f;
    CInputManager* inputManager = nullptr;
  };
  // Sets the data of a view (0 and up; other indexes are ignored).
  void SetViewData(int view, const ViewData& data);
  // The data of a view, or null when the world has none for it.
  const ViewData* GetViewData(int view) const;

  // The camera the world is drawn with (a reference held; null until set) and the world's flag word.
  CCamera* GetCurrentCamera() const { return m_currentCamera; }
  void SetCurrentCamera(CCamera* camera);
  uint32 GetWorldFlags() const { return m_worldFlags; }
  void SetWorldFlags(uint32 flags) { m_worldFlags = flags; }
  // The world's own properties, as its file gives them (a reference held; null clears them).
  void SetProperties(PropertyCollection* properties);
  PropertyCollection* GetProperties() const { return m_properties; }
  ~CWorld() override;

  // Visibility cells, each with the sphere that bounds what it holds.
  uint32 GetCellCount() const { return static_cast<uint32>(m_cells.size()); }
  CBoundingSphere* GetCellSphere(uint32 cell) { return cell < m_cells.size() ? &m_cells[cell] : nullptr; }
  void AddCell(const CBoundingSphere& sphere) { m_cells.push_back(sphere); }

 private:
  int m_transferCount = 0;
  int m_removeCount = 0;
  std::vector<CBoundingSphere> m_cells;
  std::vector<ViewData> m_views;
  std::vector<bool> m_hasView;
  CCamera* m_currentCamera = nullptr;
  PropertyCollection* m_properties = nullptr;
  uint32 m_worldFlags = 0;
};

class KIV_API CPVSWorld : public CWorld {
 public:
  static constexpr uint32 kClassId = 0x7A1C55E3u;
  using CWorld::CWorld;
  uint32 GetClassID() const override { return kClassId; }
};

class KIV_API CWorldManager {
 public:
  using Creator = CWorld* (*)();
  // A new world of the class with one reference, or null for an unknown class. The plain
  // container and the visibility-set world are known from the start.
  static CWorld* Create(uint32 classId);
  // Registers (or replaces) the creator of a class; a null creator removes it.
  static void Register(uint32 classId, Creator creator);
};

// A texture manager on its own (the result of a texture-only archive load), counted.
class KIV_API CTextureManager : public Object, public TManager<ITexture> {
 public:
  static constexpr uint32 kClassId = 0x0D5EB885u;
  // A new empty manager with one reference, or null.
  static CTextureManager* Create();

  // Render targets (kiv/render/RenderTargets.h): a new empty texture object of a type
  // (kTextureType2d, kTextureTypeCube, kTextureTypeDepthStencil) with one reference; null for an
  // unknown type.
  static CRenderTexture* Create(uint32 type);
  // Counts every creation operation of a render target (the manager's textures, shadow maps, the
  // bloom's targets). The n-th one from this call fails (n >= 1); 0 switches the failure off. The
  // environment variable ZEPH_FAIL_TEXTURE_CREATION=n sets it at the first creation of the process.
  static void SetFailingCreation(int n);
  // True when the creation about to run may go on; false when the switch makes it fail.
  static bool PassCreation();
  static int GetCreationCount();
};

namespace Helpers {
// Copies every root 3D object tree of the source's first object manager into the world: objects
// with their local matrices and properties, sharing meshes, materials and textures, which the world
// lists too. With `withChildren` 0 only the roots are copied. The copies' names get `suffix`
// appended (null or empty: the same names). False for a null world or source.
KIV_API bool CloneWorldHierarchy(CWorld* world, CResourcePack* source, int withChildren, const char* suffix);
}  // namespace Helpers

}  // namespace KIV

#pragma once
// GCLib::GraphicComponentInterface and GCLib::GraphicComponent: the drawable side of one game object.
// A component holds references to the 3D objects of a loaded model (keyed by name identifier), names
// parts of the model as graphic items, owns the behaviours that animate it, organises them into
// groups that are switched on and off, binds textures to material slots and caches material
// parameters that it hands to the render side through the material synchroniser.
//
// Its owner attaches the behaviours once and calls Update with a behaviour input every frame; only
// the enabled behaviours of the active groups run, in group creation order. The component is used on
// one thread; its critical section guards only AttachBehaviours and the destructor.
//
// Components are created by class identifier (CreateGraphicComponent); a creator receives the class
// of the behaviour input the component's owner must create, as two 32-bit words (low, high).
#include <mutex>

#include "gclib/component/MaterialParamTable.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"

namespace KIV {
class CObject3d;
class CWorld;
class ITexture;
class Material;
class Object;
}  // namespace KIV

namespace GCLib {

class BehaviourInput;
class BehaviourConfig;
class GraphicBehaviourInterface;
class GraphicItem;
class ModelNamesConfig;
struct ObjParam;

inline constexpr KIV::uint64 kEmptyNameId = 0x33FF64F132C2B49Dull;

// One object of a graphic item's description: the object's name, its tags and its parameters.
struct GraphicItemObjectDesc {
  const char* name = nullptr;
  const char* tags = nullptr;
  const ObjParam* params = nullptr;
  int paramCount = 0;
};

// A behaviour group: the behaviours (not owned) with one enabled byte each, and one byte each that
// says whether the behaviour runs (enabled and active), kept by the component as either changes so
// that an update passes over the others without reading them.
struct BehaviourGroup {
  KIV::CGrowableArray<GraphicBehaviourInterface*> behaviours;
  KIV::CGrowableArray<KIV::uint8> enabled;
  KIV::CGrowableArray<KIV::uint8> runs;
  KIV::uint64 id = kEmptyNameId;
  bool active = false;
  // The position of the first behaviour with that identifier, or the behaviour count.
  int FindBehaviourPosition(KIV::uint64 behaviourId) const;
};

class GraphicComponentInterface {
 public:
  GraphicComponentInterface(KIV::uint32 inputClassLow, KIV::uint32 inputClassHigh);
  virtual ~GraphicComponentInterface();
  GraphicComponentInterface(const GraphicComponentInterface&) = delete;
  GraphicComponentInterface& operator=(const GraphicComponentInterface&) = delete;

  virtual KIV::uint32 GetClassId() const = 0;
  virtual bool IsKindOf(KIV::uint32 classId) const;
  virtual bool AttachBehaviours();
  virtual void Reset() {}
  virtual bool AreBehavioursAttached() const = 0;
  virtual ModelNamesConfig* GetModelNamesConfig() const { return nullptr; }
  virtual void CollectMaterialIdsOfTexture(const KIV::uint64& textureId, KIV::CGrowableArray<KIV::uint64>& out);
  virtual BehaviourConfig* GetBehaviourConfig() const { return nullptr; }
  virtual void Init(ModelNamesConfig* names, KIV::CWorld* world);
  virtual void SetBehaviourConfig(BehaviourConfig* config);
  virtual void SetCustomFlag(bool flag) = 0;
  virtual bool GetCustomFlag() const { return false; }
  virtual KIV::CObject3d* GetMainObject3d() const { return nullptr; }
  // The "CHASSIS" object of the first item tagged "Chassis" (kept after the first call), or null.
  virtual KIV::CObject3d* GetChassisObject() { return nullptr; }
  virtual void SetLowQualityLod(KIV::int32 level) = 0;
  virtual KIV::int32 GetLowQualityLod() const { return -1; }
  virtual void CollectRootObjects3d(KIV::CGrowableArray<KIV::CObject3d*>& out) const;
  virtual void Update(BehaviourInput* input) = 0;
  // Asks for one link of the chain of objects an update walks first, for a caller that reaches the
  // component a few places ahead of its update: the higher the stage, the earlier the link. Only hints;
  // nothing by default.
  virtual void PrefetchUpdate(int stage) const { (void)stage; }
  virtual KIV::int32 FindMaterialIndex(KIV::uint64 materialId) const;
  virtual KIV::int32 FindMaterialIndexByName(const char* name) const;
  virtual MaterialParamHandle AcquireMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic,
                                                   const MaterialParamValue* unused) = 0;
  virtual void GetMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic, MaterialParamValue& out);
  virtual MaterialParamHandle FindMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic) const;
  virtual MaterialParamValue* GetMaterialParamRecord(const MaterialParamHandle& handle);
  virtual void ResubmitMaterialParams() = 0;
  virtual void GetMaterialResource(KIV::int32 materialIndex, KIV::uint32 semantic, KIV::Object*& out);
  virtual bool SetTexture(const KIV::uint64& textureId, KIV::ITexture* texture);
  virtual bool SetTextureDeferred(const KIV::uint64& textureId, KIV::ITexture* texture);
  virtual KIV::ITexture* GetTexture(KIV::uint64 textureId) const;
  virtual KIV::CWorld* GetModelWorld() const { return nullptr; }
  virtual void AddChild(GraphicComponentInterface* component, const KIV::uint64& roleId);
  virtual bool RemoveChild(const KIV::uint64& ownerId);
  virtual int GetChildCount() const { return 0; }
  virtual GraphicComponentInterface* FindChild(const KIV::uint64& ownerId) const;
  virtual GraphicComponentInterface* GetChild(int index) const;
  virtual GraphicComponentInterface* FindChildByRole(const KIV::uint64& roleId) const;
  virtual void RebindTextures() = 0;
  virtual void BindTexture(KIV::CObject3d* object, KIV::ITexture* texture, const void* textureEntry) = 0;
  virtual int GetBehaviourCount() const { return m_Behaviours.Count(); }
  virtual int CreateGraphicItem(const char* name, const GraphicItemObjectDesc* objects, int objectCount,
                                const char* tags, KIV::uint32 itemClassId) = 0;
  virtual bool RemoveGraphicItem(KIV::uint64 itemId) = 0;
  virtual int GetGraphicItemCount() const { return 0; }
  virtual int CountGraphicItemsWithTag(const KIV::uint64& tagId) const;
  virtual GraphicItem* FindGraphicItem(KIV::uint64 itemId) const;
  // Null for an index outside the items.
  virtual GraphicItem* GetGraphicItem(int index) const;
  virtual GraphicItem* GetGraphicItemAt(int index) const;
  virtual void CollectGraphicItemsWithTag(const KIV::uint64& tagId, KIV::CGrowableArray<GraphicItem*>& out) const;
  virtual void CollectGraphicItemsByTag(const KIV::uint64& tagId, KIV::CGrowableArray<GraphicItem*>& out) const;
  virtual bool SetBehaviourEnabledInGroup(KIV::uint64 groupId, KIV::uint64 behaviourId, bool enabled) = 0;
  virtual bool IsBehaviourEnabledInGroup(KIV::uint64 groupId, KIV::uint64 behaviourId) const;
  virtual BehaviourGroup* FindGroup(KIV::uint64 groupId) const;
  virtual int AddGroup(const char* name) = 0;
  virtual bool RemoveGroup(KIV::uint64 groupId) = 0;
  // Mode 0 activates, 1 deactivates, 2 activates the group alone; others deactivate.
  virtual bool SetGroupActive(KIV::uint64 groupId, KIV::int32 mode) = 0;
  // Mode 2 is refused (false); 0 activates every group; others deactivate every group.
  virtual bool SetAllGroupsActive(KIV::int32 mode) = 0;
  virtual int AddObject3d(KIV::CObject3d* object, const char* name) = 0;
  virtual bool RemoveObject3d(const KIV::uint64& key) = 0;
  virtual KIV::CObject3d* FindObject3d(const KIV::uint64& key) const;
  virtual void DestroyBehaviours() = 0;
  virtual void ReleaseObjects3d() = 0;
  virtual void DestroyGraphicItems() = 0;
  virtual int GetObject3dCount() const { return 0; }
  virtual void ApplyLocalMatrices() {}
  virtual GraphicItem* FindGraphicItemById(KIV::uint64 itemId) const;
  virtual int FindGroupPosition(KIV::uint64 groupId) const;
  virtual void OnBehaviourAdded(GraphicBehaviourInterface* behaviour) { (void)behaviour; }
  virtual void OnBehaviourRemoved(GraphicBehaviourInterface* behaviour) { (void)behaviour; }
  // The behaviour's active flag changed (told by the behaviour to the component of its groups).
  virtual void OnBehaviourActivityChanged(GraphicBehaviourInterface* behaviour) { (void)behaviour; }
  virtual void OnUpdateStateChanging(KIV::int32 state) { (void)state; }

  // Removes and destroys the behaviour; false when absent.
  bool RemoveBehaviour(KIV::uint64 behaviourId);
  GraphicBehaviourInterface* FindBehaviour(KIV::uint64 behaviourId) const;
  GraphicBehaviourInterface* GetBehaviourAt(int index) const;

  // The wheel items (tag "WHEEL").
  int CountWheelItems() const;
  void CollectWheelItems(KIV::CGrowableArray<GraphicItem*>& out) const;

  const KIV::uint64& GetOwnerId() const { return m_uiOwnerId; }
  void SetOwnerId(KIV::uint64 id) { m_uiOwnerId = id; }
  KIV::uint64 GetInputClassId() const { return m_uiInputClassId; }
  void SetInputClassId(KIV::uint64 id) { m_uiInputClassId = id; }
  KIV::int32 GetUpdateState() const { return m_iUpdateState; }
  void SetUpdateState(KIV::int32 state) { m_iUpdateState = state; }

 protected:
  using BehaviourMap = KIV::MapArray<KIV::uint64, GraphicBehaviourInterface*>;

  // The attach walk: a behaviour that refuses is removed and destroyed.
  void AttachAll();
  void InitLock() { m_bLockInitialised = true; }

  std::recursive_mutex m_Lock;
  bool m_bLockInitialised = false;
  KIV::uint64 m_uiOwnerId = kEmptyNameId;
  KIV::uint64 m_uiInputClassId = 0;
  KIV::int32 m_iUpdateState = 2;
  BehaviourMap m_Behaviours;
};

class GraphicComponent : public GraphicComponentInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xAEDF2B08u;
  // The world class of a component's model world.
  static constexpr KIV::uint32 kModelWorldClass = 0x2A22B0F8u;

  GraphicComponent(KIV::uint32 inputClassLow, KIV::uint32 inputClassHigh);
  ~GraphicComponent() override;

  KIV::uint32 GetClassId() const override { return kClassId; }
  bool AttachBehaviours() override;
  void Reset() override;
  bool AreBehavioursAttached() const override { return m_bBehavioursAttached; }
  ModelNamesConfig* GetModelNamesConfig() const override { return m_pModelNames; }
  BehaviourConfig* GetBehaviourConfig() const override { return m_pBehaviourConfig; }
  void SetCustomFlag(bool flag) override { m_bCustomFlag = flag; }
  bool GetCustomFlag() const override { return m_bCustomFlag; }
  KIV::CObject3d* GetChassisObject() override;
  void SetLowQualityLod(KIV::int32 level) override;
  KIV::int32 GetLowQualityLod() const override { return m_iLowQualityLod; }
  void CollectRootObjects3d(KIV::CGrowableArray<KIV::CObject3d*>& out) const override;
  void Update(BehaviourInput* input) override;
  // Stage 3: the groups' list; 2: the groups; 1: the active groups' behaviour and run lists (their
  // behaviours are asked for by the update itself). Nothing before the behaviours are attached.
  void PrefetchUpdate(int stage) const override;
  KIV::int32 FindMaterialIndex(KIV::uint64 materialId) const override;
  KIV::int32 FindMaterialIndexByName(const char* name) const override;
  MaterialParamHandle AcquireMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic,
                                           const MaterialParamValue* unused) override;
  void GetMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic, MaterialParamValue& out) override;
  MaterialParamHandle FindMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic) const override;
  MaterialParamValue* GetMaterialParamRecord(const MaterialParamHandle& handle) override;
  void ResubmitMaterialParams() override;
  void GetMaterialResource(KIV::int32 materialIndex, KIV::uint32 semantic, KIV::Object*& out) override;
  bool SetTexture(const KIV::uint64& textureId, KIV::ITexture* texture) override;
  bool SetTextureDeferred(const KIV::uint64& textureId, KIV::ITexture* texture) override;
  KIV::ITexture* GetTexture(KIV::uint64 textureId) const override;
  KIV::CWorld* GetModelWorld() const override { return m_pModelWorld; }
  // Takes a reference on both, adds the named objects and binds their textures.
  void Init(ModelNamesConfig* names, KIV::CWorld* world) override;
  // The input class, items, groups and behaviours of the document (a reference is kept).
  void SetBehaviourConfig(BehaviourConfig* config) override;
  // Every texture slot anew from the model-names document (a decorated texture name falls back to its
  // plain name); sets no material resource itself.
  void RebindTextures() override;
  // textureEntry: a GCLib::ResolvedTexture. The slot of its texture name gets the texture and the
  // (material, resource index) pairs of the entry's materials.
  void BindTexture(KIV::CObject3d* object, KIV::ITexture* texture, const void* textureEntry) override;
  int CreateGraphicItem(const char* name, const GraphicItemObjectDesc* objects, int objectCount, const char* tags,
                        KIV::uint32 itemClassId) override;
  bool RemoveGraphicItem(KIV::uint64 itemId) override;
  int GetGraphicItemCount() const override { return m_Items.Count(); }
  int CountGraphicItemsWithTag(const KIV::uint64& tagId) const override;
  GraphicItem* FindGraphicItem(KIV::uint64 itemId) const override;
  GraphicItem* GetGraphicItem(int index) const override;
  GraphicItem* GetGraphicItemAt(int index) const override { return GetGraphicItem(index); }
  void CollectGraphicItemsWithTag(const KIV::uint64& tagId, KIV::CGrowableArray<GraphicItem*>& out) const override;
  void CollectGraphicItemsByTag(const KIV::uint64& tagId, KIV::CGrowableArray<GraphicItem*>& out) const override {
    CollectGraphicItemsWithTag(tagId, out);
  }
  bool SetBehaviourEnabledInGroup(KIV::uint64 groupId, KIV::uint64 behaviourId, bool enabled) override;
  bool IsBehaviourEnabledInGroup(KIV::uint64 groupId, KIV::uint64 behaviourId) const override;
  BehaviourGroup* FindGroup(KIV::uint64 groupId) const override;
  int AddGroup(const char* name) override;
  bool RemoveGroup(KIV::uint64 groupId) override;
  bool SetGroupActive(KIV::uint64 groupId, KIV::int32 mode) override;
  bool SetAllGroupsActive(KIV::int32 mode) override;
  int AddObject3d(KIV::CObject3d* object, const char* name) override;
  bool RemoveObject3d(const KIV::uint64& key) override;
  KIV::CObject3d* FindObject3d(const KIV::uint64& key) const override;
  void DestroyBehaviours() override;
  void ReleaseObjects3d() override;
  void DestroyGraphicItems() override;
  int GetObject3dCount() const override { return m_Objects.Count(); }
  void ApplyLocalMatrices() override;
  GraphicItem* FindGraphicItemById(KIV::uint64 itemId) const override { return FindGraphicItem(itemId); }
  int FindGroupPosition(KIV::uint64 groupId) const override;
  void OnBehaviourRemoved(GraphicBehaviourInterface* behaviour) override;
  void OnBehaviourActivityChanged(GraphicBehaviourInterface* behaviour) override;

  // Building (the configuration reader and composites use these).
  GraphicBehaviourInterface* AddBehaviour(KIV::uint32 classId, const char* name, const KIV::uint64* parameterIds,
                                          const char* const* parameterValues, int parameterCount);
  void LinkBehaviourToGraphicItem(KIV::uint64 behaviourId, KIV::uint64 itemId);
  void AddBehaviourToGroup(KIV::uint64 behaviourId, KIV::uint64 groupId, KIV::uint8 enabled);
  void CollectBehavioursByClassId(KIV::uint32 classId, KIV::CGrowableArray<GraphicBehaviourInterface*>& out) const;
  // Each (texture identifier, texture) through SetTextureDeferred; answers the count.
  int ApplyTextureList(const KIV::uint64* textureIds, KIV::ITexture* const* textures, int count);
  // A texture slot use: the material and the texture's resource index in it.
  bool AddTextureSlotUse(KIV::uint64 textureId, KIV::Material* material, KIV::int32 resourceIndex);
  int GetGroupCount() const { return m_Groups.Count(); }
  BehaviourGroup* GetGroup(int index) const { return index >= 0 && index < m_Groups.Count() ? m_Groups[index] : nullptr; }
  MaterialParamTable& GetMaterialTable() { return m_Materials; }
  void SetModelWorld(KIV::CWorld* world);

 protected:
  struct ObjectEntry {
    KIV::CObject3d* object = nullptr;
    KIV::GMatrix matrix;
  };
  // Flags the behaviours linked to the item as changed: one of its entries is gone, and with it the
  // reference to its object. Only a behaviour that reads the flag (the level-of-detail selection)
  // collects again at its next update; others keep what they took at attach (the wheel records'
  // parts, for one).
  void MarkItemChanged(const GraphicItem* item);
  struct TextureSlot {
    KIV::ITexture* texture = nullptr;  // the current one (not counted: the model world holds it)
    KIV::CGrowableArray<KIV::Material*> materials;
    KIV::CGrowableArray<KIV::int32> indices;
  };

  KIV::MapArray<KIV::uint64, ObjectEntry> m_Objects;
  KIV::MapArray<KIV::uint64, GraphicItem*> m_Items;
  KIV::CGrowableArray<BehaviourGroup*> m_Groups;
  KIV::MapArray<KIV::uint64, TextureSlot> m_TextureSlots;
  KIV::CWorld* m_pModelWorld = nullptr;
  KIV::int32 m_iLowQualityLod = 0;
  ModelNamesConfig* m_pModelNames = nullptr;
  BehaviourConfig* m_pBehaviourConfig = nullptr;
  MaterialParamTable m_Materials;
  bool m_bCustomFlag = false;
  KIV::CObject3d* m_pChassisObject = nullptr;  // a reference is held
  bool m_bBehavioursAttached = false;
};

class GraphicComponentAnimated : public GraphicComponent {
 public:
  static constexpr KIV::uint32 kClassId = 0x310C67D8u;
  using GraphicComponent::GraphicComponent;
  KIV::uint32 GetClassId() const override { return kClassId; }

 private:
  [[maybe_unused]] KIV::uint32 m_uiReserved = 0;
};

using GraphicComponentRegistry =
    KIV::TRegistry<GraphicComponentInterface, KIV::uint32, GraphicComponentInterface*(KIV::uint32, KIV::uint32)>;
// Null when no creator is registered for the class.
GraphicComponentInterface* CreateGraphicComponent(KIV::uint32 classId, KIV::uint64 inputClassId);
// Registers the component classes of this library (done at start-up; safe to call again).
void RegisterGraphicComponents();

}  // namespace GCLib

#pragma once
// GCLib::GraphicComponentComposite: several graphic components (a vehicle's and its rider's) answering
// as one. It owns its children, each held under a role identifier, forwards most operations to every
// child in order and combines their answers; it has no model, items, groups or textures of its own,
// and its own Update does nothing (the owner updates each child with its own input).
#include "gclib/component/GraphicComponent.h"
#include "genericlib/SmallObjAlloc.h"

namespace GCLib {

class GraphicComponentComposite : public GraphicComponentInterface, public SmallObjAlloc::SmallObject {
 public:
  static constexpr KIV::uint32 kClassId = 0xE3D2EC57u;

  struct Child {
    GraphicComponentInterface* component = nullptr;
    KIV::uint64 roleId = 0;
  };

  // Serves the object of that owner identifier.
  explicit GraphicComponentComposite(KIV::uint64 ownerId = kEmptyNameId);
  ~GraphicComponentComposite() override;

  KIV::uint32 GetClassId() const override { return kClassId; }
  bool AttachBehaviours() override;
  void Reset() override;
  bool AreBehavioursAttached() const override;
  void SetCustomFlag(bool flag) override;
  void SetLowQualityLod(KIV::int32 level) override;
  void Update(BehaviourInput*) override {}
  MaterialParamHandle AcquireMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic,
                                           const MaterialParamValue* value) override;
  void ResubmitMaterialParams() override;
  void AddChild(GraphicComponentInterface* component, const KIV::uint64& roleId) override;
  bool RemoveChild(const KIV::uint64& ownerId) override;
  int GetChildCount() const override { return m_Children.Count(); }
  GraphicComponentInterface* FindChild(const KIV::uint64& ownerId) const override;
  // Null outside the children.
  GraphicComponentInterface* GetChild(int index) const override;
  GraphicComponentInterface* FindChildByRole(const KIV::uint64& roleId) const override;
  void RebindTextures() override;
  void BindTexture(KIV::CObject3d* object, KIV::ITexture* texture, const void* textureEntry) override;
  int CreateGraphicItem(const char* name, const GraphicItemObjectDesc* objects, int objectCount, const char* tags,
                        KIV::uint32 itemClassId) override;
  bool RemoveGraphicItem(KIV::uint64 itemId) override;
  bool SetBehaviourEnabledInGroup(KIV::uint64 groupId, KIV::uint64 behaviourId, bool enabled) override;
  int AddGroup(const char* name) override;
  bool RemoveGroup(KIV::uint64 groupId) override;
  bool SetGroupActive(KIV::uint64 groupId, KIV::int32 mode) override;
  bool SetAllGroupsActive(KIV::int32 mode) override;
  int AddObject3d(KIV::CObject3d* object, const char* name) override;
  bool RemoveObject3d(const KIV::uint64& key) override;
  void DestroyBehaviours() override;
  void ReleaseObjects3d() override;
  void DestroyGraphicItems() override;

  // Each child hears of the change, then takes the state.
  void SetUpdateState(KIV::int32 state);
  const Child* FindChildEntry(const KIV::uint64& ownerId, const KIV::uint64& roleId) const;
  // The behaviour in every child; answers the last child's (null without children).
  GraphicBehaviourInterface* AddBehaviourToChildren(KIV::uint32 classId, const char* name, const KIV::uint64* parameterIds,
                                                    const char* const* parameterValues, int parameterCount);
  // True only when every child had it.
  bool RemoveBehaviourFromChildren(KIV::uint64 behaviourId);
  bool SetBehaviourActiveInChildren(KIV::uint64 behaviourId, bool active);

 private:
  template <class F>
  bool ForAll(F&& f);

  KIV::CGrowableArray<Child> m_Children;
};

}  // namespace GCLib

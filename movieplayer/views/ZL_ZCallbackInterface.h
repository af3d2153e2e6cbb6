#pragma once
// CZL_ZCallbackInterface: a program object's hold on one named clip of a movie. It carries the name
// of the clip it wants; a placed object of that name offered to it binds (with the view's
// hierarchy rules), and from then on the interface's enable, visibility, layer, transform, 3D state
// and skin are the clip's. Sub-interfaces take the clip's named children.
#include <vector>

#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/views/IZL_ZInterfaceA.h"
#include "movieplayer/views/IZL_ZInterfaceR.h"

class CZL_ZDrawInterface;
class CZL_ZView;
class ISkinManager;

class CZL_ZCallbackInterface : public IZL_ZInterfaceA, public IZL_ZInterfaceR {
 public:
  static constexpr int kMaxNameLength = 23;
  // The flags byte.
  static constexpr KIV::uint8 kRegistered = 0x01, kReportRegistration = 0x02, kEnabled = 0x04, kVisible = 0x08,
                              kObjectFlag = 0x10, k3D = 0x20, kUse3DMatrix = 0x40;
  using ParentNames = std::vector<const char*>;

  CZL_ZCallbackInterface();
  explicit CZL_ZCallbackInterface(const char* name);
  // A bound object keeps no pointer into a destroyed interface.
  ~CZL_ZCallbackInterface() override;
  CZL_ZCallbackInterface(const CZL_ZCallbackInterface&) = delete;
  CZL_ZCallbackInterface& operator=(const CZL_ZCallbackInterface&) = delete;

  // IZL_ZInterfaceA's first operation stays with the kinds of interface.
  virtual void SetEnable(bool on);
  // The skin, given to the bound object too; the object's result, null when unbound.
  virtual ISkinManager* SetSkin(ISkinManager* skin);
  virtual bool WantsFrameCalls() { return true; }
  // Logs the two objects that compete for the interface, with their named parents.
  virtual void ReportDoubleBinding(CZL_ZPlacedObj* object);
  // The names of the clips that must enclose this interface's clip, nearest first.
  virtual void GetParentNames(ParentNames& /*names*/) {}
  virtual CZL_ZDrawInterface* GetDrawInterface() = 0;

  CZL_ZPlacedObj* GetPlacedObj() override { return m_pPlacedObj; }
  bool LinkPlacedObj(CZL_ZPlacedObj* object) override { return AttachPlacedObj(object, false); }
  void UnlinkPlacedObj() override;
  void Register() override;
  void Unregister() override { m_uFlags &= static_cast<KIV::uint8>(~kRegistered); }
  // The sub-interfaces, by the view's registration rule.
  bool OfferChild(CZL_ZPlacedObj* object) override;

  // Binds the object; with force the names need not match. True when bound.
  bool AttachPlacedObj(CZL_ZPlacedObj* object, bool force);
  void AddSubInterface(CZL_ZCallbackInterface* sub);
  // Out of this interface's chain and table, and out of those of its sub-interfaces.
  void RemoveSubInterface(CZL_ZCallbackInterface* sub);

  const char* GetName() const { return m_name; }
  // The name, cut at kMaxNameLength characters.
  void SetName(const char* name);
  CZL_ZView* GetView() const { return m_pView; }
  void SetView(CZL_ZView* view);
  KIV::uint8 GetFlags() const { return m_uFlags; }
  bool IsRegistered() const { return (m_uFlags & kRegistered) != 0; }
  bool IsEnabled() const { return (m_uFlags & kEnabled) != 0; }
  bool IsVisibleFlag() const { return (m_uFlags & kVisible) != 0; }
  void SetFrameListener(bool on) { m_bFrameListener = on ? 1 : 0; }
  KIV::int16 GetLayer() const { return m_iLayer; }
  void SetLayer(KIV::int16 layer) { m_iLayer = layer; }
  CZL_ZCallbackInterface* GetRoot() const { return m_pRoot; }
  CZL_ZCallbackInterface* GetFirstSub() const { return m_pFirstSub; }
  CZL_ZCallbackInterface* GetNextSub() const { return m_pNextSub; }
  int GetSubInterfaceCount() const { return m_subs.Count(); }
  PlaceObjTransform& GetTransform() { return m_transform; }
  KIV::GMatrix& Get3DMatrix() { return m_3DMatrix; }
  void Set3DFlags(bool is3D, bool useMatrix);

 protected:
  void SetFlag(KIV::uint8 flag, bool on) {
    m_uFlags = on ? static_cast<KIV::uint8>(m_uFlags | flag) : static_cast<KIV::uint8>(m_uFlags & ~flag);
  }

  CZL_ZPlacedObj* m_pPlacedObj = nullptr;
  CZL_ZView* m_pView = nullptr;
  char m_name[kMaxNameLength + 1] = {};
  KIV::uint8 m_uFlags = kReportRegistration | kEnabled | kVisible;
  KIV::uint8 m_bFrameListener = 0;
  KIV::int16 m_iLayer = 0;
  CZL_ZCallbackInterface* m_pNextSub = nullptr;
  CZL_ZCallbackInterface* m_pFirstSub = nullptr;
  CZL_ZCallbackInterface* m_pRoot = nullptr;
  ISkinManager* m_pSkin = nullptr;
  PlaceObjTransform m_transform;
  KIV::GMatrix m_3DMatrix = KIV::GMatrix::IDENTITY;
  KIV::CGrowableArray<CZL_ZCallbackInterface*> m_subs;

 private:
  bool PassesStrictRule(CZL_ZPlacedObj* object);
  // True when the new object takes the place of the bound one.
  bool WinsReplacement(CZL_ZPlacedObj* object);
  void Detach(CZL_ZPlacedObj* object);
  // Nothing of the interface's group points at it any more.
  void LeaveGroup();
  void ForgetRoot(const CZL_ZCallbackInterface* root, int level);
  void RemoveFromGroup(CZL_ZCallbackInterface* sub, int level);
  static constexpr int kMaxGroupDepth = 64;
};

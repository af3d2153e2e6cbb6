#pragma once
// GCLib::DetachedPartSwitchBehaviour: the detachable parts of a vehicle (number plate, mudguards) are
// hidden in the views that hide the vehicle, except the ones tagged "COCKPIT_VISIBLE" while the
// vehicle is seen from its cockpit (both of its cockpit-view flags set): those stay in sight there.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "kiv/core/GrowableArray.h"

class CZL_BaseVehicle;

namespace GCLib {

class DetachableItem;

class DetachedPartSwitchBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x16288FC6u;

  struct Entry {
    DetachableItem* item = nullptr;
    bool cockpitVisible = false;
  };

  DetachedPartSwitchBehaviour();
  ~DetachedPartSwitchBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  // After the base: every detachable item, from the last item to the first.
  bool Attach(GraphicComponentInterface* component) override;
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override { m_pVehicle = nullptr; }
  void Update(BehaviourInput* input) override;

  void SetVehicle(const CZL_BaseVehicle* vehicle) { m_pVehicle = vehicle; }
  const KIV::CGrowableArray<Entry>& GetEntries() const { return m_Entries; }
  // Whether the bound vehicle is seen from its cockpit.
  bool IsCockpitView() const;

 private:
  KIV::CGrowableArray<Entry> m_Entries;
  const CZL_BaseVehicle* m_pVehicle = nullptr;
  int m_iVehicle = -1;
  int m_iLoggedHidden = -1;  // the first part's last written state in view 0, for the log
};

}  // namespace GCLib

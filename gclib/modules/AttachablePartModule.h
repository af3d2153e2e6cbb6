#pragma once
// GraphicModule::AttachablePartModule: the graphic parts of a bike that can come off (a number plate)
// follow their physics parts. Each "Link" of the module's element ties the items carrying its anchor
// tag to the detachable physics part it names; every frame an item takes its part's state and matrix,
// and a part the vehicle has not made yet is looked for again.
#include <memory>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/events/Subscriber.h"
#include "gclib/modules/GraphicModule.h"
#include "kiv/core/GrowableArray.h"
#include "physics/reflection/VehicleObservers.h"

class CZL_BaseVehicle;

namespace Physics {
class DetachablePart;
class Vehicle;
}  // namespace Physics

namespace GCLib {
class DetachableItem;
class GraphicComponentInterface;
}  // namespace GCLib

namespace GraphicModule {

class AttachablePartModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kAttachablePartModule;

  struct PartLink {
    CObjectId anchor;
    CObjectId connectedTo;
  };
  struct PartAttachment {
    CZL_BaseVehicle* owner = nullptr;
    Physics::Vehicle* vehicle = nullptr;
    Physics::DetachablePart* part = nullptr;  // the vehicle's; null until found
    GCLib::DetachableItem* item = nullptr;    // the component's
    int link = -1;
    bool attached = true;  // as the item was last told
  };
  // Listens to the vehicle's detachable parts for the module.
  class PartObserver : public Physics::DetachablePartObserver {
   public:
    PartObserver(AttachablePartModule* owner, CZL_BaseVehicle* vehicle) : m_pOwner(owner), m_pVehicle(vehicle) {}
    void OnPartDetached(const CObjectId& partId) override;
    CZL_BaseVehicle* GetVehicle() const { return m_pVehicle; }

   private:
    AttachablePartModule* m_pOwner;
    CZL_BaseVehicle* m_pVehicle;
  };

  ~AttachablePartModule() override;

  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  bool IsReady() const override { return true; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void LoadConfig(CZL_XmlElement* element) override;
  void Update(float time, float deltaTime) override;

  void AddVehicle(CZL_BaseVehicle* vehicle);
  // The vehicle's attachments and observers go with it.
  void RemoveVehicle(const CZL_BaseVehicle* vehicle);
  void AddLink(const CObjectId& anchor, const CObjectId& connectedTo) { m_Links.PushBack(PartLink{anchor, connectedTo}); }
  // What a part observer heard (nothing to do: the frame's update reads the parts' state).
  void OnPartDetached(CZL_BaseVehicle* vehicle, const CObjectId& partId);

  int GetLinkCount() const { return m_Links.Count(); }
  const PartLink& GetLink(int index) const { return m_Links[index]; }
  int GetAttachmentCount() const { return m_Attachments.Count(); }
  const PartAttachment& GetAttachment(int index) const { return m_Attachments[index]; }
  int GetObserverCount() const { return static_cast<int>(m_Observers.size()); }
  int GetDetachedCount() const { return m_iDetached; }

  static void Register();

 private:
  void AttachItems(CZL_BaseVehicle* owner, Physics::Vehicle* vehicle, GCLib::GraphicComponentInterface* component);

  struct Observed {
    std::unique_ptr<PartObserver> observer;
    std::unique_ptr<SubscriberHelper<Physics::DetachablePartObserver>> subscription;
  };

  KIV::CGrowableArray<PartAttachment> m_Attachments;
  KIV::CGrowableArray<PartLink> m_Links;
  std::vector<Observed> m_Observers;
  int m_iDetached = 0;
  KIV::uint32 m_uFrames = 0;
};

}  // namespace GraphicModule

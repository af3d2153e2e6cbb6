/*
 * Makes detachable graphic items on vehicles follow the physics parts they are linked to.
 * LoadConfig reads the links, adding a vehicle matches its tagged items against them and stores
 * one attachment per matched item, and Update then copies each part's state and pose to its item.
 * The links must be there before a vehicle is added, since items are matched only at that moment.
 * Attachments hold bare pointers to the vehicle, part and item, so RemoveVehicle must run while
 * the module could otherwise still update them.
 */
#include "gclib/modules/AttachablePartModule.h"

#include <string_view>

#include "gclib/component/DetachableItem.h"
#include "gclib/component/GraphicComponent.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "physics/vehicle/DetachablePart.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace GraphicModule {

namespace {
const KIV::LogContext& PartLog() {
  static const KIV::LogContext log("/GCLib/Modules/AttachablePart");
  return log;
}
const KIV::uint64 kPartVehicleRole = KIV::Hash64("Vehicle");
const KIV::uint64 kPartCockpitRole = KIV::Hash64("Cockpit");

// A missing attribute comes back as an empty string, the same as an empty one, and LoadConfig
// refuses both with a single test.
std::string PartAttribute(CZL_XmlElement* element, const char16_t* name) {
  char narrow[256] = {};
  const char16_t* value = element->GetAttributeW(name);
  ZLXmlText::Utf16ToLatin1(value != nullptr ? value : u"", narrow, sizeof narrow);
  return narrow;
}
}  // namespace

void AttachablePartModule::PartObserver::OnPartDetached(const CObjectId& partId) {
  // The part id does not say whose part it is, so the observer adds the vehicle it was made for.
  if (m_pOwner != nullptr) m_pOwner->OnPartDetached(m_pVehicle, partId);
}

AttachablePartModule::~AttachablePartModule() {
  // The subscriptions leave the vehicles' publishers before their observers go.
  for (Observed& observed : m_Observers) observed.subscription.reset();
  m_Observers.clear();
  m_Attachments.Free();
  m_Links.Free();
}

void AttachablePartModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new AttachablePartModule(); });
}

void AttachablePartModule::LoadConfig(CZL_XmlElement* element) {
  // Cleared before the checks, so a null element or a document that is not wide leaves the module
  // with no links instead of the old ones.
  m_Links.Clear();
  if (element == nullptr || element->GetDocument() == nullptr || !element->GetDocument()->IsWide()) return;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    // The name is compared exactly, case included; other children are passed over without a
    // warning.
    if (!child->IsElement() || child->GetNameW() == nullptr || std::u16string_view(child->GetNameW()) != u"Link") continue;
    const std::string anchor = PartAttribute(child, u"Anchor");
    const std::string connected = PartAttribute(child, u"ConnectedTo");
    if (anchor.empty() || connected.empty()) {
      PartLog().Warning("a \"Link\" without its \"Anchor\" or \"ConnectedTo\" is skipped");
      continue;
    }
    AddLink(CObjectId(anchor.c_str()), CObjectId(connected.c_str()));
  }
}

void AttachablePartModule::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) {
  (void)sender;
  AddVehicle(vehicle);
}
void AttachablePartModule::OnVehicleRemoved(CZL_BaseVehicle* vehicle) { RemoveVehicle(vehicle); }

void AttachablePartModule::AddVehicle(CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr) return;
  Physics::Vehicle* physics = vehicle->GetPhysicsComponent();
  if (physics == nullptr) return;
  // Remembers where this vehicle's attachments start, so the log counts only the new ones: 4
  // before and 7 after means 3 items.
  const int before = m_Attachments.Count();
  if (GCLib::GraphicComponentInterface* body = vehicle->GetComponentSlot0()) {
    AttachItems(vehicle, physics, body->FindChildByRole(kPartVehicleRole));
  }
  if (GCLib::GraphicComponentInterface* cockpit = vehicle->GetComponentSlot1()) {
    AttachItems(vehicle, physics, cockpit->FindChildByRole(kPartCockpitRole));
  }
  int found = 0;
  for (int i = before; i < m_Attachments.Count(); ++i) found += m_Attachments[i].part != nullptr ? 1 : 0;
  PartLog().Info("participant %d: %d detachable item(s) follow their parts (%d part(s) there)", vehicle->GetIndex(),
                 m_Attachments.Count() - before, found);
}

void AttachablePartModule::AttachItems(CZL_BaseVehicle* owner, Physics::Vehicle* vehicle,
                                       GCLib::GraphicComponentInterface* component) {
  if (component == nullptr) return;
  for (int i = 0; i < component->GetGraphicItemCount(); ++i) {
    GCLib::GraphicItem* item = component->GetGraphicItem(i);
    // The class id is a cheap first test; the cast then yields the typed pointer and guards
    // against an item that reports the id without being of the type.
    if (item == nullptr || item->GetClassId() != GCLib::DetachableItem::kClassId) continue;
    auto* detachable = dynamic_cast<GCLib::DetachableItem*>(item);
    if (detachable == nullptr) continue;
    Observed observed;
    // The subscription keeps the observer's bare address. Holding the observer by unique_ptr keeps
    // that address fixed when the vector grows and moves its elements.
    observed.observer = std::make_unique<PartObserver>(this, owner);
    observed.subscription = std::make_unique<SubscriberHelper<Physics::DetachablePartObserver>>(observed.observer.get());
    vehicle->SubscribeDetachablePartObserver(*observed.subscription);
    m_Observers.push_back(std::move(observed));
    for (int l = 0; l < m_Links.Count(); ++l) {
      if (!item->HasTag(m_Links[l].anchor.ToUInt64())) continue;
      PartAttachment attachment;
      attachment.owner = owner;
      attachment.vehicle = vehicle;
      // May be null if the vehicle has not made the part yet; the attachment is stored all the
      // same and Update looks again.
      attachment.part = vehicle->FindDetachablePart(m_Links[l].connectedTo);
      attachment.item = detachable;
      attachment.link = l;
      m_Attachments.PushBack(attachment);
      // The first matching link wins, so the order of the links matters: an item carrying the
      // anchors of links 0 and 2 follows link 0 only.
      break;
    }
  }
}

void AttachablePartModule::RemoveVehicle(const CZL_BaseVehicle* vehicle) {
  // Walks from the end so that erasing an entry does not disturb the places still to be visited.
  for (int i = m_Attachments.Count() - 1; i >= 0; --i) {
    if (m_Attachments[i].owner == vehicle) m_Attachments.EraseAt(i);
  }
  // The test comes before the decrement, so a size of 3 visits 2, 1, 0 and the unsigned index
  // never goes below zero inside the loop.
  for (size_t i = m_Observers.size(); i-- > 0;) {
    if (m_Observers[i].observer->GetVehicle() != vehicle) continue;
    // Must come before the erase. Erasing move-assigns the later elements member by member,
    // observer first, which would destroy this observer while its subscription still points at it.
    m_Observers[i].subscription.reset();
    m_Observers.erase(m_Observers.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void AttachablePartModule::OnPartDetached(CZL_BaseVehicle* vehicle, const CObjectId&) {
  ++m_iDetached;
  PartLog().Info("a detachable part of participant %d came off", vehicle != nullptr ? vehicle->GetIndex() : -1);
}

void AttachablePartModule::Update(float, float) {
  int following = 0, withPart = 0;
  for (PartAttachment& attachment : m_Attachments) {
    // The link index is checked on each frame because LoadConfig can empty or shorten the list
    // after the attachment was made.
    if (attachment.link < 0 || attachment.link >= m_Links.Count()) continue;
    if (attachment.part == nullptr) {
      attachment.part = attachment.vehicle->FindDetachablePart(m_Links[attachment.link].connectedTo);
      if (attachment.part == nullptr) continue;
    }
    ++withPart;
    const bool attached = attachment.part->IsAttached();
    // Told on a change only: a particle item puffs each time it hears that its part came off.
    if (attached != attachment.attached) {
      attachment.attached = attached;
      attachment.item->OnAttachChanged(attached);
    }
    // Only a part with a body of its own has a pose to show; one without keeps the anchor's.
    const bool free = !attached && attachment.part->GetBody() != nullptr;
    // Set on every frame, unlike the change notice above. An attached part and a loose part
    // without a body both give false; only a loose part with a body gives true and passes its pose
    // on.
    attachment.item->SetDetached(free);
    if (free) {
      attachment.item->SetPartMatrix(attachment.part->GetBodyPose());
      ++following;
    }
  }
  // The counter comes first in the condition so that it advances even with no attachments. The log
  // appears at counts 0, 600, 1200 and so on, if there is anything to report.
  if ((m_uFrames++ % 600u) == 0u && !m_Attachments.IsEmpty()) {
    PartLog().Info("%d detachable item(s), %d with their part, %d following a part that came off", m_Attachments.Count(),
                   withPart, following);
  }
}

}  // namespace GraphicModule

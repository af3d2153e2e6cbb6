/*
 * Shows HUD messages by setting label texts and queueing a play action for the widget's clip. The
 * direct widgets do this at once in ShowInfo. The queued twins instead fill an element of a fixed
 * pool, mark its slot taken and push it to the queue; Show later hands the element's info to the
 * direct ShowInfo, and Release frees the slot. Init has to come first, since without a pool a
 * queued ShowInfo drops its message.
 */
#include "widgets/racing/GenericEvent.h"

#include <new>

#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"

namespace Widgets {
namespace Racing {

const ClassID& GenericEventClassId() {
  static const ClassID s_id("GenericEvent", &WidgetClassId());
  return s_id;
}
const ClassID& GenericNotificationClassId() {
  static const ClassID s_id("GenericNotification", &WidgetClassId());
  return s_id;
}
const ClassID& QueuedGenericEventClassId() {
  // The parent is the direct widget's id, and taking its address builds that id first, whatever
  // the call order.
  static const ClassID s_id("QueuedGenericEvent", &GenericEventClassId());
  return s_id;
}
const ClassID& QueuedGenericNotificationClassId() {
  static const ClassID s_id("QueuedGenericNotification", &GenericNotificationClassId());
  return s_id;
}
const ClassID& GenericEvent::StaticClassId() { return GenericEventClassId(); }
const ClassID& GenericNotification::StaticClassId() { return GenericNotificationClassId(); }
const ClassID& QueuedGenericEvent::StaticClassId() { return QueuedGenericEventClassId(); }
const ClassID& QueuedGenericNotification::StaticClassId() { return QueuedGenericNotificationClassId(); }

namespace {

// The widget's clip starts playing from where it stands.
void PlayEventClip(FastWidget& widget) {
  CZL_ZFlashFile* movie = widget.GetMovie();
  SpritePlayback* clip = widget.GetClip();
  if (movie == nullptr || clip == nullptr) return;
  if (CZL_ZAction* action = NewPlayAction(movie, clip)) movie->QueueAction(action);
}

bool EventClipStopped(const FastWidget& widget) {
  const SpritePlayback* clip = widget.GetClip();
  // Without a clip the answer is false, so an unbound queued widget does not report itself ready.
  return clip != nullptr && clip->stopped != 0;
}

bool OfferToLabels(CZL_ZPlacedObj* object, std::initializer_list<Label*> labels) {
  if (object == nullptr) return false;
  for (Label* label : labels) {
    // A label that holds an object is passed over, and a refusal moves on to the next: with the
    // title linked, a second object goes to the name label or is refused.
    if (label->GetPlacedObject() == nullptr && label->LinkPlacedObj(object)) return true;
  }
  return false;
}

}  // namespace

// ---- GenericEvent

GenericEvent::GenericEvent(const char* name, View* ownerView)
    : Widget(name, ownerView),
      m_title(std::make_unique<Label>("TXT_holeshot_title", ownerView)),
      m_name(std::make_unique<Label>("TXT_holeshot_name", ownerView)) {
  AddSubInterface(m_title.get());
  AddSubInterface(m_name.get());
}

GenericEvent::~GenericEvent() {
  RemoveSubInterface(m_name.get());
  RemoveSubInterface(m_title.get());
}

void GenericEvent::ShowInfo(const GenericEventInfo* info) {
  // Checked before either label is touched, so a message that cannot be shown leaves the old texts
  // in place.
  if (info == nullptr || GetPlacedObject() == nullptr) return;
  m_title->SetTextEntry(info->title);
  m_name->SetTextEntry(info->name);
  PlayEventClip(*this);
}

bool GenericEvent::OfferChild(CZL_ZPlacedObj* object) { return OfferToLabels(object, {m_title.get(), m_name.get()}); }

// ---- GenericNotification

GenericNotification::GenericNotification(const char* name, View* ownerView)
    : Widget(name, ownerView), m_text(std::make_unique<Label>("TXT_last_laps", ownerView)) {
  m_text->SetGlyphMode(0, "");
  AddSubInterface(m_text.get());
}

GenericNotification::~GenericNotification() { RemoveSubInterface(m_text.get()); }

void GenericNotification::ShowInfo(const GenericNotificationInfo* info) {
  if (info == nullptr || GetPlacedObject() == nullptr) return;
  m_text->SetTextEntry(info->text);
  PlayEventClip(*this);
}

bool GenericNotification::OfferChild(CZL_ZPlacedObj* object) { return OfferToLabels(object, {m_text.get()}); }

// ---- the queued twins

namespace {

template <class Element>
std::unique_ptr<Element[]> NewElements(int count) {
  if (count <= 0) return nullptr;
  return std::unique_ptr<Element[]>(new (std::nothrow) Element[static_cast<std::size_t>(count)]);
}

// Takes the lowest free slot for the message; the element is filled and handed to the queue. False
// when the message is dropped.
template <class Owner, class Element>
Element* TakeSlot(Owner& owner, Element* elements, int count) {
  const int slot = owner.FindFreeSlot();
  // With a count of 3 only slots 0 to 2 pass; -1 or 3 yields null. The slot is not marked taken
  // here, that is left to the caller.
  if (slot < 0 || slot >= count || elements == nullptr) return nullptr;
  Element& element = elements[slot];
  element.m_slot = slot;
  element.m_priority = owner.GetPriority();
  element.m_duration = owner.GetDuration();
  element.m_owner = &owner;
  return &element;
}

}  // namespace

void QueuedGenericEvent::Init(int count) {
  m_elements.reset();
  Utils::QueueItem::Init(count);
  if (m_count <= 0) return;
  m_elements = NewElements<Element>(m_count);
  if (m_elements == nullptr) Utils::QueueItem::Init(-1);
}

void QueuedGenericEvent::ShowInfo(const GenericEventInfo* info) {
  if (info == nullptr) return;
  Element* element = TakeSlot(*this, m_elements.get(), m_count);
  if (element == nullptr) return;
  // Marked taken before the push: were the queue to show the element at once, Release would free
  // the slot, and marking it afterwards would leave it taken.
  MarkSlot(element->m_slot, false);
  element->title.Assign(info->title);
  element->name.Assign(info->name);
  if (ITimedPriorityQueue* queue = Utils::QueueItem::m_queue) queue->Push(element);
}

bool QueuedGenericEvent::IsReady() { return EventClipStopped(*this); }

void QueuedGenericEvent::Show(void* data) {
  if (data == nullptr) return;
  auto* part = static_cast<TData<QueuedGenericEventInfo, QueuedGenericEvent>*>(data);
  // Named with its class to bypass the virtual call, which would queue the message again. It
  // returns early when no placed object is bound; the slot is freed either way.
  GenericEvent::ShowInfo(&part->GetInfo());
  Release(data);
}

void QueuedGenericEvent::Release(void* data) {
  if (data == nullptr) return;
  const auto* part = static_cast<TData<QueuedGenericEventInfo, QueuedGenericEvent>*>(data);
  MarkSlot(part->m_slot, true);
}

void QueuedGenericNotification::Init(int count) {
  m_elements.reset();
  Utils::QueueItem::Init(count);
  if (m_count <= 0) return;
  m_elements = NewElements<Element>(m_count);
  // A failed allocation leaves no array, so the base is set up again with -1 instead of a count
  // the pool cannot back.
  if (m_elements == nullptr) Utils::QueueItem::Init(-1);
}

void QueuedGenericNotification::ShowInfo(const GenericNotificationInfo* info) {
  if (info == nullptr) return;
  Element* element = TakeSlot(*this, m_elements.get(), m_count);
  if (element == nullptr) return;
  MarkSlot(element->m_slot, false);
  element->text.Assign(info->text);
  if (ITimedPriorityQueue* queue = Utils::QueueItem::m_queue) queue->Push(element);
}

bool QueuedGenericNotification::IsReady() { return EventClipStopped(*this); }

void QueuedGenericNotification::Show(void* data) {
  if (data == nullptr) return;
  auto* part = static_cast<TData<QueuedGenericNotificationInfo, QueuedGenericNotification>*>(data);
  GenericNotification::ShowInfo(&part->GetInfo());
  Release(data);
}

void QueuedGenericNotification::Release(void* data) {
  if (data == nullptr) return;
  // The slot number travels in the element itself, so data must point to this class's own element
  // type; the cast cannot check it.
  const auto* part = static_cast<TData<QueuedGenericNotificationInfo, QueuedGenericNotification>*>(data);
  MarkSlot(part->m_slot, true);
}

namespace {
// Building the two queued ids builds their parents too, so these two calls cover all four ids
// during static initialisation.
[[maybe_unused]] const bool g_genericEventIdsBuilt =
    (QueuedGenericEventClassId(), QueuedGenericNotificationClassId(), true);
}

}  // namespace Racing
}  // namespace Widgets

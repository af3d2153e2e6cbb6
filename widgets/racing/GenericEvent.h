#pragma once
// HUD messages on a clip: an event with a title and a name (a hole-shot and its rider), a one-line
// notification (the laps left). Showing one sets the texts and plays the clip; the queued twins hand
// the message to the HUD's queue instead, which shows it when the clip has stopped.
#include <memory>

#include "genericlib/text/TextEntry.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"
#include "widgets/racing/QueueItem.h"

namespace Widgets {
namespace Racing {

class GenericEvent : public Widget {
 public:
  struct GenericEventInfo {
    TextLib::TextEntry title;
    TextLib::TextEntry name;
  };

  GenericEvent(const char* name, View* ownerView);
  ~GenericEvent() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // Texts set and the clip played; nothing without a bound clip.
  virtual void ShowInfo(const GenericEventInfo* info);
  // The title label, then the name label; false when neither takes the object.
  bool OfferChild(CZL_ZPlacedObj* object) override;

  Label& GetTitleLabel() { return *m_title; }
  Label& GetNameLabel() { return *m_name; }

 private:
  std::unique_ptr<Label> m_title;
  std::unique_ptr<Label> m_name;
};

class GenericNotification : public Widget {
 public:
  struct GenericNotificationInfo {
    TextLib::TextEntry text;
  };

  GenericNotification(const char* name, View* ownerView);
  ~GenericNotification() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  virtual void ShowInfo(const GenericNotificationInfo* info);
  bool OfferChild(CZL_ZPlacedObj* object) override;

  Label& GetTextLabel() { return *m_text; }

 private:
  std::unique_ptr<Label> m_text;
};

class QueuedGenericEvent : public GenericEvent, public Utils::QueueItem {
 public:
  struct QueuedGenericEventInfo : GenericEventInfo {};
  using Element = CQueueElementMovie<TData<QueuedGenericEventInfo, QueuedGenericEvent>>;

  QueuedGenericEvent(const char* name, View* ownerView) : GenericEvent(name, ownerView) {}

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The message goes into the lowest free slot and to the queue; dropped when there is none.
  void ShowInfo(const GenericEventInfo* info) override;
  void Init(int count) override;
  // The clip is bound and stopped.
  bool IsReady() override;
  // The message is shown (never queued again) and its slot freed.
  void Show(void* data) override;
  // Frees the slot of data; a slot outside the pool changes nothing.
  void Release(void* data) override;

  Element* GetElement(int slot) { return slot >= 0 && slot < m_count && m_elements ? &m_elements[slot] : nullptr; }

 private:
  std::unique_ptr<Element[]> m_elements;
};

class QueuedGenericNotification : public GenericNotification, public Utils::QueueItem {
 public:
  struct QueuedGenericNotificationInfo : GenericNotificationInfo {};
  using Element = CQueueElementMovie<TData<QueuedGenericNotificationInfo, QueuedGenericNotification>>;

  QueuedGenericNotification(const char* name, View* ownerView) : GenericNotification(name, ownerView) {}

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void ShowInfo(const GenericNotificationInfo* info) override;
  void Init(int count) override;
  bool IsReady() override;
  void Show(void* data) override;
  void Release(void* data) override;

  Element* GetElement(int slot) { return slot >= 0 && slot < m_count && m_elements ? &m_elements[slot] : nullptr; }

 private:
  std::unique_ptr<Element[]> m_elements;
};

const ClassID& GenericEventClassId();
const ClassID& GenericNotificationClassId();
const ClassID& QueuedGenericEventClassId();
const ClassID& QueuedGenericNotificationClassId();

}  // namespace Racing
}  // namespace Widgets

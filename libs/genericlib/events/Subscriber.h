#pragma once
// SubscriberBase<T> / SubscriberHelper<T>: the receiving side of a typed observer list (Publisher.h).
//
// A subscription points to its observer (the owner's own T implementation, not owned) and is attached
// to one publisher (the default) or, after SetMultiple, to any number. It is in a publisher's list
// exactly when that publisher is its single publisher or in its publisher list, and only while it has
// an observer. Owners declare SubscriberHelper, whose destructor detaches it from every publisher.
#include "genericlib/events/Publisher.h"
#include "kiv/core/GrowableArray.h"

template <class T>
class SubscriberBase {
 public:
  SubscriberBase(const SubscriberBase&) = delete;
  SubscriberBase& operator=(const SubscriberBase&) = delete;
  // Frees the publisher list; does not detach (SubscriberHelper does).
  virtual ~SubscriberBase() { m_publishers.Free(); }

  T* GetObserver() const { return m_observer; }
  // A null observer detaches the subscription first; a non-null one replaces the old without
  // touching the links.
  void SetObserver(T* observer) {
    if (observer == nullptr && IsSubscribed()) UnsubscribeAll();
    m_observer = observer;
  }
  // Several publishers from now on; called once, before the first Subscribe.
  void SetMultiple() {
    m_multiple = true;
    if (m_publishers.Capacity() < 4) m_publishers.Reserve(4);
  }
  bool IsMultiple() const { return m_multiple; }

  // Attaches to the publisher (single mode: leaving the previous one; null only leaves). Nothing
  // without an observer, or when attached to that publisher already.
  void Subscribe(Publisher<T>* publisher) {
    if (m_observer == nullptr) return;
    if (!m_multiple) {
      if (publisher == m_publisher) return;
      UnsubscribeAll();
      if (publisher == nullptr) return;
      // Listed on both sides or on neither.
      if (publisher->Attach(this) >= 0) m_publisher = publisher;
      return;
    }
    if (m_publishers.Find(publisher) >= 0) return;
    if (!m_publishers.PushBack(publisher)) return;
    if (publisher != nullptr && publisher->Attach(this) < 0) m_publishers.PopBack();
  }

  // Leaves every publisher.
  void UnsubscribeAll() {
    if (!m_multiple) {
      if (m_publisher != nullptr) m_publisher->Unsubscribe(this);
      m_publisher = nullptr;
      return;
    }
    while (!m_publishers.IsEmpty()) {
      Publisher<T>* publisher = m_publishers[0];
      if (publisher == nullptr) {
        m_publishers.EraseAt(0);
        continue;
      }
      const int count = m_publishers.Count();
      publisher->Unsubscribe(this);  // calls RemovePublisher back when it listed this subscription
      if (m_publishers.Count() == count) m_publishers.EraseAt(0);
    }
  }

  // The publisher side forgetting a publisher; the publisher is not touched.
  void RemovePublisher(Publisher<T>* publisher) {
    if (!m_multiple) {
      m_publisher = nullptr;
      return;
    }
    m_publishers.Remove(publisher);
  }

  bool IsSubscribed() const { return m_multiple ? !m_publishers.IsEmpty() : m_publisher != nullptr; }

  // Single mode: the publisher, or null.
  Publisher<T>* GetPublisher() const { return m_publisher; }
  // Several-publishers mode.
  int GetPublisherCount() const { return m_publishers.Count(); }
  Publisher<T>* GetPublisherAt(int index) const {
    return index >= 0 && index < m_publishers.Count() ? m_publishers[index] : nullptr;
  }

 protected:
  explicit SubscriberBase(T* observer) : m_observer(observer) {}

 private:
  bool m_multiple = false;
  Publisher<T>* m_publisher = nullptr;
  KIV::CGrowableArray<Publisher<T>*> m_publishers;
  T* m_observer;
};

template <class T>
class SubscriberHelper : public SubscriberBase<T> {
 public:
  explicit SubscriberHelper(T* observer = nullptr) : SubscriberBase<T>(observer) {}
  ~SubscriberHelper() override { this->UnsubscribeAll(); }
};

#pragma once
// Publisher<T>: the emitting side of a typed observer list (T is an interface of notification
// operations). The publisher lists its subscriptions (SubscriberBase<T>, Subscriber.h) in the order
// they were attached, each at most once; every operation keeps both sides' lists in step, so either
// side may be destroyed first.
//
// Emitters notify through Notify: every observer is called once, in subscription order. An observer
// may detach its own subscription (or another one) during the call without making the walk skip the
// subscription that followed; subscriptions attached during a walk may or may not be called by it;
// the list may grow during the walk. A publisher destroyed from inside its own notification ends the
// walk. No locks: a publisher and its subscriptions are used by one thread at a time.
#include "kiv/core/GrowableArray.h"

template <class T>
class SubscriberBase;

template <class T>
class Publisher {
 public:
  Publisher() = default;
  Publisher(const Publisher&) = delete;
  Publisher& operator=(const Publisher&) = delete;
  // Detaches every subscription (no observer is called), then frees the list.
  virtual ~Publisher();

  // Appends the subscription unless it is listed already; answers its position (-1 when the list
  // could not grow). Does not touch the subscription: SubscriberBase::Subscribe calls it.
  int Attach(SubscriberBase<T>* subscription);
  // Takes the first entry of the subscription out and tells the subscription; nothing when absent.
  void Unsubscribe(SubscriberBase<T>* subscription);
  // Takes the entry at the position out and tells its subscription; nothing for a bad position.
  void RemoveAt(int position);

  int Count() const { return m_subscriptions.Count(); }
  SubscriberBase<T>* GetAt(int position) const {
    return position >= 0 && position < m_subscriptions.Count() ? m_subscriptions[position] : nullptr;
  }
  int Find(const SubscriberBase<T>* subscription) const { return m_subscriptions.Find(subscription); }

  // Calls call(observer) for every subscription's observer (T&), in subscription order.
  template <class Call>
  void Notify(Call&& call);

 protected:
  explicit Publisher(int capacity) { m_subscriptions.Reserve(capacity); }

 private:
  struct Walk {
    int position;
    Walk* outer;
    bool publisherGone;
  };

  void Erase(int position);

  KIV::CGrowableArray<SubscriberBase<T>*> m_subscriptions;
  Walk* m_walks = nullptr;
};

// The publisher that owners declare; the program reserves room for 8 subscriptions.
template <class T>
class PublisherHelper : public Publisher<T> {
 public:
  explicit PublisherHelper(int capacity = 8) : Publisher<T>(capacity) {}
};

#include "genericlib/events/Subscriber.h"

template <class T>
Publisher<T>::~Publisher() {
  for (Walk* walk = m_walks; walk != nullptr; walk = walk->outer) walk->publisherGone = true;
  m_walks = nullptr;
  while (!m_subscriptions.IsEmpty()) {
    SubscriberBase<T>* subscription = m_subscriptions[0];
    m_subscriptions.EraseAt(0);
    subscription->RemovePublisher(this);
  }
  m_subscriptions.Free();
}

template <class T>
int Publisher<T>::Attach(SubscriberBase<T>* subscription) {
  const int position = m_subscriptions.Find(subscription);
  if (position >= 0) return position;
  if (!m_subscriptions.PushBack(subscription)) return -1;
  return m_subscriptions.Count() - 1;
}

template <class T>
void Publisher<T>::Unsubscribe(SubscriberBase<T>* subscription) {
  const int position = m_subscriptions.Find(subscription);
  if (position < 0) return;
  Erase(position);
  subscription->RemovePublisher(this);
}

template <class T>
void Publisher<T>::RemoveAt(int position) {
  if (position < 0 || position >= m_subscriptions.Count()) return;
  SubscriberBase<T>* subscription = m_subscriptions[position];
  Erase(position);
  subscription->RemovePublisher(this);
}

template <class T>
void Publisher<T>::Erase(int position) {
  m_subscriptions.EraseAt(position);
  // Walks past or at the removed entry step back, so the entry that moved into its place is next.
  for (Walk* walk = m_walks; walk != nullptr; walk = walk->outer) {
    if (position <= walk->position) --walk->position;
  }
}

template <class T>
template <class Call>
void Publisher<T>::Notify(Call&& call) {
  Walk walk{0, m_walks, false};
  m_walks = &walk;
  for (; walk.position < m_subscriptions.Count(); ++walk.position) {
    T* observer = m_subscriptions[walk.position]->GetObserver();
    if (observer != nullptr) call(*observer);
    if (walk.publisherGone) return;
  }
  m_walks = walk.outer;
}

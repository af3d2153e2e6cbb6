#include "online/session/BaseGameModeSessionModule.h"

#include "genericlib/events/Subscriber.h"
#include "online/session/SessionMatchMakerAccess.h"

namespace ONLINE {

const ClassID BaseGameModeSessionModule::s_ClassID("BaseGameModeSessionModule", &IGameModeSessionModule::s_ClassID);

BaseGameModeSessionModule::BaseGameModeSessionModule(OnlineSessionBase* session) : IGameModeSessionModule(session) {}

BaseGameModeSessionModule::~BaseGameModeSessionModule() = default;

void BaseGameModeSessionModule::AddSubscriber(SubscriberBase<IPlayerJoinObserver>* subscriber) {
  if (subscriber != nullptr) subscriber->Subscribe(&m_Publisher);
}

void BaseGameModeSessionModule::PublishEvent1(const SessionPlayerEntry* entry) {
  if (entry == nullptr) return;
  const KIV::uint64 id = entry->m_Id;
  m_Publisher.Notify([id](IPlayerJoinObserver& observer) { observer.OnPlayerJoined(id); });
}

void BaseGameModeSessionModule::PublishEvent2(const SessionPlayerEntry* entry) {
  if (entry == nullptr) return;
  const KIV::uint64 id = entry->m_Id;
  m_Publisher.Notify([id](IPlayerJoinObserver& observer) { observer.OnPlayerLeaving(id); });
}

void BaseGameModeSessionModule::PublishEvent3(const SessionPlayerEntry* entry) {
  if (entry == nullptr) return;
  const KIV::uint64 id = entry->m_Id;
  m_Publisher.Notify([id](IPlayerJoinObserver& observer) { observer.OnPlayerLeft(id); });
}

}  // namespace ONLINE

/*
 * Tells observers when players join, are leaving or have left, and moves participant lists to and
 * from a stream. The three publish methods share one publisher, which AddSubscriber attaches
 * observers to, and differ only in the observer method they call. The list functions are static
 * and touch no module state; the reader must take fields in the order the writer puts them.
 */
#include "online/session/BaseGameModeSessionModule.h"

#include "gamelib/race/ParticipantId.h"
#include "genericlib/events/Subscriber.h"
#include "net/BitStream.h"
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
  // The id is copied out before notifying, so the callbacks receive a plain number and the lambda
  // holds no pointer to the entry.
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

bool BaseGameModeSessionModule::WriteParticipantList(const KIV::CGrowableArray<ParticipantId>* list,
                                                     NET::BitStream& stream) {
  // A null list is written as a count of 0 and so reads back as an empty one. Two participants
  // take 32 + 2 * 128 = 288 bits.
  const int count = list != nullptr ? list->Count() : 0;
  stream.WriteUInt32(static_cast<KIV::uint32>(count));
  for (int i = 0; i < count; ++i) {
    stream.WriteUInt64((*list)[i].GetId().ToUInt64());
    stream.WriteUInt64((*list)[i].GetGuid());
  }
  return !stream.HasFailed();
}

bool BaseGameModeSessionModule::ReadParticipantList(const NET::BitStream& stream,
                                                    KIV::CGrowableArray<ParticipantId>& out) {
  const KIV::uint32 count = stream.ReadUInt32();
  // The count comes from the stream, so it is checked before it sizes an allocation: a count of 3
  // needs 384 bits still unread.
  if (stream.HasFailed() || count > kMaxParticipants ||
      static_cast<KIV::uint64>(count) * kParticipantEntryBits > stream.GetRemainingBits()) {
    stream.MarkFailed();
    return false;
  }
  // Entries gather in a local array that replaces the caller's list only once the whole read has
  // succeeded.
  KIV::CGrowableArray<ParticipantId> read;
  if (!read.Reserve(static_cast<int>(count))) return false;
  for (KIV::uint32 i = 0; i < count; ++i) {
    ParticipantId entry;
    entry.m_Id = CObjectId::FromUInt64(stream.ReadUInt64());
    entry.m_CustomGuid = stream.ReadUInt64();
    read.PushBack(entry);
  }
  if (stream.HasFailed()) return false;
  out = std::move(read);
  return true;
}

}  // namespace ONLINE

#pragma once
// ONLINE::BaseGameModeSessionModule: what every online race mode's session module shares: the
// observers of players joining and leaving (room for 8), and the pending state of the lobby (set
// from the join until the game's init end). The mode's module fills the rest: its configuration's
// participants, the state a joining player reads, the race setup and results messages.
#include "genericlib/events/Publisher.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "online/session/IPlayerJoinObserver.h"
#include "online/session/ISessionModule.h"

class ParticipantId;

namespace NET {
class BitStream;
}

namespace ONLINE {

class BaseGameModeSessionModule : public IGameModeSessionModule {
 public:
  static const ClassID s_ClassID;  // "BaseGameModeSessionModule" over IGameModeSessionModule

  explicit BaseGameModeSessionModule(OnlineSessionBase* session = nullptr);
  ~BaseGameModeSessionModule() override;

  // The joined event: the lobby is pending until the game's init end.
  void OnJoined() override { m_PendingJoined = 1; }

  virtual void OnPlayerLeft(const SessionPlayerEntry* entry) = 0;
  using IGameModeSessionModule::AddSubscriber;
  void AddSubscriber(SubscriberBase<IPlayerJoinObserver>* subscriber);
  Publisher<IPlayerJoinObserver>* GetPlayerJoinPublisher() override { return &m_Publisher; }
  virtual void AddLocalPlayer() = 0;
  virtual void OnInitEnd() { ClearPending(); }
  virtual void OnRaceStarted() {}
  virtual bool IsPending() const { return m_Pending != 0 && m_PendingJoined != 0; }
  // The mode's state inside a joining player's welcome stream.
  virtual void WriteState(const SessionPlayerEntry* entry, NET::BitStream& stream) = 0;
  virtual bool HasState() const = 0;
  // False when the stream does not read back.
  virtual bool ReadState(const NET::BitStream& stream) = 0;
  virtual void SendRaceResults() = 0;
  virtual bool OnRaceResults(const NET::BitStream& stream, KIV::uint64 sender) = 0;
  virtual void BuildGrid() = 0;
  virtual void SendRaceSetup() = 0;
  virtual const KIV::CGrowableArray<ParticipantId>* GetParticipantList() const = 0;
  virtual bool OnRaceSetup(const NET::BitStream& stream, KIV::uint64 sender) = 0;
  // Each observer hears of the entry's player; nothing without an entry.
  void PublishEvent1(const SessionPlayerEntry* entry);
  void PublishEvent2(const SessionPlayerEntry* entry);
  void PublishEvent3(const SessionPlayerEntry* entry);

  // A participant list on the wire: its count (32 bits), then each entry as 16 raw bytes (the
  // object id and the custom GUID, 64 bits each).
  static constexpr KIV::uint32 kParticipantEntryBits = 128;
  static bool WriteParticipantList(const KIV::CGrowableArray<ParticipantId>* list, NET::BitStream& stream);
  // All or nothing: a count the stream cannot hold, or one above kMaxParticipants, leaves `out` as
  // it was and fails the stream.
  static bool ReadParticipantList(const NET::BitStream& stream, KIV::CGrowableArray<ParticipantId>& out);
  static constexpr KIV::uint32 kMaxParticipants = 64;

  void ClearPending() {
    m_Pending = 0;
    m_PendingJoined = 0;
  }
  Publisher<IPlayerJoinObserver>& GetPublisher() { return m_Publisher; }

 private:
  PublisherHelper<IPlayerJoinObserver> m_Publisher;
  KIV::uint8 m_Pending = 1;
  KIV::uint8 m_PendingJoined = 0;
};

}  // namespace ONLINE

// Hands random datagrams, or a random welcome stream, to an online session of two players.
//
// The first input byte chooses the sender (the host, the other player, a stranger), whether this
// machine hosts, and whether the rest is a welcome stream rather than one datagram; the second the
// match-maker state. Checks: the session never holds a record of a player the match-maker does not
// list, no record's status is above the highest player status, the lobby timer takes no end time
// past its countdown, the synchronised values past the table's two stay untouched, the spectators'
// snapshots hold at most 16 riders at real positions, and short statistics reach only a player with
// game data.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "net/BitStream.h"
#include "online/fuzz/FuzzMatchMaker.h"
#include "online/session/MessageListener.h"
#include "gamedata/online/OLPlayerStats.h"
#include "online/session/GameSessionAccess.h"
#include "online/session/OnlineSession.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/session/SessionDataSynchronizerSessionModule.h"
#include "online/session/SessionOwnerAccess.h"
#include "online/session/TimerModule.h"
#include "online/sync/SessionDataSynchronizer.h"

namespace {

using OnlineFuzz::FuzzMatchMaker;
using OnlineFuzz::FuzzOwner;
using OnlineFuzz::kHost;
using OnlineFuzz::kOther;
using OnlineFuzz::kStranger;

void SessionFuzzCheck(bool ok) {
  if (!ok) std::abort();
}

// Values 0 and 1 take part, as a session information record's track does.
class FuzzTable : public BaseSessionDataSynchronizer {
 public:
  FuzzTable() { Reset(); }
  bool IsActive() const override { return true; }
  void Declare() override {
    m_values[0].Size = 4;
    m_values[1].Size = 8;
  }
  void Publish(KIV::uint32) override {}
};

// Every snapshot handed on holds at most 16 riders at real positions.
class FuzzTracker : public ONLINE::ISpectatorTrackerAccess {
 public:
  bool OnSpectatorInfo(const ONLINE::MsgSpectatorInfo& info) override {
    SessionFuzzCheck(info.m_Count <= ONLINE::MsgSpectatorInfo::kMaxRiders);
    SessionFuzzCheck(info.m_AllFlag <= 1);
    for (KIV::uint32 i = 0; i < info.m_Count; ++i) {
      SessionFuzzCheck(std::isfinite(info.m_Riders[i].m_X) && std::isfinite(info.m_Riders[i].m_Z));
    }
    return true;
  }
  void WriteParticipants(NET::BitStream& stream) const override { stream.WriteUInt8(0); }
  bool ReadParticipants(const NET::BitStream& stream) override {
    const KIV::uint32 count = stream.ReadUInt8();
    for (KIV::uint32 i = 0; i < count; ++i) stream.ReadUInt64();
    return !stream.HasFailed();
  }
  void AdvancePlayback(float) override {}
};

// The host's player has game data; statistics for anyone else are skipped.
class FuzzGameData : public ONLINE::IPlayerGameDataAccess {
 public:
  bool HasGameData(KIV::uint64 id) const override { return id == kHost; }
  bool GetShortStats(KIV::uint64 id, OLPlayerShortStats&) const override { return id == kHost; }
  bool SetShortStats(KIV::uint64 id, const OLPlayerShortStats&) override {
    SessionFuzzCheck(id == kHost);
    return true;
  }
  void Refresh() override {}
};

// The game's session, with the synchroniser's table handed over as its templates do.
class FuzzSession : public ONLINE::OnlineSession {
 public:
  explicit FuzzSession(ONLINE::ISessionOwnerAccess* owner) : OnlineSession(owner) {
    GetTimerModule().SetDuration(kLobbyTime);
    GetSynchronizerModule()->SetTable(&m_Table);
    SetSpectatorTracker(&m_Tracker);
    SetPlayerGameData(&m_GameData);
  }
  static constexpr KIV::uint32 kLobbyTime = 30000;
  FuzzTable m_Table;
  FuzzTracker m_Tracker;
  FuzzGameData m_GameData;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4096) return 0;
  static NET::MessageListenerTable table;
  static FuzzOwner owner;
  static std::unique_ptr<FuzzSession> session = [] {
    NET::SetMessageListenerTableForTests(&table);
    auto made = std::make_unique<FuzzSession>(&owner);
    NET::SetMessageListenerTableForTests(nullptr);
    return made;
  }();
  FuzzMatchMaker& matchMaker = owner.m_matchMaker;
  matchMaker.m_host = (data[0] & 4) == 0;
  matchMaker.m_state = data[1] % 18;
  const KIV::uint64 senders[4] = {kHost, kOther, kStranger, 0};
  const KIV::uint64 sender = senders[data[0] & 3];

  // Every input starts from the same two records.
  session->ResetLobby();
  ONLINE::TPlayerDataContainer<ONLINE::PlayerData>* records = session->GetPlayerDataModule()->GetContainer();
  for (KIV::uint64 id : {kHost, kOther}) {
    ONLINE::PlayerData record;
    record.Key = id;
    record.BaseValue = ONLINE::kStatusLobby;
    records->Insert(record, id);
  }

  std::vector<std::uint8_t> bytes(data + 2, data + size);
  if ((data[0] & 8) != 0) {
    NET::BitStream welcome;
    welcome.SetBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    matchMaker.m_host = false;
    matchMaker.m_welcome = &welcome;
    session->OnJoinResult();
    matchMaker.m_welcome = nullptr;
  } else if (!bytes.empty()) {
    table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), sender);
  }

  std::vector<KIV::uint64> ids;
  records->CollectIds(ids);
  for (KIV::uint64 id : ids) {
    SessionFuzzCheck(matchMaker.GetEntry(id) != nullptr);
    SessionFuzzCheck(records->Find(id)->BaseValue <= ONLINE::PlayerDataSessionModule::kMaxStatus);
  }
  // No end time further ahead of the match time (0 here) than the countdown allows.
  const KIV::int64 ahead = static_cast<KIV::int32>(session->GetTimerModule().GetEndTime() - matchMaker.GetMatchTime());
  const KIV::int64 allowed = static_cast<KIV::int64>(FuzzSession::kLobbyTime) + ONLINE::TimerModule::kEndTimeTolerance;
  SessionFuzzCheck(ahead <= allowed);
  for (int i = 2; i < BaseSessionDataSynchronizer::kValueCount; ++i) {
    SessionFuzzCheck(session->m_Table.GetValue(i).Data == 0);
  }
  session->Update(1.0f / 60);
  return 0;
}

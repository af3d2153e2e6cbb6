// Hands random datagrams, or a random welcome stream, to an online session of two players.
//
// The first input byte chooses the sender (the host, the other player, a stranger), whether this
// machine hosts, and whether the rest is a welcome stream rather than one datagram; the second the
// match-maker state. Checks: the session never holds a record of a player the match-maker does not
// list, no record's status is above the highest player status, the lobby timer takes no end time
// past its countdown, the synchronised values past the table's two stay untouched, the spectators'
// snapshots keep only known players at real positions in a bounded playback, a race setup or
// results from anyone but the host change nothing, and the game mode's participant order stays
// within its bounds, and session data reaches the listeners only from the host.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "net/BitStream.h"
#include "online/fuzz/FuzzMatchMaker.h"
#include "online/session/MessageListener.h"
#include "gamelib/race/ParticipantId.h"
#include "online/session/GameModeConfAccess.h"
#include "online/session/OnlineSession.h"
#include "gamedata/options/PlayerChoice.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "online/session/QuickRaceSessionDataSessionModule.h"
#include "online/session/QuickRaceSessionModule.h"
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

// The quick race's configuration: what the host's race setup and results hand it stays in bounds.
class FuzzConf : public ONLINE::IGameModeConfAccess {
 public:
  void AddPlayer(const ONLINE::PlayerDataRef&) override {}
  void UpdatePlayer(const ONLINE::PlayerDataRef&) override {}
  void RemovePlayer(const ONLINE::PlayerDataRef&) override {}
  void SetLocalParticipantId(const ParticipantId&) override {}
  void OnInitEnd() override {}
  KIV::uint8 GetAllAgainInLobbyByte() const override { return 0; }
  void WriteState(NET::BitStream& stream) const override { stream.WriteUInt8(m_State); }
  bool ReadState(const NET::BitStream& stream) override {
    const KIV::uint8 state = stream.ReadUInt8();
    if (stream.HasFailed()) return false;
    m_State = state;
    return true;
  }
  void BuildGrid() override {}
  const KIV::CGrowableArray<ParticipantId>* GetParticipantList() const override { return &m_Order; }
  void SetParticipantOrder(const KIV::CGrowableArray<ParticipantId>& order) override {
    SessionFuzzCheck(order.Count() <= static_cast<int>(ONLINE::BaseGameModeSessionModule::kMaxParticipants));
    m_Order = order;
  }
  void SetStartTime(KIV::uint32) override { ++m_StartTimes; }
  KIV::uint64 GetCurrentStepId() const override { return 0; }
  bool IsUniqueQualifyingRunning() override { return true; }
  bool IsUniqueQualifyingCompleted() override { return true; }
  bool IsQuickRaceRunning() override { return false; }
  bool IsSeasonRaceRunning() override { return false; }
  void WriteQualifyingResults(NET::BitStream& stream) const override { stream.WriteUInt32(0); }
  bool ReadQualifyingResults(const NET::BitStream& stream) override {
    stream.ReadUInt32();
    return !stream.HasFailed();
  }
  void WriteChampionshipResults(NET::BitStream&) const override {}
  bool ReadChampionshipResults(const NET::BitStream&) override { return true; }
  KIV::CGrowableArray<ParticipantId> m_Order;
  KIV::uint8 m_State = 0;
  int m_StartTimes = 0;
};

// Counts the session-data records handed on.
class FuzzDataLog : public ONLINE::SessionDataListener {
 public:
  void OnSessionData(const void*, const ONLINE::OLCommonRaceSessionData&) override { ++records; }
  int records = 0;
};

// The game's session, with the synchroniser's table handed over as its templates do.
class FuzzSession : public ONLINE::OnlineSession {
 public:
  explicit FuzzSession(ONLINE::ISessionOwnerAccess* owner) : OnlineSession(owner) {
    GetTimerModule().SetDuration(kLobbyTime);
    GetSynchronizerModule()->SetTable(&m_Table);
    AddGameModule(&m_Mode);
    AddGameModule(&m_Data);
    m_Selections.SetCurrentContext(CObjectId("Online_QuickRace"));
    m_Selections.SetTrack(kTrack);
    m_Data.AddListener(&m_DataLog);
  }
  static constexpr CObjectId kTrack{"FUZZ_TRACK"};
  static constexpr KIV::uint32 kLobbyTime = 30000;
  FuzzTable m_Table;
  FuzzConf m_Conf;
  ONLINE::QuickRaceSessionModule m_Mode{nullptr, &m_Conf};
  GameData::UIPlayerSelections m_SelectionsRecord;
  UIPlayerSelectionsModule m_Selections{&m_SelectionsRecord};
  ONLINE::QuickRaceSessionDataSessionModule m_Data{this, &m_Selections};
  FuzzDataLog m_DataLog;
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
  // The other player may watch as a spectator: the host's snapshots then reach his tracker.
  matchMaker.m_players[1].m_Spectator = (data[0] & 16) != 0;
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

  const int startTimes = session->m_Conf.m_StartTimes;
  const int dataRecords = session->m_DataLog.records;
  const KIV::uint8 ownStep = session->m_Data.GetSessionData()->SessionStep;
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
    const KIV::uint32 status = records->Find(id)->BaseValue;
    SessionFuzzCheck(status <= ONLINE::PlayerDataSessionModule::kMaxStatus ||
                     status == ONLINE::SpectatorDataTrackerSessionModule::kStatusSpectated);
  }
  // A race setup only from the host, and only the host's (or this machine's own) start time taken.
  if (sender != kHost) SessionFuzzCheck(session->m_Conf.m_StartTimes == startTimes);
  // The session data: a record from anyone but the host reaches no listener, the machine's own
  // record never changes from outside, and no database means no track can be taken.
  if (sender != kHost && (data[0] & 8) == 0) SessionFuzzCheck(session->m_DataLog.records == dataRecords);
  SessionFuzzCheck(session->m_Data.GetSessionData()->SessionStep == ownStep);
  SessionFuzzCheck(session->m_Selections.GetTrack() == FuzzSession::kTrack || session->m_Selections.GetTrack().IsEmpty());
  // The spectator's playback: riders the session knows (or AI riders), at most four snapshots of
  // twelve slots, a progress below one snapshot once it advanced.
  const ONLINE::SpectatorDataTrackerSessionModule& tracker = session->GetSpectatorTracker();
  for (const auto& [key, entry] : tracker.GetRiders()) {
    SessionFuzzCheck(key.m_Ai != 0 || matchMaker.GetEntry(key.m_ParticipantId) != nullptr);
    SessionFuzzCheck(std::isfinite(entry.m_X) && std::isfinite(entry.m_Z));
  }
  const ONLINE::SpectatorPlayback& playback = tracker.GetPlayback();
  SessionFuzzCheck(playback.GetQueue().size() <= ONLINE::SpectatorPlayback::kMaxQueued);
  for (const auto& snapshot : playback.GetQueue()) SessionFuzzCheck(snapshot.m_Used <= ONLINE::SpectatorPlayback::kSlots);
  SessionFuzzCheck(tracker.GetParticipants().Count() <= static_cast<int>(ONLINE::BaseGameModeSessionModule::kMaxParticipants));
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

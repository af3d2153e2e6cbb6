// Hands random datagrams to the in-race network manager of a race of two players and an AI rider.
//
// The first input byte chooses the sender (the host, the other player, a stranger, nobody), whether
// this machine hosts and whether the race counts messages as accepted; the rest is one datagram,
// or several when the second byte says so (each after a length byte). Every rider is replicated, so
// state batches are read into the riders' objects. Checks: every rider's record
// holds finite times and a lap within its history, the finished list holds each entry at most once,
// results are final only when every entry finished or the host said so, and a player's own rider
// stays with his machine (only AI riders change hands).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "online/fuzz/FuzzMatchMaker.h"
#include "online/race/NetRaceMng.h"
#include "online/session/MessageListener.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/session/SessionOwnerAccess.h"
#include "online/sync/Synchronizable.h"
#include "online/tests/FakeNetRace.h"
#include "vehicle/VehicleCfg.h"

namespace {

using OnlineFuzz::FuzzMatchMaker;
using OnlineFuzz::FuzzOwner;
using OnlineFuzz::kHost;
using OnlineFuzz::kOther;
using OnlineFuzz::kStranger;
constexpr KIV::uint64 kAI = 0xA1A1;

void RaceFuzzCheck(bool ok) {
  if (!ok) std::abort();
}

class FuzzSession : public ONLINE::OnlineSessionBase {
 public:
  static const ClassID s_ClassID;
  using OnlineSessionBase::OnlineSessionBase;
  const ClassID& GetClassID() const override { return s_ClassID; }
};
const ClassID FuzzSession::s_ClassID("FuzzRaceSession", nullptr);

// Every rider is replicated as the manager makes him (a phantom, the race having no real vehicles):
// a state batch's records are read by the phantoms' own reader.
CAbsRaceSettings* MakeSettings(bool host) {
  auto* settings = MemNew<CAbsRaceSettings>();
  for (KIV::uint64 id : {kHost, kOther, kAI}) {
    auto* cfg = MemNew<CVehicleCfg>();
    const bool local = id == (host ? kHost : kOther);
    cfg->Flags = id == kAI ? CVehicleCfg::kFlagAI
                           : (local ? CVehicleCfg::kFlagHuman : CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote);
    cfg->m_PlayerInfo.m_ParticipantKey = id;
    cfg->m_PlayerInfo.m_bComputerControlled = id == kAI;
    cfg->m_PlayerInfo.LocalPlayer = local;
    cfg->ParticipantHash = ParticipantId::ParticipantIdFromGuid(id);
    settings->Partecipant.PushBack(cfg);
  }
  settings->NumVehicles = 3;
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 4096) return 0;
  static NET::MessageListenerTable table;
  static FuzzOwner owner(ONLINE::kMMInGame);
  static std::unique_ptr<FuzzSession> session = [] {
    NET::SetMessageListenerTableForTests(&table);
    auto made = std::make_unique<FuzzSession>(&owner);
    NET::SetMessageListenerTableForTests(nullptr);
    return made;
  }();
  const bool host = (data[0] & 4) == 0;
  owner.m_matchMaker.m_host = host;
  const KIV::uint64 senders[4] = {kHost, kOther, kStranger, 0};
  const KIV::uint64 sender = senders[data[0] & 3];

  session->ResetLobby();
  for (KIV::uint64 id : {kHost, kOther}) {
    ONLINE::PlayerData record;
    record.Key = id;
    record.BaseValue = ONLINE::kStatusRacing;
    session->GetPlayerDataModule()->GetContainer()->Insert(record, id);
  }

  std::unique_ptr<CAbsRaceSettings, void (*)(CAbsRaceSettings*)> settings(MakeSettings(host),
                                                                           [](CAbsRaceSettings* s) { MemDelete(s); });
  NetRaceTest::FakeNetRace race(*settings);
  NET::SetMessageListenerTableForTests(&table);
  auto manager = std::make_unique<ONLINE::NetRaceMng>(session.get(), &race);
  manager->Start(*settings);
  NET::SetMessageListenerTableForTests(nullptr);
  if ((data[0] & 8) != 0) manager->OnAllReadyToStart();
  // The start handshake under way, so that its messages reach every state.
  if ((data[0] & 16) != 0) {
    manager->BeginStartSync(1);
    manager->Update(1.0f / 60);
  }

  std::vector<std::uint8_t> bytes(data + 2, data + size);
  if ((data[1] & 1) == 0) {
    table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), sender);
  } else {
    // Several datagrams, each after its length byte.
    size_t at = 0;
    while (at < bytes.size()) {
      const size_t length = bytes[at++];
      if (length == 0 || at + length > bytes.size()) break;
      table.Dispatch(bytes[at], bytes.data() + at + 1, static_cast<KIV::uint32>(length - 1), sender);
      at += length;
    }
  }
  manager->Update(1.0f / 60);
  manager->ApplyReceivedStates(1.0f / 60);

  for (const CAbsVehicleResults* record : race.results) {
    const CAbsVehicleResults& results = *record;
    RaceFuzzCheck(std::isfinite(results.fRaceTime) && std::isfinite(results.fBestLap) && std::isfinite(results.fLapTime));
    RaceFuzzCheck(std::isfinite(results.fDistanceFromEnd) && std::isfinite(results.fPrevRaceTime));
    for (int i = 0; i < 16; ++i) RaceFuzzCheck(std::isfinite(results.fLapTimeHistory[i]));
    for (int i = 0; i < 3; ++i) RaceFuzzCheck(std::isfinite(results.fPartialRaceTime[i]));
    RaceFuzzCheck(results.iLap >= 0 && results.iLap <= 255);
  }
  for (int i = 0; i < manager->GetEntryCount(); ++i) {
    const ONLINE::NetRaceMng::Entry* entry = manager->GetEntry(i);
    if (entry != nullptr && !entry->IsAI()) RaceFuzzCheck(manager->OwnerOf(*entry) == entry->m_SyncKey.m_uOwnerId);
  }
  const auto& finished = manager->GetFinished();
  RaceFuzzCheck(static_cast<int>(finished.size()) <= manager->GetEntryCount());
  for (size_t i = 1; i < finished.size(); ++i) RaceFuzzCheck(finished[i - 1] < finished[i]);
  if (manager->AreResultsFinal() && host) RaceFuzzCheck(static_cast<int>(finished.size()) == manager->GetEntryCount());
  manager.reset();
  return 0;
}

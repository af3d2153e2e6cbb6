/*
 * Connects the session to the game-mode configuration: player events add, update and remove
 * participants there, and the welcome stream carries its state. For a race the host sends the
 * step, the participants' order and a start time; a client checks the sender, reads the whole
 * message, and only then changes its configuration. The derived mode decides through RunsStep
 * whether the client is at the host's step. Much of this does nothing without a session or
 * configuration.
 */
#include "online/session/RaceModeSessionModule.h"

#include "gamelib/race/ParticipantId.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "online/Stopwatch.h"
#include "online/session/GameModeConfAccess.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMatchMakerAccess.h"

namespace ONLINE {

const CObjectId RaceModeSessionModule::s_QualifyingStep("Online_Qualifying");
const CObjectId RaceModeSessionModule::s_RaceStep("Online_Race");

namespace {

const KIV::LogContext& ModeLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION/MODE");
  return log;
}

unsigned long long ModeHex(KIV::uint64 id) { return static_cast<unsigned long long>(id); }

}  // namespace

RaceModeSessionModule::RaceModeSessionModule(OnlineSessionBase* session, IGameModeConfAccess* configuration)
    : BaseGameModeSessionModule(session), m_pConfiguration(configuration) {}

RaceModeSessionModule::~RaceModeSessionModule() = default;

KIV::uint32 RaceModeSessionModule::StartTimeNow() {
  const int64_t frequency = Stopwatch::Frequency();
  if (frequency <= 0) return 0;
  // Multiplying in 128 bits keeps the product from overflowing: at 10,000,000 ticks a second, 64
  // bits would be passed after about 21 days of counting.
  const auto counter = static_cast<unsigned __int128>(static_cast<uint64_t>(Stopwatch::Counter()));
  // With that frequency a counter of 25,000,000 gives 2,500,000. The cut to 32 bits wraps about
  // every 71.6 minutes, so a later start time can be the smaller number.
  return static_cast<KIV::uint32>(counter * 1000000u / static_cast<uint64_t>(frequency));
}

bool RaceModeSessionModule::FromHost(KIV::uint64 sender, const char* message) const {
  // Without a session no sender counts as the host, so a handler that passes this check may use
  // m_pSession.
  if (m_pSession != nullptr && sender == m_pSession->GetHostId()) return true;
  ModeLog().Warning("%s from %016llx, who does not host the session: refused", message, ModeHex(sender));
  return false;
}

void RaceModeSessionModule::OnPlayerDataAdded(const SessionPlayerEntry* entry) {
  if (entry == nullptr || m_pSession == nullptr) return;
  if (m_pConfiguration != nullptr) {
    if (PlayerDataRef record = m_pSession->GetPlayerData(entry->m_Id)) m_pConfiguration->AddPlayer(record);
  }
  // Published after the configuration has the player, and also when there is no configuration or
  // no record for him.
  PublishEvent1(entry);
}

void RaceModeSessionModule::OnPlayerDataUpdated(const SessionPlayerEntry* entry) {
  if (entry == nullptr || m_pSession == nullptr || m_pConfiguration == nullptr) return;
  if (PlayerDataRef record = m_pSession->GetPlayerData(entry->m_Id)) m_pConfiguration->UpdatePlayer(record);
}

void RaceModeSessionModule::OnPlayerLeft(const SessionPlayerEntry* entry) {
  if (entry == nullptr) return;
  // One event goes out while the configuration still has the player, the other after his removal,
  // so their order around RemovePlayer matters to listeners.
  PublishEvent2(entry);
  if (m_pConfiguration != nullptr && m_pSession != nullptr) {
    // The session must still hold the player's data at this point: without the record the
    // configuration is not told and keeps the participant.
    if (PlayerDataRef record = m_pSession->GetPlayerData(entry->m_Id)) m_pConfiguration->RemovePlayer(record);
  }
  PublishEvent3(entry);
}

void RaceModeSessionModule::AddLocalPlayer() {
  if (m_pSession == nullptr || m_pConfiguration == nullptr) return;
  const SessionPlayerEntry* local = m_pSession->GetLocalEntry();
  if (local == nullptr) return;
  PlayerDataRef record = m_pSession->GetPlayerData(local->m_Id);
  if (!record) return;
  m_pConfiguration->AddPlayer(record);
  // The participant id is built from the record's key, and is set only once the player has been
  // added.
  m_pConfiguration->SetLocalParticipantId(ParticipantId(record->Key));
}

void RaceModeSessionModule::OnInitEnd() {
  BaseGameModeSessionModule::OnInitEnd();
  if (m_pConfiguration != nullptr) m_pConfiguration->OnInitEnd();
}

KIV::uint8 RaceModeSessionModule::GetAllAgainInLobbyByte() {
  return m_pConfiguration != nullptr ? m_pConfiguration->GetAllAgainInLobbyByte() : 0;
}

void RaceModeSessionModule::WriteState(const SessionPlayerEntry* entry, NET::BitStream& stream) {
  (void)entry;
  if (m_pConfiguration != nullptr) m_pConfiguration->WriteState(stream);
}

bool RaceModeSessionModule::ReadState(const NET::BitStream& stream) {
  // Without a configuration both this and WriteState leave the stream untouched.
  if (m_pConfiguration == nullptr) return true;
  // Both tests are needed: the configuration may reject what it read, or the stream may have run
  // out.
  if (m_pConfiguration->ReadState(stream) && !stream.HasFailed()) return true;
  ModeLog().Warning("the game mode's state in the welcome stream does not read: refused");
  return false;
}

void RaceModeSessionModule::BuildGrid() {
  if (m_pConfiguration != nullptr) m_pConfiguration->BuildGrid();
}

const KIV::CGrowableArray<ParticipantId>* RaceModeSessionModule::GetParticipantList() const {
  return m_pConfiguration != nullptr ? m_pConfiguration->GetParticipantList() : nullptr;
}

void RaceModeSessionModule::SendRaceSetup() {
  if (m_pSession == nullptr || m_pConfiguration == nullptr || !m_pSession->IsHost()) return;
  NET::BitStream stream;
  stream.WriteUInt8(kMsgRaceSetup);
  // OnRaceSetup reads these fields in the same order: step, participants, start time. Change both
  // together.
  stream.WriteUInt64(m_pConfiguration->GetCurrentStepId());
  WriteParticipantList(GetParticipantList(), stream);
  const KIV::uint32 start = StartTimeNow();
  stream.WriteUInt32(start);
  // The host takes the very number it sends; a second StartTimeNow call could give another one.
  m_pConfiguration->SetStartTime(start);
  if (!stream.HasFailed()) m_pSession->SendToAll(stream);
}

bool RaceModeSessionModule::OnRaceSetup(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "race setup")) return false;
  const KIV::uint64 step = stream.ReadUInt64();
  KIV::CGrowableArray<ParticipantId> order;
  ReadParticipantList(stream, order);
  const KIV::uint32 start = stream.ReadUInt32();
  // Step, order and start time were read into locals, so a message refused here has changed
  // nothing.
  if (stream.HasFailed()) {
    ModeLog().Warning("race setup of %u bytes from %016llx does not hold its participants and start time: refused",
                      stream.GetByteLength(), ModeHex(sender));
    return false;
  }
  // A whole setup from the host counts as accepted even when there is no configuration to take it.
  if (m_pConfiguration == nullptr) return true;
  m_pConfiguration->SetParticipantOrder(order);
  if (!RunsStep(step)) {
    ModeLog().Info("race setup from %016llx names a step this machine does not run: leaving the session",
                   ModeHex(sender));
    // Only asks for the stop; the start time is still set and the message still counts as
    // accepted.
    if (ISessionMatchMakerAccess* matchMaker = m_pSession->GetMatchMaker()) matchMaker->RequestStop();
  }
  m_pConfiguration->SetStartTime(start);
  return true;
}

}  // namespace ONLINE

/*
 * Packs the session's common data into a message and applies a received one to the player choice
 * and to members of its own. WriteCommonData and ApplyCommonData are two halves of one untagged
 * format and must change together. A new track arrives in that message or through the
 * synchroniser, and both ways end in SetTrack. The player choice and race options are borrowed
 * pointers which must be set first, since the setters quietly do nothing without them.
 */
#include "gamedata/online/OLSessionInfo.h"

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include "gamedata/GameDataLog.h"
#include "gamedata/online/OLSessionData.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "net/BitStream.h"
#include "online/OnlineSessionAccess.h"

namespace GameData {

namespace {

// One static null id lets the getters return a reference even when there is no player choice to
// refer to.
const CObjectId& SessionInfoNullId() {
  static const CObjectId s_null;
  return s_null;
}

// The record of the hash through find (its key into out): true when the hash is the null id's (out
// the null id) or a record has it; false, out untouched, otherwise.
template <class Find>
bool ResolveSessionHash(KIV::uint32 hash, Find find, CObjectId& out) {
  // The null id has no record to find, so it is tested before the lookup; otherwise a cleared id
  // would look like an unknown one.
  if (hash == SessionInfoNullId().GetHash()) {
    out = CObjectId();
    return true;
  }
  const auto* record = find(hash);
  if (record == nullptr) return false;
  out = record->m_Key;
  return true;
}

}  // namespace

OLSessionInfo::OLSessionInfo() = default;

// Subscriber is destroyed before Synchronizer, in reverse order of declaration, so the link made
// in StartSynchronization is cut here while both still exist.
OLSessionInfo::~OLSessionInfo() { Subscriber.UnsubscribeAll(); }

void OLSessionInfo::StartSynchronization() {
  Subscriber.SetObserver(this);
  Synchronizer.Reset();
  Synchronizer.AddTrackObserver(&Subscriber);
}

void OLSessionInfo::SetTrack(const CObjectId& trackId) {
  if (PlayerChoice == nullptr) return;
  CObjectId weekendId;
  const int weekends = DB::GetWeekendCount();
  for (int i = 0; i < weekends; ++i) {
    const DB::Weekend* weekend = DB::GetWeekendAt(static_cast<KIV::uint32>(i));
    if (weekend != nullptr && DB::GetWeekendTrackId(weekend->m_Key) == trackId) weekendId = weekend->m_Key;
  }
  // Both ids are written even when no weekend uses the track: the weekend is then null while the
  // track is set.
  PlayerChoice->SetWeekendId(weekendId);
  PlayerChoice->TrackId = trackId;
}

void OLSessionInfo::SetCategoryId(const CObjectId& categoryId) {
  if (PlayerChoice != nullptr) PlayerChoice->SetCategoryId(categoryId);
}

void OLSessionInfo::SetSessionId(const CObjectId& sessionId) {
  if (PlayerChoice != nullptr) PlayerChoice->CurrentWeekendSessionId = sessionId;
}

void OLSessionInfo::SetLapsCount(KIV::int32 laps) {
  if (m_pRaceOptions == nullptr) return;
  // The count comes with the match (a match without one reads as all ones): a race must have laps.
  if (laps < 1 || laps > kMaxLaps) {
    // All ones read as a signed count are -1 and end up here, as do 0 and 100; 1 and 99 pass.
    GameDataLog().Warning("online session: the match's race length of %d laps is refused; the race options keep %d",
                          static_cast<int>(laps), static_cast<int>(m_pRaceOptions->GetLapsCount()));
    return;
  }
  m_pRaceOptions->SetLapsCount(laps);
}

void OLSessionInfo::SetCollisionsEnabled(bool enabled) {
  if (m_pRaceOptions != nullptr) m_pRaceOptions->CollisionsEnabled = enabled;
}

void OLSessionInfo::SetAiDifficulty(const CObjectId& difficultyId) {
  if (m_pRaceOptions == nullptr) return;
  if (const DB::AiDifficulty* record = DB::FindAiDifficulty(difficultyId)) m_pRaceOptions->SetAiDifficulty(record->m_Value);
}

void OLSessionInfo::PublishTrack() {
  if (PlayerChoice == nullptr || !ONLINE::IsLocalMachineHost()) return;
  Synchronizer.SetTrack(PlayerChoice->TrackId);
}

void OLSessionInfo::WriteCommonData(NET::BitStream& stream, const ONLINE::OLCommonRaceSessionData& sessionData,
                                    bool championship) const {
  // Nothing in the stream marks the fields, so both sides must pass the same championship flag: 17
  // bytes precede the session data without it, 19 with it.
  stream.WriteUInt32(GameModeId.GetHash());
  stream.WriteUInt32(GetCategoryId().GetHash());
  stream.WriteUInt32(TrackSelectionPolicyId.GetHash());
  stream.WriteUInt8(MaxPlayers);
  stream.WriteUInt32(GetTrackId().GetHash());
  if (championship) {
    // The counters are 32-bit members but travel as one byte each, so they must stay within 0 to
    // 255.
    stream.WriteUInt8(static_cast<KIV::uint8>(CurrentRace));
    stream.WriteUInt8(static_cast<KIV::uint8>(RaceCount));
  }
  sessionData.Serialize(stream);
}

bool OLSessionInfo::ApplyCommonData(const NET::BitStream& stream, ONLINE::OLCommonRaceSessionData& sessionData,
                                    bool championship) {
  const KIV::uint32 gameMode = stream.ReadUInt32();
  const KIV::uint32 category = stream.ReadUInt32();
  const KIV::uint32 policy = stream.ReadUInt32();
  const KIV::uint8 maxPlayers = stream.ReadUInt8();
  const KIV::uint32 track = stream.ReadUInt32();
  KIV::uint8 currentRace = 0;
  KIV::uint8 raceCount = 0;
  if (championship) {
    currentRace = stream.ReadUInt8();
    raceCount = stream.ReadUInt8();
  }
  // The step is read here rather than through sessionData, which would change the record before
  // the whole message is known to be complete.
  const KIV::uint8 step = stream.ReadUInt8();
  if (stream.HasFailed()) return false;

  ResolveSessionHash(gameMode, &DB::FindGameModeByNumber, GameModeId);
  CObjectId categoryId;
  // A category hash of the null id also resolves, and so clears the category; only an unknown hash
  // skips the call.
  if (PlayerChoice != nullptr && ResolveSessionHash(category, &DB::FindCategoryByNumber, categoryId)) {
    PlayerChoice->SetCategoryId(categoryId);
  }
  ResolveSessionHash(policy, &DB::FindOLStageSelectionPolicyByNumber, TrackSelectionPolicyId);
  MaxPlayers = maxPlayers;
  CObjectId trackId;
  if (ResolveSessionHash(track, &DB::FindTrackByNumber, trackId)) SetTrack(trackId);
  if (championship) {
    CurrentRace = currentRace;
    RaceCount = raceCount;
  }
  // This is a plain store that does not go through ProposeChange, so telling an observer is left
  // to the caller.
  sessionData.SessionStep = step;
  return true;
}

const CObjectId& OLSessionInfo::GetCategoryId() const {
  return PlayerChoice != nullptr ? PlayerChoice->CategoryId : SessionInfoNullId();
}
const CObjectId& OLSessionInfo::GetTrackId() const {
  return PlayerChoice != nullptr ? PlayerChoice->TrackId : SessionInfoNullId();
}
const CObjectId& OLSessionInfo::GetCurrentWeekendSessionId() const {
  return PlayerChoice != nullptr ? PlayerChoice->CurrentWeekendSessionId : SessionInfoNullId();
}

}  // namespace GameData

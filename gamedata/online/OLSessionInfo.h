#pragma once
// GameData::OLSessionInfo: the session information of an online race configuration: the receiving
// end of the session's common data (game mode, category, stage-selection policy, maximum players,
// track and, for a championship, its race counters), written into the configuration's player
// choice; it follows the session's track through the session-data synchroniser.
//
// The common data on the wire: the game mode, category and stage-selection policy as 32-bit hashes,
// the maximum players (8 bits), the track (32-bit hash), for a championship the current race and
// the race count (8 bits each), then the session data (one byte). A hash equal to that of the null
// id stands for the null id.
#include "gamedata/online/SessionCommonDataObserver.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/Types.h"
#include "online/sync/SessionDataSynchronizer.h"

namespace NET {
class BitStream;
}
namespace ONLINE {
class OLCommonRaceSessionData;
}

namespace GameData {

class OLPlayerChoice;
class ParticipantsList;
class RaceOptions;

class OLSessionInfo : public ISessionCommonDataObserver {
 public:
  OLSessionInfo();
  OLSessionInfo(const OLSessionInfo&) = delete;
  OLSessionInfo& operator=(const OLSessionInfo&) = delete;
  ~OLSessionInfo() override;

  void OnSessionTrackChanged(const CObjectId& trackId) override { SetTrack(trackId); }
  // Subscribes this object to a freshly reset synchroniser.
  virtual void StartSynchronization();

  // The weekend of the track (the last in database order that uses it, or the null id), then the
  // track itself. Nothing without a player choice.
  void SetTrack(const CObjectId& trackId);
  // The host hands the player choice's track to the synchroniser; elsewhere nothing is sent.
  void PublishTrack();

  // The host's common data, followed by the session data.
  void WriteCommonData(NET::BitStream& stream, const ONLINE::OLCommonRaceSessionData& sessionData,
                       bool championship) const;
  // A peer's side: reads the whole message first; a stream that runs out applies nothing and gives
  // false. Hashes that no record of their table has leave their member unchanged. The session data
  // goes into sessionData for the mode's observers.
  bool ApplyCommonData(const NET::BitStream& stream, ONLINE::OLCommonRaceSessionData& sessionData, bool championship);

  // The player choice's ids; the null id without a player choice.
  const CObjectId& GetCategoryId() const;
  const CObjectId& GetTrackId() const;
  const CObjectId& GetCurrentWeekendSessionId() const;
  KIV::int32 GetRaceCount() const { return RaceCount; }
  void SetRaceCount(KIV::int32 count) { RaceCount = count; }
  KIV::int32 GetCurrentRace() const { return CurrentRace; }
  void SetCurrentRace(KIV::int32 race) { CurrentRace = race; }
  KIV::uint8 GetMaxPlayers() const { return MaxPlayers; }
  void SetMaxPlayers(KIV::uint8 count) { MaxPlayers = count; }
  bool IsQualifyingEnabled() const { return QualifyingEnabled; }
  void SetQualifyingEnabled(bool enabled) { QualifyingEnabled = enabled; }
  bool IsAiEnabled() const { return AiEnabled; }
  void SetAiEnabled(bool enabled) { AiEnabled = enabled; }

  // The match's settings go to the records they belong to; each does nothing without its record.
  void SetCategoryId(const CObjectId& categoryId);
  void SetSessionId(const CObjectId& sessionId);
  // The most laps an online race may have.
  static constexpr KIV::int32 kMaxLaps = 99;
  // Laps forced to the count; a count outside 1 to kMaxLaps is refused with a warning.
  void SetLapsCount(KIV::int32 laps);
  void SetCollisionsEnabled(bool enabled);
  // The difficulty's value; an id the database lacks changes nothing.
  void SetAiDifficulty(const CObjectId& difficultyId);
  QRSessionDataSynchronizer& GetSynchronizer() { return Synchronizer; }

  OLPlayerChoice* PlayerChoice = nullptr;
  RaceOptions* m_pRaceOptions = nullptr;
  ParticipantsList* Participants = nullptr;
  CObjectId GameModeId;
  CObjectId m_ReservedIds[3];
  CObjectId TrackSelectionPolicyId;
  CObjectId m_ReservedId;
  CObjectId SimulationLevelId;
  KIV::uint8 MaxPlayers = 0;
  KIV::uint32 m_ReservedWords[2] = {};
  KIV::int32 RaceCount = 0;
  KIV::int32 CurrentRace = 0;
  KIV::uint8 m_ReservedBytes[3] = {};
  bool QualifyingEnabled = false;
  bool AiEnabled = false;
  QRSessionDataSynchronizer Synchronizer;
  SubscriberHelper<ISessionCommonDataObserver> Subscriber;
};

}  // namespace GameData

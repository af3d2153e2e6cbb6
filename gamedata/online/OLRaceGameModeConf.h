#pragma once
// GameData::OLRaceGameModeConf: what the online race modes (championship, quick race, sprint
// season) share: the race options, options and weather handed to their event trees, the online
// participant add-ons, the list of players who left (sent by the host, read by the peers), and the
// running tests on the attached event tree.
#include "gamedata/online/OLGameModeConf.h"
#include "gamedata/options/WeatherConditions.h"
#include "net/ConnectionRef.h"

namespace NET {
class BitStream;
class SerializableInterface;
}  // namespace NET

namespace GameData {

class EventContainer;
class EventPool;
class EventResult;
class OLSessionInfo;
class Options;
class RaceOptions;

// One entry of a participant-flag list: the participant's key and whether it is an AI rider.
struct ParticipantFlagEntry {
  KIV::uint64 m_Key = 0;
  KIV::uint8 m_Flag = 0;
};

class OLRaceGameModeConf : public OLGameModeConf {
 public:
  // Attaches the online player-data and participant-information add-ons.
  OLRaceGameModeConf();
  // Every player's options leave the online mode.
  ~OLRaceGameModeConf() override;

  // The session information starts following the session.
  void Activate() override;
  void SpareHook() override {}

  virtual RaceOptions* GetRaceOptions() = 0;
  // The root container of the mode's event tree; null when none is attached.
  virtual EventContainer* GetEventContainer() = 0;
  virtual OLSessionInfo* GetSessionInfo() = 0;

  // Removes every participant whose player has left.
  void RemoveLeftParticipants();
  // The participants whose player has left, in list order: their count (16 raw bits), then each
  // one's player record in the brief form.
  void WriteParticipants(NET::BitStream& stream) const;
  // The host's list of players who left: a participant marked as left (human, not local) for each
  // key the list does not hold yet (the empty participant's key makes none), sharing the record between its two add-ons. A count that the
  // stream cannot hold, or a record that runs out, fails the read (false) before anything more is
  // made.
  bool ReadPlayerDataList(const NET::BitStream& stream);
  // Clears result, then one entry per id of the list, in order: the participant's key and whether
  // it has the AI flag (false for an id without participant).
  void CollectParticipantFlags(const KIV::CGrowableArray<ParticipantId>& ids,
                               KIV::CGrowableArray<ParticipantFlagEntry>& result) const;

  bool IsQuickRaceRunning();
  bool IsUniqueQualifyingRunning();
  bool IsUniqueQualifyingCompleted();
  bool IsWeekendRunning();

  RaceOptions* m_pRaceOptions = nullptr;  // borrowed
  Options* m_pOptions = nullptr;          // borrowed
  WeatherConditions m_oWeatherConditions;

 protected:
  // The single-weekend root of the quick race and sprint season. Binding resets the root and hands
  // it this configuration's records; nothing without a root (the session info still gets the race
  // options).
  void BindWeekendRoot(EventContainer* root, EventPool& pool, EventResult& results, OLPlayerChoice& choice);
  // A root whose weekend has ended goes back to the pool; without a root a weekend is taken and
  // bound, then the root advances to its next event. False when the pool has no weekend.
  bool AdvanceWeekendRoot(EventContainer*& root, EventPool& pool, EventResult& results, OLPlayerChoice& choice);
  // The destructors' step: the root reset and detached, the pool emptied.
  static void ReleaseWeekendRoot(EventContainer*& root, EventPool& pool);

 private:
  NET::TConnectionRef<NET::SerializableInterface> m_SharedReference;
};

}  // namespace GameData

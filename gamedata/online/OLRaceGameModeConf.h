#pragma once
// GameData::OLRaceGameModeConf: what the online race modes (championship, quick race, sprint
// season) share: the race options, options and weather handed to their event trees, the online
// participant add-ons, the list of players who left (sent by the host, read by the peers), and the
// running tests on the attached event tree.
#include "gamedata/online/OLGameModeConf.h"
#include "gamedata/options/WeatherConditions.h"
#include "net/ConnectionRef.h"

namespace DB {
class IRoster;
}
namespace NET {
class BitStream;
class SerializableInterface;
}  // namespace NET
namespace ZEPHStats {
struct OnlineStats;
}

namespace GameData {

class EventContainer;
class EventPool;
class OL_ParticipantSorterFunc;
class EventResult;
class OLSessionInfo;
class Options;
class Participant;
class QuickRaceItemResults;
class RaceOptions;
class UniqueQualifyingItemResults;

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
  // The next event of the mode's tree becomes the current race event (the lobby starts each event
  // with it; EndEvent closes it on the way back from the race).
  virtual void PrepareNextEvent() {}
  // The local player's best lap of the race that finished last, in seconds; false when the mode
  // keeps none or he set none.
  virtual bool GetLocalBestTime(float& seconds) const {
    (void)seconds;
    return false;
  }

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

  // The most riders an online session races, and the most roster entries its AI fill looks at.
  static constexpr int kMaxRiders = 12;

  // Every set-up's first step: the qualifying flag into the session info, and the online weekend's
  // session set ("SESSION_SET_ONLINE_QUALIFY_AND_RACE" or "SESSION_SET_ONLINE_RACE") into the race
  // options.
  void ApplySessionKind(bool qualifying);
  // The ids of the next session's riders, ordered for the start (host); players first by default.
  virtual void SortStartingGrid(KIV::CGrowableArray<ParticipantId>& ids);
  // AI riders of the mode's roster join the session (nothing while the session info's AI is off);
  // a configuration without a roster adds none.
  virtual void FillWithAIRiders() {}
  // The roster's first kMaxRiders fixed entries (the riders an offline weekend of the roster races)
  // become AI riders: flags AI and not local, a player record named "OL_AI_NAME" after the rider's
  // surname and never sent by name; those already held stay. AI riders of an earlier set-up that
  // these entries do not name leave first, all of them when the session has no AI, so that a new
  // category or difficulty never races the old field.
  void FillWithAIRidersFrom(const DB::IRoster* roster);

  // The orders the online grids and AI priorities share: each answers whether a goes before b (a
  // strict order for a sort); keys compare as unsigned 64-bit numbers.
  // Players before AI riders, players by key; two AI riders are equivalent.
  static bool PlayersFirst(const Participant& a, const Participant& b);
  // PlayersFirst over ids of the list; false when either has no participant.
  static bool PlayersFirstGrid(const ParticipantsList* list, const ParticipantId& a, const ParticipantId& b);
  // Riders with a qualifying record first, those among them with a valid time (above 0) first, the
  // quickest first, equal times by key; the rest players first.
  static bool QualifyingTimeGrid(const ParticipantsList* list, const EventResult* qualifying, const ParticipantId& a,
                                 const ParticipantId& b);
  // Riders with a championship record first, the fewest points first, equal points by the larger key;
  // the rest players first.
  static bool InverseChampionshipGrid(const ParticipantsList* list, const EventResult* championship,
                                      const ParticipantId& a, const ParticipantId& b);
  enum class Priority { kBefore, kAfter, kEquivalent, kUndecided };
  // The championship standings of the tree's "ChampionshipContainer": a record before none, then
  // fewer (or more) points first; undecided without standings, records or a difference.
  static Priority CompareChampionshipPriority(EventContainer* root, const Participant& a, const Participant& b,
                                              bool fewerPointsFirst);
  // A qualifying record before none, then a valid time before none, the quickest first; two records
  // without a valid time are equivalent; undecided without records or with equal times.
  static Priority CompareQualifyingPriority(const EventResult* qualifying, const Participant& a, const Participant& b);
  // The roster's order of the riders of the players' records ("Official_Championship" of the
  // choice's category; a rider the roster lacks counts as its first); equivalent without a choice,
  // roster or record.
  static bool RosterOrder(const OLPlayerChoice* choice, const Participant& a, const Participant& b);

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
  // Hands the pool's race and qualifying containers the comparators that choose which AI riders
  // race and qualify; the containers keep them through the pool's resets.
  static void InstallAIPrioritySorters(EventPool& pool, OL_ParticipantSorterFunc* race,
                                       OL_ParticipantSorterFunc* qualifying);

  // The statistics steps of a finished online race (the quick race's and championship's). stats is
  // the player's online counters, null without a statistics container; every counter stops at its cap.
  // The local player's race record of the session's result into localItem (reset without one); a
  // race with no record or no valid best lap of his counts in "BestLaps".
  void TakeLocalRaceRecord(const EventResult* race, QuickRaceItemResults& localItem, ZEPHStats::OnlineStats* stats) const;
  // The local player's qualifying record into localItem (reset without one); his pole counts in
  // "PolePositions".
  void TakeLocalQualifyingRecord(const EventResult& qualifying, UniqueQualifyingItemResults& localItem,
                                 ZEPHStats::OnlineStats* stats) const;
  // A grand prix (weekend) completed: his win of the weekend counts in "RaceVictories", the race in
  // "EndedRaces", the players still in the session whom ranking places after him in
  // "DefeatedPlayers"; then "Online/GranPrixComplete" is raised.
  void RecordGrandPrixEnd(const EventResult* weekend, const EventResult& ranking, ZEPHStats::OnlineStats* stats) const;
  // The championship completed: his title counts in "ChampVictories", the championship in
  // "EndedChamp"; then "Online/ChampionshipComplete" is raised.
  void RecordChampionshipEnd(const EventResult& standings, ZEPHStats::OnlineStats* stats) const;
  // Whether the local player heads the result.
  bool IsLocalFirst(const EventResult* result) const;

 private:
  NET::TConnectionRef<NET::SerializableInterface> m_SharedReference;
};

}  // namespace GameData

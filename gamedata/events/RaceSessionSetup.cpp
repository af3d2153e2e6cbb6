/*
 * Sets up a race session when it starts: default race settings for the session kind, then the
 * player's choices, then who races. Racers come from the roster-checked SelectRaceParticipants or
 * from PickOnlineRacers, and both paths write to the race event's racing vehicles and session
 * participants. The defaults have to be applied before FillSessionSettings and ApplySprintGap,
 * because they write some of the same fields and would wipe those values. A missing participants
 * list, player choice or generator makes the step that needs it return without writing.
 */
#include "gamedata/events/RaceSessionSetup.h"

#include <algorithm>
#include <utility>

#include "db/DBLookups.h"
#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/RaceLimits.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/events/RaceElementSettings.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamelib/race/RaceSettings.h"
#include "gclib/ZL_GameFileMng.h"

namespace GameData {

namespace {

// Participant flag bits the online selection reads.
constexpr KIV::uint8 kSetupOnlinePlayerBit = 0x01;
constexpr KIV::uint8 kSetupAIRiderBit = 0x02;

bool IsFirstOrSecondLocalPlayer(const ParticipantId& id) {
  const int player = GetPlayerIndex(id.GetId());
  return player == 0 || player == 1;
}

// Moves ids[index] one place forward; a local player in the place it takes moves forward first.
void MoveLocalPlayerForward(KIV::CGrowableArray<ParticipantId>& ids, int index) {
  // Walk back over the run of local players in front of it, then rotate each one place forward,
  // front-most first: the same as moving each forward in turn.
  int front = index;
  while (front > 0 && IsFirstOrSecondLocalPlayer(ids[front - 1])) --front;
  if (front == 0) return;  // nobody in front to pass
  // With A, P1, P0 and index 2, front is 1: the first swap gives P1, A, P0 and the second P1, P0,
  // A. The rider in front drops behind the whole run, and the local players keep their order among
  // themselves.
  for (int i = front; i <= index; ++i) std::swap(ids[i - 1], ids[i]);
}

// Both lists are needed: the timed-session simulation walks the racing vehicles but looks up the
// rider among the session participants, and skips a vehicle without an entry there.
void TakeRacer(RaceEvent& raceEvent, const Participant& participant) {
  raceEvent.AddRacingVehicle(participant.GetId());
  raceEvent.AddSessionParticipant(participant.GetId());
}

}  // namespace

const CObjectId& QuickRaceSessionMode() {
  static const CObjectId s_id("Quickrace");
  return s_id;
}

// The settings may still hold the last session's values, so difficulty and damage are written here
// even though FillSessionSettings replaces most of them later. Track, category and rewinds are not
// touched.
void ApplySessionDefaults(CAbsRaceSettings& settings, SessionKind kind) {
  settings.Weather = GameDataIds::kSunny;
  settings.WetCondition = false;
  settings.DamageMultiplier = 1.0f;
  settings.GraphicalDamageMultiplier = 1.0f;
  settings.DamageImpulseMultiplier = 1.0f;
  settings.m_pGameConfig = CZL_GameFileMng::HasInstance() ? CZL_GameFileMng::GetInstance()->GetGameConfig() : nullptr;
  settings.Ghost = false;
  settings.MaxRaceTime = -1.0f;
  settings.DifficultyLevel = 0;

  const bool quickRace = kind == SessionKind::kQuickRace || kind == SessionKind::kOnlineQuickRace;
  settings.LapSync = false;
  settings.ChallengeSettings = nullptr;
  settings.TrajectoryHelp = false;
  settings.EnglishUnits = true;
  if (quickRace) {
    settings.GameMode = QuickRaceSessionMode();
    settings.StartType = ETLight;
    settings.RaceType = EQuickRace;
  } else {
    // Free practice takes the qualification mode here as well, but fails both tests for the race
    // type below. It ends up with the mode Qualification, a box start and the type EQuickRace.
    settings.GameMode = CObjectId(kind == SessionKind::kTimeAttack ? "TimeAttack" : "Qualification");
    settings.StartType = EBox;
    settings.RaceType = kind == SessionKind::kTimeAttack                                           ? ETimeAttack
                        : kind == SessionKind::kQualifying || kind == SessionKind::kOnlineQualifying ? EQualifications
                                                                                                     : EQuickRace;
  }
  // Comes after the common branch because it replaces part of it: an online quick race gets a new
  // mode and race type but keeps the ETLight start set above. The other kinds leave
  // AllowVehicleCollision as it was.
  if (kind == SessionKind::kOnlineQuickRace) {
    settings.GameMode = CObjectId("OnlineQuickrace");
    settings.RaceType = EOnlineQuickRace;
    settings.AllowVehicleCollision = false;
  } else if (kind == SessionKind::kOnlineQualifying) {
    settings.GameMode = CObjectId("OnlineQualification");
    settings.RaceType = EOnlineQualification;
  }
  // The online sessions end this long after the winner (the online timers; unchanged before the
  // database has loaded them).
  const DB::OnlineConfig* online = DB::GetOnlineConfig();
  if (online != nullptr && (kind == SessionKind::kOnlineQuickRace || kind == SessionKind::kOnlineQualifying)) {
    settings.MaxRaceExtraTime = online->GetTimers().MaxGapTimer;
  }
}

// Has to follow ApplySessionDefaults, which writes the same field from another timer for the
// online kinds. Without an online configuration the value stays as it was.
void ApplySprintGap(CAbsRaceSettings& settings) {
  if (const DB::OnlineConfig* online = DB::GetOnlineConfig()) {
    settings.MaxRaceExtraTime = online->GetTimers().MaxSSGapTimer;
  }
}

void KeepLocalPlayersInRace(KIV::CGrowableArray<ParticipantId>& ids) {
  const int places = GetRaceMemberSlotCount();
  if (places <= 0 || ids.Count() <= places) return;
  // Going from the back, a local player moved from i to i - 1 is met again in the next step, and
  // so travels on until it stands at places - 1. With 3 places, A B C D P0 becomes A B C P0 D and
  // then A B P0 C D.
  for (int i = ids.Count() - 1; i >= places; --i) {
    if (IsFirstOrSecondLocalPlayer(ids[i])) MoveLocalPlayerForward(ids, i);
  }
}

void SelectRaceParticipant(RaceEvent& raceEvent, const Participant* participant, bool checkRoster,
                           const CObjectId& rosterId) {
  if (participant == nullptr) return;
  const ParticipantId& id = participant->GetId();
  if (const auto* info = participant->FindAddOn<VehicleInfoAddOn>()) {
    const bool mayRace =
        IsFirstOrSecondLocalPlayer(id) || !checkRoster || DB::IsPilotEnabledInRoster(info->GetRiderId(), rosterId);
    // A rider the roster refuses uses up no racing place, so a later one can have it: with 2
    // places and A refused, the list A B C races B and C.
    if (!mayRace) {
      raceEvent.AddSessionParticipant(id);
      return;
    }
  }
  if (raceEvent.GetData().RacingVehicles.Count() < GetRaceMemberSlotCount()) raceEvent.AddRacingVehicle(id);
  raceEvent.AddSessionParticipant(id);
}

void SelectRaceParticipants(RaceEvent& raceEvent, const ParticipantsList* list,
                            const EventContainer::EventParticipants* participants, bool checkRoster,
                            const CObjectId& rosterId) {
  if (list == nullptr) return;
  KIV::CGrowableArray<ParticipantId> ids;
  if (participants != nullptr) {
    for (KIV::uint32 i = 0; i < participants->Size; ++i) {
      const ParticipantId& id = participants->GetAt(i);
      // Unknown ids are dropped before KeepLocalPlayersInRace counts positions; otherwise they
      // would fill racing places that nobody takes.
      if (list->FindParticipant(id) != nullptr) ids.PushBack(id);
    }
  } else {
    for (int i = 0; i < list->GetUsed(); ++i) {
      if (const Participant* p = list->GetParticipant(i)) ids.PushBack(p->GetId());
    }
  }
  KeepLocalPlayersInRace(ids);
  for (const ParticipantId& id : ids) SelectRaceParticipant(raceEvent, list->FindParticipant(id), checkRoster, rosterId);
  ids.Free();
}

// Both passes share one count: with 9 online players present, at most 3 AI riders are added, and
// with 12 the second pass is not reached. Sorting works on gathered pointers, so the participants
// list keeps its own order.
void PickOnlineRacers(RaceEvent& raceEvent, const OL_ParticipantSorterFunc* sorter) {
  const ParticipantsList* list = raceEvent.GetData().AllParticipantsList;
  if (list == nullptr) return;
  int taken = 0;
  for (int i = 0; i < list->GetUsed() && taken < kOnlineRacers; ++i) {
    const Participant* p = list->GetParticipant(i);
    if (p == nullptr || !p->HasAllFlagBits(kSetupOnlinePlayerBit)) continue;
    const auto* info = p->FindAddOn<BaseParticipantInfoAddOn>();
    if (info != nullptr && info->HasLeft != 0) continue;
    TakeRacer(raceEvent, *p);
    ++taken;
  }
  if (taken >= kOnlineRacers) return;
  KIV::CGrowableArray<const Participant*> riders;
  for (int i = 0; i < list->GetUsed(); ++i) {
    const Participant* p = list->GetParticipant(i);
    if (p != nullptr && p->HasAllFlagBits(kSetupAIRiderBit)) riders.PushBack(p);
  }
  if (sorter != nullptr && riders.Count() > 1) {
    // A merge sort: a comparator that is not a strict weak order gives some order, never a read
    // outside the list.
    std::stable_sort(riders.begin(), riders.end(),
                     [sorter](const Participant* a, const Participant* b) { return (*sorter)(a, b); });
  }
  for (int i = 0; i < riders.Count() && taken < kOnlineRacers; ++i, ++taken) TakeRacer(raceEvent, *riders[i]);
  riders.Free();
}

void FillSessionSettings(SessionFill fill, CAbsRaceSettings& settings, RaceElementSettings& elements,
                         const RaceEventData& data, const WeatherConditions* weather, bool settingsLocked) {
  const PlayerChoice* choice = data.m_pPlayerChoice;
  const RaceOptions* raceOptions = data.m_pRaceOptions;
  const Options* options = data.m_pOptions;
  // Tested before the first write, so with a source missing the settings keep all they held.
  if (choice == nullptr || raceOptions == nullptr || options == nullptr) return;
  settings.Track = choice->TrackId;
  settings.Category = choice->CategoryId;
  settings.DifficultyLevel = raceOptions->AiDifficulty;
  settings.NumRewind = options->GetRewindsCount(0, true);
  const DB::BikeDamagePreset* damage = DB::FindBikeDamagePreset(raceOptions->BikeDamage);
  // An unknown damage preset gives 0 for both multipliers, not the 1.0 of the session defaults.
  settings.DamageImpulseMultiplier = damage != nullptr ? damage->m_ImpulseMultiplier : 0.0f;
  settings.GraphicalDamageMultiplier = damage != nullptr ? damage->m_GraphicsMultiplier : 0.0f;
  switch (fill) {
    case SessionFill::kQuickRace:
      settings.SplitScreenPlayers = choice->NumPlayers;
      if (choice->NumPlayers >= 2) settings.NumRewind = 0;
      // The lock holds back the race elements alone; the values above are already written. The
      // builder takes the racing vehicles as they stand now, so racers have to be picked before
      // this call.
      if (!settingsLocked) {
        elements.BuildRaceSettings(&settings, choice, raceOptions, options, data.RacingVehicles, weather);
      }
      break;
    case SessionFill::kFreePractice:
      elements.BuildQualifyingSettings(&settings, choice, options, weather);
      break;
    case SessionFill::kQualifying:
      settings.AllowVehicleCollision = raceOptions->CollisionsEnabled;
      elements.BuildQualifyingSettings(&settings, choice, options, weather);
      break;
    case SessionFill::kTimeAttack:
      elements.BuildTimeAttackSettings(&settings, choice, options, weather);
      break;
  }
}

// The generator is one shared instance, so this has to run for a session before laps are drawn
// from it.
void ConfigureOpponents(const RaceEventData& data, KIV::int32 timeMode) {
  const PlayerChoice* choice = data.m_pPlayerChoice;
  const RaceOptions* raceOptions = data.m_pRaceOptions;
  if (choice == nullptr || raceOptions == nullptr) return;
  Opponents* generator = Opponents::GetInstance();
  if (generator == nullptr) return;
  Opponents::Configuration configuration;
  configuration.seed = data.RandomSeed;
  configuration.timeMode = timeMode;
  configuration.trackId = choice->TrackId;
  configuration.categoryId = choice->CategoryId;
  configuration.weatherId = DB::GetWeatherConditionLinkedId(choice->CurrentWeather);
  configuration.difficulty = raceOptions->AiDifficulty;
  generator->Configure(configuration);
}

}  // namespace GameData

/*
 * Prepares the vehicles, results and settings of a race session and carries results between the
 * running race and the stored record. Participants are added first; without a participants list
 * the racing ones must precede the session ones, because the rider is then read from the
 * configuration. Prepare builds what depends on those lists: simulated vehicles, flag records and
 * the order of the results. FillRaceSettings then lends the configurations to the race with copies
 * of the flag records, so it belongs after Prepare. Configurations held in the lists leave through
 * one release path, which deletes or parks them according to OwnsVehicles.
 */
#include "gamedata/events/RaceEvent.h"

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/events/RaceEventBehaviour.h"
#include "gamedata/events/VehicleConfigurations.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/profile/DynamicPreset.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "genericlib/MemoryHelpers.h"
#include "vehicle/VehicleCfg.h"

namespace GameData {

namespace {

// The tyre compounds a set-up's "FrontTyres" and "RearTyres" values number.
const CObjectId kTyreCompounds[] = {CObjectId("SoftSlick"), CObjectId("HardSlick"), CObjectId("Wet")};
// The count follows the array, so a compound added at the end widens the range check in
// TakeSetupTyres by itself. One inserted earlier would shift the numbers that set-ups refer to.
constexpr int kTyreCompoundCount = static_cast<int>(sizeof(kTyreCompounds) / sizeof(kTyreCompounds[0]));

const CObjectId kRealismGroup("Realism");
const CObjectId kAIPreset("AI");

// The set-up's values for the player, or for an AI rider (its AI value unless that is -1).
void ApplyIdealSetup(BoxSettings* box, const DB::IIdealSettings& setup, bool ai) {
  // A vehicle without box settings is left as it is, which is why FillRaceSettings tries to create
  // them before it applies a set-up.
  if (box == nullptr) return;
  for (KIV::uint32 i = 0; i < setup.GetCount(); ++i) {
    const DB::IIdealSettingPair* pair = setup.GetAt(i);
    if (pair == nullptr) continue;
    // With a value of 4 and an AI value of 7, an AI rider gets 7 and a player 4; with an AI value
    // of -1 both get 4.
    const KIV::int32 value = ai && pair->GetAIValue() != -1 ? pair->GetAIValue() : pair->GetValue();
    box->SetValue(pair->GetId(), value);
  }
}

// Both numbers start at -1, so one that is not read fails the range check and the configuration
// keeps the tyre it has. Front 2 and rear 3, for instance, fit "Wet" in front and leave the rear
// alone.
void TakeSetupTyres(CVehicleCfg& config, const DB::IIdealSettings& setup) {
  KIV::int32 front = -1;
  KIV::int32 rear = -1;
  ReadFrontAndRearTyres(&setup, front, rear);
  if (front >= 0 && front < kTyreCompoundCount) config.SetFrontTyre(kTyreCompounds[front]);
  if (rear >= 0 && rear < kTyreCompoundCount) config.SetRearTyre(kTyreCompounds[rear]);
}

void SetRealism(BoxSettings* realism, const CObjectId& name, KIV::int32 value) {
  if (realism != nullptr) realism->SetValue(name, value);
}

// The player's riding helps, with the forced values of the simulation level.
void ApplyRidingHelps(BoxSettings* realism, const Options* options, int player) {
  if (realism == nullptr || options == nullptr) return;
  // The preset goes in first so that the individual values below land on top of it; applied last,
  // it could undo them.
  realism->ApplyPreset(options->GetSimulationLevelId(player));
  SetRealism(realism, GameDataIds::kAutomaticTransmission, options->GetAutoTransmission(player, true) ? 1 : 0);
  SetRealism(realism, GameDataIds::kJoinedBrakes, options->GetJointBrakes(player, true) ? 1 : 0);
  // Unlike the switches around it, this help is passed on as the number it has, not reduced to 0
  // or 1.
  SetRealism(realism, GameDataIds::kAutobrake, options->GetAutoBrake(player, true));
  SetRealism(realism, GameDataIds::kAutoRider, options->GetAutoRiderWeight(player, true) ? 1 : 0);
  SetRealism(realism, GameDataIds::kSteeringAssistance, options->GetSteeringHelp(player, true) ? 1 : 0);
  SetRealism(realism, GameDataIds::kSixAxisEnabled, options->GetPlayerFlag(player) ? 1 : 0);
  SetRealism(realism, GameDataIds::kSixAxisSensibility, options->GetPlayerValueA(player));
  SetRealism(realism, GameDataIds::kMoveSensibility, options->GetPlayerValueB(player));
}

// 1 / percentage, clamped to the setting's positions before it becomes an integer: a tiny percentage
// gives the highest position instead of an out-of-range conversion.
KIV::int32 DistanceFactorOf(float percentage, const BoxSettings::Setting& setting) {
  const KIV::int32 positions = setting.GetProperties() != nullptr ? setting.GetProperties()->numValues : 0;
  const double factor = 1.0 / static_cast<double>(percentage);
  if (positions <= 0) return 0;
  // With 10 positions, a percentage of 0.25 gives 4, 0.4 gives 2.5 and is cut to 2, and 0.01 gives
  // about 100 and is limited to 10.
  if (!(factor < static_cast<double>(positions))) return positions;
  return static_cast<KIV::int32>(factor);
}

// Tyre wear and race length are set for human riders only; technical problems and team reliability
// reach the AI riders too.
void ApplyRaceOptions(CVehicleCfg& config, const RaceOptions* raceOptions, bool player, bool splitScreen) {
  BoxSettings* realism = config.m_pPhysicsRealismSettings;
  if (realism == nullptr || raceOptions == nullptr) return;
  if (player) SetRealism(realism, GameDataIds::kTyreDecay, raceOptions->TyreWear ? 1 : 0);
  // The test above zero also keeps DistanceFactorOf from dividing by zero; otherwise the distance
  // setting stays untouched.
  if (player && raceOptions->RaceLengthPercentage > 0.0f) {
    if (BoxSettings::Setting* distance = realism->FindSetting(GameDataIds::kDistanceFactor)) {
      distance->SetValue(DistanceFactorOf(raceOptions->RaceLengthPercentage, *distance));
    }
  }
  // A preset with both switches set gives AI riders 1 and the player 0; in split screen everybody
  // gets 0. Without a matching preset the setting keeps its value.
  if (const DB::SwitchPreset* problem = DB::FindTechnicalProblemPreset(raceOptions->TechProblem)) {
    // The record's second switch keeps technical problems to the AI riders.
    const bool enabled = problem->m_Enabled && !(problem->m_Second && player) && !splitScreen;
    SetRealism(realism, GameDataIds::kTechnicalProblem, enabled ? 1 : 0);
  }
  if (const DB::Team* team = DB::FindTeam(config.Team)) SetRealism(realism, GameDataIds::kTeamReliability, team->m_Reliability);
}

bool ContainsParticipant(const KIV::CGrowableArray<ParticipantId>& ids, const ParticipantId& id) {
  for (const ParticipantId& entry : ids) {
    if (entry == id) return true;
  }
  return false;
}

}  // namespace

// The tyre compounds by number, as the catalogue check reads them.
const CObjectId* TyreCompoundIds();
const CObjectId* TyreCompoundIds() { return kTyreCompounds; }

// Reset runs before the arrays are freed because it walks them and, when the vehicles are lent,
// still adds to ReleasedVehicles. The flag records need their own call, since Reset leaves them
// alone.
RaceEvent::~RaceEvent() {
  Reset();
  ReleasedVehicles.Free();
  DestroyFlagSettings();
  FlagSettings.Free();
  m_Data.RacingVehicles.Free();
  m_Data.OtherVehicles.Free();
  m_Data.SimulatedVehicles.Free();
  m_Data.SessionParticipants.Free();
  m_Data.GridOrder.Free();
}

// OwnsVehicles is read at the moment of release, so changing it while the lists hold
// configurations changes what becomes of them.
void RaceEvent::ReleaseVehicle(CVehicleCfg* config) {
  if (config == nullptr) return;
  if (OwnsVehicles) {
    MemDelete(config);
  } else if (!ReleasedVehicles.PushBack(config)) {
    // Nobody could find it again: the race event is its last holder.
    MemDelete(config);
  }
}

void RaceEvent::ReleaseEntries(VehicleEntries& entries) {
  for (VehicleEntry& entry : entries) ReleaseVehicle(entry.m_pConfig);
  entries.Clear();
}

void RaceEvent::DestroyFlagSettings() {
  for (PlayElement::Settings* settings : FlagSettings) MemDelete(settings);
  FlagSettings.Clear();
}

// The shared objects are only unlinked, not deleted. GridOrder, FlagSettings and BehaviourChain
// survive, so an event that is used again carries them over until SetStartingOrder, Prepare or the
// container replaces them.
void RaceEvent::Reset() {
  m_bPrepared = false;
  ReleaseEntries(m_Data.RacingVehicles);
  m_Data.SessionParticipants.Clear();
  ReleaseEntries(m_Data.OtherVehicles);
  for (CVehicleCfg* config : m_Data.SimulatedVehicles) ReleaseVehicle(config);
  m_Data.SimulatedVehicles.Clear();
  m_Data.RandomSeed = -1;
  m_Data.ExtraResults = nullptr;
  m_Data.Results = nullptr;
  m_Data.m_pPlayerChoice = nullptr;
  m_Data.AllParticipantsList = nullptr;
  m_Data.m_pRaceOptions = nullptr;
  m_Data.m_pOptions = nullptr;
  m_Data.RaceSettings = nullptr;
}

// Racing vehicles are searched before the others, so they win if a participant is in both lists.
// The result points into the list itself and must not be kept across changes to that list.
VehicleEntry* RaceEvent::FindVehicleEntry(const ParticipantId& participant) {
  for (VehicleEntries* entries : {&m_Data.RacingVehicles, &m_Data.OtherVehicles}) {
    for (VehicleEntry& entry : *entries) {
      if (entry.m_Id == participant) return &entry;
    }
  }
  return nullptr;
}

CVehicleCfg* RaceEvent::FindVehicleConfiguration(const ParticipantId& participant) const {
  // The cast only reuses the non-const search, which changes nothing.
  VehicleEntry* entry = const_cast<RaceEvent*>(this)->FindVehicleEntry(participant);
  return entry != nullptr ? entry->m_pConfig : nullptr;
}

bool RaceEvent::SetGridSlot(const ParticipantId& participant, KIV::int32 slot) {
  VehicleEntry* entry = FindVehicleEntry(participant);
  if (entry == nullptr || entry->m_pConfig == nullptr) return false;
  entry->m_pConfig->SetGridSlot(slot);
  return true;
}

SessionParticipant* RaceEvent::FindSessionParticipant(const ParticipantId& participant) {
  for (SessionParticipant& entry : m_Data.SessionParticipants) {
    if (entry.m_Id == participant) return &entry;
  }
  return nullptr;
}

void RaceEvent::ReserveSessionParticipants(int count) {
  if (count > m_Data.SessionParticipants.Capacity()) m_Data.SessionParticipants.Reserve(count);
}

void RaceEvent::EmptyRacingAndSessionLists(int count) {
  ReleaseEntries(m_Data.RacingVehicles);
  m_Data.SessionParticipants.Clear();
  ReserveSessionParticipants(count);
}

// A participant who already races counts as success and keeps the existing configuration. One
// unknown to the participants list still gets a vehicle, but without vehicle information or rider
// flags.
bool RaceEvent::AddRacingVehicle(const ParticipantId& participant) {
  for (const VehicleEntry& entry : m_Data.RacingVehicles) {
    if (entry.m_Id == participant) return true;
  }
  auto* config = MemNew<CVehicleCfg>();
  if (config == nullptr) return false;
  const Participant* owner =
      m_Data.AllParticipantsList != nullptr ? m_Data.AllParticipantsList->FindParticipant(participant) : nullptr;
  if (const auto* info = owner != nullptr ? owner->FindAddOn<VehicleInfoAddOn>() : nullptr) {
    info->FillVehicleInfo(participant, *config);
  }
  // Who rides: the list's player bit (0x01) makes a human rider, one of another machine when he has
  // no local player index; the computer bit (0x02) a computer rider (whose finish never ends the
  // race, the player's does).
  if (owner != nullptr && config->Flags == 0) {
    // The human bit is tested first, so a participant with both bits becomes a human rider. Flags
    // already set by the vehicle information are kept.
    if (owner->HasAllFlagBits(0x01)) {
      config->Flags = config->PlayerIndex >= 0 ? CVehicleCfg::kFlagHuman
                                               : static_cast<KIV::uint8>(CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote);
    } else if (owner->HasAllFlagBits(0x02)) {
      config->Flags = CVehicleCfg::kFlagAI;
    }
  }
  if (!m_Data.RacingVehicles.PushBack(VehicleEntry{participant, config})) {
    // The list did not take the entry, so nothing else would delete the configuration.
    MemDelete(config);
    return false;
  }
  // The new entry is now the last one, so the third vehicle gets slot 2. SetStartingOrder can
  // replace the slot later.
  config->SetGridSlot(m_Data.RacingVehicles.Count() - 1);
  return true;
}

// The vehicle's rider is used only when there is no participants list at all; a list that lacks
// the participant leaves the rider id at its default. The entry is stored before the results are
// asked, so false does not mean that it is missing from the session list.
bool RaceEvent::AddSessionParticipant(const ParticipantId& participant) {
  CObjectId rider;
  if (m_Data.AllParticipantsList != nullptr) {
    const Participant* owner = m_Data.AllParticipantsList->FindParticipant(participant);
    if (const auto* info = owner != nullptr ? owner->FindAddOn<VehicleInfoAddOn>() : nullptr) rider = info->GetRiderId();
  } else if (const CVehicleCfg* config = FindVehicleConfiguration(participant)) {
    rider = config->Pilot;
  }
  if (!m_Data.SessionParticipants.PushBack(SessionParticipant{participant, rider})) return false;
  return m_Data.Results == nullptr || m_Data.Results->AddParticipant(participant);
}

void RaceEvent::SetStartingOrder(const KIV::CGrowableArray<ParticipantId>& ids) {
  // The caller may pass the event's own GridOrder to apply it again; the test avoids assigning the
  // array to itself.
  if (&ids != &m_Data.GridOrder) m_Data.GridOrder = ids;
  // A participant without a configuration still uses up his index: for A, B, C with no vehicle for
  // B, A gets slot 0 and C slot 2.
  for (int i = 0; i < m_Data.GridOrder.Count(); ++i) SetGridSlot(m_Data.GridOrder[i], i);
}

// The order of the steps matters: stored results must be in the vehicles and every session
// participant needs an item before simulated riders are prepared and behaviours run, and the
// results are sorted last, once no step adds to them.
void RaceEvent::Prepare() {
  RaceResult* results = m_Data.Results;
  // 1. Stored results back into the racing vehicles; an item for every session participant.
  if (results != nullptr) {
    for (const SessionParticipant& entry : m_Data.SessionParticipants) {
      if (const ItemResults* item = results->FindParticipant(entry.m_Id)) {
        for (const VehicleEntry& racing : m_Data.RacingVehicles) {
          if (racing.m_Id == entry.m_Id && racing.m_pConfig != nullptr) {
            item->WriteToVehicleResults(racing.m_pConfig->Results);
            break;
          }
        }
      } else {
        results->AddParticipant(entry.m_Id);
      }
    }
  }
  // 2. The riders who are only simulated.
  PrepareSimulatedVehicles();
  // 3. The behaviours decide; without any, the simulated riders' results are taken.
  if (BehaviourChain != nullptr) {
    // Behaviours replace TakeSimulatedResults instead of adding to it, so one that wants the
    // simulated results recorded has to see to that itself. The chain's answer is not used here.
    CallBehaviourPrepare(BehaviourChain, m_Data);
  } else {
    TakeSimulatedResults();
  }
  // 4. One settings record per disciplinary flag of the database.
  DestroyFlagSettings();
  const bool flagsOn = m_Data.m_pRaceOptions != nullptr && m_Data.m_pRaceOptions->DisciplinaryFlags;
  const int flagCount = DB::GetDisciplinaryFlagsIdCount();
  for (int i = 0; i < flagCount; ++i) {
    auto* settings = MemNew<PlayElement::Settings>();
    if (settings == nullptr) break;
    settings->Id = DB::GetDisciplinaryFlagsIdAt(static_cast<KIV::uint32>(i));
    settings->Enabled = flagsOn;
    if (!FlagSettings.PushBack(settings)) {
      MemDelete(settings);
      break;
    }
  }
  // 5. The results in grid order.
  if (results != nullptr) {
    // Item i is made to match racing entry i by swapping. With racing A, B, C and results C, A, B,
    // the first swap gives A, C, B and the second A, B, C. The order comes from the racing list,
    // not from the grid slots, and a vehicle without an item is skipped.
    for (int i = 0; i < m_Data.RacingVehicles.Count() && i < results->GetUsedCount(); ++i) {
      const int index = results->IndexOfParticipant(m_Data.RacingVehicles[i].m_Id);
      if (index >= 0 && index < results->GetUsedCount() && index != i) results->SwapItems(i, index);
    }
  }
  m_bPrepared = true;
}

// An unknown rider or lack of memory adds nothing and reports nothing. The list then stays shorter
// than requested, which makes the next PrepareSimulatedVehicles build it again.
void RaceEvent::CreateSimulatedVehicle(const CObjectId& riderKey) {
  DB::IPilot* pilot = nullptr;
  const DB::Team* team = nullptr;
  if (!FindPilotAndTeam(riderKey, pilot, team)) return;
  auto* config = MemNew<CVehicleCfg>();
  if (config == nullptr) return;
  FillVehicleConfiguration(config, ParticipantId::ParticipantIdFromId(pilot->GetId()), pilot->GetId(), *team,
                           pilot->GetVehicleId());
  config->Flags = 2;  // simulated
  if (!m_Data.SimulatedVehicles.PushBack(config)) MemDelete(config);
}

void RaceEvent::PrepareSimulatedVehicles() {
  CObjectId riders[RaceEventData::kMaxSimulated];
  int collected = 0;
  for (const SessionParticipant& entry : m_Data.SessionParticipants) {
    // Stops at the size of the local array; session participants beyond 32 simulated riders get no
    // configuration.
    if (collected == RaceEventData::kMaxSimulated) break;
    if (FindVehicleEntry(entry.m_Id) == nullptr) riders[collected++] = entry.m_RiderId;
  }
  // Only the number is compared, so configurations from an earlier call are kept, with their
  // results, when there are enough. After exchanging riders without changing their number, call
  // ResetSimulatedVehicles first.
  if (m_Data.SimulatedVehicles.Count() >= collected) return;
  ResetSimulatedVehicles();
  for (int i = 0; i < collected; ++i) CreateSimulatedVehicle(riders[i]);
}

void RaceEvent::ResetSimulatedVehicles() {
  for (CVehicleCfg* config : m_Data.SimulatedVehicles) ReleaseVehicle(config);
  m_Data.SimulatedVehicles.Free();
}

void RaceEvent::TakeSimulatedResults() {
  RaceResult* results = m_Data.Results;
  if (results == nullptr) return;
  for (CVehicleCfg* config : m_Data.SimulatedVehicles) {
    results->SetParticipantResult(config->ParticipantHash, config->Results, true);
  }
  if (m_Data.ExtraResults == nullptr) return;
  // The extra results are merged after the simulated ones are stored, so the merge works on the
  // complete record.
  results->Merge(*m_Data.ExtraResults);
  // The merge may have changed a simulated rider's result (a retirement carried over): back into
  // the vehicle records.
  for (CVehicleCfg* config : m_Data.SimulatedVehicles) {
    results->WriteParticipantResult(config->ParticipantHash, config->Results);
  }
}

void RaceEvent::NotifyAfterSimulation() {
  if (BehaviourChain != nullptr) CallBehaviourAfterSimulation(BehaviourChain, m_Data);
}

bool RaceEvent::FillResultsFromRace(const KIV::CGrowableArray<ParticipantId>* filter) {
  RaceResult* results = m_Data.Results;
  // Having no results record counts as success, as there is nothing to fill.
  if (results == nullptr) return true;
  if (const CAbsRace* race = GetCurrentRace()) {
    const int count = race->GetParticipantCount();
    for (int i = 0; i < count; ++i) {
      const CAbsVehicleData* entry = race->GetVehicleData(i);
      if (entry == nullptr) continue;
      // A null filter takes everyone, while an empty one takes nobody.
      if (filter != nullptr && !ContainsParticipant(*filter, entry->ParticipantHash)) continue;
      // The item index is the participant's index in the race, also with a filter: skipped
      // participants leave gaps, and the later ones do not move up.
      results->SetItemFromRace(i, *entry);
    }
  }
  if (m_Data.ExtraResults != nullptr) results->Merge(*m_Data.ExtraResults);
  return true;
}

bool RaceEvent::ResetResults() {
  // With a chain, the behaviours alone decide what is reset; the results are not touched here as
  // well.
  if (BehaviourChain != nullptr) return CallBehaviourResetResults(BehaviourChain, m_Data);
  return m_Data.Results != nullptr && m_Data.Results->ResetResults(false);
}

// The racing configurations themselves are changed here, not copies, so they must outlive the
// settings' use of them.
bool RaceEvent::FillRaceSettings(CAbsRaceSettings& settings) {
  const PlayerChoice* choice = m_Data.m_pPlayerChoice;
  const bool splitScreen = choice != nullptr && choice->NumPlayers >= 2;
  // The settings list the race event's configurations: they borrow them.
  if (m_Data.RaceSettings != nullptr) {
    settings.CopyFrom(*m_Data.RaceSettings);
  } else {
    settings.BorrowEntries();
  }

  const SettingsPropertiesCatalog* catalog = SettingsPropertiesCatalog::GetInstance();
  const BoxSettings::Properties* realismGroup = catalog != nullptr ? catalog->FindProperties(kRealismGroup) : nullptr;
  // The track's set-up for the track condition of the chosen weather.
  const DB::IIdealSettings* trackSetup = nullptr;
  if (choice != nullptr) {
    const CObjectId& condition = DB::GetWeatherConditionLinkedId(choice->CurrentWeather);
    const CObjectId& setupKey = DB::GetTrackIdealSettingsId(choice->TrackId, condition);
    // A default id means that the track stores no set-up for this condition; trackSetup then stays
    // null and the riders fall back as described below.
    if (setupKey != CObjectId()) trackSetup = FindIdealSettings(setupKey);
  }

  int counted = 0;
  for (const VehicleEntry& entry : m_Data.RacingVehicles) {
    CVehicleCfg* config = entry.m_pConfig;
    if (config == nullptr) continue;
    if (const DB::Vehicle* vehicle = DB::FindVehicle(config->Vehicle)) {
      if (catalog != nullptr) config->CreateBoxSettings(catalog->FindProperties(vehicle->m_BoxSettings));
    }
    // A negative flags byte keeps the vehicle out of the race.
    if (static_cast<KIV::int8>(config->Flags) >= 0) {
      // Flags of 0x80 or more read as negative, so 0x80 becomes -128 and the vehicle is not
      // listed. Its set-up and realism are still filled below.
      settings.Partecipant.PushBack(config);
      config->m_TyresCatalog = settings.TyresCatalog;
      ++counted;
    }
    if (config->IsHuman()) {
      if (choice != nullptr) {
        // The player's own set-up, unless the weather changed: then the track's stored one. A track
        // that stores none for the new conditions keeps the player's own (the bike would otherwise
        // race with every setting at its first position and lose the set-up chosen in the menus).
        PlayerChoice* mutableChoice = m_Data.m_pPlayerChoice;
        if (choice->m_bWeatherChanged && trackSetup != nullptr) {
          ApplyIdealSetup(config->m_pBoxSettings, *trackSetup, false);
          TakeSetupTyres(*config, *trackSetup);
          // The player's preset takes over the track's values too, so the stored choice agrees
          // with what the bike races with.
          if (DynamicPreset* current = mutableChoice->GetPreset(0)) current->AssignFrom(*trackSetup);
        } else if (DynamicPreset* current = mutableChoice->GetPreset(0)) {
          ApplyIdealSetup(config->m_pBoxSettings, *current, false);
          TakeSetupTyres(*config, *current);
        }
      }
      // Realism settings are created only when missing, so a second call works on the existing
      // record.
      if (config->m_pPhysicsRealismSettings == nullptr) config->CreateRealismSettings(realismGroup);
      ApplyRidingHelps(config->m_pPhysicsRealismSettings, m_Data.m_pOptions, config->PlayerIndex);
      ApplyRaceOptions(*config, m_Data.m_pRaceOptions, true, splitScreen);
      // Comes after the riding helps, which would otherwise switch automatic braking on again in a
      // challenge.
      if (settings.RaceType == EChallenge) SetRealism(config->m_pPhysicsRealismSettings, GameDataIds::kAutobrake, 0);
    } else {
      if (trackSetup != nullptr) ApplyIdealSetup(config->m_pBoxSettings, *trackSetup, true);
      if (config->m_pPhysicsRealismSettings == nullptr) config->CreateRealismSettings(realismGroup);
      // The preset precedes the race options so that technical problems and reliability are
      // written over it.
      if (config->m_pPhysicsRealismSettings != nullptr) config->m_pPhysicsRealismSettings->ApplyPreset(kAIPreset);
      ApplyRaceOptions(*config, m_Data.m_pRaceOptions, false, splitScreen);
    }
    for (const PlayElement::Settings* flag : FlagSettings) {
      // Each vehicle gets its own record, because the next Prepare deletes the ones in
      // FlagSettings.
      auto* copy = MemNew<PlayElement::Settings>();
      if (copy == nullptr) break;
      copy->Id = flag->Id;
      copy->Enabled = flag->Enabled;
      config->AddPlayElement(copy);
    }
  }
  // Counts the listed racing vehicles only. With ten racing, one of them kept out, and two others,
  // NumVehicles is 9 although eleven configurations are added to the list.
  settings.NumVehicles = counted;
  for (const VehicleEntry& entry : m_Data.OtherVehicles) {
    if (entry.m_pConfig != nullptr && static_cast<KIV::int8>(entry.m_pConfig->Flags) >= 0) {
      settings.Partecipant.PushBack(entry.m_pConfig);
    }
  }
  return true;
}

}  // namespace GameData

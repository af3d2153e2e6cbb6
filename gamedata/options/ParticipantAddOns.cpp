/*
 * Turns a participant's rider into the vehicle configuration of his bike, and reports rider and
 * status back from the vehicle add-on. The list attaches both add-on kinds through the creator
 * functions at the end. The information add-on keeps no copy of rider or status: it asks its
 * owner's vehicle add-on on each call, so it follows later changes there.
 */
#include "gamedata/options/ParticipantAddOns.h"

#include "db/RaceLookups.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/events/VehicleConfigurations.h"
#include "gamedata/profile/DynamicPilot.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "vehicle/VehicleCfg.h"

namespace GameData {

const ClassID DefaultVehicleInfoAddOn::s_ClassID("DefaultVehicleInfoAddOn", &VehicleInfoAddOn::s_ClassID);
const ClassID BaseParticipantInfoAddOn::s_ClassID("BaseParticipantInfoAddOn", &ParticipantAddOn::s_ClassID);
const ClassID ParticipantInfoAddOn::s_ClassID("ParticipantInfoAddOn", &BaseParticipantInfoAddOn::s_ClassID);

namespace {

// The entry's text through the game's texts (its own literal first); null when there is none.
const char16_t* AddOnEntryText(const TextLib::TextEntry& entry) {
  if (const char16_t* literal = entry.GetText(nullptr)) return literal;
  TextsManager* texts = TextLib::GetTextsManager();
  if (texts == nullptr) return nullptr;
  // The entry is const while the text manager is handed a mutable pointer, so it works on a local
  // copy.
  TextLib::TextEntry copy(entry);
  return texts->GetBuiltText(&copy);
}

}  // namespace

void DefaultVehicleInfoAddOn::FillVehicleInfo(const ParticipantId& source, CVehicleCfg& config) const {
  DB::IPilot* pilot = nullptr;
  const DB::Team* team = nullptr;
  // The pilot and team are dereferenced below without a null test; this return is what guards
  // them.
  if (!FindPilotAndTeam(gameobj, pilot, team)) return;
  const ParticipantId owner = m_pOwner != nullptr ? m_pOwner->GetId() : GetEmptyParticipant();
  // The general fill runs first, so the fields set afterwards have the last word.
  FillVehicleConfiguration(&config, owner, pilot->GetId(), *team, pilot->GetVehicleId());
  config.PlayerIndex = GetPlayerIndex(owner.GetId());
  // The source passed by the caller, not the add-on's own participant, which gave the player index
  // above.
  config.m_OwnerId = source;
  const char16_t* name = AddOnEntryText(pilot->GetCompleteName());
  config.m_PlayerInfo.m_Name.Assign(name != nullptr && !TextLib::IsUndefinedText(name) ? name : u"");
  config.m_StatusFlags = GetStatusFlags();
  config.m_bChampion = m_bChampion;
  FillCustomRiderDetails(pilot->GetId(), config);
}

ParticipantAddOn* CreateDefaultVehicleInfoAddOn() { return MemNew<DefaultVehicleInfoAddOn>(); }

ParticipantInfo ParticipantInfoAddOn::GetParticipantInfo() const {
  ParticipantInfo info;
  // Looked up by the base kind, not the default one. Without an owner the status flags stay 0.
  const auto* vehicle = m_pOwner != nullptr ? m_pOwner->FindAddOn<VehicleInfoAddOn>() : nullptr;
  if (vehicle != nullptr) {
    info.m_RiderId = vehicle->GetRiderId();
    info.m_StatusFlags = vehicle->GetStatusFlags();
  }
  return info;
}

ParticipantAddOn* CreateParticipantInfoAddOn() { return MemNew<ParticipantInfoAddOn>(); }

bool ParticipantsList::AttachDefaultVehicleInfoAddOns() { return AttachAddOnKind(&CreateDefaultVehicleInfoAddOn); }
bool ParticipantsList::AttachParticipantInfoAddOns() { return AttachAddOnKind(&CreateParticipantInfoAddOn); }

}  // namespace GameData

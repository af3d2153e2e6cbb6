#include "modules/game/BikeDamageModule.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"

const ClassID BikeDamageModule::s_ClassID("BikeDamageModule", &IBikeDamageModule::s_ClassID);

namespace {

const KIV::LogContext& BikeDamageLog() {
  static const KIV::LogContext log("/GAME/MODULES/BIKE_DAMAGE");
  return log;
}

// The largest state a damage component is given room for (its parts, scratches and flags take a
// few hundred bytes).
constexpr KIV::uint32 kMaxDamageState = 1u << 20;

// The bike classified on that place (the podium's bikes for the first three). The race's standings
// keep moving as the riders ride on past the line, and a replay shows its own: the place a rider's
// results hold is his classification; without one, the standings' place.
CZL_BaseVehicle* VehicleAtPlace(const CAbsRace* race, int place) {
  if (race == nullptr) return nullptr;
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    const CAbsVehicleData* data = race->GetVehicleData(i);
    if (data != nullptr && data->Vehicle != nullptr && data->Results != nullptr && data->Results->iPos == place) {
      return data->Vehicle;
    }
  }
  return race->GetVehicleInPosition(place);
}

DamageComponent* DamageAtPlace(CAbsRace* race, int place) {
  CZL_BaseVehicle* vehicle = VehicleAtPlace(race, place);
  GameObjectComponent* component = vehicle != nullptr ? vehicle->GetDamageComponent() : nullptr;
  // The slot holds the configured damage component (another kind, or none, keeps nothing).
  return dynamic_cast<DamageComponent*>(component);
}

}  // namespace

CAbsRace* BikeDamageModule::Race() const { return m_pRace != nullptr ? m_pRace : GetCurrentRace(); }

void BikeDamageModule::StoreDamage() {
  CAbsRace* race = Race();
  if (race == nullptr) return;
  for (int v = 0; v < kVehicles; ++v) {
    DamageComponent* damage = DamageAtPlace(race, v);
    if (damage == nullptr) continue;
    std::vector<KIV::uint8> buffer;
    if (!damage->WriteStateBytes(buffer, kMaxDamageState)) return;
    DamageRecord& record = m_Records[v];
    record.state = std::move(buffer);
    record.bytes = static_cast<KIV::int32>(record.state.size());
    ++record.stores;
    const CZL_BaseVehicle* vehicle = VehicleAtPlace(race, v);
    BikeDamageLog().Info("place %d: the damage of vehicle %d, rider %016llX (%d byte(s)%s) is kept", v + 1,
                         vehicle->GetIndex(), static_cast<unsigned long long>(vehicle->GetParticipantObjId().ToUInt64()),
                         static_cast<int>(record.bytes), damage->IsDamaged(0.0f) ? ", damaged parts" : ", no part damaged");
  }
}

void BikeDamageModule::RestoreDamage() {
  CAbsRace* race = Race();
  if (race == nullptr) return;
  for (int v = 0; v < kVehicles; ++v) {
    DamageComponent* damage = DamageAtPlace(race, v);
    const DamageRecord& record = m_Records[v];
    // Nothing stored (or cleared since): the bike keeps the damage it has.
    if (damage == nullptr || record.stores == 0 || record.state.empty()) continue;
    NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(record.state.data(), static_cast<KIV::uint32>(record.state.size()));
    // A state that does not fit this bike's parts leaves them as they are.
    damage->ReadState(stream);
    BikeDamageLog().Info("place %d: vehicle %d takes the kept damage back%s", v + 1, VehicleAtPlace(race, v)->GetIndex(),
                         damage->IsDamaged(0.0f) ? ", damaged parts" : "");
  }
}

void BikeDamageModule::ClearDamage() {
  for (DamageRecord& record : m_Records) {
    record.bytes = 0;
    record.stores = 0;
  }
}

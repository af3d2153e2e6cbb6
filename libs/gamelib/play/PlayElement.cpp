/*
 * Gives a race rule object its references, identity and property descriptions, plus the vehicle
 * queries that derived rules build on. Init runs first and stores plain pointers to the component,
 * vehicle, AI and records; the queries later read through them and fall back to a default when one
 * is null. WriteState opens a bit run and leaves the fields to the virtual WriteFields. The
 * descriptions are built during static initialisation by the table at the end.
 */
#include "gamelib/play/PlayElement.h"

#include <cstddef>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/FlagAI.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/pilot/Rider.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

const CObjectId& PlayElement::Settings::StaticClassID() {
  static const CObjectId s_id("PlayElementSettings");
  return s_id;
}

const CObjectId& PlayElement::Params::StaticClassID() {
  static const CObjectId s_id("PlayElementParams");
  return s_id;
}

const CObjectId& PlayElement::StaticClassID() {
  static const CObjectId s_id("PlayElement");
  return s_id;
}

void PlayElement::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                       const Settings* settings, const Params* params) {
  m_pPlayComponent = component;
  m_pVehicle = vehicle;
  m_pAIComponent = ai;
  m_pAI = FlagAI::AsAI(ai);
  m_pSettings = settings;
  m_pParams = params;
  // Without a settings record Enabled keeps its member default, true, so a vehicle with no record
  // for this rule still runs it.
  if (settings != nullptr) Enabled = settings->Enabled;
}

void PlayElement::WriteState(NET::BitStream& stream) const {
  NET::BitRun run(stream);
  WriteFields(run);
}

const CObjectId& PlayElement::GetId() const {
  // The empty id is static because the method returns a reference, which has to stay valid after
  // the call.
  static const CObjectId s_empty;
  return m_pParams != nullptr ? m_pParams->Id : s_empty;
}

bool PlayElement::IsHumanDriven() const {
  return m_pVehicle != nullptr && (m_pVehicle->m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0;
}

bool PlayElement::IsRemote() const {
  return m_pVehicle != nullptr && (m_pVehicle->m_uiFlags & CZL_PhysicsComponent::kFlagRemote) != 0;
}

// With no vehicle both flags read false, so the human test alone makes this false.
bool PlayElement::IsLocalHuman() const { return IsHumanDriven() && !IsRemote(); }

int PlayElement::VehicleIndex() const { return m_pPlayComponent != nullptr ? m_pPlayComponent->VehicleIndex : -1; }

bool PlayElement::IsRiderFallen() const {
  return m_pVehicle != nullptr && m_pVehicle->Rider != nullptr && m_pVehicle->Rider->IsFallen();
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* PlayElement::Settings::GetMetadata() {
  using S = PlayElement::Settings;
  // The template argument 3 matches the three properties added below; change both together.
  return DescribeClass<S, 3>({"PlayElementSettings", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddGetter<GUInt64, S>("ClassID", &S::GetClassID);
                               p.Add<CObjectId>("Id", offsetof(S, Id), sizeof(CObjectId));
                               p.Add<GBool>("Enabled", offsetof(S, Enabled), sizeof(GBool));
                             });
}

KIV::Metadata::Class* PlayElement::Params::GetMetadata() {
  using P = PlayElement::Params;
  // Params has a pure virtual CreateElement, so the class cannot be instantiated by itself and is
  // marked kNotCreatable.
  return DescribeClass<P, 2, kNotCreatable>(
      {"PlayElementParams", nullptr, StaticClassID().ToUInt64(), "ClassID"}, [](ClassProperties& p) {
        p.AddGetter<GUInt64, P>("ClassID", &P::GetClassID);
        p.Add<CObjectId>("Id", offsetof(P, Id), sizeof(CObjectId));
      });
}

KIV::Metadata::Class* PlayElement::GetMetadata() {
  using E = PlayElement;
  return DescribeClass<E, 4, kNotCreatable>(
      {"PlayElement", nullptr, StaticClassID().ToUInt64(), "ClassID"}, [](ClassProperties& p) {
        p.AddGetter<GUInt64, E>("ClassID", &E::GetClassID);
        p.AddGetter<CObjectId, E>("Id", &E::GetId);
        p.Add<GBool>("Enabled", offsetof(E, Enabled), sizeof(GBool));
        p.Add<PlayElement::Params*>("Params", offsetof(E, m_pParams), sizeof(void*));
      });
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedPlayElementClasses[];
// The extern declaration gives this const table external linkage; a const array is otherwise local
// to its file. Its initialisers run before main and call StaticClassID, whose function-local ids
// are built on first use, so initialisation order between files does not matter to them.
const KIV::Metadata::Class* const g_forcedPlayElementClasses[] = {
    PlayElement::Settings::GetMetadata(),
    PlayElement::Params::GetMetadata(),
    PlayElement::GetMetadata()};

#pragma GCC diagnostic pop

/*
 * Loads the race's trick set from an XML file and lends it to the first vehicle. Init reads and
 * binds the container, Setup passes its point config to the vehicle's scoring element, and Update
 * hands the container and its attitude window to the "TRICKS" element on every step. This element
 * owns the container and the others hold plain pointers to it, so DestroyContainer detaches the
 * vehicle and the registry before it frees the set. Setup has an effect only after an Init that
 * loaded a set.
 */
#include "challenges/TrickRaceElement.h"

#include <cstddef>

#include "app/input/InputServices.h"
#include "challenges/TrickPlayElement.h"
#include "challenges/TrickVehicleElement.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

const KIV::LogContext& TricksLog() {
  static const KIV::LogContext log("/GAME/TRICKS");
  return log;
}

// Start-up object: the channel exists before the first race (also built on first use).
extern const KIV::LogContext* const g_pStartupTricksLog;
const KIV::LogContext* const g_pStartupTricksLog = &TricksLog();

namespace {

CZL_BaseVehicle* FirstVehicle(CAbsRace* race) {
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  // A race without a manager or vehicles gives null, which the callers take as nothing to do.
  if (manager == nullptr || manager->GetVehicles().IsEmpty()) return nullptr;
  return manager->GetVehicles()[0];
}

// The first vehicle's "TRICKS" element, or null.
TrickVehicleElement* FirstVehicleTricks(CAbsRace* race) {
  CZL_BaseVehicle* vehicle = FirstVehicle(race);
  CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  // The cast also gives null when the element with that Id is of another type.
  return physics != nullptr ? dynamic_cast<TrickVehicleElement*>(physics->FindElementById(CObjectId("TRICKS"))) : nullptr;
}

}  // namespace

const CObjectId& TrickRaceElementSettings::StaticClassID() {
  static const CObjectId s_id("TrickRaceElementSettings");
  return s_id;
}

const KIV::uint64& TrickRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("TrickRaceElementConfig");
  return s_id;
}

RaceElement* TrickRaceElement::Config::CreateElement() const { return MemNew<TrickRaceElement>(); }

// Covers a race that goes without Release; after a Release the container is null and this does
// nothing.
TrickRaceElement::~TrickRaceElement() { DestroyContainer(); }

void TrickRaceElement::DestroyContainer() {
  if (m_pContainer == nullptr) return;
  // The bike may step again before the race goes: it must not keep the set about to be freed.
  TrickVehicleElement* tricks = FirstVehicleTricks(m_pRace);
  // Detaches only this element's own set; a container from elsewhere stays in place.
  if (tricks != nullptr && tricks->GetContainer() == m_pContainer) tricks->SetContainer(nullptr, nullptr);
  // The registry keeps the container's address, so the entry goes before the memory does.
  KIV::MetadataRegistry::RemoveEntry(kRegistryName);
  MemDelete(m_pContainer);
  m_pContainer = nullptr;
}

void TrickRaceElement::Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings, race);
  // A repeated Init frees the earlier set first, so a failed load leaves no old tricks behind.
  DestroyContainer();
  const auto* own = dynamic_cast<const Config*>(config);
  // Another config type or an empty file name means a race without tricks, and is not logged as an
  // error.
  if (own == nullptr || own->ConfigFileName.IsEmpty()) return;
  TrickContainer* container = MemNew<TrickContainer>();
  if (container == nullptr) return;
  XmlMetadataReader reader;
  // The reader fills the container in place through its metadata. On failure the container is
  // freed here and m_pContainer stays null.
  if (reader.ReadFile(own->ConfigFileName.c_str(), container, TrickContainer::GetMetadata()) == nullptr) {
    TricksLog().Error("%s: the trick set could not be read; the race has no tricks", own->ConfigFileName.c_str());
    MemDelete(container);
    return;
  }
  m_pContainer = container;
  // Follows the read because it hands every trick its container, so the tricks must already be
  // there.
  m_pContainer->Bind(race);
  if (const auto* allowed = dynamic_cast<const TrickRaceElementSettings*>(settings)) {
    for (int i = 0; i < m_pContainer->GetTrickCount(); ++i) {
      Trick* trick = m_pContainer->GetTrick(i);
      if (trick == nullptr) continue;
      // With these settings the list decides alone: a trick whose name is missing is switched off,
      // and an empty list switches off all of them. Without them each trick keeps the Enabled
      // value it was loaded with.
      trick->Enabled = allowed->m_EnabledTricks.Find(trick->m_Name) >= 0;
    }
  }
  KIV::MetadataRegistry::AddEntry(kRegistryName, m_pContainer, TrickContainer::GetMetadata());
}

void TrickRaceElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  CZL_BaseVehicle* vehicle = FirstVehicle(race);
  auto* play = vehicle != nullptr ? dynamic_cast<CZL_PlayComponent*>(vehicle->GetPlayComponent()) : nullptr;
  if (play == nullptr || m_pContainer == nullptr) return;
  for (PlayElement* element : play->GetPlayElements()) {
    if (element != nullptr && element->GetClassID() == TrickPlayElement::StaticClassID()) {
      // The class id was compared first, which makes the static cast valid. The element gets an
      // address inside the container, not a copy.
      static_cast<TrickPlayElement*>(element)->SetPointConfig(&m_pContainer->m_PointConfig);
      break;
    }
  }
}

int TrickRaceElement::Update(const StepInfo* step) {
  // The race of the step goes first; m_pRace serves when the step has none.
  TrickVehicleElement* tricks = FirstVehicleTricks(step != nullptr && step->pRace != nullptr ? step->pRace : m_pRace);
  if (tricks == nullptr) return 0;
  // Repeated on every step, so a "TRICKS" element that appears later gets the set too.
  // TrickPlayElement::Update waits for this before it subscribes.
  tricks->SetContainer(GetAppInputManager(), m_pContainer);
  TrickVehicleElement::Properties properties;
  // The enabled flag and id are carried over, because SetProperties takes the whole record and
  // only the attitude window is meant to change.
  properties.enabled = tricks->m_properties.enabled;
  properties.id = tricks->m_properties.id;
  properties.JumpConditions = m_pContainer != nullptr ? &m_pContainer->m_JumpConditions : nullptr;
  tricks->SetProperties(properties);
  return 0;
}

int TrickRaceElement::Release(CAbsRace* race) {
  // DestroyContainer reaches the vehicle through m_pRace, so it runs before the base class
  // releases the race.
  DestroyContainer();
  return RaceElement::Release(race);
}

// Gives null for any other kind of race element, and also for a trick element that has loaded no
// set.
TrickContainer* FindTrickContainer(RaceElement& element) {
  auto* tricks = dynamic_cast<TrickRaceElement*>(&element);
  return tricks != nullptr ? tricks->GetContainer() : nullptr;
}

// --- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TrickRaceElementSettings::GetMetadata() {
  using S = TrickRaceElementSettings;
  return DescribeClass<S, 1>(
      {"TrickRaceElementSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) {
        p.AddArray<CObjectId>("m_EnabledTricks", offsetof(S, m_EnabledTricks), sizeof(S::m_EnabledTricks));
      });
}

KIV::Metadata::Class* TrickRaceElement::Config::GetMetadata() {
  using C = TrickRaceElement::Config;
  return DescribeClass<C, 1>(
      {"TrickraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GString>("ConfigFileName", offsetof(C, ConfigFileName), sizeof(GString)); });
}

#pragma GCC diagnostic pop

// As globals, these build both descriptions at program start-up.
KIV::Metadata::Class* g_pTrickRaceElementSettingsMetadata = TrickRaceElementSettings::GetMetadata();
KIV::Metadata::Class* g_pTrickRaceElementConfigMetadata = TrickRaceElement::Config::GetMetadata();

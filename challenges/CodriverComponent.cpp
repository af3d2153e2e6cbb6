/*
 * Connects the co-driver to the vehicle code through two file-scope objects that register
 * themselves during static initialisation, and builds and drives the controllers. Starting a
 * component finds a pace-note list path and then creates the controllers; each update runs them in
 * list order and sends their notifications to the component's listeners. The pace-note controller
 * is made last because it is handed the split-time and race controllers. Those three share one
 * track access, so it is deleted after them.
 */
#include "challenges/CodriverComponent.h"

#include "challenges/CodriverDamagesController.h"
#include "challenges/CodriverRaceController.h"
#include "challenges/CodriverSplitTimeController.h"
#include "challenges/CodriverTrackAccess.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/sound/VehicleSoundServices.h"
#include "kiv/core/Hash.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"

namespace {

// The vehicle's start, step and reset of its co-driver. At the start the co-driver takes the
// track's pace-note list when the vehicle manager has handed none over.
class CodriverComponentAccess : public VehicleServices::IComponentAccess {
 public:
  CodriverComponentAccess() {
    // Takes the slot only when it is empty, so an access registered earlier keeps it.
    if (VehicleServices::GetComponentAccess() == nullptr) VehicleServices::SetComponentAccess(this);
  }
  void StartComponent(CZL_BaseVehicle&, GameObjectComponent& component) override {
    auto* codriver = dynamic_cast<CodriverComponent*>(&component);
    if (codriver == nullptr) return;
    // The path has to be set before CreateControllers, whose first call loads the list. A path
    // already set wins; with no race or no track files it stays null and no notes are loaded.
    if (codriver->GetPacenotesListPath() == nullptr) {
      const CAbsRace* race = GetCurrentRace();
      const ResourceManagement::SceneFileTable* files = race != nullptr ? race->GetTrackFiles() : nullptr;
      if (files != nullptr) codriver->SetPacenotesListPath(files->GetPath("CodriverPacenotesList"));
    }
    codriver->CreateControllers();
  }
  void UpdateComponent(CZL_BaseVehicle&, GameObjectComponent& component, float) override {
    if (auto* codriver = dynamic_cast<CodriverComponent*>(&component)) codriver->Update();
  }
  void ResetComponent(CZL_BaseVehicle&, GameObjectComponent& component) override {
    if (auto* codriver = dynamic_cast<CodriverComponent*>(&component)) codriver->Reset();
  }
};

CodriverComponentAccess g_codriverAccess;

// The co-driver voice's way to the vehicle's co-driver: its subscription joins the component's listeners.
class CodriverListenerAccess : public VehicleSoundServices::ICodriverAccess {
 public:
  CodriverListenerAccess() {
    if (VehicleSoundServices::GetCodriverAccess() == nullptr) VehicleSoundServices::SetCodriverAccess(this);
  }
  ~CodriverListenerAccess() override {
    // Clears the slot only while it still holds this object, so another access registered since
    // then is left in place.
    if (VehicleSoundServices::GetCodriverAccess() == this) VehicleSoundServices::SetCodriverAccess(nullptr);
  }
  bool SubscribeListener(CZL_BaseVehicle& vehicle, SubscriberBase<CodriverListener>& subscription) override {
    auto* codriver = dynamic_cast<CodriverComponent*>(vehicle.GetCodriverComponent());
    if (codriver == nullptr) return false;
    subscription.Subscribe(&codriver->m_Listeners);
    return true;
  }
};

CodriverListenerAccess g_codriverListenerAccess;

}  // namespace

CodriverComponent::~CodriverComponent() {
  // The controllers go before m_pTrack because they were given raw pointers to it. m_pPacenotes is
  // also in this list, so it is deleted here and afterwards only cleared.
  for (CodriverController* controller : m_Controllers) delete controller;
  m_Controllers.ClearAndFree();
  m_pPacenotes = nullptr;
  delete m_pTrack;
}

const KIV::uint64& CodriverComponent::GetStaticClassID() {
  // A function-local static, so the id is ready when the metadata global at the end asks for it
  // during static initialisation.
  static const KIV::uint64 s_id = KIV::Hash64("Codriver");
  return s_id;
}

bool CodriverComponent::AddController(CodriverController* controller) {
  if (controller == nullptr) return false;
  if (m_Controllers.PushBack(controller)) return true;
  // A failed append deletes the controller, so after false the caller must drop its pointer.
  delete controller;
  return false;
}

void CodriverComponent::CreateControllers() {
  if (m_bInitialized) {
    if (m_pPacenotes != nullptr) m_pPacenotes->ClearTimeNotesHeard();
    return;
  }
  CZL_BaseVehicle* vehicle = GetOwner();
  auto* damage = vehicle != nullptr ? dynamic_cast<DamageComponent*>(vehicle->GetDamageComponent()) : nullptr;
  if (damage != nullptr) AddController(new CodriverDamagesController(damage));
  if (m_pTrack == nullptr) m_pTrack = new CodriverPlayTrackAccess(vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr);
  auto* splitTime = new CodriverSplitTimeController(m_pTrack, m_pSplitTimeFile);
  // Nulling the pointer after a failed add keeps a deleted target from reaching the pace-note
  // controller below.
  if (!AddController(splitTime)) splitTime = nullptr;
  auto* race = new CodriverRaceController(m_pTrack, m_pChampionshipFile);
  if (!AddController(race)) race = nullptr;
  // Without a vehicle the name stays empty, and the pace-note controller then skips its
  // registration.
  char name[CodriverPacenotesController::kRegistryNameSize] = {};
  if (vehicle != nullptr) CodriverPacenotesController::MakeRegistryName(vehicle->GetParticipantObjId().ToUInt64(), name);
  auto* pacenotes = new CodriverPacenotesController(m_pTrack, m_pPacenotesListPath, race, splitTime, name);
  if (AddController(pacenotes)) m_pPacenotes = pacenotes;
  // Set even when an add failed, so a later start cannot append a second set of controllers.
  m_bInitialized = true;
}

void CodriverComponent::Update() {
  // In the order made by CreateControllers, a time note reaches the race or split-time controller
  // after its own turn here; anything it posts in answer goes out on the next Update.
  for (CodriverController* controller : m_Controllers) {
    controller->Update();
    while (controller->HasNotification()) {
      CodriverNotification* notification = controller->TakeNotification();
      // The record is valid only until the next TakeNotification, so it is published before
      // another is taken. A null ends the loop even if HasNotification still returns true.
      if (notification == nullptr) break;
      Publish(*notification);
    }
  }
}

void CodriverComponent::Publish(const CodriverNotification& notification) {
  m_Listeners.Notify([&notification](CodriverListener& listener) { listener.OnNotification(notification); });
}

void CodriverComponent::Reset() {
  for (CodriverController* controller : m_Controllers) controller->Reset();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CodriverComponent::GetMetadata() {
  using C = CodriverComponent;
  return DescribeClass<C, 1>({"CodriverComponent", GameObjectComponent::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GBool>("m_bInitialized", offsetof(C, m_bInitialized), sizeof(GBool));
                             });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* g_pCodriverComponentMetadata = CodriverComponent::GetMetadata();

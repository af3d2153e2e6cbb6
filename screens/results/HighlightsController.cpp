/*
 * Polls the highlights module once per update and, for a new highlight seen from an on-board
 * camera, writes the rider's surname to the page and then sends the overlay action. The rider is
 * reached from the highlight's vehicle index through the bike's participant id. The race is read
 * through a small interface, so another race can stand in for the running one.
 */
#include "screens/results/HighlightsController.h"

#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/HighlightEvent.h"
#include "gamelib/race/ParticipantId.h"
#include "modules/ModuleInterfaces.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

// Looks the current race up on each call and keeps no pointer to it, so the one shared instance
// stays usable as races come and go.
class GameHighlightsRace : public IHighlightsRace {
 public:
  CZL_BaseVehicle* GetVehicle(int index) override {
    CAbsRace* race = GetCurrentRace();
    CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
    return vehicles != nullptr ? vehicles->GetItem(index) : nullptr;
  }
  bool IsOnBoardCameraPending() override {
    CAbsRace* race = GetCurrentRace();
    cameralib::CZL_CameraMng* cameras = race != nullptr ? race->GetRaceCameraManager() : nullptr;
    cameralib::CZL_Camera* leaf = cameras != nullptr ? cameras->GetPendingLeafCamera() : nullptr;
    // Any pending leaf camera of another type counts as on-board; no race, no camera manager or no
    // leaf gives false.
    return leaf != nullptr && leaf->GetClassID() != cameralib::GetCameraTypeId(cameralib::ECameraType::SplineAttachedCamera);
  }
};

}  // namespace

const ClassID& HighlightsController::StaticClassId() {
  static const Screens::PageClassId id("HighlightsController");
  return id;
}

IHighlightsRace& HighlightsController::GameRace() {
  static GameHighlightsRace race;
  return race;
}

HighlightsController::HighlightsController(const ViewControllerCreationArgs& args) : ViewController(args) {
  m_pHighlights = Screens::FindPageModule<IHighlightsModule>(m_pMacroController);
  m_pParticipants = Screens::FindPageModule<IParticipantsModule>(m_pMacroController);
}

void HighlightsController::Update(float frameTime) {
  (void)frameTime;
  if (m_pHighlights == nullptr || !m_pHighlights->HasNewHighlight()) return;
  // Taken before the checks that follow, so a highlight that fails them has been taken all the
  // same.
  const HighlightEvent* highlight = m_pHighlights->TakeCurrentHighlight();
  // A race given to SetRace is not owned and must outlive its use here.
  IHighlightsRace& race = m_pRace != nullptr ? *m_pRace : GameRace();
  if (highlight == nullptr || !race.IsOnBoardCameraPending() || m_pParticipants == nullptr) return;
  ActionRequest behaviour = QueryDefaultProvider(CObjectId("SendBehaviourAction"));
  // Tested before the view is touched: without a receiver for the action the name is not changed
  // either.
  if (!behaviour.IsValid()) return;
  const CZL_BaseVehicle* bike = race.GetVehicle(highlight->VehicleIndex_Target);
  if (bike == nullptr) return;
  const DB::IPilot* rider = GameData::FindPilot(m_pParticipants->GetRiderId(bike->ParticipantId));
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (rider == nullptr || view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  // The name is written ahead of the action that brings up the overlay.
  Screens::SetValue(view, "PlayerName", rider->GetSurname());
  KIV::GVariant text;
  text.SetString("HL_ON_BOARD");
  behaviour.AddArgument(text);
  behaviour.Send();
}

/*
 * Two page controllers for the scene after a race, both doing their work on entry. The first
 * fetches the quick race's result and starts the podium cut-scene; the second fills a panel with
 * the player's rider and his place and points for the weekend. They share no state: each finds its
 * own modules, so neither relies on the other having been entered first.
 */
#include "screens/results/ParcFermeControllers.h"

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/results/ItemResults.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/GVariant.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/PageContract.h"
#include "widgets/dataview/IModel.h"

namespace {

const KIV::LogContext& ParcFermeLog() {
  static const KIV::LogContext log("/UI/Controller/ParcFerme");
  return log;
}

}  // namespace

// ---- the podium cut-scene

const ClassID& ParcFermeController::StaticClassId() {
  static const Screens::PageClassId id("ParcFermeController");
  return id;
}

ParcFermeController::ParcFermeController(const ViewControllerCreationArgs& args) : ViewController(args) {}

void ParcFermeController::OnEnter() {
  CMacroController* macro = GetMacroController();
  m_pResults = Screens::FindPageModule<IResultsModule>(macro);
  m_pResources3d = Screens::FindPageModule<IResources3dModule>(macro);
  // The result is set up and fetched only for a quick race that is running or over; otherwise it
  // stays as it was, and the log below reports its count.
  if (m_pResults != nullptr && m_pResults->IsEventRunningOrCompleted(GameData::ContainerClass::QuickRaceContainer)) {
    m_RaceResult.InitQuickRaceResults(kResultItems);
    m_pResults->GetEventResult(GameData::ContainerClass::QuickRaceContainer, &m_RaceResult);
  }
  KIV::GVariant context;
  // A missing parameter, or one that is not an object id, leaves the context already held, and
  // that one is played.
  if (GetParam(kContextParam, context) && context.GetType() == KIV::kVariantObjectId) m_CutSceneContext = context.GetId();
  m_pCutScene = Screens::FindPageModule<ICutSceneModule>(macro);
  // The module is tested first, so false can mean no module or no such scene; the log line tells
  // the two apart.
  const bool played = m_pCutScene != nullptr && m_pCutScene->PlayCutScene(m_CutSceneContext);
  ParcFermeLog().Info("the parc ferme: %d classified, the podium cut-scene %s", m_RaceResult.GetUsedCount(),
                      m_pCutScene == nullptr ? "has no module" : (played ? "plays" : "is not found"));
}

// ---- the player's panel

const ClassID& ParcFermeResultController::StaticClassId() {
  static const Screens::PageClassId id("ParcFermeResultController");
  return id;
}

void ParcFermeResultController::OnEnter() {
  CMacroController* macro = GetMacroController();
  auto* choices = Screens::FindPageModule<IPlayerChoices>(macro);
  auto* profile = Screens::FindPageModule<IMyZEProfile>(macro);
  auto* results = Screens::FindPageModule<IResultsModule>(macro);
  auto* participants = Screens::FindPageModule<IParticipantsModule>(macro);
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (choices == nullptr || profile == nullptr || results == nullptr || participants == nullptr || view == nullptr) return;

  // The panel is for the first player, index 0, and his rider's id drives the lookups below.
  const CObjectId riderId = choices->GetPilotId(0);
  const DB::IPilot* rider = GameData::FindPilot(riderId);
  const CObjectId* categoryId = choices->GetCategoryId();
  const DB::Category* category = categoryId != nullptr ? DB::FindCategory(*categoryId) : nullptr;
  const DB::VehiclesConstructor* maker = GameData::FindPilotVehicleConstructor(riderId);
  const DB::Nation* nation = rider != nullptr ? DB::FindNation(rider->GetNationId()) : nullptr;
  // Every record is checked before the first write, so the panel never shows a flag or logo
  // without the rider it belongs to.
  if (rider == nullptr || category == nullptr || maker == nullptr || nation == nullptr) return;

  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "Flag", nation->m_BigImage);
  Screens::SetValue(view, "ManufacturerLogo", maker->m_Manufacturer);
  Screens::SetValue(view, "Name", rider->GetCompleteName());
  Screens::SetValue(view, "DriverNum", static_cast<int>(rider->GetNumber()));
  // The rider's identity, written above, stays on the panel without a quick race; place and points
  // are left unwritten.
  if (!results->IsEventRunningOrCompleted(GameData::ContainerClass::QuickRaceContainer)) return;
  // The quick race decides whether there is a result to show, but the place and points come from
  // the weekend's standings.
  GameData::EventResult weekend;
  weekend.InitForWeekend(kWeekendItems);
  results->GetEventResult(GameData::ContainerClass::WeekendContainer, &weekend);
  for (int i = 0; i < weekend.GetUsedCount(); ++i) {
    const GameData::WeekendItemResults* item = weekend.GetWeekendItem(i);
    // Matched by rider id, since the item holds a participant and the choices hold a rider. A null
    // item is skipped but still takes up a place.
    if (item == nullptr || participants->GetRiderId(item->GetParticipant()) != riderId) continue;
    // The list is in standing order, so index 4 is shown as position 5.
    Screens::SetValue(view, "Position", static_cast<unsigned>(i + 1));
    Screens::SetValue(view, "TotalPoints", static_cast<unsigned>(item->GetTotalPoints()));
    ParcFermeLog().Info("the parc ferme panel: the player's rider %u. of the weekend with %u point(s)",
                        static_cast<unsigned>(i + 1), static_cast<unsigned>(item->GetTotalPoints()));
    // The first match ends the search; if none is found, neither value is written.
    return;
  }
}

/*
 * Fill lists the teams of the chosen category with a percentage that tells how near the player's
 * reputation is to the one needed for hiring. HiringReputation finds the needed value and Interest
 * turns it into the percentage. The first rows receive just the target and wait for the view's
 * animation, whose end reaches OnAction, while later rows are written in their final state at
 * once. OnItemSelected reads the team id that Fill stored in the row and fills the detail panel,
 * so the rows must be filled before a selection.
 */
#include "screens/career/CareerTeamInterestController.h"

#include <algorithm>

#include "db/CareerLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "modules/ModuleInterfaces.h"
#include "screens/career/CareerPageSupport.h"
#include "widgets/views/ViewActions.h"

const ClassID& CareerTeamInterestController::StaticClassId() {
  static const Screens::PageClassId id("CareerTeamInterestController");
  return id;
}

CareerTeamInterestController::CareerTeamInterestController(const ViewControllerCreationArgs& args)
    : ViewController(args) {}

CareerTeamInterestController::~CareerTeamInterestController() = default;

// Gives the share of the hiring reputation already reached, from 0 to 100. With 2000 needed, 500
// gives 25, and 3000 is cut to 2000 and gives 100. A negative reputation gives 0.
float CareerTeamInterestController::Interest(KIV::int32 hiring, KIV::int64 reputation) {
  // A team that hires anyone, or names no hiring reputation, is fully interested.
  if (hiring <= 0) return 100.0f;
  const KIV::int64 reached = std::clamp<KIV::int64>(reputation, 0, hiring);
  return static_cast<float>(reached) / static_cast<float>(hiring) * 100.0f;
}

namespace {

// Looks through the team's own table for the entry at the shared hiring level and returns that
// entry's minimum reputation. The first match wins. The -1 for a missing team, missing thresholds
// or no such level is read by Interest as no requirement, so such a team shows 100%.
KIV::int32 HiringReputation(const CObjectId& teamId) {
  const DB::CareerTeam* careerTeam = DB::FindCareerTeam(teamId);
  const DB::TeamInterestContractsThresholds* thresholds = DB::GetTeamInterestContractsThresholds();
  if (careerTeam == nullptr || thresholds == nullptr) return -1;
  for (const DB::TeamInterestConvTable* entry : careerTeam->m_TeamInterestConvTable.m_Entries) {
    if (entry != nullptr && entry->m_InterestLevel == thresholds->m_HiringThreshold) return entry->m_MinReputation;
  }
  return -1;
}

}  // namespace

bool CareerTeamInterestController::Fill() {
  // The subscription is made before the view is looked up, so it stands even if Fill then returns
  // false.
  Screens::SubscribeListEvent(m_ItemSelected, this, Screens::kListItemSelected,
                              &CareerTeamInterestController::OnItemSelected);
  CMacroController* macro = GetMacroController();
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  CObjectId category;
  if (auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(macro)) {
    KIV::GVariant value;
    // With no stored category, or one of another type, the default id goes into the team search
    // below.
    if (selections->GetValue(CObjectId("TeamInterestCategory"), value) && value.GetType() == KIV::kVariantObjectId) {
      category = value.GetId();
    }
  }
  KIV::CGrowableArray<CObjectId> careerTeams;
  GameData::CollectCareerTeamsOfCategory(category, careerTeams);
  KIV::CGrowableArray<CObjectId> teams;
  // Walking the team table and keeping the collected ids gives the rows the table's order rather
  // than the order of collection.
  for (int i = 0; i < DB::GetTeamCount(); ++i) {
    const DB::Team* team = DB::GetTeamAt(static_cast<KIV::uint32>(i));
    if (team != nullptr && careerTeams.Find(team->m_Key) >= 0) teams.PushBack(team->m_Key);
  }
  // Wide enough for the unsigned reputation without turning large values negative, and the type
  // Interest expects.
  KIV::int64 reputation = 0;
  if (auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(macro)) {
    reputation = season->GetReputation();
  } else {
    unsigned int fake = 0;
    // Without a season module the figure is taken from the view itself. If it cannot be read, fake
    // keeps its starting value of 0.
    Screens::ReadValueAt(view, "FakeReputation", fake);
    reputation = fake;
  }
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Teams");
  if (rows != nullptr) rows->Resize(static_cast<unsigned>(teams.Count()));
  for (int i = 0; i < teams.Count(); ++i) {
    const DB::Team* team = DB::FindTeam(teams[i]);
    Widgets::DataView::IModel* row = rows != nullptr ? rows->GetItem(static_cast<unsigned>(i)) : nullptr;
    if (team == nullptr || row == nullptr) continue;
    // OnItemSelected reads this id back to learn which team a row stands for, so it belongs to the
    // handler's contract as much as to the display.
    Screens::SetValue(row, "ID", team->m_Key);
    Screens::SetValue(row, "Name", team->m_Name);
    Screens::SetValue(row, "Image", team->m_Logo);
    const float interest = Interest(HiringReputation(team->m_Key), reputation);
    Screens::SetValue(row, "Interest", interest);
    // Rows below this limit have their current value and completion mark left out here, because
    // they are animated. The mark follows in OnAction. Rows from the limit on get the final value
    // now and need no animation to look right.
    if (static_cast<unsigned>(i) >= kFirstRowShownAtOnce) {
      Screens::SetValue(row, "CurrentInterestValue", interest);
      Screens::SetValue(row, "ShowTeamInterestComplete", interest >= 100.0f);
    }
    CareerPages::Log().Info("team interest %d: %s, %.0f%%", i + 1, CareerPages::ForLog(team->m_Name).c_str(),
                            static_cast<double>(interest));
  }
  Screens::SetValue(view, "StartIndex", 0);
  CareerPages::Log().Info("team interest: %d team(s), reputation %lld", teams.Count(),
                          static_cast<long long>(reputation));
  return true;
}

void CareerTeamInterestController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // The flag lets just the first end of the animation through, so later notices do not rewrite the
  // rows.
  if (!name.Equals("InterpolationEnded") || m_bInterpolationHandled) return;
  m_bInterpolationHandled = true;
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Teams");
  if (rows == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  for (unsigned i = 0; i < rows->GetCount(); ++i) {
    float interest = 0.0f;
    if (!Screens::ReadValueAt(rows->GetItem(i), "Interest", interest)) continue;
    // The mark is worked out from the "Interest" stored by Fill, with the same limit as there: 100
    // passes and 99.9 does not. Rows already marked by Fill get the same answer again.
    Screens::SetValue(rows->GetItem(i), "ShowTeamInterestComplete", interest >= 100.0f);
  }
}

void CareerTeamInterestController::LoadTextureDirectly(const KIV::TString<char>& image) {
  Screens::LoadTextureDirectly(*this, image);
}

void CareerTeamInterestController::OnItemSelected(Widgets::ListEventParam& param) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Teams");
  CObjectId teamId;
  // An event for no valid row leaves teamId at its default, and the team lookup below then ends
  // the handler with the panel unchanged.
  if (rows != nullptr && Screens::IsRowOf(param.m_iItem, static_cast<int>(rows->GetCount()))) {
    Screens::ReadValueAt(rows->GetItem(static_cast<unsigned>(param.m_iItem)), "ID", teamId);
  }
  const DB::Team* team = DB::FindTeam(teamId);
  if (team == nullptr || view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Widgets::DataView::IModel* current = view->FindByPath("CurrentTeam");
  if (current != nullptr) {
    Screens::SetValue(current, "Name", team->m_Name);
    // Bike and constructor are looked up separately, and each is written only if found, so a team
    // lacking one still shows the rest.
    if (const DB::Vehicle* vehicle = GameData::FindTeamVehicle(teamId)) Screens::SetValue(current, "BikeName", vehicle->m_Name);
    if (const DB::VehiclesConstructor* maker = GameData::FindTeamVehicleConstructor(teamId)) {
      Screens::SetValue(current, "ConstructorLogo", maker->m_Manufacturer);
    }
    Screens::SetValue(current, "Performance", static_cast<int>(team->m_Performance));
    KIV::CGrowableArray<CObjectId> riders;
    GameData::CollectTeamPilots(teamId, &riders);
    if (Widgets::DataView::IArrayModel* pilots = Screens::FindArrayChild(current, "Pilots")) {
      // Sized to the riders collected, so a team with fewer riders than the one shown before
      // leaves no surplus entries.
      pilots->Resize(static_cast<unsigned>(riders.Count()));
      for (int i = 0; i < riders.Count(); ++i) {
        const DB::IPilot* rider = GameData::FindPilot(riders[i]);
        Widgets::DataView::IModel* item = pilots->GetItem(static_cast<unsigned>(i));
        if (rider == nullptr || item == nullptr) continue;
        Screens::SetValue(item, "Image", rider->GetPictureImage());
        if (const DB::Nation* nation = DB::FindNation(rider->GetNationId())) Screens::SetValue(item, "FlagNation", nation->m_BigImage);
        Screens::SetValue(item, "Name", rider->GetCompleteName());
        Screens::SetValue(item, "Number", static_cast<int>(rider->GetNumber()));
        // The player's own rider is the one case whose picture is also passed to the direct
        // texture load; the other riders just have the image name set.
        if (rider->GetId() == CObjectId("CUSTOM_PILOT")) LoadTextureDirectly(rider->GetPictureImage());
      }
    }
  }
  // Set after the details and under the same commit guard, so the panel is switched on together
  // with the new team's data.
  Screens::SetValue(view, "ShowCurrentTeam", true);
  CareerPages::Log().Info("team interest: %s shown", CareerPages::ForLog(team->m_Name).c_str());
}

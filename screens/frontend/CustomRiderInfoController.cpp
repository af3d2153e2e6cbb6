/*
 * Shows the player's custom rider on its page and keeps the record behind the 3D preview in step
 * with edits. Entering copies the rider's look from the profile into members, fills the data view,
 * starts listening to the profile and writes the preview once. After that, each profile notice
 * refills the view at once, while a changed look value goes into its member and reaches the
 * preview only after a quiet wait counted in Update. The member values, not the profile, feed most
 * of the preview record.
 */
#include "screens/frontend/CustomRiderInfoController.h"

#include "career/CareerModuleInterfaces.h"
#include "db/CrossLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/GColor.h"
#include "kiv/core/LogContext.h"

namespace {

const KIV::LogContext& RiderInfoLog() {
  static const KIV::LogContext log("/UI/SCREENS/CUSTOM_RIDER");
  return log;
}

TextLib::TextEntry Literal(const char16_t* text) {
  TextLib::TextEntry entry;
  entry.SetLiteral(text != nullptr ? text : u"");
  return entry;
}

CObjectId IdOf(const KIV::GVariant& value) {
  // An id may arrive as an object id or as its 64-bit number, and both give the same kind of
  // result.
  return value.GetType() == KIV::kVariantObjectId ? value.GetId() : CObjectId::FromUInt64(value.GetUInt64());
}

}  // namespace

const ClassID& CustomRiderInfoController::StaticClassId() {
  static const Screens::PageClassId id("CustomRiderInfoController");
  return id;
}

CustomRiderInfoController::~CustomRiderInfoController() {
  // A page destroyed without its exit must not stay among the profile's listeners.
  if (m_pListening != nullptr) m_pListening->RemoveListener(this);
}

void CustomRiderInfoController::LoadValues() {
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  // Without a profile the members keep the values they had.
  if (profile == nullptr) return;
  m_helmet = profile->GetRiderHelmet();
  m_color = profile->GetRiderColor();
  m_number = profile->GetRiderNumber();
  m_height = profile->GetRiderHeight();
  m_font = profile->GetRiderFont();
  m_nickname.Assign(profile->GetRiderNickname());
  // The preview takes its colours from these bytes and not from m_color, so they must be renewed
  // whenever m_color changes.
  DB::GetColorBytes(m_colorBytes, m_color);
}

void CustomRiderInfoController::OnEnter() {
  LoadValues();
  Widgets::DataView::IModel* view = Screens::FindDataView("CustomRiderInfoDV");
  if (Widgets::DataView::IArrayModel* pictures = Screens::FindArrayChild(view, "Pictures")) {
    // This guard ends with the block, before FillView opens its own on the same view.
    Widgets::DataView::ModelCommitGuard commit(view);
    const int count = DB::GetRiderPortraitCount();
    // The array has one slot per portrait index; a portrait that is not found leaves its slot
    // unwritten, so later pictures keep their own index.
    pictures->Resize(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) {
      const DB::NamedImage* portrait = DB::GetRiderPortraitAt(static_cast<KIV::uint32>(i));
      if (portrait != nullptr) pictures->SetValueAtIndex<KIV::TString<char>>(static_cast<unsigned>(i), &portrait->m_Image);
    }
  }
  FillView();
  if (auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController)) {
    profile->AddListener(this);
    // The module is remembered so that leaving the page, or destroying it, removes the listener
    // from the same object without another lookup.
    m_pListening = profile;
  }
  if (auto* resources = Screens::FindPageModule<IResources3dModule>(m_pMacroController)) {
    MenuSelectionData& riders = resources->GetMenuRiders();
    riders.SelectionIndex = 0;
    // UpdatePreview writes to the first rider record and gives up when there is none, so the list
    // is sized before the call below.
    riders.RiderData.Resize(1);
  }
  UpdatePreview();
}

void CustomRiderInfoController::FillView() {
  // This is set before the early return, as UpdatePreview needs it to choose the team even when
  // the view is missing.
  m_outsideCareer = Screens::FindPageModule<ICareerSeasonInfoModule>(m_pMacroController) == nullptr;
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  Widgets::DataView::IModel* view = Screens::FindDataView("CustomRiderInfoDV");
  if (profile == nullptr || view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "Name", Literal(profile->GetRiderName()));
  Screens::SetValue(view, "Surname", Literal(profile->GetRiderSurname()));
  Screens::SetValue(view, "Nickname", Literal(profile->GetRiderNickname()));
  Screens::SetValue(view, "Number", static_cast<int>(profile->GetRiderNumber()));
  const DB::NamedImage* portrait = DB::FindRiderPortrait(profile->GetRiderPortrait());
  view->SetStringAt("Picture", portrait != nullptr ? portrait->m_Image : KIV::TString<char>());
  // An unknown nation leaves the flag already in the view, whereas an unknown portrait above
  // writes an empty picture name.
  if (const DB::Nation* nation = DB::FindNation(profile->GetRiderNation())) view->SetStringAt("NationFlag", nation->m_BigImage);
}

void CustomRiderInfoController::OnRiderValue(const CObjectId& key, const KIV::GVariant* value) {
  // The view is refilled from the profile and not from the value passed in, so it shows the change
  // only if the profile already holds it.
  FillView();
  if (value == nullptr) {
    // A null value carries nothing to store: "ALL" reads every look member from the profile again,
    // and other keys end with the refilled view.
    if (key == CObjectId("ALL")) LoadValues();
    return;
  }
  const bool color = key == CObjectId("COLOR");
  const bool height = key == CObjectId("HEIGHT");
  const bool helmet = key == CObjectId("HELMET");
  const bool nickname = key == CObjectId("NICKNAME");
  const bool number = key == CObjectId("NUMBER");
  const bool font = key == CObjectId("FONT");
  // Other keys, such as a changed name, concern only the view and do not restart the wait.
  if (!(color || height || helmet || nickname || number || font)) return;
  // Each change of the look starts the wait again.
  m_refreshTimer = 0.0f;
  m_refreshPending = true;
  if (color) {
    m_color = IdOf(*value);
    DB::GetColorBytes(m_colorBytes, m_color);
  } else if (height) {
    m_height = value->GetInt();
  } else if (helmet) {
    m_helmet = IdOf(*value);
  } else if (nickname) {
    // A value that is not a wide string clears the nickname.
    m_nickname.Assign(value->GetType() == KIV::kVariantWString ? value->GetWString().c_str() : u"");
  } else if (number) {
    m_number = value->GetInt();
  } else {
    m_font = IdOf(*value);
  }
}

void CustomRiderInfoController::Update(float frameTime) {
  if (!m_refreshPending) return;
  // The frame that brings the sum to kRefreshDelay or beyond updates the preview in the same call.
  // Since every look change sets the sum back to zero, a run of quick edits leads to one update
  // after the last of them.
  const float waited = m_refreshTimer + frameTime;
  if (waited < kRefreshDelay) {
    m_refreshTimer = waited;
    return;
  }
  m_refreshTimer = 0.0f;
  m_refreshPending = false;
  UpdatePreview();
}

void CustomRiderInfoController::UpdatePreview() {
  auto* resources = Screens::FindPageModule<IResources3dModule>(m_pMacroController);
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  if (resources == nullptr || profile == nullptr) return;
  MenuSelectionData& riders = resources->GetMenuRiders();
  if (riders.RiderData.Count() < 1) return;
  OfficialPilotMetadata& record = riders.RiderData[0];
  record.IsCustom = true;
  record.RiderId = GameDataIds::kCustomPilot;
  // Outside a career the rider gets the entity of kNoTeam, and the profile's team is not asked
  // for.
  record.TeamId = DB::GetTeamGameEntity(m_outsideCareer ? GameDataIds::kNoTeam : profile->GetRiderTeam());
  const KIV::GColor colour(m_colorBytes[0], m_colorBytes[1], m_colorBytes[2], m_colorBytes[3]);
  // The one rider colour serves the number, the boots and the gloves alike.
  record.NumberColor = colour;
  record.BootsColor = colour;
  record.GlovesColor = colour;
  record.HelmetId = m_helmet;
  record.Nickname = m_nickname;
  record.Number = m_number;
  record.Font = m_font;
  ++m_previews;
  RiderInfoLog().Info("custom rider preview %d: helmet %016llx, number %d", m_previews,
                      static_cast<unsigned long long>(m_helmet.ToUInt64()), static_cast<int>(m_number));
  // The event comes after the record is complete, so a handler that reads the record finds the new
  // look.
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent("CutScene/CustomRider/RiderChanged", nullptr, nullptr);
}

void CustomRiderInfoController::OnExit() {
  if (m_pListening != nullptr) m_pListening->RemoveListener(this);
  // Cleared so that the destructor does not remove the listener a second time.
  m_pListening = nullptr;
}

/*
 * Fills the data views of two pages shown before a race. The summary page gathers category, track,
 * rider, options and race length from the player's choices and the option modules; the overprint
 * page shows the followed rider's name and the weather of the chosen session. Each does its
 * filling in OnEnter and then logs what it showed. Missing modules or records lead to fields being
 * left alone, not to an error. The summary also follows list events to move the focus among its
 * lines.
 */
#include "screens/frontend/PreRaceControllers.h"

#include <cmath>
#include <cstdio>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "widgets/views/ViewActions.h"

namespace {

const KIV::LogContext& PreRacePageLog() {
  static const KIV::LogContext log("/UI/SCREENS/PRE_RACE");
  return log;
}

constexpr const char* kPreRaceOptionsView = "PreRaceOptionContentDV";
constexpr const char* kPreRaceOverprintView = "PreRaceOverprintDataView";
constexpr const char* kPreRaceOptionList = "PreRaceOptionChanged";

const CObjectId& PreRaceCustomPilotId() {
  static const CObjectId id("CUSTOM_PILOT");
  return id;
}

// "ShowGenericChampImg" counts only as a bool that is true.
bool PreRaceShowsGenericChampionship(const ViewController& page) {
  // The order matters: GetParam fills the value, and its type is tested before GetBool reads it. A
  // missing parameter gives false.
  KIV::GVariant value;
  return page.GetParam("ShowGenericChampImg", value) && value.GetType() == KIV::kVariantBool && value.GetBool();
}

void PreRaceLoadTextureDirectly(ViewController& page, const KIV::TString<char>& image) {
  // The result only chooses the log line; the caller goes on either way.
  if (Screens::LoadTextureDirectly(page, image)) {
    PreRacePageLog().Info("pre-race summary: the view loads \"%s\" as a texture", image.c_str());
  } else {
    PreRacePageLog().Info("pre-race summary: no view loads \"%s\" as a texture", image.c_str());
  }
}

// Widens the text byte by byte, which is enough for the ASCII digits, sign and point it is given.
// At most 31 characters are copied, so the last element of the zeroed array remains the terminator
// and longer text is cut. The cast through unsigned char prevents sign extension: where char is
// signed, byte 0xE9 would otherwise become 0xFFE9.
TextLib::TextEntry PreRaceWideLiteral(const char* text) {
  char16_t wide[32] = {};
  for (int i = 0; i < 31 && text[i] != '\0'; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  TextLib::TextEntry entry;
  entry.SetLiteral(wide);
  return entry;
}

}  // namespace

// ---- the pre-race summary

const ClassID& PreRaceOptionsController::StaticClassId() {
  static const Screens::PageClassId id("PreRaceOptionsController");
  return id;
}

PreRaceOptionsController::PreRaceOptionsController(const ViewControllerCreationArgs& args) : ViewController(args) {
  // Subscribed in the constructor, so the handler is bound once for the page object, however often
  // the page is entered.
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &PreRaceOptionsController::OnItemChanged);
}

PreRaceOptionsController::~PreRaceOptionsController() = default;

void PreRaceOptionsController::OnEnter() {
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  auto* raceOptions = Screens::FindPageModule<IRaceOptionsModule>(m_pMacroController);
  auto* options = Screens::FindPageModule<IOptionsModule>(m_pMacroController);
  Widgets::DataView::IModel* view = Screens::FindDataView(kPreRaceOptionsView);
  // All four are needed, and testing them together lets the rest of the method use the pointers
  // freely. The log names the data view when it is missing, even if modules are missing as well.
  if (choices == nullptr || raceOptions == nullptr || options == nullptr || view == nullptr) {
    PreRacePageLog().Info("pre-race summary entered without its %s: nothing shown",
                          view == nullptr ? "data view" : "modules");
    return;
  }
  Widgets::DataView::ModelCommitGuard commit(view);
  const CObjectId* categoryId = choices->GetCategoryId();
  // Without a category the logo is left alone, but the method goes on, and a default id is used
  // for the lap count and the log.
  const CObjectId category = categoryId != nullptr ? *categoryId : CObjectId();
  if (const DB::Category* record = categoryId != nullptr ? DB::FindCategory(*categoryId) : nullptr) {
    Screens::SetValue(view, "CatogoryImg", record->m_Logo);
  }

  // The generic display comes first, and the chosen track is then not looked up at all, so neither
  // its name nor its picture reaches the view. A track without a record leaves both fields
  // untouched.
  if (PreRaceShowsGenericChampionship(*this)) {
    Screens::SetValue(view, "SelectedTrackName", TextLib::TextEntry::FromKey("NON_SELECTABLE", 0));
    Screens::SetValue(view, "TrackImg", KIV::TString<char>("TrackRandom_Icon"));
  } else if (const DB::Track* track = DB::FindTrack(choices->GetTrackId())) {
    Screens::SetValue(view, "TrackImg", track->m_Icon);
    Screens::SetValue(view, "SelectedTrackName", track->m_Name);
  }

  const CObjectId riderId = choices->GetPilotId(0);
  const DB::IPilot* rider = GameData::FindPilot(riderId);
  // Without a rider record the rider and bike fields stay as they were, and the options and the
  // race length are still filled.
  if (rider != nullptr) {
    Screens::SetValue(view, "BikeImg", rider->GetBikeImage());
    Screens::SetValue(view, "RiderImg", rider->GetPictureImage());
    Screens::SetValue(view, "SelectedRiderName", rider->GetCompleteName());
    // The bike's picture comes from the rider but its name from the vehicle record, so a missing
    // vehicle leaves out just the name.
    if (const DB::Vehicle* vehicle = DB::FindVehicle(rider->GetVehicleId())) {
      Screens::SetValue(view, "SelectedBikeName", vehicle->m_Name);
    }
    // The custom rider's pictures are made by the game: the view takes them as textures directly.
    if (rider->GetId() == PreRaceCustomPilotId()) {
      PreRaceLoadTextureDirectly(*this, rider->GetPictureImage());
      PreRaceLoadTextureDirectly(*this, rider->GetBikeImage());
    }
  }

  // Fills the option rows and hands back the AI difficulty, which is needed here only for the log.
  const KIV::int32 difficulty = Screens::FillRaceOptionRows(view, options, raceOptions);

  const KIV::int32 laps = raceOptions->GetLapsCount(category, choices->GetWeekendId());
  // The count is passed as the named parameter "value" and not built into a string here, so for 12
  // laps the entry holds its key and value = 12.
  TextLib::TextEntry length = TextLib::TextEntry::FromKey("LENGTH_IN_LAPS_PARAM", 0);
  length.SetKeyName("OL_RACE_LENGTH", 0);
  length.SetParamUInt(TextLib::TextEntry::ParamName(u"value"), static_cast<KIV::uint32>(laps));
  Screens::SetValue(view, "Length", length);

  Screens::FillRidingHelpsData(view, options);
  PreRacePageLog().Info("pre-race summary: track %016llX, category %016llX, rider %016llX, %d lap(s), AI difficulty %d",
                        static_cast<unsigned long long>(choices->GetTrackId().ToUInt64()),
                        static_cast<unsigned long long>(category.ToUInt64()),
                        static_cast<unsigned long long>(riderId.ToUInt64()), static_cast<int>(laps),
                        static_cast<int>(difficulty));
}

void PreRaceOptionsController::OnItemChanged(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, kPreRaceOptionList)) return;
  const unsigned int item = static_cast<unsigned int>(param.m_iItem);
  unsigned int current = 0;
  bool restarted = false;
  // MoveListFocus reports through current and restarted, which serve the log line below. When it
  // returns false, the handler ends without logging.
  if (!Screens::MoveListFocus(*this, Screens::FindDataView(kPreRaceOptionsView), item, current, restarted)) return;
  PreRacePageLog().Info("pre-race summary: line %u focused (was %u)%s", item, current,
                        restarted ? ", the view restarts" : "");
}

// ---- the pre-race overprint

const ClassID& PreRaceOverprintController::StaticClassId() {
  static const Screens::PageClassId id("PreRaceOverprintController");
  return id;
}

PreRaceOverprintController::PreRaceOverprintController(const ViewControllerCreationArgs& args) : ViewController(args) {}

PreRaceOverprintController::~PreRaceOverprintController() = default;

void PreRaceOverprintController::OnEnter() {
  // Reset first, so that an entry on which no rider is found logs the default id and not the rider
  // of an earlier entry.
  m_FollowedRider = CObjectId();
  // The modules are fetched without a test here; each fill method checks the ones it uses, so a
  // missing weather module does not cost the player's name.
  m_pWeather = Screens::FindPageModule<IWeatherConditionsModule>(m_pMacroController);
  m_pPlayerChoices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  m_pOptions = Screens::FindPageModule<IOptionsModule>(m_pMacroController);
  m_pParticipants = Screens::FindPageModule<IParticipantsModule>(m_pMacroController);
  m_pUIPlayerSelections = Screens::FindPageModule<IUIPlayerSelectionsModule>(m_pMacroController);
  Widgets::DataView::IModel* view = Screens::FindDataView(kPreRaceOverprintView);
  if (view == nullptr) {
    PreRacePageLog().Info("pre-race overprint entered without its data view: nothing shown");
    return;
  }
  {
    // The inner block ends the guard's life before the values are read back below.
    Widgets::DataView::ModelCommitGuard commit(view);
    FillPlayerName(view);
    FillWeather(view);
  }
  // What the player sees, as the view holds it after the fill.
  int air = 0, ground = 0;
  unsigned int wind = 0;
  bool celsius = true, metres = true;
  // Read from the view and not taken from the fill, because FillWeather may return without
  // writing; the log then gives what the view already held.
  Screens::ReadValueAt(view, "AirTempValue", air);
  Screens::ReadValueAt(view, "TrackTempValue", ground);
  Screens::ReadValueAt(view, "WindSpeed", wind);
  Screens::ReadValueAt(view, "CelsiusUnit", celsius);
  Screens::ReadValueAt(view, "MetersUnit", metres);
  KIV::TString<char> weather;
  Screens::ReadValueAt(view, "WeatherImg", weather);
  PreRacePageLog().Info("pre-race overprint: rider %016llX, air %d, track %d (%s), wind %u (%s), weather \"%s\"",
                        static_cast<unsigned long long>(m_FollowedRider.ToUInt64()), air, ground,
                        celsius ? "celsius" : "fahrenheit", wind, metres ? "metres" : "no metres", weather.c_str());
}

// Follows a chain from the current race to the vehicle the camera follows, then by its participant
// id to the rider id and the pilot record. If a link is missing, "PlayerName" and m_FollowedRider
// stay as they were.
void PreRaceOverprintController::FillPlayerName(Widgets::DataView::IModel* view) {
  CAbsRace* race = GetCurrentRace();
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  if (race == nullptr || m_pParticipants == nullptr || cameras == nullptr) return;
  const CZL_BaseVehicle* followed = cameras->GetFollowedObject(*race, 0);
  if (followed == nullptr) return;
  if (const DB::IPilot* rider = GameData::FindPilot(m_pParticipants->GetRiderId(followed->ParticipantId))) {
    m_FollowedRider = rider->GetId();
    Screens::SetValue(view, "PlayerName", rider->GetCompleteName());
  }
}

void PreRaceOverprintController::FillWeather(Widgets::DataView::IModel* view) {
  if (m_pWeather == nullptr || m_pPlayerChoices == nullptr || m_pOptions == nullptr || m_pUIPlayerSelections == nullptr) {
    return;
  }
  const CObjectId* category = m_pPlayerChoices->GetCategoryId();
  // The weather module is asked by time period, so the weekend, category and session are first
  // resolved to one. Its key drives every lookup below; without a period not even the unit flags
  // are written.
  const DB::TimePeriod* period =
      category != nullptr ? DB::GetSessionTimePeriod(m_pPlayerChoices->GetWeekendId(), *category,
                                                     m_pPlayerChoices->GetCurrentWeekendSessionId())
                          : nullptr;
  if (period == nullptr) return;

  const bool celsius = m_pOptions->GetCelsiusUnit();
  Screens::SetValue(view, "CelsiusUnit", celsius);
  // Temperatures below zero stay below zero in either unit.
  auto shown = [celsius](KIV::int32 degrees) {
    // Whole Celsius degrees pass unchanged. For Fahrenheit, -5 gives -9 + 32 = 23 and -20 gives
    // -36 + 32 = -4. The cast drops the fraction towards zero: 21 gives 69.8, shown as 69.
    const float value = celsius ? static_cast<float>(degrees) : static_cast<float>(degrees * 1.8 + 32.0);
    return static_cast<int>(value);
  };
  Screens::SetValue(view, "AirTempValue", shown(m_pWeather->GetAirTemperature(period->m_Key)));
  Screens::SetValue(view, "TrackTempValue", shown(m_pWeather->GetGroundTemperature(period->m_Key)));

  const bool metres = m_pOptions->GetMeterUnit();
  Screens::SetValue(view, "MetersUnit", metres);
  // A negative speed is shown as 0. That also keeps the cast to unsigned further down defined, as
  // converting a float such as -3.0 to unsigned is not.
  const KIV::int32 speed = m_pWeather->GetWindSpeed(period->m_Key);
  // The number and the text show the same value, whether or not the page has the text.
  float wind = speed > 0 ? static_cast<float>(speed) : 0.0f;
  if (!metres) wind *= 0.2777778f;
  TextLib::TextEntry windText;
  // The read only tests whether the view has this field; the text it returns is not used and is
  // replaced below.
  if (Screens::ReadValueAt(view, "WindSpeedText", windText)) {
    char digits[32];
    // With metres the text is a whole number, otherwise it keeps one decimal of the scaled speed:
    // a speed of 20 gives "20" or, from 5.56, "5.6".
    if (metres) {
      std::snprintf(digits, sizeof digits, "%d", static_cast<int>(wind));
    } else {
      std::snprintf(digits, sizeof digits, "%2.1f", static_cast<double>(wind));
    }
    Screens::SetValue(view, "WindSpeedText", PreRaceWideLiteral(digits));
  }
  Screens::SetValue(view, "WindSpeed", static_cast<unsigned int>(wind));

  // Name and degree are written together or not at all, so the text and the angle always belong to
  // the same direction record.
  if (const DB::WindDirection* direction = DB::FindWindDirection(m_pWeather->GetWindDirection(period->m_Key))) {
    Screens::SetValue(view, "Direction", direction->m_Name);
    Screens::SetValue(view, "WindDirectionDegree", static_cast<int>(direction->m_Degree));
  }
  // Looked up separately from the wind direction, so a missing direction does not keep the weather
  // picture from being set.
  if (const DB::WeatherCondition* condition = DB::FindWeatherCondition(m_pWeather->GetWeatherId(period->m_Key))) {
    Screens::SetValue(view, "WeatherImg", condition->m_WeatherIcon);
  }
}

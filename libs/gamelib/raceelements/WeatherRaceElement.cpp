/*
 * Moves the race's weather status from a category's initial values to its final ones as the race
 * fraction goes from 0 to 1, and hands the result to wheels, clouds and world. Init has to come
 * first: it ties Status to the race, reads the weather file and picks the category that the later
 * calls read. Setup then writes the initial status, Update advances the fraction, recomputes the
 * status and sets the wheel contacts, and FrameUpdate passes the same status on for drawing. With
 * dynamic rain the two wetness levels are running sums over the steps, which is why they travel in
 * the snapshot beside the fraction.
 */
#include "gamelib/raceelements/WeatherRaceElement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <string>

#include "ai/RaceAISide.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/world/GameWorld.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/MetadataRegistry.h"
#include "net/BitStream.h"
#include "physics/splines/SampledSpline.h"
#include "renderlib/passes/SkyPasses.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// Shared by the constructor and the destructor, so that the entry removed is the one that was
// added.
constexpr const char* kWeatherRegistryName = "Race.EvolvingTrack";
// sqrt(20): where the racing-line bump reaches 0.
constexpr float kRacingLineHalfWidth = 4.472136f;

const KIV::LogContext& WeatherLog() {
  static const KIV::LogContext log("/GAME/RACE/ELEMENTS/WEATHER");
  return log;
}

// Stands in for both ends when no category is chosen, so Update blends zeros without a null check.
// The static keeps the returned reference valid.
const WeatherStatus& ZeroWeatherStatus() {
  static const WeatherStatus s_zero;
  return s_zero;
}

// f is not clamped here: the result stays between a and b only because the race fraction is kept
// within [0, 1].
float WeatherLerp(float a, float b, float f) { return (b - a) * f + a; }
// A NaN passes through std::clamp unchanged, so values from outside need their own finite check
// first, as in ReadState.
float WeatherUnit(float v) { return std::clamp(v, 0.0f, 1.0f); }
// v^g, 0 for v at or below 0.
float WeatherGammaLevel(float v, float g) { return v > 0.0f ? std::pow(v, g) : 0.0f; }

}  // namespace

// With a = 1 the bump is 1 at d = 0 and (4 - 20)^2 * 0.0025 = 0.64 at d = 2. The early return is
// needed because the polynomial climbs again past its zero: at d = 6 it would give 0.64 once more.
float RacingLineFactor(float a, float d) {
  if (std::fabs(d) > kRacingLineHalfWidth) return 0.0f;
  const float e = d * d - 20.0f;
  return a * e * e * 0.0025f;
}
// The line dries first: at asphaltWet 0.5 the result is 0 on the line, 1 - 0.64 = 0.36 at d = 2
// and 1 beyond the bump. At asphaltWet 1 it is 1 at every distance, and at 0 it is 0 at every
// distance.
float RacingLineWetness(float asphaltWet, float d) { return WeatherUnit(2.0f * asphaltWet - RacingLineFactor(1.0f, d)); }
float RacingLineRubber(float asphaltRubber, float d) { return WeatherUnit(RacingLineFactor(asphaltRubber, d)); }

const KIV::uint64& WeatherRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("WeatherRaceElementConfig");
  return s_id;
}
RaceElement* WeatherRaceElement::Config::CreateElement() const { return MemNew<WeatherRaceElement>(); }

const KIV::uint64& WeatherRaceElement::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("WeatherRaceElement");
  return s_id;
}

WeatherRaceElement::WeatherRaceElement() {
  // The registry holds a bare pointer to this element, so the destructor has to take the entry out
  // again.
  KIV::MetadataRegistry::AddEntry(kWeatherRegistryName, this, GetMetadata());
  m_RestartHandler.Bind(this, &WeatherRaceElement::OnRestart);
  m_RestartHandler.Subscribe("Race/LifeTime/Restart");
  m_WeatherChangedHandler.Bind(this, &WeatherRaceElement::OnWeatherChanged);
  m_WeatherChangedHandler.Subscribe("Gfx/WeatherChanged", StringEventParams::GetMetadata());
}

WeatherRaceElement::~WeatherRaceElement() {
  KIV::MetadataRegistry::RemoveEntry(kWeatherRegistryName);
  m_RestartHandler.Leave();
  m_WeatherChangedHandler.Leave();
  // CurrCategory points into GlobalConfig, so it is cleared before the record it points into is
  // deleted.
  CurrCategory = nullptr;
  if (GlobalConfig != nullptr) MemDelete(GlobalConfig);
  GlobalConfig = nullptr;
}

// The class ID is compared before the static_cast, so settings of another class, or none, give the
// element's own defaults instead of a wrong cast.
const WeatherSettings& WeatherRaceElement::GetWeatherSettings() const {
  if (m_pSettings != nullptr && m_pSettings->GetClassID() == WeatherSettings::StaticClassID()) {
    return *static_cast<const WeatherSettings*>(m_pSettings);
  }
  return m_DefaultSettings;
}

const WeatherStatus& WeatherRaceElement::Initial() const {
  return CurrCategory != nullptr ? CurrCategory->InitialStatus : ZeroWeatherStatus();
}
const WeatherStatus& WeatherRaceElement::Final() const {
  return CurrCategory != nullptr ? CurrCategory->FinalStatus : ZeroWeatherStatus();
}

// Prepares what the other methods rely on. The order matters: the category can only be picked once
// the file is in GlobalConfig, and the rain curve is generated from the category picked.
void WeatherRaceElement::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  Status = race != nullptr ? &race->GetWeatherStatus() : nullptr;
  RaceElement::Init(config, settings != nullptr ? settings : &m_DefaultSettings, race);
  // The file is read on the first Init only. A later Init keeps the record and just selects from
  // it again.
  if (GlobalConfig == nullptr) {
    GlobalConfig = MemNew<GlobalWeatherConfig>();
    // Only a config of this element's own class has a file name to read. With another class, or
    // with an empty name, GlobalConfig stays a default record without sessions.
    const bool own = config != nullptr && config->GetClassID() == Config::StaticClassID();
    const char* path = own ? static_cast<const Config*>(config)->ConfigFileName.c_str() : nullptr;
    if (GlobalConfig != nullptr && path != nullptr && path[0] != '\0') {
      XmlMetadataReader reader;
      std::string refused;
      if (reader.ReadFile(path, GlobalConfig, GlobalWeatherConfig::GetMetadata()) == nullptr) {
        WeatherLog().Error("the weather file %s does not read: no weather category", path);
      } else if (!CheckRecordNumbers(GlobalConfig, GlobalWeatherConfig::GetMetadata(), refused)) {
        // A "nan" or "inf" wind or wetness made the track's wetness and the wind's waves NaN: the file
        // goes as one that does not read.
        WeatherLog().Error("the weather file %s is refused: %s: no weather category", path, refused.c_str());
        // Values may already have been stored in the record, so it is replaced as a whole. The new
        // one has no sessions, SelectCategory returns at once and Initial and Final fall back to
        // zeros.
        MemDelete(GlobalConfig);
        GlobalConfig = MemNew<GlobalWeatherConfig>();
      }
    }
  }
  const CAbsRaceSettings* raceSettings = race != nullptr ? race->GetSettings() : nullptr;
  SelectCategory(raceSettings != nullptr ? raceSettings->Weather : CObjectId(), GetWeatherSettings().SessionId);
  if (CurrCategory != nullptr) m_RainCurve.Generate(CurrCategory->RainfallEvolving, 0.0f, 1.0f, 0);
}

// The first session with a matching ID is used, or the first in the file if none matches.
// CurrCategory is not reset here, so a second call that finds no matching weather keeps the
// earlier choice. The pointer goes into the session's array, which must not be changed while it is
// in use.
void WeatherRaceElement::SelectCategory(const CObjectId& weather, const CObjectId& session) {
  if (GlobalConfig == nullptr || GlobalConfig->Sessions.Count() == 0) return;
  SessionConfig* chosen = &GlobalConfig->Sessions[0];
  for (SessionConfig& entry : GlobalConfig->Sessions) {
    if (entry.SessionId == session) {
      chosen = &entry;
      break;
    }
  }
  for (WeatherCategory& category : chosen->WeatherCategories) {
    if (category.WheatherId == weather) CurrCategory = &category;  // the last match wins
  }
  // An unknown weather still gets a category, the first of the session, provided nothing was
  // chosen before.
  if (CurrCategory == nullptr && chosen->WeatherCategories.Count() > 0) CurrCategory = &chosen->WeatherCategories[0];
}

void WeatherRaceElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  // Setup can run again with another world, so the list is rebuilt from nothing. Its pointers are
  // not owned.
  m_CloudSections.clear();
  if (CGameWorld* world = m_pRace != nullptr ? m_pRace->GetWorld() : nullptr) {
    for (int i = 0; i < world->GetSectionCount(); ++i) {
      if (auto* clouds = dynamic_cast<RenderLib::CloudRenderSection*>(world->GetSectionAt(i))) m_CloudSections.push_back(clouds);
    }
  }
  // Sets the starting point for the sums of dynamic rain, since Update adds to the wetness it
  // finds in the status.
  if (Status != nullptr) *Status = Initial();
  ApplyClouds();
}

// Only the fraction goes back to 0. The status keeps what Setup wrote.
void WeatherRaceElement::Activate(void* context) {
  RaceElement::Activate(context);
  CurrentFractionOfRace = 0.0f;
}

// The status has to be reset along with the fraction: with dynamic rain the wetness gathered in
// the previous run would otherwise carry over.
void WeatherRaceElement::OnRestart() {
  CurrentFractionOfRace = 0.0f;
  if (Status != nullptr) *Status = Initial();
}

void WeatherRaceElement::ApplyClouds() {
  if (Status == nullptr) return;
  for (RenderLib::CloudRenderSection* clouds : m_CloudSections) clouds->SetWeather(Status->Cloudiness, Status->Wind);
}

// Takes the distance still to go from 1 as a share of x. With a session length of 7500, a lap of
// 1500 and LapsToEnd 1, x is 6000: 7500 to go gives -0.25, clamped to 0, 3000 to go gives 0.5 and
// 0 to go gives 1. Without a session element, vehicle or play component the result is 0.
float WeatherRaceElement::LapsFraction(CZL_BaseVehicle* vehicle) const {
  const SessionRaceElement* session = m_pRace != nullptr ? m_pRace->GetSessionElement() : nullptr;
  const CZL_PlayComponent* play = vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr;
  if (session == nullptr || play == nullptr) return 0.0f;
  const CZL_SampledSpline* spline = play->GetFollower().GetSpline();
  const float lap = spline != nullptr ? spline->Length : 0.0f;
  const float x = session->GetLengthFromStartToFinishLine() - static_cast<float>(GetWeatherSettings().LapsToEnd) * lap;
  // Guards the division below. The negated test also catches a NaN, and x is 0 or less when
  // LapsToEnd covers the whole session.
  if (!(x > 0.00000001f)) return 0.0f;
  return WeatherUnit(1.0f - play->RealDistanceFromFinishLine / x);
}

// Between the start and the end of the race the fraction can only grow. Before the start it is
// held at 0, and once the race has ended it is 1 whatever the mode had reached.
void WeatherRaceElement::AdvanceFraction() {
  float& f = CurrentFractionOfRace;
  if (m_pRace == nullptr) return;
  if (!m_pRace->RaceStarted) {
    f = 0.0f;
    return;
  }
  if (m_pRace->EndRace || m_pRace->EndRaceInBox) {
    f = 1.0f;
    return;
  }
  const auto* config = m_pConfig != nullptr && m_pConfig->GetClassID() == Config::StaticClassID()
                           ? static_cast<const Config*>(m_pConfig)
                           : nullptr;
  // Without a config of this class the player's laps count. A mode with no branch below, such as
  // kDebugInput, leaves the candidate equal to the fraction, which then stands still.
  const AdvanceMode mode = config != nullptr ? config->EvolvingKind : kLaps;
  float candidate = f;
  if (mode == kLaps) {
    const CAbsVehicleData* player = m_pRace->GetLocalPlayerData(0);
    candidate = LapsFraction(player != nullptr ? player->Vehicle : nullptr);
  } else if (mode == kSession) {
    // Without a timed session the fraction stays.
    const auto* timed = dynamic_cast<const TimedSessionRaceElement*>(m_pRace->GetSessionElement());
    if (timed != nullptr) candidate = std::min(timed->GetSessionProgress(), 1.0f);
  } else if (mode == kFirstVehicle) {
    candidate = LapsFraction(m_pRace->GetVehicleInPosition(0));
  }
  // Keeps the weather from running backwards, for instance when the leader changes or a vehicle is
  // missing and LapsFraction gives 0. A NaN candidate fails the comparison too.
  if (candidate > f) f = candidate;
}

// Works out the whole status for this step and then the wheels from it. When Enabled is false the
// status and the wheel contacts stay as they are, though FrameUpdate still hands the status on.
int WeatherRaceElement::Update(const StepInfo* step) {
  if (!Enabled || Status == nullptr) return 0;
  const float dt = step != nullptr ? step->fDeltaTime : 0.0f;
  // Taken before AdvanceFraction, because the dynamic rain branch needs how far the fraction moved
  // in this step.
  const float f0 = CurrentFractionOfRace;
  AdvanceFraction();
  const float f = CurrentFractionOfRace;
  const WeatherStatus& I = Initial();
  const WeatherStatus& F = Final();
  WeatherStatus& s = *Status;
  s.AsphaltRubber = WeatherLerp(I.AsphaltRubber, F.AsphaltRubber, f);
  s.Cloudiness = WeatherLerp(I.Cloudiness, F.Cloudiness, f);
  s.Rainfall = WeatherLerp(I.Rainfall, F.Rainfall, f);
  s.Wind = WeatherLerp(I.Wind, F.Wind, f);
  s.AirTemperature = WeatherLerp(I.AirTemperature, F.AirTemperature, f);
  s.AsphaltTemperature = WeatherLerp(I.AsphaltTemperature, F.AsphaltTemperature, f);
  s.SplineWet = WeatherLerp(I.SplineWet, F.SplineWet, f);
  // Without dynamic rain both wetness levels follow from the fraction alone, so whatever the
  // status held before is overwritten.
  if (CurrCategory == nullptr || !CurrCategory->DynamicRain) {
    s.AsphaltWet = WeatherLerp(I.AsphaltWet, F.AsphaltWet, f);
    s.TrackWet = WeatherLerp(I.TrackWet, F.TrackWet, f);
  } else {
    // Replaces the blended rainfall set above with the curve's value at the same fraction.
    s.Rainfall = m_RainCurve.GetValue(f);
    const float speed = GlobalConfig != nullptr ? GlobalConfig->RainWetningSpeed : 0.0f;
    const float w = s.Rainfall * dt * speed;
    s.TrackWet = WeatherUnit(s.TrackWet + w);
    // Adds the rain of this step and the category's own drift. With rainfall 0.5, dt 0.02 and
    // speed 0.1, w is 0.001; if AsphaltWet is to go from 0.8 to 0.2 and the fraction moves by
    // 0.01, the drift is -0.006, so the asphalt dries by 0.005. TrackWet has no such drift.
    s.AsphaltWet = WeatherUnit(s.AsphaltWet + w + (F.AsphaltWet - I.AsphaltWet) * (f - f0));
  }
  // Has to follow the blending, as it reads the new AsphaltWet and AsphaltRubber.
  ApplyRacingLine();
  return 0;
}

void WeatherRaceElement::FrameUpdate(float frameTime) {
  RaceElement::FrameUpdate(frameTime);
  // The world's levels and the cloud passes are read by the world's synchronisation, which may run
  // with the held render alongside the next step: the frame's presentation hands them the weather of
  // its last step, as the step did before the same synchronisation.
  ApplySurfaceLevels();
  ApplyClouds();
}

// Sets the two contact levels of each wheel from its own distance to the line, so wheels of one
// vehicle can differ. A vehicle without physics or a spline sample is skipped and its contacts
// keep their earlier values.
void WeatherRaceElement::ApplyRacingLine() {
  CZL_BaseVehicleManager* manager = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  if (manager == nullptr) return;
  for (CZL_BaseVehicle* vehicle : manager->GetVehicles()) {
    CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    const CZL_SplineInfo* sample = physics != nullptr ? RaceAISide::GetCurrentSample(*vehicle) : nullptr;
    if (sample == nullptr) continue;
    for (KIV::uint32 i = 0; i < physics->GetNumWheels(); ++i) {
      Physics::Wheel* wheel = physics->GetWheel(i);
      const KIV::GVector3& p = wheel->m_vPos;
      // The offset from the sample point projected on its side vector: with Point (10, 0, 5), Side
      // (1, 0, 0) and a wheel at (12, 0, 7), d is 2. The sign does not matter later, as the bump
      // uses d squared.
      const float d = (p.x - sample->Point.x) * sample->Side.x + (p.y - sample->Point.y) * sample->Side.y +
                      (p.z - sample->Point.z) * sample->Side.z;
      wheel->m_sContact.SetWetPercentage(RacingLineWetness(Status->AsphaltWet, d));
      wheel->m_sContact.SetRubberPercentage(RacingLineRubber(Status->AsphaltRubber, d));
    }
  }
}

void WeatherRaceElement::ApplySurfaceLevels() {
  CGameWorld* world = m_pRace != nullptr ? m_pRace->GetWorld() : nullptr;
  if (world == nullptr) return;
  const float wetGamma = GlobalConfig != nullptr ? GlobalConfig->GfxWetLevelGamma : 1.0f;
  const float rubberGamma = GlobalConfig != nullptr ? GlobalConfig->GfxRubberLevelGamma : 1.0f;
  // A gamma below 1 lifts low levels, so 0.25 with gamma 0.5 is shown as 0.5, while 1 stays 1.
  // This affects only what the world gets; the status keeps the plain values.
  world->SetEvolvingTrackAmounts(WeatherGammaLevel(Status->TrackWet, wetGamma), WeatherGammaLevel(Status->AsphaltWet, wetGamma),
                                 WeatherGammaLevel(Status->AsphaltRubber, rubberGamma));
}

// Only the two wetness levels of the status are sent, since Update sets the other levels anew from
// the fraction. The floats go out as their bit patterns, in the order in which ReadState takes
// them.
void WeatherRaceElement::WriteState(NET::BitStream& stream) {
  const float asphalt = Status != nullptr ? Status->AsphaltWet : 0.0f;
  const float track = Status != nullptr ? Status->TrackWet : 0.0f;
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(asphalt));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(track));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(CurrentFractionOfRace));
}

// All three values are read into locals first, so a failed read leaves the element untouched.
// Unlike AdvanceFraction, this can also lower the fraction.
void WeatherRaceElement::ReadState(NET::BitStream& stream) {
  const float asphalt = stream.ReadFloat();
  const float track = stream.ReadFloat();
  const float fraction = stream.ReadFloat();
  if (stream.HasFailed() || !std::isfinite(asphalt) || !std::isfinite(track) || !std::isfinite(fraction)) return;
  if (Status != nullptr) {
    Status->AsphaltWet = WeatherUnit(asphalt);
    Status->TrackWet = WeatherUnit(track);
  }
  CurrentFractionOfRace = WeatherUnit(fraction);
}

// ---- reflection

const KIV::Metadata::Enum* GetEnumMetadata(WeatherRaceElement::AdvanceMode) {
  // The count passed to s_enum below has to match the number of items here.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"Laps", WeatherRaceElement::kLaps},
      {"Session", WeatherRaceElement::kSession},
      {"FirstVehicle", WeatherRaceElement::kFirstVehicle},
      {"DebugInput_TEST", WeatherRaceElement::kDebugInput},
  };
  static const KIV::Metadata::Enum s_enum("WeatherRaceElement::AdvanceMode", kItems, 4);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The number given to DescribeClass equals the number of properties added, so the two change
// together. The offsets tie each entry to its member, and the type and size have to follow when a
// member's type changes.
KIV::Metadata::Class* WeatherRaceElement::Config::GetMetadata() {
  using C = WeatherRaceElement::Config;
  return DescribeClass<C, 2>({"WeatherRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<AdvanceMode>("EvolvingKind", offsetof(C, EvolvingKind), sizeof(AdvanceMode));
                               p.Add<GString>("ConfigFileName", offsetof(C, ConfigFileName), sizeof(GString));
                             });
}

KIV::Metadata::Class* WeatherRaceElement::WeatherCategory::GetMetadata() {
  using R = WeatherRaceElement::WeatherCategory;
  return DescribeClass<R, 5>({"WeatherCategory"}, [](ClassProperties& p) {
    // The name is spelled like the member; a file that uses this spelling would no longer match if
    // the text were corrected.
    p.Add<CObjectId>("WheatherId", offsetof(R, WheatherId), sizeof(CObjectId));
    p.Add<GBool>("DynamicRain", offsetof(R, DynamicRain), sizeof(GBool));
    p.Add<WeatherStatus>("InitialStatus", offsetof(R, InitialStatus), sizeof(WeatherStatus));
    p.Add<WeatherStatus>("FinalStatus", offsetof(R, FinalStatus), sizeof(WeatherStatus));
    p.Add<EvolvingVariable::Config>("RainfallEvolving", offsetof(R, RainfallEvolving), sizeof(EvolvingVariable::Config));
  });
}

KIV::Metadata::Class* WeatherRaceElement::SessionConfig::GetMetadata() {
  using R = WeatherRaceElement::SessionConfig;
  return DescribeClass<R, 2>({"SessionConfig"}, [](ClassProperties& p) {
    p.Add<CObjectId>("SessionId", offsetof(R, SessionId), sizeof(CObjectId));
    p.AddArray<WeatherCategory>("WeatherCategories", offsetof(R, WeatherCategories), sizeof(R::WeatherCategories));
  });
}

KIV::Metadata::Class* WeatherRaceElement::GlobalWeatherConfig::GetMetadata() {
  using R = WeatherRaceElement::GlobalWeatherConfig;
  return DescribeClass<R, 4>({"WeatherRaceElementGlobalWeatherConfig"}, [](ClassProperties& p) {
    p.AddArray<SessionConfig>("Sessions", offsetof(R, Sessions), sizeof(R::Sessions));
    // Spelled as the member is, for the same reason as "WheatherId".
    p.Add<GReal>("RainWetningSpeed", offsetof(R, RainWetningSpeed), sizeof(GReal));
    p.Add<GReal>("GfxWetLevelGamma", offsetof(R, GfxWetLevelGamma), sizeof(GReal));
    p.Add<GReal>("GfxRubberLevelGamma", offsetof(R, GfxRubberLevelGamma), sizeof(GReal));
  });
}

KIV::Metadata::Class* WeatherRaceElement::GetMetadata() {
  using E = WeatherRaceElement;
  return DescribeClass<E, 5, kNotCreatable>({"WeatherRaceElement", RaceElement::GetMetadata(), StaticClassID(), nullptr},
                                            [](ClassProperties& p) {
                                              p.Add<GReal>("CurrentFractionOfRace", offsetof(E, CurrentFractionOfRace),
                                                           sizeof(GReal));
                                              // GlobalConfig, CurrCategory and Status are
                                              // described as pointers, so whoever reads them
                                              // through the metadata can meet null, as before
                                              // Init.
                                              p.Add<GlobalWeatherConfig*>("GlobalConfig", offsetof(E, GlobalConfig),
                                                                          sizeof(GlobalWeatherConfig*));
                                              p.Add<WeatherCategory*>("CurrCategory", offsetof(E, CurrCategory),
                                                                      sizeof(WeatherCategory*));
                                              p.Add<WeatherStatus*>("Status", offsetof(E, Status), sizeof(WeatherStatus*));
                                              p.Add<GBool>("Enabled", offsetof(E, Enabled), sizeof(GBool));
                                            });
}

#pragma GCC diagnostic pop

#pragma once
// WeatherRaceElement: the weather of a race. The weather file lists per weekend session weather
// categories; the race's weather picks one, which gives an initial and a final status. As the race
// goes on (by the player's laps, the session's clock or the leader's laps) the race's weather status
// moves from one to the other; dynamic rain follows a random curve and wets the track. Every wheel
// is told how wet and rubbered the ground under it is (drier and more rubbered on the racing line),
// the clouds scale with cloudiness and wind, and the renderer gets three surface levels.
//
// Entered as "Race.EvolvingTrack" in the metadata registry while it lives.
#include "gamelib/elements/RaceElement.h"
#include "gamelib/elements/WeatherSettings.h"
#include "gamelib/race/WeatherStatus.h"
#include "gamelibs/data/EvolvingVariable.h"
#include "genericlib/events/EventParams.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/meta/Enum.h"

#include <vector>

namespace RenderLib {
class CloudRenderSection;
}

class CZL_BaseVehicle;

class WeatherRaceElement : public RaceElement {
 public:
  enum AdvanceMode : KIV::int32 { kLaps = 0, kSession = 1, kFirstVehicle = 2, kDebugInput = 3 };

  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    AdvanceMode EvolvingKind = kLaps;
    KIV::GString ConfigFileName;
  };

  struct WeatherCategory {
    CObjectId WheatherId;  // compared with the race settings' "Weather"
    bool DynamicRain = false;
    WeatherStatus InitialStatus;
    WeatherStatus FinalStatus;
    EvolvingVariable::Config RainfallEvolving;
    static KIV::Metadata::Class* GetMetadata();
  };

  struct SessionConfig {
    CObjectId SessionId;
    KIV::CGrowableArray<WeatherCategory> WeatherCategories;
    static KIV::Metadata::Class* GetMetadata();
  };

  // The weather file.
  struct GlobalWeatherConfig {
    KIV::CGrowableArray<SessionConfig> Sessions;
    float RainWetningSpeed = 0.0f;  // wetting per second per unit of rainfall
    float GfxWetLevelGamma = 1.0f;
    float GfxRubberLevelGamma = 1.0f;
    static KIV::Metadata::Class* GetMetadata();
  };

  WeatherRaceElement();
  ~WeatherRaceElement() override;

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  void Setup(CAbsRace* race) override;
  void Activate(void* context) override;
  int Update(const StepInfo* step) override;
  // The world's surface levels and the cloud passes from the status the steps left.
  void FrameUpdate(float frameTime) override;
  // "AsphaltWet", "TrackWet", then the fraction. Nothing is applied unless all three were read; a value
  // that is not finite refuses the snapshot, the others are kept within [0, 1].
  void ReadState(NET::BitStream& stream) override;
  void WriteState(NET::BitStream& stream) override;

  void SelectCategory(const CObjectId& weather, const CObjectId& session);
  void OnRestart();
  void OnWeatherChanged(StringEventParams&) {}
  // The race fraction the laps give: 0 until the distance still to go is at most the session length
  // less "LapsToEnd" laps, then up to 1 at the finish.
  float LapsFraction(CZL_BaseVehicle* vehicle) const;

  // The category's status at each end, all 0 without a category.
  const WeatherStatus& Initial() const;
  const WeatherStatus& Final() const;
  const WeatherSettings& GetWeatherSettings() const;
  const EvolvingVariable& GetRainCurve() const { return m_RainCurve; }

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float CurrentFractionOfRace = 0.0f;
  GlobalWeatherConfig* GlobalConfig = nullptr;  // owned, read once
  WeatherCategory* CurrCategory = nullptr;      // into GlobalConfig
  WeatherStatus* Status = nullptr;              // the race's
  bool Enabled = true;

 private:
  void AdvanceFraction();
  void ApplyClouds();
  void ApplyRacingLine();
  void ApplySurfaceLevels();

  // The cloud passes of the race's world, which take the cloudiness and the wind directly.
  std::vector<RenderLib::CloudRenderSection*> m_CloudSections;
  RegistryMethodHandler<WeatherRaceElement, void> m_RestartHandler;
  EvolvingVariable m_RainCurve;
  RegistryMethodHandler<WeatherRaceElement, StringEventParams> m_WeatherChangedHandler;
  WeatherSettings m_DefaultSettings;
};

const KIV::Metadata::Enum* GetEnumMetadata(WeatherRaceElement::AdvanceMode);

// A bump of height a over the racing line, 0 from sqrt(20) units to either side: a (d^2 - 20)^2 / 400.
float RacingLineFactor(float a, float d);
// What a wheel d units across the line gets: wetness and rubber, each within [0, 1].
float RacingLineWetness(float asphaltWet, float d);
float RacingLineRubber(float asphaltRubber, float d);

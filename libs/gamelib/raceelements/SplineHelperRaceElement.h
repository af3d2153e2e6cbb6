#pragma once
// SplineHelperRaceElement: for each local player's screen, a strip of markers along the ideal racing
// line ahead of the player's vehicle: a frame, a colour and a height per marker. The colour tells how
// much faster the rider goes than the AI's ideal speed there (green below it, yellow, then red), the
// markers grow and become opaque with distance and rise with the excess speed. A screen shows them on
// the whole track or only inside the track's marker sections ("SplineHelpers" file). The drawing side
// finds the element as "Race.SplineHelperRaceElement" and reads "HelperList".
#include <utility>

#include "gamelib/elements/RaceElement.h"
#include "genericlib/math/GColor.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"

class CZL_BaseVehicle;
class CZL_PlayComponent;
class CZL_SampledSpline;

class SplineHelperRaceElement : public RaceElement {
 public:
  static constexpr int kScreens = 2;

  class Config : public RaceElement::Config {
   public:
    Config();
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::int32 NumSamples = 40;  // markers per screen
    KIV::int32 MaxAlpha = 128;   // of a distant marker, out of 255
    KIV::int32 SampleOffset = 2;  // spline samples between two markers
    float FadeMeters = 100.0f;
    float HelperLength = 1.0f;
    float MinHelperWidth = 1.0f;
    float MaxHelperWidth = 3.0f;
    float MinHelperHeight = 0.1f;
    float MaxHelperHeight = 1.0f;
    float GrowingMetersRange = 200.0f;
    KIV::GColor StartColor;   // at or below the ideal speed
    KIV::GColor MediumColor;  // from GreenDeltaSpeed up to YellowDeltaSpeed
    KIV::GColor EndColor;     // at MaxDeltaSpeed
    float GreenDeltaSpeed = 10.0f;
    float YellowDeltaSpeed = 30.0f;
    float MaxDeltaSpeed = 50.0f;
    float MaxVertexHeight = 1.5f;
    KIV::int32 HeightPower = 2;
    float MinAngle = 5.0f;          // carried, not read
    float MinDeceleration = 15.0f;  // carried, not read
    CObjectId SplineId;             // "AIIdealSpline"
  };

  struct PlayerSettings {
    static KIV::Metadata::Class* GetMetadata();
    bool Active = true;     // markers shown on this screen
    bool AllTrack = false;  // on the whole track rather than inside the sections only
  };

  class Settings : public RaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    PlayerSettings Active[kScreens];
  };

  // One marker: rows across, up, along, position; colour red, green, blue, alpha.
  struct SplineData {
    KIV::GMatrix Matrix = KIV::GMatrix::IDENTITY;
    float Color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float Height = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct SplineList {
    KIV::int32 Screen = 0;
    KIV::CGrowableArray<SplineData> Datas;
    static KIV::Metadata::Class* GetMetadata();
  };
  // A stretch of the track, in metres from the spline's start.
  struct Section {
    float Start = 0.0f;
    float End = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct SectionList {
    KIV::CGrowableArray<SplineHelperRaceElement::Section> Sections;  // "Section"
    static KIV::Metadata::Class* GetMetadata();
  };

  SplineHelperRaceElement();
  ~SplineHelperRaceElement() override;

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) override;
  int Release(CAbsRace* race) override;
  void Activate(void* context) override;
  int Update(const StepInfo* step) override;
  void Reset() override { ResetScreens(); }

  // The sections of the file measured on spline (none without one); false, nothing changed, when the
  // file does not read.
  bool ReadSections(const char* path, const CZL_SampledSpline* spline);
  void ResetScreens();
  int GetScreenCount() const { return m_iScreenCount; }
  const KIV::CGrowableArray<std::pair<int, int>>& GetSectionRanges() const { return m_SectionRanges; }
  bool AreSectionsLoaded() const { return m_bSectionsLoaded; }

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<SplineList> HelperList;
  KIV::CGrowableArray<Section> m_SectionList;  // "SectionList"

 private:
  const Config* OwnConfig() const;
  const Settings& ScreenSettings() const;
  void PrepareScreen(int screen);
  void ZeroScreen(int screen);
  void UpdateScreen(int screen, const Config& config);
  bool InSection(int sample) const;

  int m_iScreenCount = 0;
  int m_aiLastStart[kScreens] = {-1, -1};
  CZL_BaseVehicle* m_apVehicle[kScreens] = {};
  CZL_PlayComponent* m_apPlay[kScreens] = {};
  float m_afSpeedFactor[kScreens] = {1.0f, 1.0f};
  Settings m_DefaultSettings;
  bool m_abReady[kScreens] = {};
  bool m_bSectionsLoaded = false;
  KIV::CGrowableArray<std::pair<int, int>> m_SectionRanges;
};

/*
 * Refills a strip of marker records per split screen along the spline the player's vehicle
 * follows, comparing the vehicle's speed with a table of ideal speeds. Activation reads the
 * section file and sizes the strips; the first update after a reset looks up each screen's
 * vehicle, and later updates reuse those pointers. The start sample kept per screen links one step
 * to the next, so the markers hold their places on the track while the strip moves on. The
 * constructor's registry entry and the metadata at the end publish the strips by name and offset.
 */
#include "gamelib/raceelements/SplineHelperRaceElement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "ai/RaceAISide.h"
#include "genericlib/math/CameraMath.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr const char* kHelperRegistryName = "Race.SplineHelperRaceElement";

const KIV::LogContext& SplineHelperLog() {
  static const KIV::LogContext log("/GAME/RACE/ELEMENTS/SPLINEHELPER");
  return log;
}

struct MarkerRgba {
  float c[4];
};

MarkerRgba MarkerColour(const KIV::GColor& colour) {
  return {{colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f}};
}

// t is the weight of to: at t = 0.25 the result is a quarter of to and three quarters of from.
// Alpha is written too, so a caller with its own alpha sets it afterwards.
void BlendMarkerColour(float out[4], const MarkerRgba& to, const MarkerRgba& from, float t) {
  for (int i = 0; i < 4; ++i) out[i] = to.c[i] * t + from.c[i] * (1.0f - t);
}

// x^|power| by repeated squaring, inverted for a negative power.
float MarkerHeightPower(float x, KIV::int32 power) {
  // Negating as unsigned keeps the lowest int32 valid: its magnitude, 2147483648, fits a uint32
  // but not an int32.
  KIV::uint32 n = power < 0 ? 0u - static_cast<KIV::uint32>(power) : static_cast<KIV::uint32>(power);
  float result = 1.0f, base = x;
  while (n != 0) {
    // Each set bit of n multiplies in the matching power of x. For x = 0.5 and power 3 the first
    // round gives 0.5 and squares the base to 0.25, the second gives 0.125. Power 0 skips the loop
    // and gives 1.
    if ((n & 1u) != 0) result *= base;
    base *= base;
    n >>= 1;
  }
  return power < 0 ? 1.0f / result : result;
}

// The C++ remainder keeps the sign of the dividend: -3 % 10 is -3 and needs n added to become 7. n
// must be above zero.
int WrapSample(long long value, int n) {
  const long long r = value % n;
  return static_cast<int>(r < 0 ? r + n : r);
}

}  // namespace

// ---- records

SplineHelperRaceElement::Config::Config()
    : StartColor(KIV::GColor::FromPacked(0xFF00FF00u)),
      MediumColor(KIV::GColor::FromPacked(0xFF00FFFFu)),
      EndColor(KIV::GColor::FromPacked(0xFF0000FFu)),
      SplineId("AIIdealSpline") {}

const KIV::uint64& SplineHelperRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("SplineHelperRaceElementConfig");
  return s_id;
}
RaceElement* SplineHelperRaceElement::Config::CreateElement() const { return MemNew<SplineHelperRaceElement>(); }

const KIV::uint64& SplineHelperRaceElement::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("SplineHelperRaceElement");
  return s_id;
}

// ---- the element

SplineHelperRaceElement::SplineHelperRaceElement() {
  // The registry is given the bare pointer, so the destructor has to remove the entry under the
  // same name.
  KIV::MetadataRegistry::AddEntry(kHelperRegistryName, this, GetMetadata());
}

SplineHelperRaceElement::~SplineHelperRaceElement() { KIV::MetadataRegistry::RemoveEntry(kHelperRegistryName); }

// The class id is checked before the cast. A missing or foreign config gives null, which Update
// takes as nothing to do and ResetScreens as zero markers.
const SplineHelperRaceElement::Config* SplineHelperRaceElement::OwnConfig() const {
  return m_pConfig != nullptr && m_pConfig->GetClassID() == Config::StaticClassID() ? static_cast<const Config*>(m_pConfig)
                                                                                    : nullptr;
}

const SplineHelperRaceElement::Settings& SplineHelperRaceElement::ScreenSettings() const {
  if (m_pSettings != nullptr && m_pSettings->GetClassID() == Settings::StaticClassID()) {
    return *static_cast<const Settings*>(m_pSettings);
  }
  return m_DefaultSettings;
}

// ResetScreens and Update go by the screen count set here, so Init comes first. Without a race or
// its settings the count is 0 and no strip is made; 4 split-screen players are clamped to 2.
void SplineHelperRaceElement::Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings != nullptr ? settings : &m_DefaultSettings, race);
  const CAbsRaceSettings* raceSettings = race != nullptr ? race->GetSettings() : nullptr;
  // At most two screens have settings and a strip each.
  m_iScreenCount = raceSettings != nullptr ? std::clamp<int>(raceSettings->SplitScreenPlayers, 0, kScreens) : 0;
}

// Only the strips go; the sections and their ranges stay, so activating this element again does
// not read the file a second time.
int SplineHelperRaceElement::Release(CAbsRace* race) {
  for (SplineList& list : HelperList) list.Datas.Clear();
  HelperList.Clear();
  return RaceElement::Release(race);
}

bool SplineHelperRaceElement::ReadSections(const char* path, const CZL_SampledSpline* spline) {
  SectionList file;
  XmlMetadataReader reader;
  if (path == nullptr || path[0] == '\0' || reader.ReadFile(path, &file, SectionList::GetMetadata()) == nullptr) {
    if (path != nullptr && path[0] != '\0') SplineHelperLog().Error("the marker sections file %s does not read", path);
    return false;
  }
  m_SectionList = file.Sections;
  m_bSectionsLoaded = true;
  m_SectionRanges.Clear();
  // Without the spline the sections have no ranges: markers outside "AllTrack" stay transparent.
  if (spline == nullptr || spline->SampleCount <= 0) return true;
  for (const Section& section : m_SectionList) {
    // Section metres count from the start, but the lookup is given the spline's length minus them:
    // on a 1000 m spline a Start of 200 is looked up as 800.
    m_SectionRanges.PushBack({spline->GetSampleIndexAtDistance(spline->Length - section.Start),
                              spline->GetSampleIndexAtDistance(spline->Length - section.End)});
  }
  return true;
}

void SplineHelperRaceElement::Activate(void*) {
  // Once the sections are loaded, an activation goes straight to ResetScreens. After a failed read
  // the flag stays off, the strips are not sized here, and the next activation tries the file
  // again.
  if (!m_bSectionsLoaded) {
    const Config* config = OwnConfig();
    const CZL_PlayManager* play = CZL_PlayManager::GetCurrent();
    const CZL_SampledSpline* spline = play != nullptr && config != nullptr ? play->FindSpline(config->SplineId) : nullptr;
    m_SectionList.Clear();
    const ResourceManagement::SceneFileTable* files = m_pRace != nullptr ? m_pRace->GetTrackFiles() : nullptr;
    const char* path = files != nullptr ? files->GetPath("SplineHelpers") : "";
    if (!ReadSections(path, spline)) return;
  }
  ResetScreens();
}

// Besides sizing the strips this drops what was tied to the old state: with the ready flags off
// the next Update looks up the vehicles again and zeroes the markers, and a last start of -1 lets
// the strip begin at the vehicle's current sample.
void SplineHelperRaceElement::ResetScreens() {
  const Config* config = OwnConfig();
  const int markers = config != nullptr ? std::max(config->NumSamples, 0) : 0;
  HelperList.Resize(m_iScreenCount);
  for (int i = 0; i < m_iScreenCount; ++i) {
    m_abReady[i] = false;
    KIV::CGrowableArray<SplineData>& datas = HelperList[i].Datas;
    while (datas.Count() > markers) datas.PopBack();
    // The filling loop below stops at the first failed PushBack, so a strip can be shorter than
    // NumSamples; UpdateScreen takes the smaller count for that reason.
    if (datas.Count() < markers && !datas.Reserve(markers)) {
      SplineHelperLog().Error("no room for %d markers", markers);
    }
    while (datas.Count() < markers && datas.PushBack(SplineData())) {
    }
    HelperList[i].Screen = i;
  }
  for (int& last : m_aiLastStart) last = -1;
}

void SplineHelperRaceElement::ZeroScreen(int screen) {
  if (screen >= HelperList.Count()) return;
  for (SplineData& data : HelperList[screen].Datas) {
    data.Matrix = KIV::GMatrix();
    for (float& c : data.Color) c = 0.0f;
    data.Height = 0.0f;
  }
}

// The caller has already checked m_pRace. The vehicle and play component found here are kept until
// the next reset, so a change of vehicles has to be followed by ResetScreens.
void SplineHelperRaceElement::PrepareScreen(int screen) {
  m_apVehicle[screen] = nullptr;
  m_apPlay[screen] = nullptr;
  for (int i = 0; i < CAbsRace::kMaxVehicles; ++i) {
    const CAbsVehicleData* data = m_pRace->GetVehicleData(i);
    CZL_BaseVehicle* vehicle = data != nullptr ? data->Vehicle : nullptr;
    if (vehicle != nullptr && vehicle->GetConfig() != nullptr && vehicle->GetConfig()->PlayerIndex == screen) {
      m_apVehicle[screen] = vehicle;  // the last one wins
    }
  }
  m_afSpeedFactor[screen] = 1.0f;
  if (CZL_BaseVehicle* vehicle = m_apVehicle[screen]) {
    m_apPlay[screen] = CZL_PlayComponent::Of(*vehicle);
    const CAbsRaceSettings* settings = m_pRace->GetSettings();
    float factor = 1.0f;
    if (RaceAISide::GetIdealSpeedFactor(*vehicle, settings != nullptr && settings->WetCondition, factor)) {
      m_afSpeedFactor[screen] = factor;
    }
  }
  ZeroScreen(screen);
  m_abReady[screen] = true;
}

// A range whose first index is above its last runs across the spline's seam: for 950 to 20,
// samples 970 and 10 are inside and 500 is outside.
bool SplineHelperRaceElement::InSection(int sample) const {
  for (const auto& [first, last] : m_SectionRanges) {
    if (first <= last ? (first <= sample && sample <= last) : (sample <= last || sample >= first)) return true;
  }
  return false;
}

int SplineHelperRaceElement::Update(const StepInfo*) {
  const Config* config = OwnConfig();
  if (m_pRace == nullptr || m_pRace->Replay || config == nullptr) return 0;
  const Settings& settings = ScreenSettings();
  // Screens that are switched off are prepared as well, so one can be turned on at any step; its
  // strip then begins at the vehicle, not at the old start.
  for (int i = 0; i < m_iScreenCount; ++i) {
    if (!m_abReady[i]) PrepareScreen(i);
    if (!settings.Active[i].Active) {
      ZeroScreen(i);
      m_aiLastStart[i] = -1;
    }
  }
  for (int i = 0; i < m_iScreenCount; ++i) {
    if (settings.Active[i].Active) UpdateScreen(i, *config);
  }
  return 0;
}

void SplineHelperRaceElement::UpdateScreen(int screen, const Config& config) {
  CZL_BaseVehicle* vehicle = m_apVehicle[screen];
  const CZL_PlayComponent* play = m_apPlay[screen];
  if (vehicle == nullptr || play == nullptr || screen >= HelperList.Count()) return;
  const CZL_CurveFollower& follower = play->GetFollower();
  const CZL_SampledSpline* spline = follower.GetSpline();
  if (spline == nullptr || spline->SampleCount <= 0 || follower.GetCurrentSample() == nullptr) return;
  const float* table = nullptr;
  int tableCount = 0;
  // Not on the shown spline, or no speeds: the markers keep their values.
  if (!RaceAISide::GetIdealSpeeds(*vehicle, config.SplineId, table, tableCount) || table == nullptr || tableCount <= 0) return;

  const int n = spline->SampleCount;
  const float length = spline->Length;
  const float spacing = length / static_cast<float>(n);
  // An offset below 1 would divide by zero and stand still.
  const int o = std::max(config.SampleOffset, 1);
  int c = spline->IndexOf(follower.GetCurrentSample());
  const float d = follower.GetDistanceToEnd();
  int s = c;
  int a = m_aiLastStart[screen];
  if (a != -1) {
    // An index jump of more than half the track means the seam was crossed, and the smaller index
    // is raised by n so that the remainders count on across it. With n = 1001, o = 2, a = 998 and
    // c = 1, c becomes 1002 and the start 1000, an even step from 998. With c left at 1 the start
    // would be 999 and the markers would shift.
    if (std::abs(c - a) > n / 2) {
      if (a < c) {
        a += n;
      } else {
        c += n;
      }
    }
    // The new start has the same remainder by o as the last one and lies 1 to 2 * o - 1 samples
    // behind the vehicle. With o = 2, a = 10 and n = 1000, c = 13 gives 1010, wrapped to 10; at c
    // = 14 the start moves on to 12.
    s = WrapSample(static_cast<long long>(a % o) - (c % o) - o + n + c, n);
  }
  const float speed = vehicle->GetPhysicsComponent() != nullptr ? vehicle->GetPhysicsComponent()->m_fSpeed : 0.0f;

  const float alphaScale = static_cast<float>(config.MaxAlpha) / 255.0f;
  const MarkerRgba start = MarkerColour(config.StartColor), medium = MarkerColour(config.MediumColor), end = MarkerColour(config.EndColor);
  const float widthRange = config.MaxHelperWidth - config.MinHelperWidth;
  const float heightRange = config.MaxHelperHeight - config.MinHelperHeight;
  const bool allTrack = ScreenSettings().Active[screen].AllTrack;
  const KIV::GVector3 up{0.0f, 1.0f, 0.0f};

  const CZL_SplineInfo* sample = spline->GetSample(s);
  int j = s;
  KIV::CGrowableArray<SplineData>& datas = HelperList[screen].Datas;
  const int markers = std::min(config.NumSamples, datas.Count());
  for (int k = 0; k < markers && sample != nullptr; ++k) {
    SplineData& marker = datas[k];
    if (!allTrack && !InSection(j)) {
      // The walk still steps on, so hidden markers use up their places and the strip does not
      // reach further ahead.
      marker.Color[3] = 0.0f;
    } else {
      // A table shorter than the spline is read at its last entry: with 900 speeds, sample 950
      // uses entry 899.
      const float ideal = table[std::min(j, tableCount - 1)] * m_afSpeedFactor[screen];
      const float delta = speed - ideal;
      // The frame looks along Side turned a quarter about the vertical axis: a Side of (1, 0, 0)
      // puts the target one unit along +z.
      const KIV::GVector3 target{sample->Point.x - sample->Side.z, sample->Point.y + sample->Side.y,
                                 sample->Point.z + sample->Side.x};
      LookAtFrame::Set(marker.Matrix, sample->Point, target, up);

      // How far the marker lies ahead of the vehicle, folded to half a lap either way. With length
      // 1000, d = 20 and EndDistance = 990 the marker is past the seam, and -970 becomes 30. One
      // marker step is then taken off, and markers beside or behind the vehicle end at 0.
      float dist = d - sample->EndDistance;
      if (dist - length / 2.0f >= 0.0f) dist -= length;
      if (std::fabs(dist) - length / 2.0f >= 0.0f) dist += length;
      dist = std::max(0.0f, dist - static_cast<float>(o) * spacing);

      // g falls from 1 at the vehicle to 0 at GrowingMetersRange. With the default sizes a dist of
      // 100 gives g = 0.5, a height of 0.55 and a width of 2.
      const float g = std::max(0.0f, 1.0f - dist / config.GrowingMetersRange);
      const float h = (1.0f - g) * heightRange + config.MinHelperHeight;
      const float w = (1.0f - g) * widthRange + config.MinHelperWidth;
      // This relies on the frame being set afresh above; on the rows of the last step the scales
      // would multiply up.
      for (int col = 0; col < 3; ++col) {
        marker.Matrix.m[0][col] *= w;
        marker.Matrix.m[1][col] *= h;
        marker.Matrix.m[2][col] *= config.HelperLength;
      }

      // x is the speed above the ideal, held at MaxDeltaSpeed. With the defaults 5 is halfway from
      // start to medium colour, 15 is plain medium, 40 is halfway from medium to end, and 60
      // counts as 50, the full end colour.
      float x = 0.0f;
      if (delta < 0.0f) {
        BlendMarkerColour(marker.Color, start, start, 1.0f);
      } else {
        x = std::min(delta, config.MaxDeltaSpeed);
        if (x < config.GreenDeltaSpeed) {
          BlendMarkerColour(marker.Color, medium, start, x / config.GreenDeltaSpeed);
        } else if (x < config.YellowDeltaSpeed) {
          BlendMarkerColour(marker.Color, medium, medium, 1.0f);
        } else {
          const float span = config.MaxDeltaSpeed - config.YellowDeltaSpeed;
          BlendMarkerColour(marker.Color, end, medium, span > 0.0f ? (x - config.YellowDeltaSpeed) / span : 1.0f);
        }
      }
      const float ratio = config.MaxDeltaSpeed > 0.0f ? x / config.MaxDeltaSpeed : 0.0f;
      // The up row is already scaled by h, so dividing by h makes the product of the two
      // independent of the marker's size. With the defaults, x = 25 gives e = 0.25, and at h =
      // 0.55 the height is 1.5 * 0.25 / 0.55, about 0.68.
      const float e = MarkerHeightPower(ratio, config.HeightPower);
      // No height where it would divide by zero: a flat marker, or no excess with a negative power.
      marker.Height = h > 0.0f && std::isfinite(e) ? config.MaxVertexHeight * e / h : 0.0f;
      // Set last, because the blends above write alpha too. With the defaults a dist of 50 gives
      // 0.5 * 128 / 255, about 0.25.
      marker.Color[3] = (1.0f - std::max(0.0f, 1.0f - dist / config.FadeMeters)) * alphaScale;
    }
    sample = spline->GetSampleWrapped(sample, o);
    j = sample != nullptr ? spline->IndexOf(sample) : j;
  }
  // The start is kept rather than the vehicle's sample, because the next step takes its remainder
  // by o from it.
  m_aiLastStart[screen] = s;
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SplineHelperRaceElement::Config::GetMetadata() {
  using C = SplineHelperRaceElement::Config;
  // 21 is the number of Add calls below; the two have to change together.
  return DescribeClass<C, 21>(
      {"SplineHelperRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GInt>("NumSamples", offsetof(C, NumSamples), sizeof(GInt));
        p.Add<GInt>("MaxAlpha", offsetof(C, MaxAlpha), sizeof(GInt));
        p.Add<GInt>("SampleOffset", offsetof(C, SampleOffset), sizeof(GInt));
        p.Add<GReal>("FadeMeters", offsetof(C, FadeMeters), sizeof(GReal));
        p.Add<GReal>("HelperLength", offsetof(C, HelperLength), sizeof(GReal));
        p.Add<GReal>("MinHelperWidth", offsetof(C, MinHelperWidth), sizeof(GReal));
        p.Add<GReal>("MaxHelperWidth", offsetof(C, MaxHelperWidth), sizeof(GReal));
        p.Add<GReal>("MinHelperHeight", offsetof(C, MinHelperHeight), sizeof(GReal));
        p.Add<GReal>("MaxHelperHeight", offsetof(C, MaxHelperHeight), sizeof(GReal));
        p.Add<GReal>("GrowingMetersRange", offsetof(C, GrowingMetersRange), sizeof(GReal));
        p.Add<GColor>("StartColor", offsetof(C, StartColor), sizeof(GColor));
        p.Add<GColor>("MediumColor", offsetof(C, MediumColor), sizeof(GColor));
        p.Add<GColor>("EndColor", offsetof(C, EndColor), sizeof(GColor));
        p.Add<GReal>("GreenDeltaSpeed", offsetof(C, GreenDeltaSpeed), sizeof(GReal));
        p.Add<GReal>("YellowDeltaSpeed", offsetof(C, YellowDeltaSpeed), sizeof(GReal));
        p.Add<GReal>("MaxDeltaSpeed", offsetof(C, MaxDeltaSpeed), sizeof(GReal));
        p.Add<GReal>("MaxVertexHeight", offsetof(C, MaxVertexHeight), sizeof(GReal));
        p.Add<GInt>("HeightPower", offsetof(C, HeightPower), sizeof(GInt));
        p.Add<GReal>("MinAngle", offsetof(C, MinAngle), sizeof(GReal));
        p.Add<GReal>("MinDeceleration", offsetof(C, MinDeceleration), sizeof(GReal));
        p.Add<CObjectId>("SplineId", offsetof(C, SplineId), sizeof(CObjectId));
      });
}

KIV::Metadata::Class* SplineHelperRaceElement::SplineData::GetMetadata() {
  using R = SplineHelperRaceElement::SplineData;
  return DescribeClass<R, 3>({"SplineData"}, [](ClassProperties& p) {
    p.Add<GMatrix>("Matrix", offsetof(R, Matrix), sizeof(GMatrix));
    // The type is a single float but the size is that of the array, so one property covers all
    // four channels.
    p.Add<GReal>("Color", offsetof(R, Color), sizeof(R::Color));
    p.Add<GReal>("Height", offsetof(R, Height), sizeof(GReal));
  });
}

KIV::Metadata::Class* SplineHelperRaceElement::SplineList::GetMetadata() {
  using R = SplineHelperRaceElement::SplineList;
  return DescribeClass<R, 2>({"SplineDatas"}, [](ClassProperties& p) {
    p.Add<GInt>("Screen", offsetof(R, Screen), sizeof(GInt));
    p.AddArray<SplineData>("Datas", offsetof(R, Datas), sizeof(R::Datas));
  });
}

KIV::Metadata::Class* SplineHelperRaceElement::Section::GetMetadata() {
  using R = SplineHelperRaceElement::Section;
  return DescribeClass<R, 2>({"Scene"}, [](ClassProperties& p) {
    p.Add<GReal>("Start", offsetof(R, Start), sizeof(GReal));
    p.Add<GReal>("End", offsetof(R, End), sizeof(GReal));
  });
}

KIV::Metadata::Class* SplineHelperRaceElement::SectionList::GetMetadata() {
  using R = SplineHelperRaceElement::SectionList;
  return DescribeClass<R, 1>({"Sections"}, [](ClassProperties& p) {
    p.AddArray<SplineHelperRaceElement::Section>("Section", offsetof(R, Sections), sizeof(R::Sections));
  });
}

KIV::Metadata::Class* SplineHelperRaceElement::GetMetadata() {
  using E = SplineHelperRaceElement;
  return DescribeClass<E, 2, kNotCreatable>(
      {"SplineHelperRaceElement", RaceElement::GetMetadata(), StaticClassID(), nullptr}, [](ClassProperties& p) {
        p.AddArray<SplineList>("HelperList", offsetof(E, HelperList), sizeof(E::HelperList));
        p.AddArray<Section>("SectionList", offsetof(E, m_SectionList), sizeof(E::m_SectionList));
      });
}

#pragma GCC diagnostic pop

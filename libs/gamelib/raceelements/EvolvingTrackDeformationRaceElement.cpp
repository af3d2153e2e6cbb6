/*
 * Raises the deformation scale of a multi-heightmap terrain as the race advances. Init finds the
 * terrain and the lap count and lets a track file replace the configured tables. Each Update then
 * takes the leader's table value, keeps the highest one seen in GlobalDeformation and pushes that
 * to the terrain. A restart event clears the level, and WriteState and ReadState carry it through
 * a bit stream. Without a suitable terrain the element stays alive but Update does nothing.
 */
#include "gamelib/raceelements/EvolvingTrackDeformationRaceElement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/MetadataRegistry.h"
#include "net/BitStream.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

constexpr const char* kDeformationRegistryName = "Race.EvolvingTrackDeformation";
constexpr int kDeformationPathSize = 1023;

const KIV::LogContext& DeformationLog() {
  static const KIV::LogContext log("/GAME/RACE/ELEMENTS/DEFORMATION");
  return log;
}

// v at position t along the table: entry i blended towards entry i + 1, the last entry from there on.
float DeformationTableAt(const KIV::CGrowableArray<float>& table, int i, float t) {
  // With the table {0, 2, 6}, i = 1 and t = 0.25 give 2 + 4 * 0.25 = 3, while i = 2 or more gives
  // 6 whatever t is. An index below zero takes the first entry.
  const int n = table.Count();
  if (n == 0) return 0.0f;
  if (i < 0) return table[0];
  if (i + 1 < n) return table[i] + (table[i + 1] - table[i]) * t;
  return table[n - 1];
}

}  // namespace

float MinimumOfTable(const KIV::CGrowableArray<float>& table) {
  // The search starts from 0 rather than from the first entry, so {2, 3} gives 0 and {-1, 4} gives
  // -1.
  float minimum = 0.0f;
  for (float value : table) minimum = std::min(minimum, value);
  return minimum;
}

const KIV::uint64& EvolvingTrackDeformationRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("EvolvingTrackDeformationRaceElementConfig");
  return s_id;
}
RaceElement* EvolvingTrackDeformationRaceElement::Config::CreateElement() const {
  return MemNew<EvolvingTrackDeformationRaceElement>();
}

const KIV::uint64& EvolvingTrackDeformationRaceElement::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("EvolvingTrackDeformationRaceElement");
  return s_id;
}

// The registry entry and the restart handler both refer to this object by address, so each step
// here has its counterpart in the destructor.
EvolvingTrackDeformationRaceElement::EvolvingTrackDeformationRaceElement() {
  KIV::MetadataRegistry::AddEntry(kDeformationRegistryName, this, GetMetadata());
  m_RestartHandler.Bind(this, &EvolvingTrackDeformationRaceElement::OnRestart);
  m_RestartHandler.Subscribe("Race/LifeTime/Restart");
}

EvolvingTrackDeformationRaceElement::~EvolvingTrackDeformationRaceElement() {
  m_RestartHandler.Leave();
  KIV::MetadataRegistry::RemoveEntry(kDeformationRegistryName);
}

void EvolvingTrackDeformationRaceElement::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings, race);
  m_pTerrain = nullptr;
  if (race != nullptr) {
    auto* terrain = static_cast<CollisionLib::Terrain*>(race->GetTerrain());
    // The static_cast below checks nothing at run time; the kind is the only proof of the type.
    // For a different terrain m_pTerrain stays null, which turns Update off.
    if (terrain != nullptr && terrain->GetKind() == CollisionLib::kMultiHeightmapTerrainKind) {
      m_pTerrain = static_cast<CollisionLib::MultiHeighMapTerrain*>(terrain);
    }
  }
  // One lap is the fallback when the session is not a lap session or has no lap settings. The
  // class id must match exactly before the session is cast.
  Laps = 1;
  if (race != nullptr && race->GetSessionElement() != nullptr &&
      race->GetSessionElement()->GetClassID() != nullptr &&
      *race->GetSessionElement()->GetClassID() == LapSessionRaceElement::StaticClassID()) {
    const auto* session = static_cast<const LapSessionRaceElement*>(race->GetSessionElement());
    if (const LapSessionRaceElement::Settings* lapSettings = session->GetLapSettings()) Laps = lapSettings->Laps;
  }
  if (config != nullptr && config->GetClassID() == Config::StaticClassID()) ReadTrackFile(*static_cast<Config*>(config));
  GlobalDeformation = 0.0f;
}

// Reads into a scratch Config, so a file that fails to parse leaves the caller's tables untouched.
// Only the two tables are taken over: an EvolvingKind in the file has no effect, and a table the
// file leaves out ends up empty in the configuration.
void EvolvingTrackDeformationRaceElement::ReadTrackFile(Config& config) {
  const ResourceManagement::SceneFileTable* files = m_pRace != nullptr ? m_pRace->GetTrackFiles() : nullptr;
  // The buffer has one byte more than the path size for the terminator, and it is zero-filled so
  // that the test of path[0] is well defined.
  char path[kDeformationPathSize + 1] = {};
  if (files == nullptr || !files->GetSceneDatabaseEntry("Deformation", path, sizeof path) || path[0] == '\0') return;
  Config fromFile;
  XmlMetadataReader reader;
  if (reader.ReadFile(path, &fromFile, Config::GetMetadata()) == nullptr) {
    DeformationLog().Error("the deformation file %s does not read: the configuration's tables stay", path);
    return;
  }
  // The track's tables win for the rest of the configuration's life.
  config.DeformationForLaps = fromFile.DeformationForLaps;
  config.DeformationForMinutes = fromFile.DeformationForMinutes;
}

// Gives the raw table value for this moment, which may be lower than an earlier one; keeping the
// level from falling is left to Update. It uses m_pRace without a check, relying on Update having
// found the leader through it.
float EvolvingTrackDeformationRaceElement::TableValue(CZL_BaseVehicle& leader) const {
  const auto* config = static_cast<const Config*>(m_pConfig);
  if (config == nullptr) return 0.0f;
  if (config->EvolvingKind == kLaps) {
    const CZL_PlayComponent* play = CZL_PlayComponent::Of(leader);
    if (play == nullptr) return 0.0f;
    // The narrowing to 16 signed bits turns 0xFFFF into -1, which selects the table's first entry.
    const int lap = static_cast<KIV::int16>(play->GetHighestLap());
    float t = 0.0f;
    const int n = config->DeformationForLaps.Count();
    // The fraction matters only when a next entry exists to blend towards, so the spline length is
    // looked up only then. On a 5000 long lap with 1250 left, t is 1 - 0.25 = 0.75; on lap 0 the
    // table {0, 4} then gives 3.
    if (lap >= 0 && lap + 1 < n) {
      const float length = CZL_PlayManager::MainSplineLengthOf(*m_pRace);
      // Without a main spline the lap's start value holds.
      t = length > 0.0f ? std::clamp(1.0f - play->DistanceFromFinishLine / length, 0.0f, 1.0f) : 0.0f;
    }
    return DeformationTableAt(config->DeformationForLaps, lap, t);
  }
  if (config->EvolvingKind == kTime) {
    if (!std::isfinite(m_pRace->RaceTime)) return 0.0f;
    // Far beyond any table either way; keeps the truncation to an integer defined.
    const float minutes = std::clamp(m_pRace->RaceTime / 60.0f, -1.0e9f, 1.0e9f);
    // A race time of 150 seconds is 2.5 minutes, so the value lies halfway between entries 2 and
    // 3.
    return DeformationTableAt(config->DeformationForMinutes, static_cast<int>(minutes), minutes - std::floor(minutes));
  }
  // The None mode ends here, and its 0 never raises the level in Update.
  return 0.0f;
}

int EvolvingTrackDeformationRaceElement::Update(const StepInfo*) {
  CZL_BaseVehicle* leader = m_pRace != nullptr ? m_pRace->GetVehicleInPosition(0) : nullptr;
  if (!Enabled || m_pTerrain == nullptr || leader == nullptr) return 0;
  // Before the start the zero is also written to the terrain on each step, which clears whatever
  // scale it had.
  if (!m_pRace->RaceStarted) {
    GlobalDeformation = 0.0f;
  } else {
    const float v = TableValue(*leader);
    // Keeps the maximum. If the lead passes to a vehicle with less of its lap done and the table
    // value drops from 2.0 to 1.8, the level stays at 2.0. A negative table entry has no effect
    // while the level is 0 or higher.
    if (v > GlobalDeformation) GlobalDeformation = v;
  }
  // OnRestart resets only the field; this call is what carries the reset to the terrain.
  m_pTerrain->SetDeformationScale(GlobalDeformation);
  return 0;
}

// Writes two values even without a terrain, repeating the level as the second, so the layout
// matches what ReadState consumes.
void EvolvingTrackDeformationRaceElement::WriteState(NET::BitStream& stream) {
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(GlobalDeformation));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_pTerrain != nullptr ? m_pTerrain->GetDeformationScale() : GlobalDeformation));
}

void EvolvingTrackDeformationRaceElement::ReadState(NET::BitStream& stream) {
  // Both values are read before either is judged, so a non-finite first value does not stop the
  // second from being consumed.
  const float level = stream.ReadFloat();
  const float terrainLevel = stream.ReadFloat();
  if (stream.HasFailed() || !std::isfinite(level) || !std::isfinite(terrainLevel)) return;
  GlobalDeformation = level;
  if (m_pTerrain != nullptr) m_pTerrain->SetDeformationScale(terrainLevel);
}

// ---- reflection

const KIV::Metadata::Enum* GetEnumMetadata(EvolvingTrackDeformationRaceElement::AdvanceMode) {
  // The array order is free, since each name carries its own value; the count passed below must
  // match the number of items.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"None", EvolvingTrackDeformationRaceElement::kNone},
      {"Laps", EvolvingTrackDeformationRaceElement::kLaps},
      {"Time", EvolvingTrackDeformationRaceElement::kTime},
  };
  static const KIV::Metadata::Enum s_enum("EvolvingTrackDeformationRaceElement::AdvanceMode", kItems, 3);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* EvolvingTrackDeformationRaceElement::Config::GetMetadata() {
  using C = EvolvingTrackDeformationRaceElement::Config;
  return DescribeClass<C, 3>({"EvolvingTrackDeformationRaceElementConfig", RaceElement::Config::GetMetadata(),
                              StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<AdvanceMode>("EvolvingKind", offsetof(C, EvolvingKind), sizeof(AdvanceMode));
                               p.AddArray<GReal, float>("DeformationForLaps", offsetof(C, DeformationForLaps),
                                                        sizeof(C::DeformationForLaps));
                               p.AddArray<GReal, float>("DeformationForMinutes", offsetof(C, DeformationForMinutes),
                                                        sizeof(C::DeformationForMinutes));
                             });
}

// The constructor registers the live object with this description, so the offsets give access by
// name to the running element's own fields. The 3 in the template arguments equals the number of
// properties added.
KIV::Metadata::Class* EvolvingTrackDeformationRaceElement::GetMetadata() {
  using E = EvolvingTrackDeformationRaceElement;
  return DescribeClass<E, 3, kNotCreatable>(
      {"EvolvingTrackDeformationRaceElement", RaceElement::GetMetadata(), StaticClassID(), nullptr},
      [](ClassProperties& p) {
        p.Add<GBool>("Enabled", offsetof(E, Enabled), sizeof(GBool));
        p.Add<GReal>("GlobalDeformation", offsetof(E, GlobalDeformation), sizeof(GReal));
        p.Add<GInt>("Laps", offsetof(E, Laps), sizeof(GInt));
      });
}

#pragma GCC diagnostic pop

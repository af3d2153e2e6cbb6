/*
 * Turns a track's reference sector times into random but repeatable lap times for simulated
 * riders. Configure stores the session and loads the dry and wet references scaled by the
 * difficulty; GenerateTimes spreads each sector over the rider's range and blends dry with wet,
 * and GenerateLapTimes adds the sectors up. Every draw steps the one Seed, so the same times come
 * out only when the same riders are asked in the same order. Configure has to run first, and
 * HasReferenceTimes tells whether its lookups succeeded.
 */
#include "gamedata/events/Opponents.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ai/AIConfig.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataLog.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/core/LogContext.h"

namespace {

// The track's shown name for the log, else its identifier.
std::string TrackNameOf(const CObjectId& trackId) {
  const DB::Track* track = DB::FindTrack(trackId);
  TextsManager* texts = TextLib::GetTextsManager();
  if (track != nullptr && texts != nullptr) {
    TextLib::TextEntry entry(track->m_Name);
    const char16_t* text = entry.GetText(nullptr);
    if (text == nullptr) text = texts->GetBuiltText(&entry);
    if (text != nullptr && *text != 0 && !TextLib::IsUndefinedText(text)) return KIV::TStringW(text).ToUtf8().c_str();
  }
  char id[24];
  std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(trackId.ToUInt64()));
  return id;
}

}  // namespace

IResultGenerator::~IResultGenerator() = default;

// Sectors of 30, 31 and 32 seconds come back as splits of 30, 61 and 93, so the last split is the
// whole lap.
void IResultGenerator::GenerateLapTimes(float factor, const CObjectId& pilotId, float splits[3]) {
  // A factor that is not a number counts as dry.
  const float clamped = factor > 1.0f ? 1.0f : (factor > 0.0f ? factor : 0.0f);
  float sectors[3] = {};
  GenerateTimes(clamped, pilotId, sectors);
  splits[0] = sectors[0];
  splits[1] = splits[0] + sectors[1];
  splits[2] = splits[1] + sectors[2];
}

// Adding a half before the cut rounds half up for values from zero: 92.3456 becomes 92346.1, then
// 92346, then 92.346.
float Opponents::RoundToThousandths(float value) { return std::trunc(value * 1000.0f + 0.5f) / 1000.0f; }

// Each call moves Seed on, so an extra draw anywhere changes every later rider's times until
// Configure sets the seed again.
float Opponents::Draw() { return Ran0Random::NextFloatBelowOne(Seed); }

void Opponents::Configure(const Configuration& configuration) {
  Seed = configuration.seed;
  TimeMode = configuration.timeMode;
  TrackId = configuration.trackId;
  CategoryId = configuration.categoryId;
  WeatherId = configuration.weatherId;
  Difficulty = configuration.difficulty;
  m_bHasReferenceTimes = LoadReferenceTimes();
  if (!m_bHasReferenceTimes) {
    GameData::GameDataLog().Error(
        "the track \"%s\" has no reference lap time for every sector of category %016llX (dry and wet): "
        "its simulated riders get no times",
        TrackNameOf(TrackId).c_str(), static_cast<unsigned long long>(CategoryId.ToUInt64()));
  }
}

// The early returns leave both arrays untouched, while a gap found in the loop leaves them partly
// overwritten; either way the answer is false.
bool Opponents::LoadReferenceTimes() {
  const DB::IdealTrackTimes* track = DB::FindIdealTrackTime(TrackId);
  const DB::IdealTrackTimesCategoryConf* category = track != nullptr ? track->FindCategory(CategoryId) : nullptr;
  if (category == nullptr) return false;
  const DB::IdealTrackTimesTrackConditionConf* dry = category->GetDryTimes();
  const DB::IdealTrackTimesTrackConditionConf* wet = category->GetWetTimes();
  if (dry == nullptr || wet == nullptr || dry->GetCount() == 0 || wet->GetCount() == 0) return false;
  float factor = 1.0f;
  const AIConfig* ai = AIConfig::Instance();
  const AIDifficultyModifiers* level = ai != nullptr ? ai->GetDifficulty(Difficulty) : nullptr;
  // Without an AI configuration or an entry for this difficulty the factor stays 1 and the
  // references are used as stored.
  if (level != nullptr) factor = level->TimeGenerationModifier;
  bool complete = true;
  for (int i = 0; i < kSectorCount; ++i) {
    const DB::IdealTrackTimesSectorConf* dryItem = dry->GetAt(i);
    const DB::IdealTrackTimesSectorConf* wetItem = wet->GetAt(i);
    if (dryItem == nullptr || wetItem == nullptr) {
      complete = false;
      continue;
    }
    WetTimes[i] = RoundToThousandths(wetItem->m_Time * factor);
    DryTimes[i] = RoundToThousandths(dryItem->m_Time * factor);
    // No time, less than none or not a number is no reference.
    if (!(WetTimes[i] > 0.0f) || !(DryTimes[i] > 0.0f) || !std::isfinite(WetTimes[i]) || !std::isfinite(DryTimes[i])) {
      complete = false;
    }
  }
  return complete;
}

void Opponents::GenerateTimes(float wetness, const CObjectId& riderId, float out[3]) {
  const float w = wetness < 0.0f ? 0.0f : (wetness > 1.0f ? 1.0f : wetness);
  float lo = 1.0f;
  float hi = 1.0f;
  float skill = 1.0f;
  const AIConfig* ai = AIConfig::Instance();
  const Driver_AIConfig* rider = ai != nullptr ? ai->FindDriver(riderId) : nullptr;
  if (rider != nullptr) {
    skill = rider->WetTrackSkill;
    // The wet skill is read in every mode, but with factors of 1 and 1 it changes nothing, since
    // (1 - 1) / s + 1 is 1 again.
    if (TimeMode == 0 || TimeMode == 1) {
      lo = rider->TimeGenerationMin;
      hi = rider->TimeGenerationMax;
      // A favourite track replaces the rider's general range; the two are not combined.
      const Driver_AIConfig::FavouriteTrack* favourite = rider->FindFavouriteTrack(TrackId);
      if (favourite != nullptr) {
        lo = favourite->TimeGenerationMin;
        hi = favourite->TimeGenerationMax;
      }
    }
  }
  // A rider without wet skill would divide by zero: the smallest skill stands for it.
  const float s = skill > 0.00001f ? skill : 0.00001f;
  // A lower wet skill widens the distance from the reference: a factor of 1.02 with skill 0.5
  // becomes 1.04. A factor below 1 is raised to 1, so on the wet side no rider beats the
  // reference.
  float wetLo = (lo - 1.0f) / s + 1.0f;
  if (!(wetLo > 1.0f)) wetLo = 1.0f;
  float wetHi = (hi - 1.0f) / s + 1.0f;
  if (!(wetHi > 1.0f)) wetHi = 1.0f;
  for (int i = 0; i < kSectorCount; ++i) {
    // Both draws are taken whatever the wetness, so the weather does not shift the sequence for
    // later sectors and riders.
    const float r1 = Draw();
    const float dryLo = DryTimes[i] * lo;
    // With a reference of 30, factors 1 and 1.1 and a draw of 0.5, the sector takes 31.5.
    const float dry = dryLo + r1 * (DryTimes[i] * hi - dryLo);
    const float r2 = Draw();
    const float wetLoTime = WetTimes[i] * wetLo;
    const float wet = wetLoTime + r2 * (WetTimes[i] * wetHi - wetLoTime);
    // A dry time of 30 and a wet time of 34 at wetness 0.25 give 31.
    out[i] = RoundToThousandths((wet - dry) * w + dry);
  }
}

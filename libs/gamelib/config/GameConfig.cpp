/*
 * Fills the game's tuning values from XML elements and answers lookups on the pace-note tables.
 * Read walks the children of the configuration element and hands each recognised one to the block
 * that owns its values, while ReadTrackGame does the same for a caller's per-track settings.
 * Blocks overwrite only the values they find, so what was there before, normally the defaults,
 * shows through. The damage block also converts its values in place after reading, which makes its
 * state before a read matter. Reset restores that state and empties the pace-note maps.
 */
#include "gamelib/config/GameConfig.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlChildReaders.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"
#include "xmllib/ZL_XmlText.h"

namespace {

// The conversion factors are single-precision constants applied in double precision.
constexpr double kKmhToMs = static_cast<double>(0.27777779f);
constexpr double kDegToRad = static_cast<double>(0.017453292f);
constexpr double kDamageScale = static_cast<double>(0.012f);

// Tags compare without regard to the case of ASCII letters.
bool TagIs(CZL_XmlElement* element, const char16_t* name) {
  // A match is also reported to the read trace as a taken element, so this is more than a
  // comparison: call it only where a match means that the caller deals with the element. An
  // element without a name matches nothing.
  const char16_t* tag = element->GetNameW();
  if (tag == nullptr || !ZLXmlText::EqualsNoCaseAscii(tag, name)) return false;
  CZL_XmlReadTrace::TookElement(element);
  return true;
}

// At most size - 1 characters of text.
void CopyTruncated(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text); }

// The readers that use this compare tags as 16-bit text, so a null element, one without a document
// or one from a narrow document is skipped whole.
bool IsWideElement(CZL_XmlElement* element) {
  return element != nullptr && element->GetDocument() != nullptr && element->GetDocument()->IsWide();
}

// Integers of attributes are read as atoi does, from at most 255 characters.
KIV::int32 AttributeInt(CZL_XmlElement* element, const char16_t* name) {
  // The text starts empty, and atoi gives 0 for text without a leading number. "12abc" gives 12.
  KIV::TString<char> text;
  XmlReadAttributeString(text, element, name);
  char buffer[256];
  CopyTruncated(buffer, sizeof buffer, text.c_str());
  return static_cast<KIV::int32>(std::atoi(buffer));
}

// 36 km/h becomes 10 m/s.
float ToMs(float kmh) { return static_cast<float>(kmh * kKmhToMs); }
// The cosine falls as the angle grows: 35 degrees gives about 0.819 and 50 degrees about 0.643. A
// larger configured angle is therefore a smaller stored value, and comparisons against it turn
// around.
float CosineOfDegrees(float degrees) { return static_cast<float>(std::cos(degrees * kDegToRad)); }
// The file gives a factor where 1 means no increase: 1 is stored as 0 and 2 as 0.012. Values below
// 1 come out negative.
float SpeedMultiplier(float value) { return static_cast<float>((static_cast<double>(value) - 1.0) * kDamageScale); }

}  // namespace

void GameConfigSpline::Read(CZL_XmlElement* element) {
  XmlReadChildFloat("SplineWidth", &SplineWidth, element);
  XmlReadChildFloat("SplineTrackOffset", &SplineTrackOffset, element);
}

// These values are stored as the file gives them; no conversion follows, unlike in the damage
// block.
void GameConfigThresholds::Read(CZL_XmlElement* element) {
  XmlReadChildFloat("WheelieThreshold", &WheelieThreshold, element);
  XmlReadChildFloat("StoppieThreshold", &StoppieThreshold, element);
  XmlReadChildFloat("PowerSlideThreshold", &PowerSlideThreshold, element);
  XmlReadChildFloat("LeadingThreshold", &LeadingThreshold, element);
  XmlReadChildFloat("DraftingThreshold", &DraftingThreshold, element);
  XmlReadChildFloat("OvertakeValid", &OvertakeValid, element);
  XmlReadChildFloat("HeadToHead_seconds", &HeadToHead_seconds, element);
}

// Read from the "Replay" element of the configuration.
void GameConfigSkipButton::Read(CZL_XmlElement* element) { XmlReadChildFloat("SkipBtnTimeout", &SkipBtnTimeout, element); }

// Works in two passes: first the children in the file's units, then the conversions in place. The
// fields must hold file units on entry, as they do after construction or Reset. Converted fields
// would be converted again where the element has no child for them: 30 would become 8.33 and then
// 2.31.
void GameConfigDamage::Read(CZL_XmlElement* element) {
  XmlReadChildFloat("HiAngleCollisionSpeed", &HiAngleCollisionSpeed, element);
  XmlReadChildFloat("BikeBikeCollisionDiffSpeed", &BikeBikeCollisionDiffSpeed, element);
  XmlReadChildFloat("BikeBikeCollisionSideSpeed", &BikeBikeCollisionSideSpeed, element);
  XmlReadChildFloat("BikeVsFallenBikeSpeedThreshold", &BikeVsFallenBikeSpeedThreshold, element);
  XmlReadChildFloat("SceneCollisionAngle", &SceneCollisionAngle, element);
  XmlReadChildFloat("BikeCollisionAngle", &BikeCollisionAngle, element);
  XmlReadChildFloat("BikeBikeCollisionImpulse", &BikeBikeCollisionImpulse, element);
  XmlReadChildVector3("BikeBikeCollisionArmMultiplier", &BikeBikeCollisionArmMultiplier, element);
  XmlReadChildFloat("HumanMaxDamage", &HumanMaxDamage, element);
  XmlReadChildFloat("LowSideBaseVehicleDamage", &LowSideBaseVehicleDamage, element);
  XmlReadChildFloat("HighSideBaseVehicleDamage", &HighSideBaseVehicleDamage, element);
  XmlReadChildFloat("VehicleDamageSpeedMultiplier", &VehicleDamageSpeedMultiplier, element);
  XmlReadChildFloat("LowSideBaseDriverDamage", &LowSideBaseDriverDamage, element);
  XmlReadChildFloat("HighSideBaseDriverDamage", &HighSideBaseDriverDamage, element);
  XmlReadChildFloat("DriverDamageSpeedMultiplier", &DriverDamageSpeedMultiplier, element);
  XmlReadChildFloat("EngineDamageMinFraction", &EngineDamageMinFraction, element);
  XmlReadChildFloat("BrakeDamageMinFraction", &BrakeDamageMinFraction, element);
  XmlReadChildFloat("DamperDamageMinFraction", &DamperDamageMinFraction, element);
  XmlReadChildFloat("VehicleMaxDamage", &VehicleMaxDamage, element);
  XmlReadChildFloat("OutOfTrackBaseDamage", &OutOfTrackBaseDamage, element);
  XmlReadChildFloat("OutOfTrackDamageMult", &OutOfTrackDamageMult, element);
  XmlReadChildFloat("TorqueMaxDamage", &TorqueMaxDamage, element);
  XmlReadChildFloat("BrakeMaxDamage", &BrakeMaxDamage, element);
  XmlReadChildFloat("DamperMaxDamage", &DamperMaxDamage, element);
  XmlReadChildFloat("VisualSpeedThreshold", &VisualSpeedThreshold, element);
  XmlReadChildFloat("FallDuration", &FallDuration, element);

  // Conversion waits until all children are read, so a default takes the same path as a given
  // value: the default 27 for BikeBikeCollisionDiffSpeed is stored as 7.5 m/s.
  HiAngleCollisionSpeed = ToMs(HiAngleCollisionSpeed);
  BikeBikeCollisionDiffSpeed = ToMs(BikeBikeCollisionDiffSpeed);
  BikeBikeCollisionSideSpeed = ToMs(BikeBikeCollisionSideSpeed);
  BikeVsFallenBikeSpeedThreshold = ToMs(BikeVsFallenBikeSpeedThreshold);
  VisualSpeedThreshold = ToMs(VisualSpeedThreshold);
  // From here on these two are cosines, no longer degrees.
  SceneCollisionAngle = CosineOfDegrees(SceneCollisionAngle);
  BikeCollisionAngle = CosineOfDegrees(BikeCollisionAngle);
  VehicleDamageSpeedMultiplier = SpeedMultiplier(VehicleDamageSpeedMultiplier);
  DriverDamageSpeedMultiplier = SpeedMultiplier(DriverDamageSpeedMultiplier);
  // Scaled without subtracting 1, unlike the two multipliers above: the default 2 is stored as
  // 0.024, not 0.012.
  OutOfTrackDamageMult = static_cast<float>(OutOfTrackDamageMult * kDamageScale);
  // The three minimum fractions may not claim more than the whole together. A larger sum is scaled
  // down with the proportions kept: 0.5, 0.5 and 0.25 add up to 1.25 and become 0.4, 0.4 and 0.2.
  // A sum of 1 or less, such as the default 0.3, is left alone. The sum is taken once, before the
  // first division changes a value.
  const double sum = static_cast<double>(EngineDamageMinFraction) + BrakeDamageMinFraction + DamperDamageMinFraction;
  if (sum > 1.0) {
    EngineDamageMinFraction = static_cast<float>(EngineDamageMinFraction / sum);
    BrakeDamageMinFraction = static_cast<float>(BrakeDamageMinFraction / sum);
    DamperDamageMinFraction = static_cast<float>(DamperDamageMinFraction / sum);
  }
}

// The child names here have no prefix; the metadata of SZL_Rewind publishes the same fields with
// "RW_" in front.
void GameConfigRewind::Read(CZL_XmlElement* element) {
  XmlReadChildFloat("EnteringTimeout", &EnteringTimeout, element);
  XmlReadChildFloat("OpeningSpeed", &OpeningSpeed, element);
  XmlReadChildFloat("PlayForwardFadeSpeed", &PlayForwardFadeSpeed, element);
  XmlReadChildFloat("PauseFadeSpeed", &PauseFadeSpeed, element);
  XmlReadChildFloat("EnterFadeSpeed", &EnterFadeSpeed, element);
  XmlReadChildFloat("ExitFadeSpeed", &ExitFadeSpeed, element);
}

// With nothing to read, the ranges keep their current values; the defaults of 1 and 0 give each
// gauge a span of 1 instead of 0.
void GameConfigCockpit::Read(CZL_XmlElement* element) {
  if (element == nullptr || element->GetChildCount() == 0) return;
  XmlReadChildInt("MaxRPM", &MaxRPM, element);
  XmlReadChildInt("FloorRPM", &FloorRPM, element);
  XmlReadChildInt("MaxAngle", &MaxAngle, element);
  XmlReadChildInt("FloorAngle", &FloorAngle, element);
}

// The null test must come first, because the child count is asked of the element itself.
void GameConfigCameraList::Read(CZL_XmlElement* element) {
  if (element == nullptr || element->GetChildCount() == 0) return;
  XmlReadChildVector3("Position", &Position, element);
  XmlReadChildVector3("Interest", &Interest, element);
  XmlReadChildVector3("Up", &Up, element);
  XmlReadChildFloat("Focal", &Focal, element);
}

void GameConfigRespawn::Read(CZL_XmlElement* element) { XmlReadChildFloat("RespawnDistance", &RespawnDistance, element); }

void GameConfigStartClock::Read(CZL_XmlElement* element) { XmlReadChildInt("StartClockHour", &StartClockHour, element); }

// --- CZL_GameConfig

CZL_GameConfig::CZL_GameConfig() { Reset(); }

// Also the constructor's body, so a new object and a reset one agree on these values.
void CZL_GameConfig::Reset() {
  m_NotesSpecialDistance = 100;
  m_fHideDistanceFromEnd = 50.0f;
  // The maps have to be emptied before another read: entries are added with emplace, which would
  // keep the old value of a key that is already there.
  m_PaceNoteIcons.clear();
  m_PaceNoteIndexes.clear();
  m_NoteDelays.clear();
  m_Thresholds = GameConfigThresholds();
  // Brings the damage values back to the file's units, which the next read of that block expects.
  m_Damage = GameConfigDamage();
  m_SkipButton = GameConfigSkipButton();
  // SZL_Rewind adds only metadata to its base. The cast assigns the base part, which holds all the
  // data, because a GameConfigRewind cannot be assigned directly to the derived type.
  static_cast<GameConfigRewind&>(m_Rewind) = GameConfigRewind();
}

// Children are handled in file order and unknown tags are passed over. A block whose element is
// absent is not touched, so the object should be freshly built or reset if values from an earlier
// read must not remain.
void CZL_GameConfig::Read(CZL_XmlElement* element) {
  if (!IsWideElement(element)) return;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (TagIs(child, u"PaceNoteIconConfig")) {
      ReadPaceNoteIconConfig(child);
    } else if (TagIs(child, u"SplineConfig")) {
      m_Spline.Read(child);
    } else if (TagIs(child, u"Threshold")) {
      m_Thresholds.Read(child);
    } else if (TagIs(child, u"DamageEasy") || TagIs(child, u"DamageNormal")) {
      // Recognised; only the hard damage model is read.
    } else if (TagIs(child, u"DamageHard")) {
      m_Damage.Read(child);
    } else if (TagIs(child, u"Replay")) {
      m_SkipButton.Read(child);
    } else if (TagIs(child, u"Rewind")) {
      m_Rewind.Read(child);
    }
  }
}

// Handles two kinds of content in the same element: repeated entries that fill the three maps, and
// then two single values.
void CZL_GameConfig::ReadPaceNoteIconConfig(CZL_XmlElement* element) {
  if (!IsWideElement(element)) return;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (TagIs(child, u"PaceNote")) {
      KIV::TString<char> bitmap;
      XmlReadAttributeString(bitmap, child, u"Bitmap");
      char text[260];
      // The buffer keeps at most 259 characters of the name plus the terminator.
      CopyTruncated(text, sizeof text, bitmap.c_str());
      // A second entry with the same type is ignored: after type 3 with one bitmap, another type 3
      // leaves the first in place. The two maps below treat repeated keys the same way.
      m_PaceNoteIcons.emplace(AttributeInt(child, u"type"), KIV::TString<char>(text));
    } else if (TagIs(child, u"ToIndex")) {
      KIV::TString<char> key;
      XmlReadAttributeString(key, child, u"key");
      char text[260];
      CopyTruncated(text, sizeof text, key.c_str());
      // The key is stored as an object id built from the truncated text, so a lookup must pass an
      // id built from the same text.
      m_PaceNoteIndexes.emplace(CObjectId(text), AttributeInt(child, u"type"));
    } else if (TagIs(child, u"NoteDelay")) {
      // The key is parsed as a signed number and then reinterpreted: "-1" is stored under
      // 4294967295.
      m_NoteDelays.emplace(static_cast<KIV::uint32>(AttributeInt(child, u"key")), AttributeInt(child, u"delay"));
    }
  }
  // These are child elements rather than attributes, so they are looked up by name on the parent
  // after the loop, which passes over their tags. A missing one keeps the current distance.
  XmlReadChildUInt("NotesSpecialDistance", &m_NotesSpecialDistance, element);
  XmlReadChildFloat("HideDistanceFromEnd", &m_fHideDistanceFromEnd, element);
}

// Static and without shared state: it writes only to the given track, so each track needs its own
// record. Settings whose element is missing keep what the record held.
void CZL_GameConfig::ReadTrackGame(CZL_XmlElement* element, TrackGame& track) {
  if (!IsWideElement(element)) return;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (TagIs(child, u"ResultBackgroundCamera")) {
      track.m_ResultBackgroundCamera.Read(child);
    } else if (TagIs(child, u"RespawnData")) {
      track.m_Respawn.Read(child);
    } else if (TagIs(child, u"StartClockData")) {
      track.m_StartClock.Read(child);
    }
  }
}

// The pointer refers to the string inside the map. Adding other icons leaves it valid, but Reset
// destroys the string, so it must not be kept across a reset.
const KIV::TString<char>* CZL_GameConfig::FindPaceNoteIcon(KIV::int32 type) const {
  const auto found = m_PaceNoteIcons.find(type);
  return found != m_PaceNoteIcons.end() ? &found->second : nullptr;
}

// A key that is not in the map gives -1, so the result needs a check before it is used as a type
// or an index.
KIV::int32 CZL_GameConfig::FindPaceNoteIndex(const CObjectId& key) const {
  const auto found = m_PaceNoteIndexes.find(key);
  return found != m_PaceNoteIndexes.end() ? found->second : -1;
}

// An unknown key and a stored delay of 0 give the same result, so callers cannot tell them apart
// here.
KIV::int32 CZL_GameConfig::FindNoteDelay(KIV::uint32 key) const {
  const auto found = m_NoteDelays.find(key);
  return found != m_NoteDelays.end() ? found->second : 0;
}

KIV::Metadata::Class* CZL_GameConfig::SZL_Rewind::GetMetadata() {
  using R = CZL_GameConfig::SZL_Rewind;
  // The offsets reach fields inherited from GameConfigRewind. The derived struct adds no data of
  // its own, which keeps it standard-layout and offsetof well defined. The 6 equals the number of
  // properties added below.
  return DescribeClass<R, 6>({"SZL_Rewind"}, [](ClassProperties& p) {
    p.Add<GReal>("RW_EnteringTimeout", offsetof(R, EnteringTimeout), sizeof(GReal));
    p.Add<GReal>("RW_OpeningSpeed", offsetof(R, OpeningSpeed), sizeof(GReal));
    p.Add<GReal>("RW_PlayForwardFadeSpeed", offsetof(R, PlayForwardFadeSpeed), sizeof(GReal));
    p.Add<GReal>("RW_PauseFadeSpeed", offsetof(R, PauseFadeSpeed), sizeof(GReal));
    p.Add<GReal>("RW_EnterFadeSpeed", offsetof(R, EnterFadeSpeed), sizeof(GReal));
    p.Add<GReal>("RW_ExitFadeSpeed", offsetof(R, ExitFadeSpeed), sizeof(GReal));
  });
}

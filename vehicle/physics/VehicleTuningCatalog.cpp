/*
 * Fills vehicle tuning records from XML documents and keeps them in two linked lists, one keyed by
 * a base path, the other by a base path plus an override path. A request searches its list without
 * regard to case; on a miss it links a new entry and then reads the file into it. ReadFile hands
 * the document to ReadRoot, which passes each section to a reader that matches child elements by
 * name and uses the field's current value as the fallback, so a key the file leaves out keeps what
 * the record held. The reading goes into a copy, which replaces the record when neither Refuse nor
 * the final check has left a reason. Refuse reaches the running read through one shared pointer,
 * so reads must run one at a time.
 */
#include "vehicle/physics/VehicleTuningCatalog.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/TextHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "physics/vehicle/TuningCheck.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"

namespace {

using Physics::Differential;
using Physics::Engine;
using Physics::TurboCharger;
using Physics::Vehicle;
using Physics::Wheel;

// Steering angles are degrees in the files and radians in the record; 90 degrees becomes about
// 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;

const KIV::LogContext& TuningLog() {
  static const KIV::LogContext log("/GAME/VEHICLES/TUNING");
  return log;
}

// Declared ahead because TuningFloat reports through it, while its body needs g_pRefusal, which is
// defined further down.
void Refuse(const std::string& why);

// The element's text as a number, or current without a text. A text that is no number refuses the
// file naming the field (it used to be read as 0: a word for a mass gave a bike of no mass).
float TuningFloat(CZL_XmlElement* e, float current) {
  // Tuning documents are opened wide (see ReadFile). A text too long for the buffer is no number.
  char text[256];
  // The result is told apart in three ways below: 0 is an element without text, a negative value a
  // text that did not fit, a positive value the length to parse.
  const int length = WStrToMultiByte(e->GetStringW(), text, sizeof text);
  if (length == 0) return e->GetFloat(current);
  char* end = nullptr;
  // For a text that did not fit nothing is parsed and end stays null, which is why the loop and
  // the test below both look at end before using it.
  const double value = length > 0 ? std::strtod(text, &end) : 0.0;
  while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')) ++end;
  // The whole text has to be the number: "12.5" followed by a line break passes because the loop
  // skipped the blank, while "12abc" leaves end at the 'a' and is refused.
  if (length < 0 || end == text || end == nullptr || *end != '\0') {
    char16_t wideName[64] = {};
    e->GetName(wideName, static_cast<int>(sizeof(wideName)));
    char name[64];
    WStrToMultiByte(wideName, name, sizeof name);
    std::string why(name);
    why.append(" is \"").append(length > 0 ? text : "(a text of over 255 characters)").append("\", not a number");
    Refuse(why);
    // Refuse only notes the reason and the walk through the document goes on, so a value is still
    // needed here; the record it lands in is dropped at the end of ReadFile.
    return current;
  }
  return static_cast<float>(value);
}

// The element's name against an ASCII key, ignoring the case of ASCII letters.
bool TuningNameIs(CZL_XmlElement* element, const char* key) {
  // The size is passed in bytes, 128 for these 64 characters, whereas TuningIdOf passes GetString
  // a number of characters.
  char16_t name[64];
  element->GetName(name, static_cast<int>(sizeof(name)));
  int i = 0;
  // The loop runs over the key, so a shorter name fails at its terminator: "fMas" against "fMass"
  // differs at index 4.
  for (; key[i] != '\0'; ++i) {
    char16_t a = name[i];
    char b = key[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != static_cast<char16_t>(b)) return false;
  }
  // The name has to end where the key does, otherwise "fMassX" would pass for "fMass".
  if (name[i] != u'\0') return false;
  // A match is reported to the read trace, so this test has a side effect: ask for a key only
  // where a match is then handled.
  CZL_XmlReadTrace::TookElement(element);
  return true;
}

// The comparison of TuningNameIs applied to an attribute's value, with a match traced for that
// attribute alone.
bool TuningAttributeIs(CZL_XmlElement* element, const char16_t* attribute, const char* value) {
  char16_t text[64];
  element->GetAttribute(attribute, text, static_cast<int>(sizeof(text)));
  // Ends the text even if a long value filled the buffer; the loop below relies on a terminator.
  text[63] = u'\0';
  int i = 0;
  for (; value[i] != '\0'; ++i) {
    char16_t a = text[i];
    char b = value[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != static_cast<char16_t>(b)) return false;
  }
  if (text[i] != u'\0') return false;
  CZL_XmlReadTrace::TookAttribute(element, attribute);
  return true;
}

// The element's text as an identifier (the empty name for no text).
CObjectId TuningIdOf(CZL_XmlElement* element) {
  // Both buffers start zeroed and get their last place cleared again, so the identifier is made
  // from a terminated text however much the two calls wrote. Unlike the number readers this one
  // takes no current value: callers assign the result as it is, and an element without text
  // replaces the previous identifier.
  char16_t wide[256] = {};
  element->GetString(wide, static_cast<int>(sizeof(wide) / sizeof(wide[0])));
  wide[255] = u'\0';
  char narrow[256] = {};
  WStrToMultiByte(wide, narrow, static_cast<int>(sizeof(narrow)));
  narrow[255] = '\0';
  return CObjectId(narrow);
}

// One row of a key table: the name in the file and the field it fills. The two may differ, as with
// "fSlipstreamFactor" and fSlipstreamStrength, so renaming a field leaves the file format alone,
// and a plain new key needs just a new row.
template <class R>
struct FloatKey {
  const char* key;
  float R::*member;
};

template <class R>
struct BoolKey {
  const char* key;
  bool R::*member;
};

// A float or bool key of a table applied to the record; false when the element is none of them.
template <class R, size_t NF, size_t NB>
bool ApplyKeyTables(CZL_XmlElement* e, R& record, const FloatKey<R> (&floats)[NF], const BoolKey<R> (&bools)[NB]) {
  // The first matching key ends the search. The field's current value goes in as the fallback, so
  // an element without text changes nothing.
  for (const FloatKey<R>& k : floats) {
    if (TuningNameIs(e, k.key)) {
      record.*k.member = TuningFloat(e, record.*k.member);
      return true;
    }
  }
  for (const BoolKey<R>& k : bools) {
    if (TuningNameIs(e, k.key)) {
      record.*k.member = e->GetBool(record.*k.member);
      return true;
    }
  }
  return false;
}

// Calls f for the child elements in document order and skips other nodes. A return inside f ends
// the work on that child only, which the readers use like a continue. The next sibling is fetched
// after f has run, so f must not remove the child from the document.
template <class F>
void ForEachChildElement(CZL_XmlElement* parent, F&& f) {
  for (CZL_XmlElement* child = parent->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (child->IsElement()) f(child);
  }
}

// --- "Vehicle"

using VP = Vehicle::Properties;
// These values are stored in the unit the file gives. The three steering angles are missing here
// because they need converting, which ReadChassis does by name.
const FloatKey<VP> kChassisFloats[] = {
    {"fMass", &VP::fMass},
    {"fInertiaX", &VP::fInertiaX},
    {"fInertiaY", &VP::fInertiaY},
    {"fInertiaZ", &VP::fInertiaZ},
    {"fLinearDamping", &VP::fLinearDamping},
    {"fAngularDamping", &VP::fAngularDamping},
    {"fMinSteerRadius", &VP::fMinSteerRadius},
    {"fMinBackSteerRadius", &VP::fMinBackSteerRadius},
    {"fBrakeMultiplierWhenAccelerating", &VP::fBrakeMultiplierWhenAccelerating},
    {"fSteerLinearity", &VP::fSteerLinearity},
    {"fFrontUpReboundTime", &VP::fFrontUpReboundTime},
    {"fRearUpReboundTime", &VP::fRearUpReboundTime},
    {"fAirDrag", &VP::fAirDrag},
    {"fWaterDrag", &VP::fWaterDrag},
    {"fMaxWaterLevel", &VP::fMaxWaterLevel},
    {"fBrakeForce", &VP::fBrakeForce},
    {"fRearBrakeForce", &VP::fRearBrakeForce},
    {"fBrakeBalance", &VP::fBrakeBalance},
    {"fCGHeight", &VP::fCGHeight},
    {"fCGPosition", &VP::fCGPosition},
    {"fWeightDPFront", &VP::fWeightDPFront},
    {"fSlipstreamDistanceFactor", &VP::fSlipstreamDistanceFactor},
    {"fSlipstreamSideDistanceFactor", &VP::fSlipstreamSideDistanceFactor},
    {"fSlipstreamFactor", &VP::fSlipstreamStrength},
    {"fSlipstreamMaxDistance", &VP::fSlipstreamRange},
    {"directWheelRotationFactor", &VP::directWheelRotationFactor},
    {"SmoothNormalsThreshold", &VP::fSmoothNormalsThreshold},
    {"fWheelbase", &VP::fWheelbase},
};
const BoolKey<VP> kChassisBools[] = {
    {"UseQuadCollision", &VP::bUseQuadCollision},
    {"UseRayCastCollision", &VP::bUseRayCastCollision},
    {"EnableDamages", &VP::bEnableDamages},
    {"CheckSuspensionMaxCompression", &VP::CheckSuspensionMaxCompression},
};

using DP = Differential::Properties;
const FloatKey<DP> kDifferentialFloats[] = {
    {"Balance", &DP::Balance},
    {"BalanceLimit", &DP::BalanceLimit},
    {"ReleaseBalance", &DP::ReleaseBalance},
    {"ReleaseBalanceLimit", &DP::ReleaseBalanceLimit},
    {"TorqueFactor", &DP::TorqueFactor},
    {"TorqueExponential", &DP::TorqueExponential},
    {"SmoothFactor", &DP::SmoothFactor},
};

// Release values are filled in after the loop, so the order of the keys in the file does not
// matter: a Balance of 0.4 with ReleaseBalance still 0 gives a ReleaseBalance of 0.4. Zero stands
// for unset, so a written 0 follows the engaged value too.
void ReadDifferential(CZL_XmlElement* element, DP& differential) {
  ForEachChildElement(element, [&](CZL_XmlElement* e) {
    for (const FloatKey<DP>& k : kDifferentialFloats) {
      if (TuningNameIs(e, k.key)) {
        differential.*k.member = TuningFloat(e, differential.*k.member);
        return;
      }
    }
  });
  // An unset release value follows its engaged one.
  if (differential.ReleaseBalance == 0.0f) differential.ReleaseBalance = differential.Balance;
  if (differential.ReleaseBalanceLimit == 0.0f) differential.ReleaseBalanceLimit = differential.BalanceLimit;
}

// Tries the two key tables first, then the keys that need a conversion, a vector component, an
// identifier or a nested reader. A child that matches none of them is passed over without a
// refusal.
void ReadChassis(CZL_XmlElement* element, VP& chassis) {
  ForEachChildElement(element, [&](CZL_XmlElement* e) {
    bool known = false;
    for (const FloatKey<VP>& k : kChassisFloats) {
      if (TuningNameIs(e, k.key)) {
        chassis.*k.member = TuningFloat(e, chassis.*k.member);
        known = true;
        break;
      }
    }
    if (known) return;
    for (const BoolKey<VP>& k : kChassisBools) {
      if (TuningNameIs(e, k.key)) {
        chassis.*k.member = e->GetBool(chassis.*k.member);
        return;
      }
    }
    if (TuningNameIs(e, "fMaxSteerAngle")) {
      // The current angle is turned back into degrees to serve as the fallback, so both outcomes
      // go through the same multiplication. A text of 35 is stored as about 0.611 radians; without
      // the division an element with no text would shrink the angle by a factor of about 57.
      chassis.fMaxSteerAngle = TuningFloat(e, chassis.fMaxSteerAngle / kDegreesToRadians) * kDegreesToRadians;
    } else if (TuningNameIs(e, "fMaxBackSteerAngle")) {
      chassis.fMaxBackSteerAngle = TuningFloat(e, chassis.fMaxBackSteerAngle / kDegreesToRadians) * kDegreesToRadians;
    } else if (TuningNameIs(e, "maxSteeringWheelAngle")) {
      chassis.maxSteeringWheelAngle =
          TuningFloat(e, chassis.maxSteeringWheelAngle / kDegreesToRadians) * kDegreesToRadians;
    } else if (TuningNameIs(e, "EngineToChassisTorqueFactorX")) {
      chassis.engineToChassisTorqueFactor.x = TuningFloat(e, chassis.engineToChassisTorqueFactor.x);
    } else if (TuningNameIs(e, "EngineToChassisTorqueFactorY")) {
      chassis.engineToChassisTorqueFactor.y = TuningFloat(e, chassis.engineToChassisTorqueFactor.y);
    } else if (TuningNameIs(e, "EngineToChassisTorqueFactorZ")) {
      chassis.engineToChassisTorqueFactor.z = TuningFloat(e, chassis.engineToChassisTorqueFactor.z);
    } else if (TuningNameIs(e, "TyresCatalog")) {
      chassis.tyreType = TuningIdOf(e);
    } else if (TuningNameIs(e, "NewTransmission")) {
      // The metadata reader walks this subtree itself, without the name tests that report to the
      // trace, so the whole subtree is marked as read here.
      CZL_XmlReadTrace::TookSubtree(e);
      XmlMetadataReader reader;
      auto* tree = static_cast<Physics::TransmissionPart::Properties*>(
          reader.ReadElement(e, nullptr, Physics::TransmissionPart::Properties::GetMetadata()));
      if (tree == nullptr) {
        TuningLog().Warning("\"NewTransmission\" yields no transmission record: the previous one stays");
        return;
      }
      // The old tree is released only once a new one exists, so a failed read leaves the record
      // with the tree it had. The record owns its tree, and during ReadFile this is the copy's own
      // clone, not the vehicle's.
      MemDelete(chassis.Transmission);
      chassis.Transmission = tree;
    } else if (TuningNameIs(e, "Transmission")) {
      // Unlike "NewTransmission", this element fills the three differentials held by value and
      // leaves the transmission tree alone.
      ForEachChildElement(e, [&](CZL_XmlElement* d) {
        if (TuningNameIs(d, "FrontDifferential")) {
          ReadDifferential(d, chassis.FrontDifferential);
        } else if (TuningNameIs(d, "RearDifferential")) {
          ReadDifferential(d, chassis.RearDifferential);
        } else if (TuningNameIs(d, "CentralDifferential")) {
          ReadDifferential(d, chassis.CentralDifferential);
        }
      });
    }
  });
}

// --- "Wheels", "Front", "Rear"

using WP = Wheel::Properties;
const FloatKey<WP> kWheelFloats[] = {
    {"slipCorrection", &WP::slipCorrection},
    {"slipSpeedFactor", &WP::slipSpeedFactor},
    {"fNormalFactor", &WP::fNormalFactor},
    {"fInertia", &WP::fInertia},
    {"fMass", &WP::fMass},
    {"fRadius", &WP::fRadius},
    {"fFlatRadius", &WP::fFlatRadius},
    {"fStaticRigidity", &WP::fStaticRigidity},
    {"fDynamicRigidity", &WP::fDynamicRigidity},
    {"fTrack", &WP::track},
    {"fSpacerWidth", &WP::spacerWidth},
    {"fTemperatureDecayFactor", &WP::fTemperatureDecayFactor},
    {"fWearDecayFactor", &WP::fWearDecayFactor},
};
const BoolKey<WP> kWheelBools[] = {
    {"UseNewTireModel", &WP::useNewTireModel},
    {"UseSimplifiedTireModel", &WP::useSimplifiedTireModel},
};

// One wheel key into each of the records it applies to.
void ApplyWheelKey(CZL_XmlElement* e, WP* const* wheels, int count) {
  // Applies f to one record for "Front" or "Rear" and to two for "Wheels". The fallback is taken
  // from each record in turn, so an element without text leaves differing front and rear values as
  // they are.
  auto each = [&](auto&& f) {
    for (int i = 0; i < count; ++i) f(*wheels[i]);
  };
  if (TuningNameIs(e, "Damper")) {
    CZL_XmlReadTrace::TookSubtree(e);
    XmlMetadataReader reader;
    auto* damper = static_cast<Physics::Damper::Properties*>(
        reader.ReadElement(e, nullptr, Physics::Damper::Properties::GetMetadata()));
    // One damper is read but each wheel record has to own its own, hence a clone for each. If
    // nothing was read, null is handed on instead.
    each([&](WP& w) {
      w.suspension.ReplaceDamperProperties(damper != nullptr ? damper->Clone(nullptr) : nullptr);
    });
    // The wheels hold clones, so the damper that was read still belongs to this function and is
    // released here.
    MemDelete(damper);
    return;
  }
  struct SuspensionKey {
    const char* key;
    float Physics::Suspension::Properties::*member;
  };
  static const SuspensionKey kSuspension[] = {
      {"fSpringStiffness", &Physics::Suspension::Properties::m_springStiffness},
      {"fMaxTravel", &Physics::Suspension::Properties::m_maxCompression},
      {"fMaxSpeed", &Physics::Suspension::Properties::m_maxSpeed},
      {"fPreloadCompression", &Physics::Suspension::Properties::m_preloadCompression},
  };
  for (const SuspensionKey& k : kSuspension) {
    if (TuningNameIs(e, k.key)) {
      each([&](WP& w) { w.suspension.*k.member = TuningFloat(e, w.suspension.*k.member); });
      return;
    }
  }
  if (TuningNameIs(e, "fDiscHeatingPercentage")) {
    each([&](WP& w) { w.brake.discHeatingPercentage = TuningFloat(e, w.brake.discHeatingPercentage); });
  } else if (TuningNameIs(e, "fDissipationMultiplier")) {
    each([&](WP& w) { w.brake.dissipationMultiplier = TuningFloat(e, w.brake.dissipationMultiplier); });
  } else if (TuningNameIs(e, "fTraction")) {
    // A flag written as a number: 0 clears it and any other number, such as 0.5, sets it. The flag
    // goes in as 1 or 0, so an element without text keeps it.
    each([&](WP& w) { w.bTractive = TuningFloat(e, w.bTractive ? 1.0f : 0.0f) != 0.0f; });
  } else if (TuningNameIs(e, "DefaultTyre")) {
    const CObjectId tyre = TuningIdOf(e);
    each([&](WP& w) { w.tyre = tyre; });
  } else {
    for (const FloatKey<WP>& k : kWheelFloats) {
      if (TuningNameIs(e, k.key)) {
        each([&](WP& w) { w.*k.member = TuningFloat(e, w.*k.member); });
        return;
      }
    }
    for (const BoolKey<WP>& k : kWheelBools) {
      if (TuningNameIs(e, k.key)) {
        each([&](WP& w) { w.*k.member = e->GetBool(w.*k.member); });
        return;
      }
    }
  }
}

void ReadWheels(CZL_XmlElement* element, WP* const* wheels, int count) {
  ForEachChildElement(element, [&](CZL_XmlElement* e) { ApplyWheelKey(e, wheels, count); });
}

// --- "Engine"

using EP = Engine::Properties;
const FloatKey<EP> kEngineFloats[] = {
    {"fRpmIdle", &EP::fRpmIdle},
    {"fRpmLimiter", &EP::fRpmLimiter},
    {"fRpmAutoLimiter", &EP::fRpmAutoLimiter},
    {"fRpmOverRev", &EP::fRpmOverRev},
    {"fMaxTorque", &EP::fMaxTorque},
    {"fFinalRatio", &EP::fFinalRatio},
    {"fInertia", &EP::fInertia},
    {"fShiftTime", &EP::fShiftTime},
    {"fNeutralReleaseThrottle", &EP::fNeutralReleaseThrottle},
    {"fReleaseThrottle", &EP::fReleaseThrottle},
    {"fChangeDownThrottle", &EP::fChangeDownThrottle},
    {"fZeroTorqueThrottle", &EP::zeroTorqueThrottle},
    {"fBackfireTorqueThreshold", &EP::fBackfireTorqueThreshold},
    {"fBackfireTorqueDeltaDown", &EP::fBackfireTorqueDeltaDown},
    {"fBackfireTimeThreshold", &EP::fBackfireTimeThreshold},
    {"fBackfireMinRpm", &EP::fBackfireMinRpm},
    {"fBackfireChance", &EP::fBackfireChance},
    {"fBackfireEffectChance", &EP::fBackfireEffectChance},
    {"extraShiftTimeWhenBroken", &EP::extraShiftTimeWhenBroken},
    {"waitTimeForSkippedGear", &EP::waitTimeForSkippedGear},
    {"automaticGearOverrideTime", &EP::automaticGearOverrideTime},
    {"overRevChangeOverrideTime", &EP::overRevChangeOverrideTime},
    {"overRevChangeRpmThreshold", &EP::overRevChangeRpmThreshold},
};
const BoolKey<EP> kEngineBools[] = {
    {"bBackfireGearUp", &EP::bBackfireGearUp},
    {"bBackfireGearDown", &EP::bBackfireGearDown},
    {"bHasTurbo", &EP::hasTurbo},
    {"bHasReverse", &EP::hasReverse},
    {"allowOverRevsOnDownShift", &EP::allowOverRevsOnDownShift},
};

using TP = TurboCharger::Properties;
// The two power percentages are kept as the file writes them; the two percentage keys named in
// ReadTurbo are stored as fractions instead.
const FloatKey<TP> kTurboFloats[] = {
    {"turbineInertia", &TP::m_turbineInertia},
    {"turbineFriction", &TP::m_turbineFriction},
    {"powerReductionPercentage", &TP::m_powerReductionPercentage},
    {"powerGainPercentage", &TP::m_powerGainPercentage},
    {"minExhaustPressure", &TP::m_minExhaustPressure},
    {"maxExhaustPressure", &TP::m_maxExhaustPressure},
    {"maxRPM", &TP::m_maxRPM},
    {"antilagFlameMinRpm", &TP::m_antilagFlameMinRpm},
};
const BoolKey<TP> kTurboBools[] = {{"hasAntiLag", &TP::hasAntiLag}};

// A percentage of the file as a fraction in [0, 1].
float PercentToUnit(CZL_XmlElement* e, float current) {
  // The fraction is scaled up to serve as a fallback in the file's unit. A text of 35 gives 0.35,
  // 150 is held at 1 and -5 at 0.
  return std::clamp(TuningFloat(e, current * 100.0f) / 100.0f, 0.0f, 1.0f);
}

void ReadTurbo(CZL_XmlElement* element, TP& turbo) {
  ForEachChildElement(element, [&](CZL_XmlElement* e) {
    if (ApplyKeyTables(e, turbo, kTurboFloats, kTurboBools)) return;
    if (TuningNameIs(e, "RPMLossPercentageAtLimiter")) {
      turbo.m_RPMLossAtLimiter = PercentToUnit(e, turbo.m_RPMLossAtLimiter);
    } else if (TuningNameIs(e, "maxThrottlePercentageForAntiLag")) {
      turbo.m_maxThrottleForAntiLag = PercentToUnit(e, turbo.m_maxThrottleForAntiLag);
    }
  });
}

// Children of a list element in order into values (at most count of them).
void ReadValueList(CZL_XmlElement* element, float* values, int count) {
  // Values go by position and the children's names are not looked at. Three children for a list of
  // six set the first three and leave the rest; children beyond count are ignored.
  int i = 0;
  ForEachChildElement(element, [&](CZL_XmlElement* e) {
    if (i < count) {
      // No name test runs on these children, so the trace has to be told directly.
      CZL_XmlReadTrace::TookElement(e);
      values[i] = TuningFloat(e, values[i]);
      ++i;
    }
  });
}

// Children looked up by name: names[i] fills values[i].
template <size_t N>
void ReadNamedPoints(CZL_XmlElement* element, const char* const (&names)[N], float* values) {
  // N comes from the table of names, while values is a bare pointer: the array passed in needs at
  // least as many places as there are names.
  ForEachChildElement(element, [&](CZL_XmlElement* e) {
    for (size_t i = 0; i < N; ++i) {
      if (TuningNameIs(e, names[i])) {
        values[i] = TuningFloat(e, values[i]);
        return;
      }
    }
  });
}

// The position in each table is the index in the change point arrays, so the order is part of the
// data. "toFirst" is index 0 when changing up, but index 1 when changing down, where "toNeutral"
// comes first.
const char* const kChangeUpNames[] = {"toFirst", "toSecond", "toThird", "toFourth", "toFifth", "toSixth"};
const char* const kChangeDownNames[] = {"toNeutral", "toFirst", "toSecond", "toThird", "toFourth", "toFifth"};

// Plain keys go through the tables. Lists come in two kinds: gear ratios and mappings are filled
// by position, change points by name.
void ReadEngine(CZL_XmlElement* element, EP& engine) {
  ForEachChildElement(element, [&](CZL_XmlElement* e) {
    if (ApplyKeyTables(e, engine, kEngineFloats, kEngineBools)) return;
    if (TuningNameIs(e, "iNumGears")) {
      engine.iNumGears = e->GetInt(engine.iNumGears);
    } else if (TuningNameIs(e, "engineMapping")) {
      char16_t text[16] = {};
      e->GetAttribute(u"index", text, static_cast<int>(sizeof(text)));
      CZL_XmlReadTrace::TookAttribute(e, u"index");
      text[15] = u'\0';
      const int index = WStrToInt(text);
      // The file counts mappings from 1, so index 1 fills engineMappings[0]. The range test keeps
      // the write inside the array; a bad index costs this mapping and a warning, not the whole
      // file.
      if (index < 1 || index > Engine::kCurveCount) {
        TuningLog().Warning("\"engineMapping\" index %d is outside 1 to %d: skipped", index, Engine::kCurveCount);
        return;
      }
      ReadValueList(e, engine.engineMappings[index - 1], Engine::kCurvePoints);
    } else if (TuningNameIs(e, "afGearRatios")) {
      ReadValueList(e, engine.afGearRatios, Engine::kRatioCount);
    } else if (TuningNameIs(e, "TurboCharger")) {
      ReadTurbo(e, engine.turboCharger);
    } else if (TuningNameIs(e, "changeUpPoints")) {
      ReadNamedPoints(e, kChangeUpNames, engine.changeUpPoints);
    } else if (TuningNameIs(e, "changeDownPoints")) {
      ReadNamedPoints(e, kChangeDownNames, engine.changeDownPoints);
    } else if (TuningNameIs(e, "changeDownPointsWithThrottle")) {
      ReadNamedPoints(e, kChangeDownNames, engine.changeDownPointsWithThrottle);
    }
  });
}

// --- "InputFilter"

using IP = InputFilter::Properties;
const FloatKey<IP> kFilterFloats[] = {
    {"fSteerK", &IP::SteerK},
    {"fSteerDamp", &IP::SteerDamp},
    {"fSteerFilterLinearity", &IP::SteerLinearity},
    {"fSteerSpeedResponseFactor", &IP::SteerSpeedResponseFactor},
    {"fSteerSpeedMultiplier", &IP::SteerSpeedMultiplier},
    {"fSteerMultiplier", &IP::SteerMultiplier},
    {"fExtraSteerAngle", &IP::ExtraSteerAngle},
    {"fOverSteerMultiplier", &IP::OverSteerMultiplier},
    {"fRealigningOverSteerMultiplier", &IP::RealigningOverSteerMultiplier},
    {"fSteerBrakeMultiplier", &IP::SteerBrakeMultiplier},
    {"fCounterSteerSpeedMultiplier", &IP::CountersteerSpeedMultiplier},
    {"fCounterSteerThreshold", &IP::CountersteerThreshold},
    {"fThrottleMaxDeltaPerSecondUp", &IP::ThrottleMaxDeltaPerSecondUp},
    {"fThrottleMaxDeltaPerSecondDown", &IP::ThrottleMaxDeltaPerSecondDown},
    {"fBrakeMaxDeltaPerSecondUp", &IP::BrakeMaxDeltaPerSecondUp},
    {"fBrakeMaxDeltaPerSecondDown", &IP::BrakeMaxDeltaPerSecondDown},
    {"fHandBrakeMaxDeltaPerSecondUp", &IP::HandBrakeMaxDeltaPerSecondUp},
    {"fHandBrakeMaxDeltaPerSecondDown", &IP::HandBrakeMaxDeltaPerSecondDown},
};

// The position is the index into inputFilter, so the order must match the device numbering and the
// table needs kDeviceCount names.
const char* const kDeviceNames[] = {"keyboard", "pad", "steeringWheel", "move"};
// The position is the index into AxesProperties: an "AxisFilter" named "steer" fills entry 3.
const char* const kAxisNames[] = {"throttle", "mainBrake", "secondaryBrake", "steer", "driver"};

void ReadAxisFilter(CZL_XmlElement* element, InputFilter::AxisFilterProperties& axis) {
  ForEachChildElement(element, [&](CZL_XmlElement* e) {
    if (TuningNameIs(e, "lowDeadzone")) {
      axis.LowDeadZone = TuningFloat(e, axis.LowDeadZone);
    } else if (TuningNameIs(e, "highDeadzone")) {
      axis.HighDeadZone = TuningFloat(e, axis.HighDeadZone);
    } else if (TuningNameIs(e, "linearity")) {
      axis.Linearity = TuningFloat(e, axis.Linearity);
    }
  });
}

void ReadFilterBlock(CZL_XmlElement* element, IP& block) {
  // Cleared first so that a value from an earlier file does not pass for one given by this block.
  // With 0.8 for both multipliers from a base file, an override block that sets only
  // fOverSteerMultiplier to 1.2 ends with 1.2 for both.
  block.RealigningOverSteerMultiplier = 0.0f;
  ForEachChildElement(element, [&](CZL_XmlElement* e) {
    for (const FloatKey<IP>& k : kFilterFloats) {
      if (TuningNameIs(e, k.key)) {
        block.*k.member = TuningFloat(e, block.*k.member);
        return;
      }
    }
    if (!TuningNameIs(e, "AxisFilter")) return;
    for (size_t a = 0; a < sizeof(kAxisNames) / sizeof(kAxisNames[0]); ++a) {
      // The axis is chosen by attribute because the elements share one tag. A name that fits no
      // axis changes nothing.
      if (TuningAttributeIs(e, u"name", kAxisNames[a])) {
        ReadAxisFilter(e, block.AxesProperties[a]);
        return;
      }
    }
  });
  // Realigning follows the oversteer multiplier unless the block gives its own.
  if (block.RealigningOverSteerMultiplier == 0.0f) block.RealigningOverSteerMultiplier = block.OverSteerMultiplier;
}

void ReadInputFilter(CZL_XmlElement* element, GameVehicleProperties& record) {
  ForEachChildElement(element, [&](CZL_XmlElement* e) {
    // Only the blocks of devices named in the file are touched; the others keep the values already
    // in the record, and an unknown device name is passed over.
    if (!TuningNameIs(e, "Settings")) return;
    for (int device = 0; device < GameVehicleProperties::kDeviceCount; ++device) {
      if (TuningAttributeIs(e, u"device", kDeviceNames[device])) {
        ReadFilterBlock(e, record.inputFilter[device]);
        return;
      }
    }
  });
}

// --- "VehicleElement"

// The first refusal of the file being read (empty while it reads soundly).
std::string* g_pRefusal = nullptr;

// Keeps the first reason and drops later ones, so the log names the earliest trouble in the
// document. Outside a read the pointer is null and the call does nothing.
void Refuse(const std::string& why) {
  if (g_pRefusal != nullptr && g_pRefusal->empty()) *g_pRefusal = why;
}

// Adds one element record or replaces the one with the same identifier, which is how an override
// file changes a part inherited from its base. The record read belongs to this function until it
// is stored in the list, so each way out either stores or releases it.
void ReadVehicleElement(CZL_XmlElement* element, GameVehicleProperties& record) {
  CZL_XmlReadTrace::TookSubtree(element);
  XmlMetadataReader reader;
  auto* read = static_cast<Physics::VehicleElement::Properties*>(
      reader.ReadElement(element, nullptr, Physics::VehicleElement::Properties::GetMetadata()));
  if (read == nullptr) {
    TuningLog().Warning("a \"VehicleElement\" yields no record: skipped");
    return;
  }
  // Records without an identifier cannot be matched to an earlier one and are added as new.
  if (!read->id.IsEmpty()) {
    for (Physics::VehicleElement::Properties*& slot : record.m_elements) {
      if (slot != nullptr && slot->id == read->id) {
        if (slot->GetClassID() != read->GetClassID()) {
          // One identifier names one element: another class under it would replace a different part.
          Refuse("a \"VehicleElement\" repeats the identifier of a record of another class");
          MemDelete(read);
          return;
        }
        // The replacement takes the old record's place, keeping the order of the list. This
        // happens before the limit is tested, so a full list can still have its records
        // overridden.
        MemDelete(slot);
        slot = read;
        return;
      }
    }
  }
  // At the limit one more record refuses the whole file, rather than leaving a vehicle with some
  // of its parts.
  if (record.m_elements.Count() >= Physics::kMaxTuningElements) {
    Refuse("\"VehicleElement\" holds more than " + std::to_string(Physics::kMaxTuningElements) + " records");
    MemDelete(read);
    return;
  }
  // When the list does not take the record, ownership stays here and it is released.
  if (!record.m_elements.PushBack(read)) MemDelete(read);
}

struct TopFloat {
  const char* key;
  float GameVehicleProperties::*member;
};
// Keys that stand directly under the root. minDriftAngle stays in degrees, unlike the steering
// angles.
const TopFloat kTopFloats[] = {
    {"fDriftMinAngle", &GameVehicleProperties::minDriftAngle},
    {"EngineNoiseFactor", &GameVehicleProperties::EngineNoiseFactor},
    {"TerrainFrictionMinDistanceFromTrack", &GameVehicleProperties::TerrainFrictionMinDistanceFromTrack},
    {"TerrainFrictionMaxDistanceFromTrack", &GameVehicleProperties::TerrainFrictionMaxDistanceFromTrack},
    {"FakeStartHelpIntensityForFirst", &GameVehicleProperties::FakeStartHelpIntensityForFirst},
    {"FakeStartHelpIntensityForLast", &GameVehicleProperties::FakeStartHelpIntensityForLast},
};

}  // namespace

// Sends each child of the root to its section reader and writes straight into the record it is
// given. Protection against a half-read file comes from ReadFile, which passes a copy.
void VehicleTuningCatalog::ReadRoot(CZL_XmlElement* root, GameVehicleProperties& record) {
  if (root == nullptr) return;
  WP* const both[] = {&record.m_front, &record.m_rear};
  ForEachChildElement(root, [&](CZL_XmlElement* e) {
    if (TuningNameIs(e, "Vehicle")) {
      ReadChassis(e, record.m_vehicle);
    } else if (TuningNameIs(e, "Wheels")) {
      // Sections are applied in document order: a "Front" after "Wheels" refines the shared
      // values, while a "Wheels" placed later overwrites the keys both of them give.
      ReadWheels(e, both, 2);
    } else if (TuningNameIs(e, "Front")) {
      ReadWheels(e, &both[0], 1);
    } else if (TuningNameIs(e, "Rear")) {
      ReadWheels(e, &both[1], 1);
    } else if (TuningNameIs(e, "Engine")) {
      ReadEngine(e, record.m_engine);
    } else if (TuningNameIs(e, "InputFilter")) {
      ReadInputFilter(e, record);
    } else if (TuningNameIs(e, "VehicleElement")) {
      ReadVehicleElement(e, record);
    } else {
      // An element that names no section is tried as a top-level value; one that matches nothing
      // is ignored.
      for (const TopFloat& k : kTopFloats) {
        if (TuningNameIs(e, k.key)) {
          record.*k.member = TuningFloat(e, record.*k.member);
          return;
        }
      }
    }
  });
}

// Returns true only when the record took the new tuning. The optional flag separates the failures:
// it is set when a document was parsed but turned down, and stays false when the path was unusable
// or the file could not be opened or parsed.
bool VehicleTuningCatalog::ReadFile(const char* path, GameVehicleProperties& record, bool* refused) {
  if (refused != nullptr) *refused = false;
  if (path == nullptr || !Fits(path)) return false;
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr) return false;
  CZL_XmlDoc* doc = manager->OpenDocument(path, true);
  if (doc == nullptr) return false;
  bool ok = manager->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr;
  const bool parsed = ok;
  // The root's name has to agree with the file's name, which is tested before anything is read
  // from the document. This exit closes the document itself.
  if (ok && !Physics::TuningRootMatchesFile(doc->GetRoot()->GetNameW(), path)) {
    TuningLog().Error("%s: the root element is not the vehicle the file is named after; the tuning stays", path);
    if (refused != nullptr) *refused = true;
    manager->Close(doc);
    return false;
  }
  if (ok) {
    // Read into a copy, so that a refused file leaves the vehicle its previous tuning.
    GameVehicleProperties* scratch = MemNew<GameVehicleProperties>();
    std::string refusal;
    if (scratch != nullptr) {
      // The copy starts from the record's present values, so keys missing from the file keep them.
      // This is what lets an override file list only what differs from its base.
      scratch->CopyFrom(record);
      // The pointer is set just for the walk and cleared right after it, because it refers to a
      // local string that is gone when this function returns.
      g_pRefusal = &refusal;
      ReadRoot(doc->GetRoot(), *scratch);
      g_pRefusal = nullptr;
      // The check of the finished record runs only if the reading gave no reason, since it reports
      // through the same string.
      if (refusal.empty()) Physics::CheckTuningRecord(scratch, GameVehicleProperties::GetMetadata(), refusal);
      ok = refusal.empty();
      if (ok) record.CopyFrom(*scratch);
    } else {
      ok = false;
      refusal = "no memory for the record";
    }
    MemDelete(scratch);
    if (!ok) TuningLog().Error("%s: %s; the tuning stays", path, refusal.c_str());
  }
  // Lack of memory for the copy also counts as refused, as the document had been parsed by then;
  // callers that rebuild then keep the old tuning.
  if (parsed && !ok && refused != nullptr) *refused = true;
  manager->Close(doc);
  return ok;
}

bool VehicleTuningCatalog::MakeTuningPath(char (&out)[VehicleTuningEntry::kPathSize], const char* folder,
                                          const char* name) {
  const int n = std::snprintf(out, sizeof(out), "Data\\Physics\\Vehicles\\%s\\%s.xml", folder != nullptr ? folder : "",
                              name != nullptr ? name : "");
  // snprintf returns the length the full text would have had, so a cut path shows as a number
  // above the limit. The output is emptied to keep a caller that ignores the result from opening a
  // truncated path.
  if (n < 0 || n > kMaxPath) {
    out[0] = '\0';
    TuningLog().Error("a tuning path for \"%s\" is longer than %d characters: refused", name != nullptr ? name : "",
                      kMaxPath);
    return false;
  }
  return true;
}

// --- the catalogue

namespace {
VehicleTuningCatalog* g_tuningCatalog = nullptr;
}  // namespace

// The catalogue is made on the first request, and again on the first one after DestroyInstance, so
// a reference must not be held across that call.
VehicleTuningCatalog& VehicleTuningCatalog::GetInstance() {
  if (g_tuningCatalog == nullptr) g_tuningCatalog = MemNew<VehicleTuningCatalog>();
  return *g_tuningCatalog;
}

void VehicleTuningCatalog::DestroyInstance() {
  MemDelete(g_tuningCatalog);
  g_tuningCatalog = nullptr;
}

int VehicleTuningCatalog::Count(const VehicleTuningEntry* head) {
  int n = 0;
  for (; head != nullptr; head = head->next) ++n;
  return n;
}

// Guards the copies into the fixed path arrays of the entries, so it has to run before them. A
// path of exactly kMaxPath characters is accepted; the log prints just the first 64 of a longer
// one.
bool VehicleTuningCatalog::Fits(const char* path) {
  if (std::strlen(path) <= static_cast<size_t>(kMaxPath)) return true;
  TuningLog().Error("tuning path longer than %d characters refused: %.64s...", kMaxPath, path);
  return false;
}

// Returns the catalogue's own record, not a copy. A reload overwrites the contents in place, so
// pointers handed out earlier stay valid and see the new values until Destroy.
GameVehicleProperties* VehicleTuningCatalog::GetBaseRecord(const char* path, bool reload) {
  if (path == nullptr) path = "";
  if (!Fits(path)) {
    // Paths over the limit share one spare record outside the two lists, made on first need, so
    // the caller gets a record without an entry being keyed by a cut path.
    if (m_refused == nullptr) m_refused = MemNew<VehicleTuningEntry>();
    return m_refused != nullptr ? &m_refused->properties : nullptr;
  }
  for (VehicleTuningEntry* entry = m_base; entry != nullptr; entry = entry->next) {
    if (strcasecmp(entry->path, path) != 0) continue;
    if (reload) {
      // Read again from the defaults; a refused file leaves the tuning the vehicle had.
      GameVehicleProperties* fresh = MemNew<GameVehicleProperties>();
      if (fresh != nullptr) {
        fresh->ResetToDefaults();
        bool refused = false;
        ReadFile(path, *fresh, &refused);
        // Only a file that was parsed and turned down counts as refused. One that could not be
        // opened or parsed leaves fresh at its defaults, and these are copied in.
        if (!refused) entry->properties.CopyFrom(*fresh);
      }
      MemDelete(fresh);
    }
    return &entry->properties;
  }
  VehicleTuningEntry* entry = MemNew<VehicleTuningEntry>();
  if (entry == nullptr) return nullptr;
  std::memcpy(entry->path, path, std::strlen(path) + 1);
  // Linked in before the file is read, so a path whose file fails still has its entry with the
  // defaults, and later requests find it instead of trying the file again unless they ask for a
  // reload.
  entry->next = m_base;
  m_base = entry;
  entry->properties.ResetToDefaults();
  ReadKept(path, entry->properties);
  return &entry->properties;
}

void VehicleTuningCatalog::ReadKept(const char* path, GameVehicleProperties& record) {
  // ReadFile runs first in every case; the other tests only decide whether to note the path. An
  // empty path or a file that does not exist is no damage, since an override may simply be absent,
  // and a path already noted is kept, so the first damaged file is the one remembered.
  if (ReadFile(path, record) || m_szDamagedFile[0] != '\0' || path[0] == '\0' || !DocumentFileExists(path)) return;
  std::memcpy(m_szDamagedFile, path, std::strlen(path) + 1);
}

// Puts the override's values over a copy of the base record: with a mass of 180 in the base and
// 200 in the override the result is 200, while a brake force given only by the base stays. As the
// base is copied by value, other entries built on it change only when they are rebuilt themselves.
void VehicleTuningCatalog::BuildLayered(VehicleTuningEntry& entry, bool reload) {
  // With reload set, the base file is read again as well, before its values are copied.
  GameVehicleProperties* base = GetBaseRecord(entry.path, reload);
  if (!reload) {
    if (base != nullptr) entry.properties.CopyFrom(*base);
    ReadKept(entry.overridePath, entry.properties);
    return;
  }
  // A rebuild whose override is refused keeps the layered tuning the vehicle had.
  GameVehicleProperties* fresh = MemNew<GameVehicleProperties>();
  if (fresh == nullptr) return;
  if (base != nullptr) fresh->CopyFrom(*base);
  bool refused = false;
  ReadFile(entry.overridePath, *fresh, &refused);
  // A missing override is not a refusal, so the entry then takes the plain base tuning.
  if (!refused) entry.properties.CopyFrom(*fresh);
  MemDelete(fresh);
}

GameVehicleProperties* VehicleTuningCatalog::GetLayeredRecord(const char* basePath, const char* overridePath,
                                                              bool reload) {
  if (basePath == nullptr) basePath = "";
  if (overridePath == nullptr) overridePath = "";
  // If either path is too long there is no layered entry: the caller gets the base record itself,
  // shared with those who asked for it directly, or the spare record when the base path is the
  // long one.
  if (!Fits(basePath) || !Fits(overridePath)) return GetBaseRecord(basePath, reload);
  for (VehicleTuningEntry* entry = m_layered; entry != nullptr; entry = entry->next) {
    // Both paths have to match, so one base with two overrides gives two separate entries.
    if (strcasecmp(entry->path, basePath) != 0 || strcasecmp(entry->overridePath, overridePath) != 0) continue;
    if (reload) BuildLayered(*entry, true);
    return &entry->properties;
  }
  VehicleTuningEntry* entry = MemNew<VehicleTuningEntry>();
  if (entry == nullptr) return nullptr;
  std::memcpy(entry->path, basePath, std::strlen(basePath) + 1);
  std::memcpy(entry->overridePath, overridePath, std::strlen(overridePath) + 1);
  entry->next = m_layered;
  m_layered = entry;
  // The entry is already linked at this point; building it may add an entry to the base list but
  // does not touch the layered one.
  BuildLayered(*entry, false);
  return &entry->properties;
}

// Releases both lists and the spare record, so record pointers handed out before are no longer
// valid. The heads end up null, so later requests start from empty lists.
void VehicleTuningCatalog::Destroy() {
  for (VehicleTuningEntry** head : {&m_base, &m_layered}) {
    while (*head != nullptr) {
      // Fetched before the entry is released, since the link lies inside it.
      VehicleTuningEntry* next = (*head)->next;
      MemDelete(*head);
      *head = next;
    }
  }
  MemDelete(m_refused);
  m_refused = nullptr;
}

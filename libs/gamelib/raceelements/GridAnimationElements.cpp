/*
 * Draws one grid animation index per vehicle and gives this group of elements their class ids,
 * factories and property descriptions. An AnimationSetterRaceElement takes its seed when
 * constructed; Init then turns the seed and the configured count into a list in the vehicle
 * manager's order. The seed clock is shared by the whole program and is read only in that
 * constructor, so it must be installed before the element is made. For the other elements there is
 * only the path from a configuration to its element through CreateElement, and the tables that tie
 * property names to field offsets.
 */
#include "gamelib/raceelements/GridAnimationElements.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "os/PerformanceCounter.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

AnimationSetterRaceElement::SeedClock g_seedClock = nullptr;

}  // namespace

// The id is worked out on the first call and kept in a function-local static, so it can be asked
// for during static initialisation, and the reference stays valid, which lets GetClassID hand out
// its address.
#define ZEPH_STATIC_UINT64_ID(Function, Text)                       \
  const KIV::uint64& Function() {                                   \
    static const KIV::uint64 s_id = CObjectId::ValueOfName(Text);   \
    return s_id;                                                    \
  }

// ---- AnimationSetterRaceElement

ZEPH_STATIC_UINT64_ID(AnimationSetterRaceElement::Config::StaticClassID, "AnimationSetterRaceElementConfig")
RaceElement* AnimationSetterRaceElement::Config::CreateElement() const { return MemNew<AnimationSetterRaceElement>(); }

void AnimationSetterRaceElement::SetSeedClock(SeedClock clock) { g_seedClock = clock; }

// Keeps the low 32 bits of the microsecond count: 5000000000 becomes 705032704. A seed may
// therefore be negative.
AnimationSetterRaceElement::AnimationSetterRaceElement()
    : m_iSeed(static_cast<KIV::int32>(static_cast<KIV::uint32>(
          g_seedClock != nullptr ? g_seedClock() : os::GetPerformanceTimeMicroseconds()))) {}

void AnimationSetterRaceElement::Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings, race);
  // A repeated Init replaces the indices but goes on from the current seed, so it draws a new
  // sequence unless SetSeed is called first.
  m_GridAnimIndices.Clear();
  // The class id is compared before the cast; for null or another class the count below falls back
  // to 1, which gives every vehicle index 0.
  const auto* own = config != nullptr && config->GetClassID() == Config::StaticClassID() ? static_cast<const Config*>(config)
                                                                                         : nullptr;
  const CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  const int n = manager != nullptr ? manager->GetVehicles().Count() : 0;
  if (n <= 0) return;
  m_GridAnimIndices.Reserve(n);
  const float count = own != nullptr ? own->m_fGridAnimNumber : 1.0f;
  for (int i = 0; i < n; ++i) {
    // The seed is stored masked, so this xor undoes the one below and each step continues from the
    // previous r.
    const KIV::int32 r = Ran0Random::Step(m_iSeed ^ Ran0Random::kMask);
    // A result of 0 would be stored as kMask and unmask to 0, where a multiplicative generator
    // stays stuck; kMask - 1 unmasks to a nonzero value.
    m_iSeed = r != 0 ? (r ^ Ran0Random::kMask) : (Ran0Random::kMask - 1);
    // With count 4, r = 1073741824 gives 1.9998 and so index 1. The factor 0.9999 keeps the top of
    // the range out: the largest r, 2147483647, rounds to 2147483648 as a float and would
    // otherwise give index 4 instead of 3.
    const float drawn = count * static_cast<float>(r) * (1.0f / 2147483648.0f) * 0.9999f;
    // A count below 1 would draw negative indices: every rider takes the first animation.
    m_GridAnimIndices.PushBack(drawn > 0.0f ? static_cast<KIV::int32>(drawn) : 0);
  }
}

// The list is filled by Init, so before that every position gives -1.
KIV::int32 AnimationSetterRaceElement::GetGridAnimationIndex(int vehicle) const {
  return vehicle >= 0 && vehicle < m_GridAnimIndices.Count() ? m_GridAnimIndices[vehicle] : -1;
}

void AnimationSetterRaceElement::Activate(void*) { m_bActive = true; }

int AnimationSetterRaceElement::Deactivate(void*) {
  m_bActive = false;
  return 0;
}

// ---- the configuration-only elements

ZEPH_STATIC_UINT64_ID(RiderAnimationBehaviour::Config::StaticClassID, "RiderAnimationBehaviourConfig")
ZEPH_STATIC_UINT64_ID(RiderAnimationBehaviour::StaticClassID, "RiderAnimationBehaviour")
RaceElement* RiderAnimationBehaviour::Config::CreateElement() const { return MemNew<RiderAnimationBehaviour>(); }
// Settings are identified by a CObjectId, not a plain integer, so the macro does not fit here.
const CObjectId& RiderAnimationBehaviour::Settings::StaticClassID() {
  static const CObjectId s_id("RiderAnimationBehaviourSettings");
  return s_id;
}

ZEPH_STATIC_UINT64_ID(KIVControllerRaceElement::Config::StaticClassID, "KIVControllerRaceElementConfig")
ZEPH_STATIC_UINT64_ID(KIVControllerRaceElement::StaticClassID, "KIVControllerRaceElement")
RaceElement* KIVControllerRaceElement::Config::CreateElement() const { return MemNew<KIVControllerRaceElement>(); }

ZEPH_STATIC_UINT64_ID(SaveFeedbackRaceElement::Config::StaticClassID, "SaveFeedbackRaceElementConfig")
RaceElement* SaveFeedbackRaceElement::Config::CreateElement() const { return MemNew<SaveFeedbackRaceElement>(); }

ZEPH_STATIC_UINT64_ID(SaveScreenshotsRaceElement::Config::StaticClassID, "SaveScreenshotsRaceElementConfig")
RaceElement* SaveScreenshotsRaceElement::Config::CreateElement() const { return MemNew<SaveScreenshotsRaceElement>(); }

#undef ZEPH_STATIC_UINT64_ID

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* AnimationSetterRaceElement::Config::GetMetadata() {
  using C = AnimationSetterRaceElement::Config;
  return DescribeClass<C, 1>(
      {"AnimationSetterraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GReal>("m_fGridAnimNumber", offsetof(C, m_fGridAnimNumber), sizeof(GReal)); });
}

KIV::Metadata::Class* RiderAnimationBehaviour::Config::GetMetadata() {
  using C = RiderAnimationBehaviour::Config;
  return DescribeClass<C, 1>(
      {"RiderAnimationBehaviourConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(C, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* RiderAnimationBehaviour::Settings::GetMetadata() {
  using S = RiderAnimationBehaviour::Settings;
  return DescribeClass<S, 1>(
      {"RiderAnimationBehaviourSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(S, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* RiderAnimationBehaviour::GetMetadata() {
  using E = RiderAnimationBehaviour;
  return DescribeClass<E, 1, kNotCreatable>(
      {"RiderAnimationBehaviour", RaceElement::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(E, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* KIVControllerRaceElement::Config::GetMetadata() {
  using C = KIVControllerRaceElement::Config;
  // The second template argument equals the number of properties added, 5 here; change both
  // together.
  return DescribeClass<C, 5>(
      {"KIVControllerRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("RespawnDistance", offsetof(C, RespawnDistance), sizeof(GReal));
        p.Add<GReal>("MinSpeedMultiplier", offsetof(C, MinSpeedMultiplier), sizeof(GReal));
        p.Add<GReal>("MaxSpeedMultiplier", offsetof(C, MaxSpeedMultiplier), sizeof(GReal));
        p.Add<GReal>("MinStepSkip", offsetof(C, MinStepSkip), sizeof(GReal));
        p.Add<GReal>("MaxStepSkip", offsetof(C, MaxStepSkip), sizeof(GReal));
      });
}

KIV::Metadata::Class* SaveFeedbackRaceElement::Config::GetMetadata() {
  using C = SaveFeedbackRaceElement::Config;
  return DescribeClass<C, 1>(
      {"SaveFeedbackraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GReal>("DummyProperty", offsetof(C, DummyProperty), sizeof(GReal)); });
}

KIV::Metadata::Class* SaveScreenshotsRaceElement::Config::GetMetadata() {
  using C = SaveScreenshotsRaceElement::Config;
  return DescribeClass<C, 1>(
      {"SaveScreenshotsRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GReal>("Dummy", offsetof(C, Dummy), sizeof(GReal)); });
}

#pragma GCC diagnostic pop

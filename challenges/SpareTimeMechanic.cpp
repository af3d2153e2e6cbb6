/*
 * Adds a bonus for unused challenge time to the mechanic's score once the life time ends. Params
 * creates the mechanic, Init prepares it with the Settings, and OnLifeTimeEnd reads the remaining
 * time from the challenge element of the current race. The metadata functions at the end describe
 * the fields of the three classes by name and offset.
 */
#include "challenges/SpareTimeMechanic.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"

const CObjectId& SpareTimeMechanic::Params::StaticClassID() {
  static const CObjectId s_id("SpareTimeMechanicParams");
  return s_id;
}
const CObjectId& SpareTimeMechanic::Settings::StaticClassID() {
  static const CObjectId s_id("SpareTimeMechanicSettings");
  return s_id;
}
const CObjectId& SpareTimeMechanic::StaticClassID() {
  static const CObjectId s_id("SpareTimeMechanic");
  return s_id;
}

ChallengeMechanic* SpareTimeMechanic::Params::CreateMechanic() const { return MemNew<SpareTimeMechanic>(); }

void SpareTimeMechanic::Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
                             ChallengePlayElement* playElement) {
  ChallengeMechanic::Init(params, settings, playElement);
  // Runs after the base Init, so the reset has the last word on whatever both of them set.
  Reset();
}

void SpareTimeMechanic::OnLifeTimeEnd() {
  // Set before the early returns, so the mechanic counts as ended even when no bonus can be worked
  // out.
  m_bEnded = true;
  const ChallengeRaceElement* element = ChallengeRaceElement::FindInCurrentState(GetCurrentRace());
  if (element == nullptr) return;
  const float remaining = element->GetRemainingTime();
  const auto* settings = dynamic_cast<const Settings*>(m_poSettings);
  // Written as a negated test so that a remaining time that is not a number is refused along with
  // zero and negative ones.
  if (settings == nullptr || !(remaining > 0.0f)) return;
  // With a score of 100, a bonus of 2 and 12.5 seconds left the score becomes 125. Fractions of a
  // second count too.
  m_fScore = static_cast<float>(static_cast<double>(m_fScore) +
                                static_cast<double>(settings->BonusForSpareSeconds) * remaining);
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SpareTimeMechanic::Params::GetMetadata() {
  using P = SpareTimeMechanic::Params;
  return DescribeClass<P, 1>(
      {"SpareTimeMechanicParams", ChallengeMechanic::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(P, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* SpareTimeMechanic::Settings::GetMetadata() {
  using S = SpareTimeMechanic::Settings;
  return DescribeClass<S, 1>(
      {"SpareTimeMechanicSettings", ChallengeMechanic::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("BonusForSpareSeconds", offsetof(S, BonusForSpareSeconds), sizeof(GReal));
      });
}

KIV::Metadata::Class* SpareTimeMechanic::GetMetadata() {
  using M = SpareTimeMechanic;
  // The lambda is inside a member function, which is what lets it take the offset of the private
  // field.
  return DescribeClass<M, 1>(
      {"SpareTimeMechanic", ChallengeMechanic::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(M, Dummy), sizeof(GBool)); });
}

#pragma GCC diagnostic pop

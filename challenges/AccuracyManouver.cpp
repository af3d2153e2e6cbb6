/*
 * Counts rewinds, respawns and damage per sector and turns a low count into bonus payments when
 * the race reports a checkpoint or the finish. OnRewind, OnRespawn and OnDamage only record what
 * happened; payment is left to EndSector and EndStage, which OnNotifyPointer chooses between. The
 * sector counters restart whenever EndSector runs, while m_bCleanStage, once false, stays so until
 * Reset or a restored snapshot. Init has to come before the first payment, because it declares the
 * nodes that Pay picks from.
 */
#include "challenges/AccuracyManouver.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "challenges/ManouverTracker.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"

namespace {

// The order must follow the Bonus enum, since Pay uses the enum value as the node index:
// kNoRespawn is 1 and its path is entry 1. A new bonus needs a path here and an enum value before
// kBonusCount at the same position.
constexpr const char* kAccuracyBonusPaths[] = {
    "Race/Manouvers/Accuracy/NoRewindBonus",    "Race/Manouvers/Accuracy/NoRespawnBonus",
    "Race/Manouvers/Accuracy/NoDamageBonus",    "Race/Manouvers/Accuracy/CleanSectorBonus",
    "Race/Manouvers/Accuracy/CleanStageBonus",
};

}  // namespace

// The function-local static is built on the first call, so the id is usable even while other
// static objects are still being initialised.
const CObjectId& AccuracyManouver::Params::StaticClassID() {
  static const CObjectId s_id("AccuracyManouverParams");
  return s_id;
}
const CObjectId& AccuracyManouver::Settings::StaticClassID() {
  static const CObjectId s_id("AccuracyManouverSettings");
  return s_id;
}
const CObjectId& AccuracyManouver::StaticClassID() {
  static const CObjectId s_id("AccuracyManouver");
  return s_id;
}

Manouver* AccuracyManouver::Params::CreateManouver() const { return MemNew<AccuracyManouver>(); }

AccuracyManouver::~AccuracyManouver() {
  ReleaseBonusNodes(m_pBonusNodes, kBonusCount);
}

// Null when there are no settings or when they are of another manoeuvre's type; callers must check
// before reading a bonus value.
const AccuracyManouver::Settings* AccuracyManouver::OwnSettings() const {
  return dynamic_cast<const Settings*>(m_poSettings);
}

void AccuracyManouver::Init(const Manouver::Params* params, const Manouver::Settings* settings,
                            ManouverTracker* tracker) {
  Manouver::Init(params, settings, tracker);
  // Without a current race the registration is skipped; checkpoints and the finish arrive through
  // OnNotifyPointer.
  if (CAbsRace* race = GetCurrentRace()) race->AddObserver(this);
  DeclareBonusNodes(kAccuracyBonusPaths, m_pBonusNodes, kBonusCount);
  Reset();
}

void AccuracyManouver::Reset() {
  Manouver::Reset();
  m_uiRewindNum = 0;
  m_uiRespawnNum = 0;
  m_fDamageAmount = 0.0f;
  m_bCleanStage = true;
}

void AccuracyManouver::Pay(Bonus bonus, float value) {
  PayBonus(value, m_pBonusNodes[bonus]);
}

void AccuracyManouver::OnRewind() {
  Abort();
  ++m_uiRewindNum;
  // A single rewind costs the stage bonus for good, although m_uiRewindNum goes back to 0 at the
  // end of the sector.
  m_bCleanStage = false;
}

void AccuracyManouver::OnRespawn() {
  Abort();
  ++m_uiRespawnNum;
  m_bCleanStage = false;
}

void AccuracyManouver::OnDamage(const DamageComponent::DamageEventParams& params) {
  m_fDamageAmount = static_cast<float>(static_cast<double>(m_fDamageAmount) + params.m_fDamageQuote);
  // Without settings the threshold is -1, so even a hit of 0 damage ends the clean stage.
  const float threshold = m_poSettings != nullptr ? m_poSettings->DamageThreshold : -1.0f;
  // The amount covers the current sector only, so small hits spread over several sectors can each
  // stay within the threshold and keep the stage clean.
  if (m_fDamageAmount > threshold) m_bCleanStage = false;
}

// Pays each condition on its own and adds the sector bonus when all three hold. With a threshold
// of 5, damage of 3, no rewind and one respawn, the rewind and damage bonuses are paid, clean ends
// at 2 and the sector bonus is left out.
void AccuracyManouver::EndSector() {
  const Settings* settings = OwnSettings();
  if (settings != nullptr) {
    int clean = 0;
    if (m_uiRewindNum == 0) {
      Pay(kNoRewind, settings->NoRewindBonus);
      clean = 1;
    }
    if (m_uiRespawnNum == 0) {
      Pay(kNoRespawn, settings->NoRespawnBonus);
      ++clean;
    }
    if (settings->DamageThreshold > m_fDamageAmount) {
      Pay(kNoDamage, settings->NoDamageBonus);
      ++clean;
    }
    if (clean == 3) Pay(kCleanSector, settings->CleanSectorBonus);
  }
  // The counters restart even when no settings were found, so the next sector starts from zero
  // either way.
  m_uiRewindNum = 0;
  m_uiRespawnNum = 0;
  m_fDamageAmount = 0.0f;
}

void AccuracyManouver::EndStage() {
  // In a replay nothing is paid and the counters keep their values.
  if (ManouverTracker::IsRaceReplay()) return;
  // The finish also closes the last sector, so its bonuses are paid before the stage bonus.
  EndSector();
  const Settings* settings = OwnSettings();
  if (m_bCleanStage && settings != nullptr) Pay(kCleanStage, settings->CleanStageBonus);
}

void AccuracyManouver::OnNotifyPointer(IObject* source, int code, const void* argument) {
  if (!IsOwnRaceNotification(source, code, argument)) return;
  if (code == kNotifyCheckpoint) {
    // A checkpoint passed while scoring is off does not clear the counters; their faults carry
    // over into the next sector.
    if (CanScore()) EndSector();
  } else {
    // Whatever other code passes IsOwnRaceNotification is taken as the finish.
    EndStage();
  }
}

// The field order and widths must match ReadState. m_uiRewindNum is not written, so restoring a
// snapshot leaves it as it is.
void AccuracyManouver::WriteState(NET::BitStream& stream) const {
  stream.WriteUInt32(m_uiRespawnNum);
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_fDamageAmount));
  stream.WriteBit(m_bCleanStage);
  m_oActionCounter.WriteState(stream);
}

// Reads everything into locals first and assigns members only after the counter's words have
// arrived too, so a short stream changes nothing.
bool AccuracyManouver::ReadState(NET::BitStream& stream) {
  if (stream.HasFailed()) return false;
  const KIV::uint32 respawns = stream.ReadUInt32();
  const float damage = stream.ReadFloat();
  const bool clean = stream.ReadBit();
  ActionCounter::State counter;
  if (stream.HasFailed() || !ActionCounter::ReadStateWords(stream, counter)) return false;
  m_uiRespawnNum = respawns;
  m_fDamageAmount = damage;
  m_bCleanStage = clean;
  // Can still return false when the stored phase lies outside the ladder; the fields above are
  // already restored by then.
  return m_oActionCounter.ApplyState(counter, stream);
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* AccuracyManouver::Params::GetMetadata() {
  using P = AccuracyManouver::Params;
  return DescribeClass<P, 1>(
      {"AccuracyManouverParams", Manouver::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(P, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* AccuracyManouver::Settings::GetMetadata() {
  using S = AccuracyManouver::Settings;
  return DescribeClass<S, 5>(
      {"AccuracyManouverSettings", Manouver::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("NoRewindBonus", offsetof(S, NoRewindBonus), sizeof(GReal));
        p.Add<GReal>("NoRespawnBonus", offsetof(S, NoRespawnBonus), sizeof(GReal));
        p.Add<GReal>("NoDamageBonus", offsetof(S, NoDamageBonus), sizeof(GReal));
        p.Add<GReal>("CleanSectorBonus", offsetof(S, CleanSectorBonus), sizeof(GReal));
        p.Add<GReal>("CleanStageBonus", offsetof(S, CleanStageBonus), sizeof(GReal));
      });
}

KIV::Metadata::Class* AccuracyManouver::GetMetadata() {
  using M = AccuracyManouver;
  // The 3 equals the number of properties added below. m_bCleanStage is not among them.
  return DescribeClass<M, 3>({"AccuracyManouver", Manouver::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GInt>("m_uiRewindNum", offsetof(M, m_uiRewindNum), sizeof(GInt));
                               p.Add<GInt>("m_uiRespawnNum", offsetof(M, m_uiRespawnNum), sizeof(GInt));
                               p.Add<GReal>("m_fDamageAmount", offsetof(M, m_fDamageAmount), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop

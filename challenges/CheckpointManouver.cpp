/*
 * Pays bonuses by rank when the vehicle passes a checkpoint or finishes the stage. This takes two
 * steps: the race notification only sets a flag, and the payment waits for the matching times
 * event, when the ranks are read from the race's split table. Each award counts a sector, and a
 * second counter takes those won with rank 0; if both agree at the finish, the great stage bonus
 * is paid too. These counters and the action counter can be written to a bit stream and read back.
 */
#include "challenges/CheckpointManouver.h"

#include <cstddef>

#include "challenges/ManouverTracker.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

// The order has to match the Bonus values, since Pay uses a Bonus as the index into the nodes
// declared from this list.
constexpr const char* kCheckpointBonusPaths[] = {
    "Race/Manouvers/Checkpoints/GreatStageBonus",
    "Race/Manouvers/Checkpoints/SectorRankingBonus",
    "Race/Manouvers/Checkpoints/RaceRankingBonus",
};
constexpr const char* kLapTimesPath = "Race/LapTimesUpdated";
constexpr const char* kPartialTimesPath = "Race/PartialTimesUpdated";

}  // namespace

const CObjectId& CheckpointManouver::Params::StaticClassID() {
  static const CObjectId s_id("CheckpointManouverParams");
  return s_id;
}
const CObjectId& CheckpointManouver::Settings::StaticClassID() {
  static const CObjectId s_id("CheckpointManouverSettings");
  return s_id;
}
const CObjectId& CheckpointManouver::StaticClassID() {
  static const CObjectId s_id("CheckpointManouver");
  return s_id;
}

Manouver* CheckpointManouver::Params::CreateManouver() const { return MemNew<CheckpointManouver>(); }

void CheckpointManouver::Settings::Clear() {
  Manouver::Settings::Clear();
  SectorRankingBonus.Clear();
  RaceRankingBonus.Clear();
}

CheckpointManouver::CheckpointManouver() {
  m_lapTimesHandler.Bind(this, &CheckpointManouver::OnLapTimesUpdated);
  m_partialTimesHandler.Bind(this, &CheckpointManouver::OnPartialTimesUpdated);
}

// The handlers leave before the nodes are released, so that no times event can pay through a
// released node.
CheckpointManouver::~CheckpointManouver() {
  m_lapTimesHandler.Leave();
  m_partialTimesHandler.Leave();
  ReleaseBonusNodes(m_pBonusNodes, kBonusCount);
}

// Null when the settings are missing or of another kind; the callers then pay nothing, though
// sectors are still counted.
const CheckpointManouver::Settings* CheckpointManouver::OwnSettings() const {
  return dynamic_cast<const Settings*>(m_poSettings);
}

void CheckpointManouver::Init(const Manouver::Params* params, const Manouver::Settings* settings,
                              ManouverTracker* tracker) {
  Manouver::Init(params, settings, tracker);
  // The checkpoint and finish notifications reach OnNotifyPointer through this registration.
  if (CAbsRace* race = GetCurrentRace()) race->AddObserver(this);
  Reset();
  // The nodes are declared before the handlers subscribe, because a times event pays through them.
  DeclareBonusNodes(kCheckpointBonusPaths, m_pBonusNodes, kBonusCount);
  m_lapTimesHandler.Subscribe(kLapTimesPath);
  m_partialTimesHandler.Subscribe(kPartialTimesPath);
}

void CheckpointManouver::Reset() {
  Manouver::Reset();
  m_iSectorsNum = 0;
  m_iGreenSectorsNum = 0;
  // The pending flags are cleared with the counters, so a checkpoint or finish from before the
  // reset is not paid after it.
  m_bStageFinished = false;
  m_bCheckpointPassed = false;
}

void CheckpointManouver::Pay(Bonus bonus, float value) {
  PayBonus(value, m_pBonusNodes[bonus]);
}

// Nothing is paid here; the flag is left for the times handlers. Whatever passes the filter and is
// not a checkpoint counts as the finish, so a further code let through by IsOwnRaceNotification
// would need its own branch.
void CheckpointManouver::OnNotifyPointer(IObject* source, int code, const void* argument) {
  if (!IsOwnRaceNotification(source, code, argument)) return;
  if (code == kNotifyCheckpoint) {
    m_bCheckpointPassed = true;
  } else {
    m_bStageFinished = true;
  }
}

// Gives -1 without a CRace, without a vehicle, or when the table does not hold the participant, so
// callers only need to test for a negative row.
int CheckpointManouver::SplitRow() const {
  auto* race = dynamic_cast<CRace*>(GetCurrentRace());
  const CZL_BaseVehicle* vehicle = GetVehicle();
  if (race == nullptr || vehicle == nullptr) return -1;
  const SplitTimeTable& table = race->GetSplitTimes();
  // The table answers row 0 for a participant it does not hold.
  const int row = table.FindRow(vehicle->ParticipantId);
  // In an empty table row 0 fails the count test before m_Rows is read. In a filled one, row 0 may
  // belong to another participant, which the comparison rejects.
  if (row >= table.GetRowCount() || !(table.m_Rows[row].Participant == vehicle->ParticipantId)) return -1;
  return row;
}

void CheckpointManouver::OnPartialTimesUpdated() {
  // A checkpoint passed while CanScore is false keeps its flag and is looked at again on the next
  // update.
  if (!m_bCheckpointPassed || !CanScore()) return;
  // Cleared before the lookups, so a checkpoint is handled once: if the race, component or row is
  // missing, it is dropped and not tried again.
  m_bCheckpointPassed = false;
  auto* race = dynamic_cast<CRace*>(GetCurrentRace());
  const CZL_PlayComponent* component = m_pTracker != nullptr ? m_pTracker->GetPlayComponent() : nullptr;
  const int row = SplitRow();
  if (race == nullptr || component == nullptr || row < 0) return;
  // The sector just completed ends at the checkpoint just passed.
  const int sector = component->GetLastSectorIndex();
  const SplitTimeTable& table = race->GetSplitTimes();
  AwardRankingBonuses(table.Rank(row, sector), table.RankInSector(row, sector));
}

void CheckpointManouver::OnLapTimesUpdated() {
  // The flag picks out this vehicle's own finish, so lap time updates at other moments pay
  // nothing.
  if (ManouverTracker::IsRaceReplay() || !m_bStageFinished) return;
  m_bStageFinished = false;
  auto* race = dynamic_cast<CRace*>(GetCurrentRace());
  const int row = SplitRow();
  if (race == nullptr || row < 0) return;
  const SplitTimeTable& table = race->GetSplitTimes();
  AwardRankingBonuses(table.Rank(row, -1), table.RankByTotal(row));
  const Settings* settings = OwnSettings();
  // This must follow AwardRankingBonuses, which counts the finish as a sector as well. Two
  // checkpoints and a finish all at rank 0 give 3 and 3, and the bonus is paid; with one of them
  // at rank 1 it is 3 against 2, and it is not.
  if (settings != nullptr && m_iSectorsNum == m_iGreenSectorsNum) Pay(kGreatStage, settings->GreatStageBonus);
}

// Ranks start at 0 and index the bonus lists directly. With three entries, rank 2 is paid the
// third value, while rank 3 or a negative rank is paid nothing.
void CheckpointManouver::AwardRankingBonuses(int sectorRank, int raceRank) {
  ++m_iSectorsNum;
  if (const Settings* settings = OwnSettings()) {
    if (sectorRank >= 0 && sectorRank < settings->SectorRankingBonus.Count()) {
      Pay(kSectorRanking, settings->SectorRankingBonus[sectorRank]);
    }
    if (raceRank >= 0 && raceRank < settings->RaceRankingBonus.Count()) {
      Pay(kRaceRanking, settings->RaceRankingBonus[raceRank]);
    }
  }
  // Kept outside the settings block, so both counters advance by the same rules with or without
  // settings.
  if (sectorRank == 0) ++m_iGreenSectorsNum;
}

// ReadState takes the values in this same order, so both must change together. The two pending
// flags are not written.
void CheckpointManouver::WriteState(NET::BitStream& stream) const {
  stream.WriteUInt32(static_cast<KIV::uint32>(m_iSectorsNum));
  stream.WriteUInt32(static_cast<KIV::uint32>(m_iGreenSectorsNum));
  m_oActionCounter.WriteState(stream);
}

bool CheckpointManouver::ReadState(NET::BitStream& stream) {
  if (stream.HasFailed()) return false;
  const KIV::uint32 sectors = stream.ReadUInt32();
  const KIV::uint32 greens = stream.ReadUInt32();
  ActionCounter::State counter;
  // Everything is read into locals first, so a stream that fails here leaves the sector counters
  // as they were.
  if (stream.HasFailed() || !ActionCounter::ReadStateWords(stream, counter)) return false;
  m_iSectorsNum = static_cast<KIV::int32>(sectors);
  m_iGreenSectorsNum = static_cast<KIV::int32>(greens);
  // The sector counters are already set at this point; the result tells whether the action counter
  // took its state.
  return m_oActionCounter.ApplyState(counter, stream);
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CheckpointManouver::Params::GetMetadata() {
  using P = CheckpointManouver::Params;
  return DescribeClass<P, 1>(
      {"CheckpointManouverParams", Manouver::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(P, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* CheckpointManouver::Settings::GetMetadata() {
  using S = CheckpointManouver::Settings;
  return DescribeClass<S, 3>(
      {"CheckpointManouverSettings", Manouver::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.AddArray<GReal, float>("SectorRankingBonus", offsetof(S, SectorRankingBonus), sizeof(S::SectorRankingBonus));
        p.AddArray<GReal, float>("RaceRankingBonus", offsetof(S, RaceRankingBonus), sizeof(S::RaceRankingBonus));
        p.Add<GReal>("GreatStageBonus", offsetof(S, GreatStageBonus), sizeof(GReal));
      });
}

KIV::Metadata::Class* CheckpointManouver::GetMetadata() {
  using M = CheckpointManouver;
  return DescribeClass<M, 2>({"CheckpointManouver", Manouver::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GInt>("m_iSectorsNum", offsetof(M, m_iSectorsNum), sizeof(GInt));
                               p.Add<GInt>("m_iGreenSectorsNum", offsetof(M, m_iGreenSectorsNum), sizeof(GInt));
                             });
}

#pragma GCC diagnostic pop

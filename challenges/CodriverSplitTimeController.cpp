/*
 * Works out the split-time call directly inside OnTimeNote, which is why Update is empty. The
 * player's rank and gap in the current sector are set against those of the sector before and
 * stored in m_Info. The message tree then reads m_Info through the metadata registry and names the
 * group to post, so the fields must be complete before Evaluate.
 */
#include "challenges/CodriverSplitTimeController.h"

#include <cstddef>

#include "challenges/CodriverMessageNode.h"
#include "gamelib/race/SplitTimeTable.h"
#include "genericlib/meta/DescribeClass.h"

CodriverSplitTimeController::CodriverSplitTimeController(const ICodriverStandingAccess* standing, const char* path)
    : m_pStanding(standing), m_pTree(LoadCodriverMessageTree(path, kSplitTimeListRoot, kSplitTimeNode)) {
  m_Pending.SetPending(false);
  RegisterCodriverEntryOnce(kRegistryName, this, GetMetadata());
  Reset();
}

CodriverSplitTimeController::~CodriverSplitTimeController() {
  UnregisterCodriverEntry(kRegistryName, this);
  delete m_pTree;
}

void CodriverSplitTimeController::SetTree(CodriverMessageNode* tree) {
  delete m_pTree;
  m_pTree = tree;
}

// With the last sector back at 0, sector 1 can be called again on a new run. m_Info keeps its old
// values until the next call overwrites them.
void CodriverSplitTimeController::Reset() {
  m_iLastSector = 0;
  m_bSlotFree = true;
}

void CodriverSplitTimeController::OnTimeNote() {
  const int s = m_pStanding != nullptr ? m_pStanding->GetCurrentSector() : 0;
  // A null m_pStanding gives s = 0 and stops here. Without a tree the sector is not marked as
  // handled.
  if (s <= m_iLastSector || m_pTree == nullptr) return;
  m_iLastSector = s;
  const SplitTimeTable* table = m_pStanding->GetSplitTimes();
  if (table == nullptr) return;
  const int row = kCodriverPlayerRow;
  // The table's ranks and columns count from 0: in sector 3, column 2 is read, and rank 0 becomes
  // position 1.
  m_Info.CurrentPosition = table->RankInSector(row, s - 1) + 1;
  m_Info.FirstSectorEnd = (s == 1);
  // The first sector has none before it, so the comparison fields are set to "no change"; column s
  // - 2 would be -1.
  if (s < 2) {
    m_Info.PreviousPosition = m_Info.CurrentPosition;
    m_Info.DifferenceWithPreviousSector = 0;
    m_Info.GainedTime = false;
    m_Info.LostTime = false;
  } else {
    m_Info.PreviousPosition = table->RankInSector(row, s - 2) + 1;
    // The present position decides the kind of gap for both sectors, so g1 and g2 are measured
    // alike even if the lead has just changed.
    const bool leading = m_Info.CurrentPosition == 1;
    const float g1 = leading ? table->GapToBehindInSector(row, s - 1) : table->GapToAheadInSector(row, s - 1);
    const float g2 = leading ? table->GapToBehindInSector(row, s - 2) : table->GapToAheadInSector(row, s - 2);
    // For a follower, a gap of 2.0 in the sector before and 1.4 in this one sets GainedTime; equal
    // gaps set neither flag.
    m_Info.GainedTime = g2 > g1;
    m_Info.LostTime = g1 > g2;
    // Negative when places were won: from 4th to 2nd gives -2.
    m_Info.DifferenceWithPreviousSector = m_Info.CurrentPosition - m_Info.PreviousPosition;
  }
  // The leader of an online race gets no call, though m_Info is already updated and the sector
  // counts as handled.
  if (m_Info.CurrentPosition == 1 && m_pStanding->IsOnlineRace()) return;
  CObjectId group("");
  if (m_pTree->Evaluate(group)) PostNotification(CodriverSplitTimeNotification(group));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CodriverSplitTimeController::Info::GetMetadata() {
  using C = CodriverSplitTimeController::Info;
  return DescribeClass<C, 6>({"CodriverSplitTimeController::Info", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.Add<GInt>("CurrentPosition", offsetof(C, CurrentPosition), sizeof(GInt));
    p.Add<GInt>("PreviousPosition", offsetof(C, PreviousPosition), sizeof(GInt));
    p.Add<GInt>("DifferenceWithPreviousSector", offsetof(C, DifferenceWithPreviousSector), sizeof(GInt));
    p.Add<GBool>("FirstSectorEnd", offsetof(C, FirstSectorEnd), sizeof(GBool));
    p.Add<GBool>("GainedTime", offsetof(C, GainedTime), sizeof(GBool));
    p.Add<GBool>("LostTime", offsetof(C, LostTime), sizeof(GBool));
  });
}

KIV::Metadata::Class* CodriverSplitTimeController::GetMetadata() {
  using C = CodriverSplitTimeController;
  // Info is nested as a property so that the conditions' path through
  // "CodriverSplitTimeController/Info" can be resolved.
  return DescribeClass<C, 1, kNotCreatable>({"CodriverSplitTimeController", nullptr, 0, nullptr},
                                            [](ClassProperties& p) {
                                              p.Add<C::Info>("Info", offsetof(C, m_Info), sizeof(C::Info));
                                            });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* g_pCodriverSplitTimeControllerMetadata = CodriverSplitTimeController::GetMetadata();
KIV::Metadata::Class* g_pCodriverSplitTimeControllerInfoMetadata = CodriverSplitTimeController::Info::GetMetadata();

/*
 * Answers a request for a standing call in two steps. OnTimeNote only raises m_bEnableUpdate; the
 * next Update works out m_Info from the split-time table, lets the message tree choose a group and
 * posts it. The tree's conditions read m_Info through the metadata registry, so it has to be
 * filled before the tree is evaluated.
 */
#include "challenges/CodriverRaceController.h"

#include <cstddef>

#include "challenges/CodriverMessageNode.h"
#include "gamelib/race/SplitTimeTable.h"
#include "genericlib/meta/DescribeClass.h"

CodriverRaceController::CodriverRaceController(const ICodriverStandingAccess* standing, const char* path)
    : m_pStanding(standing), m_pTree(LoadCodriverMessageTree(path, kChampionshipRoot, kChampionshipNode)) {
  m_Pending.SetPending(false);
  RegisterCodriverEntryOnce(kRegistryName, this, GetMetadata());
  Reset();
}

CodriverRaceController::~CodriverRaceController() {
  UnregisterCodriverEntry(kRegistryName, this);
  delete m_pTree;
}

// Takes ownership of tree: the previous one is deleted now, the new one by the next SetTree or the
// destructor.
void CodriverRaceController::SetTree(CodriverMessageNode* tree) {
  delete m_pTree;
  m_pTree = tree;
}

void CodriverRaceController::Reset() {
  m_iLastSector = 0;
  m_bSlotFree = true;
}

void CodriverRaceController::Update() {
  if (!m_bEnableUpdate) return;
  if (m_pTree != nullptr) {
    UpdateInfo();
    CObjectId group("");
    if (m_pTree->Evaluate(group) && !(group == CObjectId(""))) PostNotification(CodriverRaceNotification(group));
  }
  // The request is used up even when there is no tree or nothing was posted, so one request gives
  // one attempt.
  m_bEnableUpdate = false;
}

void CodriverRaceController::UpdateInfo() {
  const int s = m_pStanding != nullptr ? m_pStanding->GetCurrentSector() : 0;
  // m_iLastSector is never negative, so a null m_pStanding, which gives s = 0, also leaves here
  // before it is dereferenced.
  if (s <= m_iLastSector) return;
  const SplitTimeTable* table = m_pStanding->GetSplitTimes();
  if (table == nullptr) return;
  // Recorded only once a table is at hand, so a sector met without one can still be worked out
  // later.
  m_iLastSector = s;
  const int row = kCodriverPlayerRow;
  m_Info.LastStageOfRally = table->m_bFlag;
  // Without points of the player's own every other participant counts as ahead.
  const bool hasPoints = row < table->GetRowCount() && table->m_Rows[row].iPoints != 0;
  // Sectors count from 1 and table columns from 0: in sector 3 column 2 is read. With 8 rows and
  // no points, ahead is 7 and the championship position 8.
  const int ahead = hasPoints ? table->ProjectedPointsRank(row, s - 1) : table->GetRowCount() - 1;
  m_Info.PlayerPositionInChampionship = 1 + ahead;
  m_Info.PlayerPositionInRally = table->RankCumulative(row, s - 1) + 1;
  // The leader has nobody ahead, so the gap to the car behind is used instead, for both c and d.
  const bool leading = m_Info.PlayerPositionInRally == 1;
  const float c = leading ? table->GapToBehindCumulative(row, s - 1) : table->GapToAheadCumulative(row, s - 1);
  const float d = leading ? table->GapToBehindByBase(row) : table->GapToAheadByBase(row);
  // c is the cumulative gap now, d the gap by the base times. For a follower, 5.0 before and 3.5
  // now sets GainedTime; equal gaps set neither flag.
  m_Info.GainedTime = d > c;
  m_Info.LostTime = c > d;
  const int before = 1 + table->RankByBase(row);
  // A smaller number is a better place: from 4 to 3 is a gain.
  m_Info.GainedPositions = m_Info.PlayerPositionInRally < before;
  m_Info.LostPositions = before < m_Info.PlayerPositionInRally;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CodriverRaceController::Info::GetMetadata() {
  using C = CodriverRaceController::Info;
  // The tree's conditions address these properties by text, so renaming one here breaks the trees
  // that use it.
  return DescribeClass<C, 7>({"CodriverRaceController::Info", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.Add<GBool>("LastStageOfRally", offsetof(C, LastStageOfRally), sizeof(GBool));
    p.Add<GInt>("PlayerPositionInChampionship", offsetof(C, PlayerPositionInChampionship), sizeof(GInt));
    p.Add<GInt>("PlayerPositionInRally", offsetof(C, PlayerPositionInRally), sizeof(GInt));
    p.Add<GBool>("GainedTime", offsetof(C, GainedTime), sizeof(GBool));
    p.Add<GBool>("LostTime", offsetof(C, LostTime), sizeof(GBool));
    p.Add<GBool>("GainedPositions", offsetof(C, GainedPositions), sizeof(GBool));
    p.Add<GBool>("LostPositions", offsetof(C, LostPositions), sizeof(GBool));
  });
}

KIV::Metadata::Class* CodriverRaceController::GetMetadata() {
  using C = CodriverRaceController;
  return DescribeClass<C, 2, kNotCreatable>({"CodriverRaceController", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.Add<C::Info>("Info", offsetof(C, m_Info), sizeof(C::Info));
    p.Add<GBool>("m_bEnableUpdate", offsetof(C, m_bEnableUpdate), sizeof(GBool));
  });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* g_pCodriverRaceControllerMetadata = CodriverRaceController::GetMetadata();
KIV::Metadata::Class* g_pCodriverRaceControllerInfoMetadata = CodriverRaceController::Info::GetMetadata();

/*
 * Runs one leaderboard transfer, a read or a write, across the updates of a state. OnEnter takes
 * the mode from the descriptor and starts the transfer, which either marks itself as started or,
 * when something it needs is missing, sets m_bDone at once. Update then polls the started transfer
 * and sets m_bDone when it ends, which is what IsDone reports to the flow. A read ends by handing
 * the row to the time-attack results module; a write takes its lap from that same module.
 */
#include "modules/behaviours/TimeAttackResultsStateBehaviour.h"

#include <string_view>

#include "db/RaceLookups.h"
#include "flow/macro/MacroController.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "modules/behaviours/StateBehaviourParams.h"
#include "online/ILoginModule.h"
#include "online/stats/TimeAttackStatUpload.h"

const ClassID TimeAttackResultsStateBehaviour::s_ClassID("TimeAttackResultsStateBehaviour", &StateBehaviour::s_ClassID);

namespace {
// Built on first use, and shared by the log lines of both transfers.
const KIV::LogContext& TimeAttackFlowLog() {
  static const KIV::LogContext log("/GAME/FLOW/STATES");
  return log;
}
}  // namespace

StateBehaviour* TimeAttackResultsStateBehaviour::Create() { return MemNew<TimeAttackResultsStateBehaviour>(); }

// The writer exists from construction on, since GetWriter dereferences it without a test.
// Constructor and destructor are defined here because the header only declares
// TimeAttackStatUpload, and unique_ptr needs the full type to delete it.
TimeAttackResultsStateBehaviour::TimeAttackResultsStateBehaviour() : m_pWriter(std::make_unique<TimeAttackStatUpload>()) {}

TimeAttackResultsStateBehaviour::~TimeAttackResultsStateBehaviour() = default;

// Sets the two flags as a pair, so read and write are not both on. The comparison is exact, case
// included; an absent or other text leaves the flags as they were.
void TimeAttackResultsStateBehaviour::ReadParams() {
  StateBehaviourParams::Text32 mode;
  if (!StateBehaviourParams::GetParamText32(*this, "ReadWriteMode", mode)) return;
  const std::string_view text(mode.c_str());
  if (text == "Read") {
    m_bRead = true;
    m_bWrite = false;
  } else if (text == "Write") {
    m_bWrite = true;
    m_bRead = false;
  }
}

void TimeAttackResultsStateBehaviour::OnEnter() {
  ReadParams();
  if (m_bRead) StartRead();
  if (m_bWrite) {
    StartWrite();
    return;
  }
  // With neither mode there is no transfer for Update to poll, so the state must be released here.
  if (!m_bRead) m_bDone = true;
}

void TimeAttackResultsStateBehaviour::StartRead() {
  auto* login = m_pContext != nullptr ? FindModuleOf<ONLINE::ILoginModule>(m_pContext) : nullptr;
  auto* choices = m_pContext != nullptr ? FindModuleOf<IPlayerChoices>(m_pContext) : nullptr;
  // A missing module or a signed-out player ends the read before any request: m_bReadStarted stays
  // false and the state does not wait.
  if (login == nullptr || !login->IsSignedIn() || choices == nullptr) {
    m_bDone = true;
    return;
  }
  const CObjectId* category = choices->GetCategoryId();
  m_Filter.InsertOrAssign(CObjectId("Category"), category != nullptr ? *category : CObjectId());
  m_Filter.InsertOrAssign(CObjectId("Track"), choices->GetTrackId());
  // The provider must have its filter before Request, which asks for the row of this category and
  // track.
  m_Provider.m_Filter = m_Filter;
  m_Provider.Request();
  m_bReadStarted = true;
  TimeAttackFlowLog().Info("time attack: the player's leaderboard row is asked for");
}

void TimeAttackResultsStateBehaviour::StartWrite() {
  auto* login = m_pContext != nullptr ? FindModuleOf<ONLINE::ILoginModule>(m_pContext) : nullptr;
  auto* results = m_pContext != nullptr ? FindModuleOf<ITimeAttackResultsModule>(m_pContext) : nullptr;
  auto* choices = m_pContext != nullptr ? FindModuleOf<IPlayerChoices>(m_pContext) : nullptr;
  auto* options = m_pContext != nullptr ? FindModuleOf<IOptionsModule>(m_pContext) : nullptr;
  const TimeAttackLap* best = results != nullptr ? results->GetBestLap() : nullptr;
  // Everything the upload needs is tested before the writer is touched; a best lap that is not
  // marked Valid counts as none.
  if (login == nullptr || !login->IsSignedIn() || results == nullptr || choices == nullptr || options == nullptr ||
      best == nullptr || !best->Valid) {
    m_bDone = true;
    return;
  }
  // The upload keeps the bike of the time, which the rider's record names.
  const CObjectId& rider = choices->GetPilotId(0);
  const CObjectId* category = choices->GetCategoryId();
  // The writer gets its login module and the new time before Start, because IsOver is consulted
  // straight afterwards to tell whether there is anything to write.
  m_pWriter->SetLoginModule(login);
  m_pWriter->SetExtra(0);
  m_pWriter->OnNewTime(choices->GetTrackId(), GameData::FindPilotVehicle(rider),
                       category != nullptr ? *category : CObjectId(),
                       DB::FindSimulationLevel(options->GetSimulationLevelId()), best->LapTime);
  m_pWriter->Start();
  // Set even when the writer is already over: m_bDone then follows in the next Update.
  m_bWriteStarted = true;
  TimeAttackFlowLog().Info("time attack: the best lap %.3f s is %s", static_cast<double>(best->LapTime),
                           m_pWriter->IsOver() ? "no new best: nothing to write" : "written to the leaderboard");
}

void TimeAttackResultsStateBehaviour::Update() {
  if (m_bDone) return;
  if (m_bReadStarted) {
    // While the provider is busy its row is not ready, so the state keeps waiting.
    if (m_Provider.m_Busy != 0) return;
    // kNoPosition means that the player has no row on this leaderboard; the results stay untouched
    // and the read still counts as done.
    if (m_Provider.GetOwnPosition() != TimeLeaderboardProvider::kNoPosition) {
      auto* results = m_pContext != nullptr ? FindModuleOf<ITimeAttackResultsModule>(m_pContext) : nullptr;
      const ONLINE::OnlineTimeStatsRow& row = m_Provider.m_OwnRow;
      if (results != nullptr) {
        // The row may come without a vehicle, in which case a default identifier stands in for its
        // key.
        results->SetLeaderboardRecord(row.Rank, row.Time, CObjectId(""), true, false,
                                      row.Vehicle != nullptr ? row.Vehicle->m_Key : CObjectId());
      }
      TimeAttackFlowLog().Info("time attack: the player's leaderboard row: rank %d, %.3f s", row.Rank,
                               static_cast<double>(row.Time));
    }
    m_bDone = true;
  } else if (m_bWriteStarted) {
    m_pWriter->Update();
    if (m_pWriter->IsOver()) m_bDone = true;
  }
}

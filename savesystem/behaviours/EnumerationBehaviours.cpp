/*
 * Runs the counting, listing and instance map steps as small state machines, which Step advances
 * by one state at most per call. The call that enters an operation's state submits it to the core,
 * later calls poll it, and the last state turns m_eResult into a direction. Destructors detach the
 * operation first, because the worker thread may still be using the behaviour's members.
 * EnumerateBehaviour shares its list with that thread, so it opens streaming before submitting and
 * closes it once the operation has ended.
 */
#include "savesystem/behaviours/EnumerationBehaviours.h"

#include "genericlib/MemoryHelpers.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/core/Enumeration.h"
#include "savesystem/layer/SaveState.h"

namespace SaveSystem {

// CoreBaseBehaviour declares no class ID, so BaseBehaviour is named as the parent although it is
// not the direct C++ base.
const ClassID CountBehaviour::s_ClassID("CountBehaviour", &BaseBehaviour::s_ClassID);
const ClassID EnumerateBehaviour::s_ClassID("EnumerateBehaviour", &BaseBehaviour::s_ClassID);
const ClassID FillEnumerationMapBehaviour::s_ClassID("FillEnumerationMapBehaviour", &BaseBehaviour::s_ClassID);
const ClassID CleanEnumerationMapBehaviour::s_ClassID("CleanEnumerationMapBehaviour", &BaseBehaviour::s_ClassID);

// --- CountBehaviour

CountBehaviour::~CountBehaviour() { DetachOperation(); }

bool CountBehaviour::Init(const EResult* /*previous*/) {
  m_States.Reset();
  m_States.m_iNext = 0;
  return true;
}

bool CountBehaviour::Step() {
  const bool entry = m_States.Enter();
  switch (m_States.m_iCurrent) {
    case 0:
      m_States.m_iNext = 1;
      break;
    case 1: {
      // Submitted on entry only, so that polling in later frames does not start a second count. A
      // refused submission counts as ended, and the poll below picks up its status.
      if (entry) {
        BeginOperation(OperationRequest::kCount, CurrentPackageId(), CurrentGroupId(), nullptr, 0,
                       nullptr, -1, false);
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      m_eResult = status;
      // Handed over whatever the status is; the result tells whether the count succeeded.
      if (m_pRequester != nullptr) m_pRequester->m_iCount = m_Request.m_iCount;
      m_States.m_iNext = 2;
      break;
    }
    case 2:
      FinishBySuccess();
      break;
    default:
      break;
  }
  m_States.Leave();
  return true;
}

// --- EnumerateBehaviour

EnumerateBehaviour::EnumerateBehaviour() {
  // Allocated once and owned by the behaviour; the worker calls OnProgress through it.
  m_pProgress = MemNew<KIV::GFunctorC<EnumerateBehaviour>>(this, &EnumerateBehaviour::OnProgress);
}

EnumerateBehaviour::~EnumerateBehaviour() {
  // The worker no longer reports progress once the operation is detached.
  DetachOperation();
  // Still streaming only if the behaviour is destroyed before state 1 saw the operation end.
  if (m_bStreaming && m_pList != nullptr) m_pList->EndStreaming();
  // Freed after the detach, since the worker could otherwise call through a deleted functor.
  MemDelete(m_pProgress);
}

// Without a list there is nothing to fill: the machine starts in state 2 with INVALID_REQUEST and
// finishes backward. State 1 is therefore entered only with a list and uses m_pList unchecked.
bool EnumerateBehaviour::Init(const EResult* /*previous*/) {
  m_States.Reset();
  m_pList = m_pRequester != nullptr ? m_pRequester->m_pEnumerationList : nullptr;
  if (m_pList != nullptr) {
    m_pList->DeleteAll();
    m_States.m_iNext = 0;
  } else {
    m_States.m_iNext = 2;
    m_eResult = INVALID_REQUEST;
  }
  ReadParam("PureEnumeration", m_bPureEnumeration);
  m_Params.Reset();
  if (m_pRequester != nullptr) {
    m_Params.m_iFirst = m_pRequester->m_iFirst;
    m_Params.m_iLimit = m_pRequester->m_iLimit;
    m_Params.m_pFileFilter = m_pRequester->m_pFileFilter;
    m_Params.m_pNameList = m_pRequester->m_pNameList;
  }
  return true;
}

// May run while the main thread is in Step, so it touches only m_pList, which Init sets before any
// operation is submitted.
void EnumerateBehaviour::OnProgress() {
  if (m_pList != nullptr) m_pList->MergePending();
}

bool EnumerateBehaviour::Step() {
  const bool entry = m_States.Enter();
  switch (m_States.m_iCurrent) {
    case 0:
      // A cancel that arrives before the submission ends the behaviour without starting an
      // operation.
      if (m_bCancel) {
        m_eResult = CANCELLED;
        m_States.m_iNext = 2;
      } else {
        m_States.m_iNext = 1;
      }
      break;
    case 1: {
      if (entry) {
        // Target, callback and streaming must be in place before BeginOperation, as the worker may
        // report progress as soon as the request is submitted.
        m_pEnumerationTarget = m_pList;
        m_pProgressCallback = m_pProgress;
        m_pList->BeginStreaming(0);
        m_bStreaming = true;
        BeginOperation(OperationRequest::kEnumerate, CurrentPackageId(), CurrentGroupId(), &m_Params,
                       m_bPureEnumeration ? 0 : OperationRequest::kMaskHeader, nullptr, -1, false);
      }
      // A running operation is only asked to stop. The state keeps polling until it really ends,
      // and its own status becomes the result. Clearing the flag sends one request per Cancel
      // call.
      if (m_bCancel) {
        m_bCancel = false;
        m_Status.RequestCancel(true);
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      m_eResult = status;
      m_pList->EndStreaming();
      m_bStreaming = false;
      m_States.m_iNext = 2;
      break;
    }
    case 2:
      FinishBySuccess();
      break;
    default:
      break;
  }
  m_States.Leave();
  return true;
}

// --- FillEnumerationMapBehaviour

FillEnumerationMapBehaviour::~FillEnumerationMapBehaviour() { DetachOperation(); }

bool FillEnumerationMapBehaviour::AcceptPreviousResult(EResult previous) {
  return AcceptFlowStart(previous);
}

bool FillEnumerationMapBehaviour::Init(const EResult* /*previous*/) {
  m_Dialogs.Create(GetDialogManager());
  m_States.Reset();
  m_States.m_iNext = 1;
  return true;
}

// Returns false only for a state number outside 1 to 4. The load dialog needs no answer, so state
// 1 moves on at once.
bool FillEnumerationMapBehaviour::Step() {
  const bool entry = m_States.Enter();
  bool known = true;
  switch (m_States.m_iCurrent) {
    case 1:
      if (entry) m_uiProgressDialog = m_Dialogs.ShowProgress(Ids::SAVEGAME_LOAD_OPERATION);
      m_States.m_iNext = 2;
      break;
    case 2: {
      if (entry) BeginMapOperation(false);
      EResult status = NONE;
      if (!PollOperation(status)) break;
      m_eResult = status;
      m_States.m_iNext = 3;
      break;
    }
    case 3:
      // The fill's result waits in m_eResult while the dialog closes; finishing only after
      // CLOSED_RESPONSE keeps the next behaviour from starting while it is still up.
      if (entry) {
        m_Dialogs.ResetHolder();
        m_Dialogs.Close(m_uiProgressDialog);
      }
      if (m_Dialogs.GetCloseAnswer(m_Dialogs.GetHolder()) == Ids::CLOSED_RESPONSE) m_States.m_iNext = 4;
      break;
    case 4:
      FinishBySuccess();
      break;
    default:
      known = false;
      break;
  }
  m_States.Leave();
  return known;
}

// --- CleanEnumerationMapBehaviour

CleanEnumerationMapBehaviour::~CleanEnumerationMapBehaviour() { DetachOperation(); }

bool CleanEnumerationMapBehaviour::AcceptPreviousResult(EResult previous) {
  return AcceptFlowStart(previous);
}

bool CleanEnumerationMapBehaviour::Init(const EResult* /*previous*/) {
  m_States.Reset();
  m_States.m_iNext = 1;
  return true;
}

// Shows no dialog, so the end of the clean leads straight to the finish.
bool CleanEnumerationMapBehaviour::Step() {
  const bool entry = m_States.Enter();
  bool known = true;
  switch (m_States.m_iCurrent) {
    case 1: {
      if (entry) BeginMapOperation(true);
      EResult status = NONE;
      if (!PollOperation(status)) break;
      m_eResult = status;
      m_States.m_iNext = 2;
      break;
    }
    case 2:
      FinishBySuccess();
      break;
    default:
      known = false;
      break;
  }
  m_States.Leave();
  return known;
}

}  // namespace SaveSystem

/*
 * Carries out the save, load and delete steps of a flow as numbered state machines: Step enters a
 * state, does its entry work once, then polls an operation or a dialog until it can choose
 * m_iNext. BaseSaveBehaviour holds the save sequence but leaves progress and questions to hooks,
 * and waits until m_iAnswer is set. AutoSaveBehaviour implements such hooks with dialogs and
 * translates their answers just before it runs the base Step. Loading and deleting handle their
 * dialogs inside their own machines. The final state derives the direction from m_eResult, so a
 * path that fails stores its status before heading there.
 */
#include "savesystem/behaviours/SaveBehaviours.h"

#include "flow/dialogs/AsyncMessageResponse.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/layer/SaveState.h"
#include "savesystem/layer/SaveSystemCore.h"

namespace SaveSystem {

const ClassID BaseSaveBehaviour::s_ClassID("BaseSaveBehaviour", &BaseBehaviour::s_ClassID);
const ClassID AutoSaveBehaviour::s_ClassID("AutoSaveBehaviour", &BaseSaveBehaviour::s_ClassID);
const ClassID AutoLoadBehaviour::s_ClassID("AutoLoadBehaviour", &BaseBehaviour::s_ClassID);
const ClassID AutoDeleteBehaviour::s_ClassID("AutoDeleteBehaviour", &BaseBehaviour::s_ClassID);

// --- BaseSaveBehaviour

BaseSaveBehaviour::~BaseSaveBehaviour() { DetachOperation(); }

bool BaseSaveBehaviour::Init(const EResult* /*previous*/) {
  ReadParam("StoreInstanceName", m_bStoreInstanceName);
  ReadParam("DeleteBkg", m_bDeleteBkg);
  ReadParam("CheckNecessary", m_bCheckNecessary);
  ReadParam("ChekPackageWithNecessary", m_bChekPackageWithNecessary);
  ReadParam("SavePackage", m_bSavePackage);
  ReadParam("SaveNecessary", m_bSaveNecessary);
  ReadParam("NecessaryOnNewDevice", m_bNecessaryOnNewDevice);
  const SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
  // Limits the work on necessary packages to the first flow: once m_bFirstFlowPending is false,
  // both their check and their save are switched off. Without a state the parameters stay as read.
  if (m_bNecessaryOnNewDevice && state != nullptr && !state->m_bFirstFlowPending) {
    m_bCheckNecessary = false;
    m_bSaveNecessary = false;
  }
  m_OwnDialogs.Create(GetDialogManager());
  m_States.Reset();
  m_States.m_iNext = 0;
  return true;
}

// The detach comes first, because the worker may still be using the request and status that
// ResetOperation clears.
void BaseSaveBehaviour::Reset() {
  DetachOperation();
  m_States.Reset();
  ResetOperation();
  m_OwnDialogs.Release();
}

// Sets result and direction from inside a state; m_bFinishedEarly makes state 20 leave that
// outcome alone.
void BaseSaveBehaviour::FinishEarly(EResult status) {
  SetOutcome(status, kBackward);
  m_bFinishedEarly = true;
}

// Finds the instance name and slot the player has chosen for a package, and returns false when one
// that the package needs is missing. A package with neither instances nor slots needs none and
// yields null and -1. Example: a slotted package with slot 2 chosen and no name gives null, 2 and
// true; if it is multi-instance as well, the missing name makes it false.
bool BaseSaveBehaviour::SelectionOf(const PackageDescriptor& package, const char*& name, int& slot) {
  name = nullptr;
  slot = -1;
  if (!package.m_bIsMultiInstance && !package.m_bIsMultiSlot) return true;
  const SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
  const PackageSelection* selection = state != nullptr ? state->m_Selections.Find(package.m_PackageId) : nullptr;
  if (selection != nullptr && !selection->m_InstanceName.IsEmpty()) {
    // Copied into a member because name points into it after the return; the next call may
    // overwrite it.
    m_SelectionName = selection->m_InstanceName.c_str();
    name = m_SelectionName.c_str();
  }
  if (selection != nullptr && selection->m_iSlot >= 0) slot = selection->m_iSlot;
  return !((package.m_bIsMultiSlot && slot < 0) || (package.m_bIsMultiInstance && name == nullptr));
}

void BaseSaveBehaviour::CloseBackground() { m_OwnDialogs.Close(m_uiBkgDialog); }

bool BaseSaveBehaviour::BackgroundClosed() const {
  return m_OwnDialogs.GetCloseAnswer(m_OwnDialogs.GetHolder()) == Ids::CLOSED_RESPONSE;
}

// A successful delete leads back to state 2, which tries the save again.
void BaseSaveBehaviour::AfterDelete(EResult status) {
  if (status == SUCCESS) {
    m_States.m_iNext = 2;
  } else {
    m_eResult = status;
    m_States.m_iNext = 11;
  }
}

// BACK retries the save just as SUCCESS does; if space is still short, state 2 ends in the space
// question again.
void BaseSaveBehaviour::AfterFree(EResult status) {
  if (status == SUCCESS || status == BACK) {
    m_States.m_iNext = 2;
  } else {
    m_eResult = status;
    m_States.m_iNext = 11;
  }
}

// Shared by the four space questions. While m_iAnswer is kAnswerNone no next state is chosen, so
// the machine stays and looks again on the next call. Freeing space starts at 7 when the
// background dialog is wanted, else at 8.
void BaseSaveBehaviour::SpaceAnswer() {
  switch (m_iAnswer) {
    case kAnswerAbort:
      m_eResult = ABORTED;
      m_States.m_iNext = 11;
      break;
    case kAnswerSelectDevice:
      m_eResult = SELECT_DEVICE;
      m_States.m_iNext = 11;
      break;
    case kAnswerFreeSpace:
      m_States.m_iNext = m_bDeleteBkg ? 7 : 8;
      break;
    default:
      break;
  }
}

// Saves the flow's package and sorts the outcome: success and unlisted errors close the progress
// in state 11, unusable stored data leads to question 6, and missing space to question 12.
void BaseSaveBehaviour::StateSave(bool entry) {
  const SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
  if (entry) {
    const char* name = nullptr;
    int slot = -1;
    GetRequestTarget(false, name, slot);
    m_Params.Reset();
    BeginOperation(OperationRequest::kSave, state != nullptr ? state->m_CurrentPackageId : CObjectId(),
                   state != nullptr ? state->m_CurrentGroupId : CObjectId(), &m_Params,
                   OperationRequest::kMaskHeader | OperationRequest::kMaskBody, name, slot, true);
  }
  EResult status = NONE;
  if (!PollOperation(status)) return;
  switch (status) {
    case SUCCESS:
      // Remembers the name and slot actually used, so that later operations on this package find
      // the same instance. Only an existing selection entry is updated; none is added.
      if (m_bStoreInstanceName && m_pContext != nullptr && m_pContext->m_pState != nullptr) {
        if (PackageSelection* selection = m_pContext->m_pState->m_Selections.Find(m_Request.m_PackageId)) {
          selection->m_InstanceName = m_Request.m_InstanceName.c_str();
          selection->m_iSlot = m_Request.m_iSlot;
        }
      }
      m_eResult = SUCCESS;
      m_States.m_iNext = 11;
      break;
    // All three are offered the same way out: delete what is stored and save again.
    case CORRUPTED:
    case PACKAGE_NOT_FOUND:
    case BUFFER_TOO_SMALL:
      m_States.m_iNext = 6;
      break;
    case NOT_ENOUGH_SPACE:
      m_States.m_iNext = 12;
      break;
    default:
      m_eResult = status;
      m_States.m_iNext = 11;
      break;
  }
}

// Adds up the space the necessary packages need, looking at one package per call and running one
// check at a time. Example with three packages of which only index 1 is necessary: the first call
// passes index 0, the second starts the check of index 1, a later call collects it and passes
// index 2, and the call after that finds 3 >= 3 and moves on.
void BaseSaveBehaviour::StateCheckNecessary() {
  const PackageMap* packages = m_pCore != nullptr ? &m_pCore->GetPackages() : nullptr;
  const int count = packages != nullptr ? packages->Count() : 0;
  if (IsOperationPending()) {
    EResult status = NONE;
    if (!PollOperation(status)) return;
    if (status == SUCCESS) {
      // Sizes add up over the packages, while the free space is simply replaced by the latest
      // reading. A check that ends with another status adds nothing.
      m_uiRequiredBytes += m_Request.m_uiSize;
      m_uiFreeBytes = m_Request.m_uiFreeBytes;
    } else if (status == DEVICE_NOT_READY) {
      m_eResult = DEVICE_NOT_READY;
      m_States.m_iNext = 20;
      return;
    }
    ResetOperation();
    m_Params.Reset();
  }
  // Taken before the index moves, so the call that starts the last package's check cannot also
  // leave the state; its result is collected first.
  const bool reachedBefore = m_uiNecessaryIndex >= count;
  if (!reachedBefore) {
    const PackageDescriptor* package = (*packages)[m_uiNecessaryIndex].value;
    ++m_uiNecessaryIndex;
    if (package->m_bIsNecessary) {
      ResetOperation();
      m_Params.Reset();
      m_Params.m_bFlagA = false;
      m_Params.m_bFlagB = true;
      const char* name = nullptr;
      int slot = -1;
      // A package without a complete selection is left out of the sum.
      if (SelectionOf(*package, name, slot)) {
        const EResult prepared = BeginOperation(OperationRequest::kCheckSpace, package->m_PackageId, CObjectId(),
                                                &m_Params, OperationRequest::kMaskBody, name, slot, true);
        // Anything but PENDING means the check did not start, and the behaviour ends with that
        // status.
        if (prepared != PENDING) {
          ResetOperation();
          FinishEarly(prepared);
          return;
        }
      }
    }
  }
  if (!IsOperationPending() && reachedBefore) {
    // Rewound because StateSaveNecessary walks the same map with this index.
    m_uiNecessaryIndex = 0;
    m_States.m_iNext = m_bChekPackageWithNecessary ? 14 : 15;
  }
}

// Measures the flow's own package into m_uiPackageBytes, apart from the sum of the necessary ones.
// With no current package or an incomplete selection no check runs, and the state goes straight on
// to the comparison.
void BaseSaveBehaviour::StateCheckPackage(bool entry) {
  if (entry) {
    ResetOperation();
    m_Params.Reset();
    m_Params.m_bFlagA = false;
    m_Params.m_bFlagB = true;
    const SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
    const PackageDescriptor* package =
        state != nullptr && !state->m_CurrentPackageId.IsEmpty() ? FindPackage(state->m_CurrentPackageId) : nullptr;
    const char* name = nullptr;
    int slot = -1;
    if (package != nullptr && SelectionOf(*package, name, slot)) {
      const EResult prepared = BeginOperation(OperationRequest::kCheckSpace, package->m_PackageId,
                                              state->m_CurrentGroupId, &m_Params, OperationRequest::kMaskBody, name,
                                              slot, true);
      if (prepared != PENDING) {
        ResetOperation();
        FinishEarly(prepared);
        return;
      }
    }
  }
  if (IsOperationPending()) {
    EResult status = NONE;
    if (!PollOperation(status)) return;
    if (status == SUCCESS) m_uiPackageBytes = m_Request.m_uiSize;
    if (status == DEVICE_NOT_READY) {
      m_eResult = DEVICE_NOT_READY;
      m_States.m_iNext = 20;
      return;
    }
  }
  ResetOperation();
  m_Params.Reset();
  m_States.m_iNext = 15;
}

// Compares the needs with the free space; an exact fit is enough. Example with 200 bytes free and
// 300 required: when the package was checked too, 150 bytes for it lead to question 17 (it would
// fit by itself) and 250 to question 18 (not even it fits); without that check the question is 19.
// m_Request.m_uiSize keeps the amount that did not fit.
void BaseSaveBehaviour::StateCompare() {
  if (m_uiRequiredBytes <= m_uiFreeBytes) {
    // When nothing is to be saved this was only a check: state 20 turns the untouched NONE into
    // SUCCESS.
    m_States.m_iNext = m_bSaveNecessary || m_bSavePackage ? 1 : 20;
  } else if (m_bChekPackageWithNecessary) {
    if (m_uiPackageBytes <= m_uiFreeBytes) {
      m_Request.m_uiSize = m_uiRequiredBytes;
      m_States.m_iNext = 17;
    } else {
      m_Request.m_uiSize = m_uiPackageBytes;
      m_States.m_iNext = 18;
    }
  } else {
    m_Request.m_uiSize = m_uiRequiredBytes;
    m_States.m_iNext = 19;
  }
}

// Walks the packages as StateCheckNecessary does, but saves them. The first save that fails ends
// the walk: lack of space leads to question 19, any other error to state 11.
void BaseSaveBehaviour::StateSaveNecessary(bool entry) {
  if (entry) m_bOperationEnded.store(false);
  const PackageMap* packages = m_pCore != nullptr ? &m_pCore->GetPackages() : nullptr;
  const int count = packages != nullptr ? packages->Count() : 0;
  if (IsOperationPending()) {
    EResult status = NONE;
    if (!PollOperation(status)) return;
    if (status == NOT_ENOUGH_SPACE) {
      m_States.m_iNext = 19;
      return;
    }
    if (status != SUCCESS) {
      m_eResult = status;
      m_States.m_iNext = 11;
      return;
    }
  }
  const bool reachedBefore = m_uiNecessaryIndex >= count;
  ResetOperation();
  if (!reachedBefore) {
    const PackageDescriptor* package = (*packages)[m_uiNecessaryIndex].value;
    ++m_uiNecessaryIndex;
    if (package->m_bIsNecessary) {
      const char* name = nullptr;
      int slot = -1;
      // Stricter than the space check, which skips such a package: here a missing selection ends
      // the behaviour with UNAVAILABLE.
      if (!SelectionOf(*package, name, slot)) {
        m_eResult = UNAVAILABLE;
        m_States.m_iNext = 11;
        return;
      }
      m_Params.Reset();
      if (BeginOperation(OperationRequest::kSave, package->m_PackageId, CObjectId(), &m_Params,
                         OperationRequest::kMaskHeader | OperationRequest::kMaskBody, name, slot, true) != PENDING) {
        // Not accepted: skipped.
        ResetOperation();
      }
    }
  }
  // Reached one call after the last package, with no save outstanding. The flow's own package
  // follows in state 2, if it is wanted.
  if (!IsOperationPending() && reachedBefore) {
    m_uiNecessaryIndex = 0;
    if (m_bSavePackage) {
      m_States.m_iNext = 2;
    } else {
      m_eResult = SUCCESS;
      m_States.m_iNext = 11;
    }
  }
}

// States: 0 start, 1 open progress, 2 save, 3 to 5 delete damaged data, 6 corrupted question, 7 to
// 9 free space, 11 close progress, 12 and 17 to 19 space questions, 13 to 15 space checks, 16 save
// necessary packages, 20 finish. Example: a save without checks runs 0, 1, 2, 11, 20; with damaged
// data, a delete answer and DeleteBkg it goes 2, 6, 3, 4, 5 and back to 2.
bool BaseSaveBehaviour::Step() {
  const bool entry = m_States.Enter();
  const SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
  switch (m_States.m_iCurrent) {
    case 0:
      m_States.m_iNext = m_bCheckNecessary ? 13 : (m_bSavePackage ? 1 : 20);
      break;
    case 1:
      if (entry) {
        m_iAnswer = kAnswerNone;
        ShowProgress();
        m_bProgressShown = true;
      }
      // Waits for the subclass to report the progress dialog as opened before the first save
      // starts.
      if (m_iAnswer != kAnswerNone) m_States.m_iNext = m_bSaveNecessary ? 16 : (m_bSavePackage ? 2 : 11);
      break;
    case 2:
      StateSave(entry);
      break;
    // Deleting (3 to 5) and freeing space (7 to 9) share their code; the state number tells them
    // apart, and the next step of either is one higher.
    case 3:
    case 7:
      if (entry) m_uiBkgDialog = m_OwnDialogs.ShowProgress(Ids::SAVEGAME_BKG_DIALOG);
      m_States.m_iNext = m_States.m_iCurrent + 1;
      break;
    case 4:
    case 8: {
      const bool freeing = m_States.m_iCurrent == 8;
      if (entry) {
        const char* name = nullptr;
        int slot = -1;
        // Freeing space concerns no particular package, so its IDs, name and slot stay empty; a
        // delete names the damaged target.
        if (!freeing) GetDamagedTarget(name, slot);
        BeginOperation(freeing ? OperationRequest::kFreeSpace : OperationRequest::kDelete,
                       freeing || state == nullptr ? CObjectId() : state->m_CurrentPackageId,
                       freeing || state == nullptr ? CObjectId() : state->m_CurrentGroupId, nullptr,
                       OperationRequest::kMaskBody, name, slot, false);
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      // Kept because states 5 and 9 act on it only after the background dialog has closed.
      m_eOperationStatus = status;
      if (m_bDeleteBkg) {
        m_States.m_iNext = m_States.m_iCurrent + 1;
      } else if (freeing) {
        AfterFree(status);
      } else {
        AfterDelete(status);
      }
      break;
    }
    case 5:
    case 9:
      if (entry) CloseBackground();
      if (BackgroundClosed()) {
        if (m_States.m_iCurrent == 5) {
          AfterDelete(m_eOperationStatus);
        } else {
          AfterFree(m_eOperationStatus);
        }
      }
      break;
    case 6:
      if (entry) {
        m_iAnswer = kAnswerNone;
        AskCorrupted();
      }
      if (m_iAnswer == kAnswerAbort) {
        m_eResult = ABORTED;
        m_States.m_iNext = 11;
      } else if (m_iAnswer == kAnswerDeleteAndSave) {
        m_States.m_iNext = m_bDeleteBkg ? 3 : 4;
      } else if (m_iAnswer == kAnswerSelectDevice) {
        m_eResult = SELECT_DEVICE;
        m_States.m_iNext = 11;
      }
      break;
    case 11:
      if (entry) {
        // If no progress dialog was opened there is nothing to close, and waiting for an answer
        // here would hang.
        if (!m_bProgressShown) {
          m_States.m_iNext = 20;
        } else {
          m_iAnswer = kAnswerNone;
          CloseProgress();
        }
      }
      if (!m_bProgressShown || m_iAnswer != kAnswerNone) m_States.m_iNext = 20;
      break;
    case 12:
    case 17:
    case 18:
    case 19:
      // The question is asked once on entry; SpaceAnswer then runs on every call until an answer
      // arrives.
      if (entry) {
        m_iAnswer = kAnswerNone;
        if (m_States.m_iCurrent == 12) AskNotEnoughSpace();
        if (m_States.m_iCurrent == 17) AskNotEnoughSpaceWithNecessary();
        if (m_States.m_iCurrent == 18) AskNotEnoughSpaceForPackage();
        if (m_States.m_iCurrent == 19) AskNotEnoughSpaceForAll();
      }
      SpaceAnswer();
      break;
    case 13:
      StateCheckNecessary();
      break;
    case 14:
      StateCheckPackage(entry);
      break;
    case 15:
      if (entry) StateCompare();
      break;
    case 16:
      StateSaveNecessary(entry);
      break;
    case 20:
      if (m_bFinishedEarly) break;
      // NONE counts as success here: it remains when the checks found enough space and nothing had
      // to be saved.
      if (m_eResult == SUCCESS || m_eResult == NONE) {
        SetOutcome(SUCCESS, kForward);
      } else {
        m_iDirection = kBackward;
      }
      break;
    default:
      // An unknown state ends the behaviour as a failure instead of leaving it stuck.
      m_eResult = FAILED;
      m_States.m_iNext = 20;
      break;
  }
  m_States.Leave();
  return true;
}

// --- AutoSaveBehaviour

bool AutoSaveBehaviour::Init(const EResult* previous) {
  // Progress and questions use this set of dialogs, while the base keeps its own for the
  // background dialog. Each set has its own holder, so closing the background dialog does not
  // disturb an answer here.
  m_Dialogs.Create(GetDialogManager());
  return BaseSaveBehaviour::Init(previous);
}

void AutoSaveBehaviour::Reset() {
  BaseSaveBehaviour::Reset();
  m_Dialogs.Release();
}

// The dialog gives no answer of its own, so the flag lets the next Step report kAnswerDone to
// state 1.
void AutoSaveBehaviour::ShowProgress() {
  m_uiProgressDialog = m_Dialogs.ShowProgress(Ids::FCO_OPERATION);
  m_bProgressOpened = true;
}

void AutoSaveBehaviour::AskCorrupted() {
  m_uiQuestionDialog = m_Dialogs.Ask(Ids::SAVEGAME_CORRUPTED_FILE_ERROR,
                                     {Ids::Abort, Ids::SelectDevice, Ids::DeleteAndSave}, GetPackageUIName(), nullptr);
  m_bCorruptQuestion = true;
}

// Closing takes time: Step reports kAnswerDone only when the holder reads CLOSED_RESPONSE, and
// state 11 waits for that.
void AutoSaveBehaviour::CloseProgress() {
  m_Dialogs.Close(m_uiProgressDialog);
  m_bProgressClosing = true;
}

void AutoSaveBehaviour::AskNotEnoughSpace() {
  // Ask takes bytes and shows whole KB, rounded up: 1025 bytes become (1025 + 1023) >> 10 = 2.
  const KIV::uint64 required = GetRequiredSize();
  m_uiQuestionDialog = m_Dialogs.Ask(Ids::SAVEGAME_NOT_ENOUGH_SPACE_ERROR,
                                     {Ids::Abort, Ids::SelectDevice, Ids::DeleteFromAList}, nullptr, &required);
  m_iNoSpaceQuestion = 1;
}

// Translates dialog events into answers before the base Step runs, so the waiting state sees them
// in the same call. A question asked by that base Step is therefore read from the next call on.
bool AutoSaveBehaviour::Step() {
  if (m_bProgressOpened) {
    m_bProgressOpened = false;
    SetAnswer(kAnswerDone);
  }
  if (m_bProgressClosing && m_Dialogs.GetCloseAnswer(m_Dialogs.GetHolder()) == Ids::CLOSED_RESPONSE) {
    m_bProgressClosing = false;
    SetAnswer(kAnswerDone);
  }
  const CObjectId answer = m_Dialogs.GetAnswer();
  if (m_bCorruptQuestion && answer != Ids::WAITING_RESPONSE) {
    const int index = BehaviourDialogs::AnswerIndex(answer, {Ids::Abort, Ids::SelectDevice, Ids::DeleteAndSave});
    // An index of -1 is an answer the question does not know; the question stays open and is
    // looked at again.
    if (index >= 0) m_bCorruptQuestion = false;
    if (index == 0) SetAnswer(kAnswerAbort);
    if (index == 1) SetAnswer(kAnswerSelectDevice);
    // Deleting needs a second consent. The base hears nothing yet and keeps waiting in state 6
    // until the confirmation is answered.
    if (index == 2) {
      m_uiQuestionDialog = m_Dialogs.Ask(Ids::SAVEGAME_FILE_DELETE_CONFIRM, {Ids::Confirm, Ids::Abort},
                                         GetPackageUIName(), nullptr);
      m_bDeleteConfirmation = true;
    }
  } else if (m_bDeleteConfirmation && answer != Ids::WAITING_RESPONSE) {
    const int index = BehaviourDialogs::AnswerIndex(answer, {Ids::Confirm, Ids::Abort});
    if (index >= 0) m_bDeleteConfirmation = false;
    if (index == 0) SetAnswer(kAnswerDeleteAndSave);
    // Asked directly, because the base never left state 6 and its entry code will not run again.
    if (index == 1) AskCorrupted();
  } else if (m_iNoSpaceQuestion != 0 && answer != Ids::WAITING_RESPONSE) {
    const int index = BehaviourDialogs::AnswerIndex(answer, {Ids::Abort, Ids::SelectDevice, Ids::DeleteFromAList});
    if (index >= 0) m_iNoSpaceQuestion = 0;
    if (index == 0) SetAnswer(kAnswerAbort);
    if (index == 1) {
      m_eResult = SELECT_DEVICE;
      SetAnswer(kAnswerSelectDevice);
    }
    if (index == 2) SetAnswer(kAnswerFreeSpace);
  }
  return BaseSaveBehaviour::Step();
}

// --- AutoLoadBehaviour

AutoLoadBehaviour::~AutoLoadBehaviour() { DetachOperation(); }

bool AutoLoadBehaviour::Init(const EResult* /*previous*/) {
  ReadParam("ShowLoadIcon", m_bShowLoadIcon);
  ReadParam("OnFNFContinue", m_bOnFNFContinue);
  ReadParam("LoadBothTypesOfFiles", m_bLoadBothTypesOfFiles);
  ReadParam("LoadHeader", m_bLoadHeader);
  ReadParam("OnCorruptContinue", m_bOnCorruptContinue);
  ReadParam("DeleteBkg", m_bDeleteBkg);
  m_Params.Reset();
  m_Params.m_pFileFilter = m_pRequester != nullptr ? m_pRequester->m_pFileFilter : nullptr;
  m_Dialogs.Create(GetDialogManager());
  m_States.Reset();
  m_States.m_iNext = 0;
  return true;
}

void AutoLoadBehaviour::Reset() {
  m_States.Reset();
  ResetOperation();
  m_Dialogs.Release();
}

int AutoLoadBehaviour::Answer(std::initializer_list<CObjectId> responses) const {
  return BehaviourDialogs::AnswerIndex(m_Dialogs.GetAnswer(), responses);
}

// A successful delete is reported as DELETED, not SUCCESS: nothing was loaded, so state 12 must
// finish backward.
void AutoLoadBehaviour::AfterDelete(EResult status) {
  m_eResult = status == SUCCESS ? DELETED : status;
  m_States.m_iNext = 10;
}

// States: 1 load icon, 2 load, 3 to 5 delete, 6 delete confirmation, 8 corrupted question, 9 not
// found question, 10 and 11 close the icon, 12 finish. Example: damaged data, delete chosen and
// confirmed, with DeleteBkg and no icon, runs 0, 2, 8, 6, 3, 4, 5, 10, 12 and ends backward with
// DELETED.
bool AutoLoadBehaviour::Step() {
  const bool entry = m_States.Enter();
  const SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
  const CObjectId packageId = state != nullptr ? state->m_CurrentPackageId : CObjectId();
  const CObjectId groupId = state != nullptr ? state->m_CurrentGroupId : CObjectId();
  switch (m_States.m_iCurrent) {
    case 0:
      m_States.m_iNext = m_bShowLoadIcon ? 1 : 2;
      break;
    case 1:
      if (entry) m_uiLoadDialog = m_Dialogs.ShowProgress(Ids::SAVEGAME_LOAD_OPERATION);
      m_States.m_iNext = 2;
      break;
    case 2: {
      if (entry) {
        // LoadBothTypesOfFiles wins over LoadHeader; with neither set only the body is loaded.
        const int mask = m_bLoadBothTypesOfFiles ? OperationRequest::kMaskHeader | OperationRequest::kMaskBody
                         : m_bLoadHeader         ? OperationRequest::kMaskHeader
                                                 : OperationRequest::kMaskBody;
        const char* name = nullptr;
        int slot = -1;
        GetRequestTarget(false, name, slot);
        BeginOperation(OperationRequest::kLoad, packageId, groupId, &m_Params, mask, name, slot, true);
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      // A buffer that is too small is handled like damaged data. With OnCorruptContinue the status
      // is kept for state 12 and no question is asked.
      if (status == CORRUPTED || status == BUFFER_TOO_SMALL) {
        if (m_bOnCorruptContinue) {
          m_eResult = status;
          m_States.m_iNext = 10;
        } else {
          m_States.m_iNext = 8;
        }
      } else if (status == FILE_NOT_FOUND) {
        if (m_bOnFNFContinue) {
          m_eResult = status;
          m_States.m_iNext = 10;
        } else {
          m_States.m_iNext = 9;
        }
      } else {
        m_eResult = status;
        m_States.m_iNext = 10;
      }
      break;
    }
    case 3:
      if (entry) m_uiBkgDialog = m_Dialogs.ShowProgress(Ids::SAVEGAME_BKG_DIALOG);
      m_States.m_iNext = 4;
      break;
    case 4: {
      if (entry) {
        const char* name = nullptr;
        int slot = -1;
        GetDamagedTarget(name, slot);
        BeginOperation(OperationRequest::kDelete, packageId, groupId, nullptr, OperationRequest::kMaskBody, name, slot,
                       false);
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      // Held until the background dialog is gone, as state 5 decides from it.
      m_eOperationStatus = status;
      if (m_bDeleteBkg) {
        m_States.m_iNext = 5;
      } else {
        AfterDelete(status);
      }
      break;
    }
    case 5: {
      if (entry) m_Dialogs.Close(m_uiBkgDialog);
      const CObjectId answer = m_Dialogs.GetCloseAnswer(m_Dialogs.GetHolder());
      // Any answer other than waiting or closing counts as closed here.
      if (answer != Ids::WAITING_RESPONSE && answer != Ids::CLOSING_RESPONSE) AfterDelete(m_eOperationStatus);
      break;
    }
    case 6: {
      if (entry) {
        m_uiQuestionDialog = m_Dialogs.Ask(Ids::SAVEGAME_FILE_DELETE_CONFIRM, {Ids::Confirm, Ids::Abort},
                                           GetPackageUIName(), nullptr);
      }
      const int answer = Answer({Ids::Confirm, Ids::Abort});
      if (answer == 0) m_States.m_iNext = m_bDeleteBkg ? 3 : 4;
      // Declining goes back to the corrupted question, which is asked anew because state 8 is
      // entered again.
      if (answer == 1) m_States.m_iNext = 8;
      break;
    }
    case 8: {
      if (entry) {
        m_uiQuestionDialog = m_Dialogs.Ask(Ids::SAVEGAME_CORRUPTED_FILE_ERROR,
                                           {Ids::Abort, Ids::SelectDevice, Ids::DeleteAndSave}, GetPackageUIName(),
                                           nullptr);
      }
      const int answer = Answer({Ids::Abort, Ids::SelectDevice, Ids::DeleteAndSave});
      if (answer == 0) {
        m_eResult = ABORTED;
        m_States.m_iNext = 10;
      } else if (answer == 1) {
        m_eResult = SELECT_DEVICE;
        m_States.m_iNext = 10;
      } else if (answer == 2) {
        m_States.m_iNext = 6;
      }
      break;
    }
    case 9: {
      if (entry) {
        m_uiQuestionDialog = m_Dialogs.Ask(Ids::SAVEGAME_FILE_NOT_FOUND_ERROR, {Ids::Abort, Ids::SelectDevice},
                                           GetPackageUIName(), nullptr);
      }
      const int answer = Answer({Ids::Abort, Ids::SelectDevice});
      if (answer == 0) {
        m_eResult = ABORTED;
        m_States.m_iNext = 10;
      } else if (answer == 1) {
        m_eResult = SELECT_DEVICE;
        m_States.m_iNext = 10;
      }
      break;
    }
    case 10:
      // The load icon was opened only if m_bShowLoadIcon is set, so only then is there one to
      // close.
      m_States.m_iNext = m_bShowLoadIcon ? 11 : 12;
      break;
    case 11:
      if (entry) {
        m_Dialogs.ClearResponses();
        m_Dialogs.Close(m_uiLoadDialog);
      }
      if (m_Dialogs.GetCloseAnswer(m_Dialogs.GetHolder()) == Ids::CLOSED_RESPONSE) m_States.m_iNext = 12;
      break;
    case 12:
      // The continue parameters turn two failures into a forward finish: a missing file becomes
      // SKIPPED, and both damage statuses become CORRUPTED. A result still at NONE is reported as
      // FAILED, so that a backward finish carries a reason.
      if (m_eResult == SUCCESS) {
        m_iDirection = kForward;
      } else if (m_eResult == FILE_NOT_FOUND && m_bOnFNFContinue) {
        SetOutcome(SKIPPED, kForward);
      } else if ((m_eResult == CORRUPTED || m_eResult == BUFFER_TOO_SMALL) && m_bOnCorruptContinue) {
        SetOutcome(CORRUPTED, kForward);
      } else {
        if (m_eResult == NONE) m_eResult = FAILED;
        m_iDirection = kBackward;
      }
      break;
    default:
      m_eResult = FAILED;
      m_States.m_iNext = 12;
      break;
  }
  m_States.Leave();
  return true;
}

// --- AutoDeleteBehaviour

AutoDeleteBehaviour::~AutoDeleteBehaviour() { DetachOperation(); }

bool AutoDeleteBehaviour::Init(const EResult* /*previous*/) {
  ReadParam("OnFNFContinue", m_bOnFNFContinue);
  ReadParam("DeleteBkg", m_bDeleteBkg);
  m_Dialogs.Create(GetDialogManager());
  m_States.Reset();
  m_States.m_iNext = 0;
  return true;
}

void AutoDeleteBehaviour::Reset() {
  m_States.Reset();
  ResetOperation();
  m_Dialogs.Release();
}

// Only a missing file without OnFNFContinue needs the player's decision in state 6; other statuses
// go on to close the progress dialog.
void AutoDeleteBehaviour::Decide(EResult status) {
  if (status != FILE_NOT_FOUND || m_bOnFNFContinue) {
    m_eResult = status;
    m_States.m_iNext = 5;
  } else {
    m_States.m_iNext = 6;
  }
}

// States: 1 progress dialog, 2 background dialog, 3 delete, 4 close background, 5 close progress,
// 6 not found question, 7 finish. Example: a missing file with OnFNFContinue and without DeleteBkg
// runs 0, 1, 3, 5, 7 and ends forward with SKIPPED.
bool AutoDeleteBehaviour::Step() {
  const bool entry = m_States.Enter();
  const SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
  switch (m_States.m_iCurrent) {
    case 0:
      m_States.m_iNext = 1;
      break;
    case 1:
      if (entry) m_uiProgressDialog = m_Dialogs.ShowProgress(Ids::FCO_OPERATION);
      m_States.m_iNext = m_bDeleteBkg ? 2 : 3;
      break;
    case 2:
      if (entry) m_uiBkgDialog = m_Dialogs.ShowProgress(Ids::SAVEGAME_BKG_DIALOG);
      m_States.m_iNext = 3;
      break;
    case 3: {
      if (entry) {
        // The slot the request names (or the one last chosen), so that deleting one season of a
        // slotted save keeps the others; without one the whole instance goes.
        const char* name = nullptr;
        int slot = -1;
        GetDamagedTarget(name, slot);
        BeginOperation(OperationRequest::kDelete, state != nullptr ? state->m_CurrentPackageId : CObjectId(),
                       state != nullptr ? state->m_CurrentGroupId : CObjectId(), nullptr, OperationRequest::kMaskBody,
                       name, slot, true);
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      m_eOperationStatus = status;
      if (m_bDeleteBkg) {
        m_States.m_iNext = 4;
      } else {
        Decide(status);
      }
      break;
    }
    case 4:
      // Both dialogs report their closing through the same holder, so they are closed one after
      // the other: this one here, the progress dialog in state 5.
      if (entry) m_Dialogs.Close(m_uiBkgDialog);
      if (m_Dialogs.GetCloseAnswer(m_Dialogs.GetHolder()) == Ids::CLOSED_RESPONSE) Decide(m_eOperationStatus);
      break;
    case 5:
      if (entry) m_Dialogs.Close(m_uiProgressDialog);
      if (m_Dialogs.GetCloseAnswer(m_Dialogs.GetHolder()) == Ids::CLOSED_RESPONSE) m_States.m_iNext = 7;
      break;
    case 6: {
      if (entry) {
        m_uiQuestionDialog = m_Dialogs.Ask(Ids::SAVEGAME_FILE_NOT_FOUND_ERROR, {Ids::Abort, Ids::SelectDevice},
                                           GetPackageUIName(), nullptr);
      }
      const int answer = BehaviourDialogs::AnswerIndex(m_Dialogs.GetAnswer(), {Ids::Abort, Ids::SelectDevice});
      // Both answers pass through state 5, because the progress dialog is still open behind the
      // question.
      if (answer == 0) {
        m_eResult = ABORTED;
        m_States.m_iNext = 5;
      } else if (answer == 1) {
        m_eResult = SELECT_DEVICE;
        m_States.m_iNext = 5;
      }
      break;
    }
    case 7:
      // Unlike the delete inside a load, a successful delete here is what the flow asked for and
      // goes forward.
      if (m_eResult == SUCCESS) {
        m_iDirection = kForward;
      } else if (m_eResult == FILE_NOT_FOUND && m_bOnFNFContinue) {
        SetOutcome(SKIPPED, kForward);
      } else {
        if (m_eResult == NONE) m_eResult = FAILED;
        m_iDirection = kBackward;
      }
      break;
    default:
      m_eResult = FAILED;
      m_States.m_iNext = 7;
      break;
  }
  m_States.Leave();
  return true;
}

}  // namespace SaveSystem

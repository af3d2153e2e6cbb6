/*
 * Runs two step machines around a package's saved data: one lets the player pick the instance or
 * slot that the flow will use, the other checks whether a save fits and offers to free space until
 * it does. A step handles one state, and the number it puts in m_iNext takes effect on the
 * following step. Requests and dialogs begin on a state's entry and are then polled, so a waiting
 * state simply leaves m_iNext alone. The first machine passes its choice on through the selection
 * kept in the shared SaveState. Both end in a last state that calls FinishBySuccess, with the real
 * outcome, failures included, already in m_eResult.
 */
#include "savesystem/behaviours/SelectionBehaviours.h"

#include "savesystem/SaveSystemIds.h"
#include "savesystem/layer/SaveState.h"
#include "savesystem/layer/SaveSystemCore.h"

namespace SaveSystem {

const ClassID MultiInstanceSelectionBehaviour::s_ClassID("MultiInstanceSelectionBehaviour", &BaseBehaviour::s_ClassID);
const ClassID CheckSpaceBehaviour::s_ClassID("CheckSpaceBehaviour", &BaseBehaviour::s_ClassID);

// --- MultiInstanceSelectionBehaviour

MultiInstanceSelectionBehaviour::~MultiInstanceSelectionBehaviour() {
  // The worker stops filling the list before its entries go.
  DetachOperation();
  m_Dialogs.Release();
  ReleaseScreen();
  // The entries go last because the screen was given a pointer to this list, which ReleaseScreen
  // takes back first.
  m_Items.DeleteAll();
}

// Tears down a screen that may be in any phase. The callback is cleared before Close and before
// the response is destroyed, so that closing does not report into a response that is going away.
void MultiInstanceSelectionBehaviour::ReleaseScreen() {
  IItemSelectionUI* ui = GetUI();
  if (ui == nullptr) return;
  if (m_pResponse != nullptr) {
    ui->ClearResponseCallback();
    if (m_bScreenOpen) ui->Close(true);
    ui->DestroyResponse(m_pResponse);
  }
  // The screen may still be closing: it must not read the entries that go with this behaviour.
  if (m_bScreenOpen) ui->SetItemList(nullptr);
  m_bScreenOpen = false;
  ui->DestroyOptions(m_pOptions);
}

// Results outside this list go to Refuse, whose return value becomes the answer.
bool MultiInstanceSelectionBehaviour::AcceptPreviousResult(EResult previous) {
  return previous == NOT_STARTED || previous == DELETED || previous == 15 || previous == SUCCESS ? true
                                                                                                  : Refuse(previous);
}

bool MultiInstanceSelectionBehaviour::Init(const EResult* /*previous*/) {
  m_Dialogs.Create(GetDialogManager());
  ReadParam("NeedOverwriteConfirm", m_bNeedOverwriteConfirm);
  ReadParam("AddNewInstanceInList", m_bAddNewInstanceInList);
  ReadParam("SkipOnAlreadySelected", m_bSkipOnAlreadySelected);
  ReadParam("SelectFirstOnEmpty", m_bSelectFirstOnEmpty);
  ReadParam("LetSelectCorruptedItems", m_bLetSelectCorruptedItems);
  m_States.Reset();
  // The reset leaves the previous state at -1, so the first step counts as an entry into state 0.
  m_States.m_iNext = 0;
  return true;
}

// Stores the choice for the state's current package, creating its selection if there is none. A
// null name is stored as an empty one; state 1 reads an empty name or a negative slot as not
// chosen yet.
void MultiInstanceSelectionBehaviour::WriteSelection(const char* name, int slot) {
  SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
  if (state == nullptr) return;
  PackageSelection* selection = state->m_Selections.GetOrInsert(state->m_CurrentPackageId);
  if (selection == nullptr) return;
  selection->m_InstanceName = name != nullptr ? name : "";
  selection->m_iSlot = slot;
}

// Selects a fresh target and fills just the parts the package uses. A package that is multi-slot
// only gets an empty name and slot 0; one that is multi-instance only gets kNewSaveInstance and
// slot -1.
void MultiInstanceSelectionBehaviour::WriteNewInstanceSelection() {
  const PackageDescriptor* package = FindPackage(CurrentPackageId());
  const bool multiInstance = package != nullptr && package->m_bIsMultiInstance;
  const bool multiSlot = package != nullptr && package->m_bIsMultiSlot;
  WriteSelection(multiInstance ? Ids::kNewSaveInstance : nullptr, multiSlot ? 0 : -1);
}

// Opens the screen on a list that is still empty; state 5 fills it afterwards. On failure the
// machine skips the closing state 7 and goes straight to 11, as there is no screen to wait for.
void MultiInstanceSelectionBehaviour::OpenScreen() {
  IItemSelectionUI* ui = GetUI();
  const PackageDescriptor* package = FindPackage(CurrentPackageId());
  bool opened = false;
  if (ui != nullptr && package != nullptr) {
    m_pResponse = ui->CreateResponse();
    m_pOptions = ui->CreateOptions();
    if (m_pOptions != nullptr) {
      KIV::GVariant value;
      // The button for a new instance is withheld from multi-slot packages even when the parameter
      // asks for it.
      value.SetBool(m_bAddNewInstanceInList && !package->m_bIsMultiSlot);
      m_pOptions->SetOption(CObjectId("LetShowNewInstanceButton"), value);
      value.SetInt(package->m_bIsMultiInstance ? package->m_iMaxMultiInstancePackages : 1);
      m_pOptions->SetOption(CObjectId("MaxInstances"), value);
      value.SetBool(m_bNeedOverwriteConfirm);
      m_pOptions->SetOption(CObjectId("NeedOverwriteConfirm"), value);
      value.SetBool(m_bLetSelectCorruptedItems);
      m_pOptions->SetOption(CObjectId("LetSelectCorruptedItems"), value);
    }
    ui->SetItemList(&m_Items);
    // Without a response object the screen is not opened, since state 6 learns the player's choice
    // only through it. Missing options do not prevent opening.
    opened = m_pResponse != nullptr && ui->Open(CurrentPackageId(), m_pResponse, m_pOptions);
  }
  if (opened) {
    m_bScreenOpen = true;
    m_States.m_iNext = 5;
    return;
  }
  // Nothing is shown, so no answer will ever come.
  SaveSystemLog().Error("the save selection screen cannot open for this package");
  if (ui != nullptr) {
    ui->SetItemList(nullptr);
    ui->DestroyResponse(m_pResponse);
    ui->DestroyOptions(m_pOptions);
  }
  m_eResult = UNAVAILABLE;
  m_States.m_iNext = 11;
}

// The usual path is 0, 3, 4, 5, 6, 7, 11, so it takes at least seven steps. The return value is
// true in every state; the end is signalled by FinishBySuccess in state 11, and a state that leads
// there must have set m_eResult first.
bool MultiInstanceSelectionBehaviour::Step() {
  const bool entry = m_States.Enter();
  IItemSelectionUI* ui = GetUI();
  switch (m_States.m_iCurrent) {
    case 0:
      m_States.m_iNext = m_bSkipOnAlreadySelected ? 1 : 3;
      break;
    case 1: {
      const SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
      const PackageSelection* selection = state != nullptr ? state->m_Selections.Find(state->m_CurrentPackageId) : nullptr;
      const PackageDescriptor* package = FindPackage(CurrentPackageId());
      const bool noSlot = selection == nullptr || selection->m_iSlot < 0;
      const bool noName = selection == nullptr || selection->m_InstanceName.IsEmpty();
      // Only the parts the package needs are tested. With both flags set, a stored name with slot
      // -1 still leads to the choice in state 3, while a package with neither flag succeeds
      // without any selection.
      if (package != nullptr && ((package->m_bIsMultiSlot && noSlot) || (package->m_bIsMultiInstance && noName))) {
        m_States.m_iNext = 3;
      } else {
        m_eResult = SUCCESS;
        m_States.m_iNext = 11;
      }
      break;
    }
    case 2: {
      if (entry) {
        const char* name = nullptr;
        int slot = -1;
        GetRequestTarget(true, name, slot);
        // Passes the target's name but -1 in place of its slot.
        BeginOperation(OperationRequest::kDelete, CurrentPackageId(), CurrentGroupId(), nullptr,
                       OperationRequest::kMaskBody, name, -1, false);
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      if (status == SUCCESS) {
        // DELETED is provisional: the machine starts over at 0, and a later state replaces the
        // result before 11 is reached.
        m_eResult = DELETED;
        m_States.m_iNext = 0;
      } else {
        m_eResult = status;
        m_States.m_iNext = 11;
      }
      break;
    }
    case 3: {
      if (entry) {
        // This state is entered again after the delete in state 2, so the finished operation is
        // reset before the count begins.
        ResetOperation();
        const PackageDescriptor* package = FindPackage(CurrentPackageId());
        // A damaged multi-slot instance is caught before counting. This break leaves the whole
        // switch, so no request has begun and the polling below is skipped.
        if (package != nullptr && package->m_bIsMultiSlot && m_pCore != nullptr &&
            m_pCore->GetDevice().GetInstanceState(package->m_PackageId, package->m_szName) ==
                SaveListEntry::kDamaged) {
          m_States.m_iNext = 8;
          break;
        }
        BeginOperation(OperationRequest::kCount, CurrentPackageId(), CurrentGroupId(), nullptr, 0, nullptr, -1,
                       false);
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      m_iInstanceCount = m_Request.m_iCount;
      if (m_iInstanceCount > 0) {
        // The count also tells state 5 how many entries to prepare for, and the screen opens only
        // when it is above zero.
        m_States.m_iNext = 4;
      } else if (m_bSelectFirstOnEmpty) {
        WriteNewInstanceSelection();
        m_eResult = SUCCESS;
        m_States.m_iNext = 11;
      } else {
        m_States.m_iNext = 9;
      }
      break;
    }
    case 4:
      // Entries of an earlier pass (before a damaged instance was deleted) go first.
      m_Items.DeleteAll();
      OpenScreen();
      break;
    case 5: {
      if (entry) {
        m_Items.BeginStreaming(m_iInstanceCount);
        // The target is set just around this call, so the count and delete requests begin without
        // one.
        m_pEnumerationTarget = &m_Items;
        BeginOperation(OperationRequest::kEnumerate, CurrentPackageId(), CurrentGroupId(), nullptr,
                       OperationRequest::kMaskHeader, nullptr, -1, false);
        m_pEnumerationTarget = nullptr;
        if (ui != nullptr) ui->IsViewBusy();
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      // Pending entries are merged before streaming ends and before the screen is told to append,
      // so that it sees the complete list. A failed enumeration goes through the same two calls.
      m_Items.MergePending();
      m_Items.EndStreaming();
      if (status == SUCCESS) {
        if (ui != nullptr) {
          ui->AppendNewItems();
          ui->UpdateNewItemEntry();
        }
        m_States.m_iNext = 6;
      } else {
        m_eResult = status;
        // The screen is already open here, so the failure passes through state 7, where this flag
        // becomes the argument of Close. The status set above survives as the result.
        m_bDeviceLost = true;
        m_States.m_iNext = 7;
      }
      break;
    }
    case 6: {
      // The PC device is always present and ready.
      const CObjectId response = m_pResponse != nullptr ? m_pResponse->GetResponse() : Ids::CLOSED_RESPONSE;
      if (response == Ids::BACK_RESPONSE || response == Ids::CLOSED_RESPONSE || response == Ids::CLOSING_RESPONSE) {
        // A screen closed from outside counts as leaving it.
        m_eResult = BACK;
        m_States.m_iNext = 7;
      } else if (response == Ids::ITEMSELECTED_RESPONSE) {
        m_eResult = SUCCESS;
        // The choice is read and written here because state 7 destroys the response. A response
        // with no item means that the player chose a new instance.
        if (const SaveListEntry* item = m_pResponse->GetSelectedItem()) {
          WriteSelection(item->GetInstanceName(), item->GetSlot());
        } else {
          WriteNewInstanceSelection();
        }
        m_States.m_iNext = 7;
      }
      break;
    }
    case 7: {
      bool closed = m_pResponse == nullptr;
      if (entry) {
        // Without a provider nothing will report the close.
        if (ui == nullptr || !ui->Close(m_bDeviceLost)) closed = true;
        m_bDeviceLost = false;
      }
      if (!closed && m_pResponse->GetResponse() == Ids::CLOSED_RESPONSE) closed = true;
      if (closed) {
        m_bScreenOpen = false;
        if (ui != nullptr) {
          // The list is taken from the screen as well, because this behaviour deletes the entries
          // when it is destroyed.
          ui->DestroyResponse(m_pResponse);
          ui->SetItemList(nullptr);
        }
        m_States.m_iNext = 11;
      }
      break;
    }
    case 8: {
      if (entry) {
        m_uiQuestionDialog = m_Dialogs.Ask(Ids::SAVEGAME_CORRUPTED_FILE_ERROR,
                                           {Ids::Abort, Ids::SelectDevice, Ids::DeleteAndSave}, GetPackageUIName(),
                                           nullptr);
      }
      // The index follows the order of this list, and no branch is taken until an answer arrives.
      // Keep the order in step with the branches below.
      const int answer =
          BehaviourDialogs::AnswerIndex(m_Dialogs.GetAnswer(), {Ids::Abort, Ids::SelectDevice, Ids::DeleteAndSave});
      if (answer == 0) {
        m_eResult = ABORTED;
        m_States.m_iNext = 11;
      } else if (answer == 1) {
        m_eResult = SELECT_DEVICE;
        m_States.m_iNext = 11;
      } else if (answer == 2) {
        m_States.m_iNext = 2;
      }
      break;
    }
    case 9: {
      if (entry) m_uiQuestionDialog = m_Dialogs.Ask(Ids::All_Slots_Empty, {Ids::Ok}, GetPackageUIName(), nullptr);
      // A question that went away unanswered ends the same way.
      if (BehaviourDialogs::AnswerIndex(m_Dialogs.GetAnswer(), {Ids::Ok, Ids::Abort}) >= 0) {
        m_eResult = EMPTY;
        m_States.m_iNext = 11;
      }
      break;
    }
    case 11:
      FinishBySuccess();
      break;
    // A number without a case, such as 10, ends the behaviour as FAILED instead of leaving it
    // stuck.
    default:
      m_eResult = FAILED;
      m_States.m_iNext = 11;
      break;
  }
  m_States.Leave();
  return true;
}

// --- CheckSpaceBehaviour

CheckSpaceBehaviour::~CheckSpaceBehaviour() { DetachOperation(); }

bool CheckSpaceBehaviour::Init(const EResult* /*previous*/) {
  ReadParam("DeleteFromAListBkg", m_bDeleteFromAListBkg);
  m_Dialogs.Create(GetDialogManager());
  m_States.Reset();
  m_States.m_iNext = 0;
  return true;
}

// Decides what follows an attempt to free space. BACK leads to a new check just as SUCCESS does,
// so if the space is still short the question returns; other results end the behaviour.
void CheckSpaceBehaviour::AfterFree(EResult status) {
  if (status == SUCCESS || status == BACK) {
    m_States.m_iNext = 1;
  } else {
    m_eResult = status;
    m_States.m_iNext = 7;
  }
}

// When space is short the states form a loop: 1, 6, 2, 3, 4 and back to 1 with the background
// dialog, or 1, 6, 3 and back to 1 without it. It ends when the check gives another result, the
// player declines or freeing fails.
bool CheckSpaceBehaviour::Step() {
  const bool entry = m_States.Enter();
  switch (m_States.m_iCurrent) {
    case 0:
      m_States.m_iNext = 1;
      break;
    case 1: {
      if (entry) {
        const char* name = nullptr;
        int slot = -1;
        GetRequestTarget(false, name, slot);
        m_Params.Reset();
        BeginOperation(OperationRequest::kCheckSpace, CurrentPackageId(), CurrentGroupId(), &m_Params,
                       OperationRequest::kMaskHeader | OperationRequest::kMaskBody, name, slot, true);
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      if (status == NOT_ENOUGH_SPACE) {
        // The size is copied because state 3 starts another request, and the question in state 6
        // takes the address of this member.
        m_uiRequiredBytes = m_Request.m_uiSize;
        m_States.m_iNext = 6;
      } else {
        // Anything but a lack of space, success and errors alike, becomes the final result.
        m_eResult = status;
        m_States.m_iNext = 7;
      }
      break;
    }
    case 2:
      if (entry) m_uiBkgDialog = m_Dialogs.ShowProgress(Ids::SAVEGAME_BKG_DIALOG);
      // Moving on at once means the dialog is requested one step before the freeing starts.
      m_States.m_iNext = 3;
      break;
    case 3: {
      if (entry) {
        // Default ids are passed here, so the request is not tied to the current package.
        BeginOperation(OperationRequest::kFreeSpace, CObjectId(), CObjectId(), nullptr, OperationRequest::kMaskBody,
                       nullptr, -1, false);
      }
      EResult status = NONE;
      if (!PollOperation(status)) break;
      // Kept because, with the background dialog, the status is acted on only after state 4 has
      // seen that dialog close.
      m_eFreeStatus = status;
      if (m_bDeleteFromAListBkg) {
        m_States.m_iNext = 4;
      } else {
        AfterFree(status);
      }
      break;
    }
    case 4:
      if (entry) {
        // Resetting the holder before Close keeps a CLOSED_RESPONSE from an earlier round of the
        // loop from being taken for this one.
        m_Dialogs.ResetHolder();
        m_Dialogs.Close(m_uiBkgDialog);
      }
      if (m_Dialogs.GetCloseAnswer(m_Dialogs.GetHolder()) == Ids::CLOSED_RESPONSE) AfterFree(m_eFreeStatus);
      break;
    case 6: {
      if (entry) {
        m_uiQuestionDialog =
            m_Dialogs.Ask(Ids::SAVEGAME_NOT_ENOUGH_SPACE_ERROR_NO_DISABLE,
                          {Ids::Abort, Ids::SelectDevice, Ids::DeleteFromAList}, GetPackageUIName(), &m_uiRequiredBytes);
      }
      const int answer =
          BehaviourDialogs::AnswerIndex(m_Dialogs.GetAnswer(), {Ids::Abort, Ids::SelectDevice, Ids::DeleteFromAList});
      if (answer == 0) {
        // Abort gives SKIPPED here, whereas the same answer in the selection behaviour gives
        // ABORTED.
        m_eResult = SKIPPED;
        m_States.m_iNext = 7;
      } else if (answer == 1) {
        m_eResult = SELECT_DEVICE;
        m_States.m_iNext = 7;
      } else if (answer == 2) {
        m_States.m_iNext = m_bDeleteFromAListBkg ? 2 : 3;
      }
      break;
    }
    case 7:
      FinishBySuccess();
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

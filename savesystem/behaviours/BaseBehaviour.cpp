/*
 * Runs one step of a save flow as a small state machine: Start checks the previous result and
 * calls Init, Update calls Step until a result and a direction are set, and GetOutcome hands both
 * on. Behaviours that need the core prepare a request, submit it and poll for its end, which a
 * worker reports through a callback. The owner and the worker therefore share atomic flags, and an
 * operation must be detached before its request, status or callback is reused or freed. Dialog
 * helpers wrap the manager's holders, and a factory registers the creators of the concrete
 * behaviours by class id.
 */
#include "savesystem/behaviours/BaseBehaviour.h"

#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/DialogManager.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/GVariant.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/behaviours/EnumerationBehaviours.h"
#include "savesystem/behaviours/SaveBehaviours.h"
#include "savesystem/behaviours/PhotoCheckSpaceBehaviour.h"
#include "savesystem/behaviours/SelectionBehaviours.h"
#include "savesystem/binders/BinderRegistry.h"
#include "savesystem/layer/SaveState.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/targets/Targets.h"

namespace SaveSystem {

namespace {

// Not owned here. It is atomic because the worker's end callback reads it too; while it is null
// the profile flag is left alone.
std::atomic<IProfileFlagAccess*> g_profileFlag{nullptr};

// Gives every behaviour type a creator with one plain function signature, which is what the
// registration below stores.
template <class T>
BaseBehaviour* CreateBehaviour() {
  return MemNew<T>();
}

}  // namespace

void SetProfileFlagAccess(IProfileFlagAccess* access) { g_profileFlag.store(access); }
IProfileFlagAccess* GetProfileFlagAccess() { return g_profileFlag.load(); }

// --- BaseBehaviour

const ClassID BaseBehaviour::s_ClassID("BaseBehaviour", nullptr);
// Each id points to its parent's, forming a chain: DeviceBehaviour, PC_DeviceBehaviour,
// BaseBehaviour. Within this file they are built from top to bottom, so a parent exists before its
// child.
const ClassID EmptyBehaviour::s_ClassID("EmptyBehaviour", &BaseBehaviour::s_ClassID);
const ClassID PC_DeviceBehaviour::s_ClassID("PC_DeviceBehaviour", &BaseBehaviour::s_ClassID);
const ClassID DeviceBehaviour::s_ClassID("DeviceBehaviour", &PC_DeviceBehaviour::s_ClassID);

const ClassID& BaseBehaviour::GetClassID() const { return s_ClassID; }
BaseBehaviour::~BaseBehaviour() = default;

// Takes over the earlier result as this behaviour's own and sends the flow backward without Init
// or Step. It returns false so that AcceptPreviousResult can return it directly.
bool BaseBehaviour::Refuse(EResult previous) {
  SetOutcome(previous, kBackward);
  m_iState = kFinished;
  return false;
}

bool BaseBehaviour::AcceptPreviousResult(EResult previous) { return previous == SUCCESS ? true : Refuse(previous); }

bool BaseBehaviour::Start(EResult previous, FlowContext* context) {
  m_pContext = context;
  if (m_iState == kRunning) return false;
  // A refusal still counts as handled: the default Refuse has already set the outcome, so the
  // caller gets true and can read it at once. For example, a previous CANCELLED gives CANCELLED
  // with kBackward.
  if (!AcceptPreviousResult(previous)) return true;
  const bool started = Init(&previous);
  // When Init fails the state stays as it was, and Update does nothing.
  if (started) m_iState = kRunning;
  return started;
}

// Returns false while there is nothing to do or Step is still waiting. Step is skipped once both
// halves of the outcome are set, so later calls only retry OnFinish until it agrees and the state
// becomes kFinished.
bool BaseBehaviour::Update() {
  if (m_iState != kRunning) return false;
  if (m_eResult == NONE || m_iDirection == kUndecided) {
    if (!Step()) return false;
  }
  if (m_eResult != NONE && m_iDirection != kUndecided && OnFinish()) m_iState = kFinished;
  return true;
}

// Leaves both arguments untouched until the result and the direction are both known.
bool BaseBehaviour::GetOutcome(EResult& result, KIV::int32& direction) const {
  if (m_eResult == NONE || m_iDirection == kUndecided) return false;
  result = m_eResult;
  direction = m_iDirection;
  return true;
}

bool BaseBehaviour::TryCancel() { return IsCancellable() && Cancel(); }

// The value passed in is the default: it survives when there is no configuration or no such
// parameter.
void BaseBehaviour::ReadParam(const char* name, bool& value) const {
  if (m_pConfig == nullptr) return;
  const KIV::GVariant* param = m_pConfig->m_Params.Find(CObjectId(name));
  if (param != nullptr) value = param->GetBool();
}

CObjectId BaseBehaviour::CurrentPackageId() const {
  return m_pContext != nullptr && m_pContext->m_pState != nullptr ? m_pContext->m_pState->m_CurrentPackageId
                                                                    : CObjectId();
}

CObjectId BaseBehaviour::CurrentGroupId() const {
  return m_pContext != nullptr && m_pContext->m_pState != nullptr ? m_pContext->m_pState->m_CurrentGroupId
                                                                    : CObjectId();
}

// --- BehaviourDialogs

void BehaviourDialogs::Create(DialogManager* manager) {
  // Calling Create again first gives back the earlier objects, which belong to the manager that
  // made them. That manager must outlive them, since Release calls it.
  Release();
  m_pManager = manager;
  if (manager == nullptr) return;
  // A response of another type gives null here, and Ask then returns kNoDialog.
  m_pHolder = dynamic_cast<AsyncMessageResponse*>(manager->CreateResponse());
  m_pResponses = manager->CreateExpectedResponses();
  m_pParams = manager->CreateParams();
}

void BehaviourDialogs::Release() {
  if (m_pManager != nullptr) {
    // The manager may still hold a holder in a withdrawal; it must forget it first.
    m_pManager->ForgetResponse(m_pHolder);
    m_pManager->ReleaseResponse(m_pHolder);
    m_pManager->ReleaseExpectedResponses(m_pResponses);
    m_pManager->ReleaseParams(m_pParams);
  }
  m_pHolder = nullptr;
  m_pResponses = nullptr;
  m_pParams = nullptr;
  m_pManager = nullptr;
}

// Passes no holder and no expected responses, so no answer can be read for this dialog.
KIV::uint64 BehaviourDialogs::ShowProgress(const CObjectId& dialog) {
  if (m_pManager == nullptr) return kNoDialog;
  return m_pManager->ShowMessage(dialog, nullptr, nullptr).ToUInt64();
}

KIV::uint64 BehaviourDialogs::Ask(const CObjectId& dialog, std::initializer_list<CObjectId> responses,
                                  const char16_t* saveName, const KIV::uint64* requiredBytes) {
  if (m_pManager == nullptr || m_pHolder == nullptr || m_pResponses == nullptr || m_pParams == nullptr) {
    return kNoDialog;
  }
  // The same holder, response list and parameters serve each question, so whatever the last one
  // left is cleared first; an old answer would otherwise read as the new one. One object can thus
  // follow only one question at a time.
  m_pHolder->Reset();
  m_pResponses->Clear();
  m_pParams->Clear();
  for (const CObjectId& response : responses) m_pResponses->Add(response);
  if (saveName != nullptr) {
    KIV::GVariant value;
    value.SetWString(saveName);
    m_pParams->Add("SaveName", value);
  }
  if (requiredBytes != nullptr) {
    KIV::GVariant value;
    // The dialog receives the figure converted by RequiredKB, not the byte count.
    value.SetInt64(static_cast<KIV::int64>(RequiredKB(*requiredBytes)));
    m_pParams->Add("RequiredSpace", value);
  }
  return m_pManager->ShowMessageFull(dialog, m_pHolder, m_pResponses, m_pParams, nullptr, nullptr).ToUInt64();
}

// Whoever waits on the holder waits for CLOSED_RESPONSE. With no manager or no dialog nobody else
// would set it, so it is set here at once.
void BehaviourDialogs::Close(KIV::uint64 handle, AsyncMessageResponse* holder) {
  if (holder != nullptr) holder->Reset();
  if (m_pManager == nullptr || handle == kNoDialog) {
    if (holder != nullptr) holder->SetResponse(Ids::CLOSED_RESPONSE, KIV::GVariant());
    return;
  }
  const DialogRequestId request = DialogRequestId::FromUInt64(handle);
  // Must be asked before CloseMessage, which can change the answer.
  const bool shown = m_pManager->IsShown(request);
  m_pManager->CloseMessage(request, holder, false);
  // A request withdrawn before it was shown is gone at once.
  if (!shown && holder != nullptr) holder->SetResponse(Ids::CLOSED_RESPONSE, KIV::GVariant());
}

void BehaviourDialogs::ResetHolder() {
  if (m_pHolder != nullptr) m_pHolder->Reset();
}

void BehaviourDialogs::ClearResponses() {
  if (m_pResponses != nullptr) m_pResponses->Clear();
}

// Turns an answer into its position in the list given to Ask: with Confirm and Abort listed, Abort
// gives 1. Both a pending answer and an unlisted one give -1, so the two cannot be told apart by
// the index alone.
int BehaviourDialogs::AnswerIndex(const CObjectId& answer, std::initializer_list<CObjectId> responses) {
  if (answer == Ids::WAITING_RESPONSE) return -1;
  int index = 0;
  for (const CObjectId& response : responses) {
    if (answer == response) return index;
    ++index;
  }
  return -1;
}

CObjectId BehaviourDialogs::AnswerOf(const AsyncMessageResponse* holder, bool question) const {
  // Without a holder no answer can ever come, so a question counts as abandoned and any other
  // dialog as closed; a caller polling for it does not wait forever.
  if (holder == nullptr) return question ? Ids::Abort : Ids::CLOSED_RESPONSE;
  const CObjectId answer = holder->GetResponseId();
  // A question that went away without an answer (closed from outside) is abandoned.
  if (question && answer == Ids::CLOSED_RESPONSE) return Ids::Abort;
  return answer;
}

// --- CoreBaseBehaviour

CoreBaseBehaviour::CoreBaseBehaviour() {
  m_pEndCallback = MemNew<OperationStatus::EndCallback>(this, &CoreBaseBehaviour::OnCoreOperationEnd);
}

// The order matters: the worker must have lost its way to the callback and the request before the
// one is deleted and the other reset.
CoreBaseBehaviour::~CoreBaseBehaviour() {
  DetachOperation();
  m_Request.Reset();
  MemDelete(m_pEndCallback);
}

void CoreBaseBehaviour::DetachOperation() {
  // Under the status lock: the worker no longer calls back into this behaviour; once the core has
  // let the request go, it no longer touches the request or its status either.
  m_Status.SetEndCallback(nullptr);
  if (m_pCore != nullptr) m_pCore->Abandon(&m_Request);
  // The exchange lets exactly one side put the saved flag back, whether this thread or the worker
  // in OnCoreOperationEnd gets here first.
  if (m_bProfileFlagHeld.exchange(false)) {
    if (IProfileFlagAccess* access = GetProfileFlagAccess()) access->SetFlag(m_uiSavedProfileFlag);
  }
}

void CoreBaseBehaviour::OnOperationEnd(EResult /*result*/) { m_bOperationEnded.store(true); }

void CoreBaseBehaviour::OnCoreOperationEnd(EResult result) {
  // Published before the end is marked, so an owner that sees the operation ended finds the
  // requester already informed.
  if (m_pRequester != nullptr) m_pRequester->Publish(result);
  OnOperationEnd(result);
  if (m_bProfileFlagHeld.exchange(false)) {
    if (IProfileFlagAccess* access = GetProfileFlagAccess()) access->SetFlag(m_uiSavedProfileFlag);
  }
}

// The request's status must be attached beforehand, as it carries the verdict: only PENDING means
// accepted. The end callback and the profile flag are touched only then, so a refused request
// leaves nothing to undo.
void CoreBaseBehaviour::PrepareRequest(OperationRequest& request, const CObjectId& packageId, const CObjectId& fileId,
                                       int kind, OperationParams* params, int typeMask, const char* name, int slot) {
  if (m_pCore == nullptr) {
    if (request.m_pStatus != nullptr) request.m_pStatus->SetStatus(INVALID_REQUEST);
    return;
  }
  m_pCore->PrepareRequest(&request, packageId, fileId, kind, params, typeMask, name, slot);
  if (request.m_pStatus == nullptr || request.m_pStatus->GetStatus() != PENDING) return;
  request.m_pStatus->SetEndCallback(m_pEndCallback);
  if (IProfileFlagAccess* access = GetProfileFlagAccess()) {
    // The old value is saved before the held mark is set, because whoever clears that mark
    // restores this value.
    m_uiSavedProfileFlag = access->GetFlag();
    access->SetFlag(0);
    m_bProfileFlagHeld.store(true);
  }
}

// Follows PrepareRequest for the device's map, with the same rules for status, callback and
// profile flag; clean only picks the request kind.
void CoreBaseBehaviour::PrepareMapRequest(OperationRequest& request, bool clean) {
  if (m_pCore == nullptr) {
    if (request.m_pStatus != nullptr) request.m_pStatus->SetStatus(INVALID_REQUEST);
    return;
  }
  m_pCore->PrepareDeviceRequest(&request, clean ? OperationRequest::kDeviceClean : OperationRequest::kDeviceFill);
  if (request.m_pStatus == nullptr || request.m_pStatus->GetStatus() != PENDING) return;
  request.m_pStatus->SetEndCallback(m_pEndCallback);
  if (IProfileFlagAccess* access = GetProfileFlagAccess()) {
    m_uiSavedProfileFlag = access->GetFlag();
    access->SetFlag(0);
    m_bProfileFlagHeld.store(true);
  }
}

void CoreBaseBehaviour::SubmitRequest(OperationRequest& request) {
  const EResult started = m_pCore != nullptr ? m_pCore->Start(&request, true) : FAILED;
  // The callback may already have run inside or during Start. The ended flag then shows that the
  // result was delivered, and reporting it again below would publish it twice.
  if (started == STARTED || m_bOperationEnded.load()) return;
  // Refused: nothing will call back.
  if (request.m_pStatus != nullptr) {
    // Removed first, so that setting the status cannot reach OnCoreOperationEnd; the lines below
    // do its work by hand, in the same order.
    request.m_pStatus->SetEndCallback(nullptr);
    request.m_pStatus->SetStatus(started);
  }
  if (m_pRequester != nullptr) m_pRequester->Publish(started);
  OnOperationEnd(started);
  if (m_bProfileFlagHeld.exchange(false)) {
    if (IProfileFlagAccess* access = GetProfileFlagAccess()) access->SetFlag(m_uiSavedProfileFlag);
  }
}

const PackageDescriptor* CoreBaseBehaviour::FindPackage(const CObjectId& id) const {
  return m_pCore != nullptr ? m_pCore->FindPackage(id) : nullptr;
}

const char16_t* CoreBaseBehaviour::GetPackageUIName() const {
  if (m_pContext == nullptr || m_pContext->m_pState == nullptr || m_pContext->m_pState->m_CurrentPackageId.IsEmpty()) {
    return nullptr;
  }
  const PackageDescriptor* package = FindPackage(m_pContext->m_pState->m_CurrentPackageId);
  return package != nullptr ? ResolveTextEntry(&package->m_UIName) : nullptr;
}

// Detaching comes first because the worker may still be using the status and request that are
// reset next.
void CoreBaseBehaviour::ResetOperation() {
  DetachOperation();
  m_Status.Reset();
  m_Request.Reset();
  m_bOperationEnded.store(false);
  m_bPending = false;
  m_bBound = false;
}

// Starts an operation whose end is read through PollOperation. PENDING means only that preparation
// succeeded: if the core then refuses to start, SubmitRequest marks the operation ended and the
// next poll returns that status.
EResult CoreBaseBehaviour::BeginOperation(int kind, const CObjectId& packageId, const CObjectId& fileId,
                                          OperationParams* params, int typeMask, const char* name, int slot,
                                          bool bind) {
  ResetOperation();
  m_Request.m_pStatus = &m_Status;
  PrepareRequest(m_Request, packageId, fileId, kind, params, typeMask, name, slot);
  const EResult prepared = m_Status.GetStatus();
  if (prepared != PENDING) {
    // Not accepted: as if the operation had ended with that status.
    m_bPending = true;
    // Both flags are set although nothing runs, so the next PollOperation returns the refusal like
    // any other end.
    m_bOperationEnded.store(true);
    return prepared;
  }
  m_Request.m_pEnumerationList = m_pEnumerationTarget;
  if (m_pProgressCallback != nullptr) m_Status.SetProgressCallback(m_pProgressCallback);
  // Binding must precede SubmitRequest, since the worker may use the targets as soon as the
  // request starts. An empty file id is passed to the registry as a null group.
  if (bind && m_pContext != nullptr && m_pContext->m_pBinderRegistry != nullptr) {
    const CObjectId* group = fileId.IsEmpty() ? nullptr : &fileId;
    m_pContext->m_pBinderRegistry->BindTargets(packageId, group, m_Request.m_Targets.Data(),
                                               m_Request.m_Targets.Count(), m_Request.FindTextTarget(CustomNameId()),
                                               m_Request.FindTextTarget(CustomDescriptionId()));
    m_bBound = true;
  }
  m_bPending = true;
  SubmitRequest(m_Request);
  return PENDING;
}

// The map counterpart of BeginOperation, with no targets to bind and no progress callback.
EResult CoreBaseBehaviour::BeginMapOperation(bool clean) {
  ResetOperation();
  m_Request.m_pStatus = &m_Status;
  PrepareMapRequest(m_Request, clean);
  m_bPending = true;
  const EResult prepared = m_Status.GetStatus();
  if (prepared != PENDING) {
    m_bOperationEnded.store(true);
    return prepared;
  }
  SubmitRequest(m_Request);
  return PENDING;
}

// Returns true once per operation, since it clears the flags it tests; until then the status
// argument is untouched. Bound targets are released through EndOperation here, on the polling side
// rather than in the worker's callback.
bool CoreBaseBehaviour::PollOperation(EResult& status) {
  if (!m_bPending || !m_bOperationEnded.load()) return false;
  m_bOperationEnded.store(false);
  m_bPending = false;
  if (m_bBound && m_pContext != nullptr && m_pContext->m_pBinderRegistry != nullptr) {
    m_pContext->m_pBinderRegistry->EndOperation();
  }
  m_bBound = false;
  status = m_Status.GetStatus();
  return true;
}

// Picks the instance name and slot to work on. The current instance name comes first. The
// package's selection is used only when neither that name nor a requester slot is given: with
// requester slot 2 and a selection of "A" in slot 5 the result is no name and slot 2, with
// requester slot -1 it is "A" and 5. The returned name points into m_TargetName, so it lasts only
// until the next call that changes it.
void CoreBaseBehaviour::GetRequestTarget(bool forDelete, const char*& name, int& slot) {
  name = nullptr;
  slot = -1;
  SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
  if (state == nullptr) return;
  const PackageSelection* selection = state->m_Selections.Find(state->m_CurrentPackageId);
  if (!state->m_CurrentInstanceName.IsEmpty()) {
    m_TargetName = state->m_CurrentInstanceName.c_str();
    name = m_TargetName.c_str();
  }
  // A deletion goes by name alone: the slot stays -1, and the selection's name is used even when
  // the requester has a slot.
  if (forDelete) {
    if (name == nullptr && selection != nullptr && !selection->m_InstanceName.IsEmpty()) {
      m_TargetName = selection->m_InstanceName.c_str();
      name = m_TargetName.c_str();
    }
    return;
  }
  slot = m_pRequester != nullptr ? m_pRequester->m_iSlot : -1;
  if (name == nullptr && slot == -1 && selection != nullptr) {
    if (!selection->m_InstanceName.IsEmpty()) {
      m_TargetName = selection->m_InstanceName.c_str();
      name = m_TargetName.c_str();
    }
    if (selection->m_iSlot >= 0) slot = selection->m_iSlot;
  }
}

void CoreBaseBehaviour::GetDamagedTarget(const char*& name, int& slot) {
  const char* worked = nullptr;
  // Two passes, because the slot follows the rules for working and the name those for deleting;
  // the first name is dropped. With requester slot 2 and selected name "A" this gives "A" and 2
  // for a multi-slot package, "A" and -1 otherwise.
  GetRequestTarget(false, worked, slot);
  SaveState* state = m_pContext != nullptr ? m_pContext->m_pState : nullptr;
  const PackageDescriptor* package =
      state != nullptr && !state->m_CurrentPackageId.IsEmpty() ? FindPackage(state->m_CurrentPackageId) : nullptr;
  if (package == nullptr || !package->m_bIsMultiSlot) slot = -1;
  int unused = -1;
  GetRequestTarget(true, name, unused);
}

// --- the two trivial behaviours

bool EmptyBehaviour::Init(const EResult* previous) {
  // The earlier result is passed on unchanged; Step adds only the direction, so the first Update
  // can already finish.
  m_eResult = previous != nullptr ? *previous : NONE;
  return true;
}

bool EmptyBehaviour::Step() {
  m_iDirection = kForward;
  return true;
}

// Replaces the base rule, which lets only SUCCESS through, with the test in AcceptFlowStart.
bool DeviceBehaviour::AcceptPreviousResult(EResult previous) { return AcceptFlowStart(previous); }

bool DeviceBehaviour::Step() {
  SetOutcome(SUCCESS, kForward);
  return true;
}

// --- BehaviourFactory

BehaviourFactory::BehaviourFactory() { RegisterCreators(); }
BehaviourFactory::~BehaviourFactory() = default;

// Reads class ids defined in other source files, whose construction order is not fixed across
// files, so a factory should not be built during static initialization. BaseBehaviour and
// PC_DeviceBehaviour get no creator here. A new behaviour needs a line here for Create to find it
// by this route.
void BehaviourFactory::RegisterCreators() {
  BehaviourRegistry& registry = BehaviourRegistry::GetInstance();
  const auto add = [&registry](const ClassID& id, BaseBehaviour* (*creator)()) {
    registry.Register(id.GetId().ToUInt64(), creator);
  };
  add(EmptyBehaviour::s_ClassID, &CreateBehaviour<EmptyBehaviour>);
  add(AutoSaveBehaviour::s_ClassID, &CreateBehaviour<AutoSaveBehaviour>);
  add(CheckSpaceBehaviour::s_ClassID, &CreateBehaviour<CheckSpaceBehaviour>);
  add(AutoLoadBehaviour::s_ClassID, &CreateBehaviour<AutoLoadBehaviour>);
  add(AutoDeleteBehaviour::s_ClassID, &CreateBehaviour<AutoDeleteBehaviour>);
  add(DeviceBehaviour::s_ClassID, &CreateBehaviour<DeviceBehaviour>);
  add(MultiInstanceSelectionBehaviour::s_ClassID, &CreateBehaviour<MultiInstanceSelectionBehaviour>);
  add(EnumerateBehaviour::s_ClassID, &CreateBehaviour<EnumerateBehaviour>);
  add(CountBehaviour::s_ClassID, &CreateBehaviour<CountBehaviour>);
  add(FillEnumerationMapBehaviour::s_ClassID, &CreateBehaviour<FillEnumerationMapBehaviour>);
  add(CleanEnumerationMapBehaviour::s_ClassID, &CreateBehaviour<CleanEnumerationMapBehaviour>);
  add(PhotoCheckSpaceBehaviour::s_ClassID, &CreateBehaviour<PhotoCheckSpaceBehaviour>);
}

BaseBehaviour* BehaviourFactory::Create(const CObjectId& classId) const {
  // The key must be formed as in RegisterCreators, from the id's 64-bit value, or the lookup
  // misses.
  return BehaviourRegistry::GetInstance().Create(classId.ToUInt64());
}

}  // namespace SaveSystem

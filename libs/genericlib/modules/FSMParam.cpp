/*
 * Releases chained parameters and keeps their variable lists in step. A parameter's list pointer
 * and the list's array change together in Add and Remove, so moving a parameter takes it out of
 * its old list first.
 */
#include "genericlib/modules/FSMParam.h"

#include "genericlib/IObject.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"

namespace {
const KIV::LogContext& FSMParamLog() {
  static const KIV::LogContext log("/LIBS/FSM/PARAMS");
  return log;
}
}  // namespace

void FSMVariableList::Add(FSMParam* param) {
  if (param == nullptr || param->list == this) return;
  if (param->list != nullptr) param->list->Remove(param);
  // The back pointer is set only once the array has taken the entry, so a failed insertion leaves
  // the parameter in no list.
  if (m_params.PushBack(param)) param->list = this;
}

void FSMVariableList::Remove(FSMParam* param) {
  if (param == nullptr) return;
  if (m_params.Remove(param) && param->list == this) param->list = nullptr;
}

void FSMParam::ClearValue() {
  if (ownsPayload && payload != nullptr) {
    // The kind selects how the payload is freed, so this must run before the kind is reset below.
    if (kind == kKindBlock || kind == kKindBlock2) {
      KIV::IAllocator::Instance()->Free(payload, "", 0, "", KIV::kAllocRaw);
    } else if (kind == kKindObject) {
      static_cast<IObject*>(payload)->Release();
    }
  }
  payload = nullptr;
  ownsPayload = false;
  kind = kKindValue;
}

void FSMParam::ReleaseChain() {
  if (next != nullptr) {
    next->ReleaseChain();
    next = nullptr;
  }
  ClearValue();
  if (list != nullptr) list->Remove(this);
}

FSMParam* GetFSMParam(FSMParam* first, int index) {
  FSMParam* param = first;
  for (int i = 0; i < index && param != nullptr; ++i) param = param->next;
  if (param == nullptr) FSMParamLog().Error("Missing param: %i.", index);
  return param;
}

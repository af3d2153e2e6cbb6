/*
 * Turns the text lists of a view state's properties into parameters and dialog settings, and keeps
 * the state's auto-skip timer and its wait for a closing dialog. A list with the wrong number of
 * fields is ignored. The timer must be restarted at each entry, and CancelDialog must come before
 * IsDialogGone is polled.
 */
#include "flow/states/ViewStateCommon.h"

#include <strings.h>

#include "flow/dialogs/DialogManager.h"
#include "screens/common/CommonHelpers.h"

namespace MenuStates {

CObjectId DefaultLayerGroupId() { return CObjectId("Default"); }

KIV::GVariant ActionArgument() {
  KIV::GVariant argument;
  argument.SetInt(0);
  return argument;
}

ViewStateCommon::ViewStateCommon() { RestartStopwatch(); }

static bool ViewStateMakeVariant(const CsvStringList<128>& values, KIV::GVariant& out) {
  // Field 0 is the name, 1 the type and 2 the value; FromString takes the value before the type.
  if (values.Count() != 3) return false;
  out.FromString(values.GetText(2), values.GetText(1));
  return true;
}

void ViewStateCommon::SetViewParam(const CsvStringList<128>& values) {
  KIV::GVariant value;
  // The leading :: reaches the free function; without it the name would find this member.
  if (ViewStateMakeVariant(values, value)) ::SetViewParam(viewParams, values.GetText(0), value);
}

void ViewStateCommon::AddControllerParam(const CsvStringList<128>& values) {
  KIV::GVariant value;
  if (!ViewStateMakeVariant(values, value)) return;
  // Repeating a name makes its list longer: two properties for one name leave two values, in the
  // order they were read.
  if (KIV::CGrowableArray<KIV::GVariant>* list = controllerParams.GetOrInsert(CObjectId(values.GetText(0)))) {
    list->PushBack(value);
  }
}

const char* ViewStateCommon::SetDialog(const CsvStringList<64>& values) {
  if (values.Count() != 2) return nullptr;
  dialogs.SetDialog(values.GetText(0), values.GetText(1));
  // Points into the caller's list, so it is good only as long as that list lives.
  return values.GetText(0);
}

void ViewStateCommon::SetDialogResponse(const CsvStringList<64>& values) {
  if (values.Count() < 2) return;
  bool flag = false;
  // The third field is optional; with two fields the flag stays false.
  if (values.Count() > 2) {
    KIV::GVariant read;
    read.FromString(values.GetText(2), KIV::kVariantBool);
    flag = read.GetBool();
  }
  dialogs.AddResponse(values.GetText(0), DialogHelper::kResultAction, values.GetText(1), flag);
}

void ViewStateCommon::SetDialogTransition(const CsvStringList<64>& values) {
  if (values.Count() != 2) return;
  dialogs.AddResponse(values.GetText(0), DialogHelper::kResultLabel, values.GetText(1), false);
}

void ViewStateCommon::SetDialogParam(const CsvStringList<64>& values) {
  if (values.Count() != 3 && values.Count() != 4) return;
  // Letter case does not count. Any other fourth field still adds the parameter, as not wide.
  const bool wide = values.Count() == 4 && strcasecmp(values.GetText(3), "WSTRING") == 0;
  dialogs.AddParam(values.GetText(0), values.GetText(1), values.GetText(2), wide);
}

void ViewStateCommon::SetDialogTrigger(const CsvStringList<64>& values) {
  if (values.Count() != 2) return;
  // The fields are passed in reverse: the second one comes first in the call.
  dialogs.SetTrigger(values.GetText(1), values.GetText(0));
}

void ViewStateCommon::RestartStopwatch() {
  stopwatchStart = GetTimeMicroseconds();
  autoSkipFired = false;
}

bool ViewStateCommon::TakeAutoSkip() {
  if (autoSkipMillis == 0 || autoSkipFired) return false;
  const KIV::int64 elapsed = GetTimeMicroseconds() - stopwatchStart;
  // Widened to 64 bits before multiplying: 3000 ms gives 3,000,000, while 5,000,000 ms gives
  // 5,000,000,000, which would wrap in 32 bits.
  if (elapsed < static_cast<KIV::int64>(autoSkipMillis) * 1000) return false;
  autoSkipFired = true;
  return true;
}

void ViewStateCommon::CancelDialog() {
  // Read before closing, so that IsDialogGone can still ask the manager about this request.
  const DialogRequestId pending = dialogs.GetPendingRequest();
  dialogs.ClosePending();
  closingDialog = pending;
}

bool ViewStateCommon::IsDialogGone() {
  if (closingDialog.IsNone()) return true;
  if (DialogManager::HasInstance()) {
    DialogManager* manager = DialogManager::GetInstance();
    // A dialog still waiting in the queue holds the state back just as a shown one does. Without a
    // manager the dialog counts as gone.
    if (manager->IsShown(closingDialog) || manager->IsQueued(closingDialog)) return false;
  }
  closingDialog = DialogRequestId::None();
  return true;
}

}  // namespace MenuStates

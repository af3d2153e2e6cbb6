#pragma once
// What the view states share: their pages' parameters, their dialogs and what became of them, the
// group their layers belong to, and the automatic skip after a time.
#include "flow/dialogs/DialogHelper.h"
#include "flow/dialogs/MessageDispatcher.h"
#include "flow/layers/LayerRecord.h"
#include "genericlib/text/CsvList.h"

class ViewController;

namespace MenuStates {

// The identifier of the layer group a view state uses unless "Group" names another.
CObjectId DefaultLayerGroupId();
// The argument of the actions a state hands a page controller: an integer 0.
KIV::GVariant ActionArgument();

struct ViewStateCommon {
  ViewParams viewParams;
  Layers::ControllerParams controllerParams;
  DialogHelper dialogs;
  DialogHelper::Result dialogResult;
  CObjectId group = DefaultLayerGroupId();
  // Milliseconds; 0 is off.
  KIV::uint32 autoSkipMillis = 0;
  KIV::int64 stopwatchStart = 0;
  bool autoSkipFired = false;
  // The dialog withdrawn when the state was left, until the dialog manager has dropped it.
  DialogRequestId closingDialog = DialogRequestId::None();

  ViewStateCommon();

  // "ViewParam": name, type, value.
  void SetViewParam(const CsvStringList<128>& values);
  // "ControllerParam": name, type, value; appended under the name.
  void AddControllerParam(const CsvStringList<128>& values);
  // A given 0 is stored as 1.
  void SetAutoSkipTime(unsigned int millis) { autoSkipMillis = millis == 0 ? 1 : millis; }
  // The dialog properties; "Dialog" answers the key to declare, or null.
  const char* SetDialog(const CsvStringList<64>& values);
  void SetDialogResponse(const CsvStringList<64>& values);
  void SetDialogTransition(const CsvStringList<64>& values);
  void SetDialogParam(const CsvStringList<64>& values);
  void SetDialogTrigger(const CsvStringList<64>& values);

  void RestartStopwatch();
  // True once per entry, when the auto-skip time has run out.
  bool TakeAutoSkip();
  // The pending dialog is withdrawn; the state waits until it is gone.
  void CancelDialog();
  bool IsDialogGone();
};

}  // namespace MenuStates

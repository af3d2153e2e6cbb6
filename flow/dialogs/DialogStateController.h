#pragma once
// The controller of a dialog state: an object that the FSM factory creates under the identifier of the
// state's "Controller" class name (CFSMFactory::CreateDialogHandler with the state's metadata context,
// its label handler and its macro controller). The creator returns an IDialogStateController* as its
// void* result, allocated through the engine allocator; the state destroys it.
#include "genericlib/CObjectId.h"

class CMacroController;
class DynamicMetadataClass;

namespace KIV {
class GVariant;
}

class IDialogStateController {
 public:
  virtual ~IDialogStateController() = default;
  // The label of the answer, as the view states pass actions.
  virtual void OnAction(const char* label, const KIV::GVariant& value, const CObjectId& source) = 0;
  virtual void Update() = 0;
  // The state's data-package operations, passed on unchanged.
  virtual void ReadPackageValues(DynamicMetadataClass* package) = 0;
  virtual void DeclarePackageValues(void* value, DynamicMetadataClass* package) = 0;
  virtual void WritePackageValues(void* value, DynamicMetadataClass* package) = 0;
  virtual void OnPackageNotice(void* argument) = 0;
  virtual void SetMacroController(CMacroController* controller) = 0;
};

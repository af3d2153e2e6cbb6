#pragma once
// A platform task of the PC: its work is done at once by Execute; Poll reads the status it left.
#include "net/PlatformTask.h"

class PC_Task : public PlatformTask {
 public:
  // Execute; then OnFailed (status) when it failed, OnSucceeded when it finished.
  int Start() override;
  // A negative status fails the task (OnFailed), any other finishes it (OnSucceeded).
  int Poll() override;
};

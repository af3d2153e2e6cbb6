#pragma once
// CareerSaveCheckpointStateBehaviour: on a state of the career's menu scripts, marks that state as
// where a loaded career resumes: on entry the descriptor's "SaveCheckpoint" (empty when absent) becomes
// the career's checkpoint name (through the career's save module, when the state's controller has
// one), and the behaviour signals "SAVE_CP_SET".
#include "flow/states/StateBehaviour.h"

class CareerSaveCheckpointStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "CareerSaveCheckpointStateBehaviour", parent StateBehaviour
  static constexpr const char* kCheckpointProperty = "SaveCheckpoint";
  static constexpr const char* kResultLabel = "SAVE_CP_SET";

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};

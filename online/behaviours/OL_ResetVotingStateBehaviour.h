#pragma once
// OL_ResetVotingStateBehaviour: on entry the host forgets the lobby's "Voting" track (the vote's
// stand-in until a track is chosen), so that the next vote starts afresh. Nothing happens on a
// client, while a weekend runs, or without the online or lobby module.
#include "flow/states/StateBehaviour.h"

class OL_ResetVotingStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_ResetVotingStateBehaviour", parent StateBehaviour
  static constexpr const char* kVotingTrack = "Voting";

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};

#pragma once
// The PC's game-clip recording: none. Nothing records, no clip is ever ready, and both counts are 0.
#include "genericlib/IObject.h"
#include "net/GameClipHelperImpl.h"

namespace NET {

class CRN_GameClipHelperImpl : public GameClipHelperImpl, public IObject {
 public:
  // The state the PC reports: no recorder.
  static constexpr uint32_t kStateNoRecorder = 21;

  bool IsAvailable() const override { return false; }
  bool IsRecording() const override { return false; }
  void StartRecording() override {}
  void StopRecording() override {}
  bool IsClipReady() const override { return false; }
  bool SaveClip() override { return false; }
  uint32_t GetClipLength() const override { return 0; }
  uint32_t GetError() const override { return 0; }
  uint32_t GetState() const override { return kStateNoRecorder; }
  uint64_t GetClipId() const override { return 0; }
  void Update() override {}
  bool GetPendingClipCount(uint32_t* count) const override;
  bool GetSavedClipCount(uint32_t* count) const override;
};

}  // namespace NET

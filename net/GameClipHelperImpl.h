#pragma once
// What the online manager asks of a platform's game-clip recording. The PC build has no recorder:
// CRN_GameClipHelperImpl answers as a platform without one.
#include <cstdint>

namespace NET {

class GameClipHelperImpl {
 public:
  virtual ~GameClipHelperImpl() = default;
  virtual bool IsAvailable() const = 0;
  virtual bool IsRecording() const = 0;
  virtual void StartRecording() = 0;
  virtual void StopRecording() = 0;
  virtual bool IsClipReady() const = 0;
  virtual bool SaveClip() = 0;
  virtual uint32_t GetClipLength() const = 0;
  virtual uint32_t GetError() const = 0;
  // The platform's state of its recorder.
  virtual uint32_t GetState() const = 0;
  virtual uint64_t GetClipId() const = 0;
  virtual void Update() = 0;
  // Counts of clips waiting and of clips saved; true when the count could be had.
  virtual bool GetPendingClipCount(uint32_t* count) const = 0;
  virtual bool GetSavedClipCount(uint32_t* count) const = 0;
};

}  // namespace NET

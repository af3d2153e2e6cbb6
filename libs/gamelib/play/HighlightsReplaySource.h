#pragma once
// What the highlights manager asks of the race's replay: its current frame, the full states kept at
// highlight frames (markers) and the jump to a frame. The replay mode installs itself on the race's
// highlights manager when one of its elements records highlights; without it nothing is stored and
// the reel does not move the replay.
#include "kiv/core/Types.h"

class IHighlightsReplaySource {
 public:
  virtual ~IHighlightsReplaySource() = default;
  virtual KIV::uint32 GetCurrentFrame() = 0;
  // Keeps a full state for the recorded frame at or before the frame; the frame kept, 0 or less when
  // nothing was kept.
  virtual KIV::int32 AddHighlightMarker(KIV::int32 frame) = 0;
  // Drops the state kept for exactly that frame; whether there was one.
  virtual bool RemoveHighlightMarker(KIV::int32 frame) = 0;
  // Continues the replay from that frame.
  virtual void JumpToFrame(KIV::int32 frame) = 0;
};

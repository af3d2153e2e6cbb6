#pragma once
// CZL_ZSoundInfo: the decoded sound-info record of StartSound and of a button's sounds. It travels
// with the voice that plays it; the player applies neither its points, its loops nor its envelope.
#include <vector>

#include "kiv/core/Types.h"

namespace Kzf {
struct SoundInfo;
}

struct CZL_ZSoundInfo {
  struct SEnvelopePoint {
    KIV::uint32 position = 0;
    KIV::uint16 left = 0;
    KIV::uint16 right = 0;
  };

  bool stop = false;
  bool noMultiple = false;
  bool hasEnvelope = false;
  std::vector<SEnvelopePoint> envelope;
  bool hasLoops = false;
  KIV::uint16 loopCount = 0;
  bool hasOutPoint = false;
  KIV::uint32 outPoint = 0;
  bool hasInPoint = false;
  KIV::uint32 inPoint = 0;

  // The record as the movie's reader found it (its envelope bytes are read here).
  static CZL_ZSoundInfo FromRecord(const Kzf::SoundInfo& record);
};

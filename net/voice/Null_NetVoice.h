#pragma once
// The voice layer without a voice device: captures and plays nothing and never reports a device, so
// no talker is registered and no voice or talking state is sent; members still get their entries and
// the mute states still go out when players join.
#include <vector>

#include "net/voice/CNetVoiceBase.h"

namespace NET {

class Null_NetVoice : public CNetVoiceBase {
 public:
  Null_NetVoice();
  ~Null_NetVoice() override;

  void PlatformStart() override {}
  void PlatformStop() override {}
  bool HasCapturedData(const LocalTalker&) override { return false; }
  uint32_t ReadCapturedData(LocalTalker&, uint8_t*, uint32_t) override { return 0; }
  bool IsLocalTalking(const LocalTalker&) override { return false; }
  bool IsPlaybackAvailable() override { return false; }
  uint32_t Play(PeerEntry&, const uint8_t*, uint32_t) override { return 0; }
  void RegisterTalker(LocalTalker&) override {}
  void OnPeerMuteChanged(LocalTalker&, TalkerSlot&) override {}
  bool AllowsAudible(const INetSessionPlayer&) override { return false; }

 private:
  std::vector<uint8_t> m_buffer;
};

}  // namespace NET

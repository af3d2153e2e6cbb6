#include "net/voice/Null_NetVoice.h"

namespace NET {

// The decoding buffer of a device implementation; unused without a device.
Null_NetVoice::Null_NetVoice() : m_buffer(kCaptureBytes) {}

Null_NetVoice::~Null_NetVoice() = default;

}  // namespace NET

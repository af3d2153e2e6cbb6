/*
 * Turns a raw sound-info record into a structure that owns its data, copying the envelope out of
 * the reader's bytes.
 */
#include "movieplayer/sound/ZL_ZSoundInfo.h"

#include "movieplayer/format/KzfFormat.h"

namespace {
// Assembles the bytes lowest first, whatever the host's byte order: 01 02 00 00 gives 513.
KIV::uint32 Le32(const KIV::uint8* p) {
  return static_cast<KIV::uint32>(p[0]) | static_cast<KIV::uint32>(p[1]) << 8 | static_cast<KIV::uint32>(p[2]) << 16 |
         static_cast<KIV::uint32>(p[3]) << 24;
}
KIV::uint16 Le16(const KIV::uint8* p) { return static_cast<KIV::uint16>(p[0] | p[1] << 8); }
}  // namespace

// A value is copied only when its flag bit is set: flags 0x05 bring an in point and a loop count,
// and the rest keep their defaults.
CZL_ZSoundInfo CZL_ZSoundInfo::FromRecord(const Kzf::SoundInfo& record) {
  CZL_ZSoundInfo info;
  info.hasInPoint = (record.flags & 0x01) != 0;
  info.hasOutPoint = (record.flags & 0x02) != 0;
  info.hasLoops = (record.flags & 0x04) != 0;
  info.hasEnvelope = (record.flags & 0x08) != 0;
  info.noMultiple = (record.flags & 0x10) != 0;
  info.stop = (record.flags & 0x20) != 0;
  if (info.hasInPoint) info.inPoint = record.inPoint;
  if (info.hasOutPoint) info.outPoint = record.outPoint;
  if (info.hasLoops) info.loopCount = record.loopCount;
  if (info.hasEnvelope && record.envelope != nullptr) {
    info.envelope.resize(record.envelopeCount);
    for (int i = 0; i < record.envelopeCount; ++i) {
      // Each point takes 8 bytes, position then left and right, so point 2 starts at byte 16.
      const KIV::uint8* p = record.envelope + i * 8;
      info.envelope[static_cast<size_t>(i)] = SEnvelopePoint{Le32(p), Le16(p + 4), Le16(p + 6)};
    }
  }
  return info;
}

#pragma once
// Replay::AnimKitReplay: the riders' animation in the replay. Every frame stores the local node
// transforms of up to 29 rider actor instances and, unless "TransformationOnly", the per-instance data
// of every object of each instance's blend setup; playback restores one frame or blends two.
//
// A unique-data record names its blend-setup object by the object's index in the setup's object list
// plus 1 (0 ends the list), so a replay reads back in any process for the same animation file.
#include <array>
#include <vector>

#include "kiv/core/Types.h"
#include "replay/Recordable.h"

namespace AnimKit {
class ActorInstance;
}
namespace NET {
class BitStream;
}

namespace Replay {

class AnimKitReplay : public RawDataReplay {
 public:
  static constexpr int kMaxRecordedRiders = 29;
  static constexpr float kPositionRange = 5.0f;
  static constexpr float kRotationRange = 2.0f;
  static constexpr KIV::uint32 kQuantBits = 16;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  // Under the animation lock; without the kit a single 0 bit.
  void WriteRaw(NET::BitStream& stream) override;
  void ReadRaw(NET::BitStream& stream, bool sequential) override;
  void InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool forward) override;
  // The frame between a and b at t; frames of unequal instance counts are read one after the other
  // (b's values win).
  void ReadInterpolated(NET::BitStream& a, NET::BitStream& b, float t);

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool TransformationOnly = true;
  bool BlendTreeOnly = false;  // kept, not used

 private:
  void WriteInstance(NET::BitStream& stream, AnimKit::ActorInstance& instance);
  void WriteUniqueData(NET::BitStream& stream, AnimKit::ActorInstance& instance);
  void ReadInstance(NET::BitStream& stream);
  // An instance's record after its present bit.
  void ReadPresentInstance(NET::BitStream& stream);
  // A record's nodes: read, and applied to the instance (null: dropped).
  void ReadNodes(NET::BitStream& stream, AnimKit::ActorInstance* instance, KIV::uint32 nodes);
  void ReadUniqueData(NET::BitStream& stream, AnimKit::ActorInstance* instance);
  // The instance of the id, its blend setup evaluated once when unique data follows.
  AnimKit::ActorInstance* PrepareInstance(KIV::uint32 id);
  // Every 60th frame read back tells the log how many riders it posed.
  void NoteFrameRead(const char* how);

  // A frame's records decoded once, kept with the bytes they came from: playback blends the same two
  // samples over the frames between them, and decoding both again on each of those frames was most
  // of the blend's time.
  struct DecodedFrame {
    struct Record {
      bool present = false;
      KIV::uint32 id = 0;
      KIV::uint32 nodes = 0;
      KIV::uint32 first = 0;  // its nodes' first value in `values`
    };
    std::vector<KIV::uint8> bytes;  // the frame as stored
    bool valid = false;
    bool has = false;  // the frame's first bit: the kit was there
    std::vector<Record> records;
    std::vector<float> values;  // 7 a node: position, then rotation
    KIV::uint32 end = 0;  // the stream's position after the last record
    KIV::uint64 used = 0;
  };
  // The decoded frame of a whole, sound frame at the stream's start (never the slot of `keep`); null
  // for anything else, which is read from the stream itself.
  const DecodedFrame* Decoded(const NET::BitStream& stream, const DecodedFrame* keep);
  // The blend of two decoded frames, as the streams' reading gives it; false, with nothing applied,
  // for the frames it leaves to the streams.
  bool BlendDecoded(const DecodedFrame& a, const DecodedFrame& b, float t);

  std::array<DecodedFrame, 3> m_decoded;
  KIV::uint64 m_uDecodeClock = 0;
  std::vector<KIV::uint8> m_buffer;
  int m_iPosed = 0;  // riders found for the records of the frame being read
  KIV::uint32 m_uFramesRead = 0;
  bool m_bWriteLogged = false;
};

}  // namespace Replay

#pragma once
// Replay::AnimKitReplay: the riders' animation in the replay. Every frame stores the local node
// transforms of up to 29 rider actor instances and, unless "TransformationOnly", the per-instance data
// of every object of each instance's blend setup; playback restores one frame or blends two.
//
// A unique-data record names its blend-setup object by the object's index in the setup's object list
// plus 1 (0 ends the list), so a replay reads back in any process for the same animation file.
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
  // A record's nodes: read, and applied to the instance (null: dropped).
  void ReadNodes(NET::BitStream& stream, AnimKit::ActorInstance* instance, KIV::uint32 nodes);
  void ReadUniqueData(NET::BitStream& stream, AnimKit::ActorInstance* instance);
  // The instance of the id, its blend setup evaluated once when unique data follows.
  AnimKit::ActorInstance* PrepareInstance(KIV::uint32 id);
  // Every 60th frame read back tells the log how many riders it posed.
  void NoteFrameRead(const char* how);

  std::vector<KIV::uint8> m_buffer;
  int m_iPosed = 0;  // riders found for the records of the frame being read
  KIV::uint32 m_uFramesRead = 0;
  bool m_bWriteLogged = false;
};

}  // namespace Replay

#pragma once
// The checkpoints of a track: per layout the segments that are ridden, each an ordered list of
// checkpoints with the lateral offsets of their gate graphics. Published as "Race.Checkpoints" while
// it lives; its class carries the action "RePosition Checkpoints".
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"

class CZL_XmlElement;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class Checkpoints {
 public:
  struct Checkpoint {
    float Distance = 0.0f;
    float GfxDeltaRight = 0.0f;
    float GfxDeltaLeft = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct Segment {
    KIV::CGrowableArray<Checkpoint> Checkpoints;
    static KIV::Metadata::Class* GetMetadata();
  };
  // "Segment1" is ridden in order, then "Segment2" (optional) in reverse.
  struct TrackEntry {
    CObjectId Segment1;
    CObjectId Segment2;
    static KIV::Metadata::Class* GetMetadata();
  };

  // Gates from this index on are never placed.
  static constexpr int kPlacedGates = 10;

  Checkpoints();
  ~Checkpoints();
  Checkpoints(const Checkpoints&) = delete;
  Checkpoints& operator=(const Checkpoints&) = delete;

  // Reads the checkpoints file's root element: "Track" and "Segment" children, names in any case.
  void Load(CZL_XmlElement* root);
  // Appends the layout's gate offsets (right, then left); false without the layout or its first
  // segment (the lists are then unchanged).
  bool GetGfxDeltas(const CObjectId& layout, KIV::CGrowableArray<float>& right, KIV::CGrowableArray<float>& left) const;
  // The checkpoint distances of the track for a lap of length L: "Segment1"'s in order, then L minus
  // "Segment2"'s from its last to its first, leaving out a distance that is not finite. False without
  // the track or its first segment.
  bool GetDistances(const CObjectId& track, float length, KIV::CGrowableArray<float>& out) const;
  // Places the two objects of every gate of the current race's checkpoints; nothing without gates.
  void RePositionGates();
  // Moves gate c's two objects out of sight.
  void HideGate(int gate);

  // The loading system's resource set of gate objects (null until the gate graphics are loaded).
  void SetGateSet(void* gates) { m_pGateSet = gates; }
  void* GetGateSet() const { return m_pGateSet; }
  const KIV::CGrowableArray<float>& GetLeftDeltas() const { return m_LeftDeltas; }
  const KIV::CGrowableArray<float>& GetRightDeltas() const { return m_RightDeltas; }

  static KIV::Metadata::Class* GetMetadata();

  KIV::MapArray<CObjectId, TrackEntry, CObjectIdLess> TrackEntries;
  KIV::MapArray<CObjectId, Segment, CObjectIdLess> Segments;

 private:
  KIV::CGrowableArray<float> m_LeftDeltas;
  KIV::CGrowableArray<float> m_RightDeltas;
  void* m_pGateSet = nullptr;
};

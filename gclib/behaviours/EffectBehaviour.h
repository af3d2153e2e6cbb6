#pragma once
// GCLib::EffectBehaviour: the tyre tracks of a vehicle. Every wheel (at most four) keeps a rolling
// track and a sliding mark; each frame the behaviour decides from the wheel's contact and slip whether
// either goes on, ends or starts, and hands the new segment to the trail effect of the surface under
// the wheel. The trail effects (the effect table) belong to whoever binds them: the race's skid
// module binds every vehicle's skid sets when the vehicle joins.
//
// GCLib::TrailEffect: one entry of the effect table, drawn on one surface. Caps start and end a
// ribbon (drawn transparent, so a ribbon that ends and starts again leaves no band between).
#include "gclib/behaviours/WheelsBehaviour.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Hash.h"
#include "kiv/core/Types.h"

namespace GCLib {

struct VehicleWheelInput;

// The two edge points of a ribbon segment and the direction the ribbon runs in.
struct TrailEdges {
  float m_Centre[3] = {0, 0, 0};
  float m_Left[3] = {0, 0, 0};
  float m_Right[3] = {0, 0, 0};
  float m_Direction[3] = {0, 0, 1};
};

class TrailEffect {
 public:
  virtual ~TrailEffect() = default;

  // Start or end point of a ribbon of the wheel.
  virtual void EmitCap(int wheel, const TrailEdges& edges, float distance, float time) = 0;
  // A continuing point: weight 0..1 (how far the ribbon came since its last point, over 0.2 m), the
  // running distance along the ribbon.
  virtual void AddSegment(int wheel, const TrailEdges& edges, float weight, float distance, float time) = 0;
  // The wheel's ribbon on this surface has ended.
  virtual void EndWheel(int wheel) = 0;
  // A paused or rewound frame: what was laid after the time goes.
  virtual void Refresh(float time) = 0;
  // Every ribbon ends and the marks are cleared.
  virtual void Reset() = 0;

  bool m_bSlide = false;  // the effect draws sliding marks
  float m_fWidthFactor = 1.0f;
  float m_fLengthFactor = 1.0f;
  KIV::uint64 m_uiSurfaceId = KIV::kEmptyNameHash64;
};

using TrailEffectTable = KIV::CGrowableArray<TrailEffect*>;

// The edges of the segment a wheel lays now: the centre 35% of the way from the ground contact towards
// the wheel's position in x and z, the contact's height + 0.01; the edges at plus and minus the wheel's
// mark width times the factor along the wheel's sideways axis (forward x up).
void WheelContactEdges(const VehicleWheelInput& wheel, TrailEdges& edges, float widthFactor);

class EffectBehaviour : public WheelsBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x096B07C9u;
  static constexpr int kMaxWheels = 4;
  static constexpr float kSegmentLength = 0.2f;
  static constexpr float kDirectionDot = 0.8f;
  static constexpr float kDistanceWrap = 600.0f;
  static constexpr float kDistanceStep = 500.0f;
  static constexpr float kGroundPenetration = 0.001f;

  struct Ribbon {
    KIV::int32 m_iActive = 0;
    KIV::uint64 m_uiSurface = KIV::kEmptyNameHash64;
    float m_Centre[3] = {0, 0, 0};
    float m_Left[3] = {0, 0, 0};
    float m_Right[3] = {0, 0, 0};
    float m_Direction[3] = {0, 0, 0};
    float m_fDistance = 0.0f;
    float m_fExpiry = 0.0f;  // sliding mark only
  };
  struct WheelBlock {
    Ribbon m_Roll;
    Ribbon m_Slide;
  };

  KIV::uint32 GetClassId() const override { return kClassId; }
  void Reset() override;
  void ClearGameObject() override;
  void Update(BehaviourInput* input) override;

  // The effect table (not owned; null unbinds). stripCount: the strips per set, one per wheel; up to
  // four, each gets a fresh wheel block; with more the blocks stay as they were.
  void BindEffects(const TrailEffectTable* table, int stripCount);
  const TrailEffectTable* GetEffects() const { return m_pEffects; }
  TrailEffect* FindEffect(KIV::uint64 surface) const;

  const WheelBlock& GetBlock(int wheel) const { return m_Blocks[wheel]; }
  WheelBlock& GetBlock(int wheel) { return m_Blocks[wheel]; }

  // The slip a sliding surface needs before it shows a mark at that speed: 0.7 standing, 0.3 from 30.
  static float SlipThreshold(float speed);

  // What the tracks did so far, for the race's log: rolling tracks ended by a wheel leaving the
  // ground and by a wheel landing further than the bike travels in a frame (both are jumps), sliding
  // marks started, and the most slip seen on a sliding surface against the slip it needed then.
  struct TrackStats {
    int m_iEndedInAir = 0;
    int m_iEndedByLanding = 0;
    int m_iSlidesStarted = 0;
    float m_fMostSlip = 0.0f;
    float m_fSlipNeeded = 0.0f;
    bool m_bSlipSeen = false;  // a wheel was on a sliding surface
    // Keeps the slip that came nearest to (or furthest past) what it needed.
    void SeeSlip(float slip, float needed) {
      if (m_bSlipSeen && slip - needed <= m_fMostSlip - m_fSlipNeeded) return;
      m_bSlipSeen = true;
      m_fMostSlip = slip;
      m_fSlipNeeded = needed;
    }
  };
  const TrackStats& GetStats() const { return m_Stats; }

 private:
  // One ribbon for one frame; holds: the wheel's ribbon continues, ends or starts per the state.
  void StepRibbon(Ribbon& ribbon, int wheel, bool holds, bool sliding, KIV::uint64 surface, TrailEffect* effect,
                  const TrailEdges& edges, float gap, float dt, float time);

  const TrailEffectTable* m_pEffects = nullptr;
  WheelBlock m_Blocks[kMaxWheels];
  TrackStats m_Stats;
};

}  // namespace GCLib

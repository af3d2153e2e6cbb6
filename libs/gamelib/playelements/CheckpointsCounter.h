#pragma once
// CheckpointsCounter: the per-vehicle counter of a checkpoint challenge. It keeps the checkpoint the
// rider must reach next, counts every checkpoint passed forwards and announces each pass on
// "Race/Checkpoint/<challenge>/<vehicle>" with the next gate's transform and posts.
// AnimPlayElement ("Anim"): tells the rider animation when the finish-line animation may play: for
// a while after the vehicle finished the race distance, while it is still near the line.
#include "gamelib/play/PlayElement.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"

class CheckpointChallengeElement;
class CZL_SplineInfo;

class CheckpointsCounter : public PlayElement {
 public:
  class Params : public PlayElementParams<Params, CheckpointsCounter> {
   public:
    Params() { Id = CObjectId("CheckpointsCounter"); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::TString<char> CheckpointChallengeElementName;
  };

  // The record of every pass: the checkpoint just passed and the new target's gate.
  class CheckPointEventParams {
   public:
    static KIV::Metadata::Class* GetMetadata();

    KIV::int32 m_iCheckpointId = -1;
    KIV::GMatrix Transformation;
    KIV::GVector3 LeftPos;
    KIV::GVector3 RightPos;
  };

  CheckpointsCounter() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~CheckpointsCounter() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  // The checkpoint index nearest ahead of a rider at distance d from the spline's end; past the last
  // checkpoint the first one's; -1 when there is none.
  int FindNext(float d) const;
  const CheckpointChallengeElement* GetChallengeElement() const { return m_pChallenge; }
  const KIV::GVector3& GetLeftPos() const { return m_vLeftPos; }
  const KIV::GVector3& GetRightPos() const { return m_vRightPos; }
  bool IsMatrixReady() const { return m_bMatrixReady; }
  const char* GetEventPath() const { return m_EventPath.c_str(); }

  // The gate at a checkpoint sample: a frame at its point looking across the track, world up.
  static void GateTransform(const CZL_SplineInfo& sample, KIV::GMatrix& out);

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 Counter = 0;
  KIV::int32 CurrentTargetChkId = -1;
  KIV::GMatrix NextCheckpointMatrix;

 private:
  void SetTarget(int index);
  void Pass(int next);

  KIV::GVector3 m_vLeftPos;
  KIV::GVector3 m_vRightPos;
  bool m_bMatrixReady = false;
  const CheckpointChallengeElement* m_pChallenge = nullptr;
  EventRegistry::EventNode* m_pEvent = nullptr;
  KIV::TString<char> m_EventPath;
};

class AnimPlayElement : public PlayElement {
 public:
  class Params : public PlayElementParams<Params, AnimPlayElement> {
   public:
    Params() { Id = CObjectId("Anim"); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float LineCrossMaxTime = 0.0f;
    float LineCrossMaxDistance = 0.0f;
  };

  AnimPlayElement() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float LineCrossTime = 0.0f;
  bool HasCrossedFinishLine = false;
};

#pragma once
// One playing copy of a motion on one actor instance: the play clock with clip range and loops, the
// weight and its blend, the motion links (which submotion drives which node), per-node weights, its
// own event handlers and optional children mixed into one pose.
#include <cstdint>

#include "animation/actor/Transform.h"
#include "animation/mcore/Array.h"
#include "animation/motion/PlayBackInfo.h"

namespace AnimKit {

class ActorInstance;
class EventBuffer;
class Motion;
class MotionInstance;
class Pose;
struct EventInfo;

// Notifications about one motion instance; owned by it. The event manager calls these before its
// own handlers.
class MotionInstanceEventHandler {
 public:
  virtual ~MotionInstanceEventHandler() = default;
  virtual void OnEvent(const EventInfo&) {}
  virtual void OnStartMotionInstance(PlayBackInfo*) {}
  virtual void OnDeleteMotionInstance() {}
  virtual void OnStop() {}
  virtual void OnLooped() {}
  virtual void OnMaxLoopsReached() {}
  virtual void OnMaxPlayTimeReached() {}
  virtual void OnFrozenAtEnd() {}
  virtual void OnPauseChanged() {}
  virtual void OnActiveChanged() {}
  virtual void OnStartBlending() {}
  virtual void OnStopBlending() {}
  virtual void OnQueueMotionInstance(PlayBackInfo*) {}

  MotionInstance* GetMotionInstance() const { return m_motionInstance; }
  void SetMotionInstance(MotionInstance* instance) { m_motionInstance = instance; }

 private:
  MotionInstance* m_motionInstance = nullptr;
};

// Children of a motion instance, mixed by their weights into one pose.
class SubMotionInstanceList {
 public:
  explicit SubMotionInstanceList(MotionInstance* owner) : m_instances(1), m_owner(owner) {}
  ~SubMotionInstanceList() { Clear(); }
  SubMotionInstanceList(const SubMotionInstanceList&) = delete;
  SubMotionInstanceList& operator=(const SubMotionInstanceList&) = delete;

  // A child for the owner's actor instance, filled from info (the defaults when null), linked.
  MotionInstance* AddMotion(Motion* motion, const PlayBackInfo* info, int32_t startNodeIndex);
  void Update(float timeDelta);
  void BlendPoses(const Pose& inPose, Pose& outPose);
  void RemoveMotion(const Motion* motion);
  void RemoveByIndex(uint32_t index);
  void Clear();
  uint32_t GetNumMotionInstances() const { return m_instances.GetLength(); }
  MotionInstance* GetMotionInstance(uint32_t i) const { return m_instances[i]; }

 private:
  MCore::Array<MotionInstance*> m_instances;
  MotionInstance* m_owner;
};

// What one time step would give, without changing the instance.
struct MotionTimeStep {
  float time = 0.0f;
  float lastTimeDelta = 0.0f;
  float totalPlayTime = 0.0f;
  float timeRemaining = 0.0f;
  uint32_t loops = 0;
  bool hasLooped = false;
  bool frozen = false;
};

class MotionInstance {
 public:
  MCORE_MEMORYOBJECTCATEGORY(300)

  enum : uint16_t {
    FLAG_PAUSED = 0x0001,
    FLAG_STOPPING = 0x0002,
    FLAG_BLENDING = 0x0004,
    FLAG_MIX = 0x0008,
    FLAG_IGNORELOOPINEXTRACTION = 0x0010,
    FLAG_CANOVERWRITE = 0x0020,
    FLAG_DELETEONZEROWEIGHT = 0x0040,
    FLAG_RETARGET = 0x0080,
    FLAG_FREEZEATLASTFRAME = 0x0100,
    FLAG_EVENTSENABLED = 0x0200,
    FLAG_ACTIVE = 0x0400,
    FLAG_EXTRACTIONPENDING = 0x0800,
    FLAG_FROZENATEND = 0x1000,
    FLAG_BLENDOUTBEFOREENDED = 0x2000,
    FLAG_MIRRORMOTION = 0x4000,
  };
  static constexpr uint32_t kLoopForever = 0xFFFFFFFFu;

  MotionInstance(Motion* motion, ActorInstance* actorInstance, int32_t startNodeIndex);
  ~MotionInstance();
  MotionInstance(const MotionInstance&) = delete;
  MotionInstance& operator=(const MotionInstance&) = delete;

  void InitFromPlayBackInfo(const PlayBackInfo& info, bool resetTime);
  void Update(float timeDelta);
  void UpdateTime(float timeDelta);
  MotionTimeStep CalcTimeStep(float timeDelta);
  void UpdateByTimeValues(float oldTime, float newTime, EventBuffer* eventBuffer);
  void ProcessEvents(float fromTime, float toTime);
  void ExtractEvents(float fromTime, float toTime, EventBuffer& eventBuffer);
  void SetWeight(float targetWeight, float blendTime);
  void Stop(float blendOutTime);
  void Stop() { Stop(m_blendOutTime); }
  void Rewind();
  void SetCurrentTime(float time, bool resetPrevious);
  bool HasEnded() const;
  void Pause() { SetPause(true); }
  void UnPause() { SetPause(false); }
  void SetPause(bool paused);
  void SetIsActive(bool active);
  // Outside the links nothing is stored.
  void SetNodeWeight(uint32_t nodeIndex, float weight);

  void AddEventHandler(MotionInstanceEventHandler* handler);
  int32_t FindEventHandlerIndex(const MotionInstanceEventHandler* handler) const;
  void RemoveEventHandler(uint32_t index, bool deleteIt);
  bool RemoveEventHandler(MotionInstanceEventHandler* handler, bool deleteIt);
  void RemoveAllEventHandlers(bool deleteThem);
  uint32_t GetNumEventHandlers() const { return m_eventHandlers.GetLength(); }
  MotionInstanceEventHandler* GetEventHandler(uint32_t i) const { return m_eventHandlers[i]; }

  // The trajectory delta of the last update; false when there is none.
  bool ExtractMotion(Transform& outDelta);
  void CalcRelativeTransform(uint32_t node, float timeA, float timeB, Transform& out) const;
  void CalcRelativeTransformOfNodes(uint32_t nodeA, uint32_t nodeB, Transform& out) const;
  void CalcNodeChainTransform(const MCore::Array<uint32_t>& parentChain, float time, Transform& out) const;

  // State.
  Motion* GetMotion() const { return m_motion; }
  ActorInstance* GetActorInstance() const { return m_actorInstance; }
  uint32_t GetID() const { return m_id; }
  uint16_t GetFlags() const { return m_flags; }
  bool HasFlag(uint16_t flag) const { return (m_flags & flag) != 0; }
  void SetFlag(uint16_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  bool IsPaused() const { return HasFlag(FLAG_PAUSED); }
  bool IsStopping() const { return HasFlag(FLAG_STOPPING); }
  bool IsBlending() const { return HasFlag(FLAG_BLENDING); }
  bool IsActive() const { return HasFlag(FLAG_ACTIVE); }
  bool IsMixing() const { return HasFlag(FLAG_MIX); }
  bool IsFrozenAtEnd() const { return HasFlag(FLAG_FROZENATEND); }
  bool IsMirrored() const { return HasFlag(FLAG_MIRRORMOTION); }
  bool GetRetargetingEnabled() const { return HasFlag(FLAG_RETARGET); }
  float GetCurrentTime() const { return m_currentTime; }
  float GetPreviousTime() const { return m_previousTime; }
  float GetClipStartTime() const { return m_clipStartTime; }
  float GetClipEndTime() const { return m_clipEndTime; }
  void SetClipTimes(float start, float end) { m_clipStartTime = start; m_clipEndTime = end; }
  float GetLastTimeDelta() const { return m_lastTimeDelta; }
  float GetBlendInTime() const { return m_blendInTime; }
  float GetBlendOutTime() const { return m_blendOutTime; }
  void SetBlendOutTime(float t) { m_blendOutTime = t; }
  float GetPlaySpeed() const { return m_playSpeed; }
  void SetPlaySpeed(float speed) { m_playSpeed = speed; }
  float GetWeight() const { return m_weight; }
  float GetTargetWeight() const { return m_targetWeight; }
  float GetWeightDelta() const { return m_weightDelta; }
  float GetTotalPlayTime() const { return m_totalPlayTime; }
  float GetMaxPlayTime() const { return m_maxPlayTime; }
  void SetMaxPlayTime(float t) { m_maxPlayTime = t; }
  float GetEventWeightThreshold() const { return m_eventWeightThreshold; }
  float GetTimeRemaining() const { return m_timeRemaining; }
  float GetFreezeAtTime() const { return m_freezeAtTime; }
  void SetFreezeAtTime(float t) { m_freezeAtTime = t; }
  const MCore::Vector3& GetMirrorPlaneNormal() const { return m_mirrorPlaneNormal; }
  uint32_t GetNumLoops() const { return m_loops; }
  uint32_t GetMaxLoops() const { return m_maxLoops; }
  void SetMaxLoops(uint32_t n) { m_maxLoops = n; }
  uint32_t GetPreviousLoops() const { return m_previousLoops; }
  bool HasLooped() const { return m_loops != m_previousLoops; }
  uint32_t GetPriorityLevel() const { return m_priorityLevel; }
  void SetPriorityLevel(uint32_t level) { m_priorityLevel = level; }
  int32_t GetStartNodeIndex() const { return m_startNodeIndex; }
  int32_t GetBlendMode() const { return m_blendMode; }
  int32_t GetPlayMode() const { return m_playMode; }
  void SetPlayMode(int32_t mode) { m_playMode = mode; }
  // Restores a saved state (a blend setup record's saved form).
  void SetLoopState(uint32_t loops, uint32_t previousLoops) {
    m_loops = loops;
    m_previousLoops = previousLoops;
  }
  void SetWeightState(float weight, float targetWeight, float weightDelta) {
    m_weight = weight;
    m_targetWeight = targetWeight;
    m_weightDelta = weightDelta;
  }
  void SetFlags(uint16_t flags) { m_flags = flags; }
  uint32_t GetCacheHits() const { return m_cacheHits; }
  uint32_t GetCacheMisses() const { return m_cacheMisses; }
  void SetCacheStatistics(uint32_t hits, uint32_t misses) { m_cacheHits = hits; m_cacheMisses = misses; }

  // Per node: the submotion index that animates it, or -1.
  const MCore::Array<int16_t>& GetMotionLinks() const { return m_motionLinks; }
  // The links to write; the list of linked enabled nodes is made again at its next use.
  MCore::Array<int16_t>& EditMotionLinks() {
    m_linkedNodesStale = true;
    return m_motionLinks;
  }
  // The actor instance's enabled nodes that have a link (>= 0), in their enabled order. Kept
  // between updates and made again once the links or the enabled nodes have changed.
  const MCore::Array<uint16_t>& GetLinkedEnabledNodes();
  int32_t* GetCachedKeyIndices() { return m_cachedKeyIndices.GetPtr(); }
  // Per node: the position key the last sample found (-1 for none yet), where the next one looks first.
  int32_t* GetCachedPositionKeys() { return m_cachedPositionKeys.GetPtr(); }
  // Per node 0..255 for 0..1; empty means every node at 1.
  const MCore::Array<uint8_t>& GetNodeWeights() const { return m_nodeWeights; }
  SubMotionInstanceList& GetSubMotions() { return m_subMotions; }
  const SubMotionInstanceList& GetSubMotions() const { return m_subMotions; }

 private:
  void BlendWeight(float step);
  // The shared time rule of a play step; fires nothing when 'fire' is false.
  MotionTimeStep StepTime(float timeDelta, bool fire);
  template <typename Pass>
  void EventWindows(float from, float to, Pass pass);

  MCore::Array<int16_t> m_motionLinks;
  MCore::Array<uint16_t> m_linkedNodes;
  MCore::Array<int32_t> m_cachedKeyIndices;
  MCore::Array<int32_t> m_cachedPositionKeys;
  float m_currentTime = 0.0f;
  float m_clipStartTime = 0.0f;
  float m_clipEndTime = 0.0f;
  float m_lastTimeDelta = 0.0f;
  float m_blendInTime = 0.0f;
  float m_blendOutTime = 0.3f;
  float m_playSpeed = 1.0f;
  float m_targetWeight = 1.0f;
  float m_weight = 0.0f;
  float m_weightDelta = 0.0f;
  float m_previousTime = 0.0f;
  float m_totalPlayTime = 0.0f;
  float m_maxPlayTime = 0.0f;
  float m_eventWeightThreshold = 0.0f;
  float m_timeRemaining = 0.0f;
  float m_freezeAtTime = -1.0f;
  MCore::Array<MotionInstanceEventHandler*> m_eventHandlers;
  MCore::Array<uint8_t> m_nodeWeights;
  MCore::Vector3 m_mirrorPlaneNormal{1.0f, 0.0f, 0.0f};
  uint32_t m_cacheHits = 0;
  uint32_t m_cacheMisses = 0;
  uint32_t m_linkedNodesStamp = 0;
  bool m_linkedNodesStale = true;
  uint32_t m_loops = 0;
  uint32_t m_maxLoops = kLoopForever;
  uint32_t m_previousLoops = 0;
  uint32_t m_priorityLevel = 0;
  int32_t m_startNodeIndex;
  uint32_t m_id = 0;
  Motion* m_motion;
  ActorInstance* m_actorInstance;
  int32_t m_blendMode = 0;
  uint16_t m_flags = 0x2E60;
  int32_t m_playMode = 0;
  SubMotionInstanceList m_subMotions;
};

}  // namespace AnimKit

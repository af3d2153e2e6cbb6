#pragma once
// The base of the kit's motions: name, file name, event table, attributes, timing and error
// figures. A motion registers itself at the motion manager for its life.
#include <cfloat>
#include <cstdint>

#include "animation/mcore/AttributeSet.h"
#include "animation/mcore/String.h"
#include "animation/motion/MotionEventTrack.h"

namespace AnimKit {

class Actor;
class MotionInstance;
class Pose;
struct Transform;

// Submotions by level-of-detail class at one distance.
struct MotionLODStatistics {
  uint32_t numAnimated = 0;
  uint32_t numResting = 0;
  uint32_t numFullySampled = 0;
  uint32_t numBlended = 0;
  float skippedPercentage = 0.0f;  // of the animated ones
  float restingPercentage = 0.0f;  // of the matched ones
};

class Motion {
 public:
  enum : uint32_t {
    EXTRACT_POSITION_X = 1,
    EXTRACT_POSITION_Y = 2,
    EXTRACT_POSITION_Z = 4,
    EXTRACT_ROTATION_X = 8,
    EXTRACT_ROTATION_Y = 16,
    EXTRACT_ROTATION_Z = 32,
  };

  explicit Motion(const char* name);
  virtual ~Motion();
  Motion(const Motion&) = delete;
  Motion& operator=(const Motion&) = delete;

  // 1 skeletal, 2 progressive morph, 3 wavelet skeletal.
  virtual uint32_t GetType() const = 0;
  virtual const char* GetTypeString() const = 0;
  // Sampling and set-up; the base has no node transforms and does nothing.
  virtual void CalcMaxErrors(Actor* actor, float sampleStep);
  // One node's local transform at a time, without level of detail.
  virtual void CalcNodeTransform(const MotionInstance* instance, Transform& out, Actor* actor, uint32_t node, float time,
                                 bool retarget) const;
  // Which submotion animates which node of the instance's actor.
  virtual void CreateMotionLinks(Actor* actor, MotionInstance* instance);
  virtual void UpdateMaxTime() {}
  virtual bool OverwritesAllLowerLayers() const { return false; }
  virtual bool HasNodeTransforms() const { return false; }
  virtual void MakeLoopable(float fadeTime);
  // The enabled nodes at the instance's current time into outPose.
  virtual void Update(const Pose* inPose, Pose* outPose, MotionInstance* instance);
  virtual void SetBindPosePositionsFromActor(const Actor* actor);
  // The number of submotions matched to nodes.
  virtual uint32_t CalcLODStatistics(Actor* actor, float distance, float factor, bool clampToMaxError,
                                     MotionLODStatistics& stats) const;

  void SetName(const char* name);
  const char* GetName() const;
  int32_t GetNameId() const { return m_nameId; }
  void SetFileName(const char* name) { m_fileName = name; }
  const char* GetFileName() const { return m_fileName.AsChar(); }
  uint32_t GetID() const { return m_id; }
  void SetMaxTime(float seconds) { m_maxTime = seconds; }
  float GetMaxTime() const { return m_maxTime; }
  void SetFPS(float fps) { m_fps = fps; }
  float GetFPS() const { return m_fps; }
  void SetMaxError(float error) { m_maxError = error; }
  float GetMaxError() const { return m_maxError; }
  void SetMaxAcceptableError(float error) { m_maxAcceptableError = error; }
  float GetMaxAcceptableError() const { return m_maxAcceptableError; }
  void SetMotionExtractionFlags(uint32_t flags) { m_extractionFlags = flags; }
  uint32_t GetMotionExtractionFlags() const { return m_extractionFlags; }
  void SetAutoUnregister(bool value) { m_autoUnregister = value; }
  bool GetAutoUnregister() const { return m_autoUnregister; }
  MotionEventTable& GetEventTable() { return m_eventTable; }
  const MotionEventTable& GetEventTable() const { return m_eventTable; }
  MCore::AttributeSet& GetAttributeSet() { return m_attributes; }

 private:
  MCore::String m_fileName;
  MotionEventTable m_eventTable;
  MCore::AttributeSet m_attributes;
  float m_maxTime = 0.0f;
  float m_fps = 30.0f;
  float m_maxError = FLT_MAX;
  float m_maxAcceptableError = FLT_MAX;
  int32_t m_nameId = -1;
  uint32_t m_id = 0;
  uint32_t m_extractionFlags = EXTRACT_POSITION_X | EXTRACT_POSITION_Z | EXTRACT_ROTATION_Y;
  bool m_autoUnregister = true;
};

}  // namespace AnimKit

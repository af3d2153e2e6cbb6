#pragma once
// The source of animated poses in a blend tree: plays one motion of the instance's motion set
// through a motion instance of its own per blend setup instance, and outputs the sampled pose and
// the motion instance.
#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/mcore/String.h"
#include "animation/motion/PlayBackInfo.h"

namespace AnimKit {

class ActorInstance;

class MotionNodeUniqueData : public NodeUniqueData {
 public:
  explicit MotionNodeUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  ~MotionNodeUniqueData() override;

  // Stops and deletes the motion instance; the next output makes a new one.
  void Reset() override;

  int32_t motionSetId = -1;
  int32_t syncTrackIndex = -1;
  MotionInstance* motionInstance = nullptr;  // owned
  bool needsReinit = false;

 protected:
  // After the node fields: the motion set id, sync track index and re-init flag, then the motion
  // instance's time, previous time, loops, weights and flags (zeros without one, so the size is
  // always the same; loading applies them only to a live motion instance).
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class BlendTreeMotionNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 2;
  enum : uint32_t { INPUTPORT_PLAYSPEED = 0 };
  enum : uint32_t { OUTPUTPORT_POSE = 0, OUTPUTPORT_MOTION = 1 };
  enum : uint32_t {
    ATTRIB_MOTION = 0,
    ATTRIB_LOOP = 1,
    ATTRIB_RETARGET = 2,
    ATTRIB_REVERSE = 3,
    ATTRIB_EVENTS = 4,
    ATTRIB_MIRROR = 5,
    ATTRIB_EVENTTRACK = 6,
    ATTRIB_PLAYSPEED = 7,
  };

  BlendTreeMotionNode(BlendSetup* blendSetup, const char* name);

  void RegisterAttributes() override;
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeMotionNode"; }
  const char* GetPaletteName() const override { return "Motion"; }
  uint32_t GetPaletteCategory() const override { return 0; }
  uint32_t GetVisualColor() const override { return 0xFF603DE7u; }
  bool CanActAsState() const override { return true; }
  bool GetSupportsDisable() const override { return true; }
  bool HasOutputPose() const override { return true; }
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;

  void InitForInstance(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void OnUpdateAttributes() override;
  void Output(BlendSetupInstance* instance) override;
  void PostUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void PreloadMotions(BlendSetupInstance* instance) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void SetCurrentPlayTime(BlendSetupInstance* instance, float seconds) override;
  void Rewind(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }

  MotionInstance* GetMotionInstance(BlendSetupInstance* instance) const;
  // The connected speed (negative or not finite: 0), else the "Playspeed" attribute.
  float CalcPlaySpeed(BlendSetupInstance* instance) const;
  // Copies the attributes into the node's play-back info.
  void ApplyAttributes(BlendSetupInstance* instance);
  // Null when there is no motion set, no motion ID or no such motion.
  MotionInstance* CreateMotionInstance(ActorInstance* actorInstance, BlendSetupInstance* instance);
  const PlayBackInfo& GetPlayBackInfo() const { return m_playBackInfo; }

 private:
  MotionNodeUniqueData* Data(BlendSetupInstance* instance) const;
  BlendSetupNode* SpeedSource() const;
  bool GetBool(uint32_t index) const;
  const char* GetText(uint32_t index) const;
  void SetText(uint32_t index, const char* text);
  // The index of the cached sync track in the motion's event table (-1 when none).
  int32_t FindSyncTrack(const MotionInstance* motionInstance) const;
  void CopySyncTrack(MotionNodeUniqueData& data) const;

  PlayBackInfo m_playBackInfo;
  Pose m_outputPose;
  MCore::String m_cachedMotionId;
  MCore::String m_cachedSyncTrackName;
  bool m_cachedLoop = true;
  bool m_cachedRetarget = true;
  bool m_cachedReverse = false;
  bool m_cachedEvents = true;
  bool m_cachedMirror = false;
};

}  // namespace AnimKit

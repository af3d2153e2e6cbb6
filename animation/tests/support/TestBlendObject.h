#pragma once
// A blend setup object type for the tests and fuzz targets of object settings.
#include <string>
#include <vector>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupObject.h"

namespace AnimKitSamples {

// Declares loop (Bool), sync, eventMode, blendTime (Float), mask (NodeMask) and a pose link that
// has no text form.
class TestObject : public AnimKit::BlendSetupObject {
 public:
  // The flag is set in the initialiser list because RegisterAttributes, called from the body,
  // already reads it. Values are created last, once the attribute information is there.
  explicit TestObject(bool withPose = false) : m_withPose(withPose) {
    if (!HasAttributeInfo()) {
      CreateAttributeInfo();
      RegisterAttributes();
    }
    CreateAttributeValues();
  }
  // The two variants declare different attributes, so each reports its own type id.
  uint32_t GetType() const override { return m_withPose ? 0x7E57 + 1 : 0x7E57; }
  uint32_t GetBaseType() const override { return BASETYPE_NODE; }
  const char* GetTypeString() const override { return "TestNode"; }
  void RegisterAttributes() override {
    if (m_withPose) {
      RegisterAttribute("Pose", "pose", "", 20)->SetDefaultValue(AnimKit::CreateAttributePose());
    }
    RegisterAttribute("Loop", "loop", "Loops the motion.", 5)->SetDefaultValue(MCore::CreateAttributeBool(false));
    RegisterSyncAttribute();
    RegisterEventFilterAttribute();
    MCore::AttributeSettings* t = RegisterAttribute("Blend Time", "blendTime", "", 0);
    t->SetDefaultValue(MCore::CreateAttributeFloat(0.3f));
    t->SetMinValue(MCore::CreateAttributeFloat(0.0f));
    RegisterAttribute("Mask", "mask", "", 12)->SetDefaultValue(AnimKit::CreateAttributeNodeMask());
  }
  // Logs every name it is asked about, including those it refuses. Only a Bool called
  // "syncMotions" with index -1 is converted: true becomes 1 and false becomes 0. Anything else
  // returns false and leaves the values alone.
  bool ConvertAttribute(int32_t index, const MCore::Attribute* a, const char* name) override {
    converted.push_back(name);
    // The type test guards the cast of the source attribute in the next statement.
    if (index == -1 && std::string(name) == "syncMotions" && a->GetType() == MCore::AttributeBool::TYPE_ID_VALUE) {
      static_cast<MCore::AttributeInt32*>(GetAttribute(1))->SetValue(static_cast<const MCore::AttributeBool*>(a)->GetValue() ? 1 : 0);
      return true;
    }
    return false;
  }
  std::vector<std::string> converted;

 private:
  bool m_withPose;
};

}  // namespace AnimKitSamples

#include <functional>

#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"

namespace AnimKitSamples {

// A node type for tests of the passes: counts its passes, and as a "clip" (a node with an output
// pose) advances its own play time by the frame time and collects one event per frame.
class TestNode : public AnimKit::BlendSetupNode {
 public:
  static constexpr uint32_t kType = 0x7E5700;
  static constexpr uint32_t kClipType = 0x7E5701;

  // Port counts are set before the ports themselves are filled in. Each input uses its index as
  // its port id, so numInputs = 3 yields ids 0, 1 and 2; the single output is a float with id 0.
  TestNode(AnimKit::BlendSetup* setup, const char* name, bool clip = false, uint32_t numInputs = 2)
      : BlendSetupNode(setup, name), m_clip(clip) {
    if (!HasAttributeInfo()) {
      CreateAttributeInfo();
      RegisterAttributes();
    }
    CreateAttributeValues();
    SetNumInputPorts(numInputs);
    for (uint32_t i = 0; i < numInputs; ++i) {
      SetInputPortAsNumber("in", i, i);
    }
    SetNumOutputPorts(1);
    SetOutputPort("out", 0, MCore::AttributeFloat::TYPE_ID_VALUE, 0);
  }
  // The hook runs before any member is destroyed, so it can still read the node's counters.
  ~TestNode() override {
    if (onDestroy) {
      onDestroy(this);
    }
  }
  uint32_t GetType() const override { return m_clip ? kClipType : kType; }
  const char* GetTypeString() const override { return m_clip ? "TestClipNode" : "TestNode"; }
  // Carries over only the clip flag: the new node has no name, the default two inputs, zeroed
  // counters and empty hooks.
  AnimKit::BlendSetupObject* CreateNew(AnimKit::BlendSetup* setup) override { return new TestNode(setup, nullptr, m_clip); }
  bool HasOutputPose() const override { return m_clip; }

  void Update(AnimKit::BlendSetupInstance* instance, float dt) override {
    ++updates;
    // Called ahead of the flag test, so the hook fires on every call, even on one that does no
    // further work.
    if (onUpdate) {
      onUpdate(this);
    }
    if (!m_clip) {
      BlendSetupNode::Update(instance, dt);
      return;
    }
    // A set flag means the clip has already advanced. Two calls with dt = 0.1 before the flag is
    // cleared leave updates at 2 and updateRuns at 1, and time moves by 0.1 x play speed, not
    // twice that.
    if (TestAndSetFlag(instance, FLAG_UPDATE)) {
      return;
    }
    ++updateRuns;
    AnimKit::NodeUniqueData* d = FindUniqueNodeData(instance);
    d->SetDuration(2.0f);
    // The old time must be saved before the next statement overwrites it. The sum passed there is
    // not wrapped at the duration: 1.9 plus 0.2 at speed 1 gives 2.1.
    d->SetPreviousPlayTime(d->GetCurrentPlayTime());
    d->SetCurrentPlayTime(d->GetCurrentPlayTime() + dt * d->GetPlaySpeed());
  }
  void Output(AnimKit::BlendSetupInstance* instance) override {
    ++outputs;
    // Only looks at the flag and does not set it, so the base class call below still finds it as
    // it was. It has to be read before that call to tell a first run from a repeat.
    if (!instance->GetIsObjectFlagEnabled(this, FLAG_OUTPUT)) {
      ++outputRuns;
    }
    BlendSetupNode::Output(instance);
  }
  void PostUpdate(AnimKit::BlendSetupInstance* instance, float dt) override {
    if (!m_clip) {
      if (!instance->GetIsObjectFlagEnabled(this, FLAG_POSTUPDATE)) {
        ++postRuns;
      }
      BlendSetupNode::PostUpdate(instance, dt);
      return;
    }
    if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
      return;
    }
    ++postRuns;
    AnimKit::NodeUniqueData* d = FindUniqueNodeData(instance);
    // Emptying the buffer first keeps it at one event per run instead of letting events pile up
    // over frames.
    d->GetEventBuffer().Clear();
    AnimKit::EventInfo e;
    e.time = d->GetCurrentPlayTime();
    // Using the object index as the event type lets a test tell which clip an event came from.
    e.eventTypeId = static_cast<int32_t>(GetObjectIndex());
    d->GetEventBuffer().AddEvent(e);
    d->GetEventBuffer().SetEmitter(this);
  }
  void UpdateMotionExtractionDelta(AnimKit::BlendSetupInstance* instance) override {
    if (!m_clip) {
      BlendSetupNode::UpdateMotionExtractionDelta(instance);
      return;
    }
    if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
      return;
    }
    AnimKit::Transform t;
    // Each clip moves by its own index along x, so index 3 yields (3, 0, 0) and a blended delta
    // shows which clips contributed.
    t.position = MCore::Vector3(static_cast<float>(GetObjectIndex()), 0.0f, 0.0f);
    FindUniqueNodeData(instance)->SetTrajectoryDelta(t);
  }

  // Plain counts rise on every call, run counts only when the pass's flag was still clear.
  // updateRuns is kept for clips alone and stays 0 on other nodes. Nothing here resets them, so a
  // test compares differences or starts with a new node.
  int updates = 0;
  int updateRuns = 0;
  int outputs = 0;
  int outputRuns = 0;
  int postRuns = 0;
  // Both hooks are optional; an empty one is skipped.
  std::function<void(TestNode*)> onUpdate;
  std::function<void(TestNode*)> onDestroy;

 private:
  bool m_clip;
};

}  // namespace AnimKitSamples

#pragma once
// Animation3DBehaviour: moves and turns widgets placed in 3D along scripted paths. Definitions are
// named trees, from an XML file ("XmlData") or from descriptor keys: a leaf interpolates a position
// and Euler angles (degrees) from a start to an end over its duration; a node with children plays
// them one after the other, looping when asked. A targeted animation binds a definition to a trigger
// (an action or a frame label), a stop trigger and a target widget; the behaviour plays the running
// ones every frame. "UIXmlReload" with a text found in the file's path loads the file again.
#include <map>
#include <memory>
#include <vector>

#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

class CPropertiesRegister;
class CZL_XmlElement;

namespace Widgets {

const ClassID& Animation3DBehaviourClassId();

class Animation3DBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;
  // The longest "NameList" or "SubAnim" text read; longer ones are cut here.
  static constexpr size_t kNameListLength = 255;
  // The longest other value of the definitions file (names, actions, paths, numbers); longer ones
  // are cut here.
  static constexpr size_t kFileValueLength = 127;

  struct AnimDefinition {
    CObjectId name;
    CObjectId actionAtStart;
    bool started = false;
    float duration = 0.0f;
    bool loop = false;
    bool startFromCurrent = false;
    bool relative = false;
    KIV::GVector3 startPos{}, startRot{}, endPos{}, endRot{};
    KIV::GVector3 effStartPos{}, effStartRot{}, effEndPos{}, effEndRot{};
    std::vector<AnimDefinition> children;
    int currentChild = 0;
    AnimDefinition();
    // Every node back at its first child, no start event sent.
    void Reset();
  };

  struct TargetedAnim {
    AnimDefinition definition;
    Text targetName;
    Widget* target = nullptr;
    float time = -1.0f;
    bool active = false;
    CObjectId stopTrigger;
    // Restarts since the last update: start actions that trigger running animations again (their own
    // or each other's) are cut off after a few.
    int restartsThisFrame = 0;
    TargetedAnim();
  };

  Animation3DBehaviour(const char* name, View* ownerView);
  ~Animation3DBehaviour() override;

  static const ClassID& StaticClassId() { return Animation3DBehaviourClassId(); }
  const ClassID& GetClassID() const override { return Animation3DBehaviourClassId(); }
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  bool OnFrameLabel(const char* label) override;
  void Update(float frameTime) override;

  // The animation under that trigger starts (or, running, jumps to its end and starts again); the
  // running ones of that stop trigger stop.
  void Trigger(const CObjectId& id);
  // True while the animation goes on.
  bool Advance(TargetedAnim& anim, float dt);
  // Plays the current pass to its end at once (a looping definition ends with the pass).
  void FastForward(TargetedAnim& anim);
  void Stop(TargetedAnim& anim);
  void Restart(TargetedAnim& anim);
  // Reads the definitions file (false when it does not open or parse); with `replace` the definitions and targeted animations are dropped
  // first, but only once the file has been read. A file that cannot be read changes nothing.
  bool LoadXml(const char* path, bool replace = false);
  void OnXmlReload(const char* text);

  // ---- descriptor keys
  void SetXmlData(const Text& path);
  void Start3DAnimDefinition(const CObjectId& name);
  void SetDuration(float seconds) { m_building.duration = seconds == seconds ? seconds : 0.0f; }
  void SetLoop(bool on) { m_building.loop = on; }
  void SetActionAtStart(const CObjectId& id) { m_building.actionAtStart = id; }
  void SetStartPos(const KIV::GVector3& v) { m_building.startPos = v; }
  void SetStartRot(const KIV::GVector3& v) { m_building.startRot = v; }
  void SetEndPos(const KIV::GVector3& v) { m_building.endPos = v; }
  void SetEndRot(const KIV::GVector3& v) { m_building.endRot = v; }
  void SetStartFromCurrentPos(bool on) { m_building.startFromCurrent = on; }
  void SetUseRelativeTransformation(bool on) { m_building.relative = on; }
  void PushSubAnim(const CObjectId& name);
  void End3DAnimDefinition(const CObjectId& name);
  void AddTargetedAnim(const DataView::StringArray<256>& items);
  static void RegisterProperties(CPropertiesRegister& r);

  const AnimDefinition* FindDefinition(const CObjectId& name) const;
  TargetedAnim* FindTargetedAnim(const CObjectId& trigger) const;
  int GetRunningCount() const { return static_cast<int>(m_running.size()); }
  bool IsRunning(const TargetedAnim* anim) const;
  const Text& GetXmlFile() const { return m_xmlFile; }
  // The triggers of the targeted animations, in key order.
  std::vector<CObjectId> GetTriggers() const;

 private:
  Widget* ResolveTarget(TargetedAnim& anim);
  void StoreTargetedAnim(const CObjectId& trigger, std::unique_ptr<TargetedAnim> anim);
  void ReadAnimInfo(CZL_XmlElement* element);
  void ReadTargetAnim(CZL_XmlElement* element);
  void ClearAll();

  Text m_xmlFile;
  AnimDefinition m_building;
  std::map<CObjectId, AnimDefinition, CObjectIdLess> m_definitions;
  std::map<CObjectId, std::unique_ptr<TargetedAnim>, CObjectIdLess> m_targeted;
  std::vector<TargetedAnim*> m_running;
  std::vector<TargetedAnim*> m_toRemove;
  RegistryMethodHandler<Animation3DBehaviour, const char*> m_reloadHandler;
  // Set while an animation is brought to its end: loops end with their pass.
  bool m_fastForwarding = false;
  // Triggers since the last update: start actions that trigger each other in a cycle end there.
  int m_triggersThisFrame = 0;
  int m_startActionsThisFrame = 0;
};

// The Euler angles (radians) that EulerToMatrix turns back into the rotation part of the matrix,
// in the order EulerToMatrix takes them.
KIV::GVector3 Anim3DEulerOfMatrix(const KIV::GMatrix& rotation);

}  // namespace Widgets

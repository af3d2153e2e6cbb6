#pragma once
// The driver's or rider's hands on the controls: two hand models whose engine animators hold named
// poses (steering, gear changes, handbrake, throttle, brake, clutch) that the behaviour drives by
// hand each frame. What differs between a car and a bike is a strategy.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/KeptBufferController.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/Types.h"

namespace KIV {
class CAnimator;
class CObject3d;
}  // namespace KIV

namespace GCLib {

class BufferController;
class CockpitBehaviourInput;

enum eHandAnimation : int {
  kHandLeft,
  kHandRight,
  kGearWingUpIn,
  kGearWingUpOut,
  kGearWingUpHold,
  kGearWingDownIn,
  kGearWingDownOut,
  kGearWingDownHold,
  kGearStickUpIn,
  kGearStickUpOut,
  kGearStickUpHold,
  kGearStickDownIn,
  kGearStickDownOut,
  kGearStickDownHold,
  kHandbrakeIn,
  kHandbrakeOut,
  kHandbrakeHold,
  kAccelerate,
  kBrake,
  kShift,
  kHandAnimationCount
};

const char* HandAnimationName(int slot);

struct HandSequence {
  enum eState : int { kIdle = 0, kIn = 1, kHold = 2, kOut = 3 };
  int state = kIdle;
  float progress = -1.0f;
  int lastIndex = -1;
  void Restart() {
    state = kIdle;
    progress = -1.0f;
    lastIndex = -1;
  }
};

struct HandAnimationSet {
  enum eSequence : int { kGearUp = 0, kGearDown = 1, kHandbrake = 2 };
  GraphicItem* item = nullptr;
  KIV::CAnimator* animator = nullptr;
  int index[kHandAnimationCount];  // the animator's animation index of each slot, -1 when absent
  HandSequence sequences[3];
  float shiftDuration = 0.0f;
  float shiftLeft = -1.0f;
  float handbrakeDuration = 0.0f;
  int lastSteering = -1;
  int lastPedal = -1;
  HandAnimationSet() {
    for (int& i : index) i = -1;
  }
  // Binds the animator and matches its animations to the slots by name.
  void Bind(GraphicItem* handItem, KIV::CAnimator* handAnimator);
  void SetBlend(int slot, float factor) const;
  float GetBlend(int slot) const;
  float GetTime(int slot) const;
  void ZeroBlends() const;
};

// Moves the animation's time by dt towards its end when the value exceeds the threshold by more than
// 0.001, else towards its start, never past either; answers the position (time - start) / length.
float StepAnimation(const HandAnimationSet& hand, int slot, float dt, float value, float threshold);

class HandsBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kCarClassId = 0x04B4149Cu;
  static constexpr KIV::uint32 kBikeClassId = 0xC5892BCDu;

  class Strategy {
   public:
    virtual ~Strategy() = default;
    virtual bool Bind(HandAnimationSet* left, HandAnimationSet* right);
    virtual void Update(const CockpitBehaviourInput& input) = 0;
    virtual void Reset() { m_iLastGear = kNoGear; }
    virtual bool AcceptsType(KIV::uint32 id) const { return id == 0x5FC05451u; }
    KIV::int32 GetLastGear() const { return m_iLastGear; }
    static constexpr KIV::int32 kNoGear = -0x7FFFFFFF;

   protected:
    HandAnimationSet* m_pLeft = nullptr;
    HandAnimationSet* m_pRight = nullptr;
    KIV::int32 m_iLastGear = kNoGear;
  };

  class BikeStrategy : public Strategy {
   public:
    bool Bind(HandAnimationSet* left, HandAnimationSet* right) override;
    void Update(const CockpitBehaviourInput& input) override;
    bool AcceptsType(KIV::uint32 id) const override { return Strategy::AcceptsType(id) || id == 0x4E8E404Au; }
    // Lever objects are optional; none are bound by the vehicle data.
    void SetLevers(KIV::CObject3d* clutch, KIV::CObject3d* brake, KIV::CObject3d* throttle);
    // The clutch lever's share of its 30 degrees at a clutch position.
    static float ClutchLeverFactor(float clutch);

   private:
    struct Lever {
      KIV::CObject3d* object = nullptr;
      KIV::GMatrix rest = KIV::GMatrix::IDENTITY;
    };
    Lever m_Clutch, m_Brake, m_Throttle;
  };

  class CarStrategy : public Strategy {
   public:
    class GearListener {
     public:
      virtual ~GearListener() = default;
      virtual void OnGearAnimation(int animationIndex, int direction) = 0;
    };
    ~CarStrategy() override { delete m_pListener; }
    bool Bind(HandAnimationSet* left, HandAnimationSet* right) override;
    void Update(const CockpitBehaviourInput& input) override;
    bool AcceptsType(KIV::uint32 id) const override { return Strategy::AcceptsType(id) || id == 0xFA2D1C53u; }
    void SetGearboxMode(KIV::int32 mode) { m_iGearboxMode = mode; }
    KIV::int32 GetGearboxMode() const { return m_iGearboxMode; }
    void SetHandbrakeLever(KIV::CObject3d* lever);
    // Takes the listener.
    void SetGearListener(GearListener* listener) {
      delete m_pListener;
      m_pListener = listener;
    }

   private:
    // Advances a running sequence; answers the animation index, weight and lever value.
    bool Advance(HandAnimationSet& hand, int sequence, float dt, bool held, int& slot, float& weight, float& lever);
    KIV::int32 m_iGearboxMode = 0;
    KIV::CObject3d* m_pHandbrake = nullptr;
    KIV::GMatrix m_HandbrakeRest = KIV::GMatrix::IDENTITY;
    GearListener* m_pListener = nullptr;
    KIV::GMatrix m_SecondRest = KIV::GMatrix::IDENTITY;
  };

  // Takes the strategy.
  HandsBehaviour(KIV::uint32 classId, Strategy* strategy);
  ~HandsBehaviour() override;
  KIV::uint32 GetClassId() const override { return m_uiClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void Update(BehaviourInput* input) override;

  // Motions by the names the race uses for them.
  void StartFirstMotion() { StartSequence(HandAnimationSet::kGearUp); }
  void StartSecondMotion() { StartSequence(HandAnimationSet::kGearDown); }
  void RequestThirdMotion() { StartSequence(HandAnimationSet::kHandbrake); }

  const HandAnimationSet& GetRight() const { return m_Right; }
  const HandAnimationSet& GetLeft() const { return m_Left; }
  Strategy* GetStrategy() const { return m_pStrategy; }

 private:
  void StartSequence(int sequence);
  // Tells the log when the player's right hand takes or lets go of the throttle or the brake, and
  // when his left hand pulls the clutch for a gear change.
  void LogPedals(const CockpitBehaviourInput& input);
  int m_iLoggedPedals = -1;
  HandAnimationSet m_Right;
  HandAnimationSet m_Left;
  Strategy* m_pStrategy;
  KIV::uint32 m_uiClassId;
};

// Turns the two wiper arms ("LEFT" and "RIGHT" of the item "Wipers").
class WiperBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x6C22159Eu;
  ~WiperBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  // The arms are found again once the items have changed, so that a removed one is let go.
  void Update(BehaviourInput* input) override;
  bool HasArm(int side) const { return m_Arms[side].object != nullptr; }

 private:
  void FindArms();

  // Counted while kept, so that a removed arm is not freed under the behaviour.
  ControlledObject m_Arms[2];
  KIV::GMatrix m_Rest[2] = {KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY};
};

}  // namespace GCLib

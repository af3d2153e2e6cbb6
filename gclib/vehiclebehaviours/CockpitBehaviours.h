#pragma once
// The cockpit instruments of a vehicle: plain 3D objects of its graphic component that show engine
// speed, gear and road speed, a rev-light bar and a turning steering column. A digital instrument
// shows a digit by restoring its objects' rest matrices and hides anything else 10000 units below the
// vehicle; each flickers at random in proportion to the input's fault level.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/KeptBufferController.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
class CObject3d;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GCLib {

class BufferController;
class BufferLock;
class GraphicComponentInterface;

// What the cockpit instruments and the hands read each frame.
class CockpitBehaviourInput : public BehaviourInput {
 public:
  static constexpr KIV::uint64 kClassId = 0x4A06EE64E50D7638ull;
  using BehaviourInput::BehaviourInput;
  KIV::uint64 GetClassId() const override { return kClassId; }

  KIV::int32 m_iGear = -1;  // negative: reverse, 0: neutral
  float m_fRoadSpeed = -1.0f;  // m/s
  float m_fSteeringAngle = -1.0f;  // radians
  float m_fMaxSteeringAngle = -1.0f;
  float m_fEngineSpeed = -1.0f;  // rpm
  float m_fClutch = -1.0f;
  float m_fBrake = -1.0f;
  float m_fThrottle = -1.0f;
  bool m_bShiftRequest = false;
  bool m_bHandbrakeRequest = false;
  float m_fFlickerLevel = 0.0f;  // 0 steady .. 1
  float m_fRevLightFraction = 0.0f;
  float m_WiperAngles[2] = {0, 0};
  // Selected by the race settings; the speed read-out shows miles per hour.
  bool m_bMiles = false;
  // What the crew's animations read: a bump of the body this frame and the lateral acceleration.
  bool m_bBumpRequest = false;
  float m_fLateralAcceleration = 0.0f;  // m/s2, positive to the right
};

// The cockpit input of an input, or null for any other class.
CockpitBehaviourInput* AsCockpitInput(BehaviourInput* input);

// One shown or hidden group of objects: the item and the rest matrix of each of its objects.
class GraphicItemHandle {
 public:
  GraphicItemHandle() = default;
  ~GraphicItemHandle() { m_Matrices.Free(); }
  GraphicItemHandle(const GraphicItemHandle& other) : m_pItem(other.m_pItem) {
    for (const KIV::GMatrix& m : other.m_Matrices) m_Matrices.PushBack(m);
  }
  GraphicItemHandle& operator=(const GraphicItemHandle& other) {
    if (this != &other) {
      m_pItem = other.m_pItem;
      m_Matrices.Clear();
      for (const KIV::GMatrix& m : other.m_Matrices) m_Matrices.PushBack(m);
    }
    return *this;
  }

  void Capture(GraphicItem* item);
  void Show() const;
  void Hide() const;
  GraphicItem* GetItem() const { return m_pItem; }
  int GetCount() const { return m_Matrices.Count(); }
  const KIV::GMatrix& GetMatrix(int i) const { return m_Matrices[i]; }

  // The identity rotation 10000 units down.
  static const KIV::GMatrix& HideMatrix();

 private:
  GraphicItem* m_pItem = nullptr;
  KIV::CGrowableArray<KIV::GMatrix> m_Matrices;
};

// The minimal standard generator (ran0 form); draws are in [0, 1).
float Ran0(KIV::int32& seed);

// The random fault of a digital read-out: one flag per flickering object or segment.
struct Flicker {
  KIV::int32 seed = 0;
  KIV::CGrowableArray<KIV::uint8> flags;
  ~Flicker() { flags.Free(); }
  void Resize(int count);
  void Clear();
  void UpdateFlag(int index, float level);
  bool Draw(float below) { return Ran0(seed) < below; }
};

// Reads a matrix of an object / writes one through its buffer controller.
KIV::GMatrix ReadLocalMatrix(const KIV::CObject3d* object);
void WriteObjectMatrix(KIV::CObject3d* object, BufferController* controller, const KIV::GMatrix& matrix);
// R x M with R the rotation about the axis by the angle (radians).
KIV::GMatrix RotateLocal(const KIV::GVector3& axis, float angle, const KIV::GMatrix& rest);

// An object turned from a rest matrix each frame, stored as WriteObjectMatrix stores RotateLocal's
// matrix. The turned matrix is kept with the object, axis, angle and rest it was made from, and made
// again only when one of them differs in its bits (a lever left alone keeps its angle for many
// frames); the object's buffer controller is kept counted, so one the object replaced or removed is
// never written through.
class TurnedObject {
 public:
  void Store(const BufferLock& held, KIV::CObject3d* object, const KIV::GVector3& axis, float angle, const KIV::GMatrix& rest);

 private:
  ControlledObject m_Object;
  bool m_bKnown = false;
  KIV::GVector3 m_Axis;
  float m_fAngle = 0.0f;
  KIV::GMatrix m_Rest;
  KIV::GMatrix m_Turned;
};

class AnalogicRPMBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xE44D619Cu;
  struct Config {
    static KIV::Metadata::Class* GetMetadata();
    float m_MinRpm = 3000.0f;
    float m_MaxRpm = 19000.0f;
    float m_MinAngle = 5.0f;
    float m_MaxAngle = 120.0f;
  };
  ~AnalogicRPMBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Update(BehaviourInput* input) override;
  Config& GetConfig() { return m_Config; }
  // The needle's angle in degrees for an engine speed.
  float NeedleAngle(float rpm) const;
  KIV::CObject3d* GetNeedle() const { return m_Needle.object; }

 private:
  // The first object of the first item; another object than the one kept takes its rest matrix.
  void FindNeedle();

  // Found again once the items have changed, and counted, so that a removed needle is not freed under
  // the behaviour and a new object cannot take its address.
  ControlledObject m_Needle;
  KIV::GMatrix m_Rest = KIV::GMatrix::IDENTITY;
  Config m_Config;
  bool m_bTurnTold = false;  // the log tells the needle's first turn off its rest
};

class DigitalRPMBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xDC6CB069u;
  struct Config {
    static KIV::Metadata::Class* GetMetadata();
    float m_MinRpm = 3000.0f;
    float m_MaxRpm = 19000.0f;
  };
  ~DigitalRPMBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void Update(BehaviourInput* input) override;
  int GetSegmentCount() const { return m_Segments.Count(); }

 private:
  KIV::CGrowableArray<GraphicItemHandle> m_Segments;
  GraphicItem* m_pNumberItem = nullptr;
  GraphicItemHandle m_Number;
  GraphicItemHandle m_Digits[5][10];  // units, tens, hundreds, thousands, ten thousands
  Flicker m_SegmentFlicker;
  Flicker m_NumberFlicker;
  float m_fMinRpm = 3000.0f;
  float m_fMaxRpm = 19000.0f;
};

class DigitalGearsBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x6797D782u;
  DigitalGearsBehaviour() { m_Flicker.Resize(7); }
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override { m_Flicker.Clear(); }
  void Update(BehaviourInput* input) override;

 private:
  GraphicItemHandle m_All;
  GraphicItemHandle m_Reverse;
  GraphicItemHandle m_Gears[10];
  GraphicItem* m_pAllItem = nullptr;
  Flicker m_Flicker;
};

class DigitalSpeedBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x5363D506u;
  DigitalSpeedBehaviour() { m_Flicker.Resize(7); }
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override { m_Flicker.Clear(); }
  void Update(BehaviourInput* input) override;
  // The read-out for a road speed (m/s), truncated.
  static int ReadOut(float speed, bool miles);

 private:
  GraphicItemHandle m_All;
  GraphicItem* m_pAllItem = nullptr;
  Flicker m_Flicker;
  GraphicItemHandle m_Digits[3][10];  // units, tens, hundreds
};

class RPMLedBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x470E8C28u;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override { m_Flicker.Clear(); }
  void Update(BehaviourInput* input) override;
  int GetLightCount() const { return m_iLights; }

 private:
  int m_iLights = 0;
  Flicker m_Flicker;
  GraphicItemHandle m_All;
  GraphicItemHandle m_Lights[12];
  GraphicItemHandle m_GearLed;
};

class SteeringBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassIds[6] = {0x846F630Du, 0x13D793AEu, 0xE4A864AEu,
                                               0x311EC13Du, 0x3CD4203Du, 0x48897F3Du};
  // A kind outside 0 to 5 is kind 0.
  explicit SteeringBehaviour(int kind);
  ~SteeringBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassIds[m_iKind]; }
  bool Attach(GraphicComponentInterface* component) override;
  void Update(BehaviourInput* input) override;
  int GetKind() const { return m_iKind; }

 private:
  struct Entry {
    KIV::CGrowableArray<KIV::GMatrix> rest;
    float angle = 0.0f;
    int cursor = 0;
  };
  int m_iKind = 0;
  KIV::CGrowableArray<Entry*> m_Entries;
};

// Only marks the cockpit; its camera listener keeps the component it was attached to.
class CameraManagerListener {
 public:
  virtual ~CameraManagerListener() = default;
  void SetComponent(GraphicComponentInterface* component) { m_pComponent = component; }
  GraphicComponentInterface* GetComponent() const { return m_pComponent; }
  // The rider items it stands for ("Suit", "Helmet"), filled once.
  static const KIV::CGrowableArray<KIV::uint64>& RiderItems();

 private:
  GraphicComponentInterface* m_pComponent = nullptr;
};

class CockpitBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x3D966B0Eu;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Update(BehaviourInput*) override {}
  const CameraManagerListener& GetListener() const { return m_Listener; }

 private:
  CameraManagerListener m_Listener;
};

}  // namespace GCLib

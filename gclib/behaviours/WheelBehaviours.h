#pragma once
// The behaviours that make a vehicle's wheels follow its physics wheels, from the wheel records of
// the vehicle input. GCLib::WheelBehaviour (four-wheelers): the tyre spins about its axle and is
// scaled to the physical radius; near the viewer the brake follows the steered, sprung wheel.
// GCLib::WheelBikeBehaviour (bikes): the handlebar and rake follow the steering (the swing arm its
// swing), the tyres spin, the fork slides with the hub and each damper stretches between its ends.
#include "gclib/behaviours/WheelsBehaviour.h"
#include "gclib/component/KeptBufferController.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
class CObject3d;
}

namespace GCLib {

class BufferController;
class BufferLock;
struct VehicleWheelInput;

class WheelBehaviour : public WheelsBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xCB1C1593u;
  static constexpr KIV::uint32 kBrakeLodLimit = 2;

  struct WheelParts {
    KIV::uint64 id = 0;
    // Kept with their objects, so that a controller an object replaced is never stored through.
    ControlledObject brake;
    ControlledObject tyre;
  };

  WheelBehaviour();
  ~WheelBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  void Update(BehaviourInput* input) override;

  int GetWheelPartCount() const { return m_Parts.Count(); }
  const WheelParts& GetWheelParts(int i) const { return m_Parts[i]; }

 private:
  void CollectWheelParts();
  void ShowItems(int views);

  KIV::CGrowableArray<WheelParts> m_Parts;
  bool m_bFirstUpdate = true;
};

class WheelBikeBehaviour : public WheelsBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x56376FF6u;
  static constexpr KIV::uint32 kLodLimit = 3;

  // The objects are the items' entries, kept (and counted) until the items change; their controllers
  // are kept counted, so one an object replaced or removed is never written through.
  struct PartHandle : ControlledObject {
    KIV::GMatrix rest = KIV::GMatrix::IDENTITY;  // the local matrix at set-up
  };

  // A part stretched along its local Y axis towards its target (a damper towards its dummy).
  struct StretchPart : ControlledObject {
    KIV::CObject3d* target = nullptr;
    KIV::GMatrix rest = KIV::GMatrix::IDENTITY;
    float restLength = 1.0f;
    KIV::GMatrix current = KIV::GMatrix::IDENTITY;
    KIV::GMatrix targetInRest = KIV::GMatrix::IDENTITY;
    KIV::GVector3 restX{1.0f, 0.0f, 0.0f};
    // Writes the stretched local matrix.
    void Update(const BufferLock& held);
  };

  struct BikeWheel {
    KIV::uint64 id = 0;
    KIV::CGrowableArray<PartHandle> steering;
    KIV::CGrowableArray<PartHandle> spinning;
    KIV::CGrowableArray<PartHandle> fork;
    KIV::CGrowableArray<StretchPart> stretch;
  };

  WheelBikeBehaviour() = default;
  ~WheelBikeBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  void Update(BehaviourInput* input) override;

  // The damper's record at the given rest pose (its local matrix at set-up).
  static bool MakeDamper(KIV::CObject3d* damper, KIV::CObject3d* dummy, const KIV::GMatrix& rest, StretchPart& out);
  // The wheel's parts placed under the buffer lock the caller holds for all the bike's wheels.
  static void ApplyWheel(const BufferLock& held, const VehicleWheelInput& wheel, BikeWheel& record);

  int GetBikeWheelCount() const { return m_Wheels.Count(); }
  const BikeWheel& GetBikeWheel(int i) const { return *m_Wheels[i]; }

 private:
  void BuildRecords();
  void ClearRecords();

  KIV::CGrowableArray<BikeWheel*> m_Wheels;
  KIV::CGrowableArray<BikeWheel*> m_ByWheelIndex;
};

// The rotation about the local X axis by a, scaled by s, at the translation t.
KIV::GMatrix AxleMatrix(float a, float s, const float t[3]);

// Registers the wheel, blur and vibration behaviours (done at start-up; safe again).
void RegisterWheelBehaviours();

}  // namespace GCLib

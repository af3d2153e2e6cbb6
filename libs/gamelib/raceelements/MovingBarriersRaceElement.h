#pragma once
// MovingBarriersRaceElement: the start gate. Collidable objects of the "StartBarrier" behaviour slide
// away by the configured offset (in their own axes) once the race clock passes the delay; objects of
// the "RaceBarrier" behaviour start displaced by that offset and slide into their rest place over
// the same time. The element learns of the objects through the first notifying processor of the
// race's collidable-object manager, and remembers each object's first rest transform.
//
// A processor moves its bodies from object to object, so a barrier is known by its track object
// (by its body when the slot names none) and moved through the body it was last bound to.
#include "collidables/CollidableObjectsProcessor.h"
#include "gamelib/elements/RaceElement.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

namespace Physics {
class Object;
}

class MovingBarriersRaceElement : public RaceElement, public ProcessorObserver {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float Delay = 30.0f;
    float AnimationTime = 3.0f;
    KIV::GVector3 AnimationOffset{0.0f, -1.0f, 0.0f};
    float PositionFactor = -1.0f;  // above 0: a fixed progress in place of the clock's
  };

  struct BarrierEntry {
    const void* object = nullptr;     // the track object, or the body without one; not owned
    Physics::Object* body = nullptr;  // not owned
    KIV::GQuaternion restOrientation;
    KIV::GMatrix restTransform = KIV::GMatrix::IDENTITY;
    bool active = false;
  };

  MovingBarriersRaceElement() = default;
  ~MovingBarriersRaceElement() override;

  void Setup(CAbsRace* race) override;
  int Update(const StepInfo* step) override;

  void OnObjectBound(CollidablePoolSlot& slot) override;
  void OnObjectReleased(CollidablePoolSlot& slot) override;

  // The progress of the movement at the race time: 0 at rest, 1 at the full offset.
  float GetProgress(float raceTime) const;
  const KIV::CGrowableArray<BarrierEntry>& GetStartBarriers() const { return m_StartBarriers; }
  const KIV::CGrowableArray<BarrierEntry>& GetRaceBarriers() const { return m_RaceBarriers; }
  bool IsSubscribed() const { return m_Subscription.IsSubscribed(); }

 private:
  // The behaviour masks, looked up on first use (0: the behaviour does not exist).
  struct BehaviourMasks {
    bool looked = false;
    KIV::uint64 startBarrier = 0;
    KIV::uint64 raceBarrier = 0;
  };
  const BehaviourMasks& Masks();
  static void Activate(KIV::CGrowableArray<BarrierEntry>& list, const void* object, Physics::Object& body);
  static void Deactivate(KIV::CGrowableArray<BarrierEntry>& list, const void* object);
  static void Place(const KIV::CGrowableArray<BarrierEntry>& list, const KIV::GVector3& offset);

  KIV::CGrowableArray<BarrierEntry> m_StartBarriers;  // in object pointer order
  KIV::CGrowableArray<BarrierEntry> m_RaceBarriers;   // in object pointer order
  SubscriberHelper<ProcessorObserver> m_Subscription;
  BehaviourMasks m_Masks;
};

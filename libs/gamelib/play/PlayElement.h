#pragma once
// PlayElement: the per-vehicle rule objects of a race (flags, respawn, start bonuses, checkpoint
// counting, ...). A race configuration lists parameter records (PlayElement::Params); for each the
// play manager makes one element per vehicle, pairs it with that vehicle's optional settings record
// (PlayElement::Settings, matched by "Id") and hands it to the vehicle's play component, which owns it.
#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace NET {
class BitRun;
class BitStream;
}  // namespace NET

class CZL_AIComponent;
class CZL_BaseVehicle;
class CZL_PhysicsComponent;
class CZL_PlayComponent;
class GameObjectComponent;
class VehicleFlag;

class PlayElement {
 public:
  // Base of every element's parameter record; the record makes its element.
  class Params {
   public:
    Params() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    virtual ~Params() = default;
    // A new element of the matching class (engine allocator), Enabled, with no references set.
    virtual PlayElement* CreateElement() const = 0;

    const CObjectId& GetId() const { return Id; }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Id;
  };

  // Base of every per-vehicle settings record, told apart by "ClassID" like the race elements'.
  class Settings {
   public:
    Settings() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    virtual ~Settings() = default;

    const CObjectId& GetId() const { return Id; }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Id;
    bool Enabled = true;  // the element's initial Enabled
  };

  PlayElement() = default;
  virtual const CObjectId& GetClassID() const { return StaticClassID(); }
  virtual ~PlayElement() = default;
  PlayElement(const PlayElement&) = delete;
  PlayElement& operator=(const PlayElement&) = delete;
  // Keeps the references; a settings record gives the initial Enabled.
  virtual void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                    const Settings* settings, const Params* params);
  // After each list of elements was added; may run more than once.
  virtual void OnPlayElementsCreated() {}
  virtual void Reset() {}
  virtual void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) = 0;
  // The element's state record: its fields go into the run of the play component's record, so
  // that the fields of all the elements are gathered together.
  void WriteState(NET::BitStream& stream) const;
  virtual void WriteFields(NET::BitRun& run) const { (void)run; }
  virtual void ReadState(NET::BitStream& stream) { (void)stream; }
  // The element as a vehicle flag, or null when it is none.
  virtual VehicleFlag* AsVehicleFlag() { return nullptr; }

  // The Params' Id (the empty id before Init).
  const CObjectId& GetId() const;
  bool IsEnabled() const { return Enabled; }
  void SetEnabled(bool enabled) { Enabled = enabled; }
  CZL_PlayComponent* GetPlayComponent() const { return m_pPlayComponent; }
  CZL_PhysicsComponent* GetVehicle() const { return m_pVehicle; }
  GameObjectComponent* GetAIComponent() const { return m_pAIComponent; }
  const Params* GetParams() const { return m_pParams; }
  // The params record as P when it is one (the record that made the element), else P's defaults.
  template <class P>
  const P& ParamsAs() const {
    static const P s_defaults;
    return m_pParams != nullptr && m_pParams->GetClassID() == P::StaticClassID() ? static_cast<const P&>(*m_pParams)
                                                                                 : s_defaults;
  }
  const Settings* GetSettings() const { return m_pSettings; }
  // The settings record as S when it is one, else null.
  template <class S>
  const S* SettingsAs() const {
    return m_pSettings != nullptr && m_pSettings->GetClassID() == S::StaticClassID() ? static_cast<const S*>(m_pSettings)
                                                                                     : nullptr;
  }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Enabled = true;

 protected:
  // The vehicle's control flags: driven by a person (here or on another machine), from another machine.
  bool IsHumanDriven() const;
  bool IsRemote() const;
  // Human-driven and not remote.
  bool IsLocalHuman() const;
  // The play component's vehicle index, -1 without one.
  int VehicleIndex() const;
  // The vehicle's rider record has its fallen state set (false without a record).
  bool IsRiderFallen() const;

  CZL_PlayComponent* m_pPlayComponent = nullptr;
  CZL_PhysicsComponent* m_pVehicle = nullptr;
  GameObjectComponent* m_pAIComponent = nullptr;
  // m_pAIComponent as an AI component (null for none or another kind), cast at Init for the rules
  // that ask it every step.
  CZL_AIComponent* m_pAI = nullptr;
  const Params* m_pParams = nullptr;
  const Settings* m_pSettings = nullptr;
};

// The parameter record of an element class: Self is the record (its StaticClassID names it), Element
// the element it makes, Base the record it extends.
template <class Self, class Element, class Base = PlayElement::Params>
class PlayElementParams : public Base {
 public:
  const CObjectId& GetClassID() const override { return Self::StaticClassID(); }
  PlayElement* CreateElement() const override { return MemNew<Element>(); }
};

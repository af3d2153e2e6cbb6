#pragma once
// GameObjectComponent: the base of a race vehicle's components (AI, play, damage, co-driver, motion
// feedback, the physics component's component part). The class identifier is the type key by which
// the metadata reader creates the right derived class for an element of the components file.
//
// GameObjectComponentWrapper<T, n>: the handle a vehicle keeps in one of its component slots. With n
// = 1 the replay state operations forward to the wrapped object (the handle says it keeps state);
// with n = 0 they do nothing. A handle never deletes what it wraps.
#include "kiv/core/Types.h"
#include "physics/vehicle/Vehicle.h"

namespace NET {
class BitStream;
}
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class CZL_BaseVehicle;

class GameObjectComponent {
 public:
  GameObjectComponent() = default;
  virtual const KIV::uint64& GetClassID() const { return GetStaticClassID(); }
  virtual ~GameObjectComponent() = default;
  // The component's replay state; the base has none.
  virtual void WriteState(NET::BitStream& stream) const;
  virtual void ReadState(NET::BitStream& stream);

  CZL_BaseVehicle* GetOwner() const { return m_pOwner; }
  void SetOwner(CZL_BaseVehicle* owner) { m_pOwner = owner; }

  // Whether the component's class, or one of its reflected ancestors, has the kind's identifier.
  bool IsOfKind(KIV::uint64 kind) const;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  CZL_BaseVehicle* m_pOwner = nullptr;
};

// The owner of a component (the race vehicle), or null.
inline CZL_BaseVehicle* GetOwner(const GameObjectComponent* component) {
  return component != nullptr ? component->GetOwner() : nullptr;
}

class GameObjectComponentWrapperInterface {
 public:
  // keepsState: the handle's state operations do something (a handle whose WriteState writes must
  // say so: the vehicle's record passes over the others).
  explicit GameObjectComponentWrapperInterface(void* wrapped = nullptr, bool keepsState = false)
      : m_pWrapped(wrapped), m_bKeepsState(keepsState) {}
  virtual KIV::uint64 GetClassID() const;
  // Deletes the handle only.
  virtual ~GameObjectComponentWrapperInterface() = default;
  virtual void WriteState(NET::BitStream&) const {}
  virtual void ReadState(NET::BitStream&) {}

  void* GetWrapped() const { return m_pWrapped; }
  bool KeepsState() const { return m_bKeepsState; }

 protected:
  void* m_pWrapped;
  bool m_bKeepsState;
};

// The identifier every wrapper instantiation answers.
KIV::uint64 GameObjectComponentWrapperClassID();

template <class T, int n>
class GameObjectComponentWrapper : public GameObjectComponentWrapperInterface {
 public:
  explicit GameObjectComponentWrapper(T wrapped) : GameObjectComponentWrapperInterface(wrapped, n == 1) {}
  KIV::uint64 GetClassID() const override { return GameObjectComponentWrapperClassID(); }
  T Get() const { return static_cast<T>(m_pWrapped); }
  void WriteState(NET::BitStream& stream) const override {
    if constexpr (n == 1) {
      if (Get() != nullptr) Get()->WriteState(stream);
    } else {
      (void)stream;
    }
  }
  void ReadState(NET::BitStream& stream) override {
    if constexpr (n == 1) {
      if (Get() != nullptr) Get()->ReadState(stream);
    } else {
      (void)stream;
    }
  }
};

// A local player's input peripheral: bound to the player's action map, with its input mode. It owns
// the input filter that shapes the player's controls; its replay state is the last pair of input
// values of its handler (the filter's steering oscillator, unless another handler is set).
class InputFilter;

class InputPeripheral {
 public:
  // The vehicle's input handler, as far as the peripheral's state goes.
  class Handler {
   public:
    virtual ~Handler() = default;
    virtual void GetLastInputs(float& first, float& second) const = 0;
    virtual void SetLastInputs(float first, float second) = 0;
  };

  // The number of action values the control record is read from.
  static constexpr int kActionSlots = 29;

  InputPeripheral();
  ~InputPeripheral();
  InputPeripheral(const InputPeripheral&) = delete;
  InputPeripheral& operator=(const InputPeripheral&) = delete;

  void SetHandler(Handler* handler) { m_pHandler = handler; }
  Handler* GetHandler() const { return m_pHandler; }
  InputFilter* GetInputFilter() const { return m_pFilter; }
  void BindActionMap(int map) { m_iActionMap = map; }
  int GetActionMap() const { return m_iActionMap; }
  // Takes the mode only when it differs from the current one; answers whether it changed. The
  // filter takes the mode and its tuning set.
  bool SetMode(int mode);
  int GetMode() const { return m_iMode; }

  // The control record from the action values of the player's device (the game's input mapping;
  // missing slots read 0), through the filter.
  Physics::Vehicle::Input Fill(const float* actions, int count, float dt);

  // The second value, then the first; nothing without a handler.
  void WriteState(NET::BitStream& stream) const;
  // Two floats in the same order, handed back to the handler; nothing without a handler. The
  // handler is left alone when the stream runs out.
  void ReadState(NET::BitStream& stream);

 private:
  InputFilter* m_pFilter = nullptr;  // owned
  Handler* m_pHandler = nullptr;
  int m_iActionMap = -1;
  int m_iMode = -1;
};

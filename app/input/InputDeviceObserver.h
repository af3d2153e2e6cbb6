#pragma once
// InputDeviceObserver: the input devices the player can use, followed frame by frame.
//
// The current devices are the keyboard ({"Keyboard", key 4}) and every connected pad ({"DefaultPad",
// key = its slot 0 to 3}); the pad of the saved device is listed with the engine's device name and the
// wheel flag when the engine reports the pad in device slot 0 of "GameActionMap" as a wheel (the
// active device's maps live in slot 0). The list is rebuilt when the number of connected devices
// changes, when the engine reports a disconnection, and on request. When the count of devices has
// gone down, the subscribers hear of the first device that went away; when it has gone up, of the
// first device that came. A change that keeps the count tells nobody.
//
// The observer works only once AttachInputManager has given it the engine's input manager (the
// application does that during its initialisation); before, Update does nothing. Main thread only:
// the engine calls the device callback from its input update.
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/input/InputTypes.h"

namespace KIV {
class CInputManager;
}

struct InputDeviceEntry {
  KIV::TString<char16_t> name;  // "Keyboard", "DefaultPad", or a wheel's device name
  KIV::int32 key = 0;           // 0 to 3 pads, 4 keyboard
  KIV::uint8 isWheel = 0;

  bool operator==(const InputDeviceEntry& other) const {
    return name == other.name && key == other.key && isWheel == other.isWheel;
  }
};

class InputDeviceObserver : public KIV::TSingleton<InputDeviceObserver> {
 public:
  class IInputDeviceEvent {
   public:
    virtual ~IInputDeviceEvent();
    virtual void OnDeviceConnected(const InputDeviceEntry& entry) = 0;
    virtual void OnDeviceDisconnected(const InputDeviceEntry& entry) = 0;
  };

  static constexpr int kPadSlotCount = 4;
  static constexpr int kListCapacity = 5;

  InputDeviceObserver();
  // Unregisters the callback from the input manager it is attached to.
  ~InputDeviceObserver();
  InputDeviceObserver(const InputDeviceObserver&) = delete;
  InputDeviceObserver& operator=(const InputDeviceObserver&) = delete;

  // Keeps the manager and registers the device callback with it (leaving a manager attached before).
  // Null detaches.
  void AttachInputManager(KIV::CInputManager* manager);
  KIV::CInputManager* GetInputManager() const { return m_pInputManager; }

  // The engine's device callback: a disconnection forces an update; other events wait for the next
  // frame's update.
  void OnEngineDeviceEvent(int device, KIV::eEngineInputDeviceEvent event);
  // Called with false on every frame, with true after a disconnection and by RestoreSavedDevice.
  void Update(bool force);
  void RefreshDevices();
  int CountConnectedDevices() const;
  bool HasDeviceCountChanged() const;
  // The first current device with that key, or null.
  const InputDeviceEntry* FindEntry(int key) const;
  // Makes the saved device (0 counts as the keyboard; a negative one does nothing) the active one,
  // after an update, when it is among the current devices.
  void RestoreSavedDevice();
  void Subscribe(SubscriberBase<IInputDeviceEvent>* subscription);

  const KIV::CGrowableArray<InputDeviceEntry>& GetCurrentDevices() const { return m_currentDevices; }
  const KIV::CGrowableArray<InputDeviceEntry>& GetPreviousDevices() const { return m_previousDevices; }
  const InputDeviceEntry& GetActiveDevice() const { return m_activeDevice; }
  const Publisher<IInputDeviceEvent>& GetPublisher() const { return m_publisher; }

 private:
  KIV::CGrowableArray<InputDeviceEntry> m_currentDevices;
  KIV::CGrowableArray<InputDeviceEntry> m_previousDevices;
  InputDeviceEntry m_activeDevice;
  KIV::CInputManager* m_pInputManager = nullptr;
  int m_iPadSlotCount = kPadSlotCount;
  PublisherHelper<IInputDeviceEvent> m_publisher{8};
  KIV::GFunctor2C<InputDeviceObserver, int, KIV::eEngineInputDeviceEvent> m_engineCallback;
};

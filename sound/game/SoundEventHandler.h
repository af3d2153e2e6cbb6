#pragma once
// SoundEventHandler: one binding of the event-sound settings turned into behaviour. It subscribes to
// the binding's start and stop events, starts its sound on the start event (after the condition, the
// vehicle filter, the delay and the positioning), stops it on the stop event or after the longest
// duration, drives the binding's modifiers while it plays and raises the binding's stop event when
// the sound ends or is stopped, so that bindings can be chained.
//
// The kinds differ in what "the sound" is: BankSoundEventHandler plays a sound made from a bank
// template, StreamSoundEventHandler a streamed template on a stream shared with other handlers (it
// only acts while its own template is attached to the stream), EmptySoundEventHandler plays nothing
// and only sequences events: a start "plays" until the next update.
//
// Made and owned by EventSoundManager; main thread only.
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

class CZL_Sound;
class CZL_SoundComponent;
class CZL_SoundStream;
class CZL_SoundTemplate;
class GenericCondition;
class SoundModifier;
struct SoundEventSettings;

namespace KIV {
namespace Metadata {
class Class;
class Property;
}  // namespace Metadata
}  // namespace KIV

class SoundEventHandler {
 public:
  // Takes the binding's condition and modifiers (the record's pointers are cleared) and subscribes.
  SoundEventHandler(SoundEventSettings& settings, const char* defaultStopEvent);
  virtual ~SoundEventHandler();
  SoundEventHandler(const SoundEventHandler&) = delete;
  SoundEventHandler& operator=(const SoundEventHandler&) = delete;

  virtual void Play() = 0;
  // True when a sound was stopped.
  virtual bool Stop(bool force) = 0;
  virtual bool IsChannelEnabled() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool IsPaused() const = 0;
  virtual void SetPosition(const KIV::GVector3& position) = 0;
  virtual void UpdateSound(int elapsedMs) = 0;

  // Once per frame: the delayed start, the longest duration, the end of the sound, the modifiers.
  void Update(float seconds);
  // Back to idle; raises the stop event when a sound was stopped.
  void StopAndNotify();

  void OnStartEvent();
  void OnStartEventWithParams(EventRegistry::EventNode* node, const KIV::Metadata::Class* paramClass, void* params);
  void OnStopEvent() { StopAndNotify(); }

  void StopModifiers();
  void ForgetModifierTargets();
  void SetModifiersVehicle(CZL_SoundComponent* component);

  bool IsActive() const { return m_bActive; }
  float GetDelayCountdown() const { return m_fDelayCountdown; }
  float GetPlayingTime() const { return m_fPlayingTime; }
  int GetModifierCount() const { return m_modifiers.Count(); }
  SoundModifier* GetModifier(int index) const { return m_modifiers[index]; }
  const GenericCondition* GetCondition() const { return m_pCondition; }
  EventRegistry::EventNode* GetStopEventNode() const { return m_pStopEventNode; }
  bool ListensWithParams() const { return m_StartHandlerWithParams.GetNode() != nullptr; }

 protected:
  // Binds every modifier to the kind's sound.
  void BindModifiersToSound(CZL_Sound* sound);
  void FireStopEvent();

 private:
  // A property of that name in the class, kept only when it has the type the binding reads.
  static const KIV::Metadata::Property* ResolveProperty(const KIV::Metadata::Class* paramClass, const char* name,
                                                        bool vector);
  void ResolveParamProperties(const char* startPath);
  // The property for this event's class (resolved again when the class is another one); null when
  // the class lacks it.
  const KIV::Metadata::Property* PropertyFor(const KIV::Metadata::Class* paramClass, bool vector);
  // The condition's answer; a false one stops the handler (and raises its stop event).
  bool PassesCondition();

  RegistryMethodHandler<SoundEventHandler, void> m_StartHandler;
  RegistryMethodHandler<SoundEventHandler, void> m_StopHandler;
  RegistryUntypedHandler<SoundEventHandler> m_StartHandlerWithParams;
  KIV::TString<char> m_PositionParamName;
  const KIV::Metadata::Property* m_pPositionProperty = nullptr;
  const KIV::Metadata::Class* m_pPositionClass = nullptr;
  KIV::TString<char> m_VehicleIndexParamName;
  const KIV::Metadata::Property* m_pVehicleIndexProperty = nullptr;
  const KIV::Metadata::Class* m_pVehicleIndexClass = nullptr;
  EventRegistry::EventNode* m_pStopEventNode = nullptr;
  float m_fDelay = 0.0f;
  float m_fMaxDuration = 0.0f;
  float m_fDelayCountdown = 0.0f;
  float m_fPlayingTime = 0.0f;
  KIV::CGrowableArray<SoundModifier*> m_modifiers;
  bool m_bActive = false;
  GenericCondition* m_pCondition = nullptr;
  CObjectId m_VehicleScriptId;
  // Set while the stop event is being raised: a chain of stop events that comes back to this
  // handler does not raise it again.
  bool m_bNotifying = false;
};

class BankSoundEventHandler : public SoundEventHandler {
 public:
  BankSoundEventHandler(CZL_SoundTemplate* soundTemplate, SoundEventSettings& settings, const char* defaultStopEvent);
  ~BankSoundEventHandler() override;

  void Play() override;
  bool Stop(bool force) override;
  bool IsChannelEnabled() const override;
  bool IsPlaying() const override;
  bool IsPaused() const override;
  void SetPosition(const KIV::GVector3& position) override;
  void UpdateSound(int elapsedMs) override;

  CZL_Sound* GetSound() const { return m_pSound; }

 private:
  CZL_Sound* m_pSound = nullptr;
};

class StreamSoundEventHandler : public SoundEventHandler {
 public:
  StreamSoundEventHandler(CZL_SoundTemplate* soundTemplate, CZL_SoundStream* stream, SoundEventSettings& settings,
                          const char* defaultStopEvent);
  ~StreamSoundEventHandler() override;

  void Play() override;
  bool Stop(bool force) override;
  bool IsChannelEnabled() const override;
  bool IsPlaying() const override;
  bool IsPaused() const override;
  void SetPosition(const KIV::GVector3&) override {}
  void UpdateSound(int elapsedMs) override;

  CZL_SoundTemplate* GetTemplate() const { return m_pTemplate; }
  CZL_SoundStream* GetStream() const { return m_pStream; }

 private:
  bool IsAttached() const;

  CZL_SoundTemplate* m_pTemplate = nullptr;
  CZL_SoundStream* m_pStream = nullptr;
  bool m_bLooping = false;
};

class EmptySoundEventHandler : public SoundEventHandler {
 public:
  EmptySoundEventHandler(SoundEventSettings& settings, const char* defaultStopEvent);
  ~EmptySoundEventHandler() override;

  void Play() override { m_bPlaying = true; }
  bool Stop(bool) override {
    m_bPlaying = false;
    return true;
  }
  bool IsChannelEnabled() const override { return false; }
  bool IsPlaying() const override { return m_bPlaying; }
  bool IsPaused() const override { return false; }
  void SetPosition(const KIV::GVector3&) override {}
  void UpdateSound(int) override { m_bPlaying = false; }

 private:
  bool m_bPlaying = false;
};

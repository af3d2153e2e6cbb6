/*
 * Turns start and stop events into playing sounds for three kinds of handler. A start event passes
 * the condition and, where it carries parameters, the vehicle check and positioning; then it plays
 * at once or arms a countdown that Update runs down. Update also limits the playing time, drives
 * the modifiers and notices when the sound has ended by itself, with m_bActive remembering that an
 * end still has to be reported. The base class does this through virtual calls into the derived
 * kind, so each derived destructor stops the sound before the base part goes.
 */
#include "sound/game/SoundEventHandler.h"

#include <cstring>

#include "genericlib/conditions/GenericCondition.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "sound/game/EventSoundSettings.h"
#include "sound/game/SoundModifier.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/ZL_SoundStream.h"

namespace {
// A countdown at or below this is not running.
constexpr float kCountdownEpsilon = 0.001f;

// Without a mixer every channel counts as disabled.
bool MixerChannelEnabled(const CObjectId& channelId) {
  const CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
  return mixer != nullptr && mixer->IsChannelEnabled(channelId);
}
}  // namespace

// ---- base

SoundEventHandler::SoundEventHandler(SoundEventSettings& settings, const char* defaultStopEvent)
    : m_fDelay(settings.Delay), m_fMaxDuration(settings.MaxDuration), m_VehicleScriptId(settings.VehicleScriptId) {
  const char* startPath = settings.StartEventName.c_str();
  m_VehicleIndexParamName = settings.VehicleIndexParamName;
  m_PositionParamName = settings.StartEventPositionParamName;
  ResolveParamProperties(startPath);

  // Ownership moves here: the settings' pointer is cleared because the destructor destroys the
  // condition.
  m_pCondition = settings.Condition;
  settings.Condition = nullptr;
  if (m_pCondition != nullptr) m_pCondition->Init();

  // One parameter name is enough to choose the untyped handler. Only one of the two start handlers
  // is ever subscribed, so a start event arrives once.
  if (!m_VehicleIndexParamName.IsEmpty() || !m_PositionParamName.IsEmpty()) {
    m_StartHandlerWithParams.Subscribe(startPath);
    m_StartHandlerWithParams.BindOwner(this, &SoundEventHandler::OnStartEventWithParams);
  } else {
    m_StartHandler.Subscribe(startPath);
    m_StartHandler.BindOwner(this, &SoundEventHandler::OnStartEvent);
  }
  if (!settings.StopEventName.IsEmpty()) {
    m_StopHandler.Subscribe(settings.StopEventName.c_str());
    m_StopHandler.BindOwner(this, &SoundEventHandler::OnStopEvent);
  }

  // The binding's own stop event wins over the default. With neither, the node stays null and
  // FireStopEvent does nothing.
  const char* stopPath = !settings.EventToRaiseOnStop.IsEmpty() ? settings.EventToRaiseOnStop.c_str() : defaultStopEvent;
  if (stopPath != nullptr && stopPath[0] != '\0') {
    if (EventRegistry* registry = EventRegistry::GetInstance()) registry->AssignNode(m_pStopEventNode, stopPath);
  }

  for (SoundModifier* modifier : settings.Modifiers) {
    // An element of an unknown kind was read as an empty slot.
    if (modifier == nullptr) continue;
    // From here the modifiers belong to this handler; freeing the settings' list below drops the
    // pointers, not the objects.
    modifier->ActivateInputs();
    m_modifiers.PushBack(modifier);
  }
  settings.Modifiers.Free();
}

SoundEventHandler::~SoundEventHandler() {
  // The subscriptions go first, so that no event can reach the handler while its modifiers and
  // condition are being destroyed.
  m_StartHandler.Leave();
  m_StopHandler.Leave();
  m_StartHandlerWithParams.Leave();
  for (int i = m_modifiers.Count() - 1; i >= 0; --i) DestroySoundModifier(m_modifiers[i]);
  m_modifiers.Free();
  DestroyGenericCondition(m_pCondition);
  m_pCondition = nullptr;
  if (m_pStopEventNode != nullptr) {
    if (EventRegistry* registry = EventRegistry::GetInstance()) registry->ReleaseNode(m_pStopEventNode);
    m_pStopEventNode = nullptr;
  }
}

const KIV::Metadata::Property* SoundEventHandler::ResolveProperty(const KIV::Metadata::Class* paramClass,
                                                                  const char* name, bool vector) {
  if (paramClass == nullptr || name == nullptr || name[0] == '\0') return nullptr;
  // An unsuitable property is treated like a missing one, because OnStartEventWithParams copies
  // raw bytes from the record and relies on the type and size checked here.
  const KIV::Metadata::Property* property = paramClass->GetProperty(name);
  if (property == nullptr || property->IsIndirect() || property->GetAccessor() == nullptr) return nullptr;
  // Only the value the binding reads: a 32-bit integer or a 3-vector, held in the record.
  const bool fits = vector ? property->GetXmlType() == KIV::Metadata::kXmlVector3
                           : property->GetXmlType() == KIV::Metadata::kXmlInt && property->GetElementSize() == 4;
  return fits ? property : nullptr;
}

void SoundEventHandler::ResolveParamProperties(const char* startPath) {
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr || startPath == nullptr || startPath[0] == '\0') return;
  // The node is the path without its filter.
  const char* filter = std::strchr(startPath, '[');
  // Length 0 stands for the whole string: "Race/Start[x]" gives 10, "Race/Start" gives 0. A path
  // that begins with the filter would also give 0, hence the early return below.
  const int length = filter != nullptr ? static_cast<int>(filter - startPath) : 0;
  if (filter != nullptr && length == 0) return;
  EventRegistry::EventNode* node = registry->AcquireNode(startPath, length, false);
  if (node == nullptr) return;
  // Read without the node lock: loaded once, so both properties are resolved for the same class.
  const KIV::Metadata::Class* declared = node->paramClass.load();
  if (declared != nullptr) {
    // Only fills the cache ahead of the first event; an event with another class is resolved again
    // then.
    PropertyFor(declared, false);
    PropertyFor(declared, true);
  }
  registry->ReleaseNode(node);
}

// Keeps one cached result per parameter, keyed by the class pointer. A failed lookup is cached
// too, so a class that lacks the property is searched once, not on every event.
const KIV::Metadata::Property* SoundEventHandler::PropertyFor(const KIV::Metadata::Class* paramClass, bool vector) {
  const KIV::Metadata::Property*& property = vector ? m_pPositionProperty : m_pVehicleIndexProperty;
  const KIV::Metadata::Class*& resolvedFor = vector ? m_pPositionClass : m_pVehicleIndexClass;
  const KIV::TString<char>& name = vector ? m_PositionParamName : m_VehicleIndexParamName;
  if (paramClass == nullptr) return nullptr;
  if (resolvedFor != paramClass) {
    resolvedFor = paramClass;
    property = ResolveProperty(paramClass, name.c_str(), vector);
  }
  return property;
}

bool SoundEventHandler::PassesCondition() {
  if (m_pCondition == nullptr) return true;
  // The condition is brought up to date before it is asked, since its answer has to fit the moment
  // of the event.
  m_pCondition->Update();
  if (m_pCondition->Evaluate()) return true;
  StopAndNotify();
  return false;
}

// Also the last step of a start with parameters, which has set the vehicle and position by then. A
// start event during play changes nothing here.
void SoundEventHandler::OnStartEvent() {
  if (!PassesCondition()) return;
  if (IsPlaying()) return;
  for (SoundModifier* modifier : m_modifiers) {
    // The modifiers start before the sound and take a zero-length step, so their first values are
    // worked out before Play, even when a delay follows.
    modifier->Start();
    modifier->Update(0.0f);
  }
  if (m_fDelay > 0.0f) {
    // A repeated start event does not prolong the wait: with a delay of 2 s and a second event
    // after 1.5 s, 0.5 s still remain. m_bActive stays false meanwhile, otherwise Update would
    // take the silent wait for an ended sound.
    if (m_fDelayCountdown < kCountdownEpsilon) m_fDelayCountdown = m_fDelay;
    return;
  }
  Play();
  // Set even if Play could start nothing. The next Update then finds an active handler without a
  // playing sound and raises the stop event, so a chain of bindings goes on.
  m_bActive = true;
}

void SoundEventHandler::OnStartEventWithParams(EventRegistry::EventNode*, const KIV::Metadata::Class* paramClass,
                                               void* params) {
  if (!PassesCondition()) return;
  KIV::GVector3 position{0.0f, 0.0f, 0.0f};
  // Without a record nothing can be read: the event is taken as one without parameters.
  const KIV::Metadata::Class* cls = params != nullptr ? paramClass : nullptr;
  const KIV::Metadata::Property* indexProperty = m_VehicleIndexParamName.IsEmpty() ? nullptr : PropertyFor(cls, false);
  const KIV::Metadata::Property* positionProperty = m_PositionParamName.IsEmpty() ? nullptr : PropertyFor(cls, true);
  if (indexProperty != nullptr) {
    KIV::int32 index = 0;
    std::memcpy(&index, indexProperty->GetDataPtr(params, 0), sizeof index);
    const CZL_SoundManager* manager = CZL_SoundManager::FindInstance();
    CZL_SoundComponent* component = manager != nullptr ? manager->GetAudioVehicle(index) : nullptr;
    // A vehicle without a sound component has nothing to follow or filter on.
    if (component == nullptr) return;
    // An event for a vehicle with another script identifier is ignored; an empty identifier lets
    // every vehicle through.
    if (!m_VehicleScriptId.IsEmpty() && m_VehicleScriptId != component->GetCarScriptId()) return;
    // The vehicle has to be set before OnStartEvent, which starts and updates the modifiers.
    SetModifiersVehicle(component);
    if (const VEK_CarEngineSound* engine = component->GetEngine()) position = engine->GetPosition();
  }
  if (positionProperty != nullptr) {
    // Comes after the engine's position, so an explicit position parameter wins over the place of
    // the vehicle.
    std::memcpy(&position, positionProperty->GetDataPtr(params, 0), sizeof position);
  }
  if (indexProperty != nullptr || positionProperty != nullptr) {
    // The position is replaced by its mapping for the nearest listener; without a manager it is
    // used as it is.
    if (const CZL_SoundManager* manager = CZL_SoundManager::FindInstance()) {
      const int listener = manager->FindNearestListener(position, true);
      manager->MapToListener(listener, position, position);
    }
    SetPosition(position);
  }
  OnStartEvent();
}

void SoundEventHandler::FireStopEvent() {
  if (m_pStopEventNode == nullptr || m_bNotifying) return;
  m_bNotifying = true;
  // Raised without a class or record, so a chained handler that listens with parameters skips the
  // vehicle check and keeps its sound's last position.
  m_pStopEventNode->Fire(nullptr, nullptr);
  m_bNotifying = false;
}

// The state is cleared before the stop event goes out, because a listener may start this handler
// again during the call. Clearing the countdown also cancels a delayed start that has not played
// yet.
void SoundEventHandler::StopAndNotify() {
  m_fDelayCountdown = 0.0f;
  m_fPlayingTime = 0.0f;
  m_bActive = false;
  // The answer of Stop decides whether the event is raised: the bank and stream kinds return false
  // when nothing was playing, the empty kind always returns true.
  if (!Stop(false)) return;
  StopModifiers();
  FireStopEvent();
}

void SoundEventHandler::StopModifiers() {
  for (SoundModifier* modifier : m_modifiers) modifier->Stop();
}

void SoundEventHandler::ForgetModifierTargets() {
  for (SoundModifier* modifier : m_modifiers) modifier->ForgetInputTargets();
}

void SoundEventHandler::SetModifiersVehicle(CZL_SoundComponent* component) {
  for (SoundModifier* modifier : m_modifiers) modifier->SetAudioVehicle(component);
}

void SoundEventHandler::BindModifiersToSound(CZL_Sound* sound) {
  for (SoundModifier* modifier : m_modifiers) modifier->SetSound(sound);
}

void SoundEventHandler::Update(float seconds) {
  if (m_fDelay > 0.0f && m_fDelayCountdown > kCountdownEpsilon) {
    m_fDelayCountdown -= seconds;
    if (m_fDelayCountdown < 0.0f) Play();
  }
  if (m_fMaxDuration > 0.0f && IsPlaying()) {
    m_fPlayingTime += seconds;
    // The limit has to be exceeded, not just reached: with 2 s and frames of 0.5 s the fourth
    // frame gives 2.0 and plays on, the fifth gives 2.5 and stops.
    if (m_fPlayingTime > m_fMaxDuration) {
      if (Stop(false)) {
        // The end is reported here, not a second time by the end detection below.
        m_bActive = false;
        StopModifiers();
        FireStopEvent();
      }
      m_fPlayingTime = 0.0f;
    }
  }
  // The sound ended without a stop call. A stream handler also gets here when another template has
  // been attached to its stream, as it then reports neither playing nor paused.
  if (!IsPlaying() && !IsPaused()) {
    if (m_bActive) {
      // Forced, because Stop(false) refuses a sound that is no longer playing. The result is
      // ignored: the end is reported even if there was nothing left to stop.
      Stop(true);
      m_bActive = false;
      StopModifiers();
      FireStopEvent();
    }
    return;
  }
  // This is where a delayed start becomes active, once its sound is seen playing.
  m_bActive = true;
  // While paused the modifiers hold their state, but the sound itself is still updated.
  if (!IsPaused()) {
    for (SoundModifier* modifier : m_modifiers) {
      modifier->RefreshInputs();
      modifier->Update(seconds);
    }
  }
  // Whole milliseconds, cut off: a frame of 0.0167 s passes 16.
  UpdateSound(static_cast<int>(seconds * 1000.0f));
}

// ---- bank

BankSoundEventHandler::BankSoundEventHandler(CZL_SoundTemplate* soundTemplate, SoundEventSettings& settings,
                                             const char* defaultStopEvent)
    : SoundEventHandler(settings, defaultStopEvent) {
  m_pSound = soundTemplate != nullptr ? soundTemplate->CreateSound() : nullptr;
  BindModifiersToSound(m_pSound);
  // A handler without a sound stays usable for its events: Play does nothing and Stop returns
  // false.
  if (m_pSound == nullptr) return;
  // Only a 3D sound has distances; for other sounds the cast gives null and the settings are
  // ignored.
  if (auto* positioned = dynamic_cast<CZL_Sound3D*>(m_pSound)) {
    positioned->SetMinDist(settings.MinDistance);
    positioned->SetMaxDist(settings.MaxDistance);
  }
  m_pSound->SetLooping(settings.Looping);
}

BankSoundEventHandler::~BankSoundEventHandler() {
  // Must run before the release, since stopping still uses the sound, and the stop event can still
  // be raised because the base part holds its node.
  StopAndNotify();
  if (m_pSound != nullptr) m_pSound->Release();
  m_pSound = nullptr;
}

void BankSoundEventHandler::Play() {
  if (m_pSound == nullptr || IsPlaying()) return;
  m_pSound->Play();
  // Gives the sound a first update with no time elapsed instead of leaving it until the next
  // frame.
  m_pSound->Update(0, false);
}

bool BankSoundEventHandler::Stop(bool force) {
  if (m_pSound == nullptr || !(force || IsPlaying())) return false;
  m_pSound->Stop();
  return true;
}

bool BankSoundEventHandler::IsChannelEnabled() const {
  return m_pSound != nullptr && MixerChannelEnabled(m_pSound->GetChannelId());
}

bool BankSoundEventHandler::IsPlaying() const { return m_pSound != nullptr && m_pSound->IsPlaying(); }

bool BankSoundEventHandler::IsPaused() const { return m_pSound != nullptr && m_pSound->IsPaused(); }

void BankSoundEventHandler::SetPosition(const KIV::GVector3& position) {
  // The cast of a null pointer is null, so a missing sound needs no check of its own.
  if (auto* positioned = dynamic_cast<CZL_Sound3D*>(m_pSound)) positioned->SetPos(position);
}

void BankSoundEventHandler::UpdateSound(int elapsedMs) {
  if (m_pSound != nullptr) m_pSound->Update(static_cast<KIV::uint32>(elapsedMs > 0 ? elapsedMs : 0), false);
}

// ---- stream

StreamSoundEventHandler::StreamSoundEventHandler(CZL_SoundTemplate* soundTemplate, CZL_SoundStream* stream,
                                                 SoundEventSettings& settings, const char* defaultStopEvent)
    : SoundEventHandler(settings, defaultStopEvent),
      m_pTemplate(soundTemplate),
      m_pStream(stream),
      m_bLooping(settings.Looping) {}

StreamSoundEventHandler::~StreamSoundEventHandler() { StopAndNotify(); }

bool StreamSoundEventHandler::IsAttached() const {
  return m_pTemplate != nullptr && m_pStream != nullptr && m_pTemplate->IsAttachedTo(m_pStream);
}

void StreamSoundEventHandler::Play() {
  if (m_pTemplate == nullptr || m_pStream == nullptr || IsPlaying()) return;
  // Attaching comes first, since the other methods act only on an attached stream. Looping is set
  // at each start because the stream is shared and may carry another handler's setting.
  m_pTemplate->AttachStream(m_pStream);
  m_pStream->SetLooping(m_bLooping);
  m_pStream->Play();
  m_pStream->Update(0);
}

bool StreamSoundEventHandler::Stop(bool force) {
  // A stream that now carries another template is left alone, even when forced, so this handler
  // cannot cut off another one's sound.
  if (!IsAttached() || !(force || IsPlaying())) return false;
  m_pStream->Stop();
  return true;
}

bool StreamSoundEventHandler::IsChannelEnabled() const {
  return m_pTemplate != nullptr && MixerChannelEnabled(m_pTemplate->GetChannelId());
}

bool StreamSoundEventHandler::IsPlaying() const { return IsAttached() && m_pStream->IsPlaying(); }

bool StreamSoundEventHandler::IsPaused() const { return IsAttached() && m_pStream->IsPaused(); }

void StreamSoundEventHandler::UpdateSound(int elapsedMs) {
  if (IsAttached()) m_pStream->Update(static_cast<KIV::uint32>(elapsedMs > 0 ? elapsedMs : 0));
}

// ---- empty

EmptySoundEventHandler::EmptySoundEventHandler(SoundEventSettings& settings, const char* defaultStopEvent)
    : SoundEventHandler(settings, defaultStopEvent) {}

// Two updates make up one run: the first sees the start as playing and clears it in UpdateSound,
// the second finds it ended and raises the stop event.
EmptySoundEventHandler::~EmptySoundEventHandler() { StopAndNotify(); }

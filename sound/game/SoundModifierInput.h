#pragma once
// SoundModifierInput: one game value that drives a sound modifier, named by a metadata query text,
// read as a number (through an optional mapping) or as a vector, gated by an optional condition. An
// input re-runs its query at its next refresh once one of its update events has fired.
//
// ValueModifier maps a number from an input range onto an output range; LinearValueModifier (the
// "type" value "Linear") is the one mapping the data names.
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GVector.h"
#include "genericlib/queries/CachedMetadataQuery.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

class GenericCondition;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class ValueModifier {
 public:
  ValueModifier() = default;
  ValueModifier(const ValueModifier&) = delete;
  ValueModifier& operator=(const ValueModifier&) = delete;

  virtual const CObjectId& GetClassID() const;
  virtual ~ValueModifier();
  virtual float Map(float value) const = 0;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_bNoInputClamp = false;
  float m_fInMin = 0.0f;
  float m_fInMax = 0.0f;
  float m_fOutMin = 0.0f;
  float m_fOutMax = 0.0f;
};

class LinearValueModifier : public ValueModifier {
 public:
  const CObjectId& GetClassID() const override;
  // Below the input range with NoInputClamp: 0. Else the clamped value placed linearly on the
  // output range; an empty or inverted input range gives the output range's middle.
  float Map(float value) const override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
};

// Mappings made by the metadata instancers (engine allocator): destructor, then the allocator.
void DestroyValueModifier(ValueModifier* modifier);

class SoundModifierInput {
 public:
  SoundModifierInput() = default;
  // Moving keeps the subscriptions pointed at the input's new place.
  SoundModifierInput(SoundModifierInput&& other) noexcept;
  SoundModifierInput& operator=(SoundModifierInput&& other) noexcept;
  SoundModifierInput(const SoundModifierInput&) = delete;
  SoundModifierInput& operator=(const SoundModifierInput&) = delete;
  virtual ~SoundModifierInput();

  virtual const CObjectId& GetClassID() const;

  // Compiles the query, prepares the condition and subscribes to the update events; the next
  // refresh runs the query.
  void Activate();
  void OnUpdateEvent() { m_bNeedsRefresh = true; }
  // Runs the query (and refreshes the condition) when an update event asked for it.
  void Refresh();
  bool IsEnabled() const;
  // Disabled: true, out untouched. Otherwise the single value as a number, mapped when there is a
  // mapping; a value that cannot be read gives out = 0 and false.
  bool GetValue(float& out) const;
  // The same as a vector (never mapped); failure gives (0, 0, 0) and false.
  bool GetVector(KIV::GVector3& out) const;

  bool NeedsRefresh() const { return m_bNeedsRefresh; }
  int GetSubscriptionCount() const { return m_eventHandlers.Count(); }
  const CachedMetadataQuery& GetQuery() const { return m_query; }

  static KIV::Metadata::Class* GetMetadata();

  bool m_bNeedsRefresh = false;
  KIV::TString<char> m_TargetName;
  CachedMetadataQuery m_query;
  ValueModifier* m_pMapping = nullptr;
  GenericCondition* m_pCondition = nullptr;
  KIV::CGrowableArray<KIV::TString<char>> m_UpdateTargetOnEvent;
  KIV::CGrowableArray<RegistryMethodHandler<SoundModifierInput, void>> m_eventHandlers;

 private:
  void Release();
  void TakeFrom(SoundModifierInput& other);
};

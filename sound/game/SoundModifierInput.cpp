/*
 * Resolves a named game value and hands it to a modifier as a number or a vector. Activate sets
 * the query text and subscribes to the update events; an event merely raises a flag, the next
 * Refresh resolves the query, and the getters read that cached result. An input owns its mapping
 * and condition, so it can be moved but not copied.
 */
#include "sound/game/SoundModifierInput.h"

#include <algorithm>
#include <cstddef>

#include "genericlib/conditions/GenericCondition.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/queries/QueryResultAccess.h"

// ---- mappings

const CObjectId& ValueModifier::StaticClassID() {
  static const CObjectId s_id("ValueModifier");
  return s_id;
}
const CObjectId& ValueModifier::GetClassID() const { return StaticClassID(); }
ValueModifier::~ValueModifier() = default;

const CObjectId& LinearValueModifier::StaticClassID() {
  static const CObjectId s_id("Linear");
  return s_id;
}
const CObjectId& LinearValueModifier::GetClassID() const { return StaticClassID(); }

float LinearValueModifier::Map(float value) const {
  // NoInputClamp concerns the lower end alone; a value above InMax is still held to InMax.
  if (m_bNoInputClamp && value < m_fInMin) return 0.0f;
  // Written with min and max because std::clamp is undefined when InMin exceeds InMax, a case that
  // has to reach the range test below.
  const float clamped = std::min(std::max(value, m_fInMin), m_fInMax);
  const float range = m_fInMax - m_fInMin;
  // Input 1000 to 7000 onto output 0 to 1 places 4000 at 0.5. The 0.001 limit keeps a zero or tiny
  // range out of the division.
  if (range > 0.001f) return m_fOutMin + (m_fOutMax - m_fOutMin) * (clamped - m_fInMin) / range;
  return (m_fOutMax + m_fOutMin) * 0.5f;
}

void DestroyValueModifier(ValueModifier* modifier) { MemDelete(modifier); }

// ---- inputs

SoundModifierInput::SoundModifierInput(SoundModifierInput&& other) noexcept { TakeFrom(other); }

SoundModifierInput& SoundModifierInput::operator=(SoundModifierInput&& other) noexcept {
  // On self-assignment Release would destroy the mapping and condition that TakeFrom is about to
  // take.
  if (this != &other) {
    Release();
    TakeFrom(other);
  }
  return *this;
}

SoundModifierInput::~SoundModifierInput() { Release(); }

const CObjectId& SoundModifierInput::GetClassID() const {
  static const CObjectId s_id("SoundModifierInput");
  return s_id;
}

void SoundModifierInput::Release() {
  DestroyValueModifier(m_pMapping);
  m_pMapping = nullptr;
  DestroyGenericCondition(m_pCondition);
  m_pCondition = nullptr;
  m_eventHandlers.Free();
  m_UpdateTargetOnEvent.Free();
}

// Overwrites the owned pointers without destroying them, so this input must be new or released.
// The source's pointers are cleared, or both destructors would destroy the same objects.
void SoundModifierInput::TakeFrom(SoundModifierInput& other) {
  m_bNeedsRefresh = other.m_bNeedsRefresh;
  m_TargetName = other.m_TargetName;
  if (!other.m_query.GetText().IsEmpty()) m_query.SetText(other.m_query.GetText().c_str());
  m_pMapping = other.m_pMapping;
  other.m_pMapping = nullptr;
  m_pCondition = other.m_pCondition;
  other.m_pCondition = nullptr;
  m_UpdateTargetOnEvent = std::move(other.m_UpdateTargetOnEvent);
  // The copies join the same nodes; the moved-from input leaves them.
  for (const auto& handler : other.m_eventHandlers) {
    m_eventHandlers.PushBack(handler);
    // A copied handler still calls the old owner. Without rebinding, an event would raise the flag
    // of the moved-from input, whose memory may be gone after an array of inputs has grown.
    m_eventHandlers[m_eventHandlers.Count() - 1].BindOwner(this, &SoundModifierInput::OnUpdateEvent);
  }
  other.m_eventHandlers.Free();
}

// Call it once per input: the subscriptions are appended to those already held, not put in their
// place.
void SoundModifierInput::Activate() {
  m_bNeedsRefresh = true;
  m_query.SetText(m_TargetName.c_str());
  if (m_pCondition != nullptr) m_pCondition->Init();
  for (const KIV::TString<char>& path : m_UpdateTargetOnEvent) {
    // Room grows to 16 handlers first and doubles from there, to 32 and 64.
    if (m_eventHandlers.Count() == m_eventHandlers.Capacity())
      m_eventHandlers.Reserve(std::max(16, m_eventHandlers.Count() * 2));
    m_eventHandlers.PushBack(RegistryMethodHandler<SoundModifierInput, void>());
    auto& handler = m_eventHandlers[m_eventHandlers.Count() - 1];
    handler.Subscribe(path.c_str());
    handler.BindOwner(this, &SoundModifierInput::OnUpdateEvent);
  }
}

void SoundModifierInput::Refresh() {
  if (!m_bNeedsRefresh) return;
  m_query.ResolveSingle();
  if (m_pCondition != nullptr) m_pCondition->Update();
  // Cleared whatever the query found: a target that was missing is looked for again after the next
  // update event or forced start, not in each frame.
  m_bNeedsRefresh = false;
}

bool SoundModifierInput::IsEnabled() const { return m_pCondition == nullptr || m_pCondition->Evaluate(); }

bool SoundModifierInput::GetValue(float& out) const {
  // Success with out untouched lets the caller's preset stand: 1 in a product, the zero vector in
  // a mean.
  if (!IsEnabled()) return true;
  float value = 0.0f;
  if (!QueryResultAsReal(m_query.GetResult(), value)) {
    out = 0.0f;
    return false;
  }
  // This mapping shapes one input; the modifier's own mapping is applied later, to the product of
  // the inputs.
  out = m_pMapping != nullptr ? m_pMapping->Map(value) : value;
  return true;
}

bool SoundModifierInput::GetVector(KIV::GVector3& out) const {
  if (!IsEnabled()) return true;
  KIV::GVector3 value;
  if (!QueryResultAsVector3(m_query.GetResult(), value)) {
    out = KIV::GVector3{0.0f, 0.0f, 0.0f};
    return false;
  }
  out = value;
  return true;
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ValueModifier::GetMetadata() {
  using V = ValueModifier;
  // Not creatable because Map is pure virtual.
  return DescribeClass<V, 6, kNotCreatable>(
      {"ValueModifier", nullptr, StaticClassID().ToUInt64(), "type"}, [](ClassProperties& p) {
        p.AddGetter<GUInt64, V>("type", &V::GetClassID);
        p.Add<GBool>("NoInputClamp", offsetof(V, m_bNoInputClamp), sizeof(GBool));
        p.Add<GReal>("InMin", offsetof(V, m_fInMin), sizeof(GReal));
        p.Add<GReal>("InMax", offsetof(V, m_fInMax), sizeof(GReal));
        p.Add<GReal>("OutMin", offsetof(V, m_fOutMin), sizeof(GReal));
        p.Add<GReal>("OutMax", offsetof(V, m_fOutMax), sizeof(GReal));
      });
}

KIV::Metadata::Class* LinearValueModifier::GetMetadata() {
  using L = LinearValueModifier;
  return DescribeClass<L, 1>({"LinearValueModifier", ValueModifier::GetMetadata(), StaticClassID().ToUInt64()},
                             [](ClassProperties& p) { p.AddGetter<GUInt64, L>("typeLinear", &L::GetClassID); });
}

KIV::Metadata::Class* SoundModifierInput::GetMetadata() {
  using I = SoundModifierInput;
  // The flag, the query and the handlers are not described, as Activate builds them from these
  // settings. The two owned pointers are the ones Release destroys.
  return DescribeClass<I, 4>({"SoundModifierInput"}, [](ClassProperties& p) {
    p.Add<GString>("TargetName", offsetof(I, m_TargetName), sizeof(GString));
    p.Add<ValueModifier*>("Mapping", offsetof(I, m_pMapping), sizeof(void*))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<GenericCondition*>("Condition", offsetof(I, m_pCondition), sizeof(void*))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.AddArray<GString>("UpdateTargetOnEvent", offsetof(I, m_UpdateTargetOnEvent), sizeof(I::m_UpdateTargetOnEvent));
  });
}

#pragma GCC diagnostic pop

// Start-up objects: the mapping family is known by its type values before any data is read.
KIV::Metadata::Class* g_pValueModifierMetadata = ValueModifier::GetMetadata();
KIV::Metadata::Class* g_pLinearValueModifierMetadata = LinearValueModifier::GetMetadata();
KIV::Metadata::Class* g_pSoundModifierInputMetadata = SoundModifierInput::GetMetadata();

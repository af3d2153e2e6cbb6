#include "vehicle/GameObjectComponent.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <typeinfo>

#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"
#include "vehicle/InputFilter.h"

void GameObjectComponent::WriteState(NET::BitStream&) const {}
void GameObjectComponent::ReadState(NET::BitStream&) {}

const KIV::uint64& GameObjectComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("GameObjectComponent");
  return s_id;
}

namespace {

// A kind's answer for one most-derived type of the family.
struct KnownKind {
  const std::type_info* type;
  KIV::uint64 kind;
  bool answer;
};

// IsOfKind for a type and kind its slot does not hold: walks the class's reflected ancestors, and
// keeps the answer in the slot once the class is described. Out of line, so that the slot lookup
// saves and restores no registers.
__attribute__((noinline)) bool FindKind(const GameObjectComponent& component, KIV::uint64 kind,
                                        const std::type_info* type, KnownKind& slot) {
  const KIV::uint64 id = component.GetClassID();
  const KIV::Metadata::Class* root = GameObjectComponent::GetMetadata();
  const KIV::Metadata::Class* described = root->FindInFamily(id);
  bool answer = id == kind;
  for (const KIV::Metadata::Class* cls = described != nullptr ? described : root; cls != nullptr && !answer;
       cls = cls->GetParent()) {
    answer = cls->GetTypeKey() == kind;
  }
  // A class not described yet may be later: its answer is not kept.
  if (described != nullptr) slot = {type, kind, answer};
  return answer;
}

}  // namespace

bool GameObjectComponent::IsOfKind(KIV::uint64 kind) const {
  // The family's type key is GetClassID, a constant of each class, so the answer follows from the
  // object's type alone. Answers for classes already described are kept per thread, one slot per
  // type and kind: components ask every frame, many times.
  constexpr unsigned kSlots = 64;
  // The game's libraries are loaded with the program: their thread data sits in the static block.
  thread_local KnownKind t_known[kSlots] __attribute__((tls_model("initial-exec")));
  const std::type_info* type = &typeid(*this);
  const KIV::uint64 mixed = (reinterpret_cast<std::uintptr_t>(type) >> 4) ^ kind ^ (kind >> 29);
  KnownKind& slot = t_known[(mixed ^ (mixed >> 6)) % kSlots];
  if (slot.type == type && slot.kind == kind) return slot.answer;
  return FindKind(*this, kind, type, slot);
}

KIV::Metadata::Class* GameObjectComponent::GetMetadata() {
  using C = GameObjectComponent;
  return DescribeClass<C, 1, kNotCreatable>({"GameObjectComponent", nullptr, GetStaticClassID(), "ClassID"},
                                            [](ClassProperties& p) { p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID); });
}

KIV::uint64 GameObjectComponentWrapperInterface::GetClassID() const {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("GameObjectComponentWrapperInterface");
  return s_id;
}

KIV::uint64 GameObjectComponentWrapperClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("T");
  return s_id;
}

InputPeripheral::InputPeripheral() : m_pFilter(new (std::nothrow) InputFilter()) { m_pHandler = m_pFilter; }

InputPeripheral::~InputPeripheral() { delete m_pFilter; }

bool InputPeripheral::SetMode(int mode) {
  if (mode == m_iMode) return false;
  m_iMode = mode;
  if (m_pFilter != nullptr) {
    m_pFilter->SetMode(mode);
    m_pFilter->SelectSet(mode);
  }
  return true;
}

Physics::Vehicle::Input InputPeripheral::Fill(const float* actions, int count, float dt) {
  auto slot = [&](int i) { return actions != nullptr && i < count ? actions[i] : 0.0f; };
  auto level = [&](int i) { return static_cast<KIV::uint8>(std::clamp(slot(i), 0.0f, 1.0f) * 127.0f); };
  auto flag = [&](int i) { return static_cast<KIV::uint8>(slot(i) != 0.0f ? 1 : 0); };
  auto axis = [&](int plus, int minus) {
    return static_cast<KIV::int8>(std::clamp(slot(plus) - slot(minus), -1.0f, 1.0f) * 127.0f);
  };
  Physics::Vehicle::Input record{};
  record.cThrottle = level(0);
  record.bShiftUp = flag(6);
  record.cFrontBrake = level(1);
  record.bShiftDown = flag(7);
  record.cRearBrake = level(8);
  record.bReverse = flag(2);
  record.cSteer = axis(5, 4);
  record.cDriver = axis(9, 10);
  record.cWeight = axis(12, 11);
  record.bRespawn = flag(25);
  record.cClutch = 0;
  record.bAssisted = flag(26);
  record.uiGameData = static_cast<KIV::uint16>(flag(27) | (flag(28) << 8));
  return m_pFilter != nullptr ? m_pFilter->Filter(record, dt) : record;
}

void InputPeripheral::WriteState(NET::BitStream& stream) const {
  if (m_pHandler == nullptr) return;
  float first = 0.0f, second = 0.0f;
  m_pHandler->GetLastInputs(first, second);
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(second));
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(first));
}

void InputPeripheral::ReadState(NET::BitStream& stream) {
  if (m_pHandler == nullptr) return;
  const float second = stream.ReadFloat();
  const float first = stream.ReadFloat();
  if (stream.HasFailed()) return;
  m_pHandler->SetLastInputs(first, second);
}

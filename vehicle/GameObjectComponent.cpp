#include "vehicle/GameObjectComponent.h"

#include <bit>

#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"

void GameObjectComponent::WriteState(NET::BitStream&) const {}
void GameObjectComponent::ReadState(NET::BitStream&) {}

const KIV::uint64& GameObjectComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("GameObjectComponent");
  return s_id;
}

bool GameObjectComponent::IsOfKind(KIV::uint64 kind) const {
  if (GetClassID() == kind) return true;
  KIV::uint64 key = 0;
  for (const KIV::Metadata::Class* cls = GetMetadata()->ResolveType(this, &key); cls != nullptr; cls = cls->GetParent()) {
    if (cls->GetTypeKey() == kind) return true;
  }
  return false;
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

bool InputPeripheral::SetMode(int mode) {
  if (mode == m_iMode) return false;
  m_iMode = mode;
  return true;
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

/*
 * Turns the raw addresses in a metadata query result into C++ values. The single-value readers go
 * through SingleValue and interpret the bytes by the XML type it reports, while the readers by
 * index check no type, so their caller must know what is stored there. CollectMetadataQueryResults
 * runs a query itself and passes on the addresses found.
 */
#include "genericlib/queries/QueryResultAccess.h"

#include <cmath>
#include <cstring>

#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/XmlType.h"

namespace query_result_access_detail {

template <class V>
V LoadValue(const void* address) {
  // Copying the bytes means that the address needs no alignment for V; V must be trivially
  // copyable.
  V value{};
  std::memcpy(&value, address, sizeof(V));
  return value;
}

// The single value's address and its XML type, or null when the result does not hold exactly one.
const void* SingleValue(const KIV::MetadataQueryResult& result, KIV::Metadata::XmlType* type) {
  // On this path type is not written, so callers test the returned pointer before they look at the
  // type.
  if (result.GetNumOfResults() != 1 || result.GetProperty() == nullptr) return nullptr;
  *type = result.GetProperty()->GetXmlType();
  return result.GetResult(0);
}

}  // namespace query_result_access_detail

bool QueryResultAsVector3(const KIV::MetadataQueryResult& result, KIV::GVector3& out) {
  KIV::Metadata::XmlType type{};
  const void* value = query_result_access_detail::SingleValue(result, &type);
  if (value == nullptr || type != KIV::Metadata::kXmlVector3) return false;
  float v[3];
  std::memcpy(v, value, sizeof(v));
  out.x = v[0];
  out.y = v[1];
  out.z = v[2];
  return true;
}

bool QueryResultAsReal(const KIV::MetadataQueryResult& result, float& out) {
  using query_result_access_detail::LoadValue;
  KIV::Metadata::XmlType type{};
  const void* value = query_result_access_detail::SingleValue(result, &type);
  if (value == nullptr) return false;
  switch (type) {
    case KIV::Metadata::kXmlInt:
    // Integers beyond 2^24 may be rounded: 16777217 becomes 16777216.0f.
    case KIV::Metadata::kXmlEnum: out = static_cast<float>(LoadValue<KIV::int32>(value)); return true;
    case KIV::Metadata::kXmlReal:
    case KIV::Metadata::kXmlTime:
    case KIV::Metadata::kXmlSpeed:
    case KIV::Metadata::kXmlAngle: out = LoadValue<float>(value); return true;
    case KIV::Metadata::kXmlBool: out = LoadValue<KIV::uint8>(value) != 0 ? 1.0f : 0.0f; return true;
    case KIV::Metadata::kXmlInt16: out = static_cast<float>(LoadValue<KIV::int16>(value)); return true;
    // Read without a sign: the byte 0xFF gives 255, not -1.
    case KIV::Metadata::kXmlInt8: out = static_cast<float>(LoadValue<KIV::uint8>(value)); return true;
    case KIV::Metadata::kXmlVector3: {
      float v[3];
      std::memcpy(v, value, sizeof(v));
      // For example (2, 3, 6) gives the square root of 4 + 9 + 36, which is 7.
      out = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      return true;
    }
    case KIV::Metadata::kXmlVector2: {
      float v[2];
      std::memcpy(v, value, sizeof(v));
      out = std::sqrt(v[0] * v[0] + v[1] * v[1]);
      return true;
    }
    default: return false;
  }
}

KIV::uint32 QueryResultIntAt(const KIV::MetadataQueryResult& result, int index) {
  const void* value = result.GetResult(index);
  return value != nullptr ? query_result_access_detail::LoadValue<KIV::uint32>(value) : 0;
}

bool CopyIdAt(const KIV::MetadataQueryResult& result, CObjectId& out, int index) {
  const void* value = result.GetResult(index);
  if (value == nullptr) return false;
  std::memcpy(&out.m_low, value, sizeof(out.m_low));
  // The high half follows the low half directly in the stored value, whatever the layout of
  // CObjectId.
  std::memcpy(&out.m_high, static_cast<const char*>(value) + sizeof(out.m_low), sizeof(out.m_high));
  return true;
}

int CollectMetadataQueryResults(const char* text, KIV::CGrowableArray<void*>& out, const KIV::Metadata::Class* required) {
  if (text == nullptr || text[0] == '\0') return 0;
  const KIV::MetadataQuery query(text, nullptr);
  KIV::MetadataQueryResult result;
  if (!query.IsValid() || !query.Execute(result)) return 0;
  // The class is tested once for the whole result and before the first append, so a mismatch
  // leaves out as it was. A result without a class fails too when one is required.
  if (required != nullptr && (result.GetClass() == nullptr || !result.GetClass()->IsA(required))) return 0;
  int added = 0;
  for (int i = 0; i < result.Count(); ++i) {
    // Objects appended before a failed growth stay in out, and the returned number counts exactly
    // those.
    if (!out.PushBack(result.GetResult(i))) break;
    ++added;
  }
  return added;
}

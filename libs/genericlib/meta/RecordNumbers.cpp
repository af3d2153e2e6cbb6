/*
 * Searches a reflected record depth first and stops at the first float that fails.
 * CheckRecordNumbers makes one Walker per call; Walk covers a class and its parents, WalkProperty
 * the elements of one property, and the two call each other for nested records. A false from Fail
 * passes up through each level, so the error keeps the path of that first failure.
 */
#include "genericlib/meta/RecordNumbers.h"

#include <cmath>

#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

namespace {

class Walker {
 public:
  Walker(std::string& error, float limit, const char* beyond) : m_error(error), m_limit(limit), m_beyond(beyond) {}

  bool Walk(const KIV::Metadata::Class* cls, const void* object, const std::string& path, int depth) {
    // The depth limit ends the recursion when records point back at each other. A record deeper
    // than 24 levels counts as passed without being read, as does a null one.
    if (cls == nullptr || object == nullptr || depth > 24) return true;
    for (const KIV::Metadata::Class* level = cls; level != nullptr; level = level->GetParent()) {
      for (int i = 0; i < level->GetPropertyCount(); ++i) {
        const KIV::Metadata::Property& property = *level->GetPropertyAt(i);
        const std::string at = path.empty() ? std::string(property.GetName()) : path + "/" + property.GetName();
        if (!WalkProperty(property, object, at, depth)) return false;
      }
    }
    return true;
  }

 private:
  bool WalkProperty(const KIV::Metadata::Property& property, const void* object, const std::string& path, int depth) {
    const int count = property.GetCount(object);
    const KIV::Metadata::Class* held = property.GetClass();
    const int floats = FloatsOfProperty(property);
    // An indirect property without a class holds pointers, and the float loop below would read
    // their address bits as numbers.
    if (held == nullptr && (floats == 0 || property.IsIndirect())) return true;
    for (int e = 0; e < count; ++e) {
      const void* element = property.GetDataPtr(object, e);
      if (element == nullptr) continue;
      // Element 3 of 4 under "A/B" is reported as "A/B[3]", a lone element as plain "A/B".
      const std::string at = count > 1 ? path + "[" + std::to_string(e) + "]" : path;
      if (held != nullptr) {
        if (property.HasFlag(KIV::Metadata::kPropertyReferenceOnly)) continue;
        const void* target = element;
        if (property.IsIndirect()) {
          target = *static_cast<const void* const*>(element);
          if (target == nullptr) continue;
        }
        // The resolved class may have properties that the declared one lacks; the declared class
        // serves when none is resolved.
        const KIV::Metadata::Class* dynamic = held->ResolveType(target, nullptr);
        if (!Walk(dynamic != nullptr ? dynamic : held, target, at, depth + 1)) return false;
        continue;
      }
      const float* values = static_cast<const float*>(element);
      for (int f = 0; f < floats; ++f) {
        if (!std::isfinite(values[f])) return Fail(at, "is not a finite number");
        // The finite test must come first, since a NaN compares false here and would pass. With
        // limit 100, -150 fails and 100 passes; a limit of 0 or less turns this test off.
        if (m_limit > 0.0f && std::fabs(values[f]) > m_limit) return Fail(at, m_beyond);
      }
    }
    return true;
  }
  bool Fail(const std::string& path, const char* what) {
    m_error = "\"" + path + "\" " + what;
    return false;
  }

  std::string& m_error;
  float m_limit;
  const char* m_beyond;
};

}  // namespace

bool CheckRecordNumbers(const void* record, const KIV::Metadata::Class* cls, std::string& error, float limit,
                        const char* beyond) {
  Walker walker(error, limit, beyond != nullptr ? beyond : "is beyond the largest value allowed");
  return walker.Walk(cls, record, "", 0);
}

int FloatsOfProperty(const KIV::Metadata::Property& property) {
  switch (property.GetXmlType()) {
    case KIV::Metadata::kXmlReal:
    case KIV::Metadata::kXmlTime:
    case KIV::Metadata::kXmlDate:
    case KIV::Metadata::kXmlSpeed:
    case KIV::Metadata::kXmlAngle:
      return 1;
    case KIV::Metadata::kXmlVector2:
      return 2;
    case KIV::Metadata::kXmlVector3:
      return 3;
    case KIV::Metadata::kXmlVector4:
    case KIV::Metadata::kXmlQuaternion:
      return 4;
    case KIV::Metadata::kXmlMatrix:
      return 16;
    default:
      return 0;
  }
}

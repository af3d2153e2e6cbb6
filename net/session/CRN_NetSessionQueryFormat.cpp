#include "net/session/CRN_NetSessionQueryFormat.h"

#include <cstring>

namespace NET {

bool CNetSessionQueryFormatBase::AttributesEqual(const NetAttribute& a, const NetAttribute& b) {
  if (a.GetType() != b.GetType()) return false;
  switch (a.GetType()) {
    case NetAttribute::kInt32: return a.GetInt32Value() == b.GetInt32Value();
    case NetAttribute::kInt64: return a.GetInt64Value() == b.GetInt64Value();
    case NetAttribute::kFloat:
      return static_cast<double>(a.GetFloatValue()) == static_cast<double>(b.GetFloatValue());
    case NetAttribute::kBytes: {
      const char* x = a.GetText();
      const char* y = b.GetText();
      return x != nullptr && y != nullptr && std::strcmp(x, y) == 0;
    }
    default: return false;
  }
}

}  // namespace NET

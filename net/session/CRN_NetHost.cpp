#include "net/session/CRN_NetHost.h"

#include <jansson.h>

#include <cmath>
#include <cstring>

namespace NET {

namespace {

int32_t AttributeAsInt32(const NetAttribute& attribute) {
  switch (attribute.GetType()) {
    case NetAttribute::kInt32: return attribute.GetInt32Value();
    case NetAttribute::kInt64: return static_cast<int32_t>(static_cast<uint32_t>(attribute.GetInt64Value()));
    case NetAttribute::kFloat: {
      const float value = attribute.GetFloatValue();
      return std::isfinite(value) && std::fabs(value) < 2147483648.0f ? static_cast<int32_t>(value) : 0;
    }
    default: return 0;
  }
}

int64_t AttributeAsInt64(const NetAttribute& attribute) {
  switch (attribute.GetType()) {
    case NetAttribute::kInt32: return attribute.GetInt32Value();
    case NetAttribute::kInt64: return attribute.GetInt64Value();
    case NetAttribute::kFloat: {
      const float value = attribute.GetFloatValue();
      return std::isfinite(value) && std::fabs(value) < 9.2e18f ? static_cast<int64_t>(value) : 0;
    }
    default: return 0;
  }
}

// Characters of a UTF-8 text (jansson has checked it).
size_t CodePoints(const char* text) {
  size_t n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if ((*p & 0xC0) != 0x80) ++n;
  }
  return n;
}

bool IntegerInRange(const json_t* row, const char* name, json_int_t low, json_int_t high, std::string& why) {
  const json_t* value = json_object_get(row, name);
  if (value == nullptr) return true;
  if (!json_is_integer(value)) {
    why = std::string("\"") + name + "\" is not an integer";
    return false;
  }
  const json_int_t n = json_integer_value(value);
  if (n < low || n > high) {
    why = std::string("\"") + name + "\" is out of range (" + std::to_string(static_cast<long long>(n)) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool CRN_NetHost::CheckRow(const json_t* row, std::string& why) {
  if (!json_is_object(row)) {
    why = "not an object";
    return false;
  }
  const json_t* id = json_object_get(row, "__rowId");
  if (!json_is_integer(id) || json_integer_value(id) == 0 || json_integer_value(id) == -1) {
    why = "no host id (\"__rowId\")";
    return false;
  }
  for (const char* name : {"TOTALPUBLIC", "TOTALPRIVATE", "FILLEDPUBLIC", "FILLEDPRIVATE"}) {
    if (!IntegerInRange(row, name, 0, kMaxSlots, why)) return false;
  }
  // More players than slots would read as negative free slots, offered to a joiner.
  for (const char* kind : {"PUBLIC", "PRIVATE"}) {
    const std::string filled = std::string("FILLED") + kind, total = std::string("TOTAL") + kind;
    if (json_integer_value(json_object_get(row, filled.c_str())) >
        json_integer_value(json_object_get(row, total.c_str()))) {
      why = "\"" + filled + "\" is above \"" + total + "\"";
      return false;
    }
  }
  if (!IntegerInRange(row, "mi_eSessionMatchType", INT32_MIN, INT32_MAX, why)) return false;
  // Published unsigned: -1 ("none") arrives as 4294967295.
  if (!IntegerInRange(row, "mi_uiGameMode", INT32_MIN, UINT32_MAX, why)) return false;
  const json_t* started = json_object_get(row, "m_bStarted");
  if (started != nullptr && !json_is_integer(started) && !json_is_boolean(started)) {
    why = "\"m_bStarted\" is not a flag";
    return false;
  }
  const json_t* name = json_object_get(row, "GS_SYS_KEY_SESSION_NAME");
  if (name != nullptr && !json_is_string(name)) {
    why = "\"GS_SYS_KEY_SESSION_NAME\" is not a text";
    return false;
  }
  if (name != nullptr && CodePoints(json_string_value(name)) > static_cast<size_t>(kMaxNameLength)) {
    why = "\"GS_SYS_KEY_SESSION_NAME\" is longer than " + std::to_string(kMaxNameLength) + " characters";
    return false;
  }
  const char* key = nullptr;
  const json_t* value = nullptr;
  json_object_foreach(const_cast<json_t*>(row), key, value) {
    if (json_is_string(value) && json_string_length(value) > kMaxTextBytes) {
      why = std::string("\"") + key + "\" is longer than " + std::to_string(kMaxTextBytes) + " bytes";
      return false;
    }
  }
  return true;
}

CRN_NetHost::CRN_NetHost(json_t* row) : m_row(json_incref(row)) {
  const json_t* name = json_object_get(m_row, "GS_SYS_KEY_SESSION_NAME");
  if (json_is_string(name)) m_name.AssignUtf8(json_string_value(name));
}

CRN_NetHost::~CRN_NetHost() { json_decref(m_row); }

int64_t CRN_NetHost::Integer(const char* name) const {
  return static_cast<int64_t>(json_integer_value(json_object_get(m_row, name)));
}

int32_t CRN_NetHost::GetTotalPublic() const { return static_cast<int32_t>(Integer("TOTALPUBLIC")); }
int32_t CRN_NetHost::GetTotalPrivate() const { return static_cast<int32_t>(Integer("TOTALPRIVATE")); }
int32_t CRN_NetHost::GetFreePublic() const {
  return static_cast<int32_t>(Integer("TOTALPUBLIC") - Integer("FILLEDPUBLIC"));
}
int32_t CRN_NetHost::GetFreePrivate() const {
  return static_cast<int32_t>(Integer("TOTALPRIVATE") - Integer("FILLEDPRIVATE"));
}
int32_t CRN_NetHost::GetFilledPrivate() const { return static_cast<int32_t>(Integer("FILLEDPRIVATE")); }
int32_t CRN_NetHost::GetFilledPublic() const {
  const int64_t filled = Integer("FILLEDPUBLIC");
  return filled == 0 ? 1 : static_cast<int32_t>(filled);
}
int32_t CRN_NetHost::GetFilledTotal() const { return GetFilledPublic() + GetFilledPrivate(); }

void CRN_NetHost::GetAttribute(NetAttribute& out, const char* name) const {
  out = NetAttribute();
  const json_t* value = name != nullptr ? json_object_get(m_row, name) : nullptr;
  if (json_is_string(value)) {
    out.SetText(json_string_value(value));
  } else if (json_is_integer(value)) {
    out.SetInt64(static_cast<int64_t>(json_integer_value(value)));
  } else if (json_is_real(value)) {
    out = NetAttribute(static_cast<float>(json_real_value(value)));
  } else if (json_is_true(value)) {
    out.SetInt64(1);
  } else if (json_is_false(value)) {
    out.SetInt64(0);
  }
}

const char16_t* CRN_NetHost::GetName(int& length) const {
  length = m_name.Length();
  return m_name.c_str();
}

int32_t CRN_NetHost::GetMatchType() const { return static_cast<int32_t>(Integer("mi_eSessionMatchType")); }

int32_t CRN_NetHost::GetGameMode() const {
  NetAttribute mode;
  GetAttribute(mode, "mi_uiGameMode");
  return mode.HasValue() ? AttributeAsInt32(mode) : -1;
}

bool CRN_NetHost::IsStarted() const { return GetAttributeInt32("m_bStarted") != 0; }

int32_t CRN_NetHost::GetAttributeInt32(const char* name) const {
  NetAttribute value;
  GetAttribute(value, name);
  return AttributeAsInt32(value);
}

int64_t CRN_NetHost::GetAttributeInt64(const char* name) const {
  NetAttribute value;
  GetAttribute(value, name);
  return AttributeAsInt64(value);
}

std::vector<std::string> CRN_NetHost::GetAttributeNames() const {
  std::vector<std::string> names;
  const char* key = nullptr;
  json_t* value = nullptr;
  json_object_foreach(m_row, key, value) {
    (void)value;
    if (std::strncmp(key, "__", 2) != 0) names.emplace_back(key);
  }
  return names;
}

uint64_t CRN_NetHost::GetRowId() const { return static_cast<uint64_t>(Integer("__rowId")); }

}  // namespace NET

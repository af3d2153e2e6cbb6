#pragma once
// Helpers of the after-effect tests: every reflected value of a record by its property path, and the
// fixture files of the folder.
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/XmlType.h"

namespace afxtest {

using Values = std::map<std::string, std::string>;

// Path "Group.Property[i]" -> printed value, nested records walked.
inline void Dump(const void* object, const KIV::Metadata::Class* cls, const std::string& prefix, Values& out) {
  for (int i = 0; i < cls->GetPropertyCount(); ++i) {
    const KIV::Metadata::Property& p = *cls->GetPropertyAt(i);
    const std::string name = prefix + p.GetName();
    const bool text = p.GetXmlType() == KIV::Metadata::kXmlText;
    const int count = text ? 1 : p.GetCount(object);
    for (int e = 0; e < count; ++e) {
      const std::string path = count > 1 ? name + "[" + std::to_string(e) + "]" : name;
      const void* value = p.GetDataPtr(object, e);
      if (p.GetTypeHandler() == nullptr && p.GetClass() != nullptr) {
        Dump(value, p.GetClass(), path + ".", out);
      } else {
        char buffer[256] = {};
        p.PrintValue(value, buffer, sizeof(buffer));
        out[path] = buffer;
      }
    }
  }
}

template <class T>
Values Dump(const T& record) {
  Values out;
  Dump(&record, T::GetMetadata(), "", out);
  return out;
}

inline std::string ReadTestData(const char* name) {
  const char* folder = std::getenv("ZEPH_TEST_DATA");
  std::ifstream in(std::string(folder != nullptr ? folder : "data") + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace afxtest

#pragma once
// NamedXmlDataRegistry: the program-wide table of named data trees read from XML files. Every
// top-level "element" node of a file becomes one record under its "key": a typed value, typed
// attributes and nested child records (configuration tables of the online sessions).
#include <map>

#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"

class CZL_XmlElement;

class NamedXmlDataRegistry {
 public:
  // Names hold at most 63 characters.
  using Name = KIV::TString<char, KIV::FixedArray<char, 64>>;

  struct Attribute {
    Name name;
    KIV::GVariant value;
  };
  struct Element {
    Name name;
    KIV::GVariant value;
    KIV::CGrowableArray<Attribute> attributes;
    KIV::CGrowableArray<Element> children;
    // The first attribute of that name, or null.
    const Attribute* FindAttribute(const char* attributeName) const;
  };

  static NamedXmlDataRegistry& GetInstance();

  // Stores the file's "element" nodes, each replacing the record of its key; false when the file
  // could not be opened or loaded, or a value is not wholly of its type (logged naming the file,
  // record and field): nothing is added or replaced then.
  bool LoadFile(const char* fileName);
  // The record of name; an empty record is inserted and returned when there is none.
  Element& Get(const char* name);
  bool Contains(const char* name) const;
  int GetCount() const { return static_cast<int>(m_records.size()); }
  // Forgets every record (tests and shutdown).
  void Clear() { m_records.clear(); }

 private:
  struct Less {
    bool operator()(const Name& a, const Name& b) const { return a < b; }
  };

  std::map<Name, Element, Less> m_records;
};

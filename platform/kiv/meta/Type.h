#pragma once
// KIV::Metadata::Type: what reflection knows of one kind of value.
//
// A type has a name, an identifier (KIV::Hash64 of the name, or an identifier given directly) and the
// size of one element. Its virtual operations convert one element between memory and text and compare
// two elements; classes (records) and enumerations are types too. Every operation takes element
// addresses as a property's accessor gives them (for a text held by pointer: the address of the
// pointer), and may be given the property that describes the element, which some types need (the
// length of a fixed text, the enumeration of an enumeration property).
#include "kiv/core/Hash.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {

class Action;
class Class;
class Enum;
class Property;

// Results of Type::Compare.
enum CompareResult : int {
  kCompareEqual = 0,
  kCompareGreater = 1,  // the first value is greater
  kCompareLess = 2,     // the first value is smaller
};

class KIV_API Type {
 public:
  constexpr Type(const char* name, uint32 size) : m_name(name), m_id(Hash64(name)), m_size(size) {}
  constexpr Type(uint64 id, uint32 size) : m_name(nullptr), m_id(id), m_size(size) {}
  Type(const Type&) = delete;
  Type& operator=(const Type&) = delete;
  virtual ~Type();

  const char* GetName() const { return m_name != nullptr ? m_name : ""; }
  uint64 GetId() const { return m_id; }
  uint32 GetSize() const { return m_size; }

  // Text to value. With a target, fills it and returns it; without one (null target), returns a new
  // value where the type can make one (texts held by pointer), else null. Null also when the text
  // cannot be read: the target is then left as it was. A null text reads as "".
  virtual void* FromString(void* target, const char* text, const Property* property) const;

  // Value to text, always terminated when outSize > 0. False when the value could not be printed or
  // the text had to be cut to fit.
  virtual bool ToString(const void* value, char* out, int outSize, const Property* property) const;

  // kCompareEqual, kCompareGreater or kCompareLess. A type without an order answers equal.
  virtual int Compare(const void* a, const void* b, const Property* property) const;

  // The named action of this type (classes declare them), or null.
  virtual const Action* GetAction(const char* name) const;

  virtual const Class* AsClass() const { return nullptr; }
  virtual const Enum* AsEnum() const { return nullptr; }

 private:
  const char* m_name;
  uint64 m_id;
  uint32 m_size;
};

// Copies text into out (at most outSize - 1 characters, always terminated when outSize > 0); false
// when it had to be cut.
KIV_API bool CopyText(const char* text, char* out, int outSize);

// Empties out (when it has room) and answers false: the result for a value that cannot be printed.
inline bool NoText(char* out, int outSize) {
  if (out != nullptr && outSize > 0) out[0] = '\0';
  return false;
}

}  // namespace Metadata
}  // namespace KIV

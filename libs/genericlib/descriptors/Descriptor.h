#pragma once
// Descriptor: one node of a parsed descriptor file (a state machine, a state, a page element, an
// automation item...), read before any object is created from it.
//
// A descriptor has the identifier of the XML element kind it was made for, a name, the identifiers
// of the templates it names (other descriptors of the same set, merged in by DescriptorSet), its
// property entries and its owned children. Descriptors live in engine-allocator memory (object kind):
// they are made by descriptor factories or by Clone, and a parent destroys its children with
// Descriptor::Delete. Derived descriptor classes add no data; they answer their own factory
// identifier and clone themselves as their own class.
#include "genericlib/CObjectId.h"
#include "genericlib/descriptors/PropertyData.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class Descriptor : public PropertyDataSet {
 public:
  enum ResolveState : KIV::int32 { kNotResolved = 0, kResolving = 1, kResolved = 2 };

  Descriptor() = default;
  // The copy of Descriptor::CopyConstruct: property entries shared, children deep-copied.
  Descriptor(const Descriptor& source) : PropertyDataSet() { CopyConstruct(source); }
  Descriptor& operator=(const Descriptor&) = delete;
  // Destroys the children.
  ~Descriptor() override;

  virtual const CObjectId& GetElementId() const { return m_oElementId; }
  virtual const KIV::TString<char>& GetName() const { return m_szName; }
  virtual KIV::TString<char>& GetNameRef() { return m_szName; }
  // Takes ownership; null is ignored.
  virtual void AddChild(Descriptor* child);
  virtual int GetChildCount() const { return m_Children.Count(); }
  // Null outside 0..count-1.
  virtual Descriptor* GetChild(int index) const;
  // The identifier of the factory of this class: the empty-name value for the base class.
  virtual CObjectId GetFactoryId() const { return CObjectId(); }
  // A deep copy of the same class (NewCopy), or null when memory ran out.
  virtual Descriptor* Clone() const { return NewCopy(*this); }

  // The state the factories give a new descriptor: element identifier and name copied, no
  // properties or children, and one template identifier per name of templateText, which lists names
  // separated by commas (runs of commas separate names; no name is empty).
  void Create(const CObjectId& elementId, const char* name, const char* templateText);
  // Takes the source's property pointers, name, state, templates and element identifier, and a clone
  // of each of its children. Meant for a descriptor that is still empty.
  void CopyConstruct(const Descriptor& source);

  // True when this descriptor or, depth first, one of its descendants has the property with a value
  // equal to text, ignoring case.
  bool HasPropertyValue(const char* name, const char* text) const;

  // A new T copied from source in engine-allocator memory, or null. Clone of derived classes.
  template <class T>
  static T* NewCopy(const T& source) {
    void* block = KIV::IAllocator::Instance()->Allocate(sizeof(T), "", 0, "", KIV::kAllocObject);
    return block != nullptr ? new (block) T(source) : nullptr;
  }
  // Destroys a descriptor made by a factory or by Clone and gives its memory back; null is ignored.
  static void Delete(Descriptor* descriptor);

  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_oElementId;
  KIV::TString<char> m_szName;
  KIV::int32 m_eResolveState = kNotResolved;
  KIV::CGrowableArray<CObjectId> m_TemplateNames;
  KIV::CGrowableArray<Descriptor*> m_Children;
};

#pragma once
// ResourceManagement::ResourceParam: the parameter record of every resource request.
//
// It holds attributes (texts of at most 256 characters by attribute identifier, kept sorted by
// identifier as unsigned 64-bit numbers, so identifiers are unique), sub-resource components with
// parameters of their own, and an optional custom parameter that is cloned with the record.
// Copies are deep: a copy shares nothing with its source.
#include "genericlib/CObjectId.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace ResourceManagement {

// Race and menu configuration carried to the resource constructors.
class CustomParamBase {
 public:
  CustomParamBase() = default;
  // A new copy from the engine allocator (MemNew); null when it cannot be made.
  virtual CustomParamBase* Clone() const = 0;
  virtual ~CustomParamBase();

  // What kind of configuration the parameter carries, and which one of the race's (-1: none).
  KIV::int32 m_iKind = 0;
  KIV::int32 m_iIndex = -1;

 protected:
  CustomParamBase(const CustomParamBase&) = default;
  CustomParamBase& operator=(const CustomParamBase&) = default;
};

// Destroys a custom parameter made through the engine allocator. Null is ignored.
void DestroyCustomParam(CustomParamBase* custom);

class ResourceParam {
 public:
  static constexpr int kMaxAttributeLength = 256;
  using AttributeText = KIV::TString<char, KIV::FixedArray<char, kMaxAttributeLength + 1>>;

  struct Attribute {
    CObjectId id;
    AttributeText value;
  };

  struct Component {
    CObjectId id;      // may be the empty identifier
    CObjectId typeId;
    ResourceParam* param = nullptr;  // owned
  };

  constexpr ResourceParam() = default;
  ResourceParam(const ResourceParam& other);
  ResourceParam& operator=(const ResourceParam& other);
  ~ResourceParam();

  // Inserts the attribute at its sorted place, or replaces the text of the one with that id. Texts
  // longer than 256 characters keep their first 256.
  bool SetAttribute(const CObjectId& id, const char* text);
  // True when the attribute exists and its text is not empty.
  bool HasAttribute(const CObjectId& id) const;
  void RemoveAttribute(const CObjectId& id);
  // The stored text, or a shared empty text when the id is absent.
  const AttributeText& GetAttribute(const CObjectId& id) const;
  int GetAttributeCount() const { return m_attributes.Count(); }
  const Attribute& GetAttributeAt(int index) const { return m_attributes[index]; }

  // Appends a component with a copy of param.
  bool AddComponent(const CObjectId& typeId, const ResourceParam& param, const CObjectId& id);
  // Removes the component at index, keeping the order of the others; ignored beyond the count.
  void RemoveComponent(int index);
  int GetComponentCount() const { return m_components.Count(); }
  const Component& GetComponentAt(int index) const { return m_components[index]; }
  Component& GetComponentAt(int index) { return m_components[index]; }

  // The custom parameter, owned by the record (null when none).
  const CustomParamBase* GetCustom() const { return m_custom; }
  CustomParamBase* GetCustom() { return m_custom; }
  // Takes ownership of custom; the previous one is destroyed.
  void SetCustom(CustomParamBase* custom);

  // The empty record shared by the resource management (constant initialisation; never changed).
  static const ResourceParam& GetEmpty();

 private:
  // Index of the first attribute whose id is not below id (the count when none).
  int LowerBound(const CObjectId& id) const;
  void CopyFrom(const ResourceParam& other);
  void Release();

  KIV::CGrowableArray<Attribute> m_attributes;
  KIV::CGrowableArray<Component> m_components;
  CustomParamBase* m_custom = nullptr;
};

}  // namespace ResourceManagement

#pragma once
// The base of every blend setup object (nodes, transitions, conditions). Each object type declares
// its settings once in a program-wide registry; each object holds one value per declared setting,
// in declaration order, stored in blend setup files as named records.
#include <cstdint>

#include "animation/attributes/Attributes.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/String.h"

namespace MCore {
class Attribute;
class AttributeSettings;
class AttributeSettingsSet;
class Stream;
}  // namespace MCore

namespace AnimKit {

class BlendSetup;
class BlendSetupInstance;
class BlendSetupNode;
class MotionSet;

class BlendSetupObject {
 public:
  MCORE_MEMORYOBJECTCATEGORY(561)
  enum BaseType : uint32_t { BASETYPE_NODE = 1, BASETYPE_TRANSITION = 2, BASETYPE_CONDITION = 3 };
  // Bits of an object's flag word in a blend setup instance, cleared at the start of every update.
  // Each pass tests its bit first, so an object that feeds several others runs once per frame.
  enum InstanceFlag : uint32_t {
    FLAG_OUTPUT = 0x1,
    FLAG_UPDATE = 0x4,
    FLAG_TOPDOWNUPDATE = 0x8,
    FLAG_POSTUPDATE = 0x10,
    FLAG_MOTIONEXTRACTION = 0x20,
    FLAG_SYNCED = 0x40,
    FLAG_RESYNC = 0x80,
    FLAG_SYNCINDEX_CHANGED = 0x100,
  };

  // An object made for a blend setup is added to it by its kind's constructor (nodes add
  // themselves); destruction takes it out again.
  explicit BlendSetupObject(BlendSetup* blendSetup = nullptr);
  virtual ~BlendSetupObject();
  BlendSetupObject(const BlendSetupObject&) = delete;
  BlendSetupObject& operator=(const BlendSetupObject&) = delete;

  virtual uint32_t GetType() const = 0;
  virtual uint32_t GetBaseType() const = 0;
  virtual const char* GetTypeString() const = 0;
  virtual const char* GetPaletteName() const { return GetTypeString(); }
  // "%s: %s" of the type string and the parameter string.
  virtual MCore::String GetSummary() const;
  virtual MCore::String GetTooltip() const { return GetSummary(); }
  // Declares the type's settings; called once per type.
  virtual void RegisterAttributes() {}
  // Removes and deletes the registry entry of the type.
  virtual void UnregisterAttributes();
  virtual bool WriteAttributes(MCore::Stream& stream, bool swapToBigEndian) const;
  virtual bool ReadAttributes(MCore::Stream& stream, uint32_t count, uint32_t fileVersion, uint32_t streamEndian);
  // Asked to take over a file value that cannot be stored directly; index -1 when the object has
  // no setting of that name. The attribute stays the caller's.
  virtual bool ConvertAttribute(int32_t index, const MCore::Attribute* attribute, const char* internalName);
  virtual bool WriteCustomData(MCore::Stream&, bool) const { return true; }
  virtual bool ReadCustomData(MCore::Stream&, uint32_t, uint32_t) { return true; }
  virtual void RecursiveCollectObjects(MCore::Array<BlendSetupObject*>& objects) { objects.Add(this); }

  // Palette category of authoring tools.
  virtual uint32_t GetPaletteCategory() const { return 0; }
  // A new object of the same type for a blend setup, with default attributes (null for a type
  // that cannot be created by the factory).
  virtual BlendSetupObject* CreateNew(BlendSetup*) { return nullptr; }
  // Base: only marks the object updated in the instance.
  virtual void Update(BlendSetupInstance* instance, float timeDelta);
  // Base: a bare record holding only the object, made when the instance has none.
  virtual void UpdateUniqueData(BlendSetupInstance* instance);
  virtual void OnUpdateAttributes() {}
  virtual void OnChangeMotionSet(BlendSetupInstance*, MotionSet*) {}
  virtual void OnRenamedNode(BlendSetup*, BlendSetupNode*, const char*) {}
  virtual void OnCreatedNode(BlendSetup*, BlendSetupNode*) {}
  virtual void OnRemoveNode(BlendSetup*, BlendSetupNode*) {}
  virtual void RecursiveOnChangeMotionSet(BlendSetupInstance* instance, MotionSet* motionSet) {
    OnChangeMotionSet(instance, motionSet);
  }
  virtual uint32_t GetVersion() const { return 1; }
  // Bytes of type data written after the attributes.
  virtual uint32_t GetCustomDataSize() const { return 0; }
  virtual void RecursiveInitForInstance(BlendSetupInstance* instance) { InitForInstance(instance); }
  // Prepares what the object needs in an instance (pose buffers, motion instances).
  virtual void InitForInstance(BlendSetupInstance*) {}

  // The object's record in an instance: Reset when there is one.
  void ResetUniqueData(BlendSetupInstance* instance);

  BlendSetup* GetBlendSetup() const { return m_blendSetup; }
  void SetBlendSetup(BlendSetup* blendSetup) { m_blendSetup = blendSetup; }

  // Declarations.
  MCore::AttributeSettings* RegisterAttribute(const char* displayName, const char* internalName,
                                              const char* description, uint32_t interfaceType);
  void RegisterSyncAttribute();
  void RegisterEventFilterAttribute();
  void CreateAttributeInfo();

  // Registry queries for the object's type.
  uint32_t GetNumAttributes() const;
  // Null when the type has no such declaration.
  MCore::AttributeSettings* GetAttributeSettings(uint32_t index) const;
  // The internal name of a declaration ("" when there is none).
  const char* GetAttributeName(uint32_t index) const;
  bool HasAttributeInfo() const;
  // Letter case ignored.
  int32_t FindAttributeIndex(const char* internalName) const;

  // Values.
  void CreateAttributeValues();
  uint32_t GetNumAttributeValues() const { return m_attributeValues.GetLength(); }
  MCore::Attribute* GetAttribute(uint32_t index) const { return m_attributeValues[index]; }
  // The number an attribute holds: a float as it is, an int32 converted, a bool as 1 or 0; 0 for
  // no attribute or another type. Read inline: nodes read their numbers this way at every pass.
  static float GetAttributeAsFloat(const MCore::Attribute* attribute) {
    if (!attribute) {
      return 0.0f;
    }
    switch (attribute->GetType()) {
      case MCore::AttributeFloat::TYPE_ID_VALUE:
        return static_cast<const MCore::AttributeFloat*>(attribute)->GetValue();
      case MCore::AttributeInt32::TYPE_ID_VALUE:
        return static_cast<float>(static_cast<const MCore::AttributeInt32*>(attribute)->GetValue());
      case MCore::AttributeBool::TYPE_ID_VALUE:
        return static_cast<const MCore::AttributeBool*>(attribute)->GetValue() ? 1.0f : 0.0f;
      default:
        return 0.0f;
    }
  }
  bool SkipAttributes(MCore::Stream& stream, uint32_t count, uint32_t fileVersion, uint32_t streamEndian);
  MCore::String CreateParameterString() const;
  void InitAttributesFromCommandLine(const char* text);
  void LogAttributeInfo() const;

  int32_t GetObjectIndex() const { return m_objectIndex; }
  void SetObjectIndex(int32_t index) { m_objectIndex = index; }

  // Deletes every type's declarations (the blend setup manager's destruction).
  static void ClearAttributeRegistry();
  // The attribute type a blend setup parameter of that interface type gets (0 and a warning for none).
  static uint32_t GetAttributeTypeForInterfaceType(uint32_t interfaceType);

 protected:
  MCore::AttributeSettingsSet* FindAttributeSettingsSet() const;

 private:
  void DeleteAttributeValues();

  MCore::Array<MCore::Attribute*> m_attributeValues;

 protected:
  BlendSetup* m_blendSetup = nullptr;

 private:
  int32_t m_objectIndex = -1;
};

}  // namespace AnimKit

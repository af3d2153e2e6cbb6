#include "animation/blend/BlendSetupObject.h"

#include "animation/attributes/AttributeSettings.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/attributes/Attributes.h"
#include "animation/mcore/CommandLine.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Stream.h"

namespace AnimKit {
using namespace MCore;

namespace {

struct RegistryEntry {
  MCORE_MEMORYOBJECTCATEGORY(561)
  uint32_t typeId = 0;
  AttributeSettingsSet settings;
};

// Filled at start-up on one thread, read afterwards.
Array<RegistryEntry*>& Registry() {
  // Kept for the whole process: a kit that is never shut down still reaches its entries at exit.
  static Array<RegistryEntry*>* registry = new Array<RegistryEntry*>(561);
  return *registry;
}

RegistryEntry* FindEntry(uint32_t typeId) {
  for (RegistryEntry* e : Registry()) {
    if (e->typeId == typeId) {
      return e;
    }
  }
  return nullptr;
}

// One record's header: type id, stored size and the internal name.
bool ReadRecordHeader(Stream& stream, bool swap, uint32_t& typeId, uint32_t& size, String& name) {
  return ReadU32(stream, typeId, swap) && ReadU32(stream, size, swap) && ReadText(stream, name, swap);
}

// Reads a value of the record and checks it filled exactly the stored size.
bool ReadRecordValue(Stream& stream, uint32_t size, uint32_t streamEndian, Attribute& value) {
  if (size > stream.GetBytesLeft()) {
    return false;
  }
  const uint32_t start = stream.GetPos();
  return value.Read(stream, streamEndian) && stream.GetPos() - start == size;
}

}  // namespace

BlendSetupObject::BlendSetupObject(BlendSetup* blendSetup) : m_attributeValues(561), m_blendSetup(blendSetup) {
  if (Registry().GetMaxLength() == 0) {
    Registry().Reserve(25);
  }
}

BlendSetupObject::~BlendSetupObject() {
  if (m_blendSetup) {
    m_blendSetup->RemoveObject(this);
    m_blendSetup = nullptr;
  }
  DeleteAttributeValues();
}

void BlendSetupObject::Update(BlendSetupInstance* instance, float) {
  instance->EnableObjectFlags(this, FLAG_UPDATE);
}

void BlendSetupObject::UpdateUniqueData(BlendSetupInstance* instance) {
  if (!instance->GetUniqueData(this)) {
    instance->SetUniqueData(new BlendSetupUniqueData(this));
  }
}

void BlendSetupObject::ResetUniqueData(BlendSetupInstance* instance) {
  if (BlendSetupUniqueData* data = instance->GetUniqueData(this)) {
    data->Reset();
  }
}

void BlendSetupObject::DeleteAttributeValues() {
  for (Attribute* a : m_attributeValues) {
    delete a;
  }
  m_attributeValues.Clear(true);
}

String BlendSetupObject::GetSummary() const {
  String s;
  s.Format("%s: %s", GetTypeString(), CreateParameterString().AsChar());
  return s;
}

void BlendSetupObject::UnregisterAttributes() {
  Array<RegistryEntry*>& registry = Registry();
  for (uint32_t i = 0; i < registry.GetLength(); ++i) {
    if (registry[i]->typeId == GetType()) {
      delete registry[i];
      registry.Remove(i);
      return;
    }
  }
}

void BlendSetupObject::ClearAttributeRegistry() {
  for (RegistryEntry* e : Registry()) {
    delete e;
  }
  Registry().Clear(true);
}

void BlendSetupObject::CreateAttributeInfo() {
  if (!FindEntry(GetType())) {
    RegistryEntry* e = new RegistryEntry();
    e->typeId = GetType();
    Registry().Add(e);
  }
}

AttributeSettings* BlendSetupObject::RegisterAttribute(const char* displayName, const char* internalName,
                                                       const char* description, uint32_t interfaceType) {
  CreateAttributeInfo();
  AttributeSettings* s = new AttributeSettings();
  s->SetName(displayName);
  s->SetInternalName(internalName);
  s->SetDescription(description);
  s->SetInterfaceType(interfaceType);
  FindEntry(GetType())->settings.Add(s);
  return s;
}

void BlendSetupObject::RegisterSyncAttribute() {
  AttributeSettings* s = RegisterAttribute(
      "Sync Mode", "sync",
      "The synchronisation mode. Event track based sync uses the sync events of the event tracks; full clip based "
      "sync ignores the events and syncs the motions as full clips. Event track based sync falls back to full clip "
      "sync when the track holds no sync events.",
      4);
  s->AddComboValue("Disabled");
  s->AddComboValue("Event Track Based");
  s->AddComboValue("Full Clip Based");
  s->SetDefaultValue(CreateAttributeInt32(1));
}

void BlendSetupObject::RegisterEventFilterAttribute() {
  AttributeSettings* s = RegisterAttribute("Event Filter Mode", "eventMode",
                                           "Controls which events are passed further up the hierarchy.", 4);
  s->AddComboValue("Master Node Only");
  s->AddComboValue("Slave Node Only");
  s->AddComboValue("Both Nodes");
  s->AddComboValue("Most Active");
  s->SetDefaultValue(CreateAttributeInt32(3));
}

AttributeSettingsSet* BlendSetupObject::FindAttributeSettingsSet() const {
  RegistryEntry* e = FindEntry(GetType());
  return e ? &e->settings : nullptr;
}

uint32_t BlendSetupObject::GetNumAttributes() const {
  const AttributeSettingsSet* set = FindAttributeSettingsSet();
  return set ? set->GetNumSettings() : 0;
}

AttributeSettings* BlendSetupObject::GetAttributeSettings(uint32_t index) const {
  const AttributeSettingsSet* set = FindAttributeSettingsSet();
  return set && index < set->GetNumSettings() ? set->GetSettings(index) : nullptr;
}

const char* BlendSetupObject::GetAttributeName(uint32_t index) const {
  const AttributeSettings* s = GetAttributeSettings(index);
  return s ? s->GetInternalName() : "";
}

bool BlendSetupObject::HasAttributeInfo() const { return FindEntry(GetType()) != nullptr; }

int32_t BlendSetupObject::FindAttributeIndex(const char* internalName) const {
  const AttributeSettingsSet* set = FindAttributeSettingsSet();
  if (!set) {
    return -1;
  }
  for (uint32_t i = 0; i < set->GetNumSettings(); ++i) {
    if (set->GetSettings(i)->GetInternalNameString().IsEqualNoCase(internalName)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void BlendSetupObject::CreateAttributeValues() {
  DeleteAttributeValues();
  const uint32_t n = GetNumAttributes();
  m_attributeValues.Reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const AttributeSettings* s = GetAttributeSettings(i);
    const Attribute* def = s ? s->GetDefaultValue() : nullptr;
    m_attributeValues.Add(def ? def->Clone() : nullptr);
  }
}

bool BlendSetupObject::ConvertAttribute(int32_t, const Attribute*, const char*) { return false; }

bool BlendSetupObject::WriteAttributes(Stream& stream, bool swap) const {
  for (uint32_t i = 0; i < m_attributeValues.GetLength(); ++i) {
    const Attribute* a = m_attributeValues[i];
    const AttributeSettings* settings = GetAttributeSettings(i);
    if (!settings) {
      return false;
    }
    const String& name = settings->GetInternalNameString();
    if (!a || !WriteU32(stream, a->GetType(), swap) || !WriteU32(stream, a->GetStreamSize(), swap) ||
        !WriteText(stream, name.AsChar(), name.GetLength(), swap) || !a->Write(stream, swap)) {
      return false;
    }
  }
  return true;
}

bool BlendSetupObject::ReadAttributes(Stream& stream, uint32_t count, uint32_t, uint32_t streamEndian) {
  const bool swap = streamEndian == 1;
  AttributeFactory* factory = GetAttributeFactory();
  for (uint32_t r = 0; r < count; ++r) {
    uint32_t typeId = 0;
    uint32_t size = 0;
    String name;
    if (!ReadRecordHeader(stream, swap, typeId, size, name)) {
      return false;
    }
    const int32_t index = FindAttributeIndex(name.AsChar());
    Attribute* slot = index >= 0 && static_cast<uint32_t>(index) < m_attributeValues.GetLength()
                          ? m_attributeValues[static_cast<uint32_t>(index)]
                          : nullptr;
    if (slot && slot->GetType() == typeId) {
      if (!ReadRecordValue(stream, size, streamEndian, *slot)) {
        return false;
      }
      continue;
    }
    Attribute* temporary = factory ? factory->CreateAttributeByType(typeId) : nullptr;
    if (!temporary) {
      if (index < 0 || !slot) {
        LogWarning("BlendSetupObject::ReadAttributes() - Skipping attribute '%s' as the attribute is not found in the "
                   "node (objectType='%s').",
                   name.AsChar(), GetTypeString());
      } else {
        LogWarning("BlendSetupObject::ReadAttributes() - Skipping attribute '%s' as the attribute type changed "
                   "(fileAttribType=%d, nodeAttribType=%d (%s), objectType=%s). We also cannot convert the attribute.",
                   name.AsChar(), static_cast<int>(typeId), static_cast<int>(slot->GetType()), slot->GetTypeString(),
                   GetTypeString());
      }
      if (!stream.Forward(size)) {
        return false;
      }
      continue;
    }
    if (!ReadRecordValue(stream, size, streamEndian, *temporary)) {
      delete temporary;
      return false;
    }
    const bool converted = ConvertAttribute(index, temporary, name.AsChar());
    if (index < 0 || !slot) {
      if (converted) {
        LogWarning("BlendSetupObject::ReadAttributes() - Successfully converted attribute '%s' from which the key name "
                   "changed (fileAttribType=%s, objectType=%s).",
                   name.AsChar(), temporary->GetTypeString(), GetTypeString());
      } else {
        LogWarning("BlendSetupObject::ReadAttributes() - Skipping attribute '%s' as it doesn't exist in the object and "
                   "cannot be converted (fileAttribType=%s, objectType=%s).",
                   name.AsChar(), temporary->GetTypeString(), GetTypeString());
      }
    } else if (converted) {
      LogWarning("BlendSetupObject::ReadAttributes() - Converted attribute attribute '%s' from type "
                 "(fileAttribType=%s, nodeAttribType=%s, objectType=%s).",
                 name.AsChar(), temporary->GetTypeString(), slot->GetTypeString(), GetTypeString());
    } else {
      LogWarning("BlendSetupObject::ReadAttributes() - Skipping attribute '%s' as the attribute type changed "
                 "(fileAttribType=%s, nodeAttribType=%s, objectType=%s). The conversion failed.",
                 name.AsChar(), temporary->GetTypeString(), slot->GetTypeString(), GetTypeString());
    }
    delete temporary;
  }
  return true;
}

bool BlendSetupObject::SkipAttributes(Stream& stream, uint32_t count, uint32_t, uint32_t streamEndian) {
  for (uint32_t r = 0; r < count; ++r) {
    uint32_t typeId = 0;
    uint32_t size = 0;
    String name;
    if (!ReadRecordHeader(stream, streamEndian == 1, typeId, size, name) || !stream.Forward(size)) {
      return false;
    }
  }
  return true;
}

String BlendSetupObject::CreateParameterString() const {
  String result;
  String value;
  for (uint32_t i = 0; i < m_attributeValues.GetLength(); ++i) {
    const char* name = GetAttributeName(i);
    const Attribute* a = m_attributeValues[i];
    if (!a || !a->ConvertToString(value)) {
      LogWarning("AnimKit::BlendSetupObject::CreateParameterString() - failed to convert the value for attribute '%s' "
                 "into a string (probably dont know how to handle the data type).",
                 name);
      continue;
    }
    if (i != 0) {
      result.Append(' ');
    }
    result.Append('-').Append(name).Append(" \"").Append(value.AsChar()).Append('"');
  }
  return result;
}

void BlendSetupObject::InitAttributesFromCommandLine(const char* text) {
  const CommandLine line(text);
  for (uint32_t i = 0; i < line.GetNumParameters(); ++i) {
    const char* name = line.GetParameterName(i).AsChar();
    const char* value = line.GetParameterValue(i).AsChar();
    const int32_t index = FindAttributeIndex(name);
    if (index < 0) {
      LogWarning("AnimKit::BlendSetupObject::InitAttributesFromCommandLine() - Failed to find internal attribute with "
                 "name '%s' for object type '%s'",
                 name, GetTypeString());
      continue;
    }
    Attribute* slot = static_cast<uint32_t>(index) < m_attributeValues.GetLength()
                          ? m_attributeValues[static_cast<uint32_t>(index)]
                          : nullptr;
    if (!slot || !slot->InitFromString(value)) {
      LogWarning("AnimKit::BlendSetupObject::InitAttributesFromCommandLine() - Failed to convert the value string '%s' "
                 "for attribute '%s' into real data for object type '%s'",
                 value, name, GetTypeString());
    }
  }
}

void BlendSetupObject::LogAttributeInfo() const {
  const AttributeSettingsSet* set = FindAttributeSettingsSet();
  if (!set) {
    LogInfo("BlendSetup Object '%s' (type=%d) has no registered attributes!", GetTypeString(),
            static_cast<int>(GetType()));
    return;
  }
  LogInfo("BlendSetup Object '%s' (type=%d) has %d registered attributes:", GetTypeString(),
          static_cast<int>(GetType()), static_cast<int>(set->GetNumSettings()));
  auto text = [](const Attribute* a) {
    String s;
    if (!a || !a->ConvertToString(s)) {
      s = "";
    }
    return s;
  };
  for (uint32_t i = 0; i < set->GetNumSettings(); ++i) {
    const AttributeSettings* s = set->GetSettings(i);
    const Attribute* def = s->GetDefaultValue();
    LogInfo("- Attribute #%d:", static_cast<int>(i));
    LogInfo("  + Name           : %s", s->GetName());
    LogInfo("  + Description    : %s", s->GetDescription());
    LogInfo("  + Interface Type : %d", static_cast<int>(s->GetInterfaceType()));
    LogInfo("  + Data Type      : %s", def ? def->GetTypeString() : "");
    LogInfo("  + Current Value  : %s",
            text(i < m_attributeValues.GetLength() ? m_attributeValues[i] : nullptr).AsChar());
    LogInfo("  + Default Value  : %s", text(def).AsChar());
    if (s->GetMinValue()) {
      LogInfo("  + Minimum Value  : %s", text(s->GetMinValue()).AsChar());
    }
    if (s->GetMaxValue()) {
      LogInfo("  + Maximum Value  : %s", text(s->GetMaxValue()).AsChar());
    }
  }
}

uint32_t BlendSetupObject::GetAttributeTypeForInterfaceType(uint32_t interfaceType) {
  static const uint32_t kTypes[] = {
      AttributeFloat::TYPE_ID_VALUE,   AttributeFloat::TYPE_ID_VALUE,   AttributeInt32::TYPE_ID_VALUE,
      AttributeInt32::TYPE_ID_VALUE,   AttributeInt32::TYPE_ID_VALUE,   AttributeBool::TYPE_ID_VALUE,
      AttributeVector2::TYPE_ID_VALUE, AttributeVector3::TYPE_ID_VALUE, AttributeVector4::TYPE_ID_VALUE,
      AttributeString::TYPE_ID_VALUE,  AttributeColor::TYPE_ID_VALUE,   AttributeString::TYPE_ID_VALUE,
      AttributeNodeMask::TYPE_ID_VALUE, AttributeString::TYPE_ID_VALUE, AttributeString::TYPE_ID_VALUE,
      AttributeString::TYPE_ID_VALUE,  AttributeInt32::TYPE_ID_VALUE,   AttributeString::TYPE_ID_VALUE,
      AttributeRotation::TYPE_ID_VALUE, AttributeGoalNode::TYPE_ID_VALUE, 0,
      AttributeParameterMask::TYPE_ID_VALUE, 0, AttributeStateFilterLocal::TYPE_ID_VALUE};
  const uint32_t type = interfaceType < sizeof(kTypes) / sizeof(kTypes[0]) ? kTypes[interfaceType] : 0;
  if (type == 0) {
    LogWarning("Unknown data type for interface type %d.", static_cast<int>(interfaceType));
  }
  return type;
}

}  // namespace AnimKit

/*
 * Turns XML elements into package descriptors, platform properties, binder groups and behaviour
 * flows. Each reader walks the child elements once and offers every child to a chain of "IfNamed"
 * helpers, where the first one that recognises the name claims it and ends the chain. Values are
 * stored straight into the target object, so whatever the XML leaves out keeps its earlier value.
 * The core file can pull in further files through ReadConfigFile, which opens, reads and closes
 * each one before the walk goes on. Binders are checked against the packages in the core, so the
 * core file has to be read before the binders file.
 */
#include "savesystem/layer/ConfigReaders.h"

#include <cstring>

#include "db/XmlColumns.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/TextHelpers.h"
#include "savesystem/binders/BinderRegistry.h"
#include "savesystem/layer/Descriptors.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "xmllib/ZL_XmlDoc.h"

namespace SaveSystem {

namespace {

// Both limits count characters without the terminator, so buffers are declared one larger.
constexpr int kMaxPath = 255;
constexpr int kMaxIdText = 1023;

const char16_t* TextOf(CZL_XmlElement* element) { return ElementText(element); }

bool Named(CZL_XmlElement* element, const char16_t* name) { return DB::TagIsNoCase(element, name); }

// The element's text narrowed into out (outSize bytes), false without text.
bool NarrowText(CZL_XmlElement* element, char* out, int outSize) {
  const char16_t* text = TextOf(element);
  // out stays untouched here, so a caller that ignores the result must have filled the buffer
  // beforehand.
  if (text == nullptr) return false;
  WStrToMultiByte(text, out, outSize);
  return true;
}

// Unlike the ReadXml...IfNamed readers, this also answers false for a matching element without
// text, because the caller would otherwise use an unfilled path buffer.
bool ReadPathIfNamed(char* out, CZL_XmlElement* element, const char16_t* name) {
  return Named(element, name) && NarrowText(element, out, kMaxPath + 1);
}

bool IdFromText(CObjectId& out, const char16_t* text) {
  if (text == nullptr) return false;
  char narrow[kMaxIdText + 1];
  WStrToMultiByte(text, narrow, sizeof(narrow));
  out = CObjectId(narrow);
  return true;
}

// Leaves out alone and answers false when the attribute is absent, which lets callers skip the
// whole element.
bool ReadIdAttribute(CObjectId& out, CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || !element->HasAttribute(name)) return false;
  return IdFromText(out, element->GetAttributeW(name));
}

void ReadPackageList(SaveSystemCore& core, CZL_XmlElement* list);

PackageDescriptor* NewPackage(CZL_XmlElement* element) {
  auto* package = MemNew<PackageDescriptor>();
  if (package != nullptr) ReadPackageDescriptor(*package, element);
  return package;
}

// An entry is either a descriptor written in place or the path of a file whose root is the
// descriptor. A file that cannot be opened adds no package, and the list continues with the next
// entry.
void ReadPackageList(SaveSystemCore& core, CZL_XmlElement* list) {
  for (CZL_XmlElement* child = DB::FirstChildElement(list); child != nullptr; child = DB::NextChildElement(child)) {
    if (Named(child, u"PackageDescriptor")) {
      core.InsertPackage(NewPackage(child));
    } else if (Named(child, u"PackageDescriptorFile")) {
      char path[kMaxPath + 1];
      if (NarrowText(child, path, sizeof(path))) {
        // Capturing core by reference is fine because ReadConfigFile runs the callback before it
        // returns.
        ReadConfigFile(path, [&core](CZL_XmlElement* root) { core.InsertPackage(NewPackage(root)); });
      }
    } else {
      return;  // the first foreign element ends the list
    }
  }
}

}  // namespace

// Looks at the first child only: text that follows a nested element is not found.
const char16_t* ElementText(CZL_XmlElement* element) {
  CZL_XmlElement* node = element != nullptr ? element->GetFirstChild() : nullptr;
  if (node == nullptr || !node->IsText()) return nullptr;
  const char16_t* text = node->GetTextW();
  // Empty text becomes null too, so callers need a single test for "no value".
  return text != nullptr && text[0] != 0 ? text : nullptr;
}

// The document travels as void* so that the template in the header needs no XML document type.
// After false there is nothing to close.
bool OpenConfigRoot(const char* path, void** document, CZL_XmlElement** root) {
  CZL_XmlDoc* opened = DB::OpenXmlDocument(path, root);
  *document = opened;
  return opened != nullptr;
}

void CloseConfigRoot(void* document) { DB::CloseXmlDocument(static_cast<CZL_XmlDoc*>(document)); }

// The result says that the name matched, not that a value was read. For example, "maybe" in a
// matching element returns true and leaves out as it was, which still stops the caller's chain.
bool ReadXmlBoolIfNamed(bool& out, CZL_XmlElement* element, const char16_t* name) {
  if (!Named(element, name)) return false;
  const char16_t* text = TextOf(element);
  if (text == nullptr) return true;
  if (WStrCompareNoCase(text, u"yes") == 0 || WStrCompareNoCase(text, u"true") == 0) {
    out = true;
  } else if (WStrCompareNoCase(text, u"no") == 0 || WStrCompareNoCase(text, u"false") == 0) {
    out = false;
  }
  return true;
}

bool ReadXmlUIntIfNamed(KIV::uint32& out, CZL_XmlElement* element, const char16_t* name) {
  if (!Named(element, name)) return false;
  // Without text the number is not read at all, yet the element still counts as taken.
  if (TextOf(element) != nullptr) out = element->GetUInt(out);
  return true;
}

// There is no size parameter: out must have room for kMaxShortText + 1 bytes, whatever field is
// passed.
bool ReadXmlShortTextIfNamed(char* out, CZL_XmlElement* element, const char16_t* name) {
  if (!Named(element, name)) return false;
  NarrowText(element, out, PackageDescriptor::kMaxShortText + 1);
  return true;
}

bool ReadXmlIdIfNamed(CObjectId& out, CZL_XmlElement* element, const char16_t* name) {
  if (!Named(element, name)) return false;
  // The result is dropped on purpose: an element without text keeps the old id but is still
  // claimed. Callers that must tell the two apart test TextOf first, as ReadFlowsFile does.
  IdFromText(out, TextOf(element));
  return true;
}

void ReadSaveFile(SaveFileDescriptor& file, CZL_XmlElement* element) {
  for (CZL_XmlElement* c = DB::FirstChildElement(element); c != nullptr; c = DB::NextChildElement(c)) {
    char path[kMaxPath + 1];
    KIV::int32 size = 0;
    // The || chain stops at the first reader that claims the element, so at most one field changes
    // per child and the order of elements in the file is free.
    if (ReadXmlIdIfNamed(file.m_Id, c, u"Id") || ReadXmlShortTextIfNamed(file.m_szFileName, c, u"FileName") ||
        ReadXmlBoolIfNamed(file.m_bIsNotSlottable, c, u"IsNotSlottable") ||
        ReadXmlBoolIfNamed(file.m_bHasDependencyGroup, c, u"HasDependencyGroup") ||
        ReadXmlBoolIfNamed(file.m_bIsSecured, c, u"IsSecured") ||
        ReadXmlBoolIfNamed(file.m_bHasFixedSize, c, u"HasFixedSize") ||
        ReadXmlBoolIfNamed(file.m_bHasMaximumSize, c, u"HasMaximumSize") ||
        ReadXmlBoolIfNamed(file.m_bSkipOnLoad, c, u"SkipOnLoad") ||
        ReadXmlBoolIfNamed(file.m_bIsChuncked, c, u"IsChuncked") ||
        ReadXmlIntIfNamed(file.m_iChunckSizeKB, c, u"ChunckSizeKB") ||
        ReadXmlUIntIfNamed(file.m_uiDependencyGroup, c, u"DependencyGroup")) {
      continue;
    }
    // Both elements feed the same field, so the later one in the file wins: a fixed size of 4
    // followed by a maximum size of 8 leaves 8. Which kind of limit it is comes from the separate
    // HasFixedSize and HasMaximumSize flags.
    if (ReadXmlIntIfNamed(size, c, u"FixedSizeKB") || ReadXmlIntIfNamed(size, c, u"MaximumSizeKB")) {
      file.m_iSizeKB = size;
    } else if (ReadPathIfNamed(path, c, u"DefaultTarget")) {
      // The descriptor makes its own copy, so the path buffer may go out of scope with this
      // iteration.
      file.SetDefaultTarget(path);
    } else if (Named(c, u"Type")) {
      const char16_t* text = TextOf(c);
      // Cleared first, so a missing or unknown word gives 0 instead of keeping the earlier type,
      // in contrast to the bool fields.
      file.m_uiType = 0;
      if (text != nullptr && WStrCompareNoCase(text, u"header") == 0) file.m_uiType = SaveFileDescriptor::kTypeHeader;
      if (text != nullptr && WStrCompareNoCase(text, u"body") == 0) file.m_uiType = SaveFileDescriptor::kTypeBody;
      if (text != nullptr && WStrCompareNoCase(text, u"internal") == 0) file.m_uiType = SaveFileDescriptor::kTypeInternal;
    } else if (Named(c, u"Contains")) {
      const char16_t* text = TextOf(c);
      // Same rule as for Type: only the three known words give a nonzero value.
      file.m_iContains = 0;
      if (text != nullptr && WStrCompareNoCase(text, u"serializable") == 0) {
        file.m_iContains = SaveFileDescriptor::kContainsSerializable;
      }
      if (text != nullptr && WStrCompareNoCase(text, u"memory") == 0) file.m_iContains = SaveFileDescriptor::kContainsMemory;
      if (text != nullptr && WStrCompareNoCase(text, u"file") == 0) file.m_iContains = SaveFileDescriptor::kContainsFile;
    }
  }
}

void ReadPackageDescriptor(PackageDescriptor& p, CZL_XmlElement* element) {
  for (CZL_XmlElement* c = DB::FirstChildElement(element); c != nullptr; c = DB::NextChildElement(c)) {
    if (ReadXmlIdIfNamed(p.m_PackageId, c, u"PackageId") ||
        ReadXmlBoolIfNamed(p.m_bHasUserDefinedName, c, u"HasUserDefinedName") ||
        ReadXmlBoolIfNamed(p.m_bHasUserDefinedDescription, c, u"HasUserDefinedDescription") ||
        p.m_UIName.ReadFromXml(c, u"UIName") || p.m_DashBoardFixedName.ReadFromXml(c, u"DashBoardFixedName") ||
        p.m_DashBoardFixedDescription.ReadFromXml(c, u"DashBoardFixedDescription") ||
        ReadXmlBoolIfNamed(p.m_bIsNecessary, c, u"IsNecessary") || ReadXmlBoolIfNamed(p.m_bIsAutosave, c, u"IsAutosave") ||
        ReadXmlBoolIfNamed(p.m_bIsMultiSlot, c, u"IsMultiSlot") ||
        ReadXmlBoolIfNamed(p.m_bAllSlotsNeededOnCreation, c, u"AllSlotsNeededOnCreation") ||
        ReadXmlBoolIfNamed(p.m_bIsMultiInstance, c, u"IsMultiInstance") ||
        ReadXmlIntIfNamed(p.m_iMaxMultiInstancePackages, c, u"MaxMultiInstancePackages") ||
        ReadXmlIntIfNamed(p.m_iNumSlots, c, u"NumSlots") ||
        ReadXmlShortTextIfNamed(p.m_szPackagePrefix, c, u"PackagePrefix") ||
        ReadXmlShortTextIfNamed(p.m_szName, c, u"Name") || ReadXmlBoolIfNamed(p.m_bIsCopyable, c, u"IsCopyable") ||
        ReadXmlBoolIfNamed(p.m_bIsAsync, c, u"IsAsync") || ReadXmlBoolIfNamed(p.m_bUseGameUI, c, u"UseGameUI")) {
      continue;
    }
    if (!Named(c, u"SaveFiles")) continue;
    // Files are appended in document order, and that position is the index FindSaveFile reports. A
    // second SaveFiles element adds to the list rather than replacing it.
    for (CZL_XmlElement* f = DB::FirstChildElement(c); f != nullptr; f = DB::NextChildElement(f)) {
      if (!Named(f, u"SaveFile")) continue;
      auto* file = MemNew<SaveFileDescriptor>();
      if (file == nullptr) continue;
      ReadSaveFile(*file, f);
      // Once stored, the file belongs to the package, whose destructor deletes it; a file that was
      // not stored has to be deleted here.
      if (!p.m_SaveFiles.PushBack(file)) MemDelete(file);
    }
  }
}

void ReadPlatformProperties(PlatformProperties& properties, CZL_XmlElement* root) {
  for (CZL_XmlElement* c = DB::FirstChildElement(root); c != nullptr; c = DB::NextChildElement(c)) {
    if (!ReadXmlBoolIfNamed(properties.m_bCanHaveStreammableFiles, c, u"CanHaveStreammableFiles") &&
        !ReadXmlBoolIfNamed(properties.m_bDisableAutosaveOnError, c, u"DisableAutosaveOnError") &&
        !ReadXmlBoolIfNamed(properties.m_bUseFilesMaxSizeOnCheckSpace, c, u"UseFilesMaxSizeOnCheckSpace")) {
      // The first element that is none of the three ends the reading, so properties placed after
      // it keep their values.
      return;
    }
  }
}

void ReadCoreFile(SaveSystemCore& core, CZL_XmlElement* root) {
  for (CZL_XmlElement* c = DB::FirstChildElement(root); c != nullptr; c = DB::NextChildElement(c)) {
    char path[kMaxPath + 1];
    if (Named(c, u"PackageDescriptors")) {
      ReadPackageList(core, c);
    } else if (ReadPathIfNamed(path, c, u"PackageDescriptorsFile")) {
      // The root of the referenced file stands in for the PackageDescriptors element; its own name
      // is not checked.
      ReadConfigFile(path, [&core](CZL_XmlElement* list) { ReadPackageList(core, list); });
    } else if (ReadPathIfNamed(path, c, u"PlatformProperties")) {
      ReadConfigFile(path, [&core](CZL_XmlElement* props) { ReadPlatformProperties(core.GetPlatformProperties(), props); });
    } else if (Named(c, u"DeviceProperties")) {
      // Nothing on this platform.
    } else {
      // Everything unclaimed ends up here, including a path element without text; it has an effect
      // only if the title reader accepts the name.
      core.GetTitleName().ReadFromXml(c, u"TitleName");
    }
  }
}

void ReadBindersFile(BinderRegistry& binders, SaveSystemCore& core, CZL_XmlElement* root) {
  for (CZL_XmlElement* p = DB::FirstChildElement(root); p != nullptr; p = DB::NextChildElement(p)) {
    CObjectId packageId;
    if (!Named(p, u"Package") || !ReadIdAttribute(packageId, p, u"PackageId")) continue;
    const PackageDescriptor* package = core.FindPackage(packageId);
    // The package is looked up first, so a package unknown to the core gets no group list.
    KIV::CGrowableArray<BinderGroup*>* groups = package != nullptr ? binders.CreateGroupList(packageId) : nullptr;
    if (groups == nullptr) continue;
    for (CZL_XmlElement* g = DB::FirstChildElement(p); g != nullptr; g = DB::NextChildElement(g)) {
      CObjectId groupId;
      if (!Named(g, u"Group") || !ReadIdAttribute(groupId, g, u"GroupId")) continue;
      auto* group = MemNew<BinderGroup>();
      if (group == nullptr) continue;
      group->m_GroupId = groupId;
      for (CZL_XmlElement* f = DB::FirstChildElement(g); f != nullptr; f = DB::NextChildElement(f)) {
        CObjectId fileId;
        // Only files that the package descriptor declares are kept. With files A and B declared, a
        // group naming A and C ends up with A alone.
        if (Named(f, u"File") && ReadIdAttribute(fileId, f, u"FileId") && package->FindSaveFile(fileId) != nullptr) {
          group->m_FileIds.PushBack(fileId);
        }
      }
      // A group without a valid file is dropped; otherwise the list takes the pointer, and it is
      // deleted here only if the push fails.
      if (group->m_FileIds.IsEmpty() || !groups->PushBack(group)) MemDelete(group);
    }
  }
}

namespace {

void ReadParam(BehaviourFlow& flow, CZL_XmlElement* param) {
  CObjectId id;
  char type[kMaxIdText + 1];
  if (!ReadIdAttribute(id, param, u"Id") || !param->HasAttribute(u"Type")) return;
  WStrToMultiByte(param->GetAttributeW(u"Type"), type, sizeof(type));
  if (flow.m_Params.Find(id) != nullptr) return;  // the first value wins
  // Type names are compared as ids, so the text is hashed once and then matched against each known
  // name.
  const CObjectId typeId(type);
  KIV::GVariant value;
  if (typeId == CObjectId("bool")) {
    bool b = false;
    // Passing the element's own name makes the name test succeed, so the value reader can be
    // reused for any tag. Without usable text the value stays false, as the numbers below stay 0.
    ReadXmlBoolIfNamed(b, param, param->GetNameW());
    value.SetBool(b);
  } else if (typeId == CObjectId("int")) {
    KIV::int32 i = 0;
    ReadXmlIntIfNamed(i, param, param->GetNameW());
    value.SetInt(i);
  } else if (typeId == CObjectId("real")) {
    float f = 0.0f;
    DB::ReadFloatElement(f, param, param->GetNameW());
    value.SetReal(f);
  } else if (typeId == CObjectId("string")) {
    // Zeroed because NarrowText writes nothing without text; the value is then an empty string.
    // Longer text is cut to 31 characters.
    char text[PackageDescriptor::kMaxShortText + 1] = {};
    NarrowText(param, text, sizeof(text));
    value.SetString(text);
  } else if (typeId == CObjectId("objectId")) {
    CObjectId v;
    IdFromText(v, TextOf(param));
    value.SetId(v);
  } else {
    // An unknown type stores nothing, so a later Param with the same id can still set the value.
    return;
  }
  flow.m_Params.Insert(id, value);
}

}  // namespace

void ReadFlowsFile(FlowRunner& runner, CZL_XmlElement* root) {
  for (CZL_XmlElement* f = DB::FirstChildElement(root); f != nullptr; f = DB::NextChildElement(f)) {
    if (!Named(f, u"BehaviourFlow")) continue;
    auto* flow = MemNew<BehaviourFlow>();
    if (flow == nullptr) continue;
    CObjectId flowId;
    for (CZL_XmlElement* c = DB::FirstChildElement(f); c != nullptr; c = DB::NextChildElement(c)) {
      if (ReadXmlIdIfNamed(flowId, c, u"FlowId")) continue;
      if (Named(c, u"Config")) {
        for (CZL_XmlElement* p = DB::FirstChildElement(c); p != nullptr; p = DB::NextChildElement(p)) {
          if (Named(p, u"Param")) ReadParam(*flow, p);
        }
      } else if (Named(c, u"BehaviourList")) {
        for (CZL_XmlElement* b = DB::FirstChildElement(c); b != nullptr; b = DB::NextChildElement(b)) {
          CObjectId behaviour;
          // The text test is needed because ReadXmlIdIfNamed also answers true for an empty
          // element, which would append a default id.
          if (Named(b, u"BehaviourId") && TextOf(b) != nullptr && ReadXmlIdIfNamed(behaviour, b, u"BehaviourId")) {
            flow->m_Behaviours.PushBack(behaviour);
          }
        }
      }
    }
    // Added only after all children are read, since FlowId may stand anywhere in the element. The
    // runner receives the pointer and it is not used here again.
    runner.AddFlow(flowId, flow);
  }
}

}  // namespace SaveSystem

#pragma once
// Readers of the save system's configuration files. Element names compare without regard to ASCII
// case; comments are skipped; an element without text reads as absent (the field keeps its value).
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace SaveSystem {

class BinderRegistry;
class FlowRunner;
class PackageDescriptor;
class SaveFileDescriptor;
class SaveSystemCore;
struct PlatformProperties;

// The element's text (its first child, when that is a text node), or null when it has none.
const char16_t* ElementText(CZL_XmlElement* element);

// The five value readers: each takes the element when its name matches and answers whether it did.
// "yes"/"true" and "no"/"false" in any case for bools (other text leaves the value).
bool ReadXmlBoolIfNamed(bool& out, CZL_XmlElement* element, const char16_t* name);
bool ReadXmlUIntIfNamed(KIV::uint32& out, CZL_XmlElement* element, const char16_t* name);
// At most 31 characters (out has room for 32).
bool ReadXmlShortTextIfNamed(char* out, CZL_XmlElement* element, const char16_t* name);
// KIV::Hash64 of the text (at most 1023 characters).
bool ReadXmlIdIfNamed(CObjectId& out, CZL_XmlElement* element, const char16_t* name);

void ReadSaveFile(SaveFileDescriptor& file, CZL_XmlElement* element);
void ReadPackageDescriptor(PackageDescriptor& package, CZL_XmlElement* element);
void ReadPlatformProperties(PlatformProperties& properties, CZL_XmlElement* root);
// The core file (packages, descriptor files, platform properties, title).
void ReadCoreFile(SaveSystemCore& core, CZL_XmlElement* root);
void ReadBindersFile(BinderRegistry& binders, SaveSystemCore& core, CZL_XmlElement* root);
void ReadFlowsFile(FlowRunner& runner, CZL_XmlElement* root);

// Opens a configuration file and hands its root to read; false when it cannot be opened.
template <class Read>
bool ReadConfigFile(const char* path, Read read);
bool OpenConfigRoot(const char* path, void** document, CZL_XmlElement** root);
void CloseConfigRoot(void* document);

template <class Read>
bool ReadConfigFile(const char* path, Read read) {
  void* document = nullptr;
  CZL_XmlElement* root = nullptr;
  if (!OpenConfigRoot(path, &document, &root)) return false;
  read(root);
  CloseConfigRoot(document);
  return true;
}

}  // namespace SaveSystem

/*
 * Keeps the thread's current set-up object in a thread-local pointer that scopes swap and restore,
 * and leaves opening, parsing and closing to XmlMetadataReader.
 */
#include "vehicle/VehicleSetupFiles.h"

#include <cstring>

#include "genericlib/xml/XmlMetadataReader.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {
thread_local VehicleSetupFiles* t_currentSetupFiles = nullptr;
}  // namespace

VehicleSetupFiles::~VehicleSetupFiles() {
  for (Document& document : m_documents) Close(document.doc);
  m_documents.clear();
}

VehicleSetupFiles::Scope::Scope(VehicleSetupFiles& files) : m_previous(t_currentSetupFiles) {
  t_currentSetupFiles = &files;
}

// Puts back what the constructor saved, so nested scopes must end in the reverse order of their
// opening.
VehicleSetupFiles::Scope::~Scope() { t_currentSetupFiles = m_previous; }

VehicleSetupFiles* VehicleSetupFiles::Current() { return t_currentSetupFiles; }

CZL_XmlDoc* VehicleSetupFiles::Open(const char* path, CZL_XmlElement*& root) {
  return XmlMetadataReader::OpenDocument(path, root);
}

void VehicleSetupFiles::Close(CZL_XmlDoc* doc) { XmlMetadataReader::CloseDocument(doc); }

bool VehicleSetupFiles::Find(const char* path, CZL_XmlElement*& root) const {
  for (const Document& document : m_documents) {
    if (std::strcmp(document.path.c_str(), path) == 0) {
      // True even with a null root: a file that did not parse counts as found and is not opened
      // again.
      root = document.root;
      return true;
    }
  }
  return false;
}

void* VehicleSetupFiles::ReadFile(const char* path, void* object, const KIV::Metadata::Class* cls) {
  void* result = nullptr;
  WithRoot(path, [&](CZL_XmlElement* root) {
    if (root == nullptr) return;
    XmlMetadataReader reader;
    result = reader.ReadElement(root, object, cls);
  });
  return result;
}

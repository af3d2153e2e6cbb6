#include "savesystem/dlc/ContentHelper.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/XmlColumns.h"
#include "kiv/core/Utf8Check.h"
#include "kiv/files/FileSystem.h"
#include "savesystem/SaveSystemIds.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// Identity files are a few lines; anything larger is not one.
constexpr KIV::int64 kMaxIdFileSize = 1 << 20;

bool ReadSmallFile(const char* path, std::string& out) {
  KIV::GFile* file = KIV::fopen(path, KIV::kFileRead);
  if (file == nullptr) return false;
  const KIV::int64 size = KIV::fsize(file);
  bool ok = size >= 0 && size <= kMaxIdFileSize;
  if (ok) {
    out.assign(static_cast<size_t>(size), '\0');
    ok = size == 0 || KIV::fread(out.data(), 1, out.size(), file) == out.size();
  }
  KIV::fclose(file);
  return ok;
}

// "%u": decimal digits only (sscanf would also take a sign and wrap a negative number).
bool ParseUnsigned(const char* text, KIV::uint32& out) {
  if (text == nullptr) return false;
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  if (*text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || value > 0xFFFFFFFFull) return false;
  out = static_cast<KIV::uint32>(value);
  return true;
}

bool HasDotDot(const char* text) { return std::strstr(text, "..") != nullptr; }

}  // namespace

bool ContentHelper::IsSafeAliasName(const char* text) {
  if (text == nullptr || *text == '\0' || HasDotDot(text)) return false;
  return std::strpbrk(text, ":/\\") == nullptr;
}

bool ContentHelper::IsSafePackagePath(const char* text) {
  if (text == nullptr || *text == '\0' || text[0] == '/' || text[0] == '\\') return false;
  if (std::strchr(text, ':') != nullptr) return false;
  // A ".." component anywhere could climb out of the package folder.
  const char* part = text;
  while (true) {
    const size_t length = std::strcspn(part, "/\\");
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    if (part[length] == '\0') return true;
    part += length + 1;
  }
}

bool ContentHelper::PackageInfo::ReadIdFile(const char* path) {
  std::string text;
  if (path == nullptr || !ReadSmallFile(path, text)) return false;
  if (!KIV::IsWellFormedUtf8(text.data(), text.size())) {
    SaveSystem::SaveSystemLog().Error("%s: the package identity file is not UTF-8 text", path);
    return false;
  }
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || root == nullptr) return false;

  bool namesSafe = true;
  for (const TiXmlElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const std::string& tag = element->ValueStr();
    if (tag == "ID") {
      if (const char* key = element->Attribute("key")) {
        m_key = key;
        m_id = CObjectId(key);
      }
    } else if (tag == "Name") {
      if (const char* name = element->Attribute("value")) m_name = name;
    } else if (tag == "PackageFileInfo") {
      for (const TiXmlElement* child = element->FirstChildElement("File"); child != nullptr;
           child = child->NextSiblingElement("File")) {
        PackageFile file;
        const char* name = child->Attribute("Name");
        file.name = name != nullptr ? name : "";
        if (ParseUnsigned(child->Attribute("Size"), file.size)) file.sizeGiven = 1;
        if (!IsSafePackagePath(file.name.c_str())) {
          SaveSystem::SaveSystemLog().Error("%s: the package file \"%s\" is not a path inside the package", path,
                                file.name.c_str());
          namesSafe = false;
        }
        if (!AddFile(file)) return false;
      }
    }
  }
  if (m_key.IsEmpty() || m_files.Count() == 0) return false;
  // The key names the package's drive alias and the name is shown and kept beside it: neither may
  // name another drive or climb out of a folder.
  if (!IsSafeAliasName(m_key.c_str()) || !IsSafeAliasName(m_name.c_str())) {
    SaveSystem::SaveSystemLog().Error("%s: the package key \"%s\" or name \"%s\" cannot name a drive", path, m_key.c_str(),
                          m_name.c_str());
    return false;
  }
  return namesSafe;
}

bool ContentHelper::PackageInfo::ReadResources(const char* path) {
  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* document = path != nullptr ? DB::OpenXmlDocument(path, &root) : nullptr;
  if (document == nullptr) return false;
  bool ok = true;
  for (CZL_XmlElement* child = DB::FirstChildElement(root); ok && child != nullptr;
       child = DB::NextChildElement(child)) {
    if (!DB::TagIsNoCase(child, u"Resource")) continue;
    Resource resource;
    DB::ReadStringAttribute(resource.type, child, u"Type");
    DB::ReadStringAttribute(resource.file, child, u"File");
    if (resource.type.Length() > kMaxResourceTypeLength || resource.file.Length() > kMaxResourceFileLength) {
      SaveSystem::SaveSystemLog().Error("%s: a resource type or file name is too long", path);
      ok = false;
    } else if (!IsSafePackagePath(resource.file.c_str())) {
      SaveSystem::SaveSystemLog().Error("%s: the resource file \"%s\" is not a path inside the package", path,
                            resource.file.c_str());
      ok = false;
    } else {
      ok = AddResource(resource);
    }
  }
  DB::CloseXmlDocument(document);
  return ok;
}

/*
 * Maps relative data paths to files of installed packages. LoadPackage cuts the relative path out
 * of a full path and files it under its package; Resolve looks the same key up in each package and
 * picks one match. Both turn backslashes into slashes before making the key, as otherwise equal
 * paths would not meet.
 */
#include "genericlib/modules/GenericDataContentManager.h"
#include "genericlib/BaseLogContexts.h"
#include "kiv/core/LogContext.h"

#include <algorithm>
#include <cstring>

namespace {

// Case-insensitive (ASCII and Latin-1 letters) comparison of two paths.
int ContentPathCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Compared as unsigned, so Latin-1 letters above 127 sort after ASCII ones.
    const unsigned char ca = static_cast<unsigned char>(KIV::ToUpperLatin1(*a));
    const unsigned char cb = static_cast<unsigned char>(KIV::ToUpperLatin1(*b));
    if (ca != cb || ca == 0) return static_cast<int>(ca) - static_cast<int>(cb);
  }
}

}  // namespace

GenericDataContentManager::GenericDataContentManager() {
  CriticalSectionLock::Init(m_Lock, 0, "GenericDataContentManager");
  m_Candidates.Reserve(8);
}

GenericDataContentManager::~GenericDataContentManager() {
  m_Candidates.Free();
  m_Packages.Free();
  m_Lock.initialised = false;
}

bool GenericDataContentManager::LoadPackage(const char* path, const CObjectId& package, const char* /*elementName*/) {
  CriticalSectionLock lock(m_Lock);
  PackageEntry* entry = m_Packages.GetOrInsert(package);
  if (entry == nullptr) return false;
  entry->id = package;
  if (path == nullptr) return false;

  KIV::TString<char> copy(path);
  copy.Replace('\\', '/');
  static const char kContentPart[] = "/Content/";
  const int at = copy.Find(kContentPart);
  if (at < 0) return false;
  // The array size counts the terminating null, hence the minus one: in "dlc/Content/a.xml" the
  // match is at 3, so start is 3 + 9 = 12 and the relative path is "a.xml".
  const int start = at + static_cast<int>(sizeof kContentPart) - 1;
  if (start >= copy.Length()) return false;
  const char* relative = copy.c_str() + start;
  const CObjectId key(relative);
  if (entry->files.Find(key) != nullptr) return false;
  ContentFile file;
  file.relativePath = relative;
  file.fullPath = path;
  return entry->files.Insert(key, std::move(file)).second;
}

void GenericDataContentManager::RemovePackage(const CObjectId& package) {
  CriticalSectionLock lock(m_Lock);
  m_Packages.Erase(package);
}

bool GenericDataContentManager::Resolve(const char* path, PathText& out) {
  out = path != nullptr ? path : "";
  CriticalSectionLock lock(m_Lock);
  out.Replace('\\', '/');
  const CObjectId key(out.c_str());
  m_Candidates.Clear();
  for (auto& package : m_Packages) {
    // The candidates borrow the text of the stored paths, so the lock must be held until the
    // winner is copied into out.
    if (const ContentFile* file = package.value.files.Find(key)) m_Candidates.PushBack(file->fullPath.c_str());
  }
  if (m_Candidates.IsEmpty()) {
    // Restores the caller's spelling, because out had its backslashes replaced to form the key.
    out = path != nullptr ? path : "";
    return false;
  }
  // Sorts in descending order, so the greatest path lands at index 0: "p/b.xml" comes before
  // "P/A.xml".
  std::sort(m_Candidates.begin(), m_Candidates.end(),
            [](const char* a, const char* b) { return ContentPathCompareNoCase(a, b) > 0; });
  out = m_Candidates[0];
  m_Candidates.Clear();
  return true;
}

int GenericDataContentManager::GetPackageCount() {
  CriticalSectionLock lock(m_Lock);
  return m_Packages.Count();
}

namespace {
const KIV::LogContext g_GenericContentLog("/DLC/GENERIC_CONTENT");
}  // namespace

const KIV::LogContext& GenericContentLog() { return g_GenericContentLog; }

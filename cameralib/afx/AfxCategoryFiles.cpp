// The after-effect category manager's files: the category file (the tree of categories and the
// parameter files they name) and the parameter files (each category's values, its colour look-up
// keys along the track and its flares).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cameralib/AfxCategories.h"
#include "cameralib/AfxSplineSamples.h"
#include "cameralib/CameraLibLog.h"
#include "xmllib/ZL_XmlDoc.h"

namespace cameralib {

namespace afx_files_detail {

// Each UTF-16 unit outside ASCII becomes one '?', so names that differ only in such characters
// come out equal.
std::string Narrow(const char16_t* wide) {
  std::string text;
  if (wide == nullptr) return text;
  for (const char16_t* c = wide; *c != 0; ++c) text.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  return text;
}

std::string NameOf(CZL_XmlElement* element) { return element != nullptr ? Narrow(element->GetNameW()) : ""; }

// Folds the case of ASCII letters alone, independent of the locale. b must not be null.
bool Same(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  // Both texts must end together: "AddFlar" against "AddFlare" leaves the loop at 7 without a
  // mismatch and is refused here.
  return i == a.size() && b[i] == 0;
}

// Opens and reads a document the way the game reads every XML file; null when it does not read.
CZL_XmlDoc* OpenRead(const char* path) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr || path[0] == '\0') return nullptr;
  CZL_XmlDoc* doc = manager->OpenDocument(path, true);
  if (doc == nullptr) return nullptr;
  if (!manager->ReadOrWrite(doc, false) || doc->GetRoot() == nullptr) {
    // A document that does not read is closed here, so a null result leaves the caller nothing to
    // release; a returned document is the caller's to close.
    manager->Close(doc);
    return nullptr;
  }
  return doc;
}

// The nested set of a group of a category's values (null when the group is not one).
CZL_VariantParamsSet* GroupSet(CZL_AfxCategory& category, const std::string& group) {
  int index = -1;
  bool isRecord = false;
  // A plain value is found by name as well but has no nested set, so the record flag decides too.
  if (category.GetContent().FindProperty(group.c_str(), &index, &isRecord) == nullptr || !isRecord) return nullptr;
  return category.GetParamsVariant(index);
}

}  // namespace afx_files_detail

namespace afx_files_detail {

std::string Upper(const char* text) {
  std::string out = text != nullptr ? text : "";
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace afx_files_detail

namespace {

// A variable is kept under its upper-case name in brackets, the way the category files write it.
std::string VariableKey(const char* name) {
  // "dir" and "Dir" both become "[DIR]", so setting either replaces the same variable.
  std::string key = "[";
  key += afx_files_detail::Upper(name);
  key += ']';
  return key;
}

}  // namespace

void CZL_AfxCategoryMng::SetVariable(const char* name, const char* value) {
  if (name == nullptr || name[0] == '\0') return;
  const std::string key = VariableKey(name);
  const std::string text = value != nullptr ? value : "";
  // An existing variable keeps its place in the list, and that place is the order in which
  // ExpandVariables applies it.
  for (auto& variable : m_Variables) {
    if (variable.first == key) {
      variable.second = text;
      return;
    }
  }
  m_Variables.emplace_back(key, text);
}

const char* CZL_AfxCategoryMng::GetVariable(const char* name) const {
  const std::string key = VariableKey(name);
  for (const auto& variable : m_Variables) {
    // The pointer leads into the stored text, so it must not be kept across a later SetVariable.
    if (variable.first == key) return variable.second.c_str();
  }
  return nullptr;
}

std::string CZL_AfxCategoryMng::ExpandVariables(const char* fileName, bool* startsWithKey) const {
  std::string text = fileName != nullptr ? fileName : "";
  bool leading = false;
  // Variables are applied in list order: a value may contain the key of a later variable and have
  // it expanded, but not that of an earlier one.
  for (const auto& variable : m_Variables) {
    // Keys match without case; the value goes in as written.
    size_t from = 0;
    for (;;) {
      // Upper keeps the length, so a position found in the folded copy is valid in text. The copy
      // is made again on each turn because the replacement changes text.
      const std::string upper = afx_files_detail::Upper(text.c_str());
      const size_t at = upper.find(variable.first, from);
      if (at == std::string::npos) break;
      if (at == 0) leading = true;
      text.replace(at, variable.first.size(), variable.second);
      // Continues behind the inserted value, since a value containing its own key would otherwise
      // be expanded forever. "[DATA]/a.xml" with the value "C:/x" becomes "C:/x/a.xml" and the
      // search resumes at 4.
      from = at + variable.second.size();
    }
  }
  if (startsWithKey != nullptr) *startsWithKey = leading;
  return text;
}

bool CZL_AfxCategoryMng::LoadFile(const char* path) {
  CZL_XmlDoc* doc = afx_files_detail::OpenRead(path);
  if (doc == nullptr) {
    CameraLibLog().Warning("CZL_AfxCategoryMng::LoadFile: %s cannot be read", path != nullptr ? path : "(null)");
    return false;
  }
  for (CZL_XmlElement* child = doc->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (child->IsElement()) ReadCategoryElement(child);
  }
  CZL_XmlMng::GetInstance()->Close(doc);
  // Goes through the whole list of parameter files, so those still listed from an earlier LoadFile
  // are read again.
  LoadAfxParams();
  return true;
}

void CZL_AfxCategoryMng::ReadCategoryElement(CZL_XmlElement* element) {
  const KIV::GString name = ReadAttributeText(element, u"Name");
  const KIV::GString parentName = ReadAttributeText(element, u"ParentName");
  const KIV::GString fileName = ReadAttributeText(element, u"FileName");
  // The parent is one of the categories read before this one.
  CZL_AfxCategory* parent = parentName.IsEmpty() ? nullptr : FindCategory(parentName.c_str());
  if (!parentName.IsEmpty() && parent == nullptr) {
    CameraLibLog().Warning("CZL_AfxCategoryMng: category %s names the parent %s, not read before it", name.c_str(),
                           parentName.c_str());
  }
  // When the category cannot be added, its parameter file and its nested elements are skipped with
  // it. An unknown parent does not stop it: the category is added without one.
  if (AddCategory(name.c_str(), parent) == nullptr) return;
  if (!fileName.IsEmpty()) {
    bool startsWithKey = false;
    const std::string expanded = ExpandVariables(fileName.c_str(), &startsWithKey);
    // A name that begins with a variable brings its own base folder; any other is taken relative
    // to the data path.
    std::string full = startsWithKey ? std::string() : std::string(m_DataPath.c_str());
    if (!full.empty() && full.back() != '\\' && full.back() != '/') full.push_back('\\');
    full += expanded;
    bool listed = false;
    // Several categories may name one file. Comparing without case keeps it listed, and so read,
    // once.
    for (const KIV::GString& file : m_ParamFiles) listed = listed || afx_files_detail::Same(full, file.c_str());
    if (!listed) m_ParamFiles.PushBack(KIV::GString(full.c_str()));
  }
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (child->IsElement() && afx_files_detail::Same(afx_files_detail::NameOf(child), "VirtualCamera")) {
      // Nesting passes no parent down: a nested category has one only if its own ParentName gives
      // it.
      ReadCategoryElement(child);
    }
  }
}

void CZL_AfxCategoryMng::LoadAfxParams() {
  for (const KIV::GString& file : m_ParamFiles) {
    CZL_XmlDoc* doc = afx_files_detail::OpenRead(file.c_str());
    if (doc == nullptr) {
      CameraLibLog().Warning("CZL_AfxCategoryMng: the parameter file %s cannot be read", file.c_str());
      continue;
    }
    for (CZL_XmlElement* child = doc->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (child->IsElement() && afx_files_detail::Same(afx_files_detail::NameOf(child), "AfxParams")) {
        ReadParamsElement(child, file.c_str());
      }
    }
    CZL_XmlMng::GetInstance()->Close(doc);
  }
  // Runs after the last file, so the order of the files does not decide which values are present
  // for it.
  ResolveAll();
  // Set even if some files could not be read, so Update does not try them again on every call.
  m_bLoaded = true;
}

void CZL_AfxCategoryMng::ReadParamsElement(CZL_XmlElement* element, const char* file) {
  // Copied into a string of our own, because the returned text is a temporary that ends with this
  // statement.
  std::string name = ReadAttributeText(element, u"VirtualCamera").c_str();
  // Matches at the very start and with this exact case. If the folder name comes out as "Alpha",
  // "[Dir]_Far" becomes "Alpha_Far".
  if (name.rfind("[Dir]", 0) == 0) {
    KIV::GString folder;
    FolderNameOfPath(file, folder);
    name = std::string(folder.c_str()) + name.substr(5);
  }
  CZL_AfxCategory* category = FindCategory(name.c_str());
  if (category == nullptr) {
    CameraLibLog().Warning("CZL_AfxCategoryMng: %s gives values of %s, which is no category", file, name.c_str());
    return;
  }
  category->GetContent().ReadXml(element, nullptr);
  // What the values' reader does not know: the colour look-up keys and the numbered flares.
  for (CZL_XmlElement* group = element->GetFirstChild(); group != nullptr; group = group->GetNext()) {
    if (!group->IsElement()) continue;
    const std::string groupName = afx_files_detail::NameOf(group);
    for (CZL_XmlElement* child = group->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      const std::string childName = afx_files_detail::NameOf(child);
      if (afx_files_detail::Same(childName, "SplineController")) {
        // Only the colour look-up group follows the track.
        if (!afx_files_detail::Same(groupName, "CLUT")) continue;
        // The keys of an earlier read are dropped first, so loading again does not add them twice.
        category->ClearSplineSampleKeys();
        for (CZL_XmlElement* sample = child->GetFirstChild(); sample != nullptr; sample = sample->GetNext()) {
          if (!sample->IsElement()) continue;
          AfxSplineSampleKey* key = category->AddSplineSampleKey();
          if (key != nullptr && !key->ReadXml(sample, nullptr)) {
            CameraLibLog().Warning("CZL_AfxCategoryMng: a spline key of %s in %s does not read", name.c_str(), file);
          }
        }
        // Applied once, after the last key has been added.
        category->ApplySplineSampleSets();
      } else if (childName.size() > 8 && afx_files_detail::Same(childName.substr(0, 8), "AddFlare")) {
        const std::string digits = childName.substr(8);
        char* end = nullptr;
        const long n = std::strtol(digits.c_str(), &end, 10);
        CZL_VariantParamsSet* set = afx_files_detail::GroupSet(*category, groupName);
        int flares = -1;
        bool isRecord = false;
        const KIV::Metadata::Property* list =
            set != nullptr ? set->FindProperty("Flares", &flares, &isRecord) : nullptr;
        // The list holds as many flares as the record has room for (never more than 64).
        const long capacity = list != nullptr ? (list->GetCount() < 64 ? list->GetCount() : 64) : 0;
        // Refuses "AddFlare2b", where a character is left over, and "AddFlareX", which has no
        // digits. With no set or list the capacity is 0, so each number is refused and set is not
        // used below while null.
        if (end == digits.c_str() || *end != '\0' || n < 1 || n > capacity || !isRecord) {
          CameraLibLog().Warning("CZL_AfxCategoryMng: %s of %s in %s names no flare (1 to %ld)", childName.c_str(),
                                 name.c_str(), file, capacity);
          continue;
        }
        // Asked for more entries only when there are too few, so AddFlare1 after AddFlare3 does
        // not request a smaller list. Flares count from 1 and entries from 0: AddFlare3 fills
        // entry 2.
        if (set->GetChildCount(flares) < n) set->EnsureNestedSets(flares, static_cast<int>(n));
        if (LayeredData::DataContent* entry = set->GetChild(flares, static_cast<int>(n) - 1)) entry->ReadXml(child, nullptr);
      }
    }
  }
}

bool CZL_AfxCategoryMng::Update() {
  // Works only while the loaded flag is down. InitVariants then has to run on the categories
  // before the files write their values into them.
  if (m_bLoaded) return false;
  for (CZL_AfxCategory* category : m_Categories) category->InitVariants();
  LoadAfxParams();
  return true;
}

}  // namespace cameralib

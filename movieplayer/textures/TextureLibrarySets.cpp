/*
 * Reads XML files into a table of sets, keyed by content and then by set identifier, and walks it
 * to load or release what a set stands for. LoadContent parses without the lock and takes it only
 * to store the result. Walk serves both directions: in each content that defines the set it
 * handles the set's own names, then calls itself for the nested sets. Depth and call counters,
 * kept per thread and per direction, end sets that nest each other.
 */
#include "movieplayer/textures/TextureLibrarySets.h"

#include <cstddef>
#include <cstring>

#include "genericlib/TextHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"
#include "kiv/meta/MetadataRegistry.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "ui/textures/TextureManager.h"
#include "xmllib/ZL_XmlDoc.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {
bool SameNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  // The loop stops at the end of the shorter name, so this is true only when both end together:
  // "Texture" against "TextureLib" compares the terminator with 'L' and fails.
  return *a == *b;
}

// The element's name in narrow characters; false when it has none or it does not fit.
bool ElementName(CZL_XmlElement* element, char* out, int size) {
  const char16_t* name = element->GetNameW();
  return name != nullptr && WStrToMultiByte(name, out, size) >= 0;
}

// The "key" attribute in narrow characters (at most 63 of them); false when missing or too long.
bool Key(CZL_XmlElement* element, const char* fileName, char* out, int size) {
  if (!element->HasAttribute(u"key")) return false;
  const char16_t* text = element->GetAttributeW(u"key");
  if (text == nullptr) text = u"";
  if (WStrToMultiByte(text, out, size) < 0) {
    ZPlayerDataLog().Warning("%s: a key longer than %d characters is skipped", fileName, TextureLibrarySets::kMaxKeyLength);
    return false;
  }
  return true;
}

// Case counts here, unlike in the element names, so "a.LIB" is taken for a single texture. The
// length test keeps the pointer from starting before the name.
bool EndsWithLib(const char* name) {
  const std::size_t n = std::strlen(name);
  return n >= 4 && std::strcmp(name + n - 4, ".lib") == 0;
}

}  // namespace

// The descent running on a thread (the main thread's views and the resource worker's preloads each
// have their own): its depth, and the calls it made in all.
struct TextureLibrarySets::Descent {
  int depth = 0;
  int calls = 0;
};

namespace {
// Separate counters let a release that runs inside a load on the same thread start at its own
// depth 0.
thread_local TextureLibrarySets::Descent t_load;
thread_local TextureLibrarySets::Descent t_unload;
}  // namespace

KIV::Metadata::Class* TextureLibraryList::GetMetadata() {
  using L = TextureLibraryList;
  return DescribeClass<L, 2>({"TextureLibraryList", nullptr, CObjectId::ValueOfName("TextureLibraryList"), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddArray<GString>("TextureList", offsetof(L, TextureList), sizeof(L::TextureList));
                               p.AddArray<CObjectId>("TextureSetList", offsetof(L, TextureSetList),
                                                     sizeof(L::TextureSetList));
                             });
}

KIV::Metadata::Class* TextureLibrarySet::GetMetadata() {
  using S = TextureLibrarySet;
  return DescribeClass<S, 1>({"TextureLibrarySet", nullptr, CObjectId::ValueOfName("TextureLibrarySet"), "ClassID"},
                             [](ClassProperties& p) { MakeMapProperty<decltype(S::Set)>(p.Next(), "Set", offsetof(S, Set), false); });
}

KIV::Metadata::Class* SFlashFileParam::GetMetadata() {
  using F = SFlashFileParam;
  return DescribeClass<F, 1>({"SFlashFileParam", nullptr, CObjectId::ValueOfName("SFlashFileParam"), "ClassID"},
                             [](ClassProperties& p) { p.Add<GInt>("FileNameId", offsetof(F, FileNameId), sizeof(GInt)); });
}

KIV::Metadata::Class* TextureLibrarySets::GetMetadata() {
  using T = TextureLibrarySets;
  return DescribeClass<T, 1, kNotCreatable>(
      {"TextureLibrarySets", nullptr, CObjectId::ValueOfName("TextureLibrarySets"), "ClassID"}, [](ClassProperties& p) {
        MakeMapProperty<decltype(T::LibrarySets)>(p.Next(), "LibrarySets", offsetof(T, LibrarySets), false);
      });
}

TextureLibrarySets::TextureLibrarySets() {
  LibrarySets.Reserve(8);
  TextureLibraryList::GetMetadata();
  TextureLibrarySet::GetMetadata();
  SFlashFileParam::GetMetadata();
  // The registry is handed this object's address, so the destructor takes the entry out again
  // under the same name.
  KIV::MetadataRegistry::AddEntry(kRegistryName, this, GetMetadata());
}

TextureLibrarySets::~TextureLibrarySets() { KIV::MetadataRegistry::RemoveEntry(kRegistryName); }

bool TextureLibrarySets::LoadContent(const char* fileName, const CObjectId& content, const char* /*unused*/) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr && fileName != nullptr ? manager->OpenDocument(fileName, true) : nullptr;
  if (doc == nullptr) {
    ZPlayerDataLog().Warning("the texture library sets %s cannot be opened", fileName != nullptr ? fileName : "(null)");
    return false;
  }
  if (!manager->ReadOrWrite(doc, false) || doc->GetRoot() == nullptr) {
    ZPlayerDataLog().Warning("the texture library sets %s cannot be read", fileName);
    manager->Close(doc);
    return false;
  }
  TextureLibrarySet sets;
  for (CZL_XmlElement* element = doc->GetRoot()->GetFirstChild(); element != nullptr; element = element->GetNext()) {
    char name[64];
    if (!element->IsElement() || !ElementName(element, name, sizeof name) || !SameNoCase(name, "TextureLibrarySet")) {
      continue;
    }
    char key[kMaxKeyLength + 1] = "";
    // A set without a key attribute is kept, while one whose key is too long is skipped with
    // everything below it.
    if (element->HasAttribute(u"key") && !Key(element, fileName, key, sizeof key)) continue;
    TextureLibraryList list;
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      char childName[64];
      char value[256];
      if (!child->IsElement() || !ElementName(child, childName, sizeof childName)) continue;
      const bool texture = SameNoCase(childName, "TextureLib") || SameNoCase(childName, "Texture");
      const bool nested = SameNoCase(childName, "TextureLibrarySet");
      // A nested set's key is held to the 64 bytes that set keys have, while a texture name may
      // use the whole of value.
      if ((!texture && !nested) || !Key(child, fileName, value, nested ? kMaxKeyLength + 1 : sizeof value)) continue;
      if (texture) {
        list.TextureList.PushBack(KIV::TString<char>(value));
      } else {
        list.TextureSetList.PushBack(CObjectId(value));
      }
    }
    // A set read again in the same file replaces the earlier one.
    sets.Set.InsertOrAssign(CObjectId(key), std::move(list));
  }
  manager->Close(doc);
  // Counted before the move below, because sets may be empty afterwards and the log line still
  // needs the number.
  const int count = sets.Set.Count();
  // A file without any set leaves what the content held and still counts as read. Otherwise the
  // new table replaces the old one whole: a second file for the same content is not merged with
  // the first.
  if (count > 0) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    LibrarySets.InsertOrAssign(content, std::move(sets));
  }
  ZPlayerDataLog().Info("%s: %d texture library sets", fileName, count);
  return true;
}

// Walk no longer finds the content's sets after this, so a release that relies on them has to come
// first.
void TextureLibrarySets::UnloadContent(const CObjectId& content) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  LibrarySets.Erase(content);
}

int TextureLibrarySets::GetContentCount() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return LibrarySets.Count();
}

// out may be null for a mere test and stays untouched on false. Both lists are copied under the
// lock, so the caller can read them while another thread replaces the content.
bool TextureLibrarySets::FindList(const CObjectId& content, const CObjectId& set, TextureLibraryList* out) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const TextureLibrarySet* c = LibrarySets.Find(content);
  const TextureLibraryList* s = c != nullptr ? c->Set.Find(set) : nullptr;
  if (s == nullptr) return false;
  if (out != nullptr) {
    out->TextureList = s->TextureList;
    out->TextureSetList = s->TextureSetList;
  }
  return true;
}

bool TextureLibrarySets::Walk(UI::TextureManager* manager, const CObjectId& set, bool load, Descent& descent) {
  if (descent.depth == 0) descent.calls = 0;
  // Sets nesting each other end at the 51st level; sets that nest several others in a cycle would
  // otherwise make their calls grow without end.
  if (descent.depth >= kMaxNesting || descent.calls >= kMaxCallsPerDescent) {
    // The equality holds once per descent: refused calls are counted as well, so the next one
    // finds 1025 and logs nothing.
    if (descent.calls == kMaxCallsPerDescent) {
      ZPlayerDataLog().Error("the texture library set %016llx nests more than %d sets: the rest is not %s",
                             static_cast<unsigned long long>(set.ToUInt64()), kMaxCallsPerDescent,
                             load ? "loaded" : "released");
    }
    ++descent.calls;
    return false;
  }
  ++descent.calls;
  ++descent.depth;
  bool found = false;
  {
    // Held until the whole descent below is done, as list refers into the table, which must not
    // change meanwhile. The nested Walk locks again on the same thread, which is why the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto& content : LibrarySets) {
      const TextureLibraryList* entry = content.value.Set.Find(set);
      if (entry == nullptr) continue;
      found = true;
      const TextureLibraryList& list = *entry;
      // Without a manager nothing is loaded or released, but the walk still tells whether the set
      // is defined.
      if (manager != nullptr) {
        for (const KIV::TString<char>& name : list.TextureList) {
          const bool library = EndsWithLib(name.c_str());
          if (load) {
            if (library) {
              manager->LoadSpriteLibrary(name.c_str(), 4, false);
            } else {
              manager->LoadTexture(name.c_str(), 4, false);
            }
          } else if (library) {
            manager->UnloadSpriteLibrary(CObjectId(name.c_str()));
          } else {
            manager->ReleaseTexture(CObjectId(name.c_str()));
          }
        }
      }
      // The nested result is dropped: a nested set that no content defines does not make the outer
      // one fail.
      for (const CObjectId& nested : list.TextureSetList) Walk(manager, nested, load, descent);
    }
  }
  --descent.depth;
  return found;
}

bool TextureLibrarySets::LoadLibrariesForTexture(UI::TextureManager* manager, const CObjectId& set) {
  return Walk(manager, set, true, t_load);
}

bool TextureLibrarySets::UnloadLibrariesForTexture(UI::TextureManager* manager, const CObjectId& set) {
  return Walk(manager, set, false, t_unload);
}

#pragma GCC diagnostic pop

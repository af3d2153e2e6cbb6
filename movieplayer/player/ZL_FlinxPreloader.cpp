/*
 * Reads XML preload files into lists of resources and loads or unloads those lists on request.
 * LoadContent only parses: it stores contexts by content and key, and nothing is loaded until a
 * preload call names a key, which ForKey then looks up in every content. Each list carries a load
 * and an unload callback; these are static and reach the player and the RAM drive through two
 * file-wide pointers, so SetPlayer has to come before the first preload. Page and texture entries
 * remember whether they are loaded, which makes repeated calls harmless and lets a failed load be
 * tried again.
 */
#include "movieplayer/player/ZL_FlinxPreloader.h"

#include <cstring>
#include <sstream>

#include "genericlib/TextHelpers.h"
#include "genericlib/files/RamDrive.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/textures/TextureLibrarySets.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"
#include "ui/textures/TextureManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {
// A local static is built on the first call, so the channel can be used from other start-up code
// whatever the order of initialization.
const KIV::LogContext& PreloadLog() {
  static const KIV::LogContext log("/LIBS/FLINXPLAYER/PRELOAD");
  return log;
}
}  // namespace

// Start-up object: the channel exists before the first preload file is read.
extern const KIV::LogContext* const g_startupPreloadLog;
const KIV::LogContext* const g_startupPreloadLog = &PreloadLog();

namespace {
// Both pointers are borrowed and shared by all preloaders, because the static callbacks get an
// entry and no preloader.
CZL_ZPlayer* g_pPreloadPlayer = nullptr;
CZL_RamDrive* g_pPreloadDrive = nullptr;

// Changes ASCII letters only and does not depend on the locale; other bytes stay as they are.
void PreloadUpper(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

// The element's name upper-cased; false when it has none or it does not fit.
bool PreloadElementName(CZL_XmlElement* element, char* out, int size) {
  const char16_t* name = element->GetNameW();
  if (name == nullptr || WStrToMultiByte(name, out, size) < 0) return false;
  PreloadUpper(out);
  return true;
}

// An attribute in narrow characters: false when it is missing or longer than the buffer.
bool PreloadAttribute(CZL_XmlElement* element, const char16_t* name, char* out, int size) {
  out[0] = '\0';
  if (!element->HasAttribute(name)) return false;
  const char16_t* text = element->GetAttributeW(name);
  return WStrToMultiByte(text != nullptr ? text : u"", out, size) >= 0;
}

UI::TextureManager* PreloadTextures() { return g_pPreloadPlayer != nullptr ? g_pPreloadPlayer->GetTextureManager() : nullptr; }

// A failed load is only logged and the caller is not told; without a RAM drive nothing happens at
// all.
void RamLoad(const std::string& name, uint32_t kind) {
  if (g_pPreloadDrive != nullptr && !g_pPreloadDrive->Load(name.c_str(), kind)) {
    PreloadLog().Warning("%s cannot be preloaded into the RAM drive", name.c_str());
  }
}

void RamRelease(const std::string& name) {
  if (g_pPreloadDrive != nullptr) g_pPreloadDrive->ReleaseTree(name.c_str());
}

// What goes before and after a page's name: the page Menu stands for Menu.kzf, Text\Menu.ztd,
// Menu.lib and Menu.bin. Row i here belongs to entry i of the kinds below, so both tables must
// change together.
const char* const kPageFileFormats[4][2] = {{"", ".kzf"}, {"Text\\", ".ztd"}, {"", ".lib"}, {"", ".bin"}};
const uint32_t kPageFileKinds[4] = {2, 3, 2, 2};
}  // namespace

// ---- lists ----

void CZL_PreloadedResourceInfoArray::Add(const CZL_PreloadedResourceInfo& entry) {
  // Grows to twice the count, at least 16 entries.
  if (m_entries.Count() == m_entries.Capacity()) {
    const int room = m_entries.Count() * 2;
    m_entries.Reserve(room > 16 ? room : 16);
  }
  m_entries.PushBack(entry);
}

// The callbacks take the entries by reference, since they write the loaded state, handle or
// identifier back into the list for the later unload.
void CZL_PreloadedResourceInfoArray::Preload() {
  if (m_preload == nullptr) {
    PreloadLog().Debug("Preload callback is NULL!");
    return;
  }
  for (CZL_PreloadedResourceInfo& entry : m_entries) m_preload(entry);
}

void CZL_PreloadedResourceInfoArray::Unload() {
  if (m_unload == nullptr) {
    PreloadLog().Debug("Unload callback is NULL!");
    return;
  }
  for (CZL_PreloadedResourceInfo& entry : m_entries) m_unload(entry);
}

CZL_PreloadContext::CZL_PreloadContext()
    : files(&CZL_FlinxPreloader::PreloadFile, &CZL_FlinxPreloader::UnloadFile),
      pages(&CZL_FlinxPreloader::PreloadPage, &CZL_FlinxPreloader::UnloadPage),
      textures(&CZL_FlinxPreloader::PreloadTexture, &CZL_FlinxPreloader::UnloadTexture),
      fonts(&CZL_FlinxPreloader::PreloadFont, &CZL_FlinxPreloader::UnloadFont),
      texts(&CZL_FlinxPreloader::PreloadText, &CZL_FlinxPreloader::UnloadText) {}

// ---- the preloader ----

CZL_FlinxPreloader::~CZL_FlinxPreloader() { UnloadAll(); }

// The destructor unloads through these pointers, so they must stay valid until every preloader is
// gone or be set to null first. With null, nothing is released through them.
void CZL_FlinxPreloader::SetPlayer(CZL_ZPlayer* player, CZL_RamDrive* drive) {
  g_pPreloadPlayer = player;
  g_pPreloadDrive = drive;
}

CZL_ZPlayer* CZL_FlinxPreloader::GetPlayer() { return g_pPreloadPlayer; }
CZL_RamDrive* CZL_FlinxPreloader::GetRamDrive() { return g_pPreloadDrive; }

// Turns one child of a context into an entry of the matching list. Element names are compared
// upper-cased; an unknown one is passed over silently, while a known one without a usable Value is
// logged.
void CZL_FlinxPreloader::ReadEntry(CZL_XmlElement* element, const char* fileName, CZL_PreloadContext& context) {
  char kind[32];
  if (!PreloadElementName(element, kind, sizeof kind)) return;
  const bool file = std::strcmp(kind, "FILE") == 0, page = std::strcmp(kind, "PAGE") == 0;
  const bool texture = std::strcmp(kind, "TEXTURE") == 0, set = std::strcmp(kind, "TEXTURESET") == 0;
  const bool font = std::strcmp(kind, "FONT") == 0, text = std::strcmp(kind, "TEXT") == 0;
  if (!file && !page && !texture && !set && !font && !text) return;
  char platforms[256];
  // Only a non-empty platform list can exclude an entry; a missing one, or one too long for the
  // buffer, lets it through. The test is a case-sensitive search for the text PC.
  if (PreloadAttribute(element, u"OnlyInPlatforms", platforms, sizeof platforms) && platforms[0] != '\0' &&
      std::strstr(platforms, "PC") == nullptr) {
    return;
  }
  char value[256];
  if (!PreloadAttribute(element, u"Value", value, sizeof value) || value[0] == '\0') {
    PreloadLog().Warning("%s: a %s entry without a \"Value\" (or one longer than %d characters) is skipped", fileName,
                         kind, static_cast<int>(sizeof value) - 1);
    return;
  }
  CZL_PreloadedResourceInfo entry;
  entry.name = value;
  if (file) {
    context.files.Add(entry);
  } else if (page) {
    char type[32];
    // The default holds when Type is missing or matches no name in the table.
    entry.pageType = kFilesNoRes;
    if (PreloadAttribute(element, u"Type", type, sizeof type)) {
      PreloadUpper(type);
      static const char* const kTypes[] = {"FILES_NO_RES", "FILES_AND_RES", "PAGE_IN_MEMORY", "LIBRARY"};
      for (int i = 0; i < 4; ++i) {
        // The position in the table becomes the page type, so the order of the names must match
        // the page type constants.
        if (std::strcmp(type, kTypes[i]) == 0) entry.pageType = i;
      }
    }
    long instances = 1;
    char count[64];
    if (PreloadAttribute(element, u"Instances", count, sizeof count)) {
      std::istringstream in(count);
      long read = 0;
      // A text that is no number leaves the extraction at 0.
      in >> read;
      // A missing attribute means one instance, while "0", a negative number or plain text gives
      // none. A number too large for a long is read as the largest long and is then refused by the
      // limit below.
      instances = read;
    }
    if (instances > kMaxInstances) {
      PreloadLog().Error("%s: the page %s asks for %ld instances, more than %d: the entry is refused", fileName, value,
                         instances, kMaxInstances);
      return;
    }
    // Each instance is an entry of its own with its own handle and loaded state: "3" adds three,
    // which are loaded and unloaded one by one.
    for (long i = 0; i < instances; ++i) context.pages.Add(entry);
  } else if (texture) {
    char direct[256];
    // Direct counts by not being empty, whatever it says. The value Hud becomes Hud.dds with it
    // and Hud.lib without it.
    const bool isDirect = PreloadAttribute(element, u"Direct", direct, sizeof direct) && direct[0] != '\0';
    entry.textureKind = isDirect ? kDirectTexture : kSpriteLibrary;
    entry.name += isDirect ? ".dds" : ".lib";
    // UnloadTexture knows the resource by this identifier alone, so it is made from the full name
    // with its extension, the same name PreloadTexture loads.
    entry.identifier = CObjectId(entry.name.c_str());
    context.textures.Add(entry);
  } else if (set) {
    entry.textureKind = kTextureSet;
    // A set is no file: its identifier comes from the bare value and is used for loading as well
    // as unloading.
    entry.identifier = CObjectId(value);
    context.textures.Add(entry);
  } else if (font) {
    // Stays empty until PreloadFont stores the id of the font it got.
    entry.identifier = CObjectId();
    context.fonts.Add(entry);
  } else {
    context.texts.Add(entry);
  }
}

// Collects the contexts in a local map and stores them only at the end, so a file that cannot be
// opened or read leaves the content as it was. A file without contexts does so too, but counts as
// success. To release what the old contexts loaded, call UnloadContent before loading the content
// again, because the loaded states go with the old lists.
bool CZL_FlinxPreloader::LoadContent(const char* fileName, const CObjectId& content, const char* /*unused*/) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr && fileName != nullptr ? manager->OpenDocument(fileName, true) : nullptr;
  if (doc == nullptr) {
    PreloadLog().Warning("the preload file %s cannot be opened", fileName != nullptr ? fileName : "(null)");
    return false;
  }
  if (!manager->ReadOrWrite(doc, false) || doc->GetRoot() == nullptr) {
    PreloadLog().Warning("the preload file %s cannot be read", fileName);
    manager->Close(doc);
    return false;
  }
  Contexts local;
  for (CZL_XmlElement* element = doc->GetRoot()->GetFirstChild(); element != nullptr; element = element->GetNext()) {
    char name[32];
    if (!element->IsElement() || !PreloadElementName(element, name, sizeof name) ||
        std::strcmp(name, "PRELOADCONTEXT") != 0) {
      continue;
    }
    CZL_PreloadContext context;
    for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (child->IsElement()) ReadEntry(child, fileName, context);
    }
    // A context without the key attribute is dropped; one whose key is empty is kept under the
    // empty id.
    if (!element->HasAttribute(u"key")) continue;
    // The key: at most 31 narrow characters of the attribute.
    const char16_t* text = element->GetAttributeW(u"key");
    char key[1024];
    if (WStrToMultiByte(text != nullptr ? text : u"", key, sizeof key) < 0) key[0] = '\0';
    // Longer keys are cut, so two keys that agree in their first 31 characters are one key, and
    // the later context wins.
    key[kMaxKeyLength] = '\0';
    context.key = key[0] != '\0' ? CObjectId(key) : CObjectId();
    // A key read again in the same file replaces the earlier lists.
    local.insert_or_assign(context.key, std::move(context));
  }
  manager->Close(doc);
  PreloadLog().Info("%s: %d preload contexts", fileName, static_cast<int>(local.size()));
  if (local.empty()) return true;
  // The content's contexts are replaced whole; what the earlier ones loaded stays loaded.
  m_contents[content] = std::move(local);
  return true;
}

// Runs over all entries, loaded or not. Page and texture callbacks skip what is not loaded; those
// for files, fonts and texts keep no such state and pass on a release for every entry.
void CZL_FlinxPreloader::UnloadContexts(Contexts& contexts) {
  for (auto& item : contexts) {
    CZL_PreloadContext& c = item.second;
    c.files.Unload();
    c.pages.Unload();
    c.textures.Unload();
    c.fonts.Unload();
    c.texts.Unload();
  }
}

// The unload must come before the erase, as the entries hold the handles and identifiers needed
// for it. An unknown content is ignored.
void CZL_FlinxPreloader::UnloadContent(const CObjectId& content) {
  const auto found = m_contents.find(content);
  if (found == m_contents.end()) return;
  UnloadContexts(found->second);
  m_contents.erase(found);
}

void CZL_FlinxPreloader::UnloadAll() {
  for (auto& item : m_contents) UnloadContexts(item.second);
  m_contents.clear();
}

// The pointer leads into the stored map and is good only until the content is loaded again or
// unloaded.
CZL_PreloadContext* CZL_FlinxPreloader::FindContext(const CObjectId& content, const CObjectId& key) {
  const auto found = m_contents.find(content);
  if (found == m_contents.end()) return nullptr;
  const auto context = found->second.find(key);
  return context != found->second.end() ? &context->second : nullptr;
}

// The member pointer picks which of a context's lists to handle. A key found in several contents
// is handled in each of them, and a key found nowhere does nothing.
void CZL_FlinxPreloader::ForKey(const CObjectId& key, ListOf list, bool preload) {
  for (auto& item : m_contents) {
    const auto context = item.second.find(key);
    if (context == item.second.end()) continue;
    CZL_PreloadedResourceInfoArray& entries = context->second.*list;
    if (preload) {
      entries.Preload();
    } else {
      entries.Unload();
    }
    // Logs what was asked for, not the outcome: entries that failed or were already in the wanted
    // state are listed as well.
    for (int i = 0; i < entries.Count(); ++i) {
      PreloadLog().Info("preload context %016llX: %s %s", static_cast<unsigned long long>(key.ToUInt64()),
                        preload ? "preloaded" : "unloaded", entries[i].name.c_str());
    }
  }
}

void CZL_FlinxPreloader::PreloadFiles(const CObjectId& key) { ForKey(key, &CZL_PreloadContext::files, true); }
void CZL_FlinxPreloader::PreloadPages(const CObjectId& key) { ForKey(key, &CZL_PreloadContext::pages, true); }
// Resources here means the textures list: sprite libraries, single textures and texture sets.
void CZL_FlinxPreloader::PreloadResources(const CObjectId& key) { ForKey(key, &CZL_PreloadContext::textures, true); }
void CZL_FlinxPreloader::PreloadFonts(const CObjectId& key) { ForKey(key, &CZL_PreloadContext::fonts, true); }
void CZL_FlinxPreloader::PreloadTexts(const CObjectId& key) { ForKey(key, &CZL_PreloadContext::texts, true); }
void CZL_FlinxPreloader::UnloadFiles(const CObjectId& key) { ForKey(key, &CZL_PreloadContext::files, false); }
void CZL_FlinxPreloader::UnloadPages(const CObjectId& key) { ForKey(key, &CZL_PreloadContext::pages, false); }
void CZL_FlinxPreloader::UnloadResources(const CObjectId& key) { ForKey(key, &CZL_PreloadContext::textures, false); }
void CZL_FlinxPreloader::UnloadFonts(const CObjectId& key) { ForKey(key, &CZL_PreloadContext::fonts, false); }
void CZL_FlinxPreloader::UnloadTexts(const CObjectId& key) { ForKey(key, &CZL_PreloadContext::texts, false); }

// ---- callbacks ----

void CZL_FlinxPreloader::PreloadFile(CZL_PreloadedResourceInfo& entry) { RamLoad(entry.name, 2); }
void CZL_FlinxPreloader::UnloadFile(CZL_PreloadedResourceInfo& entry) { RamRelease(entry.name); }

// Does nothing for an entry already loaded. The two file types count as loaded even when some of
// their files could not be read, since RamLoad reports nothing back; the other two count only when
// the player succeeded, so the next preload tries them again.
void CZL_FlinxPreloader::PreloadPage(CZL_PreloadedResourceInfo& entry) {
  if (entry.loaded != 0) return;
  switch (entry.pageType) {
    case kFilesNoRes:
    case kFilesAndRes:
      for (int i = 0; i < 4; ++i) RamLoad(kPageFileFormats[i][0] + entry.name + kPageFileFormats[i][1], kPageFileKinds[i]);
      if (entry.pageType == kFilesAndRes) RamLoad(entry.name + ".res", 2);
      entry.loaded = 1;
      break;
    case kPageInMemory:
      // The handle is the only way back to this copy: UnloadPage passes it to the player, and 0
      // stands for a failed load.
      entry.handle = g_pPreloadPlayer != nullptr ? g_pPreloadPlayer->LoadInMemory((entry.name + ".kzf").c_str(), true) : 0;
      entry.loaded = entry.handle != 0 ? 1 : 0;
      break;
    case kLibrary:
      entry.loaded = g_pPreloadPlayer != nullptr &&
                             g_pPreloadPlayer->LoadSharedFlashFile((entry.name + ".kzf").c_str()) != nullptr
                         ? 1
                         : 0;
      break;
    default: break;
  }
}

// Undoes PreloadPage by the entry's type. The names are built again from the same table, so they
// match what was loaded.
void CZL_FlinxPreloader::UnloadPage(CZL_PreloadedResourceInfo& entry) {
  if (entry.loaded == 0) return;
  switch (entry.pageType) {
    case kFilesNoRes:
    case kFilesAndRes:
      for (int i = 0; i < 4; ++i) RamRelease(kPageFileFormats[i][0] + entry.name + kPageFileFormats[i][1]);
      if (entry.pageType == kFilesAndRes) RamRelease(entry.name + ".res");
      entry.loaded = 0;
      break;
    case kPageInMemory:
      // Handle and state are cleared only when the player confirms; otherwise the entry stays
      // loaded and a later unload tries again.
      if (entry.handle != 0 && g_pPreloadPlayer != nullptr && g_pPreloadPlayer->UnloadFromMemory(entry.handle)) {
        entry.handle = 0;
        entry.loaded = 0;
      }
      break;
    case kLibrary:
      // Shared movies are given back by name, so this must be the name PreloadPage used. Without a
      // player, or when it declines, the entry stays loaded.
      entry.loaded = g_pPreloadPlayer != nullptr &&
                             g_pPreloadPlayer->ReleaseSharedFlashFile((entry.name + ".kzf").c_str())
                         ? 0
                         : 1;
      break;
    default: break;
  }
}

// Without a player or its texture manager the entry stays unloaded, and a later preload can still
// load it.
void CZL_FlinxPreloader::PreloadTexture(CZL_PreloadedResourceInfo& entry) {
  if (entry.loaded != 0) return;
  UI::TextureManager* textures = PreloadTextures();
  if (textures == nullptr) return;
  switch (entry.textureKind) {
    case kSpriteLibrary: entry.loaded = textures->LoadSpriteLibrary(entry.name.c_str(), 4, false) ? 1 : 0; break;
    case kDirectTexture: entry.loaded = textures->LoadTexture(entry.name.c_str(), 4, false) ? 1 : 0; break;
    case kTextureSet: {
      TextureLibrarySets* sets = TextureLibrarySets::GetInstance();
      // The condition is the whole && expression, so a missing sets object gives 0 here, and 1,
      // still loaded, in UnloadTexture.
      entry.loaded = sets != nullptr && sets->LoadLibrariesForTexture(textures, entry.identifier) ? 1 : 0;
      break;
    }
    default: break;
  }
}

void CZL_FlinxPreloader::UnloadTexture(CZL_PreloadedResourceInfo& entry) {
  // Release goes by identifier, so an entry without one is left alone.
  if (entry.identifier == CObjectId() || entry.loaded == 0) return;
  UI::TextureManager* textures = PreloadTextures();
  if (textures == nullptr) return;
  switch (entry.textureKind) {
    case kSpriteLibrary: entry.loaded = textures->UnloadSpriteLibrary(entry.identifier) ? 0 : 1; break;
    case kDirectTexture: entry.loaded = textures->ReleaseTexture(entry.identifier) ? 0 : 1; break;
    case kTextureSet: {
      TextureLibrarySets* sets = TextureLibrarySets::GetInstance();
      entry.loaded = sets != nullptr && sets->UnloadLibrariesForTexture(textures, entry.identifier) ? 0 : 1;
      break;
    }
    default: break;
  }
}

// Fonts are asked for by name but released by id, so the id is kept here. If no font is found, the
// identifier stays as it was. There is no loaded check: each preload asks the font manager again.
void CZL_FlinxPreloader::PreloadFont(CZL_PreloadedResourceInfo& entry) {
  UI::FontManager* fonts = UI::FontManager::GetInstance();
  UI::Font* font = fonts != nullptr ? fonts->GetFont(entry.name.c_str()) : nullptr;
  if (font != nullptr) entry.identifier = font->GetId();
}

void CZL_FlinxPreloader::UnloadFont(CZL_PreloadedResourceInfo& entry) {
  if (UI::FontManager* fonts = UI::FontManager::GetInstance()) fonts->ReleaseFont(entry.identifier);
}

// Goes straight to the player's dictionary list and keeps no result in the entry; UnloadText
// removes the dictionary by the same name.
void CZL_FlinxPreloader::PreloadText(CZL_PreloadedResourceInfo& entry) {
  if (g_pPreloadPlayer != nullptr) g_pPreloadPlayer->GetTextDictionaries().AddDictionary(entry.name.c_str());
}

void CZL_FlinxPreloader::UnloadText(CZL_PreloadedResourceInfo& entry) {
  if (g_pPreloadPlayer != nullptr) g_pPreloadPlayer->GetTextDictionaries().RemoveDictionary(entry.name.c_str());
}

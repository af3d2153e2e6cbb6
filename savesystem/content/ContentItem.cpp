/*
 * Implements the item name and the ownership rules of a picture: textures are shared through
 * reference counts, text entries are owned outright and texts are copies. The Add methods take
 * hold of these and Unload gives them back, also on destruction.
 */
#include "savesystem/content/ContentItem.h"

#include <new>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/Allocator.h"
#include "kiv/render/RenderObjects.h"

const ClassID ContentItem::s_ClassID("ContentItem", nullptr);
const ClassID PictureContent::s_ClassID("PictureContent", &ContentItem::s_ClassID);

ContentItem::ContentItem(const char* name) {
  // The zero fill supplies the terminator: the loop writes at most indices 0 to 62, so cut[63]
  // stays zero. A null name gives an empty one.
  char cut[kMaxNameLength + 1] = {};
  for (int i = 0; name != nullptr && i < kMaxNameLength && name[i] != '\0'; ++i) cut[i] = name[i];
  m_Name = cut;
}

ContentItem::~ContentItem() = default;

const ClassID& ContentItem::GetClassID() const { return s_ClassID; }

PictureContent* PictureContent::Create(const char* name) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(PictureContent), "", 0, "", KIV::kAllocObject);
  if (block == nullptr) return nullptr;
  return new (block) PictureContent(name);
}

PictureContent::PictureContent(const char* name) : ContentItem(name) {}

PictureContent::~PictureContent() {
  // Must come before the arrays are freed, since they hold the only pointers through which the
  // references and entries are given back.
  Unload();
  m_Textures.Free();
  m_TextEntries.Free();
  m_Texts.Free();
}

const ClassID& PictureContent::GetClassID() const { return s_ClassID; }

void PictureContent::Unload() {
  for (KIV::ITexture* texture : m_Textures) {
    if (texture != nullptr) texture->Release();
  }
  for (TextLib::TextEntry* entry : m_TextEntries) MemDelete(entry);
  m_Textures.Clear();
  m_TextEntries.Clear();
  m_Texts.Clear();
}

bool PictureContent::AddTexture(KIV::ITexture* texture) {
  if (texture == nullptr) return false;
  texture->AddRef();
  if (m_Textures.PushBack(texture)) return true;
  texture->Release();
  return false;
}

bool PictureContent::AddTextEntry(TextLib::TextEntry* entry) {
  if (entry == nullptr) return false;
  if (m_TextEntries.PushBack(entry)) return true;
  // The entry is consumed even on failure, so after passing a non-null entry the caller must not
  // use or destroy it when false comes back.
  MemDelete(entry);
  return false;
}

bool PictureContent::AddText(const char16_t* text) { return m_Texts.PushBack(KIV::TStringW(text != nullptr ? text : u"")); }

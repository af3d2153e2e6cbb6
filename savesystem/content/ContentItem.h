#pragma once
// Items of the content browser: what a source creates for one thing it lists (a picture file on disc,
// a saved photo). Items belong to the caller of the operation that created them.
//   ContentItem     the base: a name and a corrupted flag;
//   PictureContent  a picture: the textures that show it (held by engine reference), its text entries
//                   and texts.
#include "genericlib/ClassID.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {
class ITexture;
}
namespace TextLib {
class TextEntry;
}

class ContentItem {
 public:
  static const ClassID s_ClassID;
  static constexpr int kMaxNameLength = 63;
  using NameText = KIV::TString<char, KIV::FixedArray<char, kMaxNameLength + 1>>;

  // The name is cut to 63 characters (for disc items the file path, for save items the instance name).
  explicit ContentItem(const char* name);
  ContentItem(const ContentItem&) = delete;
  ContentItem& operator=(const ContentItem&) = delete;

  virtual const ClassID& GetClassID() const;
  virtual ~ContentItem();
  virtual bool IsFinished() const = 0;
  virtual bool IsLoaded() const = 0;
  virtual int GetKind() const = 0;
  // Gives back what the item holds; the item stays usable (empty).
  virtual void Unload() {}

  const char* GetName() const { return m_Name.c_str(); }
  bool IsCorrupted() const { return m_bCorrupted != 0; }
  void SetCorrupted(bool corrupted) { m_bCorrupted = corrupted ? 1 : 0; }

 private:
  NameText m_Name;
  KIV::uint8 m_bCorrupted = 0;
};

class PictureContent : public ContentItem {
 public:
  static const ClassID s_ClassID;
  static constexpr int kKind = 4;

  // The item creator of the browser: a new picture from the engine allocator, null when it has no
  // memory.
  static PictureContent* Create(const char* name);

  explicit PictureContent(const char* name);
  ~PictureContent() override;

  const ClassID& GetClassID() const override;
  // Finished once it shows something or is known to be damaged; loaded once it shows something.
  bool IsFinished() const override { return !m_Textures.IsEmpty() || IsCorrupted(); }
  bool IsLoaded() const override { return !m_Textures.IsEmpty(); }
  int GetKind() const override { return kKind; }
  // Releases one reference of every texture, destroys every text entry and forgets the texts; the
  // arrays keep their storage.
  void Unload() override;

  // Takes a reference of the texture (false when out of memory: no reference is kept).
  bool AddTexture(KIV::ITexture* texture);
  // Takes the entry, which came from MemNew (destroyed here when it cannot be kept).
  bool AddTextEntry(TextLib::TextEntry* entry);
  bool AddText(const char16_t* text);

  const KIV::CGrowableArray<KIV::ITexture*>& GetTextures() const { return m_Textures; }
  const KIV::CGrowableArray<TextLib::TextEntry*>& GetTextEntries() const { return m_TextEntries; }
  const KIV::CGrowableArray<KIV::TStringW>& GetTexts() const { return m_Texts; }

 private:
  KIV::CGrowableArray<KIV::ITexture*> m_Textures;
  KIV::CGrowableArray<TextLib::TextEntry*> m_TextEntries;
  KIV::CGrowableArray<KIV::TStringW> m_Texts;
};

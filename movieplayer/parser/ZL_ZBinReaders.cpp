/*
 * Reads bitmaps, sprites, control tags and font tags for one movie file. Bitmaps and sprites
 * become characters under their id, with the first definition kept. Control tags act on the
 * display list, the parser's label handling or the tables through which movies share characters.
 * Every ParseTag returns true for the codes it owns even when the body is bad, so no later reader
 * is offered that tag.
 */
#include "movieplayer/parser/ZL_ZBinReaders.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "genericlib/CObjectId.h"
#include "genericlib/PathHelpers.h"
#include "movieplayer/characters/ZL_ZBitmap.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "ui/textures/TextureManager.h"

bool CZL_ZBinBitmap::ParseTag(const Kzf::TagView& tag) {
  if (tag.code != Kzf::kBitmap) return false;
  Kzf::Reader r(tag);
  const KIV::uint16 id = r.U16();
  const char* name = r.CountedString();
  const KIV::uint16 width = r.U16();
  const KIV::uint16 height = r.U16();
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  // Checked before the name is used, as a short body may have left it unset.
  if (!r.Ok() || id == 0) {
    ZPlayerBitmapLog().Error("%s: a Bitmap tag too short for its fields", m_pFile->GetName());
    return true;
  }
  if (characters == nullptr || characters->GetCharacter(id) != nullptr) return true;
  auto* bitmap = new CZL_ZBitmap(characters, id);
  const KIV::CObjectId textureId(name);
  UI::TextureManager* textures = m_pFile->GetTextureManager();
  // The sprite is null without a texture manager. The size comes from the tag, so it is known even
  // then.
  bitmap->Set(textureId, textures != nullptr ? textures->FindSprite(textureId) : nullptr, width, height);
  return true;
}

// The inner tags are not read here. The definition records where they start and end in the
// parser's buffer, and CZL_ZBinParser::Parse walks that range later for the sprite's instances.
// The definition therefore must not outlive the buffer.
bool CZL_ZBinSprite::ParseTag(const Kzf::TagView& tag) {
  if (tag.code != Kzf::kDefineSprite) return false;
  Kzf::Reader r(tag);
  const KIV::uint16 id = r.U16();
  const KIV::uint16 frames = r.U16();
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  if (!r.Ok() || id == 0) {
    ZPlayerLog().Error("%s: a DefineSprite tag too short for its fields", m_pFile->GetName());
    return true;
  }
  if (characters == nullptr || characters->GetCharacter(id) != nullptr) return true;
  auto* sprite = new CZL_ZSprite(characters, id);
  SpriteDefinition definition;
  definition.frameCount = frames;
  definition.tags = r.Position();
  definition.tagsEnd = r.End();
  sprite->SetSpriteDefinition(definition);
  return true;
}

bool CZL_ZBinControl::ParseTag(const Kzf::TagView& tag) {
  switch (tag.code) {
    case Kzf::kSetBackgroundColor: {
      Kzf::Reader r(tag);
      const KIV::uint32 colour = r.Color();
      if (!r.Ok()) {
        ZPlayerLog().Error("%s: a SetBackgroundColor tag too short for its colour", m_pFile->GetName());
      } else if (m_pFile->GetDisplayList() != nullptr) {
        m_pFile->GetDisplayList()->SetBackgroundColor(colour);
      }
      return true;
    }
    case Kzf::kFrameLabel: {
      Kzf::Reader r(tag);
      const char* label = r.CountedString();
      if (label == nullptr) {
        ZPlayerLog().Error("%s: a FrameLabel tag without its label", m_pFile->GetName());
      } else {
        // This call may move the read position of the step in progress, see
        // CZL_ZBinParser::JumpToExit.
        m_pParser->OnFrameLabel(label);
      }
      return true;
    }
    case Kzf::kExportAssets:
      ReadExports(tag);
      return true;
    case Kzf::kImportAssets:
    case Kzf::kImportAssets2:
      ReadImports(tag);
      return true;
    default:
      return false;
  }
}

void CZL_ZBinControl::ReadExports(const Kzf::TagView& tag) {
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  if (characters == nullptr) return;
  Kzf::Reader r(tag);
  const KIV::uint16 count = r.U16();
  for (int i = 0; i < count; ++i) {
    const KIV::uint16 id = r.U16();
    const char* name = r.CountedString();
    // Checked after both fields, so an incomplete entry is not added; the entries before it stay
    // exported.
    if (!r.Ok()) {
      ZPlayerLog().Error("%s: an ExportAssets tag shorter than its %u entries", m_pFile->GetName(), count);
      return;
    }
    characters->GetExports().AddAssets(id, name);
  }
}

// Only the file name of the URL is used; its directory and extension are dropped. An importer in
// directory "Movies/" and the file "shop" give "Movies/shop.kzf", while an importer on a drive
// such as "dlc1:" gives "Menu/shop.kzf".
bool CZL_ZBinControl::ImportedFileName(const char* importer, const char* url, char* out, int outSize) {
  char drive[256], directory[256], file[256];
  if (!SplitPath(importer, drive, sizeof drive, directory, sizeof directory, nullptr, 0, nullptr, 0)) return false;
  if (!SplitPath(url, nullptr, 0, nullptr, 0, file, sizeof file, nullptr, 0)) return false;
  // The length test comes first, so the three characters compared below exist.
  const bool dlc = std::strlen(drive) >= 3 && std::toupper(static_cast<unsigned char>(drive[0])) == 'D' &&
                   std::toupper(static_cast<unsigned char>(drive[1])) == 'L' &&
                   std::toupper(static_cast<unsigned char>(drive[2])) == 'C';
  const int n = std::snprintf(out, static_cast<std::size_t>(outSize), "%s%s.kzf", dlc ? "Menu/" : directory, file);
  // snprintf returns the length the whole name needs without its terminator, so a result equal to
  // outSize already means it was cut.
  return n >= 0 && n < outSize;
}

void CZL_ZBinControl::ReadImports(const Kzf::TagView& tag) {
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  if (characters == nullptr) return;
  Kzf::Reader r(tag);
  const char* url = r.CountedString();
  const KIV::uint16 count = r.U16();
  // Covers the URL as well as the count, and must pass before the URL is used to build a name.
  if (!r.Ok()) {
    ZPlayerLog().Error("%s: an ImportAssets tag too short for its fields", m_pFile->GetName());
    return;
  }
  char name[256];
  if (!ImportedFileName(m_pFile->GetName(), url, name, sizeof name)) {
    ZPlayerLog().Error("%s: the imported movie's name %s is too long", m_pFile->GetName(), url);
    return;
  }
  CZL_ZFlashFile* source = m_pFile->GetImportedFile(name);
  CZL_ZCharacterMng* exporter = source != nullptr ? source->GetCharacterManager() : nullptr;
  // A source movie that cannot be had skips the whole tag without a message from here.
  if (exporter == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const KIV::uint16 local = r.U16();
    const char* exported = r.CountedString();
    if (!r.Ok()) {
      ZPlayerLog().Error("%s: an ImportAssets tag shorter than its %u entries", m_pFile->GetName(), count);
      return;
    }
    // Ids differ between the two movies: the name is looked up in the exporter, where 0 means not
    // exported, and the character is entered here under the local id. A name that is not found
    // skips just its own entry.
    const KIV::uint16 id = exporter->GetExports().FindAsset(exported);
    CZL_ZCharacter* character = id != 0 ? exporter->GetCharacter(id) : nullptr;
    // Static texts stay with their movie (their glyph layout belongs to its dictionary).
    if (character == nullptr || character->GetKind() == CZL_ZCharacter::kText) continue;
    characters->AddImportedCharacter(local, character);
  }
}

// Claiming the font tags without reading them ends the search in Dispatch. DispatchSeek does not
// ask this reader, so there they simply go unclaimed.
bool CZL_ZBinFont::ParseTag(const Kzf::TagView& tag) {
  switch (tag.code) {
    case Kzf::kDefineFont:
    case Kzf::kDefineFontInfo:
    case Kzf::kDefineFont2:
    case Kzf::kDefineFont3:
    case Kzf::kDefineFontAlignZones:
      return true;
    default:
      return false;
  }
}

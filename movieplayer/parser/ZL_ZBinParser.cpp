#include "movieplayer/parser/ZL_ZBinParser.h"

#include <cstring>

#include "genericlib/files/EnFile.h"
#include "kiv/core/Allocator.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/parser/ZL_ZBinReaders.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"

namespace {
constexpr std::size_t kBufferAlignment = 32;

KIV::uint8* AllocateBuffer(std::size_t size) {
  return static_cast<KIV::uint8*>(KIV::IAllocator::Instance()->AllocateAligned(
      size > 0 ? size : 1, kBufferAlignment, __FILE__, __LINE__, __func__, KIV::kAllocAligned));
}

void FreeBuffer(KIV::uint8* buffer) {
  if (buffer != nullptr) KIV::IAllocator::Instance()->FreeAligned(buffer, __FILE__, __LINE__, __func__, KIV::kAllocAligned);
}
}  // namespace

bool CZL_ZBinParser::Open(const char* name) {
  Release();
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return false;
  if (name == nullptr || !file->Open(name, "rb")) {
    file->Release();
    return false;
  }
  const int size = file->GetSize();
  KIV::uint8* buffer = size >= 0 ? AllocateBuffer(static_cast<std::size_t>(size)) : nullptr;
  const int read = buffer != nullptr && size > 0 ? file->Read(buffer, 1, size) : 0;
  file->Release();
  if (buffer == nullptr) return false;
  if (read != size) {
    ZPlayerLog().Error("%s: read %d of its %d bytes", name, read, size);
    FreeBuffer(buffer);
    return false;
  }
  if (!Attach(buffer, static_cast<std::size_t>(size))) {
    ZPlayerLog().Error("%s: not a movie file, or damaged", name);
    return false;
  }
  return true;
}

bool CZL_ZBinParser::OpenFromMemory(const void* data, std::size_t size) {
  Release();
  KIV::uint8* buffer = AllocateBuffer(size);
  if (buffer == nullptr) return false;
  if (size > 0) std::memcpy(buffer, data, size);
  return Attach(buffer, size);
}

bool CZL_ZBinParser::Attach(KIV::uint8* buffer, std::size_t size) {
  m_pBuffer = buffer;
  m_uSize = size;
  CreateReaders();
  if (!Kzf::ReadHeader(buffer, size, &m_header) || !Kzf::CheckMovie(buffer, size)) return false;
  m_pFile->SetHeaderValues(m_header);
  if (CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager()) {
    characters->SetNFlashDefinedChars(m_header.characterCount);
  }
  Close();
  return true;
}

void CZL_ZBinParser::CreateReaders() {
  SetReader(kBitmapReader, new CZL_ZBinBitmap(this, m_pFile));
  SetReader(kControlReader, new CZL_ZBinControl(this, m_pFile));
  SetReader(kFontReader, new CZL_ZBinFont(this, m_pFile));
  SetReader(kGradientReader, new CZL_ZBinGradient(this, m_pFile));
  SetReader(kMovieReader, new CZL_ZBinMovie(this, m_pFile));
  SetReader(kShapeMorphReader, new CZL_ZBinShapeMorph(this, m_pFile));
  SetReader(kSpriteReader, new CZL_ZBinSprite(this, m_pFile));
  // The display list, action, button, shape, sound and text readers join their slots with the
  // characters they make (CZL_ZFlashFile::InstallReaders).
  m_pFile->InstallReaders(this);
}

void CZL_ZBinParser::SetReader(Reader slot, CZL_ZBinBaseParserObj* reader) {
  delete m_pReaders[slot];
  m_pReaders[slot] = reader;
}

void CZL_ZBinParser::Release() {
  for (CZL_ZBinBaseParserObj*& reader : m_pReaders) {
    delete reader;
    reader = nullptr;
  }
  FreeBuffer(m_pBuffer);
  m_pBuffer = nullptr;
  m_uSize = 0;
  m_pPosition = nullptr;
  m_pCurrentTimeline = nullptr;
  m_uCurrentFrame = kBeforeFirstFrame;
  m_bStopped = 0;
}

void CZL_ZBinParser::Close() {
  m_pPosition = GetFirstTag();
  m_uCurrentFrame = kBeforeFirstFrame;
  m_bStopped = 0;
  m_pCurrentTimeline = nullptr;
}

bool CZL_ZBinParser::Dispatch(const Kzf::TagView& tag) {
  for (CZL_ZBinBaseParserObj* reader : m_pReaders) {
    if (reader != nullptr && reader->ParseTag(tag)) return true;
  }
  return false;
}

int CZL_ZBinParser::Parse(SpritePlayback* timeline) {
  if (m_pBuffer == nullptr) return -1;
  SpritePlayback* previous = m_pCurrentTimeline;
  m_pCurrentTimeline = timeline;
  const KIV::uint8*& position = timeline != nullptr ? timeline->position : m_pPosition;
  // A sprite's stream ends inside its definition; the structure check made sure of its End tag.
  const KIV::uint8* end = timeline != nullptr && timeline->definition != nullptr ? timeline->definition->tagsEnd : GetBufferEnd();
  const bool stopped = timeline != nullptr ? timeline->stopped != 0 : m_bStopped != 0;
  KIV::uint16& frame = timeline != nullptr ? timeline->currentFrame : m_uCurrentFrame;
  int result;
  if (!stopped) {
    Kzf::TagView tag;
    const KIV::uint8* next = position;
    while (position != nullptr && Kzf::ReadTag(next, end, &tag)) {
      if (tag.code == Kzf::kEnd) {
        m_pCurrentTimeline = previous;
        return -1;
      }
      // Until the display list reads frames, ShowFrame is the parser's own.
      const bool claimed = Dispatch(tag);
      if (!claimed && tag.code == Kzf::kShowFrame && tag.length >= 4) {
        Kzf::Reader r(tag);
        frame = static_cast<KIV::uint16>(r.U32());
      }
      position = next;
      if (tag.code == Kzf::kShowFrame) break;
    }
    // A position outside the stream (no tag could be read) ends the timeline.
    if (position == nullptr || !Kzf::ReadTag(next = position, end, &tag)) {
      m_pCurrentTimeline = previous;
      return -1;
    }
  }
  result = frame == kBeforeFirstFrame ? -1 : frame;
  m_pCurrentTimeline = previous;
  return result;
}

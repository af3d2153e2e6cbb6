#include "movieplayer/parser/ZL_ZFlashFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gamelibs/util/PathCompare.h"
#include "genericlib/PathHelpers.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "ui/textures/TextureManager.h"

namespace {
// The folder part of path (up to and including its last separator); false when it has none.
bool DirectoryOf(const char* path, char* out, int outSize) {
  return SplitPath(path, nullptr, 0, out, outSize, nullptr, 0, nullptr, 0) && out[0] != '\0';
}
}  // namespace

CZL_ZFlashFile::CZL_ZFlashFile(CZL_ZPlayer* player, KIV::int32 fileNumber)
    : m_iFileNumber(fileNumber), m_pPlayer(player) {
  if (player != nullptr) m_pPools = &player->GetPools();
}

CZL_ZFlashFile::~CZL_ZFlashFile() { Close(); }

bool CZL_ZFlashFile::SpriteLibraryName(const char* movie, char* out, int outSize) {
  if (outSize <= 0) return false;
  out[0] = '\0';
  char drive[256], directory[256], file[256];
  if (movie == nullptr ||
      !SplitPath(movie, drive, sizeof drive, directory, sizeof directory, file, sizeof file, nullptr, 0)) {
    return false;
  }
  char first[256];
  if (!DirectoryOf(directory, first, sizeof first)) return true;
  first[std::strlen(first) - 1] = '\0';
  char second[256];
  const int n = DirectoryOf(first, second, sizeof second)
                    ? std::snprintf(out, static_cast<std::size_t>(outSize), "%s%s%s%s", second, "GfxPak\\", file, ".lib")
                    : std::snprintf(out, static_cast<std::size_t>(outSize), "%s%s%s", "GfxPak\\", file, ".lib");
  if (n < 0 || n >= outSize) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool CZL_ZFlashFile::Open(const char* name) {
  if (!Prepare(name)) return false;
  return Finish(m_pParser->Open(m_pName));
}

bool CZL_ZFlashFile::OpenFromMemory(const char* name, const void* data, std::size_t size) {
  if (!Prepare(name)) return false;
  return Finish(m_pParser->OpenFromMemory(data, size));
}

bool CZL_ZFlashFile::Finish(bool opened) {
  if (!opened) {
    Close();
    return false;
  }
  m_bFirstUpdate = 1;
  return true;
}

bool CZL_ZFlashFile::Prepare(const char* name) {
  Close();
  if (name == nullptr) return false;
  const std::size_t length = std::strlen(name);
  if (length > kMaxNameLength) {
    ZPlayerLog().Error("movie name too long: %s", name);
    return false;
  }
  m_pName = new char[length + 1];
  std::memcpy(m_pName, name, length + 1);
  m_uFrameCount = 0;
  m_fFrameRate = 0.0f;
  m_fAccumulator = 0.0f;
  m_bActive = 1;

  if (m_pPlayer != nullptr) {
    m_pTextDictionary = CZL_ZTextDictionary::Load(&m_pPlayer->GetTextDictionaries(), m_pName, nullptr);
  }
  m_pCharacters = new CZL_ZCharacterMng(this);
  KIV::CRenderDevice* device = m_pPlayer != nullptr && m_pPlayer->GetEngine() != nullptr
                                   ? m_pPlayer->GetEngine()->GetRenderDevice()
                                   : nullptr;
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  m_pTextures = new UI::TextureManager(device, m_pName, m_pPlayer != nullptr ? m_pPlayer->GetAsyncLoader() : nullptr);

  char library[256];
  if (SpriteLibraryName(m_pName, library, sizeof library) && library[0] != '\0') {
    m_pTextures->LoadSpriteLibrary(library, 4, false);
  }

  m_pParser = new CZL_ZBinParser(this);
  return true;
}

void CZL_ZFlashFile::Close() {
  if (m_pCharacters != nullptr) {
    m_pCharacters->Clear();
    delete m_pCharacters;
    m_pCharacters = nullptr;
  }
  if (m_pTextDictionary != nullptr) {
    m_pTextDictionary->Unload();
    m_pTextDictionary = nullptr;
  }
  delete m_pTextures;
  m_pTextures = nullptr;
  if (m_pParser != nullptr) {
    m_pParser->Release();
    delete m_pParser;
    m_pParser = nullptr;
  }
  delete[] m_pName;
  m_pName = nullptr;
  m_bRemoveRequest = 0;
  m_bFramePending = 0;
  ReleaseSharedFiles();
}

void CZL_ZFlashFile::SetHeaderValues(const Kzf::Header& header) {
  m_fFrameRate = header.frameRate;
  m_uFrameCount = header.frameCount;
  std::memcpy(m_uHeaderWords1, header.words1, sizeof m_uHeaderWords1);
  std::memcpy(m_uHeaderWords2, header.words2, sizeof m_uHeaderWords2);
}

void CZL_ZFlashFile::InstallReaders(CZL_ZBinParser*) {}

bool CZL_ZFlashFile::Draw(float) { return m_bActive != 0; }

bool CZL_ZFlashFile::Update(float dt) {
  if (m_bCloseRequest != 0) return false;
  if (dt > 0.2f) dt = 0.2f;
  if (m_bFrozen != 0) return true;
  if (m_pTextures != nullptr) m_pTextures->Update();
  if (m_pParser == nullptr) return true;
  int frames = 0;
  if (m_fFrameRate > 0.0f) {
    m_fAccumulator += dt;
    // A frame rate out of all measure (a damaged header) plays no more frames than a timeline has.
    const double due = std::trunc(static_cast<double>(m_fFrameRate) * m_fAccumulator);
    frames = due < kMaxFramesPerUpdate ? static_cast<int>(due) : kMaxFramesPerUpdate;
    m_fAccumulator -= static_cast<float>(frames) / m_fFrameRate;
    if (!(m_fAccumulator >= 0.0f)) m_fAccumulator = 0.0f;
  }
  if (m_bFirstUpdate != 0) {
    ++frames;
    m_bFirstUpdate = 0;
  }
  if (frames == 0 && m_bAlwaysStep != 0) frames = 1;
  for (int i = 0; i < frames; ++i) {
    if (m_pParser->Parse(nullptr) == -1 && !OnMovieEnd()) return m_bHoldAtEnd != 0;
  }
  return true;
}

void CZL_ZFlashFile::Restart() {
  if (m_pParser != nullptr) m_pParser->Close();
  m_fAccumulator = 0.0f;
  m_bFirstUpdate = 1;
  m_bCloseRequest = 0;
}

bool CZL_ZFlashFile::OnMovieEnd() {
  if (m_bHoldAtEnd != 0) {
    Restart();
    if (m_bFrozen == 0) {
      m_bFrozen = 1;
      m_fAccumulator = 0.0f;
    }
  }
  return false;
}

CZL_ZFlashFile* CZL_ZFlashFile::GetImportedFile(const char* name) {
  if (name == nullptr) return nullptr;
  for (CZL_ZFlashFile* file : m_imported) {
    if (ComparePathsNoCase(file->GetName(), name)) return file;
  }
  CZL_ZFlashFile* file = m_pPlayer != nullptr ? m_pPlayer->LoadSharedFlashFile(name) : nullptr;
  if (file != nullptr) m_imported.PushBack(file);
  return file;
}

void CZL_ZFlashFile::ReleaseSharedFiles() {
  // The list is emptied first: releasing a shared movie may release movies it imported in turn.
  KIV::CGrowableArray<CZL_ZFlashFile*> imported = std::move(m_imported);
  m_imported = KIV::CGrowableArray<CZL_ZFlashFile*>();
  for (CZL_ZFlashFile* file : imported) {
    if (m_pPlayer != nullptr) m_pPlayer->ReleaseSharedFlashFile(file->GetName());
  }
}

bool CZL_ZFlashFile::LoadTexture(const char* name, bool flag) {
  return m_pTextures != nullptr && m_pTextures->LoadTexture(name, 4, flag);
}

bool CZL_ZFlashFile::LoadSpriteLibrary(const char* name) {
  return m_pTextures != nullptr && m_pTextures->LoadSpriteLibrary(name, 4, false);
}

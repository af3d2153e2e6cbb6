/*
 * Implements the targets around one open and close cycle. A save needs Prepare to fix the size,
 * and then Open leaves the bytes ready in a buffer; a load needs SetLoadSize first, gets its
 * buffer from Open and is completed by Close. The mode stored by Open tells Close whether there
 * are loaded bytes to pass on. File and metadata targets allocate temporary buffers through one
 * shared helper, while a memory target hands out the bound buffer itself. Text targets stay
 * outside this cycle and read or replace one string in the source bound last.
 */
#include "savesystem/targets/Targets.h"

#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/files/FileSystem.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "savesystem/stream/Serializer.h"

namespace SaveSystem {

namespace {

constexpr size_t kBufferAlignment = 32;

KIV::uint8* NewBuffer(KIV::uint64 size) {
  // Null stands for both an empty request and a refused one, so callers that accept size 0 must
  // check the size too. The upper limit also lets sizes that passed here be cast to 32 bits
  // without loss.
  if (size == 0 || size > 0x7FFFFFFFu) return nullptr;
  return AlignedNewArray<KIV::uint8>(static_cast<size_t>(size), "", 0, "", kBufferAlignment);
}

// The error flags of a stream entry point as a result.
EResult ResultOfErrors(KIV::int32 errors) {
  if (errors == 0) return SUCCESS;
  // The comparison is with the whole value, not one bit: 1 gives CORRUPTED, while 2 or 3 gives
  // UNAVAILABLE.
  return errors == 1 ? CORRUPTED : UNAVAILABLE;
}

}  // namespace

// Initialisation within one source file follows the order of definition, so each parent identifier
// is constructed before the ones that point to it.
const ClassID BaseTarget::s_ClassID("BaseTarget", nullptr);
const ClassID DeviceTarget::s_ClassID("DeviceTarget", &BaseTarget::s_ClassID);
const ClassID ElementTarget::s_ClassID("ElementTarget", &BaseTarget::s_ClassID);
const ClassID FileElementTarget::s_ClassID("FileElementTarget", &ElementTarget::s_ClassID);
const ClassID MemBufferElementTarget::s_ClassID("MemBufferElementTarget", &ElementTarget::s_ClassID);
const ClassID MetadataElementTarget::s_ClassID("MetadataElementTarget", &ElementTarget::s_ClassID);

const ClassID& BaseTarget::GetClassID() const { return s_ClassID; }
BaseTarget::~BaseTarget() = default;
const ClassID& DeviceTarget::GetClassID() const { return s_ClassID; }
const ClassID& ElementTarget::GetClassID() const { return s_ClassID; }
EResult ElementTarget::Flush() { return SUCCESS; }

// --- TextDeviceTarget

const char16_t* ResolveTextEntry(const TextLib::TextEntry* entry) {
  if (entry == nullptr) return nullptr;
  // The entry's own text, else its key's text in the global dictionaries.
  if (const char16_t* own = entry->GetText(nullptr)) return own;
  TextsManager* texts = TextLib::GetTextsManager();
  const CObjectId& key = entry->GetKey();
  return texts != nullptr ? texts->GetStringById(key.m_low, key.m_high, entry->GetRow()) : nullptr;
}

const char16_t* TextDeviceTarget::GetText() const {
  if (m_source == kSourceWideBuffer) return m_pWideBuffer;
  if (m_source != kSourceTextEntry) return nullptr;
  return ResolveTextEntry(m_pTextEntry);
}

bool TextDeviceTarget::SetText(const char16_t* text) {
  // Null is taken as the empty string, so it clears the text instead of failing.
  if (text == nullptr) text = u"";
  if (m_source == kSourceWideBuffer && m_pWideBuffer != nullptr && m_uiCapacity > 0) {
    KIV::uint64 n = 0;
    // One place is kept for the terminator: with a capacity of 4, "Rider" is stored as "Rid", and
    // with a capacity of 1 only the terminator is written.
    while (n + 1 < m_uiCapacity && text[n] != 0) {
      m_pWideBuffer[n] = text[n];
      ++n;
    }
    m_pWideBuffer[n] = 0;
    return true;
  }
  if (m_source == kSourceTextEntry && m_pTextEntry != nullptr) {
    m_pTextEntry->SetLiteral(text);
    return true;
  }
  return false;
}

void TextDeviceTarget::BindWideBuffer(char16_t* buffer, KIV::uint64 capacity) {
  m_pWideBuffer = buffer;
  m_uiCapacity = capacity;
  // The last bind decides the source, and binding null leaves the target without one even if a
  // text entry was bound before.
  m_source = buffer != nullptr ? kSourceWideBuffer : kSourceNone;
}

void TextDeviceTarget::BindTextEntry(TextLib::TextEntry* entry) {
  m_pTextEntry = entry;
  m_source = entry != nullptr ? kSourceTextEntry : kSourceNone;
}

// --- FileElementTarget

const ClassID& FileElementTarget::GetClassID() const { return s_ClassID; }

FileElementTarget::~FileElementTarget() {
  // Destruction while open closes the file without writing the buffer; loaded bytes reach the file
  // only through Close.
  if (m_pFile != nullptr) KIV::fclose(m_pFile);
  ReleaseBuffer();
}

void FileElementTarget::SetPath(const char* path) {
  std::strncpy(m_szPath, path != nullptr ? path : "", kMaxPath);
  // strncpy adds no terminator when the path has 255 or more characters, so it is set here; a
  // longer path is cut to its first 255.
  m_szPath[kMaxPath] = '\0';
}

// A path made up only of blanks, tabs and line ends counts as unbound, just like an empty one.
bool FileElementTarget::IsBound() const {
  for (const char* c = m_szPath; *c != '\0'; ++c) {
    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return true;
  }
  return false;
}

// Opens the file only to measure it. A missing file returns false, while an empty one succeeds
// with size 0.
bool FileElementTarget::Prepare() {
  KIV::GFile* file = KIV::fopen(m_szPath, KIV::kFileRead);
  if (file == nullptr) return false;
  const KIV::int64 size = KIV::fsize(file);
  KIV::fclose(file);
  m_uiSize = size > 0 ? static_cast<KIV::uint64>(size) : 0;
  return true;
}

void FileElementTarget::ReleaseBuffer() {
  if (m_pBuffer != nullptr && !m_bExternal) AlignedDeleteArray(m_pBuffer);
  // An external buffer stays attached with its size, so it is still there after Close or a failed
  // Open.
  if (!m_bExternal) {
    m_pBuffer = nullptr;
    m_uiBufferSize = 0;
  }
}

void FileElementTarget::SetExternalBuffer(KIV::uint8* buffer, KIV::uint64 size) {
  // Frees an owned buffer while m_bExternal still describes the old one; after the assignments
  // below, its pointer would be lost.
  ReleaseBuffer();
  m_pBuffer = buffer;
  m_uiBufferSize = size;
  m_bExternal = buffer != nullptr;
}

EResult FileElementTarget::Open(KIV::int32 mode, KIV::uint8** buffer) {
  // m_pFile marks the target as open. A second Open is refused before it can overwrite the handle
  // and buffer in use.
  if (m_pFile != nullptr) return FAILED;
  const EResult result = OpenFile(mode, buffer);
  if (result != SUCCESS) {
    // A failed open leaves nothing for Close to write over the stored file.
    if (m_pFile != nullptr) KIV::fclose(m_pFile);
    m_pFile = nullptr;
    ReleaseBuffer();
    m_iMode = 0;
  }
  return result;
}

EResult FileElementTarget::OpenFile(KIV::int32 mode, KIV::uint8** buffer) {
  m_iMode = mode;
  const KIV::uint64 needed = mode == kModeSave ? m_uiSize : m_uiLoadSize;
  // The buffer first: opening for writing may already empty the stored file.
  if (m_bExternal) {
    if (m_uiBufferSize < needed) return BUFFER_TOO_SMALL;
  } else {
    // No owned buffer can be lost by this assignment, because Close and a failed Open have already
    // released it.
    m_pBuffer = NewBuffer(needed);
    m_uiBufferSize = m_pBuffer != nullptr ? needed : 0;
    // A null buffer is an error only when bytes are needed; an empty file is saved and loaded
    // without one.
    if (m_pBuffer == nullptr && needed > 0) return FAILED;
  }
  // The directions look reversed but are not: saving reads the game's file into the buffer, and
  // loading writes the buffer to that file.
  m_pFile = KIV::fopen(m_szPath, mode == kModeSave ? KIV::kFileRead : KIV::kFileWrite);
  if (m_pFile == nullptr) return FAILED;
  // The size comes from Prepare, so a file that has become shorter since then fails here instead
  // of giving a partly filled buffer.
  if (mode == kModeSave && needed > 0 &&
      KIV::fread(m_pBuffer, 1, static_cast<size_t>(needed), m_pFile) != static_cast<size_t>(needed)) {
    return FAILED;
  }
  // Close writes m_uiBufferSize bytes. With an external buffer of 4096 and a load size of 1000,
  // this makes it write 1000 and not the unused rest.
  if (mode == kModeLoad) m_uiBufferSize = needed;
  if (buffer != nullptr) *buffer = m_pBuffer;
  return SUCCESS;
}

EResult FileElementTarget::Close() {
  if (m_pFile == nullptr) return FAILED;
  EResult result = SUCCESS;
  if (m_iMode == kModeLoad) {
    const size_t length = static_cast<size_t>(m_uiBufferSize);
    // A failed write is only recorded, so the file is still closed and the buffer released below.
    if (length > 0 && KIV::fwrite(m_pBuffer, 1, length, m_pFile) != length) result = FAILED;
    // The file layer writes in update mode: an older, longer file would keep its tail.
    if (!KIV::ftrunc(m_pFile)) result = FAILED;
  }
  KIV::fclose(m_pFile);
  m_pFile = nullptr;
  ReleaseBuffer();
  m_iMode = 0;
  return result;
}

// --- MemBufferElementTarget

const ClassID& MemBufferElementTarget::GetClassID() const { return s_ClassID; }

bool MemBufferElementTarget::Bind(KIV::uint8* buffer, KIV::uint64 size, KIV::uint64* sizeOut) {
  if (buffer != nullptr && size != 0) {
    m_pBound = buffer;
    m_uiBoundSize = size;
    m_pSizeOut = sizeOut;
    return true;
  }
  m_pBound = nullptr;
  m_uiBoundSize = 0;
  m_pSizeOut = nullptr;
  return false;
}

bool MemBufferElementTarget::IsBound() const { return m_pBound != nullptr && m_uiBoundSize != 0; }

bool MemBufferElementTarget::Prepare() {
  if (!IsBound()) return false;
  m_uiSize = m_uiBoundSize;
  return true;
}

void MemBufferElementTarget::SetExternalBuffer(KIV::uint8* buffer, KIV::uint64 size) {
  m_pExternal = buffer;
  m_uiExternalSize = size;
  m_bHasExternal = buffer != nullptr;
}

EResult MemBufferElementTarget::Open(KIV::int32 mode, KIV::uint8** buffer) {
  m_iMode = mode;
  if (buffer != nullptr) *buffer = m_pBound;
  if (mode == kModeLoad) {
    if (m_uiBoundSize < m_uiLoadSize) return BUFFER_TOO_SMALL;
    // Close copies the whole bound size, not just the loaded part, so the external buffer must
    // hold all of it: bound 100, loaded 60 and external 80 is refused.
    if (m_bHasExternal && m_uiExternalSize < m_uiBoundSize) return BUFFER_TOO_SMALL;
    // The caller's size is set here, before the device has filled the buffer.
    if (m_pSizeOut != nullptr) *m_pSizeOut = m_uiLoadSize;
  } else if (mode == kModeSave && m_bHasExternal) {
    if (m_uiExternalSize < m_uiBoundSize) return BUFFER_TOO_SMALL;
    // When saving, the external buffer receives a copy; the device is still given the bound
    // buffer.
    if (m_pBound != nullptr) std::memcpy(m_pExternal, m_pBound, static_cast<size_t>(m_uiBoundSize));
  }
  return SUCCESS;
}

EResult MemBufferElementTarget::Close() {
  EResult result = SUCCESS;
  if (m_iMode == kModeLoad && m_bHasExternal && m_pBound != nullptr) {
    if (m_uiExternalSize >= m_uiBoundSize) {
      std::memcpy(m_pExternal, m_pBound, static_cast<size_t>(m_uiBoundSize));
    } else {
      result = BUFFER_TOO_SMALL;
    }
  }
  m_iMode = 0;
  return result;
}

// --- MetadataElementTarget

const ClassID& MetadataElementTarget::GetClassID() const { return s_ClassID; }

MetadataElementTarget::~MetadataElementTarget() { ReleaseWork(); }

bool MetadataElementTarget::IsBound() const { return m_pClass != nullptr && m_pObject != nullptr; }

// False when the target is unbound, the class has no such action or the call reports failure. The
// callers in this file ignore the result, which makes each action optional.
bool MetadataElementTarget::RunAction(const char* name) const {
  if (m_pClass == nullptr || m_pObject == nullptr) return false;
  const KIV::Metadata::Action* action = m_pClass->GetAction(name);
  return action != nullptr && action->Invoke(m_pObject);
}

void MetadataElementTarget::SetExternalBuffer(KIV::uint8* buffer, KIV::uint64 size) {
  m_pRaw = buffer;
  m_uiRawSize = size;
}

void MetadataElementTarget::ReleaseWork() {
  // In a raw save m_pWork is the caller's own m_pRaw, which was not allocated here, so that case
  // is left out of the delete.
  if (m_pWork != nullptr && m_pWork != m_pRaw) AlignedDeleteArray(m_pWork);
  m_pWork = nullptr;
  m_uiWorkSize = 0;
}

bool MetadataElementTarget::Prepare() {
  // A bound object takes precedence; the raw buffer is a source of its own only when there is no
  // object and raw binding is allowed.
  if (IsBound()) {
    RunAction("OnCalculateSize");
    SerializerContext context{m_pRegistry, true, 0};
    const KIV::int32 size = context.CalculateSize(m_pClass, m_pObject);
    // An error or empty result becomes size 0, which still returns true here but makes a later
    // Open for saving fail, as NewBuffer gives null for 0.
    m_uiSize = size > 0 ? static_cast<KIV::uint64>(size) : 0;
    return true;
  }
  if (m_bRawAllowed && m_pRaw != nullptr && m_uiRawSize != 0) {
    m_uiSize = m_uiRawSize;
    return true;
  }
  return false;
}

EResult MetadataElementTarget::Open(KIV::int32 mode, KIV::uint8** buffer) {
  // Drops what an earlier Open may have left, since the failure returns below keep the work
  // buffer.
  ReleaseWork();
  m_iMode = mode;
  if (mode == kModeSave) {
    if (m_pObject != nullptr) RunAction("OnPreSave");
    if (IsBound()) {
      m_pWork = NewBuffer(m_uiSize);
      if (m_pWork == nullptr) return FAILED;
      m_uiWorkSize = m_uiSize;
      if (buffer != nullptr) *buffer = m_pWork;
      SerializerContext context{m_pRegistry, true, 0};
      const EResult serialized =
          ResultOfErrors(context.Serialize(m_pClass, m_pObject, m_pWork, static_cast<KIV::uint32>(m_uiWorkSize)));
      if (serialized != SUCCESS) return serialized;
      if (m_pRaw != nullptr && m_pRaw != m_pWork) {
        // The raw buffer must match exactly: 512 bytes for 500 serialised ones is CORRUPTED, and
        // OnPostSave does not run.
        if (m_uiRawSize != m_uiWorkSize) return CORRUPTED;
        std::memcpy(m_pRaw, m_pWork, static_cast<size_t>(m_uiWorkSize));
      }
      RunAction("OnPostSave");
      return SUCCESS;
    }
    if (!m_bRawAllowed || m_pRaw == nullptr || m_uiRawSize == 0) return INVALID_TARGETS;
    m_pWork = m_pRaw;
    m_uiWorkSize = m_uiRawSize;
    if (buffer != nullptr) *buffer = m_pWork;
    return SUCCESS;
  }
  if (mode == kModeLoad) {
    if (m_pObject != nullptr) RunAction("OnPreLoad");
    // The object is not filled yet: the device writes the stored bytes into this buffer, and Close
    // deserialises them. A load size of 0 fails here.
    m_pWork = NewBuffer(m_uiLoadSize);
    if (m_pWork == nullptr) return FAILED;
    m_uiWorkSize = m_uiLoadSize;
    if (buffer != nullptr) *buffer = m_pWork;
    return SUCCESS;
  }
  return SUCCESS;
}

EResult MetadataElementTarget::Close() {
  EResult result = SUCCESS;
  if (m_iMode == kModeLoad) {
    if (IsBound()) {
      SerializerContext context{m_pRegistry, true, 0};
      const KIV::uint32 size = static_cast<KIV::uint32>(m_uiWorkSize);
      // Verify comes first, so a buffer that does not fit the object's class is refused before
      // Deserialize can change the object.
      if (m_pWork == nullptr || !context.Verify(m_pClass, m_pObject, m_pWork, size)) {
        result = CORRUPTED;
      } else {
        result = ResultOfErrors(context.Deserialize(m_pClass, m_pObject, m_pWork, size));
        if (result == SUCCESS) RunAction("OnPostLoad");
      }
      if (result == SUCCESS && m_pRaw != nullptr && m_pRaw != m_pWork) {
        if (m_uiRawSize != m_uiWorkSize) {
          result = CORRUPTED;
        } else {
          std::memcpy(m_pRaw, m_pWork, static_cast<size_t>(m_uiWorkSize));
        }
      }
    } else if (!m_bRawAllowed || m_pRaw == nullptr || m_pRaw == m_pWork) {
      // Without an object the raw buffer is the only destination, so a load that lacks one or may
      // not use it has nowhere to put its bytes.
      result = INVALID_TARGETS;
    } else if (m_uiRawSize != m_uiWorkSize) {
      result = CORRUPTED;
    } else if (m_pWork != nullptr) {
      std::memcpy(m_pRaw, m_pWork, static_cast<size_t>(m_uiWorkSize));
    }
  }
  // Reached on every path, so the work buffer is released after a failed load too; it must come
  // after the copies above, which read from it.
  ReleaseWork();
  m_iMode = 0;
  return result;
}

}  // namespace SaveSystem

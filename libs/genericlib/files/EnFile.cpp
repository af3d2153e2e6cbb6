/*
 * Lets a file be read as bytes, lines, words and numbers through a cached reader borrowed from a
 * fixed pool shared by the whole process. AllocStaticResources has to fill the pool first; opening
 * then attaches a stream and takes a free reader, and Close gives the reader back before it
 * releases the stream. Reads, seeks and sizes go through the reader, while writes go straight to
 * the stream. The text functions share one template for 8-bit and 16-bit characters and rest on
 * ReadUnit, which takes a character, and PutBack, which returns it by seeking back. One lock
 * guards the pool, but not the state of a single file.
 */
#include "genericlib/files/EnFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "genericlib/CriticalSectionLock.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/TextHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerCache.h"
#include "kiv/core/LogContext.h"

namespace {

const KIV::LogContext& EnFileLog() {
  static const KIV::LogContext log("/LIBS/FILES/ENFILE");
  return log;
}

// A reader is free exactly when it has no stream attached; there is no separate in-use flag.
struct EnFileReaderPool {
  CFileCache* readers[CEnFile::kReaderPoolSize] = {};
  bool made = false;
};

EnFileReaderPool& EnFileReaders() {
  static EnFileReaderPool* pool = new EnFileReaderPool;  // lives until the process ends
  return *pool;
}

// The terminator character counts as a member of every set, even a null one. So a zero in the file
// ends a read that stops at members, and is passed over by a skip.
template <class T>
bool EnFileInSet(T c, const T* set) {
  if (c == T(0)) return true;
  if (set == nullptr) return false;
  for (; *set != T(0); ++set)
    if (*set == c) return true;
  return false;
}

template <class T>
bool EnFileIsDigit(T c) {
  return c >= T('0') && c <= T('9');
}

template <class T>
bool EnFileIsHexDigit(T c) {
  return EnFileIsDigit(c) || (c >= T('a') && c <= T('f')) || (c >= T('A') && c <= T('F'));
}

template <class T>
struct EnFileSets;
template <>
struct EnFileSets<char> {
  static constexpr const char* kBlanks = " \r\n\t";
  static constexpr const char* kLineBreaks = "\r\n\t";
};
template <>
struct EnFileSets<char16_t> {
  static constexpr const char16_t* kBlanks = u" \r\n\t";
  static constexpr const char16_t* kLineBreaks = u"\r\n\t";
};

// Buffers for number text need one more character than this, for the terminator.
constexpr int kEnFileNumberLength = 127;

// Copies the terminator too, so out needs as many characters as text has, including it. The cast
// to unsigned char keeps bytes above 127 from being sign-extended.
void EnFileWiden(const char* text, char16_t* out) {
  while ((*out++ = static_cast<unsigned char>(*text++)) != 0) {
  }
}

// Out-of-range values stick at the nearest limit instead of wrapping: "3000000000" gives
// 2147483647.
int EnFileParseDecimal(const char* text) {
  const long long v = std::strtoll(text, nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Clamps in the same way: "1FFFFFFFF" gives 0xFFFFFFFF.
unsigned int EnFileParseHex(const char* text) {
  const unsigned long long v = std::strtoull(text, nullptr, 16);
  return v > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(v);
}

}  // namespace

// --- the reader pool

bool CEnFile::AllocStaticResources() {
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  EnFileReaderPool& pool = EnFileReaders();
  if (pool.made) return true;
  // All or nothing: if one reader fails, every slot goes back to null and made stays false, so a
  // later call starts again from an empty pool.
  for (CFileCache*& reader : pool.readers) {
    reader = MemNew<CFileCache>();
    if (reader == nullptr || !reader->IsAllocated()) {
      for (CFileCache*& r : pool.readers) {
        MemDelete(r);
        r = nullptr;
      }
      EnFileLog().Error("the file readers cannot be allocated");
      return false;
    }
  }
  pool.made = true;
  return true;
}

bool CEnFile::HasStaticResources() {
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  return EnFileReaders().made;
}

int CEnFile::CountFreeReaders() {
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  int n = 0;
  // Slots are null until the pool has been made, so the count is then 0.
  for (CFileCache* r : EnFileReaders().readers) n += r != nullptr && r->GetStream() == nullptr ? 1 : 0;
  return n;
}

// The search and the attach happen under one lock; otherwise two threads could pick the same free
// reader. The pool is not made here, so this also fails when AllocStaticResources has not
// succeeded.
bool CEnFile::GetFreeCache() {
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  for (CFileCache* reader : EnFileReaders().readers) {
    if (reader != nullptr && reader->GetStream() == nullptr) {
      reader->Attach(m_stream);
      m_cache = reader;
      return true;
    }
  }
  EnFileLog().Error("all %d file readers are in use: %s cannot be read", kReaderPoolSize, m_stream->GetName());
  return false;
}

void CEnFile::ReleaseCache() {
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  // Detaching the stream is what marks the reader as free for other files.
  if (m_cache != nullptr) m_cache->Attach(nullptr);
  m_cache = nullptr;
}

// --- life and state

CEnFile* CEnFile::New() { return new CEnFile; }

CEnFile::CEnFile() : m_stream(CZL_FakeWrapper::Instance()) {}

// A file destroyed while open gives its stream and its reader back: otherwise each one would keep
// one of the ten readers for the rest of the run.
CEnFile::~CEnFile() {
  if (m_stream != CZL_FakeWrapper::Instance()) Close();
}

void CEnFile::Release() {
  // Close puts the shared placeholder stream back, so the destructor run by the delete finds
  // nothing left to close.
  if (m_stream != CZL_FakeWrapper::Instance()) Close();
  delete this;
}

const char* CEnFile::GetName() const { return m_stream->GetName(); }

// m_stream is never null: a null stream becomes the shared placeholder, which lets the other
// methods call through it without a test. The previous stream is not released here, so callers
// close first.
void CEnFile::AttachStream(IFileWrapper* stream) { m_stream = stream != nullptr ? stream : CZL_FakeWrapper::Instance(); }

bool CEnFile::OpenFromBuffer(const void* address, int size) {
  if (m_stream != CZL_FakeWrapper::Instance()) Close();
  IFileWrapper* stream = new CZL_BufferWrapper(address, size);
  if (stream == nullptr) return false;
  AttachStream(stream);
  if (!GetFreeCache()) {
    // No reader was free; Close releases the stream attached just above.
    Close();
    return false;
  }
  return true;
}

bool CEnFile::Close() {
  if (m_stream == CZL_FakeWrapper::Instance()) return false;
  // The reader has to let go first, or it would still point at the stream after its release. A
  // second Close sees the placeholder and returns false.
  ReleaseCache();
  IFileWrapper* stream = m_stream;
  m_stream = CZL_FakeWrapper::Instance();
  stream->Release();
  return true;
}

bool CEnFile::IsOpen() const { return m_stream->IsOpen(); }
bool CEnFile::IsReadOnly() const { return m_stream->IsReadOnly(); }
void* CEnFile::GetHandle() const { return m_stream->GetHandle(); }
KIV::GFile* CEnFile::GetNativeHandle() const { return m_stream->GetNativeHandle(); }

// Origin 2 counts backwards from the end: with a size of 100, offset 10 goes to 90. Sums are made
// in 64 bits and then clamped to 0 to INT_MAX. With no reader or an unknown origin nothing moves
// and the result is still true.
bool CEnFile::Seek(int offset, int origin) {
  if (m_cache == nullptr) return true;
  long long position;
  switch (origin) {
    case 0:
      position = offset;
      break;
    case 1:
      position = static_cast<long long>(Tell()) + offset;
      break;
    case 2:
      position = static_cast<long long>(GetSize()) - offset;
      break;
    default:
      return true;
  }
  m_cache->Seek(position < 0 ? 0 : position > INT_MAX ? INT_MAX : static_cast<int>(position));
  return true;
}

int CEnFile::Tell() const { return m_cache != nullptr ? m_cache->Tell() : 0; }
// Without a reader both values are 0, so a closed file reports its end.
bool CEnFile::IsEOF() const { return Tell() >= GetSize(); }
int CEnFile::GetSize() const { return m_cache != nullptr ? m_cache->GetSize() : 0; }
bool CEnFile::Truncate() { return m_stream->Truncate(); }

int CEnFile::Write(const void* buffer, int size, int count) {
  if (size <= 0 || count <= 0 || buffer == nullptr) return 0;
  const long long bytes = static_cast<long long>(size) * count;
  // An oversized write is refused whole, whereas Read trims its request.
  if (bytes > INT_MAX) return 0;
  return m_stream->Write(buffer, static_cast<int>(bytes)) / size;
}

int CEnFile::PutString(const char* text) { return m_stream->PutString(text); }
int CEnFile::PutChar(int character) { return m_stream->PutChar(character); }
int CEnFile::Printf(const char* format, ...) { return m_stream->Printf(format); }

int CEnFile::Read(void* buffer, int size, int count) {
  if (size <= 0 || count <= 0 || buffer == nullptr) return 0;
  long long bytes = static_cast<long long>(size) * count;
  // Trims to the largest whole number of elements that fits: size 1000 gives 2147483 elements, or
  // 2147483000 bytes.
  if (bytes > INT_MAX) bytes = INT_MAX / size * static_cast<long long>(size);
  // Counts the bytes asked for, not those delivered, and does so even when there is no reader.
  NoteThreadBytesRead(static_cast<int>(bytes));
  if (m_cache == nullptr) return 0;
  // The division drops an incomplete last element: 10 bytes read with size 4 count as 2.
  return m_cache->StreamRead(buffer, static_cast<int>(bytes)) / size;
}

// --- text

template <class T>
int CEnFile::ReadUnit(T* out) {
  unsigned char bytes[2];
  if (Read(bytes, sizeof(T), 1) != 1) return 0;
  const T c = sizeof(T) == 1 ? static_cast<T>(bytes[0]) : static_cast<T>(bytes[0] | bytes[1] << 8);
  if (m_textMode && c == T(13)) {
    unsigned char next[2];
    if (Read(next, sizeof(T), 1) == 1) {
      const T d = sizeof(T) == 1 ? static_cast<T>(next[0]) : static_cast<T>(next[0] | next[1] << 8);
      if (d == T(10)) {
        *out = T(10);
        return 2;
      }
      // The CR stands alone, so the character read ahead goes back.
      PutBack<T>(1);
    }
  }
  *out = c;
  return 1;
}

// Two 16-bit units, for example, move the position back 4 bytes.
template <class T>
void CEnFile::PutBack(int units) {
  Seek(-units * static_cast<int>(sizeof(T)), 1);
}

// Mode 0 stops before the first member of set, mode 1 before the first non-member; the stopping
// character stays in the file. At most n - 1 characters are taken, but with unlimited set or n
// below 1 there is no bound, and a non-null out must then hold everything read plus the
// terminator. A null out just skips.
template <class T>
int CEnFile::ReadTextImpl(T* out, int n, const T* set, int mode, bool unlimited) {
  int taken = 0;
  while (unlimited || n < 1 || taken < n - 1) {
    T c;
    const int units = ReadUnit(&c);
    if (units == 0) break;
    const bool member = EnFileInSet(c, set);
    if ((mode == 0 && member) || (mode == 1 && !member)) {
      PutBack<T>(units);
      break;
    }
    if (out != nullptr) out[taken] = c;
    ++taken;
  }
  if (out != nullptr) out[taken] = T(0);
  return taken;
}

int CEnFile::ReadText(char* out, int n, const char* set, int mode, bool unlimited) {
  return ReadTextImpl(out, n, set, mode, unlimited);
}
int CEnFile::ReadTextT(char16_t* out, int n, const char16_t* set, int mode, bool unlimited) {
  return ReadTextImpl(out, n, set, mode, unlimited);
}
int CEnFile::SkipChars(const char* set) { return ReadTextImpl<char>(nullptr, -1, set, 1, false); }
int CEnFile::SkipCharsT(const char16_t* set) { return ReadTextImpl<char16_t>(nullptr, -1, set, 1, false); }

template <class T>
T* CEnFile::GetStringImpl(T* buffer, int n) {
  // There must be room for at least one character and the terminator.
  if (buffer == nullptr || n < 2) return nullptr;
  int taken = 0;
  bool afterCarriageReturn = false;
  while (taken < n - 1) {
    T c;
    if (ReadUnit(&c) == 0) break;
    buffer[taken++] = c;
    // The line break is kept in the buffer: "ab\r\ncd" gives "ab\r\n", or "ab\n" in text mode.
    if (c == T(10) || afterCarriageReturn) break;
    afterCarriageReturn = c == T(13);
  }
  buffer[taken] = T(0);
  return taken > 0 ? buffer : nullptr;
}

char* CEnFile::GetString(char* buffer, int n) { return GetStringImpl(buffer, n); }
char16_t* CEnFile::GetStringT(char16_t* buffer, int n) { return GetStringImpl(buffer, n); }

int CEnFile::GetChar() {
  char c;
  // Bytes from 0x80 up are sign-extended: 0xE9 comes back as -23.
  return ReadUnit(&c) != 0 ? static_cast<int>(static_cast<signed char>(c)) : -1;
}

int CEnFile::GetCharT() {
  char16_t c;
  return ReadUnit(&c) != 0 ? static_cast<int>(c) : -1;
}

// A word longer than n - 1 is split and its rest becomes the next word: with n 4, "abcdef" reads
// as "abc", then "def".
template <class T>
bool CEnFile::ReadWordImpl(T* out, int n) {
  ReadTextImpl<T>(nullptr, -1, EnFileSets<T>::kBlanks, 1, false);
  return ReadTextImpl<T>(out, n, EnFileSets<T>::kBlanks, 0, false) > 0;
}

bool CEnFile::ReadWord(char* out, int n) { return ReadWordImpl(out, n); }
bool CEnFile::ReadWordT(char16_t* out, int n) { return ReadWordImpl(out, n); }

// Takes the text of a number into `text` (kEnFileNumberLength characters at most): a sign or digit,
// digits, and with `fraction` a '.' and more digits. -1 at the end of the file; 0 when the next
// character cannot start a number (it stays in the file).
template <class T>
int CEnFile::ReadNumberText(char* text, bool fraction) {
  ReadTextImpl<T>(nullptr, -1, EnFileSets<T>::kBlanks, 1, false);
  T c;
  int units = ReadUnit(&c);
  text[0] = '\0';
  if (units == 0) return -1;
  if (!(c == T('-') || c == T('+') || EnFileIsDigit(c))) {
    PutBack<T>(units);
    return 0;
  }
  int length = 0;
  text[length++] = static_cast<char>(c);
  // Stops at the first non-digit and puts it back. From "-12.5x" the text is "-12.5" with
  // fraction, leaving "x", and "-12" without, leaving ".5x".
  auto takeDigits = [&] {
    while (length < kEnFileNumberLength) {
      const int u = ReadUnit(&c);
      if (u == 0) break;
      if (!EnFileIsDigit(c)) {
        PutBack<T>(u);
        break;
      }
      text[length++] = static_cast<char>(c);
    }
  };
  takeDigits();
  if (fraction) {
    units = ReadUnit(&c);
    if (units != 0) {
      if (c == T('.') && length < kEnFileNumberLength) {
        text[length++] = '.';
        takeDigits();
      } else {
        PutBack<T>(units);
      }
    }
  }
  text[length] = '\0';
  return length;
}

bool CEnFile::ReadInt(int* out) {
  char text[kEnFileNumberLength + 1];
  const int r = ReadNumberText<char>(text, false);
  if (r < 0) return false;
  // Text that is not a number yields 0 and true without moving past it, so a loop must skip that
  // character itself. Only the end of the file gives false, and out is then left alone.
  if (out != nullptr) *out = r == 0 ? 0 : EnFileParseDecimal(text);
  return true;
}

bool CEnFile::ReadIntT(int* out) {
  char text[kEnFileNumberLength + 1];
  const int r = ReadNumberText<char16_t>(text, false);
  if (r < 0) return false;
  char16_t wide[kEnFileNumberLength + 1];
  EnFileWiden(text, wide);
  if (out != nullptr) *out = r == 0 ? 0 : WStrToInt(wide);
  return true;
}

bool CEnFile::ReadDouble(double* out) {
  char text[kEnFileNumberLength + 1];
  const int r = ReadNumberText<char>(text, true);
  if (r < 0) return false;
  if (out != nullptr) *out = r == 0 ? 0.0 : std::strtod(text, nullptr);
  return true;
}

bool CEnFile::ReadDoubleT(double* out) {
  char text[kEnFileNumberLength + 1];
  const int r = ReadNumberText<char16_t>(text, true);
  if (r < 0) return false;
  char16_t wide[kEnFileNumberLength + 1];
  EnFileWiden(text, wide);
  if (out != nullptr) *out = r == 0 ? 0.0 : GenericLib::ZLwcstod(wide, nullptr);
  return true;
}

bool CEnFile::ReadFloat(float* out) {
  double value = 0.0;
  if (!ReadDouble(&value)) return false;
  if (out != nullptr) *out = static_cast<float>(value);
  return true;
}

bool CEnFile::ReadFloatT(float* out) {
  double value = 0.0;
  if (!ReadDoubleT(&value)) return false;
  if (out != nullptr) *out = static_cast<float>(value);
  return true;
}

// Needs a "0x" or "0X" prefix: "0x1Fg" gives 31 and leaves "g". Anything else still returns true
// with the value 0; a leading "0" is consumed, any other character stays. False means only that
// the file ended before a character was found.
template <class T>
bool CEnFile::ReadHexImpl(unsigned int* out) {
  ReadTextImpl<T>(nullptr, -1, EnFileSets<T>::kBlanks, 1, false);
  T c;
  const int units = ReadUnit(&c);
  if (units == 0) return false;
  if (out != nullptr) *out = 0;
  if (c != T('0')) {
    PutBack<T>(units);
    return true;
  }
  T x;
  const int more = ReadUnit(&x);
  if (more == 0) return true;
  if (x != T('x') && x != T('X')) {
    PutBack<T>(more);
    return true;
  }
  char text[kEnFileNumberLength + 1];
  int length = 0;
  while (length < kEnFileNumberLength) {
    const int u = ReadUnit(&c);
    if (u == 0) break;
    if (!EnFileIsHexDigit(c)) {
      PutBack<T>(u);
      break;
    }
    text[length++] = static_cast<char>(c);
  }
  text[length] = '\0';
  if (out != nullptr && length > 0) {
    if constexpr (sizeof(T) == 1) {
      *out = EnFileParseHex(text);
    } else {
      char16_t wide[kEnFileNumberLength + 1];
      EnFileWiden(text, wide);
      WStrScanHex(wide, out);
    }
  }
  return true;
}

bool CEnFile::ReadHex(unsigned int* out) { return ReadHexImpl<char>(out); }
bool CEnFile::ReadHexT(unsigned int* out) { return ReadHexImpl<char16_t>(out); }

// Skips line breaks and tabs but not spaces: from "\r\n x" the result is the space.
template <class T>
bool CEnFile::ReadCharImpl(T* out) {
  ReadTextImpl<T>(nullptr, -1, EnFileSets<T>::kLineBreaks, 1, false);
  T c;
  const int units = ReadUnit(&c);
  if (units == 0) return false;
  if (out != nullptr) *out = c;
  return units == 1;
}

bool CEnFile::ReadChar(char* out) { return ReadCharImpl(out); }
bool CEnFile::ReadCharT(char16_t* out) { return ReadCharImpl(out); }

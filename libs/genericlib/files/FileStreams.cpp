/*
 * Puts one reading and writing interface over an engine file handle, a memory block or nothing at
 * all. A plain file caches its position and size, where -1 makes the next query ask the engine
 * again. A read compares the two first, so a stream at its end returns 0 without calling fread.
 * Streams take their memory from the shared small-object allocator and give it back through
 * Release, which the placeholder for closed files overrides because it is a static object.
 */
#include "genericlib/files/FileStreams.h"

#include <climits>
#include <cstring>

#include "genericlib/SmallObjAlloc.h"
#include "genericlib/files/FileLayer.h"

IFileWrapper::IFileWrapper() { m_name[0] = '\0'; }

void IFileWrapper::SetName(const char* name) {
  if (name == nullptr) name = "";
  size_t n = std::strlen(name);
  if (n > kNameSize - 1) n = kNameSize - 1;
  std::memcpy(m_name, name, n);
  m_name[n] = '\0';
}

void IFileWrapper::Release() { delete this; }

void* IFileWrapper::operator new(size_t size) noexcept { return SmallObjAlloc::GetAllocator().Allocate(size); }

// The destructor is virtual, so the size passed here is that of the derived stream, the same one
// operator new asked for.
void IFileWrapper::operator delete(void* p, size_t size) noexcept {
  if (p != nullptr) SmallObjAlloc::GetAllocator().Deallocate(p, size);
}

// --- CFileWrapper

namespace {
// Narrows a 64-bit engine value: 3 GB becomes INT_MAX, and any negative result becomes -1, the
// "unknown" mark of the cached fields.
int FileStreamClampSize(KIV::int64 size) {
  if (size < 0) return -1;
  return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}
}  // namespace

CFileWrapper::CFileWrapper(KIV::GFile* handle, const char* path, bool readOnly)
    : m_handle(handle), m_readOnly(readOnly) {
  SetName(path);
  m_position = FileStreamClampSize(KIV::ftell(m_handle));
  m_size = FileStreamClampSize(KIV::fsize(m_handle));
}

CFileWrapper* CFileWrapper::Create(KIV::GFile* handle, const char* path, bool readOnly) {
  if (handle == nullptr) return nullptr;
  CFileWrapper* w = new CFileWrapper(handle, path, readOnly);
  // operator new is noexcept, so a null result skips the constructor and no destructor will ever
  // close the handle.
  if (w == nullptr) KIV::fclose(handle);
  return w;
}

CFileWrapper* CFileWrapper::Open(const char* path, int engineMode, bool readOnly) {
  KIV::IFileSystem* fs = GetDefaultFileSystem();
  if (fs == nullptr || path == nullptr) return nullptr;
  return Create(fs->Open(path, engineMode), path, readOnly);
}

CFileWrapper::~CFileWrapper() {
  if (m_handle != nullptr) KIV::fclose(m_handle);
}

bool CFileWrapper::Seek(int position) {
  if (KIV::fseek(m_handle, position, 0) != 0) {
    m_position = -1;
    return false;
  }
  m_position = position;
  return true;
}

int CFileWrapper::Tell() {
  if (m_position < 0) m_position = FileStreamClampSize(KIV::ftell(m_handle));
  return m_position;
}

int CFileWrapper::GetSize() {
  // Only a read-only file keeps its cached size; a writable one can grow with each Write.
  if (m_size < 0 || !m_readOnly) m_size = FileStreamClampSize(KIV::fsize(m_handle));
  return m_size;
}

int CFileWrapper::Read(void* buffer, int n) {
  if (n <= 0 || buffer == nullptr) return 0;
  const int size = GetSize();
  const int position = Tell();
  if (position >= size) return 0;
  const int got = static_cast<int>(KIV::fread(buffer, 1, static_cast<size_t>(n), m_handle));
  if (m_position >= 0) m_position += got;
  // With size 100, position 90 and n 20, getting 10 bytes ends at 100 and is a normal end of file;
  // getting 5 ends at 95 and is reported.
  if (got < n && m_position >= 0 && m_position < size) NotifyIOError(m_name);
  return got;
}

int CFileWrapper::Write(const void* buffer, int n) {
  if (n <= 0 || buffer == nullptr) return 0;
  const int put = static_cast<int>(KIV::fwrite(buffer, 1, static_cast<size_t>(n), m_handle));
  if (m_position >= 0) m_position += put;
  return put;
}

bool CFileWrapper::Truncate() {
  if (!KIV::ftrunc(m_handle)) return false;
  m_size = -1;
  return Seek(0);
}

// --- CZL_BufferWrapper

CZL_BufferWrapper::CZL_BufferWrapper(const void* data, int size) : m_data(data), m_size(size < 0 ? 0 : size) {}

bool CZL_BufferWrapper::Seek(int position) {
  // Out-of-range positions are clamped, not refused: with size 100, 150 becomes 100 and the next
  // Read returns 0.
  m_position = position < 0 ? 0 : position > m_size ? m_size : position;
  return true;
}

int CZL_BufferWrapper::Read(void* buffer, int n) {
  if (n <= 0 || buffer == nullptr || m_data == nullptr) return 0;
  int k = m_size - m_position;
  if (k > n) k = n;
  if (k <= 0) return 0;
  std::memcpy(buffer, static_cast<const unsigned char*>(m_data) + m_position, static_cast<size_t>(k));
  m_position += k;
  return k;
}

// --- CZL_FakeWrapper

CZL_FakeWrapper* CZL_FakeWrapper::Instance() {
  static CZL_FakeWrapper placeholder;
  return &placeholder;
}

#pragma once
// Host files of the save folder: folders, containers written through a temporary file that is
// flushed and renamed over the old one, reads at an offset, deletion, folder listings, sizes and the
// free bytes of a volume. Paths use '\' or '/'. Failures answer the system's error number (errno),
// 0 on success, so that the caller can map it.
//
// Two test overrides: the free bytes a volume reports, and a hook on every write.
#include <cstdint>
#include <functional>
#include <string>

namespace os {

// Creates the folder and its missing parents; an existing folder is no error.
int CreateSaveFolder(const std::string& path);
bool IsSaveFolder(const std::string& path);
// The size of a regular file, or the error.
int GetSaveFileSize(const std::string& path, uint64_t& size);
int DeleteSaveFile(const std::string& path);
int RemoveSaveFolder(const std::string& path);
// Calls visit(name, isFolder) for every entry but "." and "..", in the system's order.
int ListSaveFolder(const std::string& path, const std::function<void(const char* name, bool isFolder)>& visit);
// The bytes available to the caller on the volume that holds the path; 0 when it cannot be queried.
uint64_t GetSaveFreeBytes(const std::string& path);

// Tests: the free bytes every volume reports (negative: ask the system).
void SetSaveFreeBytesOverride(int64_t bytes);
// Tests: a hook that every write of a SaveFileWriter asks first, with the bytes the writer has written
// and the size of the write; it answers how many of them may be written (at most size). Fewer than
// size: those are written and the write fails with EIO, as a full or failing disk would. Null: off.
using SaveWriteHook = uint64_t (*)(uint64_t written, uint64_t size);
void SetSaveWriteHook(SaveWriteHook hook);

// Writes a file as a whole: the bytes go to "<path>.~tmp", Commit flushes them to the disk and renames
// the temporary file over the path. A writer destroyed without Commit removes its temporary file, so
// the old file stays as it was.
class SaveFileWriter {
 public:
  SaveFileWriter() = default;
  ~SaveFileWriter();
  SaveFileWriter(const SaveFileWriter&) = delete;
  SaveFileWriter& operator=(const SaveFileWriter&) = delete;

  int Open(const std::string& path);
  int Write(const void* data, uint64_t size);
  int Commit();
  void Abort();
  uint64_t GetWritten() const { return m_written; }

  static const char* TemporarySuffix() { return ".~tmp"; }

 private:
  int m_fd = -1;
  std::string m_path;
  std::string m_temporary;
  uint64_t m_written = 0;
};

class SaveFileReader {
 public:
  SaveFileReader() = default;
  ~SaveFileReader();
  SaveFileReader(const SaveFileReader&) = delete;
  SaveFileReader& operator=(const SaveFileReader&) = delete;

  int Open(const std::string& path);
  uint64_t GetSize() const { return m_size; }
  // Reads exactly size bytes at the offset; a short file is EIO.
  int ReadAt(uint64_t offset, void* data, uint64_t size);
  void Close();

 private:
  int m_fd = -1;
  uint64_t m_size = 0;
};

}  // namespace os

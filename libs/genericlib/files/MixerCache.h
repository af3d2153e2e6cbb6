#pragma once
// The read-ahead cache every byte of game data passes through.
//
// The cache reads its stream in whole blocks at the end of the data it holds, serves small reads and
// short seeks (up to a block outside the buffer, either way) from memory, and lets reads larger than
// the buffer go straight into the caller's memory. Seeking only moves the cursor; the stream is
// touched by the next read.
//
// CFileCache binds the cache to a file object's stream (the pool of ten readers); CMixerCache to the
// file of an open archive.
#include "genericlib/files/FileStreams.h"

class CMixerRTLib;

class CAbsMixerCache : public IZL_Stream {
 public:
  static constexpr int kDefaultCapacity = 131072;
  static constexpr int kDefaultBlock = 65536;

  // Arguments that are not positive take the defaults (131,072, 65,536, 0).
  CAbsMixerCache(int capacity, int block, int keepBehind);
  ~CAbsMixerCache() override;
  CAbsMixerCache(const CAbsMixerCache&) = delete;
  CAbsMixerCache& operator=(const CAbsMixerCache&) = delete;

  // Clamps to 0..size; always true.
  bool Seek(int position);
  // Bytes copied to the buffer; short at the end of the stream or when the stream fails
  // (HasStreamError then tells which).
  int StreamRead(void* buffer, int n);
  int Write(const void*, int) { return 0; }
  int Tell() const { return m_base + m_cursor; }
  int GetSize() { return StreamSize(); }
  // Empties the cache and attaches the stream (null detaches and frees the cache for reuse).
  void Attach(IFileWrapper* stream);
  IFileWrapper* GetStream() const { return m_stream; }
  bool IsAllocated() const { return m_buffer != nullptr; }
  bool HasStreamError() const { return m_streamError; }

  // Inspection (tests).
  int GetCapacity() const { return m_capacity; }
  int GetValid() const { return m_valid; }
  int GetBase() const { return m_base; }

 protected:
  // The binding to the stream.
  virtual int DirectRead(void* buffer, int n) = 0;
  virtual int BufferRead(void* buffer, int n) = 0;
  virtual int StreamSize() = 0;
  virtual int StreamTell() = 0;
  virtual bool StreamSeek(int position) = 0;
  virtual bool AllowDirectReads() const { return true; }

  // Fills the buffer with the whole stream (resident archives).
  bool FillWhole();

  unsigned char* m_buffer = nullptr;
  int m_capacity;
  int m_valid = 0;
  int m_keepBehind;
  int m_block;
  int m_cursor = 0;
  int m_base = 0;
  IFileWrapper* m_stream = nullptr;
  int m_backwardTolerance = 1;
  int m_forwardTolerance = 1;
  bool m_streamError = false;

 private:
  void SyncStream(bool atBase);
  int CopyOut(unsigned char* destination, int n);
  void Reset();
  void PrepareInsert(int n);
  void KeepTail(const unsigned char* data, int n);
  void SeekAdjust(int n);
  // Reads from the stream into the buffer after the valid data; counts errors.
  int FillBuffer(int n);
  int ReadStream(bool direct, void* buffer, int n);
  int RoundUpToBlock(int n) const;
};

// The buffered reader of a CEnFile.
class CFileCache : public CAbsMixerCache {
 public:
  CFileCache() : CAbsMixerCache(0, 0, 0) {}

 protected:
  int DirectRead(void* buffer, int n) override { return m_stream->Read(buffer, n); }
  int BufferRead(void* buffer, int n) override { return m_stream->Read(buffer, n); }
  int StreamSize() override { return m_stream != nullptr ? m_stream->GetSize() : 0; }
  int StreamTell() override { return m_stream->Tell(); }
  bool StreamSeek(int position) override { return m_stream->Seek(position); }
};

// The cache under an open archive; the archive's file stream stays attached for its whole life.
class CMixerCache : public CAbsMixerCache {
 public:
  CMixerCache(CMixerRTLib* archive, int capacity, int block, int keepBehind)
      : CAbsMixerCache(capacity, block, keepBehind), m_archive(archive) {}
  // Attaches the archive's file; with `fillWhole` reads all of it at once.
  bool AttachArchiveStream(IFileWrapper* stream, bool fillWhole);
  CMixerRTLib* GetArchive() const { return m_archive; }

 protected:
  int DirectRead(void* buffer, int n) override { return m_stream->Read(buffer, n); }
  int BufferRead(void* buffer, int n) override { return m_stream->Read(buffer, n); }
  int StreamSize() override { return m_size; }
  int StreamTell() override { return m_stream->Tell(); }
  bool StreamSeek(int position) override { return m_stream->Seek(position); }

 private:
  int m_size = 0;
  CMixerRTLib* m_archive;
};

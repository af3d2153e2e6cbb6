#pragma once
// CEnAsyncFile: a game file read through the engine's asynchronous file calls (kiv/files/AsyncFile.h).
//
// The name is resolved by the game's lookup (plain folders with their platform and language
// variants, then or before the archives). A plain file hands its reads and seeks to the engine as
// they are. An archive entry is read from the archive file in whole sectors at sector-aligned offsets:
// one sector is kept in a buffer, small reads are served from it at once, large reads go straight into
// the caller's memory. A compressed entry is read whole and inflated (the archive's own codec, so it
// gives the bytes a synchronous read gives) before its open is reported, and then read from memory.
//
// Every operation reports its completion to one callback:
//   callback(file, value, count, operation, user, text, detail)
// with the operation codes below; bit 31 set marks a failed operation, and then `text` and `detail`
// say why (both null otherwise). Reports come at once (operations served from memory) or from the
// engine's completions, on the thread that delivers them (the engine's synchronisation point).
// One operation may be under way at a time: a request made while another is pending is refused
// (reported as failed at once).
//
// Reads never go past the end of an entry, and an element size of 0 reads nothing.
// Text reading, writing and the other CEnFile operations are not supported: they do nothing and
// return 0 or false.
#include <cstdint>

#include "genericlib/files/EnFile.h"

namespace KIV {
struct GFileA;
}
struct MixEntryRecord;
class CMixerRTLib;

enum EAsyncFileOp : uint32_t {
  eASYNCFILEOP_OPEN = 2,
  eASYNCFILEOP_READ = 3,
  eASYNCFILEOP_SEEK = 5,
  eASYNCFILEOP_CLOSE = 6,
};
inline constexpr uint32_t kAsyncFileOpFailed = 0x80000000u;

class CEnAsyncFile : public CEnFile {
 public:
  using Callback = void (*)(CEnAsyncFile* file, int64_t value, int count, uint32_t operation, void* user,
                            const char* text, const char* detail);
  static constexpr int kNameSize = 260;

  // Null when out of memory.
  static CEnAsyncFile* New();

  CEnAsyncFile();
  // Closes the engine handle when one is held (without a report).
  ~CEnAsyncFile() override;

  // Closes the file when one is open, then destroys and frees the object.
  void Release();

  void SetCallback(Callback callback, void* user);
  // Resolves the name and starts the open; true when the engine accepted it (the open's report
  // follows). mode is ignored: files are read. device 0 is the process-wide default device.
  bool Open(const char* name, const char* mode, int device = 0);
  // Closes the file and reports operation 6 at once; false when nothing was open.
  bool Close();
  // Starts a read of size x count bytes into buffer, or completes it at once from memory (reported
  // either way). Returns the elements read at once from a compressed entry, otherwise 0.
  int Read(void* buffer, int size, int count);
  // origin 0: from the start; 1: from the position; 2: the size minus offset (clamped to the file).
  // Starts the seek or completes it at once; false when it was refused (reported as failed).
  bool Seek(int offset, int origin);
  int Tell() const;
  int GetSize() const;
  bool IsEOF() const;
  const char* GetName() const { return m_name; }
  // A handle is held, or a compressed entry sits decoded in memory.
  bool IsOpen() const;
  void* GetHandle() const { return m_handle; }
  KIV::GFileA* GetNativeHandle() const { return m_handle; }
  // An engine operation of this file is under way.
  bool IsBusy() const { return m_busy; }

  // Not supported.
  bool OpenFromBuffer(const void*, int) { return false; }
  bool Truncate() { return false; }
  int Write(const void*, int, int) { return 0; }
  int PutString(const char*) { return 0; }
  int PutChar(int) { return 0; }
  int Printf(const char*, ...) { return 0; }
  char* GetString(char*, int) { return nullptr; }
  char16_t* GetStringT(char16_t*, int) { return nullptr; }
  int GetChar() { return 0; }
  int GetCharT() { return 0; }
  int ReadText(char*, int, const char*, int, bool) { return 0; }
  int ReadTextT(char16_t*, int, const char16_t*, int, bool) { return 0; }
  bool ReadWord(char*, int) { return false; }
  bool ReadWordT(char16_t*, int) { return false; }
  bool ReadFloat(float*) { return false; }
  bool ReadFloatT(float*) { return false; }
  bool ReadDouble(double*) { return false; }
  bool ReadDoubleT(double*) { return false; }
  bool ReadInt(int*) { return false; }
  bool ReadIntT(int*) { return false; }
  bool ReadHex(unsigned int*) { return false; }
  bool ReadHexT(unsigned int*) { return false; }
  bool ReadChar(char*) { return false; }
  bool ReadCharT(char16_t*) { return false; }
  int SkipChars(const char*) { return 0; }
  int SkipCharsT(const char16_t*) { return 0; }

  // The disk's bytes per sector, taken once (from the volume of the working folder, 512 when it is
  // unknown) when the first file object is made; archive reads are made in these units.
  static int GetBlockReadSize();
  // Replaces the sector size (tests; values outside 1 to 1 MB are ignored).
  static void SetBlockReadSize(int bytes);

 private:
  enum class Kind : uint8_t { kNone, kPlain, kStored, kCompressed };
  enum class SectorRead : uint8_t { kNone, kOpening, kSeeking, kReading, kDirect };

  static void OnEngineCompletion(KIV::GFileA* handle, int operation, int64_t value, void* user);
  void OnPlainCompletion(int operation, int64_t value, bool failed);
  void OnStoredCompletion(int operation, int64_t value, bool failed);
  void OnCompressedCompletion(int operation, int64_t value, bool failed);

  bool OpenFolders(const char* name);
  bool OpenArchives(const char* name);
  bool StartEngineOpen(const char* path, Kind kind);
  int ReadStored(void* buffer, int size, int count);
  int ReadCompressed(void* buffer, int size, int count);
  bool SeekStored(int offset, int origin);
  bool SeekCompressed(int offset, int origin);
  // Finishes the pending read from a sector that has just arrived in the buffer.
  void FinishSectorRead(int64_t got);
  bool IssueSectorRead(SectorRead purpose);
  void Report(uint32_t operation, int64_t value, int count, const char* text = nullptr, const char* detail = nullptr);
  void Fail(uint32_t operation, int64_t value, const char* detail);
  void FailStored(uint32_t operation, int64_t value, const char* detail);
  void FreeBuffers();
  void ReleaseArchive();
  void ResetState();
  int64_t EntryStart() const;
  int64_t EntryEnd() const;

  Callback m_callback = nullptr;
  void* m_callbackUser = nullptr;
  KIV::GFileA* m_handle = nullptr;
  const MixEntryRecord* m_entry = nullptr;
  CMixerRTLib* m_archive = nullptr;
  Kind m_kind = Kind::kNone;
  bool m_busy = false;
  bool m_lost = false;  // a failed operation left the engine's position unknown
  char m_name[kNameSize] = {};
  unsigned char* m_sector = nullptr;
  int64_t m_physical = 0;        // archive offset of the next sector read
  int64_t m_logical = 0;         // archive offset of the caller's next byte
  int64_t m_bufferedStart = -1;  // archive offset of the buffered sector, -1 for none
  int64_t m_bufferedLength = 0;  // bytes of it that the file holds
  int64_t m_bufferOffset = 0;    // the caller's offset inside it
  SectorRead m_sectorRead = SectorRead::kNone;
  int64_t m_seekTarget = 0;
  // The pending read.
  unsigned char* m_destination = nullptr;
  int m_requestedCount = 0;
  int m_requestedSize = 0;
  int64_t m_wanted = 0;     // bytes still wanted
  int64_t m_delivered = 0;  // bytes already copied to the caller
  int64_t m_directRequested = 0;
  // Compressed entries.
  unsigned char* m_readBuffer = nullptr;
  int64_t m_storedAt = 0;
  int64_t m_readLength = 0;
  unsigned char* m_decoded = nullptr;
  int64_t m_decodedSize = 0;
  int64_t m_decodedPosition = 0;
};

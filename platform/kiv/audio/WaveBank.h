#pragma once
// KIV::CXWaveBank: a bank of PCM waves, and the RIFF ".wav" reader of stream files.
//
// The ".xwb" layout, little-endian, every field written one by one:
//   offset 0   char[4]  magic "KXWB"
//   offset 4   uint32   version (1)
//   offset 8   uint32   entry count N (at most 4096)
//   offset 12  N entries of 52 bytes:
//                char[32] name, zero-padded (at least one zero byte)
//                uint16   channels (1 or 2)
//                uint16   bits per sample (8 or 16)
//                uint32   sample rate (1000 to 192000 Hz)
//                uint32   sample frames
//                uint32   data offset from the start of the file
//                uint32   data size in bytes (= frames * channels * bits / 8)
//   the sample data, anywhere after the entry table.
// The reader checks every count, offset and size against the file and refuses the whole bank when
// one is wrong. Entry handles are unique among the live banks of the process (the bank's base plus
// the entry's 1-based number), so a handle alone names its bank (CXWaveBank::FromHandle); 0 means
// "no entry".
#include <atomic>
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

struct SWaveFormat {
  uint16 m_channels = 0;
  uint16 m_bits = 0;
  uint32 m_rate = 0;
  uint32 m_frames = 0;
  // Length in whole milliseconds.
  uint32 GetLengthMs() const { return m_rate == 0 ? 0 : static_cast<uint32>((static_cast<uint64>(m_frames) * 1000u) / m_rate); }
};

struct SWaveEntry {
  std::string m_name;
  SWaveFormat m_format;
  uint32 m_dataOffset = 0;
  uint32 m_dataSize = 0;
};

class KIV_API CXWaveBank {
 public:
  static constexpr uint32 kVersion = 1;
  static constexpr uint32 kMaxEntries = 4096;
  static constexpr uint32 kNameSize = 32;
  static constexpr uint32 kHeaderSize = 12;
  static constexpr uint32 kEntrySize = 52;

  CXWaveBank();
  CXWaveBank(const CXWaveBank&) = delete;
  CXWaveBank& operator=(const CXWaveBank&) = delete;

  // Reads the bank from a file; a description file's name (".xml") stands for the bank of the same
  // name with ".xwb". A
  // streamed bank keeps only its table; an in-memory one keeps the samples too. False, with the
  // reason in GetError, when the file is missing or malformed; the bank is then empty.
  bool Load(const char* path, bool streamed);
  // The same from bytes in memory.
  bool LoadFromMemory(const uint8* data, size_t size, bool streamed);

  // The handle of the entry of that name (exact match), 0 for none.
  uint32 FindEntry(const char* name) const;
  const SWaveEntry* GetEntry(uint32 handle) const;
  // The handle of the entry at a 0-based position, 0 outside the table.
  uint32 GetHandle(uint32 index) const;
  // The live bank a handle belongs to, or null.
  static CXWaveBank* FromHandle(uint32 handle);
  uint32 GetEntryCount() const { return static_cast<uint32>(m_entries.size()); }
  bool IsStreamed() const { return m_streamed; }
  const std::string& GetPath() const { return m_path; }
  const std::string& GetError() const { return m_error; }

  // Reference count; a new bank holds one reference. Release deletes the bank at zero.
  void AddRef() { m_refs.fetch_add(1); }
  int Release();
  int GetRefCount() const { return m_refs.load(); }

  // Where banks and stream files are read from: the game installs its file system; without one,
  // host files.
  using FileReader = bool (*)(const char* path, std::vector<uint8>& bytes);
  static void SetFileReader(FileReader reader);
  static bool ReadFile(const char* path, std::vector<uint8>& bytes);

  // Writes a bank (the tool's side). False when an entry does not fit the format.
  static bool Write(const std::vector<SWaveEntry>& entries, const std::vector<std::vector<uint8>>& samples,
                    std::vector<uint8>& out, std::string& error);

 private:
  ~CXWaveBank();
  uint32 m_handleBase;
  std::vector<SWaveEntry> m_entries;
  std::vector<uint8> m_samples;
  std::string m_path;
  std::string m_error;
  bool m_streamed = false;
  std::atomic<int> m_refs{1};
};

// Reads the format of a RIFF PCM ".wav" held in memory: "RIFF", "WAVE", a "fmt " chunk of PCM
// (format 1, 1 or 2 channels, 8 or 16 bits) and a "data" chunk that lies inside the file. False with
// the reason otherwise.
KIV_API bool ReadWavFormat(const uint8* data, size_t size, SWaveFormat& format, std::string& error);
// The same from a file read through CXWaveBank::ReadFile.
KIV_API bool ReadWavFile(const char* path, SWaveFormat& format, std::string& error);
// Writes a RIFF PCM ".wav".
KIV_API void WriteWav(const SWaveFormat& format, const std::vector<uint8>& samples, std::vector<uint8>& out);

}  // namespace KIV

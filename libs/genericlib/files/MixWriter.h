#pragma once
// The writer of .mix archives (used by tools/mixpack, and by tests and benchmarks that need
// archives). It writes the layout of MixFormat.h: header, the entries' bytes, the directory, and the
// trailing digest.
#include <cstdint>
#include <string>
#include <vector>

class MixArchiveWriter {
 public:
  enum class Storage {
    kAuto,        // compressed when that saves space, else stored
    kStored,
    kCompressed,
    kExternal,    // only the directory record: the contents stay a plain file next to the archive
  };

  // Adds an entry. Entries are written in the order added; a name added twice gives two records (the
  // reader keeps the later one). False (with the reason) when the name is empty or too long, or the
  // archive would pass 4 GB.
  bool Add(const std::string& name, const std::vector<uint8_t>& contents, Storage storage, std::string& error);
  bool AddFile(const std::string& name, const std::string& hostPath, Storage storage, std::string& error);
  // Writes the archive to a host path; with `digest` the SHA-1 of the file is appended. An archive
  // without entries is only written with its digest (a bare header is not a readable archive).
  bool Write(const std::string& hostPath, bool digest, std::string& error) const;

  size_t GetEntryCount() const { return m_entries.size(); }

  // Raw deflate (no zlib header), as the reader inflates it.
  static bool Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;  // as stored
    uint32_t size = 0;
    bool compressed = false;
    bool external = false;
  };
  std::vector<Entry> m_entries;
  uint64_t m_dataBytes = 0;
};

// Writes an archive list: one name a line, CR LF after each ("@NAME" marks a resident archive).
bool WriteArchiveList(const std::string& hostPath, const std::vector<std::string>& names, std::string& error);

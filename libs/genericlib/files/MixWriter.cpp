/*
 * Builds .mix archives in memory and writes them to disk, along with the text lists that name
 * archives. Add checks and packs one entry at a time and keeps its bytes; AddFile only loads a
 * file and passes it to Add. Write then lays out the header, the data, the directory and the
 * optional digest in that order, because each later part depends on the offsets or bytes of the
 * earlier ones. It leaves the entries unchanged, so it can be called again.
 */
#include "genericlib/files/MixWriter.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "genericlib/files/MixFormat.h"
#include "genericlib/files/SHA1.h"

// Window bits of -15 produce a raw deflate stream without the zlib header and checksum, so the
// reading side must inflate with negative window bits too. The output is sized from deflateBound
// so that one call with Z_FINISH can complete; any result but Z_STREAM_END counts as failure.
bool MixArchiveWriter::Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&z, static_cast<uLong>(in.size())) + 16);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return result == Z_STREAM_END;
}

bool MixArchiveWriter::Add(const std::string& name, const std::vector<uint8_t>& contents, Storage storage,
                           std::string& error) {
  // An embedded zero is refused because ReadDirectory would cut the name there.
  if (name.empty() || name.size() > static_cast<size_t>(MixFormat::kNameField - 1) ||
      name.find('\0') != std::string::npos) {
    error = "the entry name \"" + name + "\" is empty or longer than 259 characters";
    return false;
  }
  if (contents.size() > 0xFFFFFFFFull) {
    error = name + ": larger than 4 GB";
    return false;
  }
  Entry entry;
  entry.name = name;
  entry.size = static_cast<uint32_t>(contents.size());
  if (storage == Storage::kExternal) {
    // An external entry keeps its size but no bytes, so its stored size is written as 0.
    entry.external = true;
  } else if (storage == Storage::kStored) {
    entry.bytes = contents;
  } else {
    std::vector<uint8_t> packed;
    if (!Deflate(contents, packed)) {
      error = name + ": deflate failed";
      return false;
    }
    // Unless compression is forced, the packed form must be strictly smaller. An empty file is
    // therefore stored raw, as even an empty deflate stream takes some bytes.
    if (storage == Storage::kCompressed || packed.size() < contents.size()) {
      entry.bytes.swap(packed);
      entry.compressed = true;
    } else {
      entry.bytes = contents;
    }
  }
  // The limit leaves 256 MB below 4 GB for the directory and digest, whose positions must fit 32
  // bits. A refused entry changes nothing, so the caller may go on adding others.
  if (m_dataBytes + entry.bytes.size() + MixFormat::kHeaderSize > 0xF0000000ull) {
    error = name + ": the archive would pass 4 GB";
    return false;
  }
  m_dataBytes += entry.bytes.size();
  m_entries.push_back(std::move(entry));
  return true;
}

bool MixArchiveWriter::AddFile(const std::string& name, const std::string& hostPath, Storage storage,
                               std::string& error) {
  std::FILE* f = std::fopen(hostPath.c_str(), "rb");
  if (f == nullptr) {
    error = "cannot read " + hostPath;
    return false;
  }
  std::vector<uint8_t> contents;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) contents.insert(contents.end(), buffer, buffer + n);
  // fread returns 0 both at the end and on an error; ferror tells them apart and has to be asked
  // before the file is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = "cannot read " + hostPath;
    return false;
  }
  return Add(name, contents, storage, error);
}

// The target is opened only when the whole image is ready, so an earlier failure leaves an
// existing file untouched. An empty archive with a digest has its directory offset at 16 in a
// 36-byte file, which passes the reader's range check.
bool MixArchiveWriter::Write(const std::string& hostPath, bool digest, std::string& error) const {
  // A bare header has its directory at the end of the file, which readers refuse: only the digest
  // behind it makes an empty archive readable.
  if (m_entries.empty() && !digest) {
    error = "no entries to write to " + hostPath + " (an empty archive needs its digest)";
    return false;
  }
  std::vector<uint8_t> out;
  MixFormat::Header header;
  header.entryCount = static_cast<uint32_t>(m_entries.size());
  MixFormat::AppendHeader(out, header);  // the directory offset is filled in below
  std::vector<MixFormat::DirectoryRecord> records;
  records.reserve(m_entries.size());
  for (const Entry& e : m_entries) {
    MixFormat::DirectoryRecord r;
    r.name = e.name;
    // Taken before the bytes are appended: the first entry starts at 16, and after 100 stored
    // bytes the next starts at 116.
    r.dataOffset = e.external ? 0 : static_cast<uint32_t>(out.size());
    r.storedSize = static_cast<uint32_t>(e.bytes.size());
    r.size = e.size;
    r.compressed = e.compressed;
    r.external = e.external;
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    records.push_back(std::move(r));
  }
  // Here out ends where the directory begins. The offset must be filled in before the digest is
  // computed, since the digest covers the header as well.
  MixFormat::PutU32(out.data() + 8, static_cast<uint32_t>(out.size()));
  for (const MixFormat::DirectoryRecord& r : records) MixFormat::AppendRecord(out, r);
  if (digest) {
    SHA1 sha;
    sha.Input(out.data(), out.size());
    uint32_t words[5];
    if (!sha.Result(words)) {
      error = "the digest cannot be computed";
      return false;
    }
    uint8_t tail[MixFormat::kDigestSize];
    for (int i = 0; i < 5; ++i) MixFormat::PutU32(tail + 4 * i, words[i]);
    out.insert(out.end(), tail, tail + MixFormat::kDigestSize);
  }
  std::FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot write " + hostPath;
    return false;
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Buffered bytes may reach the disk only on closing, so a failed fclose counts as a failed
  // write.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    error = "cannot write " + hostPath;
    return false;
  }
  return true;
}

// Writes one name per line. A name that holds a line break or tab, is empty or exceeds 258
// characters stops the list, and the names before it stay in the file.
bool WriteArchiveList(const std::string& hostPath, const std::vector<std::string>& names, std::string& error) {
  std::FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot write " + hostPath;
    return false;
  }
  bool ok = true;
  for (const std::string& name : names) {
    if (name.empty() || name.find_first_of("\r\n\t") != std::string::npos || name.size() > 258) {
      error = "\"" + name + "\" cannot stand in an archive list";
      ok = false;
      break;
    }
    ok = std::fprintf(f, "%s\r\n", name.c_str()) > 0;
    if (!ok) error = "cannot write " + hostPath;
  }
  // fclose comes first in the condition so that the file is closed after an error too; the earlier
  // error text is then kept.
  if (std::fclose(f) != 0 && ok) {
    error = "cannot write " + hostPath;
    ok = false;
  }
  return ok;
}

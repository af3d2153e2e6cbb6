#pragma once
// Shared pieces of the fuzz targets of the game's readers: files served from the RAM drive or from a
// private temporary folder, an input cut into the files it stands for, and the file layer put back
// between inputs so that nothing one input loaded is seen by the next.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/files/RamDrive.h"
#include "kiv/files/PCFileSystem.h"
#include "xmllib/ZL_XmlDoc.h"

namespace fuzzsupport {

inline void IgnoreIOError(const char*) {}

// The game's file system over the working folder, I/O errors silenced.
inline void StartFileLayer() {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetIOErrorCallback(IgnoreIOError);
}

// The same over the working folder with no patch root or localisation folder, XML read as text.
inline void StartTextFileLayer() {
  StartFileLayer();
  SetPatchRoot("");
  SetLocalisationFolder("");
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
}

// Writes the bytes to the file name of the working folder; false when it cannot.
inline bool WriteWorkingFile(const char* name, const void* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}
inline bool WriteWorkingText(const char* name, const char* text) {
  return WriteWorkingFile(name, text, std::strlen(text));
}

// Puts a copy of the bytes in the RAM drive under name; false without memory.
inline bool ServeFromRam(const char* name, const void* data, size_t size) {
  unsigned char* block = CZL_RamDrive::AllocateBlock(static_cast<int>(size));
  if (size > 0 && block == nullptr) return false;
  if (size > 0) std::memcpy(block, data, size);
  return CZL_RamDrive::GetInstance()->Insert(name, block, static_cast<int>(size), 1, nullptr);
}

// One document as the input: with bit 3 of the first byte the rest is its XML text, served as
// "Fuzz.xml" and parsed as text, otherwise its binary image, served as "Fuzz.bml" (opened under the
// name "Fuzz.xml" all the same). False for an empty input, one above 1 MiB, or without memory.
inline bool ServeDocumentInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return false;
  const bool text = (data[0] & 8) != 0;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  return ServeFromRam(text ? "Fuzz.xml" : "Fuzz.bml", data + 1, size - 1);
}

// A fresh temporary folder, in memory where the system has one (the targets write files per input).
inline std::string MakeTempFolder(const char* prefix) {
  std::error_code ec;
  const std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm/" : "/tmp/";
  std::string pattern = base + prefix + "_XXXXXX";
  const char* made = ::mkdtemp(pattern.data());
  return made != nullptr ? std::string(made) : std::string();
}

// The process's own temporary folder: made on first use (the first caller's prefix names it) and
// removed with what it holds when the process ends. Empty when none could be made.
inline const std::string& ProcessTempFolder(const char* prefix = "zeph_fuzz") {
  struct Folder {
    explicit Folder(const char* p) : path(MakeTempFolder(p)) {}
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
  };
  static const Folder folder(prefix);
  return folder.path;
}

// Makes `folder` the working folder for the life of the object and puts the previous one back when
// it ends. A target works in its folder only while it sets up or runs an input: libFuzzer reads and
// writes the corpus and the findings by relative paths between inputs. `ok()` is false when the
// folder could not be entered (the working folder is then left as it was).
class WorkingFolderScope {
 public:
  explicit WorkingFolderScope(const std::string& folder) {
    char here[4096];
    if (folder.empty() || ::getcwd(here, sizeof here) == nullptr) return;
    m_previous = here;
    m_entered = ::chdir(folder.c_str()) == 0;
  }
  ~WorkingFolderScope() {
    if (m_entered && ::chdir(m_previous.c_str()) != 0) std::abort();
  }
  WorkingFolderScope(const WorkingFolderScope&) = delete;
  WorkingFolderScope& operator=(const WorkingFolderScope&) = delete;
  bool ok() const { return m_entered; }

 private:
  std::string m_previous;
  bool m_entered = false;
};

// The process's temporary folder as the working folder for the life of the object.
class TempFolderScope : public WorkingFolderScope {
 public:
  explicit TempFolderScope(const char* prefix = "zeph_fuzz") : WorkingFolderScope(ProcessTempFolder(prefix)) {}
};

// Writes the bytes to a file below the working folder, its folders made; an empty part with
// `removeWhenEmpty` removes the file instead.
inline void WriteHostFile(const std::string& path, const std::string& bytes, bool removeWhenEmpty = false) {
  std::error_code ec;
  if (removeWhenEmpty && bytes.empty()) {
    std::filesystem::remove(path, ec);
    return;
  }
  const std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Cuts an input into `count` parts: each of the first count - 1 bytes gives its part's share of the
// rest (byte x 1/256 of what is left), the last part takes what remains.
inline std::vector<std::string> Split(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> parts(count);
  if (count == 0) return parts;
  const size_t head = count - 1 < size ? count - 1 : size;
  const uint8_t* rest = data + head;
  size_t left = size - head;
  for (size_t i = 0; i + 1 < count; ++i) {
    const size_t share = i < head ? left * data[i] / 256 : 0;
    parts[i].assign(reinterpret_cast<const char*>(rest), share);
    rest += share;
    left -= share;
  }
  parts[count - 1].assign(reinterpret_cast<const char*>(rest), left);
  return parts;
}

// Closes every archive and forgets the lists, the patch root and drive and the RAM drive's files.
inline void ResetFileLayer() {
  CloseAllArchives();
  ReleasePendingArchives();
  ClearValidLibs();
  ClearArchiveDigests();
  SetPatchRoot("");
  SetLocalisationFolder("");
  SetDefaultFileDevice(kFileDeviceFolders);
  SetThreadDefaultDevice(kFileDeviceDefault);
  SetThreadReadCallback(nullptr);
  SetIOErrorCallback(IgnoreIOError);
  SetArchiveVerifyFailedCallback(nullptr);
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  if (KIV::g_pPCFileSystem != nullptr) KIV::g_pPCFileSystem->UnmapDrive("PATCH:");
}

}  // namespace fuzzsupport

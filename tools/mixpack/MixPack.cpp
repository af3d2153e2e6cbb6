// mixpack: the .mix archive tool.
//
//   mixpack [options] OUT.mix ROOT [PATH...]
//       Writes an archive of the files under ROOT (or only the files and folders PATH under it).
//       Entries are named by their path below ROOT, with '\' between folders.
//         --store GLOB      store matching entries as they are
//         --compress GLOB   compress matching entries even when that saves nothing
//         --external GLOB   mark matching entries external (the file stays a plain file)
//         --exclude GLOB    leave matching files out
//         --entry NAME=FILE add FILE as the entry NAME after the tree (a name may be added twice)
//         --no-digest       do not append the archive's SHA-1 (refused for an archive without entries,
//                           whose bare header no reader takes)
//       Other entries are compressed when that makes them smaller. GLOBs match the entry name with
//       '/' between folders, ignoring case; '*' also matches across folders. Names that differ only in
//       case are one entry for the game: packing them is reported.
//   mixpack --mixfiles OUT.lst NAME...   writes an archive list ("@NAME": a resident archive)
//   mixpack --list ARCHIVE.mix           prints the directory and checks the digest
//   mixpack --digest-source OUT.cpp ARCHIVE.mix
//                                        writes the source that gives the game program the archive's
//                                        digest (rewritten only when the digest changed)
//   mixpack --extract ARCHIVE.mix DIR    writes every entry below DIR, read through the game's reader;
//                                        an entry whose data does not hold its size is an error
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixFormat.h"
#include "genericlib/files/MixWriter.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/files/FileSystem.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: mixpack [--store GLOB] [--compress GLOB] [--external GLOB] [--exclude GLOB]\n"
               "               [--entry NAME=FILE] [--no-digest] OUT.mix ROOT [PATH...]\n"
               "       mixpack --mixfiles OUT.lst NAME...\n"
               "       mixpack --list ARCHIVE.mix\n"
               "       mixpack --digest-source OUT.cpp ARCHIVE.mix\n"
               "       mixpack --extract ARCHIVE.mix DIR\n");
  return 2;
}

bool Matches(const std::vector<std::string>& globs, const std::string& entryName) {
  std::string name(entryName);
  std::replace(name.begin(), name.end(), '\\', '/');
  for (const std::string& g : globs)
    if (::fnmatch(g.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

// The key the game finds an entry by: ASCII case folded, either separator.
std::string FoldedName(const std::string& name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
  }
  return folded;
}

std::string EntryNameOf(const fs::path& root, const fs::path& file) {
  std::string name = fs::relative(file, root).generic_string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

class FileSource : public MixFormat::IByteSource {
 public:
  explicit FileSource(std::FILE* f) : m_file(f) {}
  bool SeekTo(uint32_t position) override { return std::fseek(m_file, static_cast<long>(position), SEEK_SET) == 0; }
  int ReadBytes(void* buffer, int n) override { return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(n), m_file)); }

 private:
  std::FILE* m_file;
};

// The directory records in file order; false (with the reason printed) when the archive is damaged.
bool ReadRecords(const std::string& path, std::vector<MixFormat::DirectoryRecord>& records) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "mixpack: cannot open %s\n", path.c_str());
    return false;
  }
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  FileSource source(f);
  MixFormat::Header header;
  std::string error;
  const auto result = MixFormat::ReadDirectory(source, ec || size > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(size), header,
                                               error, [&](const MixFormat::DirectoryRecord& r) {
                                                 records.push_back(r);
                                                 return true;
                                               });
  std::fclose(f);
  if (result != MixFormat::DirectoryResult::kOk) {
    std::fprintf(stderr, "mixpack: %s is damaged: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

int List(const std::string& path) {
  std::vector<MixFormat::DirectoryRecord> records;
  if (!ReadRecords(path, records)) return 1;
  for (const MixFormat::DirectoryRecord& r : records) {
    std::printf("%-60s %10u %10u %s\n", r.name.c_str(), r.size, r.storedSize,
                r.external ? "external" : r.compressed ? "compressed" : "stored");
  }
  const bool sealed = VerifyTrailingDigest(path.c_str());
  std::printf("%zu entries; trailing digest %s\n", records.size(), sealed ? "matches" : "absent or wrong");
  return 0;
}

bool SafeRelativeName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
  std::string parts(name);
  std::replace(parts.begin(), parts.end(), '\\', '/');
  for (const auto& part : fs::path(parts))
    if (part == "..") return false;
  return true;
}

int Extract(const std::string& path, const std::string& folder) {
  std::vector<MixFormat::DirectoryRecord> records;
  if (!ReadRecords(path, records)) return 1;
  CMixerRTLib* archive = CMixerRTLib::Open(path.c_str(), false);
  if (archive == nullptr) {
    std::fprintf(stderr, "mixpack: %s cannot be opened\n", path.c_str());
    return 1;
  }
  int failures = 0;
  std::set<std::string> done;
  std::map<std::string, std::string> byFolded;
  for (const MixFormat::DirectoryRecord& r : records) {
    if (!done.insert(r.name).second) continue;  // a later record of the same name is the one read
    // The reader finds names whatever their case: a second spelling would only get the first's bytes.
    const auto [first, fresh] = byFolded.emplace(FoldedName(r.name), r.name);
    if (!fresh) {
      std::fprintf(stderr, "mixpack: %s: differs from %s only in case, one entry for the game; skipped\n",
                   r.name.c_str(), first->second.c_str());
      continue;
    }
    if (!SafeRelativeName(r.name)) {
      std::fprintf(stderr, "mixpack: %s: the name leaves the folder, skipped\n", r.name.c_str());
      ++failures;
      continue;
    }
    if (r.external) {
      std::printf("%s: external, kept as a plain file next to the archive\n", r.name.c_str());
      continue;
    }
    if (!r.compressed && r.storedSize != r.size) {
      std::fprintf(stderr, "mixpack: %s: its data holds %u of its %u bytes\n", r.name.c_str(), r.storedSize, r.size);
      ++failures;
      continue;
    }
    CEnFile file;
    if (!file.OpenCandidate(archive, r.name.c_str(), true, kFileDeviceArchives) || !file.GetFreeCache()) {
      file.Close();
      std::fprintf(stderr, "mixpack: %s cannot be read\n", r.name.c_str());
      ++failures;
      continue;
    }
    std::string target = r.name;
    std::replace(target.begin(), target.end(), '\\', '/');
    const fs::path out = fs::path(folder) / target;
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    std::FILE* f = std::fopen(out.c_str(), "wb");
    bool ok = f != nullptr;
    long long total = 0;
    std::vector<char> buffer(1 << 16);
    while (ok) {
      const int got = file.Read(buffer.data(), 1, static_cast<int>(buffer.size()));
      if (got <= 0) break;
      ok = std::fwrite(buffer.data(), 1, static_cast<size_t>(got), f) == static_cast<size_t>(got);
      total += got;
    }
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    file.Close();
    if (ok && total != static_cast<long long>(r.size)) {
      std::fprintf(stderr, "mixpack: %s: its data ends after %lld of its %u bytes\n", r.name.c_str(), total, r.size);
      ++failures;
    } else if (!ok) {
      std::fprintf(stderr, "mixpack: %s: extraction failed\n", r.name.c_str());
      ++failures;
    }
  }
  archive->ReleaseUse();
  CloseAllArchives();
  return failures == 0 ? 0 : 1;
}

void PrintIOError(const char* text) { std::fprintf(stderr, "mixpack: I/O error: %s\n", text); }

int Pack(int argc, char** argv) {
  std::vector<std::string> store, compress, external, exclude, positional;
  std::vector<std::pair<std::string, std::string>> extra;
  bool digest = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::vector<std::string>& into) {
      if (i + 1 >= argc) return false;
      into.push_back(argv[++i]);
      return true;
    };
    if (a == "--store") {
      if (!value(store)) return Usage();
    } else if (a == "--compress") {
      if (!value(compress)) return Usage();
    } else if (a == "--external") {
      if (!value(external)) return Usage();
    } else if (a == "--exclude") {
      if (!value(exclude)) return Usage();
    } else if (a == "--entry") {
      if (i + 1 >= argc) return Usage();
      const std::string entry = argv[++i];
      const size_t eq = entry.find('=');
      if (eq == std::string::npos || eq == 0) return Usage();
      extra.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    } else if (a == "--no-digest") {
      digest = false;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      return Usage();
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() < 2) return Usage();
  const std::string out = positional[0];
  const fs::path root = positional[1];
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    std::fprintf(stderr, "mixpack: %s is not a folder\n", root.c_str());
    return 1;
  }
  std::vector<fs::path> files;
  std::vector<fs::path> starts;
  for (size_t i = 2; i < positional.size(); ++i) starts.push_back(root / positional[i]);
  if (starts.empty()) starts.push_back(root);
  for (const fs::path& start : starts) {
    if (fs::is_regular_file(start, ec)) {
      files.push_back(start);
    } else if (fs::is_directory(start, ec)) {
      for (const auto& e : fs::recursive_directory_iterator(start, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      std::fprintf(stderr, "mixpack: %s does not exist\n", start.c_str());
      return 1;
    }
  }
  const fs::path outPath = fs::absolute(out, ec);
  std::vector<std::pair<std::string, fs::path>> entries;
  for (const fs::path& f : files) {
    if (fs::equivalent(f, outPath, ec)) continue;  // an archive written inside its own tree
    const std::string name = EntryNameOf(root, f);
    if (!Matches(exclude, name)) entries.emplace_back(name, f);
  }
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  for (const auto& [name, source] : extra) entries.emplace_back(name, source);
  std::map<std::string, std::string> byFolded;
  for (const auto& entry : entries) {
    const auto [first, fresh] = byFolded.emplace(FoldedName(entry.first), entry.first);
    if (!fresh && first->second != entry.first)
      std::fprintf(stderr, "mixpack: warning: %s and %s differ only in case: the game reads them as one entry\n",
                   first->second.c_str(), entry.first.c_str());
  }

  if (outPath.has_parent_path()) fs::create_directories(outPath.parent_path(), ec);
  MixArchiveWriter writer;
  std::string error;
  for (const auto& [name, source] : entries) {
    MixArchiveWriter::Storage storage = MixArchiveWriter::Storage::kAuto;
    if (Matches(external, name)) storage = MixArchiveWriter::Storage::kExternal;
    else if (Matches(store, name)) storage = MixArchiveWriter::Storage::kStored;
    else if (Matches(compress, name)) storage = MixArchiveWriter::Storage::kCompressed;
    if (!writer.AddFile(name, source.string(), storage, error)) {
      std::fprintf(stderr, "mixpack: %s\n", error.c_str());
      return 1;
    }
  }
  if (!writer.Write(out, digest, error)) {
    std::fprintf(stderr, "mixpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// The digest the game program expects of its main archive, as a start-up object of its own unit.
int WriteDigestSource(const std::string& out, const std::string& archive) {
  uint32_t words[5];
  if (!ComputeFileDigest(archive.c_str(), words)) {
    std::fprintf(stderr, "mixpack: %s: cannot read the archive to take its digest\n", archive.c_str());
    return 1;
  }
  const std::string text =
      "// Written by the data build (mixpack --digest-source): the digest of the main archive it packed.\n"
      "extern const char* g_pMainArchiveDigest;\n"
      "namespace {\n"
      "struct MainArchiveDigestStartup {\n"
      "  MainArchiveDigestStartup() { g_pMainArchiveDigest = \"" + FormatFileDigest(words) + "\"; }\n"
      "};\n"
      "const MainArchiveDigestStartup s_mainArchiveDigest;\n"
      "}  // namespace\n";
  if (FILE* old = std::fopen(out.c_str(), "rb")) {
    std::string present;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, old)) > 0) present.append(buffer, n);
    std::fclose(old);
    if (present == text) return 0;
  }
  FILE* file = std::fopen(out.c_str(), "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    if (file != nullptr) std::fclose(file);
    std::fprintf(stderr, "mixpack: %s: cannot write the digest source\n", out.c_str());
    return 1;
  }
  return std::fclose(file) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--digest-source") return argc == 4 ? WriteDigestSource(argv[2], argv[3]) : Usage();
  if (command == "--mixfiles") {
    if (argc < 3) return Usage();
    std::vector<std::string> names(argv + 3, argv + argc);
    std::string error;
    if (!WriteArchiveList(argv[2], names, error)) {
      std::fprintf(stderr, "mixpack: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "--list" || command == "--extract") {
    if (!KIV::IFileSystem::MountDefaultFileSystem() || !CEnFile::AllocStaticResources()) {
      std::fprintf(stderr, "mixpack: the file layer cannot start\n");
      return 1;
    }
    SetIOErrorCallback(PrintIOError);
    if (command == "--list") return argc == 3 ? List(argv[2]) : Usage();
    return argc == 4 ? Extract(argv[2], argv[3]) : Usage();
  }
  return Pack(argc, argv);
}

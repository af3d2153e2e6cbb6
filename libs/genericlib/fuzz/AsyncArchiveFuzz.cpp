// Fuzz target: asynchronous reads of archive entries, in any order of reads and seeks, from sound and
// from damaged archives.
//
// The input is cut into a stored entry's bytes, a compressed entry's bytes and a list of operations.
// The archive "Data.mix" is written with both; the operations' first byte may ask for damage, which
// flips archive bytes at places the operations name. Each entry is then opened asynchronously and the
// operations are played on it (reads of various sizes, seeks from each origin, tells), every request
// completed before the next. On a sound archive every read must give the entry's own bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "genericlib/files/EnAsyncFile.h"
#include "genericlib/files/MixWriter.h"
#include "kiv/files/AsyncFile.h"

namespace {

struct AsyncFuzzProbe {
  int64_t value = 0;
  uint32_t operation = 0;
  int reports = 0;
  static void Record(CEnAsyncFile*, int64_t value, int, uint32_t operation, void* user, const char*, const char*) {
    auto* probe = static_cast<AsyncFuzzProbe*>(user);
    probe->value = value;
    probe->operation = operation;
    ++probe->reports;
  }
};

void AsyncFuzzComplete() { KIV::CAsyncFileService::Instance().CompleteAll(); }

void AsyncFuzzPlay(const char* name, const std::string& contents, const std::string& ops, bool sound) {
  CEnAsyncFile file;
  AsyncFuzzProbe probe;
  file.SetCallback(&AsyncFuzzProbe::Record, &probe);
  if (!file.Open(name, "rb", kFileDeviceArchives)) return;
  AsyncFuzzComplete();
  if (!file.IsOpen()) return;
  std::vector<char> buffer(70000);
  int64_t position = 0;
  for (size_t i = 1; i + 1 < ops.size() && i < 200; i += 2) {
    const unsigned kind = static_cast<unsigned char>(ops[i]) % 4;
    const int amount = static_cast<unsigned char>(ops[i + 1]) * 263;
    if (kind <= 1) {
      const int want = kind == 0 ? amount % 700 : amount;
      const int before = probe.reports;
      const int got = file.Read(buffer.data(), 1, want);
      AsyncFuzzComplete();
      const int64_t read = probe.reports > before && probe.operation == eASYNCFILEOP_READ ? probe.value : got;
      if (sound && probe.reports > before) {
        // A sound entry gives exactly its bytes from the position on.
        const int64_t expected = std::min<int64_t>(want, static_cast<int64_t>(contents.size()) - position);
        // At the end (or for nothing asked) a report of nothing or a refusal are both fair.
        if (expected <= 0 && read <= 0) continue;
        if (probe.operation != eASYNCFILEOP_READ || read != expected ||
            contents.compare(static_cast<size_t>(position), static_cast<size_t>(read), buffer.data(),
                             static_cast<size_t>(read)) != 0) {
          std::fprintf(stderr, "%s: a read at %lld of %d bytes gave %lld bytes (operation %u)\n", name,
                       static_cast<long long>(position), want, static_cast<long long>(read), probe.operation);
          std::abort();
        }
      }
      if (read > 0) position += read;
    } else if (kind == 2) {
      const int origin = static_cast<unsigned char>(ops[i + 1]) % 3;
      if (file.Seek(amount % 60000, origin)) {
        AsyncFuzzComplete();
        position = file.Tell();
      }
    } else {
      position = file.Tell();
    }
  }
  file.Close();
}

std::string AsyncFuzzReadHost(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp;
  fuzzsupport::StartFileLayer();
  CEnAsyncFile::SetBlockReadSize(512);
  KIV::CAsyncFileService::Instance().SetMode(KIV::CAsyncFileService::kModeOnDemand);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1u << 17)) return 0;
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 3);
  MixArchiveWriter writer;
  std::string error;
  writer.Add("Data\\stored.bin", std::vector<uint8_t>(parts[0].begin(), parts[0].end()),
             MixArchiveWriter::Storage::kStored, error);
  writer.Add("Data\\packed.txt", std::vector<uint8_t>(parts[1].begin(), parts[1].end()),
             MixArchiveWriter::Storage::kCompressed, error);
  if (!writer.Write("Data.mix", false, error)) return 0;
  const std::string& ops = parts[2];
  const bool damage = !ops.empty() && (ops[0] & 1) != 0;
  if (damage) {
    std::string bytes = AsyncFuzzReadHost("Data.mix");
    for (size_t i = 1; i + 1 < ops.size() && i < 9 && !bytes.empty(); i += 2)
      bytes[static_cast<unsigned char>(ops[i]) * 37 % bytes.size()] ^= static_cast<char>(ops[i + 1] | 1);
    fuzzsupport::WriteHostFile("Data.mix", bytes);
  }
  AsyncFuzzPlay("Data\\stored.bin", parts[0], ops, !damage);
  AsyncFuzzPlay("Data\\packed.txt", parts[1], ops, !damage);
  KIV::CAsyncFileService::Instance().CompleteAll();
  fuzzsupport::ResetFileLayer();
  return 0;
}

// Runs a fuzz target's entry point over its seed inputs, without libFuzzer: the normal and sanitizer
// builds build every target with this driver and run it as a test, so a target that no longer
// compiles, crashes on a seed or leaves the process in a state libFuzzer cannot work in shows at once.
//
//   <target> SEED... [-name=<target>]
//
// Each SEED is a file or a folder (its files, in name order). The empty input runs first, as
// libFuzzer runs it. The working folder must be the same after the set-up and after every input:
// libFuzzer reads and writes its corpus by relative paths. Exit code 0 when every input ran, 1
// otherwise (no seeds, an unreadable seed, a changed working folder).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::string WorkingFolder() {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::current_path(ec);
  return ec ? std::string("?") : path.string();
}

bool SameFolder(const char* target, const std::string& before, const char* after_what) {
  const std::string now = WorkingFolder();
  if (now == before) return true;
  std::fprintf(stderr, "%s: %s changed the working folder from %s to %s\n", target, after_what, before.c_str(),
               now.c_str());
  return false;
}

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Hands the bytes over in a block of exactly their size (never a null pointer, as libFuzzer does), so
// that the address sanitizer sees a read past the end.
void RunOne(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  const char* target = argc > 0 ? argv[0] : "fuzz target";
  std::vector<std::string> seeds;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-name=", 6) == 0) {
      target = argv[i] + 6;
    } else {
      seeds.emplace_back(argv[i]);
    }
  }
  // Seeds are collected before the set-up, as libFuzzer reads its corpus folders.
  std::vector<std::filesystem::path> inputs;
  for (const std::string& seed : seeds) {
    std::error_code ec;
    if (std::filesystem::is_directory(seed, ec)) {
      std::vector<std::filesystem::path> found;
      for (const auto& entry : std::filesystem::directory_iterator(seed, ec)) {
        if (entry.is_regular_file(ec)) found.push_back(std::filesystem::absolute(entry.path(), ec));
      }
      std::sort(found.begin(), found.end());
      inputs.insert(inputs.end(), found.begin(), found.end());
    } else if (std::filesystem::is_regular_file(seed, ec)) {
      inputs.push_back(std::filesystem::absolute(seed, ec));
    } else {
      std::fprintf(stderr, "%s: no seed file or folder %s\n", target, seed.c_str());
      return 1;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "%s: no seed inputs (give a seed folder with at least one file)\n", target);
    return 1;
  }

  const std::string home = WorkingFolder();
  if (LLVMFuzzerInitialize != nullptr) {
    LLVMFuzzerInitialize(&argc, &argv);
    if (!SameFolder(target, home, "the set-up (LLVMFuzzerInitialize)")) return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  // The empty input, then the seeds.
  RunOne({});
  if (!SameFolder(target, home, "the empty input")) return 1;
  std::vector<uint8_t> bytes;
  for (const std::filesystem::path& input : inputs) {
    if (!ReadFile(input, bytes)) {
      std::fprintf(stderr, "%s: cannot read the seed %s\n", target, input.c_str());
      return 1;
    }
    RunOne(bytes);
    const std::string what = "the input " + input.string();
    if (!SameFolder(target, home, what.c_str())) return 1;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::printf("%s: %zu seed inputs and the empty one ran in %lld ms\n", target, inputs.size(),
              static_cast<long long>(ms.count()));
  return 0;
}

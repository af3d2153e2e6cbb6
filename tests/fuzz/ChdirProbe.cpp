// The seed driver's own test target: an input "cd FOLDER" moves the working folder to FOLDER and
// leaves it there, as a target that forgets to put it back does; any other input changes nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 3 && std::memcmp(data, "cd ", 3) == 0) {
    const std::string folder(reinterpret_cast<const char*>(data) + 3, size - 3);
    if (::chdir(folder.c_str()) != 0) return 0;
  }
  return 0;
}

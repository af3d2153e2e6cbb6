// Fuzz target: any bytes as a desktop entry whose Exec line is split into the browser's path, and
// as a registered command itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "launcher/BrowserLauncher.h"
#include "launcher/TextConvert.h"

namespace {

[[noreturn]] void BrowserFuzzFail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void BrowserFuzzCheckPath(const std::u16string& path) {
  if (path.size() > Vestibule::kBrowserPathMaxLength + 2) BrowserFuzzFail("the path is longer than its bound");
  const bool quoted = !path.empty() && path.front() == u'"';
  if (quoted && (path.size() < 2 || path.back() != u'"')) BrowserFuzzFail("a quoted path is not closed");
  const std::u16string_view inner =
      quoted ? std::u16string_view(path).substr(1, path.size() - 2) : std::u16string_view(path);
  if (inner.find(u' ') != std::u16string_view::npos && !quoted) BrowserFuzzFail("a path with a space is not quoted");
  if (inner.find(u'"') != std::u16string_view::npos) BrowserFuzzFail("a quote inside the path");
  // The split of its own result gives the result again.
  if (Vestibule::SplitBrowserCommand(path) != path) BrowserFuzzFail("the split is not stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string exec = Vestibule::ReadDesktopEntryExec(bytes);
  if (exec.find_first_of("\r\n") != std::string::npos) BrowserFuzzFail("the command holds a line break");
  BrowserFuzzCheckPath(Vestibule::SplitBrowserCommand(Vestibule::Utf8ToUtf16(exec)));
  BrowserFuzzCheckPath(Vestibule::SplitBrowserCommand(Vestibule::Utf8ToUtf16(bytes)));
  Vestibule::IsPlainDesktopEntryName(bytes);
  return 0;
}

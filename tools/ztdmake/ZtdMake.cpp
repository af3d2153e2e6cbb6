// ztdmake: the text dictionary tool.
//
//   ztdmake IN.ztd.txt OUT.ztd   compiles a dictionary from its source form (one key and its text a
//                                line, UTF-8; see genericlib/text/ZtdWriter.h) into the game's ".ztd"
//                                layout, with the game's own key hash
//   ztdmake --dump IN.ztd        reads a dictionary through the game's reader and prints its keys (as
//                                32-bit hashes) and texts, one row a line, UTF-8; texts are shown as
//                                stored, '@' marks included
// Exit code 0 on success, 1 on a bad input, 2 on a bad command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "genericlib/text/TextLib.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "genericlib/text/ZtdWriter.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: ztdmake IN.ztd.txt OUT.ztd\n"
               "       ztdmake --dump IN.ztd\n");
  return 2;
}

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Make(const std::string& input, const std::string& output) {
  std::string source;
  if (!ReadFile(input, &source)) {
    std::fprintf(stderr, "ztdmake: %s: cannot be read\n", input.c_str());
    return 1;
  }
  TextLib::ZtdWriter writer;
  std::string error;
  std::vector<std::uint8_t> image;
  if (!writer.ParseSource(source, &error) || !writer.Write(&image, &error)) {
    std::fprintf(stderr, "ztdmake: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  std::error_code ec;
  const fs::path target(output);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "ztdmake: %s: cannot be written\n", output.c_str());
    return 1;
  }
  return 0;
}

std::string Escaped(const char16_t* text) {
  std::string out;
  for (const char c : TextLib::Utf16ToUtf8(text)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

int Dump(const std::string& input) {
  std::string image;
  if (!ReadFile(input, &image)) {
    std::fprintf(stderr, "ztdmake: %s: cannot be read\n", input.c_str());
    return 1;
  }
  if (image.size() > 0x7FFFFFFFu) {
    std::fprintf(stderr, "ztdmake: %s: too large\n", input.c_str());
    return 1;
  }
  // Texts as stored: the reader keeps the '@' marks in the QA texts mode.
  TextLib::EnableQATexts();
  CZL_ZTextDictionary* dictionary = CZL_ZTextDictionary::FromImage(
      nullptr, nullptr, input.c_str(), image.data(), static_cast<KIV::uint32>(image.size()));
  if (dictionary == nullptr) {
    std::fprintf(stderr, "ztdmake: %s: not a readable text dictionary\n", input.c_str());
    return 1;
  }
  std::printf("# %s: %d keys\n", input.c_str(), dictionary->GetEntryCount());
  for (int i = 0; i < dictionary->GetEntryCount(); ++i) {
    const CZL_ZTextInfo info = dictionary->GetEntry(i);
    for (KIV::uint32 row = 0; row < info.GetTextCount(); ++row) {
      std::printf("0x%08X %u = %s\n", info.GetKey(), row, Escaped(info.GetText(row)).c_str());
    }
  }
  dictionary->Unload();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--dump") return Dump(argv[2]);
  if (argc == 3 && argv[1][0] != '-') return Make(argv[1], argv[2]);
  return Usage();
}

#include "KzfDump.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "movieplayer/format/KzfFormat.h"

namespace kzfmake {
namespace {

void DumpStream(const KIV::uint8* begin, const KIV::uint8* end, int depth, std::FILE* out) {
  const KIV::uint8* pos = begin;
  Kzf::TagView tag;
  while (Kzf::ReadTag(pos, end, &tag)) {
    const char* name = Kzf::TagName(tag.code);
    std::fprintf(out, "%*stag %u %s %u\n", depth * 2, "", tag.code, name != nullptr ? name : "(unknown)", tag.length);
    if (tag.code == Kzf::kDefineSprite && tag.length >= 4) {
      Kzf::Reader r(tag);
      const unsigned id = r.U16();
      const unsigned frames = r.U16();
      std::fprintf(out, "%*ssprite %u frames %u\n", depth * 2 + 2, "", id, frames);
      DumpStream(tag.body + 4, tag.body + tag.length, depth + 1, out);
    }
    if (tag.code == Kzf::kEnd) return;
  }
}

}  // namespace

bool Dump(const char* path, std::FILE* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kzfmake: cannot read %s\n", path);
    return false;
  }
  std::stringstream s;
  s << in.rdbuf();
  const std::string data = s.str();
  const auto* bytes = reinterpret_cast<const KIV::uint8*>(data.data());
  Kzf::Header header;
  if (!Kzf::ReadHeader(bytes, data.size(), &header)) {
    std::fprintf(stderr, "kzfmake: %s is not a movie file\n", path);
    return false;
  }
  std::fprintf(out, "movie %s\n", path);
  std::fprintf(out, "stage %d x %d\n", header.StageWidth(), header.StageHeight());
  std::fprintf(out, "frame rate %g\n", static_cast<double>(header.frameRate));
  std::fprintf(out, "frames %u\n", header.frameCount);
  std::fprintf(out, "characters %u\n", header.characterCount);
  std::fprintf(out, "structure %s\n", Kzf::CheckMovie(bytes, data.size()) ? "ok" : "damaged");
  DumpStream(bytes + Kzf::kHeaderSize, bytes + data.size(), 0, out);
  return true;
}

}  // namespace kzfmake

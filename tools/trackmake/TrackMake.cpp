// trackmake: the terrain files and the spline package of a track from its description, and a dump
// of terrain files and spline packages.
//
//   trackmake <track.track> <out.adj> [--version 1..5] [--hmt out.hmt] [--mht out.mht]
//             [--buf out.buf] [--buf-version 8|9]
//   trackmake --dump <file.adj|file.hmt|file.mht|file.buf>
//
// The dump reads a file through the game's own readers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TrackBuilder.h"
#include "TrackSplines.h"
#include "kiv/core/Singleton.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/MaterialsCatalog.h"

namespace {

// Returns 2, so a wrong command line can be told from exit code 1, which stands for a file that
// could not be read, parsed or written. Callers return the result directly.
int Usage() {
  std::fprintf(stderr,
               "usage: trackmake <track.track> <out.adj> [--version 1..5] [--hmt out.hmt] [--mht out.mht]\n"
               "                 [--buf out.buf] [--buf-version 8|9]\n"
               "       trackmake --dump <file.adj|file.hmt|file.mht|file.buf>\n");
  return 2;
}

// Reads the whole file as raw bytes; binary mode keeps line ends and zero bytes as they are. An
// empty file still gives true with an empty `out`. When the file cannot be opened, `out` keeps its
// old content.
bool ReadHostFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// The text from the last dot on, dot included, in lower case for ASCII letters only: "Oval.ADJ"
// gives ".adj". A path without a dot gives an empty string, which matches no kind in Dump.
std::string Extension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext;
}

void DumpMaterials(const CollisionLib::Terrain& terrain) {
  std::printf("materials %d\n", terrain.GetMaterialRecordCount());
  for (int m = 0; m < terrain.GetMaterialRecordCount(); ++m) {
    const CollisionLib::TerrainMaterial* record = terrain.GetMaterialRecord(m);
    std::printf("  %d %s %s\n", m, record->name, record->physicsName);
  }
}

void DumpBox(const CollisionLib::Terrain& terrain) {
  const KIV::GVector3& a = terrain.GetBoxMin();
  const KIV::GVector3& b = terrain.GetBoxMax();
  std::printf("box %g %g %g  %g %g %g\n", a.x, a.y, a.z, b.x, b.y, b.z);
}

// Loads the package twice: first without slots, for the number of splines, then into real slots
// together with the link table. Printing starts only once both calls have returned a non-negative
// count.
int DumpSplines(const std::string& path, const std::string& bytes) {
  // The most splines one dump can list. BuildTrackSplines makes 12 splines and 8 links, so its own
  // packages fit.
  constexpr int kSlots = 32;
  const int total = CZL_SampledSpline::LoadPackageFromBuffer(bytes.data(), bytes.size(), nullptr, 0, nullptr);
  std::vector<CZL_SampledSpline> splines(kSlots);
  std::vector<CZL_SampledSpline*> slots;
  // These pointers go into the vector's storage, so `splines` must not grow or shrink after this
  // loop.
  for (CZL_SampledSpline& s : splines) slots.push_back(&s);
  CZL_SplineLinkTable links;
  const int loaded = CZL_SampledSpline::LoadPackageFromBuffer(bytes.data(), bytes.size(), slots.data(), kSlots, &links);
  if (total < 0 || loaded < 0) {
    std::fprintf(stderr, "trackmake: %s is not a sound spline package\n", path.c_str());
    return 1;
  }
  // The cast goes through an unsigned byte because plain char may be signed: 200 would otherwise
  // print as -56.
  std::printf("spline package version %d, splines %d (loaded %d), links %d\n", int(KIV::uint8(bytes[3])), total,
              loaded, links.Count);
  for (int i = 0; i < loaded; ++i) {
    const CZL_SampledSpline& s = splines[i];
    std::printf("  %d %s: %d samples, length %g, %s\n", i, s.Name, s.SampleCount, s.Length,
                s.Closed ? "closed" : "open");
  }
  // A link names its ends through spline pointers, so `splines` has to stay alive until this loop
  // is done.
  for (int i = 0; i < links.Count; ++i) {
    const CZL_SplineLink& l = links.Links[i];
    std::printf("  link %s %d - %s %d\n", l.SplineA->Name, l.SampleA, l.SplineB->Name, l.SampleB);
  }
  return 0;
}

// The extension alone picks the reader; the content is not examined to find the kind. Each branch
// prints its summary and returns 0, or 1 when its reader refuses the bytes.
int Dump(const std::string& path) {
  std::string bytes;
  if (!ReadHostFile(path, bytes)) {
    std::fprintf(stderr, "trackmake: cannot read %s\n", path.c_str());
    return 1;
  }
  const std::string ext = Extension(path);
  if (ext == ".adj") {
    CZL_AdjMap map;
    // This loader reports success as 0, while the two height map loaders below return true for it,
    // so the tests are opposite.
    if (map.LoadFromBuffer(bytes.data(), bytes.size(), false) != 0) {
      std::fprintf(stderr, "trackmake: %s is not a sound adjacency map\n", path.c_str());
      return 1;
    }
    std::printf("adjacency map version %d, header byte %u\n", map.GetVersion(), map.GetHeaderByte());
    std::printf("triangles %d, vertices %d, track values %d\n", map.GetTriangleCount(), map.GetVertexCount(),
                map.GetTrackValueCount());
    DumpBox(map);
    std::printf("names %d\n", map.GetNameCount());
    for (int i = 0; i < map.GetNameCount(); ++i) {
      char name[64];
      map.GetName(i, name, sizeof name);
      std::printf("  %d %s\n", i, name);
    }
    DumpMaterials(map);
    // All three are sums over triangles: both halves of a quadrilateral add to `quads` if both are
    // marked, and one triangle can add up to 3 border edges.
    int quads = 0, borders = 0, surface = 0;
    for (int t = 0; t < map.GetTriangleCount(); ++t) {
      const CZL_StcTriangle& tri = map.GetTriangle(t);
      quads += tri.IsQuad() ? 1 : 0;
      surface += (tri.flags & CZL_StcTriangle::kSurfaceFlag) != 0 ? 1 : 0;
      for (int e = 0; e < 3; ++e) borders += tri.IsBorder(e) ? 1 : 0;
    }
    std::printf("quad triangles %d, surface triangles %d, border edges %d\n", quads, surface, borders);
    return 0;
  }
  if (ext == ".hmt") {
    CollisionLib::HeighMapTerrain terrain;
    if (!terrain.LoadFromBuffer(bytes.data(), bytes.size())) {
      std::fprintf(stderr, "trackmake: %s is not a sound height map\n", path.c_str());
      return 1;
    }
    std::printf("height map %u x %u\n", terrain.GetWidth(), terrain.GetDepth());
    DumpBox(terrain);
    DumpMaterials(terrain);
    return 0;
  }
  if (ext == ".mht") {
    CollisionLib::MultiHeighMapTerrain terrain;
    if (!terrain.LoadFromBuffer(bytes.data(), bytes.size())) {
      std::fprintf(stderr, "trackmake: %s is not a sound multi-height map\n", path.c_str());
      return 1;
    }
    const cameralib::CZL_HeightGrid& grid = terrain.GetGrid();
    std::printf("multi-height map %d x %d tiles of %d x %d cells, %d present\n", grid.tilesPerRow, grid.tileRows,
                grid.cellsPerTileX, grid.cellsPerTileZ, terrain.GetPresentTileCount());
    DumpBox(terrain);
    DumpMaterials(terrain);
    return 0;
  }
  if (ext == ".buf") return DumpSplines(path, bytes);
  std::fprintf(stderr, "trackmake: %s: unknown terrain kind\n", path.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Dumping takes exactly two arguments. With any other count "--dump" reaches the loop below and
  // ends in the usage text.
  if (args.size() == 2 && args[0] == "--dump") return Dump(args[1]);
  std::string input, output, hmt, mht, buf;
  int version = 5;
  int bufVersion = 9;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option in last place has no value, fails this test and falls through to the "--" branch,
    // which prints the usage.
    if ((a == "--version" || a == "--hmt" || a == "--mht" || a == "--buf" || a == "--buf-version") &&
        i + 1 < args.size()) {
      // The next argument is taken as it stands, even if it begins with "--". `a` still refers to
      // the option after the increment, since `args` does not change.
      const std::string& value = args[++i];
      if (a == "--buf") {
        buf = value;
      } else if (a == "--buf-version") {
        // Compares the whole string, so "08" is refused and the single digit can be converted
        // directly below.
        if (value != "8" && value != "9") return Usage();
        bufVersion = value[0] - '0';
      } else if (a == "--hmt") {
        hmt = value;
      } else if (a == "--mht") {
        mht = value;
      } else {
        char* end = nullptr;
        version = int(std::strtol(value.c_str(), &end, 10));
        // `end` at the start means no digits were found, and a character left over refuses input
        // such as "5x".
        if (end == value.c_str() || *end != '\0' || version < 1 || version > 5) return Usage();
      }
    } else if (a.rfind("--", 0) == 0) {
      return Usage();
    } else if (input.empty()) {
      input = a;
    } else if (output.empty()) {
      output = a;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();

  std::string text, error;
  trackmake::TrackDescription track;
  if (!ReadHostFile(input, text)) {
    std::fprintf(stderr, "trackmake: cannot read %s\n", input.c_str());
    return 1;
  }
  if (!trackmake::ParseTrack(text, track, error)) {
    std::fprintf(stderr, "trackmake: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  // The builder keeps a reference to `track`, not a copy, so `track` must outlive it and stay
  // unchanged.
  const trackmake::TrackBuilder builder(track);
  const trackmake::AdjMesh mesh = builder.BuildMesh();
  if (!trackmake::SaveFile(output, trackmake::WriteAdj(mesh, version))) {
    std::fprintf(stderr, "trackmake: cannot write %s\n", output.c_str());
    return 1;
  }
  // The grid is built only if a path was given, as the left side of && is tested first.
  if (!hmt.empty() && !trackmake::SaveFile(hmt, trackmake::WriteHmt(trackmake::BuildHeightGrid(mesh, 2.0f)))) {
    std::fprintf(stderr, "trackmake: cannot write %s\n", hmt.c_str());
    return 1;
  }
  // Uses the same mesh and 2 m spacing as the single grid, so both describe the same ground; 32
  // cells make a tile 64 m long on each side.
  if (!mht.empty() && !trackmake::SaveFile(mht, trackmake::WriteMht(trackmake::BuildMultiHeightGrid(mesh, 2.0f, 32)))) {
    std::fprintf(stderr, "trackmake: cannot write %s\n", mht.c_str());
    return 1;
  }
  if (!buf.empty()) {
    // The splines come from the builder's centre line and the description, not from the mesh.
    const trackmake::TrackSplines splines = trackmake::BuildTrackSplines(builder, track);
    const std::string bytes = trackmake::WriteSplinePackage(splines.splines, splines.links, bufVersion);
    // SaveFile is given bytes, so the string is copied into a byte vector; zero bytes survive
    // because the range, not a terminator, sets the length.
    if (!trackmake::SaveFile(buf, std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
      std::fprintf(stderr, "trackmake: cannot write %s\n", buf.c_str());
      return 1;
    }
  }
  return 0;
}

/*
 * Turns the text description of a closed track into a triangle mesh and samples that mesh into
 * height maps. ParseTrack checks the statements and fills a TrackDescription; the TrackBuilder
 * constructor lays evenly spaced cross sections along the curve through its points; BuildMesh
 * joins neighbouring sections into surface and apron cells. BuildHeightGrid and
 * BuildMultiHeightGrid need only the finished mesh, with its box set, and look up heights through
 * GroundSampler. Distances along the track are in one measure, from 0 to m_length, and wrap at the
 * start.
 */
#include "TrackBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace trackmake {

namespace {

// How far below a dry triangle's lowest corner its water level lies.
constexpr float kDryWaterDepth = 0.5f;

// Brings a distance into one lap: with a length of 100, 250 becomes 50 and -3 becomes 97. fmod
// keeps the sign of its first argument, hence the added lap. A length of 0 would make it return
// NaN, so that case gives 0.
float Wrap(float d, float length) {
  if (length <= 0.0f) return 0.0f;
  d = std::fmod(d, length);
  return d < 0.0f ? d + length : d;
}

// Closed Catmull-Rom through the control points, parameter t in [0, n).
void CurvePoint(const std::vector<float>& p, float t, float& x, float& z) {
  const int n = int(p.size() / 2);
  // The whole part of t picks the piece and the rest the place on it. At t = n the piece index
  // wraps to 0, so the curve ends where it began.
  const int i = int(std::floor(t));
  const float u = t - float(i);
  // Adding n before the second remainder handles negative indices: with four points, -1 gives
  // point 3.
  auto P = [&](int k, int c) { return p[size_t(((k % n + n) % n) * 2 + c)]; };
  for (int c = 0; c < 2; ++c) {
    const float p0 = P(i - 1, c), p1 = P(i, c), p2 = P(i + 1, c), p3 = P(i + 2, c);
    // At u = 0 only p1 is left and at u = 1 only p2, so the curve passes through the control
    // points themselves.
    const float v = 0.5f * (2.0f * p1 + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u +
                            (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u * u * u);
    (c == 0 ? x : z) = v;
  }
}

}  // namespace

// Reads one statement per line and stops at the first error, leaving in out what was read until
// then. The checks after the loop look at the whole description and report the number of the last
// line read. The limits enforced here are what TrackBuilder relies on, such as at least three
// points and one stretch.
bool ParseTrack(const std::string& text, TrackDescription& out, std::string& error) {
  out = TrackDescription();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    // The comment is cut off before the words are read, so a line holding only a comment is
    // skipped like a blank one.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword)) continue;
    if (keyword == "name") {
      if (!(words >> out.name)) return fail("name needs a text");
    } else if (keyword == "step") {
      // The range is tested as a negated "inside", so NaN, for which every comparison is false, is
      // refused too.
      if (!(words >> out.step) || !(out.step >= 0.5f && out.step <= 50.0f)) return fail("step needs 0.5 to 50 metres");
    } else if (keyword == "width") {
      if (!(words >> out.width) || !(out.width > 0.5f && out.width < 100.0f)) return fail("width needs 0.5 to 100 metres");
    } else if (keyword == "point") {
      float x, z;
      if (!(words >> x >> z) || !std::isfinite(x) || !std::isfinite(z)) return fail("point needs x and z");
      out.points.push_back(x);
      out.points.push_back(z);
    } else if (keyword == "stretch") {
      TrackStretch s;
      if (!(words >> s.from >> s.material) || s.from < 0.0f) return fail("stretch needs a distance and a material");
      // SurfaceMaterial takes the last stretch that begins at or before a distance, which is right
      // only while the starts rise. Equal starts are refused as well.
      if (!out.stretches.empty() && s.from <= out.stretches.back().from) return fail("stretches go in driving order");
      out.stretches.push_back(s);
    } else if (keyword == "tv") {
      TrackTvStretch t;
      if (!(words >> t.from >> t.camera) || !(t.from >= 0.0f) || t.camera < -1 || t.camera > 253) {
        return fail("tv needs a distance and a camera index from -1 to 253");
      }
      if (!out.tvStretches.empty() && t.from <= out.tvStretches.back().from) return fail("tv stretches go in driving order");
      out.tvStretches.push_back(t);
    } else if (keyword == "height") {
      float at, y;
      if (!(words >> at >> y) || at < 0.0f || !std::isfinite(y)) return fail("height needs a distance and a height");
      // Strictly rising distances give Profile pieces of positive length between neighbouring
      // points.
      if (!out.heights.empty() && at <= out.heights.back().first) return fail("heights go in driving order");
      out.heights.push_back({at, y});
    } else if (keyword == "jump") {
      TrackJump j;
      // SurfaceHeight divides by the ramp length, so it must be above 0; a top of 0 gives a peak.
      // The height may be negative, which makes a dip.
      if (!(words >> j.at >> j.ramp >> j.top >> j.height) || j.at < 0.0f || j.ramp <= 0.0f || j.top < 0.0f) {
        return fail("jump needs a distance, a ramp, a top length and a height");
      }
      out.jumps.push_back(j);
    } else if (keyword == "apron") {
      if (!(words >> out.apronWidth >> out.apronMaterial) || !(out.apronWidth >= 0.0f && out.apronWidth < 100.0f)) {
        return fail("apron needs a width and a material");
      }
    } else if (keyword == "border") {
      if (!(words >> out.borderMaterial)) return fail("border needs a material");
    } else {
      return fail("unknown statement \"" + keyword + "\"");
    }
    std::string rest;
    // Surplus words are an error, so "width 8 9" does not pass as a width of 8.
    if (words >> rest) return fail("unexpected \"" + rest + "\"");
  }
  // Points are stored as x, z pairs, so three of them are six values.
  if (out.points.size() < 6) return fail("a closed centre line needs at least three points");
  if (out.stretches.empty()) out.stretches.push_back({0.0f, "DIRT"});
  // The first stretch is pulled back to the start: one given from 40 covers 0 to 40 too, and no
  // distance is left without a material.
  if (out.stretches.front().from != 0.0f) out.stretches.front().from = 0.0f;
  // The mesh file keeps these names in 64-byte fields that end in a zero; a longer name would be
  // cut there.
  for (const std::string* m : {&out.apronMaterial, &out.borderMaterial}) {
    if (m->size() > 63) return fail("material names have at most 63 characters");
  }
  for (const TrackStretch& s : out.stretches) {
    if (s.material.size() > 63) return fail("material names have at most 63 characters");
  }
  return true;
}

// Spaces the sections by length along the curve and not by curve parameter, since equal steps of
// the parameter cover unequal distances. The curve is first cut into 64 short chords per control
// point with running lengths, then each section is placed by interpolating in that table.
TrackBuilder::TrackBuilder(const TrackDescription& track) : m_track(track) {
  // The curve, densely, with its length so far.
  const int n = int(track.points.size() / 2);
  const int dense = n * 64;
  std::vector<float> xs(size_t(dense) + 1), zs(size_t(dense) + 1), lengths(size_t(dense) + 1, 0.0f);
  for (int i = 0; i <= dense; ++i) {
    CurvePoint(track.points, float(i) * float(n) / float(dense), xs[size_t(i)], zs[size_t(i)]);
    if (i > 0) {
      lengths[size_t(i)] = lengths[size_t(i - 1)] + std::hypot(xs[size_t(i)] - xs[size_t(i - 1)], zs[size_t(i)] - zs[size_t(i - 1)]);
    }
  }
  // The length has to be known before the loop below, because SurfaceHeight and SurfaceMaterial
  // wrap their distance with it.
  m_length = lengths.back();
  // The step is adjusted to fit whole sections into the lap: 1000 m at a step of 3 gives 333
  // sections about 3.003 m apart. Three is the least that encloses an area.
  const int samples = std::max(3, int(std::lround(m_length / track.step)));
  size_t k = 0;
  for (int s = 0; s < samples; ++s) {
    CentreSample c;
    // The last section lies one step before the start and not on it; BuildMesh closes that gap by
    // joining it to section 0.
    c.distance = m_length * float(s) / float(samples);
    while (k + 1 < lengths.size() && lengths[k + 1] < c.distance) ++k;
    const float span = lengths[k + 1] - lengths[k];
    // With chord ends at 10 and 10.5, a distance of 10.2 gives 0.4. Points that coincide give a
    // span of 0 and the fraction 0.
    const float f = span > 0.0f ? (c.distance - lengths[k]) / span : 0.0f;
    c.x = xs[k] + (xs[k + 1] - xs[k]) * f;
    c.z = zs[k] + (zs[k + 1] - zs[k]) * f;
    c.height = SurfaceHeight(c.distance);
    c.material = SurfaceMaterial(c.distance);
    m_centre.push_back(c);
  }
  // The direction at a section comes from its two neighbours, so this pass must wait until all
  // sections exist. Driving north, (0, 1), gives the side vector (1, 0), which points east.
  for (size_t s = 0; s < m_centre.size(); ++s) {
    const CentreSample& prev = m_centre[(s + m_centre.size() - 1) % m_centre.size()];
    const CentreSample& next = m_centre[(s + 1) % m_centre.size()];
    float dx = next.x - prev.x, dz = next.z - prev.z;
    const float length = std::hypot(dx, dz);
    if (length > 0.0f) dx /= length, dz /= length;
    // Right of the driving direction, with x to the east and z to the north.
    m_centre[s].sideX = dz;
    m_centre[s].sideZ = -dx;
  }
}

// Linear height between the given points, treated as a ring: after the last point the height runs
// on to the first one of the next lap. No points mean height 0, and one point a level track.
float TrackBuilder::Profile(float distance) const {
  const auto& h = m_track.heights;
  if (h.empty()) return 0.0f;
  if (h.size() == 1) return h[0].second;
  distance = Wrap(distance, m_length);
  for (size_t i = 0; i < h.size(); ++i) {
    const auto& a = h[i];
    const auto& b = h[(i + 1) % h.size()];
    // On a 100 m lap with heights 0 at 20 and 6 at 80, the closing piece runs from 80 to 120.
    // Distance 95 gives 6 - 6 * 15 / 40 = 3.75, and distance 10 counts as 110 and gives 1.5.
    const float from = a.first, to = i + 1 < h.size() ? b.first : b.first + m_length;
    float d = distance;
    if (i + 1 == h.size() && d < from) d += m_length;  // the closing piece wraps past the start
    if (d >= from && d <= to) return to > from ? a.second + (b.second - a.second) * (d - from) / (to - from) : a.second;
  }
  // Before the first point: on the closing piece.
  const auto& a = h.back();
  const auto& b = h.front();
  const float from = a.first - m_length, to = b.first;
  return to > from ? a.second + (b.second - a.second) * (distance - from) / (to - from) : a.second;
}

// The ground without the jumps; BuildMesh uses it for the outer edge of the apron.
float TrackBuilder::BaseHeight(float distance) const { return Profile(distance); }

// Adds the jumps to the profile, each as a ramp up, a level top and a ramp down of the same
// length. Jumps that overlap add up.
float TrackBuilder::SurfaceHeight(float distance) const {
  float y = Profile(distance);
  distance = Wrap(distance, m_length);
  for (const TrackJump& j : m_track.jumps) {
    const float d = distance - j.at;
    if (d < 0.0f || d > 2.0f * j.ramp + j.top) continue;
    // For a ramp of 10, a top of 4 and a height of 2, the jump adds 1 at d = 5, 2 at d = 12 and 1
    // again at d = 19; it ends at d = 24.
    if (d < j.ramp) {
      y += j.height * d / j.ramp;
    } else if (d <= j.ramp + j.top) {
      y += j.height;
    } else {
      y += j.height * (2.0f * j.ramp + j.top - d) / j.ramp;
    }
  }
  return y;
}

// With stretches from 0 and 120, distance 119 belongs to the first and 120 already to the second.
// There must be at least one stretch, as front() is read without a test.
const std::string& TrackBuilder::SurfaceMaterial(float distance) const {
  distance = Wrap(distance, m_length);
  const TrackStretch* found = &m_track.stretches.front();
  for (const TrackStretch& s : m_track.stretches) {
    if (s.from <= distance) found = &s;
  }
  return found->material;
}

// Lays a row of vertices across every section, fills the strips between neighbouring rows with
// pairs of triangles, then links the edges and sets the box. Heights are kept beside the mesh in
// vertexHeight, because its vertices hold only x and z.
AdjMesh TrackBuilder::BuildMesh() const {
  AdjMesh mesh;
  // The materials: one record and one name per surface kind, in order of first use; a record is
  // named after its surface, as the checkpoint lines' asphalt test reads it ("TARMAC").
  std::map<std::string, uint32_t> index;
  // A name and its material record are added together, so one index serves both lists; a name seen
  // before gets its old index back.
  auto materialIndex = [&](const std::string& name) {
    auto found = index.find(name);
    if (found != index.end()) return found->second;
    const uint32_t i = uint32_t(mesh.names.size());
    index[name] = i;
    mesh.names.push_back(name);
    mesh.materials.push_back({name, name});
    return i;
  };
  // The stretches come first so that the front name is a racing surface, which GridMaterials
  // depends on.
  for (const TrackStretch& s : m_track.stretches) materialIndex(s.material);
  const uint32_t apron = materialIndex(m_track.apronMaterial);
  const uint32_t border = materialIndex(m_track.borderMaterial);

  // Columns across each section, left to right: apron edge, surface edge, centre, surface edge,
  // apron edge (without an apron, only the surface).
  const bool hasApron = m_track.apronWidth > 0.0f;
  std::vector<float> offsets;
  const float half = 0.5f * m_track.width;
  // A width of 8 with an apron of 4 gives the offsets -8, -4, 0, 4, 8; without an apron they are
  // -4, 0, 4.
  if (hasApron) offsets.push_back(-half - m_track.apronWidth);
  offsets.insert(offsets.end(), {-half, 0.0f, half});
  if (hasApron) offsets.push_back(half + m_track.apronWidth);
  const size_t columns = offsets.size();
  const size_t sections = m_centre.size();
  std::vector<float> vertexHeight;
  for (const CentreSample& c : m_centre) {
    for (size_t j = 0; j < columns; ++j) {
      mesh.AddVertex(c.x + offsets[j] * c.sideX, c.z + offsets[j] * c.sideZ);
      const bool apronEdge = hasApron && (j == 0 || j + 1 == columns);
      // At a jump the surface edge is raised while the apron's outer edge stays on the plain
      // ground, so the apron slopes down between them.
      vertexHeight.push_back(apronEdge ? BaseHeight(c.distance) : c.height);
    }
  }
  // Works only because the vertices were added section by section. The remainder makes the section
  // after the last one the first, which closes the ring.
  auto V = [&](size_t section, size_t column) { return uint32_t((section % sections) * columns + column); };
  // A triangle's track value is the height of the water over it; the racing surface is dry: its
  // water lies below the triangle's lowest corner, so the ground is known there and no wheel wades.
  auto dryLevel = [&](uint32_t a, uint32_t b, uint32_t c) {
    return std::min({vertexHeight[a], vertexHeight[b], vertexHeight[c]}) - kDryWaterDepth;
  };
  auto addCell = [&](size_t s, size_t j, uint32_t material, uint32_t extraFlags, bool dry) {
    // Seen in driving direction, k is the near left corner, l the far right, m the near right and
    // n the far left. Both triangles name the diagonal k to l first, so it becomes edge 0 of each.
    const uint32_t k = V(s, j), l = V(s + 1, j + 1), m = V(s, j + 1), n = V(s + 1, j);
    // The material index stands twice, from bit 6 and from bit 16, and the low six bits stay free
    // for LinkEdges. Material 2 on the racing surface gives 0xA0020080.
    const uint32_t flags = (material << 6) | (material << 16) | 0x80000000u | extraFlags;
    const uint32_t lower = mesh.AddQuadTriangle(k, l, m, vertexHeight[k], vertexHeight[l], vertexHeight[m], flags);
    const uint32_t upper = mesh.AddQuadTriangle(l, k, n, vertexHeight[l], vertexHeight[k], vertexHeight[n], flags);
    if (!dry) return;
    mesh.triangles[lower].hasTrackValue = mesh.triangles[upper].hasTrackValue = true;
    // Corners at 3.0, 3.2 and 3.1 give a water level of 2.5.
    mesh.triangles[lower].trackValue = dryLevel(k, l, m);
    mesh.triangles[upper].trackValue = dryLevel(l, k, n);
  };
  const size_t surfaceFrom = hasApron ? 1 : 0, surfaceTo = surfaceFrom + 2;
  // Surface cells go in before the aprons. WriteAdj's value list ends at the last triangle with a
  // track value, so the apron triangles after them stay out of it. A cell takes the material of
  // the section it starts from.
  for (size_t s = 0; s < sections; ++s) {
    const uint32_t material = index[m_centre[s].material];
    for (size_t j = surfaceFrom; j < surfaceTo; ++j) addCell(s, j, material, 0x20000000u, true);
  }
  if (hasApron) {
    for (size_t s = 0; s < sections; ++s) {
      addCell(s, 0, apron, 0, false);
      addCell(s, columns - 2, apron, 0, false);
    }
  }
  // Edges are linked only now, as a triangle added later would keep border links. The outer edges
  // on both sides find no partner and get the border material.
  mesh.LinkEdges([&](uint32_t, int) { return border; });
  float low = vertexHeight.empty() ? 0.0f : vertexHeight[0], high = low;
  for (float h : vertexHeight) low = std::min(low, h), high = std::max(high, h);
  mesh.SetBox(low, high);
  return mesh;
}

namespace {

// Heights of the mesh on a grid, walking a cursor along each row; points off the mesh take the
// lowest height and material 0.
struct GroundSampler {
  // Held by reference, so the mesh must outlive the sampler and keep its triangles unchanged.
  const AdjMesh& mesh;
  std::vector<std::vector<uint32_t>> buckets;  // triangles by coarse cell
  float originX, originZ, cell;
  int cellsX, cellsZ;

  // Sorts the triangles into square cells of 8 m so that a lookup tests only a few of them. The
  // mesh's box must be set already, as it gives the origin and the number of cells.
  explicit GroundSampler(const AdjMesh& m) : mesh(m) {
    originX = m.boxMin[0];
    originZ = m.boxMin[2];
    cell = 8.0f;
    cellsX = std::max(1, int((m.boxMax[0] - originX) / cell) + 1);
    cellsZ = std::max(1, int((m.boxMax[2] - originZ) / cell) + 1);
    buckets.resize(size_t(cellsX) * size_t(cellsZ));
    for (size_t t = 0; t < m.triangles.size(); ++t) {
      float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
      for (uint32_t v : m.triangles[t].vertices) {
        x0 = std::min(x0, m.vertices[v * 2]), x1 = std::max(x1, m.vertices[v * 2]);
        z0 = std::min(z0, m.vertices[v * 2 + 1]), z1 = std::max(z1, m.vertices[v * 2 + 1]);
      }
      // A triangle is entered in each cell its bounding box touches, so one reaching from 6 to 18
      // m off the origin in x is in columns 0 to 2. This is why At needs to search just one
      // bucket.
      for (int cz = int((z0 - originZ) / cell); cz <= int((z1 - originZ) / cell) && cz < cellsZ; ++cz) {
        for (int cx = int((x0 - originX) / cell); cx <= int((x1 - originX) / cell) && cx < cellsX; ++cx) {
          if (cx >= 0 && cz >= 0) buckets[size_t(cz * cellsX + cx)].push_back(uint32_t(t));
        }
      }
    }
  }

  // True when (x, z) lies on a triangle; height and whether it is the racing surface.
  bool At(float x, float z, float& height, bool& surface) const {
    const int cx = int((x - originX) / cell), cz = int((z - originZ) / cell);
    // The conversion to int cuts towards zero and would put a point just outside the low edge into
    // cell 0, so the coordinates themselves are compared with the origin.
    if (x < originX || z < originZ || cx >= cellsX || cz >= cellsZ) return false;
    // The first triangle that holds the point wins, in the order they were added. A point on the
    // line between surface and apron therefore counts as surface.
    for (uint32_t t : buckets[size_t(cz * cellsX + cx)]) {
      const AdjTriangle& tri = mesh.triangles[t];
      bool inside = true;
      for (int e = 0; e < 3 && inside; ++e) {
        const uint32_t a = tri.vertices[e], b = tri.vertices[(e + 1) % 3];
        const float ax = mesh.vertices[a * 2], az = mesh.vertices[a * 2 + 1];
        const float bx = mesh.vertices[b * 2], bz = mesh.vertices[b * 2 + 1];
        // Uses the winding set by AdjMesh::Add: inside is on the same side of all three edges.
        // Zero counts as inside, so no gap opens along a shared edge.
        inside = (bx - ax) * (z - az) - (bz - az) * (x - ax) <= 0.0f;
      }
      if (!inside) continue;
      // The plane equation solved for y; with a = c = 0, b = 1 and d = -2 the height is 2. A zero
      // b cannot be divided by and gives 0.
      height = tri.b != 0.0f ? -(tri.a * x + tri.c * z + tri.d) / tri.b : 0.0f;
      surface = (tri.flags & 0x20000000u) != 0;
      return true;
    }
    // height and surface keep the caller's values here, so callers must fill in their defaults
    // first.
    return false;
  }
};

std::vector<HeightMaterial> GridMaterials(const AdjMesh& mesh) {
  // Material 0: the ground beside the track, 1: the racing surface.
  const std::string ground = mesh.names.empty() ? "GRASS" : mesh.names.back();
  const std::string surface = mesh.names.empty() ? "DIRT" : mesh.names.front();
  return {{"ground", ground}, {"surface", surface}};
}

}  // namespace

// Samples the whole box of the mesh into one grid. The spacing must be above 0, and the mesh must
// have gone through SetBox.
HeightGrid BuildHeightGrid(const AdjMesh& mesh, float spacing) {
  HeightGrid grid;
  grid.materials = GridMaterials(mesh);
  // An extent of 100 m at a spacing of 2 gives 51 samples, the last of them on the far edge; there
  // are at least two per axis.
  grid.width = uint32_t(std::max(2.0f, std::ceil((mesh.boxMax[0] - mesh.boxMin[0]) / spacing) + 1.0f));
  grid.depth = uint32_t(std::max(2.0f, std::ceil((mesh.boxMax[2] - mesh.boxMin[2]) / spacing) + 1.0f));
  std::copy(mesh.boxMin, mesh.boxMin + 3, grid.boxMin);
  // The box is as wide as the samples times the spacing, 102 m for those 51, so sample x lies at x
  // / width of the box.
  grid.boxMax[0] = mesh.boxMin[0] + spacing * float(grid.width);
  // A level track has no height range of its own; 1 m is taken so that the division by range below
  // stays defined.
  grid.boxMax[1] = mesh.boxMax[1] > mesh.boxMin[1] ? mesh.boxMax[1] : mesh.boxMin[1] + 1.0f;
  grid.boxMax[2] = mesh.boxMin[2] + spacing * float(grid.depth);
  const GroundSampler ground(mesh);
  const float range = grid.boxMax[1] - grid.boxMin[1];
  for (uint32_t z = 0; z < grid.depth; ++z) {
    for (uint32_t x = 0; x < grid.width; ++x) {
      float height = grid.boxMin[1];
      bool surface = false;
      ground.At(grid.boxMin[0] + spacing * float(x), grid.boxMin[2] + spacing * float(z), height, surface);
      const float f = std::clamp((height - grid.boxMin[1]) / range, 0.0f, 1.0f);
      // The low 15 bits hold the height and the top bit the material, 1 for the racing surface.
      // Half the range on the surface gives 16383 with the top bit set, 0xBFFF.
      grid.samples.push_back(uint16_t(uint16_t(f * 32767.0f) | (surface ? 0x8000 : 0)));
    }
  }
  return grid;
}

// Samples the mesh tile by tile, each with its own base and range, so a tile's steps in height are
// as fine as its own relief allows. Samples off the mesh take the lowest height of the whole box
// and count towards their tile's base.
MultiHeightGrid BuildMultiHeightGrid(const AdjMesh& mesh, float spacing, uint32_t cellsPerTile) {
  MultiHeightGrid grid;
  grid.materials = GridMaterials(mesh);
  grid.cellsX = grid.cellsZ = cellsPerTile;
  const float tileSize = spacing * float(cellsPerTile);
  // An extent of 100 m with 16 cells of 2 m per tile needs 4 tiles of 32 m, so the grid's box
  // reaches 128 m.
  grid.tilesX = uint32_t(std::max(1.0f, std::ceil((mesh.boxMax[0] - mesh.boxMin[0]) / tileSize)));
  grid.tilesZ = uint32_t(std::max(1.0f, std::ceil((mesh.boxMax[2] - mesh.boxMin[2]) / tileSize)));
  std::copy(mesh.boxMin, mesh.boxMin + 3, grid.boxMin);
  grid.boxSize[0] = tileSize * float(grid.tilesX);
  grid.boxSize[1] = mesh.boxMax[1] - mesh.boxMin[1];
  grid.boxSize[2] = tileSize * float(grid.tilesZ);
  const GroundSampler ground(mesh);
  for (uint32_t tz = 0; tz < grid.tilesZ; ++tz) {
    for (uint32_t tx = 0; tx < grid.tilesX; ++tx) {
      std::vector<float> heights;
      bool touches = false;
      for (uint32_t z = 0; z < cellsPerTile; ++z) {
        for (uint32_t x = 0; x < cellsPerTile; ++x) {
          float height = mesh.boxMin[1];
          bool surface = false;
          // The |= calls At for every sample; a short-circuiting || would stop after the first hit
          // and leave the other heights at the default.
          touches |= ground.At(grid.boxMin[0] + spacing * float(tx * cellsPerTile + x),
                               grid.boxMin[2] + spacing * float(tz * cellsPerTile + z), height, surface);
          heights.push_back(height);
        }
      }
      HeightTile tile;
      tile.present = touches;  // tiles the track never crosses are left out
      if (touches) {
        tile.base = *std::min_element(heights.begin(), heights.end());
        // The lower limit keeps a level tile from dividing by 0 and its range above the -1 that
        // WriteMht writes for an absent tile.
        tile.range = std::max(0.001f, *std::max_element(heights.begin(), heights.end()) - tile.base);
        // The height takes the low 14 bits, which leaves the top two, as many as the default
        // classBits, at 0. With base 3 and range 2, height 4 is stored as 8191.
        for (float h : heights) tile.samples.push_back(uint16_t(std::clamp((h - tile.base) / tile.range, 0.0f, 1.0f) * 16383.0f));
      }
      // Absent tiles are added too, because a tile is found by its place in the list: tile (tx,
      // tz) is number tz * tilesX + tx.
      grid.tiles.push_back(tile);
    }
  }
  return grid;
}

}  // namespace trackmake

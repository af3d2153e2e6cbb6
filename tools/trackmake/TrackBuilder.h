#pragma once
// A track description and the terrain built from it.
//
// The description is text, one statement per line ('#' starts a comment):
//   name <text>                         the track's name
//   step <metres>                       spacing of the cross-sections along the centre line (2.5)
//   width <metres>                      the racing surface's width (8)
//   point <x> <z>                       a control point of the closed centre line, in driving order
//   stretch <from metres> <MATERIAL>    the surface from that distance on (the first starts at 0)
//   height <at metres> <y>              a point of the height profile (linear, closed)
//   jump <at> <ramp> <top> <height>     a tabletop: ramp up, flat top, ramp down, starting at `at`
//   apron <metres> <MATERIAL>           the strip on both sides of the racing surface
//   border <MATERIAL>                   the material of the outer edges
// The centre line is a closed Catmull-Rom curve through the control points.
#include <string>
#include <vector>

#include "TerrainWriter.h"

namespace trackmake {

struct TrackStretch {
  float from = 0.0f;
  std::string material;
};

// From `from` metres on, the spline samples name TV camera `camera` (-1: none).
struct TrackTvStretch {
  float from = 0.0f;
  int camera = -1;
};

struct TrackJump {
  float at = 0.0f, ramp = 0.0f, top = 0.0f, height = 0.0f;
};

struct TrackDescription {
  std::string name = "Track";
  float step = 2.5f;
  float width = 8.0f;
  std::vector<float> points;  // x, z pairs
  std::vector<TrackStretch> stretches;
  std::vector<std::pair<float, float>> heights;  // (at, y)
  std::vector<TrackJump> jumps;
  std::vector<TrackTvStretch> tvStretches;
  float apronWidth = 0.0f;
  std::string apronMaterial = "GRASS";
  std::string borderMaterial = "GRASS";
};

// False with a message (line number and what is wrong) for a description that cannot be built.
bool ParseTrack(const std::string& text, TrackDescription& out, std::string& error);

// One cross-section of the centre line.
struct CentreSample {
  float distance = 0.0f;  // along the centre line from its first point
  float x = 0.0f, z = 0.0f;
  float sideX = 0.0f, sideZ = 0.0f;  // unit vector to the right of the driving direction
  float height = 0.0f;               // of the racing surface
  std::string material;
};

class TrackBuilder {
 public:
  explicit TrackBuilder(const TrackDescription& track);

  // The centre line sampled every `step` metres (the last sample is followed by the first).
  const std::vector<CentreSample>& GetCentreLine() const { return m_centre; }
  float GetLength() const { return m_length; }
  // The racing surface's height and material at a distance along the centre line.
  float SurfaceHeight(float distance) const;
  float BaseHeight(float distance) const;
  const std::string& SurfaceMaterial(float distance) const;

  // The terrain: the racing surface's triangles first (carrying a dry water level as track value,
  // below the triangle, and the surface flag), then the aprons; every cell a quadrilateral pair.
  AdjMesh BuildMesh() const;

 private:
  float Profile(float distance) const;
  const TrackDescription& m_track;
  std::vector<CentreSample> m_centre;
  float m_length = 0.0f;
};

// Height grids of the same ground, sampled from the mesh every `spacing` metres.
HeightGrid BuildHeightGrid(const AdjMesh& mesh, float spacing);
MultiHeightGrid BuildMultiHeightGrid(const AdjMesh& mesh, float spacing, uint32_t cellsPerTile);

}  // namespace trackmake

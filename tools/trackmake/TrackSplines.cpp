#include "TrackSplines.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace trackmake {

namespace {

constexpr float kPitOffset = 6.0f;      // the pit lane's distance to the left of the centre line
constexpr float kPitLeave = 560.0f;     // where it leaves the main line, metres along it
constexpr float kPitLength = 150.0f;    // and rejoins this much later
constexpr float kPitRamp = 20.0f;       // metres over which it moves aside and back
constexpr float kStartFrom = 145.0f;    // behind the starting grid, metres along the main line
constexpr float kStartLength = 150.0f;  // past the finish line, joining before the first checkpoint
constexpr float kChangeOffset = 2.0f;   // the two change lines either side of the centre line
constexpr float kIdealCut = 2.5f;       // the ideal line cuts corners by at most this much
constexpr float kIdealGain = 12.0f;     // metres of cut per unit of direction change over 20 m
// A computer rider aims some 28 m ahead on his line (at the 14-15 m/s of the bends), on the chord,
// so in a bend he rides inside it: about 9 m per unit of the line's direction change over those
// 28 m (1.9 m in the sample track's 65 m bends, which turn by 0.22 there). Alone at 18 m/s his
// steering lags the bend and he runs about as far wide of it, until some 30 m past its end. A rider
// line keeps that much, and a margin for the bike and a neighbour's push, to both borders.
constexpr float kAimReach = 28.0f;
constexpr float kRiderCut = 9.0f;
constexpr float kRunWideAfter = 30.0f;
constexpr float kBorderRoom = 1.5f;

// The centre line's point and right-hand side at a distance (wrapped round the loop).
void CentreAt(const TrackBuilder& builder, float distance, float& x, float& z, float& sideX, float& sideZ) {
  const std::vector<CentreSample>& centre = builder.GetCentreLine();
  const float length = builder.GetLength();
  float d = std::fmod(distance, length);
  if (d < 0.0f) d += length;
  size_t i = 0;
  while (i + 1 < centre.size() && centre[i + 1].distance <= d) ++i;
  const CentreSample& a = centre[i];
  const CentreSample& b = centre[(i + 1) % centre.size()];
  const float span = (i + 1 < centre.size() ? b.distance : length) - a.distance;
  const float t = span > 0.0f ? (d - a.distance) / span : 0.0f;
  x = a.x + (b.x - a.x) * t;
  z = a.z + (b.z - a.z) * t;
  sideX = a.sideX + (b.sideX - a.sideX) * t;
  sideZ = a.sideZ + (b.sideZ - a.sideZ) * t;
  const float n = std::hypot(sideX, sideZ);
  if (n > 0.0f) sideX /= n, sideZ /= n;
}

// The direction change of the centre line over `window` metres centred at a distance: to the right
// (the centre samples' side) when positive, about the angle in radians.
float TurnAt(const TrackBuilder& builder, float distance, float window) {
  float x, z, sx, sz, ax, az, bx, bz, unused0, unused1;
  CentreAt(builder, distance, x, z, sx, sz);
  CentreAt(builder, distance - window * 0.5f, ax, az, unused0, unused1);
  CentreAt(builder, distance + window * 0.5f, bx, bz, unused0, unused1);
  const float la = std::hypot(x - ax, z - az), lb = std::hypot(bx - x, bz - z);
  if (!(la > 0.0f && lb > 0.0f)) return 0.0f;
  return ((bx - x) / lb - (x - ax) / la) * sx + ((bz - z) / lb - (z - az) / la) * sz;
}

// An offset to the left of the centre line brought towards it in and after a bend until a rider
// off it as far as the riders ride keeps kBorderRoom to either border.
float KeepRoomInBends(const TrackBuilder& builder, float half, float distance, float offset) {
  float turn = 0.0f;
  for (float back = 0.0f; back <= kRunWideAfter; back += 2.0f) {
    turn = std::max(turn, std::fabs(TurnAt(builder, distance - back, kAimReach)));
  }
  const float most = std::max(0.0f, half - kBorderRoom - kRiderCut * turn);
  return std::clamp(offset, -most, most);
}

// Points every metre from `from` to `to` along the centre line, `offset(d)` metres to the left, on
// the racing surface (or the ground beside it once off the surface).
std::vector<float> OffsetLine(const TrackBuilder& builder, const TrackDescription& track, float from, float to,
                              float (*offset)(float), bool keepRoomInBends = false) {
  std::vector<float> points;
  const int steps = std::max(1, int(std::lround(to - from)));
  for (int k = 0; k <= steps; ++k) {
    const float d = from + (to - from) * float(k) / float(steps);
    float x, z, sx, sz;
    CentreAt(builder, d, x, z, sx, sz);
    float o = offset(d - from);
    if (keepRoomInBends) o = KeepRoomInBends(builder, track.width * 0.5f, d, o);
    const float y = o > track.width * 0.5f ? builder.BaseHeight(d) : builder.SurfaceHeight(d);
    points.insert(points.end(), {x - sx * o, y, z - sz * o});
  }
  return points;
}

}  // namespace

// Signed as the game reads it: positive where the line turns towards (dz, -dx) of its direction
// (dx, dz), the side the game measures a sample's left border on (this tool's centre samples call
// that vector their right), negative where it turns away.
void SetCurvature(SplineOut& spline) {
  const size_t n = spline.samples.size();
  for (size_t i = 0; i < n; ++i) {
    if (!spline.closed && (i == 0 || i + 1 == n)) continue;
    const float* a = spline.samples[(i + n - 1) % n].point;
    const float* b = spline.samples[i].point;
    const float* c = spline.samples[(i + 1) % n].point;
    const float cross = (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]);
    const float ab = std::hypot(b[0] - a[0], b[2] - a[2]);
    const float bc = std::hypot(c[0] - b[0], c[2] - b[2]);
    const float ca = std::hypot(a[0] - c[0], a[2] - c[2]);
    const float denominator = ab * bc * ca;
    spline.samples[i].invRadius = denominator > 0.0f ? -2.0f * cross / denominator : 0.0f;
  }
}

namespace {

// The pit boxes beside the pit lane: where each entry leaves the lane (metres along it) and how far
// further to the left its box stands.
struct BoxPlace {
  const char* in;
  const char* out;
  float along;
};
constexpr BoxPlace kBoxes[] = {{"AISplinePitIn1", "AISplinePitOut1", 50.0f},
                               {"AISplinePitIn2", "AISplinePitOut2", 75.0f},
                               {"AIPlayerPitIn", "AIPlayerPitOut", 100.0f}};
constexpr float kBoxAside = 6.0f;  // the box's distance to the left of the pit lane
constexpr float kBoxEntry = 12.0f; // metres along the lane from the entry to the box
constexpr float kBoxExit = 24.0f;  // and from the box back onto the lane, merging gently

// A line through (distance along the centre line, offset to the left) corners, on the ground beside
// the racing surface.
std::vector<float> CornerLine(const TrackBuilder& builder, std::initializer_list<std::pair<float, float>> corners) {
  std::vector<float> points;
  for (auto [d, o] : corners) {
    float x, z, sx, sz;
    CentreAt(builder, d, x, z, sx, sz);
    points.insert(points.end(), {x - sx * o, builder.BaseHeight(d), z - sz * o});
  }
  return points;
}

float PitOffset(float along) {
  if (along < kPitRamp) return kPitOffset * along / kPitRamp;
  if (along > kPitLength - kPitRamp) return kPitOffset * std::max(0.0f, kPitLength - along) / kPitRamp;
  return kPitOffset;
}

float NoOffset(float) { return 0.0f; }
float LeftChangeOffset(float) { return kChangeOffset; }
float RightChangeOffset(float) { return -kChangeOffset; }

// The centre line pulled towards the inside of every turn by up to kIdealCut metres, as far as the
// riders' own cut leaves room: the turn at a point is the change of direction between the points
// 10 m before and after it.
std::vector<float> IdealLine(const TrackBuilder& builder, float half) {
  std::vector<float> points;
  const float length = builder.GetLength();
  const int steps = std::max(1, int(std::lround(length)));
  for (int k = 0; k < steps; ++k) {
    const float d = length * float(k) / float(steps);
    float x, z, sx, sz, ax, az, bx, bz, unused0, unused1;
    CentreAt(builder, d, x, z, sx, sz);
    CentreAt(builder, d - 10.0f, ax, az, unused0, unused1);
    CentreAt(builder, d + 10.0f, bx, bz, unused0, unused1);
    const float la = std::hypot(x - ax, z - az), lb = std::hypot(bx - x, bz - z);
    float inside = 0.0f;  // to the right when positive
    if (la > 0.0f && lb > 0.0f) {
      const float tx = (bx - x) / lb - (x - ax) / la, tz = (bz - z) / lb - (z - az) / la;
      inside = tx * sx + tz * sz;
    }
    const float o = KeepRoomInBends(builder, half, d, -std::clamp(inside * kIdealGain, -kIdealCut, kIdealCut));
    points.insert(points.end(), {x - sx * o, builder.SurfaceHeight(d), z - sz * o});
  }
  return points;
}

// A closed line's last point repeats its first: drop it.
void DropLoopEnd(std::vector<float>& line) {
  if (line.size() >= 3) line.resize(line.size() - 3);
}

// A line beside the centre line has that much less room to the border on its own side and that much
// more on the other: each sample measures its borders from where it lies across the closed centre
// line (the nearest centre sample's left side, (dz, -dx) of its direction).
void MeasureBorders(SplineOut& line, const SplineOut& centre, float half, float respawn) {
  const size_t n = centre.samples.size();
  if (n < 3) return;
  for (SplineSampleOut& s : line.samples) {
    size_t best = 0;
    float bestSquared = 0.0f;
    for (size_t i = 0; i < n; ++i) {
      const float dx = s.point[0] - centre.samples[i].point[0], dz = s.point[2] - centre.samples[i].point[2];
      const float squared = dx * dx + dz * dz;
      if (i == 0 || squared < bestSquared) best = i, bestSquared = squared;
    }
    const float* a = centre.samples[(best + n - 1) % n].point;
    const float* b = centre.samples[(best + 1) % n].point;
    const float* c = centre.samples[best].point;
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    const float length = std::hypot(dx, dz);
    if (!(length > 0.0f)) continue;
    const float left = ((s.point[0] - c[0]) * dz - (s.point[2] - c[2]) * dx) / length;
    s.left = std::max(0.0f, half - left);
    s.right = std::max(0.0f, half + left);
    s.leftRespawn = std::max(0.5f, respawn - left);
    s.rightRespawn = std::max(0.5f, respawn + left);
  }
}

}  // namespace

TrackSplines BuildTrackSplines(const TrackBuilder& builder, const TrackDescription& track) {
  TrackSplines out;
  const float half = track.width * 0.5f;
  const float respawn = std::max(0.5f, half - 1.0f);
  const float length = builder.GetLength();

  // The main line: the centre line at 1 m, on the racing surface.
  std::vector<float> centre = OffsetLine(builder, track, 0.0f, length, NoOffset);
  DropLoopEnd(centre);
  SplineOut main = SampleAlong("AIGuidanceSpline", centre, true, half, respawn);
  SetCurvature(main);
  // Each sample carries its TV camera as the index plus 1 (0: none), by the stretch it lies in.
  for (SplineSampleOut& s : main.samples) {
    const float at = main.length - s.endDistance;
    int camera = -1;
    for (const TrackTvStretch& t : track.tvStretches) {
      if (t.from <= at + 1e-3f) camera = t.camera;
    }
    s.flagsB = uint8_t(camera + 1);
  }
  out.splines.push_back(main);

  // The grid's rows stand either side of the main line: the starting line runs down its middle.
  SplineOut start = SampleAlong("AIStartingSpline", OffsetLine(builder, track, kStartFrom, kStartFrom + kStartLength, NoOffset),
                                false, half, respawn);
  SetCurvature(start);
  out.splines.push_back(start);

  SplineOut pit = SampleAlong("AIPaddockSpline",
                              OffsetLine(builder, track, kPitLeave, kPitLeave + kPitLength, PitOffset), false,
                              half * 0.75f, std::max(0.5f, half * 0.75f - 1.0f));
  SetCurvature(pit);
  out.splines.push_back(pit);

  // The computer riders' lines: the ideal line cutting the corners and the two change lines.
  SplineOut ideal = SampleAlong("AIIdealSpline", IdealLine(builder, half), true, half, respawn);
  MeasureBorders(ideal, main, half, respawn);
  SetCurvature(ideal);
  out.splines.push_back(ideal);
  for (auto [name, offset] : {std::pair{"AIChangeSpline", &LeftChangeOffset}, std::pair{"AIChangeSpline2", &RightChangeOffset}}) {
    std::vector<float> line = OffsetLine(builder, track, 0.0f, length, offset, true);
    DropLoopEnd(line);
    // The change lines tell 2 m to both borders, so the grid's pick by the nearer border ties and the
    // whole field leaves the start on the first one. Measured, the grid splits over both lines, which
    // meet in the bends' middle, and riders side by side there touch and fall more.
    SplineOut change = SampleAlong(name, line, true, half - kChangeOffset, std::max(0.5f, respawn - kChangeOffset));
    SetCurvature(change);
    out.splines.push_back(change);
  }

  // The main line's sample nearest to each end of the pit lane.
  auto mainIndexAt = [&](float distance) {
    const int count = int(main.samples.size());
    const float step = main.length / float(count);
    return std::clamp(int(std::lround(distance / step)) % count, 0, count - 1);
  };
  out.links.push_back({0, 2, mainIndexAt(kPitLeave), 0});
  out.links.push_back({2, 0, int(pit.samples.size()) - 1, mainIndexAt(kPitLeave + kPitLength)});

  // The boxes: an entry from the pit lane into each box and an exit from it back onto the lane.
  const int pitCount = int(pit.samples.size());
  auto pitIndexAt = [&](float along) { return std::clamp(int(std::lround(along * float(pitCount - 1) / kPitLength)), 0, pitCount - 1); };
  for (const BoxPlace& box : kBoxes) {
    const float from = kPitLeave + box.along, at = from + kBoxEntry;
    const float inner = kPitOffset + kBoxAside;
    SplineOut in = SampleAlong(box.in, CornerLine(builder, {{from, kPitOffset}, {at - 4.0f, inner}, {at, inner}}), false,
                               2.0f, 1.5f);
    SplineOut back = SampleAlong(box.out, CornerLine(builder, {{at, inner}, {at + 4.0f, inner}, {at + kBoxExit, PitOffset(box.along + kBoxEntry + kBoxExit)}}),
                                 false, 2.0f, 1.5f);
    SetCurvature(in);
    SetCurvature(back);
    out.splines.push_back(in);
    out.links.push_back({2, int(out.splines.size()) - 1, pitIndexAt(box.along), 0});
    out.splines.push_back(back);
    out.links.push_back({int(out.splines.size()) - 1, 2, int(back.samples.size()) - 1, pitIndexAt(box.along + kBoxEntry + kBoxExit)});
  }
  return out;
}

}  // namespace trackmake

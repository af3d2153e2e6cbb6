/*
 * Turns a skeleton's text into a list of points and links, and that list into the bytes of the
 * binary file. Parse goes line by line, with the current section deciding how a line is read, and
 * stops at the first mistake with the file name and line number. ToBytes checks nothing itself and
 * relies on Parse for valid link indices and the limit on points.
 */
#include "SkeletonText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace SkeletonText {

namespace {

constexpr std::size_t kMaxPoints = 256;

// Cuts the line at '#', then the blanks at both ends; "\r" is among them so that files with
// Windows line ends read the same. "  1 2 # a" gives "1 2", and a line with only a comment gives
// "".
std::string Trim(const std::string& line) {
  std::string s = line.substr(0, line.find('#'));
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const std::size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Lowest byte first whatever the machine's own order: 1000001 (0x000F4241) becomes 41 42 0F 00.
void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// A section may be opened again later, and its entries are then appended. Text without any entries
// is accepted as an empty skeleton; after a failure `out` keeps what was read before the bad line.
bool Parse(const std::string& text, const std::string& fileName, Skeleton& out, std::string& error) {
  enum Section { kNone, kPoints, kLinks } section = kNone;
  out = Skeleton();
  std::istringstream lines(text);
  std::string raw;
  int lineNumber = 0;
  auto fail = [&](const std::string& what) {
    error = fileName + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  while (std::getline(lines, raw)) {
    // Counted before blank and comment lines are skipped, so the number in a message matches the
    // one in an editor.
    ++lineNumber;
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    if (line == "points:" || line == "points") {
      section = kPoints;
      continue;
    }
    if (line == "links:" || line == "links") {
      section = kLinks;
      continue;
    }
    std::istringstream fields(line);
    std::vector<std::string> tokens;
    for (std::string t; fields >> t;) tokens.push_back(t);
    if (section == kNone) return fail("a value before the \"points:\" or \"links:\" section");
    if (section == kPoints) {
      static const char* const kNames[5] = {"x", "y", "z", "mass", "offset"};
      if (tokens.size() != 5) return fail("a point needs five numbers (x y z mass offset)");
      std::array<float, 5> point{};
      for (int i = 0; i < 5; ++i) {
        char* end = nullptr;
        const float v = std::strtof(tokens[static_cast<std::size_t>(i)].c_str(), &end);
        // strtof stops at the first character it cannot use, so "1.5x" is caught by the end test.
        // It also accepts "inf" and "nan" and turns 1e99 into infinity, which isfinite refuses.
        if (end == nullptr || *end != '\0' || !std::isfinite(v))
          return fail(std::string("point field \"") + kNames[i] + "\" is not a finite number");
        // Fields 3 and 4 are mass and offset; coordinates may be negative.
        if (i >= 3 && v < 0.0f) return fail(std::string("point field \"") + kNames[i] + "\" is negative");
        point[static_cast<std::size_t>(i)] = v;
      }
      // Tested before adding, so the 256th point is accepted and the 257th refused.
      if (out.points.size() == kMaxPoints) return fail("more than 256 points");
      out.points.push_back(point);
    } else {
      if (tokens.size() != 2) return fail("a link needs two point indices (a b)");
      std::uint32_t ends[2] = {0, 0};
      for (int i = 0; i < 2; ++i) {
        const std::string& t = tokens[static_cast<std::size_t>(i)];
        char* end = nullptr;
        const unsigned long v = std::strtoul(t.c_str(), &end, 10);
        // strtoul would take "-1" and wrap it to a huge number, hence the test for the sign.
        if (t.empty() || t[0] == '-' || end == nullptr || *end != '\0')
          return fail(std::string("link field \"") + (i == 0 ? "a" : "b") + "\" is not a point index");
        // Compared with the points read so far, so a point must stand above the links that use it:
        // after 3 points, 0 to 2 are valid. A number too large for strtoul comes back as its
        // maximum and fails here too.
        if (v >= out.points.size())
          return fail(std::string("link field \"") + (i == 0 ? "a" : "b") + "\" names no point");
        ends[i] = static_cast<std::uint32_t>(v);
      }
      out.links.push_back({ends[0], ends[1]});
    }
  }
  return true;
}

// Three single values, 20 bytes a point and 8 a link: 3 points and 2 links give 12 + 60 + 16 = 88
// bytes.
std::string ToBytes(const Skeleton& skeleton) {
  std::string out;
  Put32(out, 1000001u);
  Put32(out, static_cast<std::uint32_t>(skeleton.points.size()));
  for (const auto& p : skeleton.points) {
    for (float v : p) {
      std::uint32_t bits = 0;
      // Copies the float's bit pattern, not its value: 1.0 is 0x3F800000 and is written as 00 00
      // 80 3F.
      std::memcpy(&bits, &v, 4);
      Put32(out, bits);
    }
  }
  Put32(out, static_cast<std::uint32_t>(skeleton.links.size()));
  for (const auto& l : skeleton.links) {
    Put32(out, l.first);
    Put32(out, l.second);
  }
  return out;
}

}  // namespace SkeletonText

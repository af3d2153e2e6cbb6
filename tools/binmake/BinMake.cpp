// binmake: compiles the text form of graphic content into the engine's archives (".bin") and
// textures (".dds"), and prints an archive or a texture through the engine's reader (--dump).
//
//   binmake SOURCE.bin.txt OUT.bin | binmake SOURCE.dds.txt OUT.dds | binmake --dump FILE
//
// Archive source, one record per line ('#' starts a comment):
//   texture NAME WIDTH HEIGHT LEVELS FORMAT            FORMAT: DXT1, DXT3, DXT5 or RGBA
//   material NAME [texture=PARAM:TEXTURE]... [param=PARAM:A,B,C,D]... [effectparam=NAME|NUMBER]...
//            [effect=FILE] [technique=NAME]              FILE: an effect the material draws with
//   mesh NAME VERTICES [material=MATERIAL]... [box=X,Y,Z,X,Y,Z]
//   instances MESH FLAGS                               the mesh draws instances (FLAGS: their parts)
//   instance MESH [t=X,Y,Z] [r=X,Y,Z,W] [s=X,Y,Z] [ts=X,Y,Z,S] [m=12 reals] [uv=U,V] [buv=U,V] [id=N]
//                 [morph=8 reals]                      one more instance of the mesh
//   object NAME [class=N|ParticleSystem] [manager=0|1] [parent=OBJECT] [pos=X,Y,Z] [mesh=MESH] [prop:KEY=VALUE]...
//               [pitch=RADIANS]                        turned about its x axis (its z axis rises for a
//                                                      negative angle)
//               [typed:KEY=TYPE:VALUE]... [level=DISTANCE:MESH[+MESH]...]... [hidden]
//               [tessellated=X0,Z0,X1,Z1]              a model drawn as a tessellated height-map tile over
//                                                      that rectangle (its levels: the patch pyramid)
//               [particles=MAX,RATE,LIFE]              a particle system (class=ParticleSystem): its
//                                                      budget, particles a second and their life
//               [bones=X,Y,Z[;X,Y,Z]...]               a skinned object: its skeleton's bones
//                                                      (prop:SkinPalette=World: the world compiles its
//                                                      palette; =Software: skinned on the processor)
//                                                      (prop:SkinJoints=A,B,...: the bones' joint names)
//               [prop:WaterSurface=RANK]               a water surface over its mesh's box (the mesh
//                                                      needs box=); of overlapping ones the lowest rank
//                                                      is simulated
//   light NAME omni|spot|directional|ambient [manager=0|1] [parent=OBJECT] [pos=X,Y,Z]
//   animation NAME DURATION KEYS
//   animator NAME animation=ANIMATION target=OBJECT [target=OBJECT]... [blend=ANIMATION]... [flags=N]
//                                                      further targets: the other objects it animates
//                                                      (a skeleton's bones); blend: its blended
//                                                      animations, the first blended in
//   root PVSWorld|CLASS                                 the pack itself is of that engine class (a track
//                                                      scene: its visibility world)
//   probes NAME                                        a light-probe set; the probe lines after it
//   probe X,Y,Z sh=C|27 reals amb=R,G,B|18 bytes       one point: its probe coefficients (one value for
//                                                      all) and its six ambient colours (one for all)
// TYPE is a variant type name ("bool", "int", "real", "string", ...).
// A PARAM is a number or a parameter name (its 32-bit hash without the top bit).
// Texture source: one line "dds WIDTH HEIGHT LEVELS FORMAT".
// Picture source (".tga.txt"): one line "tga WIDTH HEIGHT" (a 32-bit picture of zero pixels).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gamelibs/objects/LightProbeSet.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/GVariant.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace {

// Prints the message and returns false, so a parser can write "return Fail(...)" in one step.
// Where an exit code is needed, the callers use "return Fail(...), 1": the comma drops the false
// and returns 1.
bool Fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "binmake: %s: %s\n", where.c_str(), what.c_str());
  return false;
}

// Base 0 lets the text choose its radix: "32" is 32, "0x20" is also 32, and "010" is octal, so 8.
// The whole text has to be consumed, and a value above 32 bits is refused rather than cut. out is
// written on success only, so a caller's default survives a failure.
bool ParseUInt(const std::string& text, KIV::uint32& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || value > 0xFFFFFFFFull) return false;
  out = static_cast<KIV::uint32>(value);
  return true;
}

// Succeeds when strtof consumes the whole text: "1,2" stops at the comma and fails, which
// ParseProbe relies on to tell one real from a list. out is overwritten even then (here with 1),
// so its value means nothing after a failure. "nan" and "inf" do parse; callers that need a range
// must refuse them.
bool ParseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return *end == '\0';
}

// Reads a comma-separated list of exactly count reals. The n == count test comes before the write,
// so a longer list fails without running past the end of out. With count 3, "1,2" leaves n at 2
// and fails, but out[0] and out[1] have already changed.
bool ParseFloats(const std::string& text, float* out, int count) {
  std::stringstream in(text);
  std::string piece;
  int n = 0;
  while (std::getline(in, piece, ',')) {
    if (n == count || !ParseFloat(piece, out[n])) return false;
    ++n;
  }
  return n == count;
}

// A number is tried first and used as it stands, top bit included, so a parameter whose name reads
// as a number can't be given by name: "0x10" is id 16, not the hash of that text. Text that isn't
// a number is hashed and loses its top bit.
KIV::uint32 ParameterId(const std::string& text) {
  KIV::uint32 value;
  if (ParseUInt(text, value)) return value;
  return KIV::Hash32(text.c_str(), text.size()) & 0x7FFFFFFFu;
}

bool ParseFormat(const std::string& text, KIV::uint32& out) {
  if (text == "RGBA") {
    out = KIV::kTextureFormatRgba;
    return true;
  }
  if (text == "DXT1" || text == "DXT3" || text == "DXT5") {
    // The comparison above has already fixed the text to four characters, so indexes 0 to 3 exist,
    // and the code is built straight from the letters of the name.
    out = KIV::MakeFourCC(text[0], text[1], text[2], text[3]);
    return true;
  }
  return false;
}

// key=value options after the fixed words; a word without '=' is an error.
bool SplitOption(const std::string& word, std::string& key, std::string& value) {
  // Splits at the first '=', so a value may hold more of them: "a=b=c" gives key "a" and value
  // "b=c". An empty key is refused but an empty value passes; callers that can't take one have to
  // test for it.
  const size_t equals = word.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  key = word.substr(0, equals);
  value = word.substr(equals + 1);
  return true;
}

// Goes through ParseFloats to share its list syntax and count check, then accepts whole numbers
// from 0 to 255: "255" passes, while "256", "-1" and "1.5" fail. Returning false on a wrong count
// lets ParseProbe try 3 values first and 18 next.
bool ParseBytes(const std::string& text, KIV::uint8* out, int count) {
  std::vector<float> values(static_cast<size_t>(count));
  if (!ParseFloats(text, values.data(), count)) return false;
  for (int i = 0; i < count; ++i) {
    if (values[i] < 0 || values[i] > 255 || values[i] != static_cast<float>(static_cast<int>(values[i]))) return false;
    out[i] = static_cast<KIV::uint8>(values[i]);
  }
  return true;
}

// Returns the first mesh of that name among those parsed so far, or null, which is why meshes must
// stand above the lines that look them up. The pointer goes into content.meshes, and adding
// another mesh can move that storage, so use it within the current line and don't keep it.
KIV::ArchiveMeshRecord* FindMesh(KIV::ArchiveContent& content, const std::string& name) {
  for (auto& m : content.meshes) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

// Words 0 and 1 are the record kind and the mesh, so options start at 2. Parts that aren't given
// keep the defaults of InstanceRecord. On failure the record may be half filled; the caller then
// stops without storing it. "return error = ..., false" sets the message and returns false.
bool ParseInstance(const std::vector<std::string>& w, KIV::InstanceRecord& i, std::string& error) {
  std::string key, value;
  for (size_t k = 2; k < w.size(); ++k) {
    if (!SplitOption(w[k], key, value)) return error = "bad option " + w[k], false;
    bool ok = true;
    if (key == "t") {
      ok = ParseFloats(value, i.translation, 3);
    } else if (key == "r") {
      ok = ParseFloats(value, i.rotation, 4);
    } else if (key == "s") {
      ok = ParseFloats(value, i.scale, 3);
    } else if (key == "ts") {
      ok = ParseFloats(value, i.translationScale, 4);
    } else if (key == "m") {
      // The matrix is filled as one run of 12 floats starting at its first element, so the numbers
      // in the source follow the order in which the array is stored.
      ok = ParseFloats(value, &i.matrix[0][0], 12);
    } else if (key == "uv") {
      ok = ParseFloats(value, i.uvShift, 2);
    } else if (key == "buv") {
      ok = ParseFloats(value, i.bakedUvShift, 2);
    } else if (key == "id") {
      ok = ParseUInt(value, i.identifier);
    } else if (key == "morph") {
      ok = ParseFloats(value, &i.morphVectors[0][0], 8);
      // The morph vectors are accompanied by a bit in the record's flag byte, so an instance that
      // has them can be told from one without. Keep the two together when changing this branch.
      i.flagByte |= 0x80u;
    } else {
      return error = "unknown option " + key, false;
    }
    if (!ok) return error = "bad value in " + w[k], false;
  }
  return true;
}

// One light-probe set while its lines are being read. The arrays run in parallel: entry n of
// probes and of records belongs to point n. probes and records are each either empty or as long as
// points, a rule that ParseProbe checks before it adds anything.
struct ProbeSetSource {
  std::string name;
  KIV::CGrowableArray<KIV::GVector3> points;
  KIV::CGrowableArray<KIV::SHLightProbe> probes;
  KIV::CGrowableArray<LightProbeSet::AmbientRecord> records;
};

// Adds one point to the set. Everything is parsed into locals and appended at the end, so a bad
// line leaves the arrays at equal lengths. w[1] exists because the caller has refused lines of
// fewer than two words.
bool ParseProbe(const std::vector<std::string>& w, ProbeSetSource& set, std::string& error) {
  KIV::GVector3 point;
  float xyz[3];
  if (!ParseFloats(w[1], xyz, 3)) return error = "probe X,Y,Z expected", false;
  point.SetComponents(xyz[0], xyz[1], xyz[2]);
  KIV::SHLightProbe probe;
  LightProbeSet::AmbientRecord record{};
  bool haveProbe = false, haveAmbient = false;
  std::string key, value;
  for (size_t k = 2; k < w.size(); ++k) {
    if (!SplitOption(w[k], key, value)) return error = "bad option " + w[k], false;
    if (key == "sh") {
      float values[27];
      float single;
      // One real stands for all 27 coefficients: "sh=0.5" sets each to 0.5. A list makes
      // ParseFloat stop at its first comma and fail, and then has to hold exactly 27 values.
      if (ParseFloat(value, single)) {
        for (float& v : values) v = single;
      } else if (!ParseFloats(value, values, 27)) {
        return error = "sh takes one real or 27", false;
      }
      // The flat list goes three by three into the rows: value 5 lands in coefficients[1][2],
      // value 26 in coefficients[8][2].
      for (int c = 0; c < 27; ++c) probe.coefficients[c / 3][c % 3] = values[c];
      haveProbe = true;
    } else if (key == "amb") {
      KIV::uint8 rgb[18];
      // Three bytes are one colour, repeated six times in place: rgb[3] copies rgb[0], rgb[4]
      // copies rgb[1], and so on. The first three entries copy themselves, so the source isn't
      // disturbed. A list of 18 fails the first call on its fourth value and goes to the second.
      if (ParseBytes(value, rgb, 3)) {
        for (int c = 0; c < 18; ++c) rgb[c] = rgb[c % 3];
      } else if (!ParseBytes(value, rgb, 18)) {
        return error = "amb takes 3 or 18 bytes", false;
      }
      std::memcpy(record.rgb, rgb, sizeof rgb);
      haveAmbient = true;
    } else {
      return error = "unknown option " + key, false;
    }
  }
  // A set holds probes and colours for all of its points or for none.
  if (!set.points.IsEmpty() && (haveProbe != !set.probes.IsEmpty() || haveAmbient != !set.records.IsEmpty())) {
    // The first point of a set decides which parts it has, since the test is skipped while the set
    // is empty. If that point gave sh alone, a second with sh and amb fails: haveAmbient is true
    // while records is still empty.
    return error = "every probe of a set gives the same parts", false;
  }
  set.points.PushBack(point);
  if (haveProbe) set.probes.PushBack(probe);
  if (haveAmbient) set.records.PushBack(record);
  return true;
}

// Reads the source in one pass, appending records in file order and stopping at the first bad
// line, so content is complete only when this returns true. Meshes named by instances, levels and
// water surfaces, and parents of objects, are looked up among the lines already read. Other names,
// such as a material's textures or an animator's targets, are stored as text without a lookup
// here.
bool ParseArchiveSource(const std::string& path, KIV::ArchiveContent& content) {
  std::ifstream in(path);
  if (!in) return Fail(path, "cannot be read");
  // Maps an object's or light's name to its position in content.objects, which is how a parent is
  // stored. If a name is repeated, the later entry replaces the earlier, so parent= means the
  // nearest one above.
  std::map<std::string, int> objectIndex;
  std::vector<ProbeSetSource> probeSets;
  std::string line, error;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number);
    const size_t hash = line.find('#');
    // The cut is made before the line is split into words, so '#' can't be part of a name or
    // value, wherever it stands. Splitting on white space likewise means that no value can contain
    // a space.
    if (hash != std::string::npos) line.erase(hash);
    std::stringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    // Besides reporting the error, this guarantees that w[1] exists for the branches below,
    // several of which read it without a test of their own.
    if (w.size() < 2) return Fail(where, "a record needs a name");
    const std::string& kind = w[0];
    std::string key, value;
    if (kind == "texture") {
      KIV::ArchiveTextureRecord t;
      t.name = w[1];
      if (w.size() != 6 || !ParseUInt(w[2], t.width) || !ParseUInt(w[3], t.height) || !ParseUInt(w[4], t.levels) ||
          !ParseFormat(w[5], t.format))
        return Fail(where, "texture NAME WIDTH HEIGHT LEVELS FORMAT");
      content.textures.push_back(t);
    } else if (kind == "material") {
      KIV::ArchiveMaterialRecord m;
      m.name = w[1];
      for (size_t i = 2; i < w.size(); ++i) {
        if (!SplitOption(w[i], key, value)) return Fail(where, "bad option " + w[i]);
        // effectparam, effect and technique take plain values and must be dealt with before the
        // search for ':' below, which would turn down a value such as "effect=FILE" for having
        // none.
        if (key == "effectparam") {
          m.effectParams.push_back(value);
          continue;
        }
        if (key == "effect" || key == "technique") {
          if (value.empty()) return Fail(where, key + "=NAME expected");
          (key == "effect" ? m.effect : m.technique) = value;
          continue;
        }
        const size_t colon = value.find(':');
        if (colon == std::string::npos) return Fail(where, "PARAM:VALUE expected in " + w[i]);
        const KIV::uint32 parameter = ParameterId(value.substr(0, colon));
        if (key == "texture") {
          // The value is cut at its first colon: in "texture=3:wall" the parameter is 3 and the
          // texture "wall". Anything after that colon, further colons included, belongs to the
          // name.
          m.textures.push_back({parameter, value.substr(colon + 1)});
        } else if (key == "param") {
          std::array<float, 4> values{};
          if (!ParseFloats(value.substr(colon + 1), values.data(), 4)) return Fail(where, "four reals expected");
          m.parameters.push_back({parameter, values});
        } else {
          return Fail(where, "unknown option " + key);
        }
      }
      content.materials.push_back(m);
    } else if (kind == "mesh") {
      KIV::ArchiveMeshRecord m;
      m.name = w[1];
      if (w.size() < 3 || !ParseUInt(w[2], m.vertices)) return Fail(where, "mesh NAME VERTICES");
      for (size_t i = 3; i < w.size(); ++i) {
        if (!SplitOption(w[i], key, value)) return Fail(where, "bad option " + w[i]);
        if (key == "material") {
          m.materials.push_back(value);
        } else if (key == "box") {
          if (!ParseFloats(value, m.box.data(), 6)) return Fail(where, "box=X,Y,Z,X,Y,Z");
          // The box is optional, and this flag tells a given one from the default. The water
          // surface check further down depends on it.
          m.hasBox = true;
        } else {
          return Fail(where, "unknown option " + key);
        }
      }
      content.meshes.push_back(m);
    } else if (kind == "instances") {
      KIV::ArchiveMeshRecord* m = FindMesh(content, w[1]);
      if (m == nullptr) return Fail(where, "the mesh must come first: " + w[1]);
      // Zero flags are refused because a zero instanceFlags is what marks a mesh without an
      // instances line; the instance branch below tests for exactly that.
      if (w.size() != 3 || !ParseUInt(w[2], m->instanceFlags) || m->instanceFlags == 0) return Fail(where, "instances MESH FLAGS");
    } else if (kind == "instance") {
      KIV::ArchiveMeshRecord* m = FindMesh(content, w[1]);
      if (m == nullptr || m->instanceFlags == 0) return Fail(where, "an instances line must come first for " + w[1]);
      KIV::InstanceRecord record;
      if (!ParseInstance(w, record, error)) return Fail(where, error);
      m->instances.push_back(record);
    } else if (kind == "probes") {
      // Opens a new set, and probe lines go to the most recently opened one. Sets are kept aside
      // because a set is written out as a single stream, which needs all of its points.
      probeSets.push_back(ProbeSetSource{w[1], {}, {}, {}});
    } else if (kind == "probe") {
      if (probeSets.empty()) return Fail(where, "a probes line must come first");
      if (!ParseProbe(w, probeSets.back(), error)) return Fail(where, error);
    } else if (kind == "object" || kind == "light") {
      KIV::ArchiveObjectRecord o;
      o.name = w[1];
      // The default class of a plain object; class= or a light's kind replaces it. Objects and
      // lights share one record type and one list, so a light can be a parent too.
      o.classId = KIV::kClassObject3d;
      size_t first = 2;
      if (kind == "light") {
        // The position of a word in this table is also the index into KIV::kLightClasses, so both
        // must keep the same order. The loop tests w.size() before reading w[2], so a light
        // without a kind leaves found at -1 and is reported.
        static const char* const kKinds[] = {"omni", "spot", "directional", "ambient"};
        int found = -1;
        for (int k = 0; k < 4 && w.size() > 2; ++k) {
          if (w[2] == kKinds[k]) found = k;
        }
        if (found < 0) return Fail(where, "light NAME omni|spot|directional|ambient");
        o.classId = KIV::kLightClasses[found];
        first = 3;
      }
      for (size_t i = first; i < w.size(); ++i) {
        // Words starting with "prop:" or "typed:" are taken out before the general split, since
        // their key is free text and would end in "unknown option". substr(5) drops the prefix:
        // "prop:WaterSurface=2" gives key "WaterSurface" and value "2".
        if (kind == "object" && w[i].rfind("prop:", 0) == 0) {
          if (!SplitOption(w[i].substr(5), key, value)) return Fail(where, "prop:KEY=VALUE expected");
          o.properties.push_back({key, value});
          continue;
        }
        if (kind == "object" && w[i].rfind("typed:", 0) == 0) {
          if (!SplitOption(w[i].substr(6), key, value) || value.find(':') == std::string::npos) {
            return Fail(where, "typed:KEY=TYPE:VALUE expected");
          }
          const std::string typeName = value.substr(0, value.find(':'));
          const std::string text = value.substr(value.find(':') + 1);
          const KIV::eVariantType type = KIV::GVariant::String2Type(typeName.c_str());
          KIV::GVariant check;
          // The text is converted once just to prove that it fits its type; the result is dropped,
          // and the record keeps the type number and the text. "typed:Speed=real:2.5" stores key
          // "Speed", the type of "real" and "2.5". The none and pointer types are refused
          // outright, before any conversion.
          if (type == KIV::kVariantNone || type == KIV::kVariantPointer || !check.FromString(text.c_str(), type)) {
            return Fail(where, "no " + typeName + " in " + w[i]);
          }
          o.typedProperties.push_back({key, static_cast<KIV::uint8>(type), text});
          continue;
        }
        if (kind == "object" && w[i] == "hidden") {
          o.flags |= 1u;
          continue;
        }
        if (!SplitOption(w[i], key, value)) return Fail(where, "bad option " + w[i]);
        KIV::uint32 number32 = 0;
        if (key == "class" && kind == "object") {
          if (value == "ParticleSystem") {
            o.classId = KIV::kClassParticleSystem;
          } else if (!ParseUInt(value, o.classId) || KIV::IsLightClass(o.classId)) {
            return Fail(where, "bad class");
          }
        } else if (key == "flags" && kind == "object") {
          // Cast flags (0x20 shadows, 0x100000 environment map, ...); "hidden" keeps bit 0.
          if (!ParseUInt(value, number32)) return Fail(where, "bad flags");
          // Bits are added, not assigned, so the order of the words doesn't matter: "hidden
          // flags=0x20" and "flags=0x20 hidden" both add 0x21.
          o.flags |= number32;
        } else if (key == "manager") {
          if (!ParseUInt(value, number32) || number32 > 1) return Fail(where, "manager is 0 or 1");
          o.manager = static_cast<KIV::uint8>(number32);
        } else if (key == "parent") {
          auto it = objectIndex.find(value);
          if (it == objectIndex.end()) return Fail(where, "the parent must come first: " + value);
          // The object being read isn't in the map until its line is done, so it can't name
          // itself. A stored parent index therefore points to an earlier entry of the list.
          o.parent = it->second;
        } else if (key == "pos") {
          // Elements 12 to 14 hold the position, while pitch= writes 5, 6, 9 and 10, so the two
          // options can come in either order without undoing each other.
          if (!ParseFloats(value, &o.matrix[12], 3)) return Fail(where, "pos=X,Y,Z");
        } else if (key == "pitch" && kind == "object") {
          float angle = 0.0f;
          // The limit lies just beyond half a turn either way. Writing the test as !(x <= limit)
          // also refuses "nan", for which each ordered comparison is false; the range checks below
          // use the same form.
          if (!ParseFloat(value, angle) || !(std::fabs(angle) <= 3.2f)) return Fail(where, "pitch=RADIANS (-3.2 to 3.2)");
          // Rows: y (0, cos, sin) and z (0, -sin, cos).
          o.matrix[5] = std::cos(angle);
          o.matrix[6] = std::sin(angle);
          o.matrix[9] = -std::sin(angle);
          // Worked example: for an angle of -1.5708 the cosine is about 0 and the sine about -1,
          // so the y row becomes (0, 0, -1) and the z row (0, 1, 0): the object's z axis points
          // straight up.
          o.matrix[10] = std::cos(angle);
        } else if (key == "mesh" && kind == "object") {
          o.mesh = value;
        } else if (key == "tessellated" && kind == "object") {
          // The order is X0, Z0, X1, Z1, so entry 0 is compared with 2 and entry 1 with 3.
          // "-512,-512,512,512" passes; a rectangle without area or with its corners swapped
          // fails.
          if (!ParseFloats(value, o.tessellatedRect.data(), 4) || !(o.tessellatedRect[0] < o.tessellatedRect[2]) ||
              !(o.tessellatedRect[1] < o.tessellatedRect[3]))
            return Fail(where, "tessellated=X0,Z0,X1,Z1 with X0 < X1 and Z0 < Z1");
          o.tessellated = true;
        } else if (key == "particles" && kind == "object") {
          float p[3];
          if (!ParseFloats(value, p, 3) || !(p[0] >= 1.0f && p[0] <= 100000.0f) || !(p[1] >= 0.0f && p[1] <= 1.0e6f) ||
              !(p[2] > 0.0f && p[2] <= 1.0e4f))
            return Fail(where, "particles=MAX,RATE,LIFE (MAX 1 to 100000, RATE 0 or more, LIFE above 0)");
          // A fraction is dropped: 10.5 gives a budget of 10. As MAX is at least 1, the stored
          // budget is never 0 here, and so a nonzero budget can stand for "particles= was given"
          // in the check after the loop.
          o.particleBudget = static_cast<KIV::uint32>(p[0]);
          o.particleRate = p[1];
          o.particleLife = p[2];
        } else if (key == "bones" && kind == "object") {
          std::stringstream bones(value);
          for (std::string bone; std::getline(bones, bone, ';');) {
            float xyz[3];
            if (!ParseFloats(bone, xyz, 3)) return Fail(where, "bones=X,Y,Z[;X,Y,Z]...");
            // Bones are stored flat, three floats each: "bones=0,0,0;0,1,0" adds six floats, which
            // is two bones. The check after the loop divides by 3 to count them and allows 1 to
            // 65535.
            o.skinBones.insert(o.skinBones.end(), xyz, xyz + 3);
          }
          if (o.skinBones.empty() || o.skinBones.size() / 3 > 0xFFFF) return Fail(where, "bones=X,Y,Z[;X,Y,Z]...");
        } else if (key == "level" && kind == "object") {
          const size_t colon = value.find(':');
          KIV::ArchiveLevel level;
          if (colon == std::string::npos || !ParseFloat(value.substr(0, colon), level.distance)) {
            return Fail(where, "level=DISTANCE:MESH[+MESH]...");
          }
          std::stringstream names(value.substr(colon + 1));
          for (std::string name; std::getline(names, name, '+');) {
            // Level meshes are looked up at once, so a misspelt name is reported with its line.
            // "level=50:a+b" makes one level at distance 50 drawing both a and b, and each must
            // already have a mesh line.
            if (FindMesh(content, name) == nullptr) return Fail(where, "the mesh must come first: " + name);
            level.meshes.push_back(name);
          }
          o.levels.push_back(level);
        } else {
          return Fail(where, "unknown option " + key);
        }
      }
      // Tested after all options are read, so class= and particles= may come in either order. Both
      // sides must agree: a budget without the class fails, and so does the class without a
      // budget, also when the class was given by number.
      if ((o.particleBudget != 0) != (o.classId == KIV::kClassParticleSystem))
        return Fail(where, "a particle system (class=ParticleSystem) takes particles=MAX,RATE,LIFE, and only it");
      for (const auto& p : o.properties) {
        if (p.first != "WaterSurface") continue;
        float rank = 0.0f;
        // The rank stays a text property in the record and is parsed here just to check it, so
        // that a bad number stops the compile.
        if (!ParseFloat(p.second, rank) || !(rank >= -1.0e6f && rank <= 1.0e6f)) {
          return Fail(where, "prop:WaterSurface=RANK takes a number from -1e6 to 1e6: " + p.second);
        }
        // This too waits for the end of the line, since mesh= may follow prop:WaterSurface. The
        // surface spans its mesh's box, so the mesh must be one already read that was given box=.
        const KIV::ArchiveMeshRecord* mesh = o.mesh.empty() ? nullptr : FindMesh(content, o.mesh);
        if (mesh == nullptr || !mesh->hasBox) return Fail(where, "a water surface needs a mesh with box=");
      }
      // The index is the current list size, which is the position the push on the next line gives
      // the object. Swapping the two lines would make each parent index one too high.
      objectIndex[o.name] = static_cast<int>(content.objects.size());
      content.objects.push_back(o);
    } else if (kind == "animation") {
      KIV::ArchiveAnimationRecord a;
      a.name = w[1];
      if (w.size() != 4 || !ParseFloat(w[2], a.duration) || !ParseUInt(w[3], a.keys))
        return Fail(where, "animation NAME DURATION KEYS");
      content.animations.push_back(a);
    } else if (kind == "root") {
      // "root PVSWorld": the scene is a visibility world (a track); otherwise an engine class number.
      if (w.size() != 2) return Fail(where, "root CLASS");
      if (w[1] == "PVSWorld") {
        content.rootClassId = KIV::CPVSWorld::kClassId;
      } else if (!ParseUInt(w[1], content.rootClassId)) {
        return Fail(where, "bad root class " + w[1]);
      }
    } else if (kind == "animator") {
      KIV::ArchiveAnimatorRecord a;
      a.name = w[1];
      for (size_t i = 2; i < w.size(); ++i) {
        if (!SplitOption(w[i], key, value)) return Fail(where, "bad option " + w[i]);
        if (key == "animation") {
          a.animation = value;
        } else if (key == "target") {
          // The first names the target; further ones the other objects it animates.
          (a.target.empty() ? a.target : a.targets.emplace_back()) = value;
        } else if (key == "blend") {
          a.blended.push_back(value);
        } else if (key == "flags") {
          if (!ParseUInt(value, a.flags)) return Fail(where, "bad flags");
        } else {
          return Fail(where, "unknown option " + key);
        }
      }
      content.animators.push_back(a);
    } else {
      return Fail(where, "unknown record " + kind);
    }
  }
  // With the whole source read, the sets are complete and each becomes one typed record carrying
  // its type id, version and serialized bytes. They follow the order of the probes lines. An empty
  // probes or records array means that no point of the set gave that part.
  for (const ProbeSetSource& set : probeSets) {
    KIV::ArchiveTypedRecord typed;
    typed.name = set.name;
    typed.typeId = LightProbeSet::kTypeId;
    typed.version = LightProbeSet::kVersion;
    WriteLightProbeStream(set.points, set.probes, set.records, typed.bytes);
    content.typed.push_back(std::move(typed));
  }
  return true;
}

// Reads the description as five words from the start of the file, without the comment handling of
// archive sources, so a line starting with '#' above "dds" makes it fail.
bool ParseTextureSource(const std::string& path, KIV::DdsInfo& info) {
  std::ifstream in(path);
  if (!in) return Fail(path, "cannot be read");
  std::string word, format;
  if (!(in >> word) || word != "dds" || !(in >> info.width >> info.height >> info.levels >> format) ||
      !ParseFormat(format, info.format))
    return Fail(path, "dds WIDTH HEIGHT LEVELS FORMAT expected");
  return true;
}

bool WriteFile(const std::string& path, const std::vector<KIV::uint8>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Fail returns false, so this yields true for a good stream, and otherwise prints the error and
  // yields false.
  return out.good() || Fail(path, "cannot be written");
}

bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Tells the kind by content, not by file name: the texture header is tried first, then the picture
// header, and what neither reader accepts goes to the archive parser. Returns the exit code for
// main, 0 when something was printed and 1 on failure.
int Dump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path, "cannot be read"), 1;
  // The stream buffer iterators copy raw bytes; reading with >> would skip bytes that look like
  // white space and shift the data.
  std::vector<KIV::uint8> bytes((std::istreambuf_iterator<char>(in)), {});
  KIV::DdsInfo info;
  if (KIV::ReadDdsHeader(bytes.data(), bytes.size(), info)) {
    std::printf("dds %ux%u levels=%u format=0x%08X\n", info.width, info.height, info.levels, info.format);
    return 0;
  }
  if (KIV::ReadTgaHeader(bytes.data(), bytes.size(), info)) {
    std::printf("tga %ux%u\n", info.width, info.height);
    return 0;
  }
  KIV::ArchiveContent content;
  const KIV::eArchiveResult result = KIV::ParseArchive(bytes.data(), bytes.size(), content);
  if (result != KIV::kArchiveOk) return Fail(path, "not a readable archive (result " + std::to_string(result) + ")"), 1;
  std::fputs(KIV::DumpArchive(content).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the general case: "--dump FILE" also makes argc 3 and would otherwise be
  // taken as a source and an output path. Exit codes are 2 for wrong usage, 1 for a failed run and
  // 0 for success.
  if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return Dump(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: binmake SOURCE.bin.txt OUT.bin | binmake SOURCE.dds.txt OUT.dds | binmake --dump FILE\n");
    return 2;
  }
  const std::string source = argv[1];
  std::vector<KIV::uint8> bytes;
  if (EndsWith(source, ".dds.txt")) {
    KIV::DdsInfo info;
    if (!ParseTextureSource(source, info)) return 1;
    // The top level of a block-compressed texture, or four bytes per pixel for plain colour.
    const size_t blocks = static_cast<size_t>((info.width + 3) / 4) * ((info.height + 3) / 4);
    // Sizes are rounded up to whole 4x4 blocks, at 8 bytes for DXT1 and 16 for the others. A 6x6
    // texture has 2 x 2 blocks: 32 bytes as DXT1 and 64 as DXT5, against 144 as RGBA.
    const size_t data = info.format == KIV::kTextureFormatRgba ? static_cast<size_t>(info.width) * info.height * 4
                                                               : blocks * (info.format == KIV::MakeFourCC('D', 'X', 'T', '1') ? 8 : 16);
    KIV::WriteDds(info, bytes, data);
    KIV::DdsInfo check;
    // The bytes just made are read back through the engine's own header reader. Sizes that it
    // refuses end the run here, before WriteFile, so an output file already there isn't touched.
    if (!KIV::ReadDdsHeader(bytes.data(), bytes.size(), check)) return Fail(source, "the sizes are not usable"), 1;
  } else if (EndsWith(source, ".tga.txt")) {
    std::ifstream in(source);
    std::string word;
    KIV::uint32 width = 0, height = 0;
    if (!in || !(in >> word >> width >> height) || word != "tga") return Fail(source, "tga WIDTH HEIGHT expected"), 1;
    KIV::WriteTga(width, height, bytes);
    KIV::DdsInfo check;
    if (!KIV::ReadTgaHeader(bytes.data(), bytes.size(), check)) return Fail(source, "the sizes are not usable"), 1;
  } else {
    KIV::ArchiveContent content;
    if (!ParseArchiveSource(source, content)) return 1;
    // Names that parsing stored as plain text are settled here, so a wrong one is reported for the
    // source as a whole, without a line number. The output file is opened after this succeeds.
    if (!KIV::WriteArchive(content, bytes)) return Fail(source, "a name is too long or names nothing written before"), 1;
  }
  return WriteFile(argv[2], bytes) ? 0 : 1;
}

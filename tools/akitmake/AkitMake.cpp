// akitmake: writes an animation kit file from its text description, and prints a kit file through
// the game's importer.
//   akitmake [--big-endian] [--node-version 1|2|3|11] [--material-version 1|2|3]
//            [--submotion-version 200|1|2] [--event-version 1|2|3] [--info-version 1|2|3]
//            [--morph-chunk 9|12] [--morph-submotion-chunk 100|102]
//            <input.akit> <output>
//   akitmake --dump <file>
//
// The description, one statement a line ('#' starts a comment; texts with blanks in double quotes).
// The first statement names the kind of file:
//   actor | skeletalmotion | waveletmotion | morphmotion | motionset | nodemap | blendsetup
//   (blend setups: see BlendSetupDescription.cpp)
// Actors:
//   node <name> <parent|-> pos X Y Z rot X Y Z W [lodmask N] [importance F] [nobounds]
//   material <name> [diffuse R G B] [ambient R G B] [specular R G B] [shine F] [opacity F]
//   layer <material> <map type> <texture> [amount F] [tiling U V] [blend N]
//   limit <node> [tmin X Y Z] [tmax X Y Z] [rmin X Y Z] [rmax X Y Z] [smin X Y Z] [smax X Y Z] [on S...]
//        (S of tx ty tz rx ry rz sx sy sz)
//   group <name> [disabled] <node>...
//   motionsource <node> <source node>
//   attachment <node>
//   lod <file.akit>                              an embedded geometry LOD level
//   info <lods> <extraction node|-> <source application> <original file> <date text> <actor name>
//   date <year> <month> <day> <hours> <minutes> <seconds>   (motions too)
//   fxmaterial <name> <effect file> [technique T] [lod N] [version 1|2|3]
//   fxparam <fx material> int|float|color|bool|vector|bitmap <name> <value...>   (bitmap: a file name)
//   mesh <name> <node> [lod N] [collision] [version 1|2] [skin 1-4]   (a mesh chunk; v1 only at LOD 0)
//   vertex <mesh> pos X Y Z [normal X Y Z] [uv U V] [tangent X Y Z W] [color R G B A] [color32 N] [org N]
//        (every vertex of a mesh names the same layers; without 'org' a vertex is its own original)
//   submesh <mesh> <material> <vertices> [bones <node>...] indices <i>...   (indices from its first vertex)
//   skin <mesh> <original vertex> <node> <weight> [<node> <weight>...]
//   bonebox <mesh> <node> <half size> <material>   a box around the node's bind position, one submesh
//        skinned to the node alone, with normals, UV coordinates and original vertex numbers
//   morphtarget <name> [lod N] [range MIN MAX] [phonemes N]
//   morphdeform <target> <node> <min> <max>      a deform block; the next morphvertex lines fill it
//   morphvertex <target> <vertex> DX DY DZ [normal NX NY NZ]
//   morphtransform <target> <node> [pos X Y Z] [rot X Y Z W] [scale X Y Z]
// Progressive morph motions (weights over 0..1; chunk 100 stores them over the submotion's range):
//   motioninfo, date, track and event as for skeletal motions
//   morphsub <name> [pose W] [range MIN MAX] [phonemes N]
//   weightkey <morphsub> <time> <weight>
// Skeletal and wavelet motions (a wavelet motion is made from the keys with the kit's compressor):
//   motioninfo <fps> <source application> <original file> <date text> <motion name> [error F] [extraction N]
//   submotion <name> [pos X Y Z] [rot X Y Z W] [bindpos X Y Z] [bindrot X Y Z W] [error F]
//   poskey <submotion> <time> X Y Z
//   rotkey <submotion> <time> X Y Z W
//   track <name> [disabled]                      an event track ("Default" for event versions 1-2)
//   event <track> <start> <end> <type> <parameter>
//   wavelet <type 0-2> <samples per chunk> <samples per second>
// Motion sets (entries name motion files relative to the media root):
//   set <name> <parent|->
//   entry <set> <motion file> <motion id>
// Node maps:
//   source <actor file|->
//   map <first node> <second node>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/NodeGroup.h"
#include "animation/importer/ActorChunks.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Memory.h"
#include "animation/actor/MorphSetup.h"
#include "animation/mesh/Material.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/morph/MorphTargetStandard.h"
#include "animation/motion/PMorphMotion.h"
#include "animation/actor/NodeMap.h"
#include "animation/motion/MotionEventTrack.h"
#include "animation/motion/MotionSet.h"
#include "animation/motion/SkeletalMotion.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"
#include "kiv/files/FileSystem.h"
#include "tools/akitmake/BlendSetupDescription.h"

namespace {

using AnimKit::KitFileWriter;

// Turns a line-based text description into a binary animation kit file, or prints what the kit's
// importer finds in one. main collects the options and calls WriteFileOfKind; ReadDescription runs
// a Parser over the lines, which checks each statement and fills a Description, and the Write
// functions turn that into chunks on a KitFileWriter. Mesh, morph and motion source references
// stay names until writing, where they become indices in description order. Box meshes and wavelet
// motions need the importer, so their code starts the kit and shuts it down itself. The bytes
// reach the disk in main once everything has succeeded.
struct Options {
  bool bigEndian = false;
  // With 11 the nodes share one chunk; with 1, 2 or 3 WriteActor writes a chunk for each node.
  // BindPositions ignores this option and uses the shared chunk.
  uint32_t nodeVersion = 11;
  // At 1 WriteActor writes the texture layers as chunks of their own after each material; at 2 and
  // 3 it writes no separate layer chunks.
  uint32_t materialVersion = 2;
  uint32_t subMotionVersion = 2;  // 200: one chunk 200 per submotion; 1, 2: chunk 202 of that version
  uint32_t eventVersion = 3;
  uint32_t infoVersion = 3;
  uint32_t morphChunk = 12;          // 9: one chunk per target; 12: one per level
  uint32_t morphSubMotionChunk = 102;  // 100: one chunk per submotion
};

struct MeshVertex {
  float pos[3] = {0, 0, 0}, normal[3] = {0, 0, 0}, uv[2] = {0, 0}, tangent[4] = {0, 0, 0, 1}, color[4] = {0, 0, 0, 1};
  uint32_t color32 = 0;
  uint32_t org = 0;
  // pos sets bit 0, normal 1, tangent 2, uv 3, color32 4 and color 6. A vertex with pos, normal
  // and uv has 1 + 2 + 8 = 11. A layer that is not named is not written, so the defaults above do
  // not reach the file for it.
  uint32_t layers = 0;  // bits by layer type; org (5) always
};

// A run of consecutive vertices of its mesh. No start is stored: a submesh begins where the one
// before it ended, so the order of subs matters and their counts must add up to the mesh's
// vertices. Indices count from the run's own first vertex.
struct MeshSub {
  std::string material;
  uint32_t numVertices = 0;
  std::vector<std::string> bones;
  std::vector<uint32_t> indices;
};

struct MeshDescription {
  std::string name, node;
  uint32_t lod = 0;
  bool collision = false;
  uint32_t version = 0;  // 0: 1 at LOD 0, else 2
  uint32_t skinVersion = 4;
  std::vector<MeshVertex> vertices;
  std::vector<MeshSub> subs;
  // Keyed by original vertex number, not by position in vertices, so vertices that name the same
  // org share one list of node and weight pairs.
  std::map<uint32_t, std::vector<std::pair<std::string, float>>> influences;
  struct Box {
    std::string node, material;
    float half = 0.05f;
  };
  // Kept as requests: the corners can be computed only when the skeleton's bind positions are
  // known, which is at writing time.
  std::vector<Box> boxes;
};

struct FXDescription {
  AnimKit::KitFXMaterial fx;
  uint32_t version = 2;
};

// vertices, deltas and normals run in parallel. A morphvertex statement appends one entry to each,
// a zero normal if none is given, and WriteMorphTargets reads them with one index.
struct MorphDeformDescription {
  std::string node;
  float minValue = -1.0f, maxValue = 1.0f;
  std::vector<std::array<float, 3>> deltas, normals;
  std::vector<uint32_t> vertices;
};

struct MorphTargetDescription {
  AnimKit::KitMorphTarget target;
  std::vector<MorphDeformDescription> deforms;
  std::vector<std::pair<std::string, AnimKit::KitMorphTransform>> transforms;
};

struct MorphSubDescription {
  AnimKit::KitMorphSubMotion sub;
  // Held as floats because their 16-bit form depends on the morph chunk chosen on the command
  // line; WriteMorphMotion makes sub.keys from them.
  std::vector<std::pair<float, float>> weights;  // time, weight over 0..1
};

// One struct serves every kind of file this parser reads. kind decides which group of members is
// written, and Parser::Line checks each statement against it.
struct Description {
  std::vector<AnimKit::KitNode> nodes;
  std::vector<AnimKit::KitMaterial> materials;
  std::vector<AnimKit::KitLimit> limits;
  std::vector<AnimKit::KitGroup> groups;
  // Node and source node by name. They are looked up at the end of the file, so both may be
  // described after the statement that names them.
  std::vector<std::pair<std::string, std::string>> motionSources;
  std::vector<std::string> attachments;
  std::vector<std::string> lodFiles;
  bool hasInfo = false;
  uint32_t infoLods = 1;
  std::string infoExtraction, infoSource, infoOriginal, infoDate, infoName;
  bool hasDate = false;
  int date[6] = {0, 0, 0, 0, 0, 0};

  // A description that names no kind is taken as an actor.
  std::string kind = "actor";
  // Motions.
  bool hasMotionInfo = false;
  uint32_t fps = 30;
  float maxAcceptableError = 0.0f;
  uint32_t extraction = 21;
  std::string motionSource, motionOriginal, motionDate, motionName;
  std::vector<AnimKit::KitSubMotion> subMotions;
  std::vector<AnimKit::KitEventTrack> tracks;
  // Read for wavelet motions. A skeletal motion may carry the statement too, but its writer does
  // not look at it.
  AnimKit::WaveletCompressionSettings wavelet;
  // Motion sets.
  std::vector<AnimKit::KitMotionSet> sets;
  // Geometry.
  std::vector<FXDescription> fxMaterials;
  std::vector<MeshDescription> meshes;
  std::vector<MorphTargetDescription> morphTargets;
  // Morph motions.
  std::vector<MorphSubDescription> morphSubs;
  // Node maps.
  std::string sourceActor;
  std::vector<std::pair<std::string, std::string>> map;
};

// Splits a line at blanks and fills out afresh. It gives false just for a quote that is not
// closed, with the tokens before it left in out. Empty and comment lines give true and no tokens.
// The carriage return counts as a blank, so files with Windows line ends read the same.
bool Tokenise(const std::string& line, std::vector<std::string>& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
    } else if (line[i] == '#') {
      // The sign starts a comment only where a token would start: in arm#2 it is part of the word.
      break;
    } else if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        return false;
      }
      // The quotes are dropped and nothing inside them is special, neither blanks nor a number
      // sign. A pair of quotes with nothing between them gives an empty token, which still counts
      // towards a statement's size.
      out.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      out.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

// Checks and stores one statement at a time. It writes into a Description it does not own, which
// has to outlive it. Where a method returns false a message has already gone out through Fail, so
// the caller need only pass the false on.
class Parser {
 public:
  Parser(const std::string& file, Description& d) : m_file(file), m_d(d) {}

  // Returns false so that a check can report and leave in one statement. m_line is the last number
  // given to Line, so a failure found after the whole file was read is shown at the last line.
  bool Fail(const std::string& what) {
    std::fprintf(stderr, "akitmake: %s:%d: %s\n", m_file.c_str(), m_line, what.c_str());
    return false;
  }

  bool Float(const std::vector<std::string>& t, size_t i, float& out) {
    if (i >= t.size()) return Fail("a number is missing");
    char* end = nullptr;
    out = std::strtof(t[i].c_str(), &end);
    // The whole token has to be used up: 1.5x leaves the x behind and is refused, while 1e-3
    // passes.
    if (!end || *end) return Fail("'" + t[i] + "' is not a number");
    return true;
  }
  // Expects i on the keyword and leaves it on the last value read, so that the caller's loop steps
  // to the next keyword. With pos at token 3 it reads tokens 4, 5 and 6 and leaves i at 6. On
  // failure i is unchanged and out may be partly filled.
  bool Floats(const std::vector<std::string>& t, size_t& i, float* out, int n) {
    for (int k = 0; k < n; ++k)
      if (!Float(t, i + 1 + static_cast<size_t>(k), out[k])) return false;
    i += static_cast<size_t>(n);
    return true;
  }
  bool Int(const std::vector<std::string>& t, size_t i, long& out) {
    if (i >= t.size()) return Fail("a whole number is missing");
    char* end = nullptr;
    // Base 0 lets the text choose the base: 0x10 is 16, and a leading zero means octal, so 010 is
    // 8.
    out = std::strtol(t[i].c_str(), &end, 0);
    if (!end || *end) return Fail("'" + t[i] + "' is not a whole number");
    return true;
  }
  // The position in the list is also the number the node gets in the file, because the nodes are
  // written in this order. -1 means not described so far.
  int NodeIndex(const std::string& name) const {
    for (size_t i = 0; i < m_d.nodes.size(); ++i)
      if (m_d.nodes[i].name == name) return static_cast<int>(i);
    return -1;
  }
  int MaterialIndex(const std::string& name) const {
    for (size_t i = 0; i < m_d.materials.size(); ++i)
      if (m_d.materials[i].name == name) return static_cast<int>(i);
    return -1;
  }

  // Picks the handler by the first word. The groups are tested before the actor statements, each
  // with a check of the file's kind, so a word used in the wrong kind of file is reported as
  // misplaced and not as unknown.
  bool Line(int number, const std::string& text) {
    m_line = number;
    std::vector<std::string> t;
    if (!Tokenise(text, t)) return Fail("a text in quotes is not closed");
    if (t.empty()) return true;
    const std::string& k = t[0];
    if (k == "actor" || k == "skeletalmotion" || k == "waveletmotion" || k == "morphmotion" || k == "motionset" ||
        k == "nodemap") {
      // A second kind would change the checks halfway, after statements had been accepted for the
      // first.
      if (m_seenKind) return Fail("the kind of file is named twice");
      m_seenKind = true;
      m_d.kind = k;
      return true;
    }
    if (k == "morphsub" || k == "weightkey") {
      if (m_d.kind != "morphmotion") return Fail("'" + k + "' belongs to a morph motion");
      return MorphMotionLine(t);
    }
    // A morph motion shares these three statements with the skeletal kinds. submotion, poskey,
    // rotkey and wavelet fall through to the next test and are refused for it.
    if (m_d.kind == "morphmotion" && (k == "motioninfo" || k == "track" || k == "event")) return MotionLine(t);
    if (k == "motioninfo" || k == "submotion" || k == "poskey" || k == "rotkey" || k == "track" || k == "event" ||
        k == "wavelet") {
      if (m_d.kind != "skeletalmotion" && m_d.kind != "waveletmotion") return Fail("'" + k + "' belongs to a motion");
      return MotionLine(t);
    }
    if (k == "set" || k == "entry") {
      if (m_d.kind != "motionset") return Fail("'" + k + "' belongs to a motion set");
      return SetLine(t);
    }
    if (k == "source" || k == "map") {
      if (m_d.kind != "nodemap") return Fail("'" + k + "' belongs to a node map");
      if (k == "source") {
        if (t.size() != 2) return Fail("source wants <actor file|->");
        m_d.sourceActor = t[1] == "-" ? "" : t[1];
      } else {
        if (t.size() != 3) return Fail("map wants <first node> <second node>");
        m_d.map.emplace_back(t[1], t[2]);
      }
      return true;
    }
    // From here on the statements belong to actors. date is let through for each kind; the motion
    // set and node map branches of WriteFileOfKind accept it but write no date chunk.
    if (k != "date" && m_d.kind != "actor") return Fail("'" + k + "' belongs to an actor");
    if (k == "node") return NodeLine(t);
    if (k == "fxmaterial" || k == "fxparam") return FXLine(t);
    if (k == "mesh" || k == "vertex" || k == "submesh" || k == "skin" || k == "bonebox") return MeshLine(t);
    if (k == "morphtarget" || k == "morphdeform" || k == "morphvertex" || k == "morphtransform") return MorphLine(t);
    if (k == "material") return MaterialLine(t);
    if (k == "layer") return LayerLine(t);
    if (k == "limit") return LimitLine(t);
    if (k == "group") return GroupLine(t);
    if (k == "motionsource") {
      if (t.size() != 3) return Fail("motionsource wants <node> <source node>");
      m_d.motionSources.emplace_back(t[1], t[2]);
      return true;
    }
    if (k == "attachment") {
      if (t.size() != 2) return Fail("attachment wants <node>");
      m_d.attachments.push_back(t[1]);
      return true;
    }
    if (k == "lod") {
      if (t.size() != 2) return Fail("lod wants <file.akit>");
      m_d.lodFiles.push_back(t[1]);
      return true;
    }
    if (k == "info") {
      long lods = 0;
      // Six fields by position after the word, so seven tokens. A field with blanks has to stand
      // in quotes, or the count is off. The extraction node is checked at the end of the file.
      if (t.size() != 7 || !Int(t, 1, lods)) return Fail("info wants <lods> <node|-> <source> <file> <date> <name>");
      m_d.hasInfo = true;
      m_d.infoLods = static_cast<uint32_t>(lods);
      m_d.infoExtraction = t[2];
      m_d.infoSource = t[3];
      m_d.infoOriginal = t[4];
      m_d.infoDate = t[5];
      m_d.infoName = t[6];
      return true;
    }
    if (k == "date") {
      if (t.size() != 7) return Fail("date wants <year> <month> <day> <hours> <minutes> <seconds>");
      for (int i = 0; i < 6; ++i) {
        long v = 0;
        if (!Int(t, static_cast<size_t>(i + 1), v)) return false;
        m_d.date[i] = static_cast<int>(v);
      }
      m_d.hasDate = true;
      return true;
    }
    return Fail("unknown statement '" + k + "'");
  }

  int MeshIndex(const std::string& name) const {
    for (size_t i = 0; i < m_d.meshes.size(); ++i)
      if (m_d.meshes[i].name == name) return static_cast<int>(i);
    return -1;
  }
  int FXIndex(const std::string& name) const {
    for (size_t i = 0; i < m_d.fxMaterials.size(); ++i)
      if (m_d.fxMaterials[i].fx.name == name) return static_cast<int>(i);
    return -1;
  }
  int MorphTargetIndex(const std::string& name) const {
    for (size_t i = 0; i < m_d.morphTargets.size(); ++i)
      if (m_d.morphTargets[i].target.name == name) return static_cast<int>(i);
    return -1;
  }
  // A whole number from 0 to 4294967295; a negative one is refused here, where a plain cast would
  // turn -1 into the largest count.
  bool Unsigned(const std::vector<std::string>& t, size_t i, uint32_t& out) {
    long v = 0;
    if (!Int(t, i, v)) return false;
    if (v < 0 || v > 0xFFFFFFFFL) return Fail("'" + t[i] + "' is not a count");
    out = static_cast<uint32_t>(v);
    return true;
  }
  // Standard and FX materials are looked up together, since a submesh may name either. Whether the
  // material exists at the mesh's LOD is found out later, by MaterialNumber.
  bool KnownMaterial(const std::string& name) const { return MaterialIndex(name) >= 0 || FXIndex(name) >= 0; }

  // Handles the material and its parameters. A parameter goes to a material described earlier,
  // into the list of its kind, and the lists keep the order of the statements.
  bool FXLine(const std::vector<std::string>& t) {
    if (t[0] == "fxmaterial") {
      if (t.size() < 3) return Fail("fxmaterial wants <name> <effect file>");
      if (KnownMaterial(t[1])) return Fail("material '" + t[1] + "' is named twice");
      FXDescription d;
      d.fx.name = t[1];
      d.fx.effectFile = t[2];
      for (size_t i = 3; i < t.size(); ++i) {
        if (t[i] == "technique" && i + 1 < t.size()) {
          d.fx.technique = t[++i];
        } else if (t[i] == "lod") {
          // The step may pass the last token; Int compares the index with the size and reports a
          // missing number.
          if (!Unsigned(t, ++i, d.fx.lod)) return false;
        } else if (t[i] == "version") {
          if (!Unsigned(t, ++i, d.version)) return false;
          if (d.version < 1 || d.version > 3) return Fail("fx material versions are 1 to 3");
        } else {
          return Fail("unknown fxmaterial field '" + t[i] + "'");
        }
      }
      m_d.fxMaterials.push_back(d);
      return true;
    }
    if (t.size() < 5) return Fail("fxparam wants <fx material> <kind> <name> <value...>");
    const int fx = FXIndex(t[1]);
    if (fx < 0) return Fail("fx material '" + t[1] + "' is not described before");
    AnimKit::KitFXMaterial& m = m_d.fxMaterials[static_cast<size_t>(fx)].fx;
    const std::string& kind = t[2];
    const std::string& name = t[3];
    // Left on the name, token 3, because Floats starts reading one further: the four numbers of a
    // color are tokens 4 to 7, which makes eight tokens in all.
    size_t i = 3;
    if (kind == "int") {
      long v = 0;
      if (t.size() != 5 || !Int(t, 4, v)) return Fail("an int parameter wants one whole number");
      m.ints.emplace_back(name, static_cast<int32_t>(v));
    } else if (kind == "float") {
      float v = 0.0f;
      if (t.size() != 5 || !Float(t, 4, v)) return Fail("a float parameter wants one number");
      m.floats.emplace_back(name, v);
    } else if (kind == "color") {
      std::array<float, 4> c{};
      if (t.size() != 8 || !Floats(t, i, c.data(), 4)) return Fail("a color parameter wants R G B A");
      m.colours.emplace_back(name, c);
    } else if (kind == "bool") {
      if (t.size() != 5 || (t[4] != "true" && t[4] != "false")) return Fail("a bool parameter wants true or false");
      m.bools.emplace_back(name, t[4] == "true");
    } else if (kind == "vector") {
      std::array<float, 3> v{};
      if (t.size() != 7 || !Floats(t, i, v.data(), 3)) return Fail("a vector parameter wants X Y Z");
      m.vectors.emplace_back(name, v);
    } else if (kind == "bitmap") {
      if (t.size() != 5) return Fail("a bitmap parameter wants one file name");
      m.bitmaps.emplace_back(name, t[4]);
    } else {
      return Fail("unknown fxparam kind '" + kind + "'");
    }
    return true;
  }

  // Handles mesh, vertex, submesh, skin and bonebox. The last four find their mesh by name and
  // change it in place, so lines of different meshes may be mixed, but within a mesh the order of
  // the vertices and submeshes is the order in the file.
  bool MeshLine(const std::vector<std::string>& t) {
    const std::string& k = t[0];
    if (k == "mesh") {
      if (t.size() < 3) return Fail("mesh wants <name> <node>");
      if (MeshIndex(t[1]) >= 0) return Fail("mesh '" + t[1] + "' is named twice");
      if (NodeIndex(t[2]) < 0) return Fail("node '" + t[2] + "' is not described before");
      MeshDescription m;
      m.name = t[1];
      m.node = t[2];
      for (size_t i = 3; i < t.size(); ++i) {
        if (t[i] == "lod") {
          if (!Unsigned(t, ++i, m.lod)) return false;
        } else if (t[i] == "collision") {
          m.collision = true;
        } else if (t[i] == "version") {
          if (!Unsigned(t, ++i, m.version)) return false;
          if (m.version < 1 || m.version > 2) return Fail("mesh versions are 1 and 2");
        } else if (t[i] == "skin") {
          if (!Unsigned(t, ++i, m.skinVersion)) return false;
          if (m.skinVersion < 1 || m.skinVersion > 4) return Fail("skinning versions are 1 to 4");
        } else {
          return Fail("unknown mesh field '" + t[i] + "'");
        }
      }
      // Checked after the loop because lod and version may come in either order.
      if (m.version == 1 && m.lod != 0) return Fail("a version 1 mesh is always at LOD 0");
      m_d.meshes.push_back(m);
      return true;
    }
    if (t.size() < 2) return Fail(k + " wants <mesh>");
    const int mesh = MeshIndex(t[1]);
    if (mesh < 0) return Fail("mesh '" + t[1] + "' is not described before");
    MeshDescription& m = m_d.meshes[static_cast<size_t>(mesh)];
    if (k == "vertex") {
      MeshVertex v;
      // The default makes each vertex its own original: the fourth vertex of a mesh gets 3. An org
      // field further on the line replaces it.
      v.org = static_cast<uint32_t>(m.vertices.size());
      for (size_t i = 2; i < t.size(); ++i) {
        bool ok = true;
        // The comma matters in these lines: ok takes the result of the read alone, and the layer
        // bit is set in either case. A failed read leaves the function just below, so the bit does
        // no harm.
        if (t[i] == "pos") ok = Floats(t, i, v.pos, 3), v.layers |= 1u << 0;
        else if (t[i] == "normal") ok = Floats(t, i, v.normal, 3), v.layers |= 1u << 1;
        else if (t[i] == "tangent") ok = Floats(t, i, v.tangent, 4), v.layers |= 1u << 2;
        else if (t[i] == "uv") ok = Floats(t, i, v.uv, 2), v.layers |= 1u << 3;
        else if (t[i] == "color32") ok = Unsigned(t, ++i, v.color32), v.layers |= 1u << 4;
        else if (t[i] == "org") ok = Unsigned(t, ++i, v.org);
        else if (t[i] == "color") ok = Floats(t, i, v.color, 4), v.layers |= 1u << 6;
        else return Fail("unknown vertex field '" + t[i] + "'");
        if (!ok) return false;
      }
      if (!(v.layers & 1u)) return Fail("a vertex wants its pos");
      // WriteGeometry takes the set of layers from the first vertex and writes each layer for the
      // whole mesh, so a vertex with other layers would put values into the file that its line
      // never named.
      if (!m.vertices.empty() && m.vertices[0].layers != v.layers)
        return Fail("every vertex of mesh '" + m.name + "' names the same layers");
      m.vertices.push_back(v);
      return true;
    }
    if (k == "submesh") {
      MeshSub sub;
      if (t.size() < 4 || !Unsigned(t, 3, sub.numVertices)) return Fail("submesh wants <mesh> <material> <vertices>");
      if (!KnownMaterial(t[2])) return Fail("material '" + t[2] + "' is not described before");
      sub.material = t[2];
      size_t i = 4;
      if (i < t.size() && t[i] == "bones") {
        // The bone list runs up to the word indices, which is why a submesh cannot list a node of
        // that name. Without the bones part the list stays empty.
        for (++i; i < t.size() && t[i] != "indices"; ++i) {
          if (NodeIndex(t[i]) < 0) return Fail("node '" + t[i] + "' is not described before");
          sub.bones.push_back(t[i]);
        }
      }
      if (i >= t.size() || t[i] != "indices") return Fail("submesh wants its indices");
      for (++i; i < t.size(); ++i) {
        uint32_t index = 0;
        if (!Unsigned(t, i, index)) return false;
        // Indices are relative to the submesh: with 4 vertices 0 to 3 are allowed, wherever in the
        // mesh the submesh starts.
        if (index >= sub.numVertices) return Fail("index " + t[i] + " is not one of the submesh's vertices");
        sub.indices.push_back(index);
      }
      if (sub.indices.size() % 3 != 0) return Fail("a submesh's indices make whole triangles");
      m.subs.push_back(sub);
      return true;
    }
    if (k == "skin") {
      uint32_t org = 0;
      // The word, the mesh and the vertex are three tokens and each influence adds two, so a
      // complete line has an odd count of at least five.
      if (t.size() < 5 || t.size() % 2 != 1 || !Unsigned(t, 2, org)) return Fail("skin wants <mesh> <vertex> <node> <weight>...");
      // Creates the list or continues it: two skin lines for one vertex add up, and the limit of
      // 255 below is tested on the sum. Weights are kept as given, without scaling them to a total
      // of 1.
      auto& list = m.influences[org];
      for (size_t i = 3; i + 1 < t.size(); i += 2) {
        if (NodeIndex(t[i]) < 0) return Fail("node '" + t[i] + "' is not described before");
        float w = 0.0f;
        if (!Float(t, i + 1, w)) return false;
        list.emplace_back(t[i], w);
      }
      if (list.size() > 255) return Fail("a vertex has at most 255 influences");
      return true;
    }
    // bonebox
    MeshDescription::Box box;
    // The half size is token 3, between the node and the material. The box is only noted here;
    // AddBox makes its vertices when the file is written.
    if (t.size() != 5 || !Float(t, 3, box.half)) return Fail("bonebox wants <mesh> <node> <half size> <material>");
    if (NodeIndex(t[2]) < 0) return Fail("node '" + t[2] + "' is not described before");
    if (!KnownMaterial(t[4])) return Fail("material '" + t[4] + "' is not described before");
    box.node = t[2];
    box.material = t[4];
    m.boxes.push_back(box);
    return true;
  }

  // Handles the target and its three kinds of detail. Deforms and transforms are appended to a
  // target described earlier, and their nodes have to be described by then.
  bool MorphLine(const std::vector<std::string>& t) {
    const std::string& k = t[0];
    if (k == "morphtarget") {
      if (t.size() < 2) return Fail("morphtarget wants <name>");
      if (MorphTargetIndex(t[1]) >= 0) return Fail("morph target '" + t[1] + "' is named twice");
      MorphTargetDescription d;
      d.target.name = t[1];
      for (size_t i = 2; i < t.size(); ++i) {
        bool ok = true;
        if (t[i] == "lod") ok = Unsigned(t, ++i, d.target.lod);
        else if (t[i] == "range") ok = Float(t, i + 1, d.target.rangeMin) && Float(t, i + 2, d.target.rangeMax), i += 2;
        else if (t[i] == "phonemes") ok = Unsigned(t, ++i, d.target.phonemeSets);
        else return Fail("unknown morphtarget field '" + t[i] + "'");
        if (!ok) return false;
      }
      m_d.morphTargets.push_back(d);
      return true;
    }
    if (t.size() < 3) return Fail(k + " wants <target> <node or vertex>");
    const int target = MorphTargetIndex(t[1]);
    if (target < 0) return Fail("morph target '" + t[1] + "' is not described before");
    MorphTargetDescription& d = m_d.morphTargets[static_cast<size_t>(target)];
    if (k == "morphdeform") {
      MorphDeformDescription deform;
      if (t.size() != 5 || !Float(t, 3, deform.minValue) || !Float(t, 4, deform.maxValue))
        return Fail("morphdeform wants <target> <node> <min> <max>");
      if (NodeIndex(t[2]) < 0) return Fail("node '" + t[2] + "' is not described before");
      // QuantiseOver divides by the difference, so equal bounds cannot be allowed. Written as a
      // negated comparison it also refuses bounds that are not numbers.
      if (!(deform.maxValue > deform.minValue)) return Fail("a deform's maximum lies above its minimum");
      deform.node = t[2];
      d.deforms.push_back(deform);
      return true;
    }
    if (k == "morphvertex") {
      if (d.deforms.empty()) return Fail("morphvertex follows a morphdeform of its target");
      // The vertex belongs to the latest morphdeform of its own target. Lines of other targets in
      // between do not change that.
      MorphDeformDescription& deform = d.deforms.back();
      uint32_t vertex = 0;
      std::array<float, 3> delta{}, normal{};
      size_t i = 2;
      if (t.size() < 6 || !Unsigned(t, 2, vertex) || !Floats(t, i, delta.data(), 3))
        return Fail("morphvertex wants <target> <vertex> DX DY DZ");
      for (float c : delta) {
        // Inside the range the 16-bit form is exact to one step; outside it QuantiseOver would
        // pull the value to the nearest bound without a word.
        if (c < deform.minValue || c > deform.maxValue) return Fail("a delta lies outside its deform's range");
      }
      for (i = 6; i < t.size(); ++i) {
        if (t[i] == "normal") {
          if (!Floats(t, i, normal.data(), 3)) return false;
        } else {
          return Fail("unknown morphvertex field '" + t[i] + "'");
        }
      }
      deform.vertices.push_back(vertex);
      deform.deltas.push_back(delta);
      deform.normals.push_back(normal);
      return true;
    }
    // morphtransform
    if (NodeIndex(t[2]) < 0) return Fail("node '" + t[2] + "' is not described before");
    AnimKit::KitMorphTransform tr;
    for (size_t i = 3; i < t.size(); ++i) {
      bool ok = true;
      if (t[i] == "pos") ok = Floats(t, i, tr.position, 3);
      else if (t[i] == "rot") ok = Floats(t, i, tr.rotation, 4);
      else if (t[i] == "scale") ok = Floats(t, i, tr.scale, 3);
      else return Fail("unknown morphtransform field '" + t[i] + "'");
      if (!ok) return false;
    }
    d.transforms.emplace_back(t[2], tr);
    return true;
  }

  // A morphsub has to come before its keys. Its fields may stand in any order, so the range is
  // judged after the loop.
  bool MorphMotionLine(const std::vector<std::string>& t) {
    if (t[0] == "morphsub") {
      if (t.size() < 2) return Fail("morphsub wants <name>");
      for (const auto& d : m_d.morphSubs)
        if (d.sub.name == t[1]) return Fail("morphsub '" + t[1] + "' is named twice");
      MorphSubDescription d;
      d.sub.name = t[1];
      for (size_t i = 2; i < t.size(); ++i) {
        bool ok = true;
        if (t[i] == "pose") ok = Float(t, ++i, d.sub.poseWeight);
        else if (t[i] == "range") ok = Float(t, i + 1, d.sub.minWeight) && Float(t, i + 2, d.sub.maxWeight), i += 2;
        else if (t[i] == "phonemes") ok = Unsigned(t, ++i, d.sub.phonemeSets);
        else return Fail("unknown morphsub field '" + t[i] + "'");
        if (!ok) return false;
      }
      // A rising range is needed as the divisor in QuantiseOver when the weights go into chunk
      // 100.
      if (!(d.sub.maxWeight > d.sub.minWeight)) return Fail("a morphsub's range rises");
      m_d.morphSubs.push_back(d);
      return true;
    }
    float time = 0.0f, weight = 0.0f;
    if (t.size() != 4 || !Float(t, 2, time) || !Float(t, 3, weight)) return Fail("weightkey wants <morphsub> <time> <weight>");
    for (auto& d : m_d.morphSubs) {
      if (d.sub.name == t[1]) {
        // Tested against the range in force for the named morphsub, whichever chunk is written
        // later. The keys keep the order of their lines.
        if (weight < d.sub.minWeight || weight > d.sub.maxWeight) return Fail("a weight lies outside its morphsub's range");
        d.weights.emplace_back(time, weight);
        return true;
      }
    }
    return Fail("morphsub '" + t[1] + "' is not described before");
  }

  int SubMotionIndex(const std::string& name) const {
    for (size_t i = 0; i < m_d.subMotions.size(); ++i)
      if (m_d.subMotions[i].name == name) return static_cast<int>(i);
    return -1;
  }
  int TrackIndex(const std::string& name) const {
    for (size_t i = 0; i < m_d.tracks.size(); ++i)
      if (m_d.tracks[i].name == name) return static_cast<int>(i);
    return -1;
  }

  // Serves skeletal, wavelet and morph motions; Line has already sorted out which statements the
  // kind allows. What is left after the named statements is wavelet.
  bool MotionLine(const std::vector<std::string>& t) {
    const std::string& k = t[0];
    long v = 0;
    if (k == "motioninfo") {
      if (t.size() < 6 || !Int(t, 1, v)) return Fail("motioninfo wants <fps> <source> <file> <date> <name>");
      m_d.hasMotionInfo = true;
      m_d.fps = static_cast<uint32_t>(v);
      m_d.motionSource = t[2];
      m_d.motionOriginal = t[3];
      m_d.motionDate = t[4];
      m_d.motionName = t[5];
      for (size_t i = 6; i < t.size(); ++i) {
        if (t[i] == "error") {
          if (!Float(t, ++i, m_d.maxAcceptableError)) return false;
        } else if (t[i] == "extraction") {
          if (!Int(t, ++i, v)) return false;
          m_d.extraction = static_cast<uint32_t>(v);
        } else {
          return Fail("unknown motioninfo field '" + t[i] + "'");
        }
      }
      return true;
    }
    if (k == "submotion") {
      if (t.size() < 2) return Fail("submotion wants <name>");
      if (SubMotionIndex(t[1]) >= 0) return Fail("submotion '" + t[1] + "' is named twice");
      AnimKit::KitSubMotion s;
      s.name = t[1];
      for (size_t i = 2; i < t.size(); ++i) {
        bool ok = true;
        // Floats moves i itself, while Float for the error field takes a single value and needs
        // the ++i.
        if (t[i] == "pos") ok = Floats(t, i, s.posePosition, 3);
        else if (t[i] == "rot") ok = Floats(t, i, s.poseRotation, 4);
        else if (t[i] == "bindpos") ok = Floats(t, i, s.bindPosePosition, 3);
        else if (t[i] == "bindrot") ok = Floats(t, i, s.bindPoseRotation, 4);
        else if (t[i] == "error") ok = Float(t, ++i, s.maxError);
        else return Fail("unknown submotion field '" + t[i] + "'");
        if (!ok) return false;
      }
      m_d.subMotions.push_back(s);
      return true;
    }
    if (k == "poskey" || k == "rotkey") {
      const bool pos = k == "poskey";
      // Word, submotion and time are three tokens; a position adds three and a rotation four.
      if (t.size() != (pos ? 6u : 7u)) return Fail(k + " wants <submotion> <time> and the value");
      const int sub = SubMotionIndex(t[1]);
      if (sub < 0) return Fail("submotion '" + t[1] + "' is not described before");
      float time = 0.0f;
      if (!Float(t, 2, time)) return false;
      // Starts on the time, token 2, so that Floats reads the value from token 3 on.
      size_t i = 2;
      AnimKit::KitSubMotion& s = m_d.subMotions[static_cast<size_t>(sub)];
      if (pos) {
        AnimKit::KitSubMotion::PositionKey key;
        key.time = time;
        if (!Floats(t, i, key.value, 3)) return false;
        // Appended in the order of the lines. The parser neither sorts the keys nor looks for
        // equal times.
        s.positionKeys.push_back(key);
      } else {
        AnimKit::KitSubMotion::RotationKey key;
        key.time = time;
        if (!Floats(t, i, key.value, 4)) return false;
        s.rotationKeys.push_back(key);
      }
      return true;
    }
    if (k == "track") {
      if (t.size() < 2 || t.size() > 3 || (t.size() == 3 && t[2] != "disabled")) return Fail("track wants <name> [disabled]");
      if (TrackIndex(t[1]) >= 0) return Fail("track '" + t[1] + "' is named twice");
      AnimKit::KitEventTrack track;
      track.name = t[1];
      // Two tokens mean that the word disabled is absent, as the check above has refused any other
      // third token.
      track.enabled = t.size() == 2;
      m_d.tracks.push_back(track);
      return true;
    }
    if (k == "event") {
      if (t.size() != 6) return Fail("event wants <track> <start> <end> <type> <parameter>");
      const int track = TrackIndex(t[1]);
      if (track < 0) return Fail("track '" + t[1] + "' is not described before");
      AnimKit::KitEvent e;
      if (!Float(t, 2, e.start) || !Float(t, 3, e.end)) return false;
      e.type = t[4];
      e.parameter = t[5];
      m_d.tracks[static_cast<size_t>(track)].events.push_back(e);
      return true;
    }
    // wavelet
    long type = 0, samples = 0, rate = 0;
    if (t.size() != 4 || !Int(t, 1, type) || !Int(t, 2, samples) || !Int(t, 3, rate))
      return Fail("wavelet wants <type> <samples per chunk> <samples per second>");
    // A chunk needs at least two samples and the rate at least one a second. The check runs on the
    // signed values, before the casts below could turn a negative number into a huge one.
    if (type < 0 || type > 2 || samples < 2 || rate < 1) return Fail("wavelet values out of range");
    m_d.wavelet.waveletType = static_cast<uint32_t>(type);
    m_d.wavelet.samplesPerChunk = static_cast<uint32_t>(samples);
    m_d.wavelet.sampleRate = static_cast<uint32_t>(rate);
    return true;
  }

  // Sets form a tree by parent name. Entries go to a set described earlier, and the motion file
  // and id are stored as text; no file is opened for them here.
  bool SetLine(const std::vector<std::string>& t) {
    auto find = [&](const std::string& name) {
      for (size_t i = 0; i < m_d.sets.size(); ++i)
        if (m_d.sets[i].name == name) return static_cast<int>(i);
      return -1;
    };
    if (t[0] == "set") {
      if (t.size() != 3) return Fail("set wants <name> <parent|->");
      if (find(t[1]) >= 0) return Fail("set '" + t[1] + "' is named twice");
      // The parent has to be there already. As the new set is not in the list yet, it cannot name
      // itself, and a loop of parents cannot arise.
      if (t[2] != "-" && find(t[2]) < 0) return Fail("parent set '" + t[2] + "' is not described before");
      AnimKit::KitMotionSet set;
      set.name = t[1];
      set.parent = t[2] == "-" ? "" : t[2];
      m_d.sets.push_back(set);
      return true;
    }
    if (t.size() != 4) return Fail("entry wants <set> <motion file> <motion id>");
    const int set = find(t[1]);
    if (set < 0) return Fail("set '" + t[1] + "' is not described before");
    m_d.sets[static_cast<size_t>(set)].entries.emplace_back(t[2], t[3]);
    return true;
  }

  // Parents come before their children, so a node's parent index is lower than its own and the
  // hierarchy has no loops. A node with "-" keeps the default parent value of KitNode.
  bool NodeLine(const std::vector<std::string>& t) {
    if (t.size() < 3) return Fail("node wants <name> <parent|->");
    AnimKit::KitNode n;
    n.name = t[1];
    if (NodeIndex(n.name) >= 0) return Fail("node '" + n.name + "' is named twice");
    if (t[2] != "-") {
      n.parent = NodeIndex(t[2]);
      if (n.parent < 0) return Fail("parent '" + t[2] + "' is not an earlier node");
      // The parent is already stored, so its count is raised there. Counting here keeps
      // numChildren right without a second pass when the nodes are written.
      ++m_d.nodes[static_cast<size_t>(n.parent)].numChildren;
    }
    for (size_t i = 3; i < t.size(); ++i) {
      long v = 0;
      if (t[i] == "pos") {
        if (!Floats(t, i, n.position, 3)) return false;
      } else if (t[i] == "rot") {
        if (!Floats(t, i, n.rotation, 4)) return false;
      } else if (t[i] == "lodmask") {
        if (!Int(t, ++i, v)) return false;
        n.skeletalLODMask = static_cast<uint32_t>(v);
      } else if (t[i] == "importance") {
        if (!Float(t, ++i, n.importance)) return false;
      } else if (t[i] == "nobounds") {
        n.includeInBounds = false;
      } else {
        return Fail("unknown node field '" + t[i] + "'");
      }
    }
    // Pushed after the fields have been read, so the index lookups of this line do not see the
    // node itself.
    m_d.nodes.push_back(n);
    return true;
  }

  bool MaterialLine(const std::vector<std::string>& t) {
    if (t.size() < 2) return Fail("material wants <name>");
    AnimKit::KitMaterial m;
    m.name = t[1];
    for (size_t i = 2; i < t.size(); ++i) {
      bool ok = true;
      if (t[i] == "diffuse") ok = Floats(t, i, m.diffuse, 3);
      else if (t[i] == "ambient") ok = Floats(t, i, m.ambient, 3);
      else if (t[i] == "specular") ok = Floats(t, i, m.specular, 3);
      else if (t[i] == "shine") ok = Float(t, ++i, m.shine);
      else if (t[i] == "opacity") ok = Float(t, ++i, m.opacity);
      else return Fail("unknown material field '" + t[i] + "'");
      if (!ok) return false;
    }
    m_d.materials.push_back(m);
    return true;
  }

  bool LayerLine(const std::vector<std::string>& t) {
    if (t.size() < 4) return Fail("layer wants <material> <map type> <texture>");
    // Looks among the standard materials alone: a layer for an FX material is refused as not
    // described.
    const int material = MaterialIndex(t[1]);
    if (material < 0) return Fail("material '" + t[1] + "' is not described before");
    AnimKit::KitLayer l;
    long v = 0;
    if (!Int(t, 2, v)) return false;
    l.mapType = static_cast<uint8_t>(v);
    l.texture = t[3];
    // The layer is stored inside its material and also carries the material's number, which is the
    // material's position in description order.
    l.material = static_cast<uint16_t>(material);
    for (size_t i = 4; i < t.size(); ++i) {
      bool ok = true;
      if (t[i] == "amount") ok = Float(t, ++i, l.amount);
      else if (t[i] == "tiling") ok = Float(t, i + 1, l.uTiling) && Float(t, i + 2, l.vTiling), i += 2;
      else if (t[i] == "blend") ok = Int(t, ++i, v), l.blendMode = static_cast<uint8_t>(v);
      else return Fail("unknown layer field '" + t[i] + "'");
      if (!ok) return false;
    }
    m_d.materials[static_cast<size_t>(material)].layers.push_back(l);
    return true;
  }

  // Reads ranges and switches in one loop. A statement adds a new limit even if the node has one
  // already.
  bool LimitLine(const std::vector<std::string>& t) {
    if (t.size() < 2) return Fail("limit wants <node>");
    const int node = NodeIndex(t[1]);
    if (node < 0) return Fail("node '" + t[1] + "' is not described before");
    AnimKit::KitLimit l;
    l.node = static_cast<uint32_t>(node);
    static const char* const kSwitches[9] = {"tx", "ty", "tz", "rx", "ry", "rz", "sx", "sy", "sz"};
    // Set by the word on. After it, tokens that are not range words are taken as switch names, and
    // before it they are errors. Range words are tested first, so a range may still follow the
    // switches: on tx ry rmin 0 0 0 is accepted.
    bool switches = false;
    for (size_t i = 2; i < t.size(); ++i) {
      bool ok = true;
      if (t[i] == "tmin") ok = Floats(t, i, l.translationMin, 3);
      else if (t[i] == "tmax") ok = Floats(t, i, l.translationMax, 3);
      else if (t[i] == "rmin") ok = Floats(t, i, l.rotationMin, 3);
      else if (t[i] == "rmax") ok = Floats(t, i, l.rotationMax, 3);
      else if (t[i] == "smin") ok = Floats(t, i, l.scaleMin, 3);
      else if (t[i] == "smax") ok = Floats(t, i, l.scaleMax, 3);
      else if (t[i] == "on") switches = true;
      else if (switches) {
        int found = -1;
        for (int s = 0; s < 9; ++s)
          if (t[i] == kSwitches[s]) found = s;
        if (found < 0) return Fail("unknown limit switch '" + t[i] + "'");
        // The position in kSwitches is the slot that is set: ry is found at 4, so switches[4]
        // becomes 1.
        l.switches[found] = 1;
      } else {
        return Fail("unknown limit field '" + t[i] + "'");
      }
      if (!ok) return false;
    }
    m_d.limits.push_back(l);
    return true;
  }

  // The nodes must be described before the group, as they are stored as numbers at once, in 16
  // bits.
  bool GroupLine(const std::vector<std::string>& t) {
    if (t.size() < 2) return Fail("group wants <name>");
    AnimKit::KitGroup g;
    g.name = t[1];
    for (size_t i = 2; i < t.size(); ++i) {
      if (t[i] == "disabled") {
        // The word may stand anywhere after the name, which also means that a node called disabled
        // cannot be put into a group.
        g.disabledOnDefault = true;
        continue;
      }
      const int node = NodeIndex(t[i]);
      if (node < 0) return Fail("node '" + t[i] + "' is not described before");
      g.nodes.push_back(static_cast<uint16_t>(node));
    }
    m_d.groups.push_back(g);
    return true;
  }

  int Line() const { return m_line; }

 private:
  std::string m_file;
  Description& m_d;
  int m_line = 0;
  bool m_seenKind = false;
};

// Feeds the file to a Parser line by line and stops at the first bad one. The checks after the
// loop are for references that are allowed to point forward. d is filled as reading goes on, so
// after a false it holds a part of the file.
bool ReadDescription(const std::string& path, Description& d) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "akitmake: cannot read %s\n", path.c_str());
    return false;
  }
  Parser p(path, d);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    if (!p.Line(++number, line)) return false;
  }
  // Names that are still unknown now would become -1 in WriteActor and be used as an index into
  // its table, so they have to be caught here.
  for (const auto& ms : d.motionSources) {
    if (p.NodeIndex(ms.first) < 0 || p.NodeIndex(ms.second) < 0)
      return p.Fail("motionsource names an unknown node ('" + ms.first + "', '" + ms.second + "')");
  }
  for (const auto& a : d.attachments) {
    if (p.NodeIndex(a) < 0) return p.Fail("attachment names an unknown node '" + a + "'");
  }
  if (d.hasInfo && d.infoExtraction != "-" && p.NodeIndex(d.infoExtraction) < 0)
    return p.Fail("info names an unknown motion extraction node '" + d.infoExtraction + "'");
  return true;
}

// Keeps the last slash: models/hero.akit gives models/, so that a file name can be appended
// directly. Without a slash the result is empty and the name stays relative to the working
// directory. Both kinds of slash count.
std::string Directory(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The bind-pose positions of the description's nodes, as the importer builds the skeleton.
bool BindPositions(const Description& d, std::vector<MCore::Vector3>& out);

// A material's number in the list of its level: the standard materials (all at level 0) first, then
// the FX materials of that level, each in description order.
int MaterialNumber(const Description& d, const std::string& name, uint32_t lod) {
  // With standard materials A and B, FX material C at LOD 0 and D at LOD 1, C has number 2 at
  // level 0 and D number 0 at level 1. Asking for A at level 1 gives -1, which WriteGeometry
  // reports.
  int number = 0;
  if (lod == 0) {
    for (const auto& m : d.materials) {
      if (m.name == name) return number;
      ++number;
    }
  }
  for (const auto& f : d.fxMaterials) {
    if (f.fx.lod != lod) continue;
    if (f.fx.name == name) return number;
    ++number;
  }
  return -1;
}

// Maps the range onto 0 to 65535 and clamps what lies outside. 0.5 in a range of -1 to 1 gives
// 0.75 * 65535 = 49151.25, stored as 49151. maxValue must lie above minValue; the parser makes
// sure of that for deforms and morphsubs.
uint16_t QuantiseOver(float v, float minValue, float maxValue) {
  const float q = std::round((v - minValue) / (maxValue - minValue) * 65535.0f);
  return static_cast<uint16_t>(q < 0.0f ? 0.0f : (q > 65535.0f ? 65535.0f : q));
}

// Maps -1..1 onto a byte: -1 gives 0 and 1 gives 255. 0 gives 127.5, which rounds to 128, so a
// zero component does not come back as exactly zero from the same formula. Values outside are
// clamped.
uint8_t DirectionByte(float v) {
  const float q = std::round((v + 1.0f) * 127.5f);
  return static_cast<uint8_t>(q < 0.0f ? 0.0f : (q > 255.0f ? 255.0f : q));
}

// A box of 24 vertices (four per face, each its own original vertex) and 12 triangles.
void AddBox(MeshDescription& m, const MCore::Vector3& centre, float half, const std::string& node,
            const std::string& material) {
  // One row per face, the two signs of an axis next to each other. The choice of u and v below
  // goes by this order, x at 0 and 1, y at 2 and 3, z at 4 and 5.
  static const float kFaces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  MeshSub sub;
  sub.material = material;
  sub.bones = {node};
  for (int f = 0; f < 6; ++f) {
    const MCore::Vector3 n(kFaces[f][0], kFaces[f][1], kFaces[f][2]);
    // u and v span the face. Their signs follow n so that the cross product of u and v is -n on
    // each of the six faces, which gives the whole box one winding. For n = (0,1,0), u is (1,0,0)
    // and v is (0,0,1), and the product is (0,-1,0).
    const MCore::Vector3 u = f < 2 ? MCore::Vector3(0, 0, n.x) : (f < 4 ? MCore::Vector3(n.y, 0, 0) : MCore::Vector3(-n.z, 0, 0));
    const MCore::Vector3 v = f < 4 && f >= 2 ? MCore::Vector3(0, 0, 1) : MCore::Vector3(0, 1, 0);
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Counts within the submesh, as its indices do. The second face starts at 4 and gets the
    // indices 4 5 6 and 4 6 7, also when the box is not the first in its mesh.
    const uint32_t first = static_cast<uint32_t>(sub.numVertices);
    for (int c = 0; c < 4; ++c) {
      MeshVertex vx;
      // n moves the corner out to the face, u and v move it along. With the centre at (0, 1, 0)
      // and half 0.05, corner (-1, -1) of the first face lies at (0.05, 0.95, -0.05).
      const MCore::Vector3 p = centre + (n + u * kCorners[c][0] + v * kCorners[c][1]) * half;
      vx.pos[0] = p.x;
      vx.pos[1] = p.y;
      vx.pos[2] = p.z;
      vx.normal[0] = n.x;
      vx.normal[1] = n.y;
      vx.normal[2] = n.z;
      vx.uv[0] = (kCorners[c][0] + 1.0f) * 0.5f;
      vx.uv[1] = (kCorners[c][1] + 1.0f) * 0.5f;
      vx.layers = (1u << 0) | (1u << 1) | (1u << 3);
      // Taken before the push, so it is the vertex's own place in the mesh: a second box goes on
      // at 24. The influence is entered under the same number and binds the corner to the node
      // with full weight.
      vx.org = static_cast<uint32_t>(m.vertices.size());
      m.influences[vx.org].emplace_back(node, 1.0f);
      m.vertices.push_back(vx);
      ++sub.numVertices;
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) sub.indices.push_back(first + i);
  }
  m.subs.push_back(sub);
}

// Writes the FX materials and then for each mesh its chunk and, if it has influences, a skinning
// chunk. It returns false after printing the reason; chunks written up to then stay in w, and the
// caller gives up the whole file.
bool WriteGeometry(const std::string& path, const Description& d, KitFileWriter& w) {
  // The 0 at the end is no real answer for an unknown name. The parser has checked the nodes of
  // meshes, bones, influences and boxes, so those are found.
  auto node = [&](const std::string& name) {
    for (size_t i = 0; i < d.nodes.size(); ++i)
      if (d.nodes[i].name == name) return static_cast<uint32_t>(i);
    return 0u;
  };
  for (const auto& f : d.fxMaterials) AnimKit::WriteFXMaterialChunk(w, f.version, f.fx);
  std::vector<MCore::Vector3> bind;
  for (const auto& described : d.meshes) {
    // A copy, because boxes add vertices, submeshes and influences while the description stays as
    // it was read.
    MeshDescription m = described;
    if (!m.boxes.empty()) {
      // Boxes number their corners from the mesh's vertex count and append their submeshes at the
      // end, which does not mix with vertices described by hand.
      if (!m.vertices.empty()) {
        std::fprintf(stderr, "akitmake: %s: mesh '%s' has boxes and vertices of its own\n", path.c_str(), m.name.c_str());
        return false;
      }
      // The skeleton is loaded once, for the first mesh with boxes, and the positions are kept for
      // the others. A box needs a described node, so a successful load never leaves the list
      // empty.
      if (bind.empty() && !BindPositions(d, bind)) {
        std::fprintf(stderr, "akitmake: %s: the skeleton does not load\n", path.c_str());
        return false;
      }
      for (const auto& b : m.boxes) AddBox(m, bind[node(b.node)], b.half, b.node, b.material);
    }
    AnimKit::KitMesh k;
    k.node = node(m.node);
    k.lod = m.lod;
    k.collision = m.collision;
    k.numVertices = static_cast<uint32_t>(m.vertices.size());
    uint32_t numOrg = 0;
    // The count is the highest number plus one, over vertices and skin statements together. If the
    // vertices go up to 7 and a skin line names 9, there are 10 original vertices.
    for (const auto& v : m.vertices) numOrg = std::max(numOrg, v.org + 1);
    for (const auto& i : m.influences) numOrg = std::max(numOrg, i.first + 1);
    k.numOrgVertices = numOrg;
    // The first vertex speaks for the mesh, since the parser lets no other set of layers in. A
    // mesh without vertices gets an empty position layer.
    const uint32_t layers = m.vertices.empty() ? 1u : m.vertices[0].layers;
    // Type 5 is missing here because the original vertex numbers do not depend on a bit; they are
    // added after the loop for each mesh. keepOriginals is set for positions, normals and
    // tangents.
    for (uint32_t type : {0u, 1u, 2u, 3u, 4u, 6u}) {
      if (!(layers & (1u << type))) continue;
      AnimKit::KitVertexLayer l;
      l.type = type;
      l.keepOriginals = type <= 2;
      for (const auto& v : m.vertices) {
        const float* f = type == 0 ? v.pos : type == 1 ? v.normal : type == 2 ? v.tangent : type == 3 ? v.uv : v.color;
        // Two numbers for uv, three for position and normal, four for tangent and color. Type 4 is
        // a packed word and goes into words in place of floats.
        const int n = type == 3 ? 2 : (type == 0 || type == 1 ? 3 : 4);
        if (type == 4) l.words.push_back(v.color32);
        else l.floats.insert(l.floats.end(), f, f + n);
      }
      k.layers.push_back(l);
    }
    AnimKit::KitVertexLayer org;
    org.type = 5;
    for (const auto& v : m.vertices) org.words.push_back(v.org);
    k.layers.push_back(org);
    uint32_t used = 0;
    for (const auto& sub : m.subs) {
      AnimKit::KitSubMesh ks;
      // The number counts within the mesh's own LOD, so a standard material on a mesh at LOD 1
      // ends in the error below, although the parser knew the name.
      const int material = MaterialNumber(d, sub.material, m.lod);
      if (material < 0) {
        std::fprintf(stderr, "akitmake: %s: material '%s' is not one of LOD %u\n", path.c_str(), sub.material.c_str(), m.lod);
        return false;
      }
      ks.material = static_cast<uint32_t>(material);
      ks.numVertices = sub.numVertices;
      ks.indices = sub.indices;
      for (const auto& b : sub.bones) ks.bones.push_back(node(b));
      used += sub.numVertices;
      k.subMeshes.push_back(ks);
    }
    // Submeshes have no stored start, so a gap or surplus would shift each one after it. Ten
    // vertices may be covered by submeshes of 4 and 6, but not by 4 and 5.
    if (used != k.numVertices) {
      std::fprintf(stderr, "akitmake: %s: the submeshes of mesh '%s' cover %u of its %u vertices\n", path.c_str(),
                   m.name.c_str(), used, k.numVertices);
      return false;
    }
    // 0 stands for a version that was not given: 1 at LOD 0 and 2 above it.
    const uint32_t version = m.version ? m.version : (m.lod == 0 ? 1 : 2);
    AnimKit::WriteMeshChunk(w, version, k);
    if (!m.influences.empty()) {
      // Skinning versions 1 to 3 are accepted at LOD 0 alone. The default is 4, so this concerns
      // meshes that ask for an older version.
      if (m.lod != 0 && m.skinVersion < 4) {
        std::fprintf(stderr, "akitmake: %s: mesh '%s' at LOD %u wants skinning version 4\n", path.c_str(), m.name.c_str(), m.lod);
        return false;
      }
      AnimKit::KitSkinning skin;
      skin.node = k.node;
      skin.lod = m.lod;
      skin.collision = m.collision;
      // Sized by the original vertices, with an empty list for one that has no influence. numOrg
      // was raised above each key of influences, so the index in the loop stays inside.
      skin.vertices.resize(numOrg);
      for (const auto& i : m.influences) {
        for (const auto& e : i.second) skin.vertices[i.first].push_back({e.second, static_cast<uint16_t>(node(e.first))});
      }
      AnimKit::WriteSkinningChunk(w, m.skinVersion, skin);
    }
  }
  return true;
}

// Works in two passes: first the description's floats become quantised kit targets with node
// numbers, then they are written in the chosen chunk form. The 0 in the lookup is not reached, as
// the parser has checked the nodes of deforms and transforms.
void WriteMorphTargets(const Description& d, const Options& o, KitFileWriter& w) {
  auto node = [&](const std::string& name) {
    for (size_t i = 0; i < d.nodes.size(); ++i)
      if (d.nodes[i].name == name) return static_cast<uint32_t>(i);
    return 0u;
  };
  std::vector<AnimKit::KitMorphTarget> targets;
  for (const auto& md : d.morphTargets) {
    AnimKit::KitMorphTarget t = md.target;
    for (const auto& deform : md.deforms) {
      AnimKit::KitDeformData k;
      k.node = node(deform.node);
      k.minValue = deform.minValue;
      k.maxValue = deform.maxValue;
      for (size_t i = 0; i < deform.deltas.size(); ++i) {
        // All three axes share the deform's one range. The parser has kept the deltas within it,
        // so clamping changes nothing here.
        k.positions.push_back({QuantiseOver(deform.deltas[i][0], k.minValue, k.maxValue),
                               QuantiseOver(deform.deltas[i][1], k.minValue, k.maxValue),
                               QuantiseOver(deform.deltas[i][2], k.minValue, k.maxValue)});
        k.normals.push_back({DirectionByte(deform.normals[i][0]), DirectionByte(deform.normals[i][1]),
                             DirectionByte(deform.normals[i][2])});
        // 128 is what DirectionByte gives for 0. The description has no tangent deltas, so each
        // vertex gets three such bytes to keep the lists equally long.
        k.tangents.push_back({128, 128, 128});
        k.vertexNumbers.push_back(deform.vertices[i]);
      }
      t.deforms.push_back(k);
    }
    for (const auto& tr : md.transforms) {
      AnimKit::KitMorphTransform k = tr.second;
      k.node = node(tr.first);
      t.transforms.push_back(k);
    }
    targets.push_back(t);
  }
  // In this form each target has its own chunk, in description order, so no grouping by level is
  // needed.
  if (o.morphChunk == 9) {
    for (const auto& t : targets) AnimKit::WriteMorphTargetChunk(w, t);
    return;
  }
  // The levels in the order in which they first occur. Targets at LOD 1, 0 and 1 give the levels 1
  // and 0, and the first chunk then holds two targets in description order.
  std::vector<uint32_t> levels;
  for (const auto& t : targets) {
    if (std::find(levels.begin(), levels.end(), t.lod) == levels.end()) levels.push_back(t.lod);
  }
  for (uint32_t lod : levels) {
    std::vector<AnimKit::KitMorphTarget> ofLevel;
    for (const auto& t : targets)
      if (t.lod == lod) ofLevel.push_back(t);
    AnimKit::WriteMorphTargetsChunk(w, lod, ofLevel);
  }
}

// Header, info, date, submotions and events in this order. Info and date are left out if the
// description has none, and the event table if it has no track.
void WriteMorphMotion(const Description& d, const Options& o, KitFileWriter& w) {
  w.MorphMotionHeader();
  if (d.hasMotionInfo) {
    AnimKit::WriteMorphMotionInfoChunk(w, d.fps, d.motionSource, d.motionOriginal, d.motionDate, d.motionName);
  }
  if (d.hasDate) {
    AnimKit::WriteExportDateChunk(w, static_cast<uint16_t>(d.date[0]), static_cast<uint8_t>(d.date[1]),
                                  static_cast<uint8_t>(d.date[2]), static_cast<uint8_t>(d.date[3]),
                                  static_cast<uint8_t>(d.date[4]), static_cast<uint8_t>(d.date[5]));
  }
  std::vector<AnimKit::KitMorphSubMotion> subs;
  for (const auto& md : d.morphSubs) {
    AnimKit::KitMorphSubMotion s = md.sub;
    for (const auto& k : md.weights) {
      AnimKit::KitMorphSubMotion::WeightKey key;
      key.time = k.first;
      // The scale depends on the chunk. A weight of 0.5 in a range of 0 to 2 is 16384 for chunk
      // 100 and 32768 for chunk 102. In the second form the range plays no part, and weights
      // beyond 0..1 are clamped.
      key.value = o.morphSubMotionChunk == 100 ? QuantiseOver(k.second, s.minWeight, s.maxWeight)
                                               : QuantiseOver(k.second, 0.0f, 1.0f);
      s.keys.push_back(key);
    }
    subs.push_back(s);
  }
  if (o.morphSubMotionChunk == 100) {
    for (const auto& s : subs) AnimKit::WriteMorphSubMotionChunk(w, s);
  } else {
    AnimKit::WriteMorphSubMotionsChunk(w, subs);
  }
  if (!d.tracks.empty()) AnimKit::WriteEventTableChunk(w, o.eventVersion, d.tracks);
}

// Reads the description itself, since it calls itself for the LOD files, and builds each file with
// the same options. out is set at the very end, so a failure leaves it as it was.
bool WriteActor(const std::string& path, const Options& o, std::vector<uint8_t>& out, int depth) {
  // The outermost file has depth 0, so nine files may lie inside one another. This also ends the
  // recursion when a LOD file names itself or a file that contains it.
  if (depth > 8) {
    std::fprintf(stderr, "akitmake: %s: LOD files nest too deep\n", path.c_str());
    return false;
  }
  Description d;
  if (!ReadDescription(path, d)) return false;
  // -1 cannot come out for motion sources, attachments or the extraction node, because
  // ReadDescription has looked each of them up. For the extraction node "-" is turned into -1 on
  // purpose, meaning none.
  auto index = [&](const std::string& name) {
    for (size_t i = 0; i < d.nodes.size(); ++i)
      if (d.nodes[i].name == name) return static_cast<int>(i);
    return -1;
  };
  KitFileWriter w(o.bigEndian);
  w.ActorHeader();
  if (d.hasInfo) {
    const int extraction = d.infoExtraction == "-" ? -1 : index(d.infoExtraction);
    AnimKit::WriteActorInfoChunk(w, d.infoLods, extraction, d.infoSource, d.infoOriginal, d.infoDate, d.infoName);
  }
  if (d.hasDate) {
    AnimKit::WriteExportDateChunk(w, static_cast<uint16_t>(d.date[0]), static_cast<uint8_t>(d.date[1]),
                                  static_cast<uint8_t>(d.date[2]), static_cast<uint8_t>(d.date[3]),
                                  static_cast<uint8_t>(d.date[4]), static_cast<uint8_t>(d.date[5]));
  }
  // Nodes go before everything that refers to them by number: limits, groups, the two index lists
  // and the geometry.
  if (o.nodeVersion == 11) {
    AnimKit::WriteNodesChunk(w, d.nodes);
  } else {
    for (const auto& n : d.nodes) AnimKit::WriteNodeChunk(w, o.nodeVersion, n);
  }
  if (!d.materials.empty() || !d.fxMaterials.empty()) {
    const uint32_t standard = static_cast<uint32_t>(d.materials.size());
    uint32_t fx = 0;
    // Only FX materials at LOD 0 are counted. With 2 standard materials, 2 FX materials at LOD 0
    // and one at LOD 1 the totals are 4, 2 and 2.
    for (const auto& f : d.fxMaterials) fx += f.fx.lod == 0 ? 1 : 0;
    AnimKit::WriteMaterialTotalsChunk(w, 1, 0, standard + fx, standard, fx);
  }
  for (const auto& m : d.materials) {
    AnimKit::WriteStandardMaterialChunk(w, o.materialVersion, m);
    if (o.materialVersion == 1) {
      for (const auto& l : m.layers) AnimKit::WriteLayerChunk(w, 2, l);
    }
  }
  for (const auto& l : d.limits) AnimKit::WriteLimitChunk(w, l);
  if (!d.groups.empty()) AnimKit::WriteNodeGroupsChunk(w, d.groups);
  if (!d.motionSources.empty()) {
    // The list has an entry for each node, so it starts with each node as its own source. With
    // four nodes and node 2 taking its motion from node 1 it becomes 0 1 1 3. A later statement
    // for the same node wins.
    std::vector<uint16_t> table(d.nodes.size());
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(i);
    for (const auto& ms : d.motionSources)
      table[static_cast<size_t>(index(ms.first))] = static_cast<uint16_t>(index(ms.second));
    AnimKit::WriteIndexListChunk(w, 14, table);
  }
  if (!d.attachments.empty()) {
    std::vector<uint16_t> list;
    for (const auto& a : d.attachments) list.push_back(static_cast<uint16_t>(index(a)));
    AnimKit::WriteIndexListChunk(w, 15, list);
  }
  uint32_t level = 1;
  for (const auto& lod : d.lodFiles) {
    std::vector<uint8_t> embedded;
    // A LOD file is found next to the file that names it, not in the working directory. It is a
    // complete actor description and is embedded as a finished file with its own header.
    if (!WriteActor(Directory(path) + lod, o, embedded, depth + 1)) return false;
    // Numbers start at 1 because level 0 is the actor being written, and follow the order of the
    // lod statements.
    AnimKit::WriteLodLevelChunk(w, level++, embedded);
  }
  // Geometry after the levels it may name; morph targets after the meshes they deform.
  if (!WriteGeometry(path, d, w)) return false;
  if (!d.morphTargets.empty()) WriteMorphTargets(d, o, w);
  out = w.Data();
  return true;
}

// The keyframed motion file of the description (submotions as the options say).
void WriteKeyframedMotion(const Description& d, const Options& o, bool bigEndian, KitFileWriter& w) {
  w.MotionHeader(false);
  if (d.hasMotionInfo) {
    AnimKit::WriteMotionInfoChunk(w, o.infoVersion, d.fps, d.maxAcceptableError, d.extraction, d.motionSource,
                                  d.motionOriginal, d.motionDate, d.motionName);
  }
  if (d.hasDate) {
    AnimKit::WriteExportDateChunk(w, static_cast<uint16_t>(d.date[0]), static_cast<uint8_t>(d.date[1]),
                                  static_cast<uint8_t>(d.date[2]), static_cast<uint8_t>(d.date[3]),
                                  static_cast<uint8_t>(d.date[4]), static_cast<uint8_t>(d.date[5]));
  }
  // 200 selects the form with one chunk for each submotion; the other values are passed on as the
  // version of the shared chunk.
  if (o.subMotionVersion == 200) {
    for (const auto& s : d.subMotions) AnimKit::WriteSubMotionChunk(w, s);
  } else {
    AnimKit::WriteSubMotionsChunk(w, o.subMotionVersion, d.subMotions);
  }
  if (!d.tracks.empty()) AnimKit::WriteEventTableChunk(w, o.eventVersion, d.tracks);
  (void)bigEndian;
}

// The kit up for the tool's own use (the wavelet compressor, the importer), with errors on stderr.
class ErrorLog : public MCore::LogCallback {
 public:
  void Log(const char* text, MCore::LogLevel level) override {
    if (level <= MCore::LOGLEVEL_ERROR) std::fprintf(stderr, "akitmake: %s\n", text);
  }
};

// Writes the nodes alone into a small actor in memory, loads it with the importer and takes the
// translations of the global bind matrices. out has to be empty on entry, as the result is judged
// by its size. The kit is started and shut down inside, so it must not be running when this is
// called.
bool BindPositions(const Description& d, std::vector<MCore::Vector3>& out) {
  KitFileWriter w(false);
  w.ActorHeader();
  AnimKit::WriteNodesChunk(w, d.nodes);
  MCore::Initialize();
  ErrorLog log;
  MCore::GetLogManager()->RemoveAllCallbacks();
  MCore::GetLogManager()->AddCallback(&log, false);
  AnimKit::InitializeAnimKit();
  AnimKit::Importer* importer = AnimKit::GetImporter();
  importer->SetLogging(false);
  AnimKit::Actor* actor = importer->LoadActorFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size()));
  if (actor) {
    // The matrices live in this block and the actor is deleted in it, so their memory is given
    // back before the shutdown below. The positions are copied out as values and outlast it.
    MCore::Array<MCore::Matrix> globals;
    actor->CalcBindPoseGlobalMatrices(globals);
    for (size_t i = 0; i < d.nodes.size() && i < globals.GetLength(); ++i) {
      out.push_back(globals[static_cast<uint32_t>(i)].GetTranslation());
    }
    delete actor;
  }
  AnimKit::ShutdownAnimKit();
  // The callback is a local object, so it is taken out of the log manager before it goes and
  // before the manager is shut down.
  MCore::GetLogManager()->RemoveCallback(&log);
  MCore::Shutdown();
  // False also covers an actor that did not load or has fewer nodes than described, so a caller
  // can index out by node number after a true.
  return out.size() == d.nodes.size();
}

// A skeletal motion is written directly. A wavelet motion takes a detour through a temporary
// keyframed file, and for that time the kit runs; the paths after Initialize all reach the
// shutdown at the end.
bool WriteMotion(const std::string& path, const Description& d, const Options& o, std::vector<uint8_t>& out) {
  if (d.kind == "skeletalmotion") {
    KitFileWriter w(o.bigEndian);
    WriteKeyframedMotion(d, o, o.bigEndian, w);
    out = w.Data();
    return true;
  }
  // A wavelet motion: the keyframed file read back by the importer and compressed by the kit.
  KitFileWriter keys(false);
  WriteKeyframedMotion(d, o, false, keys);
  MCore::Initialize();
  ErrorLog log;
  MCore::GetLogManager()->RemoveAllCallbacks();
  MCore::GetLogManager()->AddCallback(&log, false);
  AnimKit::InitializeAnimKit();
  AnimKit::Importer* importer = AnimKit::GetImporter();
  importer->SetLogging(false);
  bool ok = false;
  AnimKit::SkeletalMotion* source =
      importer->LoadSkeletalMotionFromMemory(keys.Data().data(), static_cast<uint32_t>(keys.Data().size()));
  auto* wavelet = new AnimKit::WaveletSkeletalMotion("wavelet");
  // The load can give null, so it is tested first; the compressor is not called without a source.
  // In both cases ok stays false and the message below is printed.
  if (source && wavelet->InitFromSkeletalMotion(source, &d.wavelet)) {
    KitFileWriter w(o.bigEndian);
    w.MotionHeader(true);
    // Info and events are written again from the description, as the final file shares no bytes
    // with the temporary one. The date chunk goes into the temporary file only.
    if (d.hasMotionInfo) {
      AnimKit::WriteMotionInfoChunk(w, o.infoVersion, d.fps, d.maxAcceptableError, d.extraction, d.motionSource,
                                    d.motionOriginal, d.motionDate, d.motionName);
    }
    ok = AnimKit::WriteWaveletChunk(w, *wavelet);
    if (!d.tracks.empty()) AnimKit::WriteEventTableChunk(w, o.eventVersion, d.tracks);
    // Set whatever ok says. On false main leaves without writing, so a partial result does not
    // reach the disk.
    out = w.Data();
  }
  if (!ok) std::fprintf(stderr, "akitmake: %s: the wavelet motion could not be made\n", path.c_str());
  AnimKit::ShutdownAnimKit();
  MCore::GetLogManager()->RemoveCallback(&log);
  MCore::Shutdown();
  return ok;
}

// Finds out the kind and hands over to its writer. For an actor the description is read a second
// time by WriteActor, which works from paths because of its LOD files; the first reading serves to
// learn the kind.
bool WriteFileOfKind(const std::string& path, const Options& o, std::vector<uint8_t>& out) {
  // Asked before the parser runs, because blendsetup is not among its kinds and would be refused
  // as an unknown statement.
  if (AkitMakeBlendSetup::IsBlendSetupDescription(path)) return AkitMakeBlendSetup::WriteBlendSetup(path, o.bigEndian, out);
  Description d;
  if (!ReadDescription(path, d)) return false;
  if (d.kind == "actor") return WriteActor(path, o, out, 0);
  if (d.kind == "morphmotion") {
    // Versions 1 and 2 of the event table hold a single track, so a second one is refused here and
    // not dropped. The check stands before the writers because they have no way to report it.
    if (o.eventVersion < 3 && d.tracks.size() > 1) {
      std::fprintf(stderr, "akitmake: %s: event version %u holds one track\n", path.c_str(), o.eventVersion);
      return false;
    }
    KitFileWriter w(o.bigEndian);
    WriteMorphMotion(d, o, w);
    out = w.Data();
    return true;
  }
  if (d.kind == "skeletalmotion" || d.kind == "waveletmotion") {
    if (o.eventVersion < 3 && d.tracks.size() > 1) {
      std::fprintf(stderr, "akitmake: %s: event version %u holds one track\n", path.c_str(), o.eventVersion);
      return false;
    }
    return WriteMotion(path, d, o, out);
  }
  // The kinds that are left are motionset and nodemap. Both are a header and one chunk.
  KitFileWriter w(o.bigEndian);
  if (d.kind == "motionset") {
    w.MotionSetHeader();
    AnimKit::WriteMotionSetChunk(w, d.sets);
  } else {
    w.NodeMapHeader();
    AnimKit::WriteNodeMapChunk(w, d.sourceActor, d.map);
  }
  out = w.Data();
  return true;
}

class PrintLog : public MCore::LogCallback {
 public:
  void Log(const char* text, MCore::LogLevel level) override {
    std::printf("%s %s\n", level <= MCore::LOGLEVEL_ERROR ? "log error:" : "log:", text);
  }
};

// Prints a kit file by loading it through the importer, so the output shows what the importer
// makes of the chunks. It returns the exit code. After the kit is started no branch returns early:
// errors set rc and the function runs on to the shutdown.
int Dump(const char* path) {
  // The importer opens the path through the file system, so it has to be mounted first. Nothing
  // else is running yet, which is why this branch can return directly.
  if (!KIV::IFileSystem::MountDefaultFileSystem()) {
    std::fprintf(stderr, "akitmake: no file system\n");
    return 1;
  }
  MCore::Initialize();
  PrintLog log;
  MCore::GetLogManager()->RemoveAllCallbacks();
  MCore::GetLogManager()->AddCallback(&log, false);
  // Lets all levels through, and SetLogDetails below adds the importer's own details, so the log
  // lines stand in the output before and between the summaries.
  MCore::GetLogManager()->SetLevelMask(MCore::LOGLEVEL_ALL);
  AnimKit::InitializeAnimKit();
  AnimKit::Importer* importer = AnimKit::GetImporter();
  importer->SetLogDetails(true);
  // The type decides which loader is called; each loader's result is tested for null separately,
  // as a recognised type does not mean that the contents load.
  const uint32_t type = importer->DetermineFileType(path);
  std::printf("file type %u\n", type);
  int rc = 0;
  if (type == AnimKit::Importer::FILETYPE_ACTOR) {
    AnimKit::Actor* actor = importer->LoadActorFromFile(path);
    if (!actor) {
      std::fprintf(stderr, "akitmake: %s is not an actor file the importer loads\n", path);
      rc = 1;
    } else {
      std::printf("actor '%s' nodes %u roots %u lods %u\n", actor->GetName(), actor->GetNumNodes(),
                  actor->GetNumRootNodes(), actor->GetNumLODLevels());
      for (uint32_t i = 0; i < actor->GetNumNodes(); ++i) {
        const AnimKit::Node* n = actor->GetNode(i);
        // The bind pose is indexed by node number and holds transforms relative to the parent
        // given on the same line.
        const AnimKit::Transform& t = actor->GetBindPose()[i];
        std::printf("  node %u '%s' parent %d pos %g %g %g rot %g %g %g %g attributes %u\n", i, n->GetName(),
                    n->GetParentIndex(), t.position.x, t.position.y, t.position.z, t.rotation.x, t.rotation.y,
                    t.rotation.z, t.rotation.w, n->GetNumNodeAttributes());
      }
      for (uint32_t lod = 0; lod < actor->GetNumLODLevels(); ++lod) {
        for (uint32_t m = 0; m < actor->GetNumMaterials(lod); ++m) {
          const AnimKit::Material* mat = actor->GetMaterial(lod, m);
          std::printf("  material %u '%s' %s", m, mat->GetName(), mat->GetTypeString());
          if (lod > 0) std::printf(" lod %u", lod);
          // The type number selects the class for the static_cast: 1 has layers, 2 has effect
          // parameters. Other types print just their name and type.
          if (mat->GetType() == 1) {
            const auto* s = static_cast<const AnimKit::StandardMaterial*>(mat);
            for (uint32_t l = 0; l < s->GetNumLayers(); ++l)
              std::printf(" layer %s '%s'", s->GetLayer(l).GetTypeString(), s->GetLayer(l).GetTextureName());
          } else if (mat->GetType() == 2) {
            const auto* f = static_cast<const AnimKit::FXMaterial*>(mat);
            std::printf(" effect '%s' technique '%s' ints %u floats %u colors %u bools %u vectors %u", f->GetEffectFile(),
                        f->GetShaderTechnique(), f->GetIntParameters().GetLength(), f->GetFloatParameters().GetLength(),
                        f->GetColorParameters().GetLength(), f->GetBoolParameters().GetLength(),
                        f->GetVector3Parameters().GetLength());
            for (const auto& b : f->GetStringParameters()) std::printf(" bitmap '%s' '%s'", b.GetName(), b.value.AsChar());
          }
          std::printf("\n");
        }
      }
      for (uint32_t i = 0; i < actor->GetNumNodes(); ++i) {
        const AnimKit::Node* n = actor->GetNode(i);
        for (uint32_t lod = 0; lod < n->GetNumLODLevels(); ++lod) {
          const AnimKit::Node::LODSlot& slot = n->GetLOD(lod);
          // Two rounds for each LOD slot: 0 for the drawn mesh with its deformers, 1 for the
          // collision mesh with its own. An empty slot prints nothing.
          for (int collision = 0; collision < 2; ++collision) {
            const AnimKit::Mesh* mesh = (collision ? slot.collisionMesh : slot.mesh).Get<AnimKit::Mesh>();
            if (!mesh) continue;
            std::printf("  mesh of '%s' lod %u%s vertices %u triangles %u original vertices %u submeshes %u layers",
                        n->GetName(), lod, collision ? " collision" : "", mesh->GetNumVertices(), mesh->GetNumTriangles(),
                        mesh->GetNumOrgVertices(), mesh->GetNumSubMeshes());
            for (uint32_t l = 0; l < mesh->GetNumVertexAttributeLayers(); ++l)
              std::printf(" %u", mesh->GetVertexAttributeLayer(l)->GetType());
            std::printf(" skinned %s\n", mesh->GetSkinningLayer() ? "yes" : "no");
            const AnimKit::MeshDeformerStack* stack =
                (collision ? slot.collisionMeshDeformerStack : slot.meshDeformerStack).Get<AnimKit::MeshDeformerStack>();
            if (stack) {
              std::printf("    deformers");
              for (uint32_t k = 0; k < stack->GetNumDeformers(); ++k) std::printf(" %u", stack->GetDeformer(k)->GetType());
              std::printf("\n");
            }
          }
        }
      }
      for (uint32_t lod = 0; lod < actor->GetNumLODLevels(); ++lod) {
        // A level without morph targets may have no setup, so the null case is skipped and not
        // reported.
        if (const AnimKit::MorphSetup* setup = actor->GetMorphSetup(lod)) {
          for (uint32_t t = 0; t < setup->GetNumMorphTargets(); ++t) {
            const auto* target = static_cast<const AnimKit::PMorphTargetStandard*>(setup->GetMorphTarget(t));
            std::printf("  morph target '%s' lod %u deforms %u transformations %u\n", target->GetName(), lod,
                        target->GetNumDeformDatas(), target->GetNumTransformations());
          }
        }
      }
      for (uint32_t g = 0; g < actor->GetNumNodeGroups(); ++g) {
        const AnimKit::NodeGroup* group = actor->GetNodeGroup(g);
        std::printf("  group '%s' nodes %u%s\n", group->GetName(), group->GetNumNodes(),
                    group->GetIsEnabledOnDefault() ? "" : " disabled");
      }
      delete actor;
    }
  } else if (type == AnimKit::Importer::FILETYPE_SKELETALMOTION ||
             type == AnimKit::Importer::FILETYPE_WAVELETSKELETALMOTION) {
    AnimKit::SkeletalMotion* m = importer->LoadSkeletalMotionFromFile(path);
    if (!m) {
      std::fprintf(stderr, "akitmake: %s is not a motion file the importer loads\n", path);
      rc = 1;
    } else {
      std::printf("motion %s fps %g length %g submotions %u tracks %u\n", m->GetTypeString(), m->GetFPS(),
                  m->GetMaxTime(), m->GetNumSubMotions(), m->GetEventTable().GetNumTracks());
      for (uint32_t i = 0; i < m->GetNumSubMotions(); ++i) {
        const AnimKit::SkeletalSubMotion* s = m->GetSubMotion(i);
        std::printf("  submotion %u '%s' position keys %u rotation keys %u\n", i, s->GetName(),
                    s->GetPositionTrack() ? s->GetPositionTrack()->GetNumKeys() : 0,
                    s->GetRotationTrack() ? s->GetRotationTrack()->GetNumKeys() : 0);
      }
      // Type 3 is the wavelet motion. It comes out of the same loader as a keyframed one, so the
      // extra line needs the cast after the test.
      if (m->GetType() == 3) {
        const auto* w = static_cast<const AnimKit::WaveletSkeletalMotion*>(m);
        std::printf("  wavelet type %u chunks %u samples per chunk %u\n", w->GetWaveletType(), w->GetNumChunks(),
                    w->GetSamplesPerChunk());
      }
      for (uint32_t t = 0; t < m->GetEventTable().GetNumTracks(); ++t) {
        const AnimKit::MotionEventTrack* track = m->GetEventTable().GetTrack(t);
        std::printf("  track '%s' events %u%s\n", track->GetName(), track->GetNumEvents(),
                    track->IsEnabled() ? "" : " disabled");
        for (uint32_t e = 0; e < track->GetNumEvents(); ++e) {
          const AnimKit::MotionEvent& ev = track->GetEvent(e);
          std::printf("    event %g %g '%s' '%s'\n", ev.GetStartTime(), ev.GetEndTime(), ev.GetEventTypeString(),
                      track->GetParameter(ev.GetParameterIndex()));
        }
      }
    }
  } else if (type == AnimKit::Importer::FILETYPE_PMORPHMOTION) {
    AnimKit::PMorphMotion* m = importer->LoadProgressiveMorphMotionFromFile(path);
    if (!m) {
      std::fprintf(stderr, "akitmake: %s is not a morph motion file the importer loads\n", path);
      rc = 1;
    } else {
      std::printf("morph motion fps %g length %g submotions %u tracks %u\n", m->GetFPS(), m->GetMaxTime(),
                  m->GetNumSubMotions(), m->GetEventTable().GetNumTracks());
      for (uint32_t i = 0; i < m->GetNumSubMotions(); ++i) {
        const AnimKit::PMorphSubMotion* sub = m->GetSubMotion(i);
        std::printf("  submotion %u '%s' keys %u phonemes %u\n", i, MCore::GetStringById(static_cast<int32_t>(sub->GetMorphTargetId())),
                    sub->GetNumKeys(), sub->GetPhonemeSet());
      }
    }
  } else if (type == AnimKit::Importer::FILETYPE_MOTIONSET) {
    AnimKit::MotionSet* set = importer->LoadMotionSetFromFile(path);
    if (!set) {
      std::fprintf(stderr, "akitmake: %s is not a motion set file the importer loads\n", path);
      rc = 1;
    } else {
      // A struct with a static function, because the printing has to call itself for the child
      // sets.
      struct Printer {
        static void Print(const AnimKit::MotionSet* s, int depth) {
          // The star takes the width from the argument: an empty text padded to depth * 2 gives
          // the indent, none for the outermost set and two blanks more for each level.
          std::printf("%*smotion set '%s' entries %u children %u\n", depth * 2, "", s->GetName(),
                      s->GetNumMotionEntries(), s->GetNumChildSets());
          for (uint32_t e = 0; e < s->GetNumMotionEntries(); ++e) {
            std::printf("%*s  entry '%s' file '%s'\n", depth * 2, "", s->GetMotionEntry(e)->GetIdString(),
                        s->GetMotionEntry(e)->GetFileName());
          }
          for (uint32_t c = 0; c < s->GetNumChildSets(); ++c) Print(s->GetChildSet(c), depth + 1);
        }
      };
      Printer::Print(set, 0);
    }
  } else if (type == AnimKit::Importer::FILETYPE_NODEMAP) {
    AnimKit::NodeMapSettings settings;
    // The map's names can be printed without the actor it refers to, so the actor file need not be
    // there.
    settings.loadSourceActor = false;
    AnimKit::NodeMap* map = importer->LoadNodeMapFromFile(path, &settings);
    if (!map) {
      std::fprintf(stderr, "akitmake: %s is not a node map file the importer loads\n", path);
      rc = 1;
    } else {
      std::printf("node map source '%s' entries %u\n", map->GetSourceActorFileName(), map->GetNumEntries());
      for (uint32_t i = 0; i < map->GetNumEntries(); ++i)
        std::printf("  '%s' -> '%s'\n", map->GetFirstName(i), map->GetSecondName(i));
      delete map;
    }
  } else if (type == AnimKit::Importer::FILETYPE_BLENDSETUP) {
    rc = AkitMakeBlendSetup::DumpBlendSetup(path);
  } else if (type == AnimKit::Importer::FILETYPE_UNKNOWN) {
    // An unknown file is an error with exit code 1, while a known kind without a branch here gets
    // a note and counts as success.
    std::fprintf(stderr, "akitmake: %s is not a kit file\n", path);
    rc = 1;
  } else {
    std::printf("(this kind's loader is not part of the importer yet)\n");
  }
  AnimKit::ShutdownAnimKit();
  // log is a local object and was added by address, so it is removed before this function returns.
  MCore::GetLogManager()->RemoveCallback(&log);
  MCore::Shutdown();
  return rc;
}

}  // namespace

// Exit codes: 0 for success, 2 for a wrong command line, 1 when the description or a file fails.
// Options may stand before, between or after the two file names, and a repeated option takes the
// last value.
int main(int argc, char** argv) {
  // Dumping wants exactly these two arguments and does not combine with the writing options, whose
  // loop has no case for it.
  if (argc == 3 && std::string(argv[1]) == "--dump") return Dump(argv[2]);
  Options o;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--big-endian") {
      o.bigEndian = true;
    } else if ((a == "--submotion-version" || a == "--event-version" || a == "--info-version") && i + 1 < argc) {
      // Text that is not a number gives 0, which none of the lists of versions and chunks accepts,
      // so it ends in the error below.
      const long v = std::strtol(argv[++i], nullptr, 10);
      const bool ok = a == "--submotion-version" ? (v == 200 || v == 1 || v == 2) : (v >= 1 && v <= 3);
      if (!ok) {
        std::fprintf(stderr, "akitmake: %s %s is not a version it writes\n", a.c_str(), argv[i]);
        return 2;
      }
      (a == "--submotion-version" ? o.subMotionVersion : a == "--event-version" ? o.eventVersion : o.infoVersion) =
          static_cast<uint32_t>(v);
    } else if ((a == "--morph-chunk" || a == "--morph-submotion-chunk") && i + 1 < argc) {
      const long v = std::strtol(argv[++i], nullptr, 10);
      const bool ok = a == "--morph-chunk" ? (v == 9 || v == 12) : (v == 100 || v == 102);
      if (!ok) {
        std::fprintf(stderr, "akitmake: %s %s is not a chunk it writes\n", a.c_str(), argv[i]);
        return 2;
      }
      (a == "--morph-chunk" ? o.morphChunk : o.morphSubMotionChunk) = static_cast<uint32_t>(v);
    } else if ((a == "--node-version" || a == "--material-version") && i + 1 < argc) {
      const long v = std::strtol(argv[++i], nullptr, 10);
      const bool nodeOk = v == 1 || v == 2 || v == 3 || v == 11;
      const bool materialOk = v >= 1 && v <= 3;
      if (a == "--node-version" ? !nodeOk : !materialOk) {
        std::fprintf(stderr, "akitmake: %s %s is not a version it writes\n", a.c_str(), argv[i]);
        return 2;
      }
      (a == "--node-version" ? o.nodeVersion : o.materialVersion) = static_cast<uint32_t>(v);
    } else {
      // What matches no option is taken as a file name. A misspelt option next to two files
      // therefore makes three and leads to the usage text.
      files.push_back(a);
    }
  }
  if (files.size() != 2) {
    std::fprintf(stderr,
                 "usage: akitmake [--big-endian] [--node-version 1|2|3|11] [--material-version 1|2|3] "
                 "[--submotion-version 200|1|2] [--event-version 1|2|3] [--info-version 1|2|3] [--morph-chunk 9|12] "
                 "[--morph-submotion-chunk 100|102] <input.akit> <output> | "
                 "akitmake --dump <file>\n");
    return 2;
  }
  // The file is built completely in memory. Opening the output empties an existing file, so a
  // description with an error leaves the old output as it was.
  std::vector<uint8_t> data;
  if (!WriteFileOfKind(files[0], o, data)) return 1;
  std::ofstream out(files[1], std::ios::binary);
  if (!out || !out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
    std::fprintf(stderr, "akitmake: cannot write %s\n", files[1].c_str());
    return 1;
  }
  return 0;
}

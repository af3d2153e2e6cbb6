#include "KzfDescription.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "movieplayer/format/KzfFormat.h"

namespace kzfmake {
namespace {

using Bytes = std::vector<KIV::uint8>;

struct Failure {
  std::string message;
};

[[noreturn]] void Fail(const std::string& message) { throw Failure{message}; }

void U8(Bytes& b, unsigned v) { b.push_back(static_cast<KIV::uint8>(v)); }
void U16(Bytes& b, unsigned v) {
  U8(b, v & 0xFF);
  U8(b, (v >> 8) & 0xFF);
}
void U32(Bytes& b, KIV::uint32 v) {
  U16(b, v & 0xFFFF);
  U16(b, v >> 16);
}
void F32(Bytes& b, float f) {
  KIV::uint32 bits;
  std::memcpy(&bits, &f, 4);
  U32(b, bits);
}
void F64(Bytes& b, double d) {
  KIV::uint64 bits;
  std::memcpy(&bits, &d, 8);
  U32(b, static_cast<KIV::uint32>(bits));
  U32(b, static_cast<KIV::uint32>(bits >> 32));
}
void Counted(Bytes& b, const std::string& s) {
  if (s.size() + 1 > 0xFFFF) Fail("string too long");
  U16(b, static_cast<unsigned>(s.size() + 1));
  b.insert(b.end(), s.begin(), s.end());
  U8(b, 0);
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void Tag(Bytes& b, unsigned code, const Bytes& body) {
  U16(b, code);
  U32(b, static_cast<KIV::uint32>(body.size()));
  Append(b, body);
}

// One line's tokens: words, quoted strings (kept without their quotes) and ";".
class Tokens {
 public:
  explicit Tokens(std::vector<std::string> t) : m_t(std::move(t)) {}
  bool More() const { return m_i < m_t.size(); }
  const std::string& Peek() const {
    static const std::string empty;
    return More() ? m_t[m_i] : empty;
  }
  std::string Next(const char* what) {
    if (!More()) Fail(std::string("missing ") + what);
    return m_t[m_i++];
  }
  bool Take(const char* word) {
    if (More() && m_t[m_i] == word) {
      ++m_i;
      return true;
    }
    return false;
  }
  long Int(const char* what) {
    const std::string s = Next(what);
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (end == s.c_str() || *end != 0) Fail(std::string("bad ") + what + " '" + s + "'");
    return v;
  }
  double Real(const char* what) {
    const std::string s = Next(what);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != 0) Fail(std::string("bad ") + what + " '" + s + "'");
    return v;
  }
  // RRGGBBAA, written red, green, blue, alpha.
  void Color(Bytes& b) {
    const std::string s = Next("colour");
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (s.size() != 8 || *end != 0) Fail("bad colour '" + s + "' (RRGGBBAA)");
    U8(b, (v >> 24) & 0xFF);
    U8(b, (v >> 16) & 0xFF);
    U8(b, (v >> 8) & 0xFF);
    U8(b, v & 0xFF);
  }
  void Rect(Bytes& b) {
    for (int i = 0; i < 4; ++i) U32(b, static_cast<KIV::uint32>(static_cast<KIV::int32>(Int("rectangle"))));
  }

 private:
  std::vector<std::string> m_t;
  std::size_t m_i = 0;
};

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == ';') {
      out.emplace_back(";");
      ++i;
    } else if (c == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) Fail("unterminated string");
      out.push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != ';' && line[j] != '#') ++j;
      out.push_back(line.substr(i, j - i));
      i = j;
    }
  }
  return out;
}

// Matrix and colour-transform options shared by the statements that place things.
struct Placement {
  bool scale = false, skew = false, translate = false, cx = false;
  float sx = 1, sy = 1, r0 = 0, r1 = 0, tx = 0, ty = 0;
  KIV::int16 cxv[8] = {256, 256, 256, 256, 0, 0, 0, 0};

  bool TakeOption(Tokens& t) {
    if (t.Take("scale")) {
      scale = true;
      sx = static_cast<float>(t.Real("scale x"));
      sy = static_cast<float>(t.Real("scale y"));
    } else if (t.Take("skew")) {
      skew = true;
      r0 = static_cast<float>(t.Real("skew 0"));
      r1 = static_cast<float>(t.Real("skew 1"));
    } else if (t.Take("at")) {
      translate = true;
      tx = static_cast<float>(t.Real("x"));
      ty = static_cast<float>(t.Real("y"));
    } else if (t.Take("cx")) {
      cx = true;
      for (KIV::int16& v : cxv) v = static_cast<KIV::int16>(t.Int("colour transform"));
    } else {
      return false;
    }
    return true;
  }
  bool HasMatrix() const { return scale || skew || translate; }
  void Matrix(Bytes& b) const {
    U8(b, (scale ? Kzf::kMatrixScale : 0) | (skew ? Kzf::kMatrixSkew : 0) | (translate ? Kzf::kMatrixTranslate : 0));
    if (scale) {
      F32(b, sx);
      F32(b, sy);
    }
    if (skew) {
      F32(b, r0);
      F32(b, r1);
    }
    if (translate) {
      F32(b, tx);
      F32(b, ty);
    }
  }
  void Cx(Bytes& b) const {
    for (KIV::int16 v : cxv) U16(b, static_cast<KIV::uint16>(v));
  }
};

// "a ; b ; c" up to the end of the line, then the zero that ends the list.
void Actions(Tokens& t, Bytes& b) {
  while (t.More()) {
    if (t.Take(";")) continue;
    const std::string a = t.Next("action");
    if (a == "stop") {
      U8(b, Kzf::kActionStop);
    } else if (a == "play") {
      U8(b, Kzf::kActionPlay);
    } else if (a == "next") {
      U8(b, Kzf::kActionNextFrame);
    } else if (a == "prev") {
      U8(b, Kzf::kActionPrevFrame);
    } else if (a == "stopsounds") {
      U8(b, Kzf::kActionStopSounds);
    } else if (a == "pop") {
      U8(b, Kzf::kActionPop);
    } else if (a == "getvar") {
      U8(b, Kzf::kActionGetVariable);
    } else if (a == "getmember") {
      U8(b, Kzf::kActionGetMember);
    } else if (a == "callmethod") {
      U8(b, Kzf::kActionCallMethod);
    } else if (a == "goto") {
      U8(b, Kzf::kActionGoToFrame);
      U16(b, 2);
      U16(b, static_cast<unsigned>(t.Int("frame")));
    } else if (a == "gotolabel") {
      Bytes data;
      Counted(data, t.Next("label"));
      U8(b, Kzf::kActionGoToLabel);
      U16(b, static_cast<unsigned>(data.size()));
      Append(b, data);
    } else if (a == "geturl") {
      Bytes data;
      Counted(data, t.Next("url"));
      Counted(data, t.Next("target"));
      U8(b, Kzf::kActionGetURL);
      U16(b, static_cast<unsigned>(data.size()));
      Append(b, data);
    } else if (a == "push") {
      U8(b, Kzf::kActionPush);
      const std::string type = t.Next("push type");
      if (type == "string") {
        U8(b, 0);
        Counted(b, t.Next("string"));
      } else if (type == "float") {
        U8(b, 1);
        F32(b, static_cast<float>(t.Real("float")));
      } else if (type == "null") {
        U8(b, 2);
      } else if (type == "undefined") {
        U8(b, 3);
      } else if (type == "register") {
        U8(b, 4);
        U8(b, static_cast<unsigned>(t.Int("register")));
      } else if (type == "bool") {
        U8(b, 5);
        U8(b, static_cast<unsigned>(t.Int("boolean")));
      } else if (type == "double") {
        U8(b, 6);
        F64(b, t.Real("double"));
      } else if (type == "int") {
        U8(b, 7);
        U32(b, static_cast<KIV::uint32>(t.Int("integer")));
      } else if (type == "const8") {
        U8(b, 8);
        U8(b, static_cast<unsigned>(t.Int("constant")));
      } else if (type == "const16") {
        U8(b, 9);
        U16(b, static_cast<unsigned>(t.Int("constant")));
      } else {
        Fail("unknown push type '" + type + "'");
      }
    } else if (a == "code") {
      // A raw action: its code, then bytes as they are.
      U8(b, static_cast<unsigned>(t.Int("code")));
      while (t.More() && t.Peek() != ";") U8(b, static_cast<unsigned>(t.Int("byte")));
    } else {
      Fail("unknown action '" + a + "'");
    }
  }
  U8(b, Kzf::kActionEnd);
}

void SoundInfo(Tokens& t, Bytes& b) {
  unsigned flags = 0;
  KIV::uint32 in = 0, out = 0;
  unsigned loops = 0;
  std::vector<KIV::uint32> envelope;
  while (t.More()) {
    if (t.Take("in")) {
      flags |= 1;
      in = static_cast<KIV::uint32>(t.Int("in point"));
    } else if (t.Take("out")) {
      flags |= 2;
      out = static_cast<KIV::uint32>(t.Int("out point"));
    } else if (t.Take("loops")) {
      flags |= 4;
      loops = static_cast<unsigned>(t.Int("loops"));
    } else if (t.Take("envelope")) {
      flags |= 8;
      envelope.push_back(static_cast<KIV::uint32>(t.Int("position")));
      envelope.push_back(static_cast<KIV::uint32>(t.Int("left")));
      envelope.push_back(static_cast<KIV::uint32>(t.Int("right")));
    } else if (t.Take("nomultiple")) {
      flags |= 0x10;
    } else if (t.Take("stop")) {
      flags |= 0x20;
    } else {
      Fail("unknown sound option '" + t.Peek() + "'");
    }
  }
  U8(b, flags);
  if (flags & 1) U32(b, in);
  if (flags & 2) U32(b, out);
  if (flags & 4) U16(b, loops);
  if (flags & 8) {
    U8(b, static_cast<unsigned>(envelope.size() / 3));
    for (std::size_t i = 0; i < envelope.size(); i += 3) {
      U32(b, envelope[i]);
      U16(b, envelope[i + 1]);
      U16(b, envelope[i + 2]);
    }
  }
}

unsigned ButtonStates(const std::string& list) {
  unsigned flags = 0;
  std::stringstream s(list);
  std::string item;
  while (std::getline(s, item, ',')) {
    if (item == "up") flags |= 1;
    else if (item == "over") flags |= 2;
    else if (item == "down") flags |= 4;
    else if (item == "hit") flags |= 8;
    else Fail("unknown button state '" + item + "'");
  }
  if (flags == 0) Fail("a button record needs a state");
  return flags;
}

// The two condition bytes of a conditional action.
void Conditions(const std::string& list, unsigned* first, unsigned* second) {
  static const struct {
    const char* name;
    unsigned byte, bit;
  } kNames[] = {{"idle-overdown", 0, 7}, {"outdown-idle", 0, 6}, {"outdown-overdown", 0, 5},
                {"overdown-outdown", 0, 4}, {"overdown-overup", 0, 3}, {"overup-overdown", 0, 2},
                {"overup-idle", 0, 1}, {"idle-overup", 0, 0}, {"overdown-idle", 1, 0}};
  std::stringstream s(list);
  std::string item;
  while (std::getline(s, item, ',')) {
    bool found = false;
    for (const auto& n : kNames) {
      if (item == n.name) {
        (n.byte == 0 ? *first : *second) |= 1u << n.bit;
        found = true;
      }
    }
    if (!found) Fail("unknown button condition '" + item + "'");
  }
}

struct Timeline {
  Bytes tags;
  unsigned shows = 0;
  unsigned spriteId = 0;
};

class Compiler {
 public:
  void Run(const std::string& text) {
    std::stringstream in(text);
    std::string line;
    m_timelines.emplace_back();
    while (std::getline(in, line)) {
      ++m_line;
      Tokens t(Split(line));
      if (!t.More()) continue;
      const std::string word = t.Next("statement");
      if (m_block.empty()) {
        Statement(word, t);
      } else {
        BlockLine(word, t);
      }
      if (t.More()) Fail("unexpected '" + t.Peek() + "'");
    }
    if (!m_block.empty()) Fail("missing 'end' of " + m_block);
    if (m_timelines.size() != 1) Fail("missing 'endsprite'");
    if (!m_haveHeader) Fail("missing 'movie' header");
  }

  void Output(Bytes* out) const {
    const Timeline& main = m_timelines.front();
    Bytes& b = *out;
    b.clear();
    b.push_back('F');
    b.push_back('Q');
    U8(b, Kzf::kVersion);
    U8(b, 0);
    for (int i = 0; i < 5; ++i) U8(b, 0);
    Append(b, m_rect);
    F32(b, m_fps);
    U16(b, main.shows);
    for (unsigned w : m_words) U16(b, w);
    U16(b, m_chars != 0 ? m_chars : m_maxId);
    for (int i = 0; i < 8; ++i) U8(b, 0);
    Append(b, main.tags);
    Tag(b, Kzf::kEnd, {});
  }

  int Line() const { return m_line; }

 private:
  Timeline& Current() { return m_timelines.back(); }
  void Emit(unsigned code, const Bytes& body) { Tag(Current().tags, code, body); }
  unsigned Id(Tokens& t) {
    const long id = t.Int("character id");
    if (id <= 0 || id > 0xFFFF) Fail("bad character id");
    if (static_cast<unsigned>(id) > m_maxId) m_maxId = static_cast<unsigned>(id);
    return static_cast<unsigned>(id);
  }

  void Statement(const std::string& word, Tokens& t) {
    if (word == "movie") {
      m_rect.clear();
      t.Rect(m_rect);
      if (!t.Take("fps")) Fail("expected fps");
      m_fps = static_cast<float>(t.Real("frame rate"));
      while (t.More()) {
        if (t.Take("chars")) {
          m_chars = static_cast<unsigned>(t.Int("character count"));
        } else if (t.Take("words")) {
          for (unsigned& w : m_words) w = static_cast<unsigned>(t.Int("header word"));
        } else {
          Fail("unknown movie option '" + t.Peek() + "'");
        }
      }
      m_haveHeader = true;
      return;
    }
    if (!m_haveHeader) Fail("the description starts with 'movie'");
    Bytes b;
    if (word == "show") {
      U32(b, t.More() ? static_cast<KIV::uint32>(t.Int("frame number")) : Current().shows);
      ++Current().shows;
      Emit(Kzf::kShowFrame, b);
    } else if (word == "background") {
      t.Color(b);
      Emit(Kzf::kSetBackgroundColor, b);
    } else if (word == "label") {
      Counted(b, t.Next("label"));
      Emit(Kzf::kFrameLabel, b);
    } else if (word == "do") {
      Actions(t, b);
      Emit(Kzf::kDoAction, b);
    } else if (word == "bitmap") {
      U16(b, Id(t));
      Counted(b, t.Next("texture name"));
      U16(b, static_cast<unsigned>(t.Int("width")));
      U16(b, static_cast<unsigned>(t.Int("height")));
      Emit(Kzf::kBitmap, b);
    } else if (word == "sound") {
      U16(b, Id(t));
      U16(b, 0);
      const std::string name = t.Next("sound name");
      b.insert(b.end(), name.begin(), name.end());
      U8(b, 0);
      Emit(Kzf::kDefineSound, b);
    } else if (word == "startsound") {
      U16(b, Id(t));
      SoundInfo(t, b);
      Emit(Kzf::kStartSound, b);
    } else if (word == "streamhead") {
      U8(b, 0);
      unsigned fields[8];
      for (unsigned& f : fields) f = static_cast<unsigned>(t.Int("stream field"));
      for (unsigned f : fields) U8(b, f);
      if (fields[3] == 2) U16(b, t.Take("latency") ? static_cast<unsigned>(t.Int("latency")) : 0);
      Emit(Kzf::kSoundStreamHead, b);
    } else if (word == "buttonsound") {
      U16(b, Id(t));
      for (int i = 0; i < 4; ++i) {
        const unsigned sound = static_cast<unsigned>(t.Int("sound id"));
        U16(b, sound);
        if (sound != 0) U8(b, 0);
      }
      Emit(Kzf::kDefineButtonSound, b);
    } else if (word == "edittext") {
      EditText(t, b);
      Emit(Kzf::kDefineEditText, b);
    } else if (word == "place" || word == "move") {
      const bool move = word == "move";
      const unsigned depth = static_cast<unsigned>(t.Int("depth"));
      unsigned character = 0;
      bool hasCharacter = false;
      if (!move) {
        character = Id(t);
        hasCharacter = true;
      }
      Placement p;
      std::string name;
      bool hasName = false, hasRatio = false, hasClip = false;
      unsigned ratio = 0, clip = 0;
      while (t.More()) {
        if (p.TakeOption(t)) continue;
        if (t.Take("char")) {
          character = Id(t);
          hasCharacter = true;
        } else if (t.Take("name")) {
          name = t.Next("name");
          hasName = true;
        } else if (t.Take("ratio")) {
          ratio = static_cast<unsigned>(t.Int("ratio"));
          hasRatio = true;
        } else if (t.Take("clip")) {
          clip = static_cast<unsigned>(t.Int("clip depth"));
          hasClip = true;
        } else {
          Fail("unknown place option '" + t.Peek() + "'");
        }
      }
      U8(b, (move ? 1 : 0) | (hasCharacter ? 2 : 0) | (p.HasMatrix() ? 4 : 0) | (p.cx ? 8 : 0) | (hasRatio ? 0x10 : 0) |
                (hasName ? 0x20 : 0) | (hasClip ? 0x40 : 0));
      U16(b, depth);
      if (hasCharacter) U16(b, character);
      if (p.HasMatrix()) p.Matrix(b);
      if (p.cx) p.Cx(b);
      if (hasRatio) U16(b, ratio);
      if (hasName) Counted(b, name);
      if (hasClip) U16(b, clip);
      Emit(Kzf::kPlaceObject2, b);
    } else if (word == "place1") {
      U16(b, Id(t));
      U16(b, static_cast<unsigned>(t.Int("depth")));
      Placement p;
      while (t.More()) {
        if (!p.TakeOption(t)) Fail("unknown place1 option '" + t.Peek() + "'");
      }
      p.Matrix(b);
      if (p.cx) p.Cx(b);
      Emit(Kzf::kPlaceObject, b);
    } else if (word == "remove") {
      U16(b, static_cast<unsigned>(t.Int("depth")));
      Emit(Kzf::kRemoveObject2, b);
    } else if (word == "remove1") {
      U16(b, Id(t));
      U16(b, static_cast<unsigned>(t.Int("depth")));
      Emit(Kzf::kRemoveObject, b);
    } else if (word == "export") {
      Bytes entries;
      unsigned count = 0;
      while (t.More()) {
        U16(entries, Id(t));
        Counted(entries, t.Next("export name"));
        ++count;
      }
      U16(b, count);
      Append(b, entries);
      Emit(Kzf::kExportAssets, b);
    } else if (word == "import" || word == "import2") {
      Counted(b, t.Next("url"));
      Bytes entries;
      unsigned count = 0;
      while (t.More()) {
        U16(entries, Id(t));
        Counted(entries, t.Next("import name"));
        ++count;
      }
      U16(b, count);
      Append(b, entries);
      Emit(word == "import" ? Kzf::kImportAssets : Kzf::kImportAssets2, b);
    } else if (word == "raw") {
      const unsigned code = static_cast<unsigned>(t.Int("tag code"));
      while (t.More()) U8(b, static_cast<unsigned>(t.Int("byte")));
      Emit(code, b);
    } else if (word == "sprite") {
      const unsigned id = Id(t);
      m_timelines.emplace_back();
      Current().spriteId = id;
    } else if (word == "endsprite") {
      if (m_timelines.size() < 2) Fail("'endsprite' without 'sprite'");
      Timeline sprite = std::move(m_timelines.back());
      m_timelines.pop_back();
      U16(b, sprite.spriteId);
      U16(b, sprite.shows);
      Append(b, sprite.tags);
      Tag(b, Kzf::kEnd, {});
      Emit(Kzf::kDefineSprite, b);
    } else if (word == "shape" || word == "text" || word == "button") {
      m_block = word;
      m_blockBody.clear();
      m_records.clear();
      m_recordCount = 0;
      m_fills.clear();
      m_lines.clear();
      m_fillCount = m_lineCount = 0;
      m_newStyles = false;
      m_blockId = Id(t);
      if (word == "shape") {
        m_blockBody.clear();
        t.Rect(m_blockBody);
        m_blockCode = Kzf::kDefineShape;
        if (t.Take("tag")) m_blockCode = static_cast<unsigned>(t.Int("shape tag"));
        if (m_blockCode != Kzf::kDefineShape && m_blockCode != Kzf::kDefineShape2 && m_blockCode != Kzf::kDefineShape3 &&
            m_blockCode != Kzf::kDefineShape4) {
          Fail("not a shape tag");
        }
        if (m_blockCode == Kzf::kDefineShape4) {
          const Bytes bounds = m_blockBody;
          Append(m_blockBody, bounds);
        }
      } else if (word == "text") {
        t.Rect(m_blockBody);
        Placement p;
        m_blockCode = Kzf::kDefineText;
        while (t.More()) {
          if (p.TakeOption(t)) continue;
          if (t.Take("tag")) {
            m_blockCode = static_cast<unsigned>(t.Int("text tag"));
          } else {
            Fail("unknown text option '" + t.Peek() + "'");
          }
        }
        p.Matrix(m_blockBody);
        U8(m_blockBody, 0);
        U8(m_blockBody, 0);
      } else {
        m_blockCode = Kzf::kDefineButton2;
        m_menu = false;
        while (t.More()) {
          if (t.Take("menu")) {
            m_menu = true;
          } else if (t.Take("tag")) {
            m_blockCode = static_cast<unsigned>(t.Int("button tag"));
          } else {
            Fail("unknown button option '" + t.Peek() + "'");
          }
        }
        m_buttonActions.clear();
      }
    } else {
      Fail("unknown statement '" + word + "'");
    }
  }

  void EditText(Tokens& t, Bytes& b) {
    U16(b, Id(t));
    t.Rect(b);
    unsigned flags = 0;
    std::string font, var, key;
    unsigned height = 0, maxlen = 0, align = 0;
    KIV::int16 margins[2] = {0, 0}, indent = 0, leading = 0;
    Bytes colour;
    static const struct {
      const char* name;
      unsigned bit;
    } kFlags[] = {{"wordwrap", 14}, {"multiline", 13}, {"password", 12}, {"readonly", 11}, {"autosize", 6},
                  {"noselect", 4}, {"border", 3}, {"outlines", 0}};
    while (t.More()) {
      bool flag = false;
      for (const auto& f : kFlags) {
        if (t.Take(f.name)) {
          flags |= 1u << f.bit;
          flag = true;
        }
      }
      if (flag) continue;
      if (t.Take("font")) {
        flags |= 1u << 8;
        font = t.Next("font");
        height = static_cast<unsigned>(t.Int("font height"));
      } else if (t.Take("colour")) {
        flags |= 1u << 10;
        t.Color(colour);
      } else if (t.Take("maxlen")) {
        flags |= 1u << 9;
        maxlen = static_cast<unsigned>(t.Int("maximum length"));
      } else if (t.Take("align")) {
        flags |= 1u << 5;
        const std::string a = t.Next("alignment");
        if (a == "left") align = 0;
        else if (a == "right") align = 1;
        else if (a == "centre") align = 2;
        else if (a == "justify") align = 3;
        else Fail("unknown alignment '" + a + "'");
      } else if (t.Take("margins")) {
        flags |= 1u << 5;
        margins[0] = static_cast<KIV::int16>(t.Int("left margin"));
        margins[1] = static_cast<KIV::int16>(t.Int("right margin"));
      } else if (t.Take("indent")) {
        flags |= 1u << 5;
        indent = static_cast<KIV::int16>(t.Int("indent"));
      } else if (t.Take("leading")) {
        flags |= 1u << 5;
        leading = static_cast<KIV::int16>(t.Int("leading"));
      } else if (t.Take("var")) {
        var = t.Next("variable");
      } else if (t.Take("text")) {
        flags |= 1u << 15;
        key = t.Next("text identifier");
      } else {
        Fail("unknown edittext option '" + t.Peek() + "'");
      }
    }
    U16(b, flags);
    if (flags & (1u << 8)) {
      Counted(b, font);
      U16(b, height);
    }
    if (flags & (1u << 10)) Append(b, colour);
    if (flags & (1u << 9)) U16(b, maxlen);
    if (flags & (1u << 5)) {
      U8(b, align);
      U16(b, static_cast<KIV::uint16>(margins[0]));
      U16(b, static_cast<KIV::uint16>(margins[1]));
      U16(b, static_cast<KIV::uint16>(indent));
      U16(b, static_cast<KIV::uint16>(leading));
    }
    Counted(b, var);
    if (flags & (1u << 15)) Counted(b, key);
  }

  void FillStyle(Tokens& t, Bytes& b) {
    const std::string kind = t.Next("fill kind");
    Placement p;
    if (kind == "solid") {
      U8(b, 0x00);
      t.Color(b);
    } else if (kind == "linear" || kind == "radial") {
      U8(b, kind == "linear" ? 0x10 : 0x12);
      Bytes stops;
      unsigned count = 0;
      while (t.More()) {
        if (p.TakeOption(t)) continue;
        if (!t.Take("stop")) Fail("expected 'stop RATIO COLOUR'");
        U8(stops, static_cast<unsigned>(t.Int("ratio")));
        t.Color(stops);
        ++count;
      }
      p.Matrix(b);
      U8(b, count);
      Append(b, stops);
    } else if (kind == "bitmap") {
      unsigned type = 0x40;
      const unsigned id = static_cast<unsigned>(t.Int("bitmap id"));
      while (t.More()) {
        if (p.TakeOption(t)) continue;
        if (t.Take("clipped")) type |= 1;
        else if (t.Take("nosmooth")) type |= 2;
        else Fail("unknown bitmap fill option '" + t.Peek() + "'");
      }
      U8(b, type);
      U16(b, id);
      p.Matrix(b);
    } else if (kind == "type") {
      U8(b, static_cast<unsigned>(t.Int("fill type")));
    } else {
      Fail("unknown fill kind '" + kind + "'");
    }
  }

  void LineStyle(Tokens& t, Bytes& b, bool wide) {
    const unsigned width = static_cast<unsigned>(t.Int("line width"));
    U16(b, width);
    if (wide) b.insert(b.end(), 20, 0);
    t.Color(b);
  }

  void BlockLine(const std::string& word, Tokens& t) {
    if (m_block == "shape") {
      ShapeLine(word, t);
    } else if (m_block == "text") {
      TextLine(word, t);
    } else {
      ButtonLine(word, t);
    }
  }

  void ShapeLine(const std::string& word, Tokens& t) {
    const bool shape4 = m_blockCode == Kzf::kDefineShape4;
    if (word == "fill") {
      FillStyle(t, m_newStyles ? m_newFills : m_fills);
      ++(m_newStyles ? m_newFillCount : m_fillCount);
    } else if (word == "line") {
      // Lines of new styles are always the 6-byte form.
      LineStyle(t, m_newStyles ? m_newLines : m_lines, shape4 && !m_newStyles);
      ++(m_newStyles ? m_newLineCount : m_lineCount);
    } else if (word == "style") {
      unsigned flags = 0;
      Bytes parts;
      float x = 0, y = 0;
      long f0 = -1, f1 = -1, line = -1;
      bool newStyles = false;
      while (t.More()) {
        if (t.Take("move")) {
          flags |= 0x04;
          x = static_cast<float>(t.Real("x"));
          y = static_cast<float>(t.Real("y"));
        } else if (t.Take("fill0")) {
          flags |= 0x08;
          f0 = t.Int("fill style 0");
        } else if (t.Take("fill1")) {
          flags |= 0x10;
          f1 = t.Int("fill style 1");
        } else if (t.Take("line")) {
          flags |= 0x20;
          line = t.Int("line style");
        } else if (t.Take("newstyles")) {
          flags |= 0x40;
          newStyles = true;
        } else {
          Fail("unknown style option '" + t.Peek() + "'");
        }
      }
      if (flags == 0) Fail("a style record needs a part");
      FlushStyleRecord();
      U8(m_records, flags);
      if (flags & 0x04) {
        F32(m_records, x);
        F32(m_records, y);
      }
      if (flags & 0x08) U16(m_records, static_cast<unsigned>(f0));
      if (flags & 0x10) U16(m_records, static_cast<unsigned>(f1));
      if (flags & 0x20) U16(m_records, static_cast<unsigned>(line));
      ++m_recordCount;
      if (newStyles) {
        m_newStyles = true;
        m_newFills.clear();
        m_newLines.clear();
        m_newFillCount = m_newLineCount = 0;
      }
    } else if (word == "edge") {
      FlushStyleRecord();
      U8(m_records, 0xC0);
      F32(m_records, static_cast<float>(t.Real("dx")));
      F32(m_records, static_cast<float>(t.Real("dy")));
      ++m_recordCount;
    } else if (word == "curve") {
      FlushStyleRecord();
      U8(m_records, 0x80);
      for (int i = 0; i < 4; ++i) F32(m_records, static_cast<float>(t.Real("curve coordinate")));
      ++m_recordCount;
    } else if (word == "end") {
      FlushStyleRecord();
      Bytes b;
      U16(b, m_blockId);
      Append(b, m_blockBody);
      U16(b, m_fillCount);
      Append(b, m_fills);
      U16(b, m_lineCount);
      Append(b, m_lines);
      U16(b, m_recordCount + 1);
      Append(b, m_records);
      U8(b, 0);
      Emit(m_blockCode, b);
      m_block.clear();
    } else {
      Fail("unknown shape line '" + word + "'");
    }
  }

  // The new styles of the last style record follow its parts.
  void FlushStyleRecord() {
    if (!m_newStyles) return;
    U16(m_records, m_newFillCount);
    Append(m_records, m_newFills);
    U16(m_records, m_newLineCount);
    Append(m_records, m_newLines);
    m_newStyles = false;
  }

  void TextLine(const std::string& word, Tokens& t) {
    if (word == "record") {
      unsigned flags = 0;
      std::string font, key;
      unsigned height = 0;
      long x = 0, y = 0;
      Bytes colour;
      bool haveKey = false;
      while (t.More()) {
        if (t.Take("font")) {
          flags |= 8;
          font = t.Next("font");
          if (!t.Take("height")) Fail("expected 'height' after the font");
          height = static_cast<unsigned>(t.Int("height"));
        } else if (t.Take("colour")) {
          flags |= 4;
          t.Color(colour);
        } else if (t.Take("x")) {
          flags |= 1;
          x = t.Int("x offset");
        } else if (t.Take("y")) {
          flags |= 2;
          y = t.Int("y offset");
        } else if (t.Take("text")) {
          key = t.Next("text identifier");
          haveKey = true;
        } else {
          Fail("unknown text record option '" + t.Peek() + "'");
        }
      }
      if (!haveKey) Fail("a text record needs 'text KEY'");
      U8(m_records, flags);
      if (flags & 8) Counted(m_records, font);
      if (flags & 4) Append(m_records, colour);
      if (flags & 1) U16(m_records, static_cast<KIV::uint16>(x));
      if (flags & 2) U16(m_records, static_cast<KIV::uint16>(y));
      if (flags & 8) U16(m_records, height);
      U8(m_records, 0);
      Counted(m_records, key);
      ++m_recordCount;
    } else if (word == "end") {
      Bytes b;
      U16(b, m_blockId);
      Append(b, m_blockBody);
      U16(b, m_recordCount + 1);
      Append(b, m_records);
      U8(b, 0);
      Emit(m_blockCode, b);
      m_block.clear();
    } else {
      Fail("unknown text line '" + word + "'");
    }
  }

  void ButtonLine(const std::string& word, Tokens& t) {
    const bool two = m_blockCode == Kzf::kDefineButton2;
    if (word == "record") {
      const unsigned states = ButtonStates(t.Next("button states"));
      const unsigned character = Id(t);
      const unsigned depth = static_cast<unsigned>(t.Int("depth"));
      Placement p;
      while (t.More()) {
        if (!p.TakeOption(t)) Fail("unknown button record option '" + t.Peek() + "'");
      }
      U8(m_records, states);
      U16(m_records, character);
      U16(m_records, depth);
      p.Matrix(m_records);
      if (two) p.Cx(m_records);
    } else if (word == "do" && !two) {
      Actions(t, m_buttonActions);
    } else if (word == "on" && two) {
      unsigned first = 0, second = 0;
      Conditions(t.Next("conditions"), &first, &second);
      if (t.Take("key")) second |= (static_cast<unsigned>(t.Int("key code")) & 0x7F) << 1;
      if (!t.Take("do")) Fail("expected 'do'");
      Bytes actions;
      Actions(t, actions);
      U16(m_buttonActions, static_cast<unsigned>(actions.size() + 4));
      U8(m_buttonActions, first);
      U8(m_buttonActions, second);
      Append(m_buttonActions, actions);
    } else if (word == "end") {
      Bytes b;
      U16(b, m_blockId);
      if (two) {
        U8(b, m_menu ? 1 : 0);
        // The offset counts from its own field to the first conditional action.
        U16(b, m_buttonActions.empty() ? 0 : static_cast<unsigned>(m_records.size() + 3));
        Append(b, m_records);
        U8(b, 0);
        Append(b, m_buttonActions);
      } else {
        Append(b, m_records);
        U8(b, 0);
        if (m_buttonActions.empty()) U8(m_buttonActions, 0);
        Append(b, m_buttonActions);
      }
      Emit(m_blockCode, b);
      m_block.clear();
    } else {
      Fail("unknown button line '" + word + "'");
    }
  }

  int m_line = 0;
  bool m_haveHeader = false;
  Bytes m_rect = Bytes(16, 0);
  float m_fps = 30.0f;
  unsigned m_words[6] = {};
  unsigned m_chars = 0;
  unsigned m_maxId = 0;
  std::vector<Timeline> m_timelines;

  std::string m_block;
  unsigned m_blockId = 0, m_blockCode = 0;
  Bytes m_blockBody, m_records, m_fills, m_lines, m_newFills, m_newLines, m_buttonActions;
  unsigned m_recordCount = 0, m_fillCount = 0, m_lineCount = 0, m_newFillCount = 0, m_newLineCount = 0;
  bool m_newStyles = false, m_menu = false;
};

}  // namespace

bool Compile(const std::string& text, std::vector<KIV::uint8>* out, std::string* error) {
  Compiler compiler;
  try {
    compiler.Run(text);
  } catch (const Failure& f) {
    if (error != nullptr) *error = "line " + std::to_string(compiler.Line()) + ": " + f.message;
    return false;
  }
  compiler.Output(out);
  return true;
}

}  // namespace kzfmake

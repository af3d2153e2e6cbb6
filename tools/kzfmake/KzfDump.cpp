/*
 * Prints a movie file in up to three passes over one in-memory copy of its bytes. The first pass
 * walks the raw tags and needs no player. The second opens the bytes in a player and steps the
 * timelines, because characters exist only once their defining tags have been parsed. The third
 * runs when frames were asked for and opens the bytes again in a new player, so it starts from the
 * first frame whatever the second pass stepped through. Both player passes depend on the mixer
 * file system being created; without it the output ends after the tags and the dump still
 * succeeds.
 */
#include "KzfDump.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/characters/ZL_ZBitmap.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/IZL_ZMovieHost.h"
#include "movieplayer/views/ZL_ZView.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/format/KzfFormat.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"

namespace kzfmake {
namespace {

// Recurses into sprites, since a sprite's body is itself a tag stream. Each level indents by two
// spaces: at depth 1 a tag line starts after 2 spaces and its sprite line after 4.
void DumpStream(const KIV::uint8* begin, const KIV::uint8* end, int depth, std::FILE* out) {
  const KIV::uint8* pos = begin;
  Kzf::TagView tag;
  while (Kzf::ReadTag(pos, end, &tag)) {
    const char* name = Kzf::TagName(tag.code);
    std::fprintf(out, "%*stag %u %s %u\n", depth * 2, "", tag.code, name != nullptr ? name : "(unknown)", tag.length);
    // The id and the frame count take four bytes, and the nested stream starts after them. A
    // shorter sprite tag gets its tag line only, which keeps the nested start from passing the
    // nested end.
    if (tag.code == Kzf::kDefineSprite && tag.length >= 4) {
      Kzf::Reader r(tag);
      const unsigned id = r.U16();
      const unsigned frames = r.U16();
      std::fprintf(out, "%*ssprite %u frames %u\n", depth * 2 + 2, "", id, frames);
      DumpStream(tag.body + 4, tag.body + tag.length, depth + 1, out);
    }
    // The End tag is printed before the walk stops. In a nested call this ends only the sprite's
    // stream, and the caller goes on with the tag after the sprite.
    if (tag.code == Kzf::kEnd) return;
  }
}

const char* KindName(CZL_ZCharacter::Kind kind) {
  switch (kind) {
    case CZL_ZCharacter::kSound:
    case CZL_ZCharacter::kInitialisedSound: return "sound";
    case CZL_ZCharacter::kText: return "text";
    case CZL_ZCharacter::kEditText: return "edittext";
    case CZL_ZCharacter::kBitmap: return "bitmap";
    case CZL_ZCharacter::kShape: return "shape";
    case CZL_ZCharacter::kButton: return "button";
    case CZL_ZCharacter::kSprite: return "sprite";
  }
  return "?";
}

// Plays the movie's main timeline and every sprite's timeline to their ends, so that the readers
// make every character, then lists them.
void DumpCharacters(const std::string& data, std::FILE* out) {
  CZL_ZPlayer player(nullptr);
  CZL_ZFlashFile file(&player, player.TakeFileNumber());
  if (!file.OpenFromMemory("dump.kzf", data.data(), data.size())) {
    std::fprintf(out, "characters: the movie does not open\n");
    return;
  }
  // The first update plays the first frame; the rest are stepped to the End tag.
  file.Update(0.0f);
  while (file.GetParser()->Parse(nullptr) != -1) {
  }
  CZL_ZCharacterMng* characters = file.GetCharacterManager();
  // Sprites may define characters inside their own timelines (and so on).
  for (bool more = true; more;) {
    more = false;
    // The count is read again on every step, so entries appended by a sprite are reached in the
    // same pass. Growth also requests another full pass, and the loop ends after a pass that
    // leaves the count unchanged.
    for (int id = 1; id <= characters->GetEntryCount(); ++id) {
      auto* sprite = dynamic_cast<CZL_ZSprite*>(characters->GetCharacter(static_cast<KIV::uint32>(id)));
      if (sprite == nullptr) continue;
      const int before = characters->GetEntryCount();
      // A temporary playback lets the sprite's timeline run without the sprite being placed on the
      // stage. The definition is set before the rewind and the first parse.
      SpritePlayback s;
      s.definition = sprite->GetSpriteDefinition();
      s.Rewind();
      // The work is done in the condition. With a frameCount of 3 there are at most three parses,
      // fewer if the parser returns -1 first.
      for (int i = 0; i < s.definition->frameCount && file.GetParser()->Parse(&s) != -1; ++i) {
      }
      if (characters->GetEntryCount() != before) more = true;
    }
  }
  for (int id = 1; id <= characters->GetEntryCount(); ++id) {
    CZL_ZCharacter* c = characters->GetCharacter(static_cast<KIV::uint32>(id));
    // Ids may have gaps; an id without a character prints nothing.
    if (c == nullptr) continue;
    std::fprintf(out, "character %d %s", id, KindName(c->GetKind()));
    if (auto* sprite = dynamic_cast<CZL_ZSprite*>(c)) {
      std::fprintf(out, " frames %u", sprite->GetSpriteDefinition()->frameCount);
    } else if (auto* bitmap = dynamic_cast<CZL_ZBitmap*>(c)) {
      std::fprintf(out, " %u x %u", bitmap->GetWidth(), bitmap->GetHeight());
    }
    std::fprintf(out, "\n");
  }
  const CZL_ZExportAssets& exports = characters->GetExports();
  for (int i = 0; i < exports.GetCount(); ++i) std::fprintf(out, "export %u %s\n", exports.GetId(i), exports.GetName(i));
}

// Prints the labels the movie tells its view (a view that only listens).
class PrintingView : public CZL_ZView {
 public:
  PrintingView(CZL_ZFlashFile* file, std::FILE* out) : CZL_ZView(file), m_out(out) {}
  void OnFrameLabel(const char* label) override { std::fprintf(m_out, "  label %s\n", label); }

 private:
  std::FILE* m_out;
};

// Prints what the movie tells its navigation, and every action it runs, as it happens.
class PrintingHost : public IZL_ZMovieHost {
 public:
  explicit PrintingHost(std::FILE* out) : m_out(out) {}
  void SetNavigationDisabled(bool disabled) override {
    std::fprintf(m_out, "  navigation %s\n", disabled ? "disabled" : "enabled");
  }
  void OnActionRun(const CZL_ZAction& action) override {
    std::fprintf(m_out, "  action %s", action.GetKindName());
    if (const auto* go = dynamic_cast<const CZL_ZActionGoToFrame*>(&action)) std::fprintf(m_out, " %u", go->GetFrame());
    if (const auto* go = dynamic_cast<const CZL_ZActionGoToLabel*>(&action)) std::fprintf(m_out, " \"%s\"", go->GetLabel());
    // The suffix marks an action that has a target; a null target leaves the line bare.
    std::fprintf(m_out, "%s\n", action.GetTarget() != nullptr ? " (sprite)" : "");
  }

 private:
  std::FILE* m_out;
};

// Goes depth first: an object's children are printed, one level further in, before its next
// sibling. A null first object prints nothing, which ends the recursion.
void DumpPlacements(CZL_ZPlacedObj* first, int level, std::FILE* out) {
  for (CZL_ZPlacedObj* o = first; o != nullptr; o = o->GetNextSibling()) {
    const KIV::GMatrix& m = o->GetLocalMatrix();
    std::fprintf(out, "%*splace %u char %d", 2 + level * 2, "", o->GetOwnDepth(), o->GetCharacterId());
    if (o->GetName()[0] != '\0') std::fprintf(out, " name \"%s\"", o->GetName());
    // Row 3 of the local matrix holds the translation, so a nested object's position is relative
    // to its parent.
    std::fprintf(out, " at %g %g", static_cast<double>(m.m[3][0]), static_cast<double>(m.m[3][1]));
    if (o->HasOwnColorTransform()) std::fprintf(out, " alpha %d", o->GetOwnColorTransform().multAlpha);
    if (o->GetPlayback() != nullptr) {
      const int frame = o->GetPlayback()->currentFrame;
      // The before-first-frame marker is printed as -1, whatever value the constant has.
      std::fprintf(out, " frame %d%s", frame == SpritePlayback::kBeforeFirstFrame ? -1 : frame,
                   o->GetPlayback()->stopped != 0 ? " stopped" : "");
    }
    std::fprintf(out, "%s\n", o->IsOwnEnabled() ? "" : " disabled");
    DumpPlacements(o->GetFirstChild(), level + 1, out);
  }
}

// Plays frames one update at a time (each update one frame) and prints them.
void DumpFrames(const std::string& data, int frames, std::FILE* out) {
  CZL_ZPlayer player(nullptr);
  CZL_ZFlashFile file(&player, player.TakeFileNumber());
  PrintingHost host(out);
  // The host is attached before the movie opens and the view before the first update, so the first
  // frame's labels and actions are printed too.
  file.SetHost(&host);
  // Returns without a message because DumpCharacters has already reported the failure for the same
  // bytes.
  if (!file.OpenFromMemory("dump.kzf", data.data(), data.size())) return;
  file.SetView(new PrintingView(&file, out));
  // The updates below pass zero elapsed time, so stepping relies on this setting and not on the
  // movie's frame rate.
  file.SetAlwaysStep(true);
  for (int i = 0; i < frames; ++i) {
    std::fprintf(out, "update %d\n", i + 1);
    const bool on = file.Update(0.0f);
    const int frame = file.GetParser()->GetCurrentFrame();
    std::fprintf(out, "  frame %d%s\n", frame == CZL_ZBinParser::kBeforeFirstFrame ? -1 : frame,
                 file.GetParser()->IsStopped() ? " stopped" : "");
    DumpPlacements(file.GetDisplayList()->GetFirstRoot(), 0, out);
    // Tested after printing, so the update that reaches the end still shows its frame and
    // placements.
    if (!on) {
      std::fprintf(out, "  end of the movie\n");
      return;
    }
  }
}

}  // namespace

bool Dump(const char* path, std::FILE* out, int frames) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kzfmake: cannot read %s\n", path);
    return false;
  }
  std::stringstream s;
  s << in.rdbuf();
  // Must outlive everything below, since bytes points into it. The size is passed along explicitly
  // because movie data can contain zero bytes.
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
  // A failed check is only reported: the dump carries on and can still return true.
  std::fprintf(out, "structure %s\n", Kzf::CheckMovie(bytes, data.size()) ? "ok" : "damaged");
  DumpStream(bytes + Kzf::kHeaderSize, bytes + data.size(), 0, out);
  if (CMixerFileSystem::Create() != nullptr) {
    SetDefaultFileDevice(kFileDeviceFolders);
    DumpCharacters(data, out);
    if (frames > 0) DumpFrames(data, frames, out);
  }
  return true;
}

}  // namespace kzfmake

/*
 * Holds a movie in one buffer and plays or seeks its timelines by walking the tags in place. Open
 * and OpenFromMemory both end in Attach, which installs the readers, checks the data and rewinds
 * to before the first frame. Parse offers the tags of one frame to the readers in slot order,
 * while GoToFrame passes over frames with a restricted set of them. Both set m_pCurrentTimeline
 * while they run, so that readers calling back reach the timeline being walked, and restore it at
 * the end because such walks can nest. Positions point into the buffer and become invalid with
 * Release.
 */
#include "movieplayer/parser/ZL_ZBinParser.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "genericlib/files/EnFile.h"
#include "kiv/core/Allocator.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/IZL_ZMovieHost.h"
#include "movieplayer/views/ZL_ZView.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/parser/ZL_ZBinReaders.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"

namespace {
constexpr std::size_t kBufferAlignment = 32;

// An empty input still gets one byte, so the callers can treat null as a failed allocation.
KIV::uint8* AllocateBuffer(std::size_t size) {
  return static_cast<KIV::uint8*>(KIV::IAllocator::Instance()->AllocateAligned(
      size > 0 ? size : 1, kBufferAlignment, __FILE__, __LINE__, __func__, KIV::kAllocAligned));
}

void FreeBuffer(KIV::uint8* buffer) {
  if (buffer != nullptr) KIV::IAllocator::Instance()->FreeAligned(buffer, __FILE__, __LINE__, __func__, KIV::kAllocAligned);
}
}  // namespace

bool CZL_ZBinParser::Open(const char* name) {
  // The previous movie is gone from here on, even when the new one fails to open.
  Release();
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return false;
  if (name == nullptr || !file->Open(name, "rb")) {
    file->Release();
    return false;
  }
  const int size = file->GetSize();
  // A negative size leaves the buffer null, which becomes a failure once the file has been
  // released.
  KIV::uint8* buffer = size >= 0 ? AllocateBuffer(static_cast<std::size_t>(size)) : nullptr;
  const int read = buffer != nullptr && size > 0 ? file->Read(buffer, 1, size) : 0;
  file->Release();
  if (buffer == nullptr) return false;
  if (read != size) {
    ZPlayerLog().Error("%s: read %d of its %d bytes", name, read, size);
    FreeBuffer(buffer);
    return false;
  }
  // Attach has taken the buffer even when it returns false, so it must not be freed here; the next
  // Release does that. Until then m_pPosition is null, and a main timeline step returns -1.
  if (!Attach(buffer, static_cast<std::size_t>(size))) {
    ZPlayerLog().Error("%s: not a movie file, or damaged", name);
    return false;
  }
  return true;
}

bool CZL_ZBinParser::OpenFromMemory(const void* data, std::size_t size) {
  Release();
  KIV::uint8* buffer = AllocateBuffer(size);
  if (buffer == nullptr) return false;
  if (size > 0) std::memcpy(buffer, data, size);
  return Attach(buffer, size);
}

bool CZL_ZBinParser::Attach(KIV::uint8* buffer, std::size_t size) {
  // Ownership is taken before any check, so a failure below needs no cleanup of its own. The
  // header must be read before its values go to the file and its character manager.
  m_pBuffer = buffer;
  m_uSize = size;
  CreateReaders();
  if (!Kzf::ReadHeader(buffer, size, &m_header) || !Kzf::CheckMovie(buffer, size)) return false;
  m_pFile->SetHeaderValues(m_header);
  if (CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager()) {
    characters->SetNFlashDefinedChars(m_header.characterCount);
  }
  Close();
  return true;
}

void CZL_ZBinParser::CreateReaders() {
  SetReader(kBitmapReader, new CZL_ZBinBitmap(this, m_pFile));
  SetReader(kControlReader, new CZL_ZBinControl(this, m_pFile));
  SetReader(kFontReader, new CZL_ZBinFont(this, m_pFile));
  SetReader(kGradientReader, new CZL_ZBinGradient(this, m_pFile));
  SetReader(kMovieReader, new CZL_ZBinMovie(this, m_pFile));
  SetReader(kShapeMorphReader, new CZL_ZBinShapeMorph(this, m_pFile));
  SetReader(kSpriteReader, new CZL_ZBinSprite(this, m_pFile));
  // The display list, action, button, shape, sound and text readers join their slots with the
  // characters they make (CZL_ZFlashFile::InstallReaders).
  m_pFile->InstallReaders(this);
}

void CZL_ZBinParser::SetReader(Reader slot, CZL_ZBinBaseParserObj* reader) {
  delete m_pReaders[slot];
  m_pReaders[slot] = reader;
}

// Clearing each pointer after its delete lets this run repeatedly: before every open and again
// from the destructor.
void CZL_ZBinParser::Release() {
  for (CZL_ZBinBaseParserObj*& reader : m_pReaders) {
    delete reader;
    reader = nullptr;
  }
  FreeBuffer(m_pBuffer);
  m_pBuffer = nullptr;
  m_uSize = 0;
  m_pPosition = nullptr;
  m_pCurrentTimeline = nullptr;
  m_uCurrentFrame = kBeforeFirstFrame;
  m_bStopped = 0;
}

// Resets the parser's own state only. The display list keeps its contents, unlike in a backward
// GoToFrame of the main timeline, which clears it.
void CZL_ZBinParser::Close() {
  m_pPosition = GetFirstTag();
  m_uCurrentFrame = kBeforeFirstFrame;
  m_bStopped = 0;
  m_pCurrentTimeline = nullptr;
}

// The first reader to claim a tag ends the search, so slot order decides between readers. Empty
// slots are skipped, and Parse passes over a tag that nobody claims.
bool CZL_ZBinParser::Dispatch(const Kzf::TagView& tag) {
  for (CZL_ZBinBaseParserObj* reader : m_pReaders) {
    if (reader != nullptr && reader->ParseTag(tag)) return true;
  }
  return false;
}

namespace {
// The final comparison is true only when both strings ended together: "abc" against "ABCD" leaves
// a terminator against 'D' and fails. The unsigned char casts keep bytes above 0x7F within the
// range toupper accepts.
bool LabelEquals(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}
// A text shorter than the prefix fails at its own terminator, so nothing beyond it is read.
bool LabelStartsWith(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*prefix))) return false;
  }
  return true;
}
}  // namespace

// The target is the timeline now being walked. Outside a step or seek of a sprite that is the main
// timeline.
void CZL_ZBinParser::SetCurrentTimelineFrame(KIV::uint16 frame) {
  if (m_pCurrentTimeline != nullptr) {
    m_pCurrentTimeline->currentFrame = frame;
  } else {
    m_uCurrentFrame = frame;
  }
}

int CZL_ZBinParser::GetTimelineFrame(SpritePlayback* timeline) const {
  return timeline != nullptr ? timeline->currentFrame : m_uCurrentFrame;
}

// A sprite instance can sit in the display list of another movie than the one holding its tags;
// labels and placed objects then concern that movie. Without such an owner the parser's own file
// is used.
CZL_ZFlashFile* CZL_ZBinParser::ShowingFile() const {
  if (m_pCurrentTimeline != nullptr && m_pCurrentTimeline->owner != nullptr &&
      m_pCurrentTimeline->owner->GetDisplayList() != nullptr &&
      m_pCurrentTimeline->owner->GetDisplayList()->GetFlashFile() != nullptr) {
    return m_pCurrentTimeline->owner->GetDisplayList()->GetFlashFile();
  }
  return m_pFile;
}

int CZL_ZBinParser::Parse(SpritePlayback* timeline) {
  if (m_pBuffer == nullptr) return -1;
  SpritePlayback* previous = m_pCurrentTimeline;
  // Saved because a reader called below may step another timeline before this step is finished.
  const KIV::uint8** previousNext = m_ppStepNext;
  m_pCurrentTimeline = timeline;
  // A reference, so the loop's progress is stored directly in the sprite instance or in the
  // parser.
  const KIV::uint8*& position = timeline != nullptr ? timeline->position : m_pPosition;
  // A sprite's stream ends inside its definition; the structure check made sure of its End tag.
  const KIV::uint8* end = timeline != nullptr && timeline->definition != nullptr ? timeline->definition->tagsEnd : GetBufferEnd();
  // A stopped timeline reads no tags and just reports its frame. The flag is sampled once, so a
  // stop made by a tag of this frame takes effect from the next step.
  const bool stopped = timeline != nullptr ? timeline->stopped != 0 : m_bStopped != 0;
  int result = 0;
  if (!stopped) {
    Kzf::TagView tag;
    const KIV::uint8* next = position;
    bool ended = position == nullptr;
    // Lets JumpToExit redirect the loop. It is null during a sprite's step, so a label there
    // cannot move the main timeline.
    m_ppStepNext = timeline == nullptr ? &next : nullptr;
    while (!ended) {
      const KIV::uint8* at = next;
      if (!Kzf::ReadTag(next, end, &tag)) {
        // A position outside the stream (no tag could be read) ends the timeline.
        ended = true;
        break;
      }
      if (tag.code == Kzf::kEnd) {
        // The stored position still rests on the End tag, so later steps return -1 again.
        next = at;
        ended = true;
        break;
      }
      Dispatch(tag);
      // Stored after the dispatch, because a label may have changed next in the meantime.
      position = next;
      if (tag.code == Kzf::kShowFrame) break;
    }
    m_ppStepNext = previousNext;
    if (ended) {
      m_pCurrentTimeline = previous;
      return -1;
    }
    // The main timeline's last frame announces itself before the End is reached.
    Kzf::TagView following;
    // Reads through a copy, so looking ahead consumes nothing. Only an End directly after the
    // ShowFrame counts as the last frame.
    const KIV::uint8* peek = position;
    if (timeline == nullptr && Kzf::ReadTag(peek, end, &following) && following.code == Kzf::kEnd) {
      OnFrameLabel("FRM_LAST_FRAME");
    }
  }
  const KIV::uint16 frame = timeline != nullptr ? timeline->currentFrame : m_uCurrentFrame;
  // The marker 0xFFFF becomes -1, and other frame numbers are returned as they are.
  result = frame == kBeforeFirstFrame ? -1 : frame;
  m_pCurrentTimeline = previous;
  return result;
}

// Used while seeking. The control reader also handles labels and background colours, so it is
// asked only for exports and imports; frames passed over must not trigger the rest.
bool CZL_ZBinParser::DispatchSeek(const Kzf::TagView& tag) {
  for (Reader slot : {kDisplayListReader, kBitmapReader, kButtonReader}) {
    if (m_pReaders[slot] != nullptr && m_pReaders[slot]->ParseTag(tag)) return true;
  }
  switch (tag.code) {
    case Kzf::kExportAssets:
    case Kzf::kImportAssets:
    case Kzf::kImportAssets2:
      return m_pReaders[kControlReader] != nullptr && m_pReaders[kControlReader]->ParseTag(tag);
    case Kzf::kDoAction:
    case Kzf::kSetBackgroundColor:
    case Kzf::kFrameLabel:
      return false;
    default:
      break;
  }
  for (Reader slot : {kShapeReader, kSpriteReader, kTextReader, kSoundReader}) {
    if (m_pReaders[slot] != nullptr && m_pReaders[slot]->ParseTag(tag)) return true;
  }
  return false;
}

// Stops one frame short of the target. Seeking from frame 2 to 5 reads tags until a ShowFrame sets
// the current frame to 4, and the next step then plays 5. The stopped flag is cleared even when
// the target is not found.
void CZL_ZBinParser::GoToFrame(int frame, SpritePlayback* timeline) {
  if (m_pBuffer == nullptr) return;
  SpritePlayback* previous = m_pCurrentTimeline;
  m_pCurrentTimeline = timeline;
  const int current = GetTimelineFrame(timeline);
  bool rewound = false;
  if (timeline != nullptr) {
    // A sprite also rewinds when asked for its current frame; the main timeline rewinds only for
    // an earlier one.
    if (current == kBeforeFirstFrame || frame <= current) {
      // Children placed before the first frame stay (marked kept); the others go.
      if (timeline->owner != nullptr) timeline->owner->RemoveChildrenPlacedAfter(0);
      timeline->position = timeline->definition != nullptr ? timeline->definition->tags : nullptr;
      timeline->currentFrame = kBeforeFirstFrame;
      timeline->timer = -0.01f;
      rewound = true;
    }
    timeline->stopped = 0;
  } else {
    if (current == kBeforeFirstFrame || frame < current) {
      if (m_pFile->GetDisplayList() != nullptr) m_pFile->GetDisplayList()->Clear();
      m_pPosition = GetFirstTag();
      m_uCurrentFrame = kBeforeFirstFrame;
      rewound = true;
    }
    m_bStopped = 0;
  }
  const KIV::uint8*& position = timeline != nullptr ? timeline->position : m_pPosition;
  const int now = GetTimelineFrame(timeline);
  // Nothing has to be skipped for frame 0, for the current frame, or for the one that follows
  // without a rewind: at frame 3, the next step plays 4 anyway.
  if (frame != 0 && frame != now && (frame != now + 1 || rewound) && position != nullptr) {
    const KIV::uint8* end = timeline != nullptr && timeline->definition != nullptr ? timeline->definition->tagsEnd : GetBufferEnd();
    const KIV::uint8* before = position;
    const KIV::uint16 frameBefore = static_cast<KIV::uint16>(now);
    // Keeps the outer value, so a nested seek does not end the seeking state of the one around it.
    const KIV::uint8 seeking = m_bSeeking;
    m_bSeeking = 1;
    bool reached = false;
    Kzf::TagView tag;
    const KIV::uint8* next = position;
    while (Kzf::ReadTag(next, end, &tag) && tag.code != Kzf::kEnd) {
      DispatchSeek(tag);
      position = next;
      // The frame number is set while the ShowFrame is dispatched, so this test has to follow
      // DispatchSeek.
      if (tag.code == Kzf::kShowFrame && GetTimelineFrame(timeline) + 1 == frame) {
        reached = true;
        break;
      }
    }
    m_bSeeking = seeking;
    if (!reached) {
      // Past the last frame: the next step plays what was next before the seek.
      position = before;
      // The number goes back together with the position. Definitions and placements read on the
      // way are not undone.
      SetCurrentTimelineFrame(frameBefore);
    }
  }
  CZL_ZFlashFile* showing = ShowingFile();
  // Left to the outermost seek: a nested one still finds m_bSeeking set here.
  if (showing != nullptr && showing->GetDisplayList() != nullptr && m_bSeeking == 0) {
    showing->GetDisplayList()->InitPlacedObjects();
  }
  m_pCurrentTimeline = previous;
}

// Walks the tags without dispatching them, so the lookup changes no timeline. The result can be
// passed to GoToFrame.
int CZL_ZBinParser::FindFrameLabel(const char* name, SpritePlayback* timeline) const {
  if (name == nullptr || m_pBuffer == nullptr) return -1;
  const KIV::uint8* pos = GetFirstTag();
  const KIV::uint8* end = GetBufferEnd();
  if (timeline != nullptr) {
    if (timeline->definition == nullptr) return -1;
    pos = timeline->definition->tags;
    end = timeline->definition->tagsEnd;
  }
  KIV::uint32 last = 0;
  Kzf::TagView tag;
  while (pos != nullptr && Kzf::ReadTag(pos, end, &tag) && tag.code != Kzf::kEnd) {
    Kzf::Reader r(tag);
    if (tag.code == Kzf::kShowFrame) {
      const KIV::uint32 number = r.U32();
      if (r.Ok()) last = number;
    } else if (tag.code == Kzf::kFrameLabel) {
      const char* label = r.CountedString();
      if (label != nullptr && LabelEquals(label, name)) {
        // A label belongs to the ShowFrame that follows it, hence the last number plus one: after
        // ShowFrame 7 it is 8, and before the first ShowFrame it is 1. Large numbers are capped to
        // fit an int.
        return last >= 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(last + 1);
      }
    }
  }
  return -1;
}

void CZL_ZBinParser::JumpToExit() {
  // position = start + size - L - 22, L the body length of the tag after the label: the exit part
  // is that tag, a ShowFrame and the End. A target that is not a tag of the main timeline (a damaged
  // length) leaves the position where it is.
  const KIV::uint8* after = *m_ppStepNext;
  const KIV::uint8* end = GetBufferEnd();
  if (after == nullptr || end - after < static_cast<std::ptrdiff_t>(Kzf::kTagHeaderSize)) {
    ZPlayerLog().Error("%s: FRM_EXIT_end without a tag after it", m_pFile->GetName());
    return;
  }
  // The body length sits in bytes 2 to 5 of the tag header, lowest byte first.
  const KIV::uint32 length = static_cast<KIV::uint32>(after[2]) | (static_cast<KIV::uint32>(after[3]) << 8) |
                             (static_cast<KIV::uint32>(after[4]) << 16) | (static_cast<KIV::uint32>(after[5]) << 24);
  // Added in 64 bits, since a damaged length near 0xFFFFFFFF would wrap in 32 and look small. A
  // length of 10 puts the target 32 bytes before the end of the buffer.
  const std::uint64_t back = static_cast<std::uint64_t>(length) + 22;
  const KIV::uint8* target = nullptr;
  if (back <= static_cast<std::uint64_t>(end - GetFirstTag())) {
    const KIV::uint8* candidate = end - back;
    Kzf::TagView tag;
    // Walks from the first tag to prove that the candidate is a tag boundary; a place inside a
    // body would be misread as a header.
    for (const KIV::uint8* p = GetFirstTag(); p <= candidate;) {
      if (p == candidate) {
        target = candidate;
        break;
      }
      if (!Kzf::ReadTag(p, end, &tag) || tag.code == Kzf::kEnd) break;
    }
  }
  if (target == nullptr) {
    ZPlayerLog().Error("%s: FRM_EXIT_end points outside the main timeline's tags (length %u): no jump",
                       m_pFile->GetName(), length);
    return;
  }
  *m_ppStepNext = target;
}

// Navigation labels act first, whoever else wants the label. File, host, view and navigation
// manager may each be absent.
void CZL_ZBinParser::OnFrameLabel(const char* name) {
  if (name == nullptr) return;
  CZL_ZFlashFile* file = ShowingFile();
  IZL_ZMovieHost* host = file != nullptr ? file->GetHost() : nullptr;
  CZL_ZView* view = file != nullptr ? file->GetView() : nullptr;
  CZL_ZNavigationMng* navigation = file != nullptr ? file->GetNavigationManager() : nullptr;
  const auto setDisabled = [&](bool disabled) {
    if (navigation != nullptr) navigation->SetNavigationDisabled(disabled);
    if (host != nullptr) host->SetNavigationDisabled(disabled);
  };
  if (LabelEquals(name, "FRM_NAV_DIS")) setDisabled(true);
  if (LabelStartsWith(name, "FRM_NAV_EN")) {
    // Skips the ten characters of "FRM_NAV_EN". "FRM_NAV_EN12" enables navigation only when the
    // view's number is 12, and then queues a stop as well; with no suffix or no view it enables at
    // once.
    const char* number = name + 10;
    if (*number == '\0' || view == nullptr) {
      setDisabled(false);
    } else {
      long value = -1;
      if (*number >= '0' && *number <= '9') {
        value = 0;
        // Stopping at a million keeps the value below ten million, so long digit runs cannot
        // overflow.
        for (const char* p = number; *p >= '0' && *p <= '9' && value < 1000000; ++p) value = value * 10 + (*p - '0');
      }
      if (value >= 0 && value == view->GetNavigationNumber()) {
        setDisabled(false);
        if (CZL_ZAction* stop = NewStopAction(file, nullptr)) file->QueueAction(stop);
      }
    }
  }
  // Outside a running step of the main timeline there is no read position to move, so the label
  // then causes no jump.
  if (LabelEquals(name, "FRM_EXIT_end") && m_pCurrentTimeline == nullptr && m_ppStepNext != nullptr) JumpToExit();
  // A sprite's label goes to the program objects of its instance and its ancestors first.
  CZL_ZPlacedObj* instance = m_pCurrentTimeline != nullptr ? m_pCurrentTimeline->owner : nullptr;
  // An instance that accepts the label keeps it from the view.
  if (instance != nullptr && instance->OfferFrameLabel(name)) return;
  if (view != nullptr) view->OnFrameLabel(name);
}


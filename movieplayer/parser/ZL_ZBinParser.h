#pragma once
// CZL_ZBinParser: a movie file held whole in one buffer, its header, and the walk of its timelines
// (the main one and those of sprite instances), which hands each tag to the readers of its family.
// Tags are read in place; sprite definitions point into the buffer, which lives as long as the movie.
#include <cstddef>

#include "kiv/core/Types.h"
#include "movieplayer/format/KzfFormat.h"

class CZL_ZFlashFile;
class CZL_ZBinParser;
struct SpritePlayback;

// The base of the tag readers: ParseTag claims (true) the tags of its family and reads them.
class CZL_ZBinBaseParserObj {
 public:
  CZL_ZBinBaseParserObj(CZL_ZBinParser* parser, CZL_ZFlashFile* file) : m_pParser(parser), m_pFile(file) {}
  virtual ~CZL_ZBinBaseParserObj() = default;
  CZL_ZBinBaseParserObj(const CZL_ZBinBaseParserObj&) = delete;
  CZL_ZBinBaseParserObj& operator=(const CZL_ZBinBaseParserObj&) = delete;

  virtual bool ParseTag(const Kzf::TagView& tag) = 0;

 protected:
  CZL_ZBinParser* m_pParser;
  CZL_ZFlashFile* m_pFile;
};

class CZL_ZBinParser {
 public:
  // The readers, in the order tags are offered to them.
  enum Reader {
    kDisplayListReader,
    kActionReader,
    kBitmapReader,
    kButtonReader,
    kControlReader,
    kFontReader,
    kGradientReader,
    kMovieReader,
    kShapeMorphReader,
    kShapeReader,
    kSoundReader,
    kSpriteReader,
    kTextReader,
    kReaderCount
  };
  static constexpr KIV::uint16 kBeforeFirstFrame = 0xFFFF;

  explicit CZL_ZBinParser(CZL_ZFlashFile* file) : m_pFile(file) {}
  ~CZL_ZBinParser() { Release(); }
  CZL_ZBinParser(const CZL_ZBinParser&) = delete;
  CZL_ZBinParser& operator=(const CZL_ZBinParser&) = delete;

  // Reads the file through the game's file system and checks its header and tag structure (every
  // tag inside the file, every stream ended by End); false for a missing, short or damaged file.
  bool Open(const char* name);
  // The same over bytes in memory (copied).
  bool OpenFromMemory(const void* data, std::size_t size);
  // Frees the readers and the buffer and forgets all positions.
  void Release();

  // One frame step of the main timeline (null) or of a sprite instance's: the tags up to and
  // including the next ShowFrame go to the readers. The timeline's frame, or -1 at its End tag or
  // before its first frame.
  int Parse(SpritePlayback* timeline);
  // Seeks the timeline so that its next frame step plays the frame whose ShowFrame carries frame
  // (rewinding first when that frame lies behind). Definitions and placements of the frames passed
  // over are read, their actions, labels and background colours are not. A frame past the end
  // leaves the timeline where it was.
  void GoToFrame(int frame, SpritePlayback* timeline);
  // The frame of the label (any case) in the timeline, or -1.
  int FindFrameLabel(const char* name, SpritePlayback* timeline) const;
  // A label met by a frame step: navigation labels, the jump to the exit part, then the view.
  void OnFrameLabel(const char* name);
  // ShowFrame: the current timeline's frame.
  void SetCurrentTimelineFrame(KIV::uint16 frame);
  int GetTimelineFrame(SpritePlayback* timeline) const;
  bool IsSeeking() const { return m_bSeeking != 0; }
  // The main timeline before its first frame (read position at the first tag, not stopped).
  void Close();

  // Installs a reader in its slot (owned); the slot's previous reader is destroyed.
  void SetReader(Reader slot, CZL_ZBinBaseParserObj* reader);
  CZL_ZBinBaseParserObj* GetReader(Reader slot) const { return m_pReaders[slot]; }

  const Kzf::Header& GetHeader() const { return m_header; }
  KIV::uint16 GetCurrentFrame() const { return m_uCurrentFrame; }
  bool IsStopped() const { return m_bStopped != 0; }
  void SetStopped(bool stopped) { m_bStopped = stopped ? 1 : 0; }
  SpritePlayback* GetCurrentTimeline() const { return m_pCurrentTimeline; }
  const KIV::uint8* GetBuffer() const { return m_pBuffer; }
  std::size_t GetBufferSize() const { return m_uSize; }
  const KIV::uint8* GetFirstTag() const { return m_pBuffer != nullptr ? m_pBuffer + Kzf::kHeaderSize : nullptr; }
  const KIV::uint8* GetBufferEnd() const { return m_pBuffer + m_uSize; }
  CZL_ZFlashFile* GetFlashFile() const { return m_pFile; }

 private:
  bool Attach(KIV::uint8* buffer, std::size_t size);
  void CreateReaders();
  bool Dispatch(const Kzf::TagView& tag);
  bool DispatchSeek(const Kzf::TagView& tag);
  // The movie whose display list shows the timeline being stepped.
  CZL_ZFlashFile* ShowingFile() const;
  // The jump of "FRM_EXIT_end" to the exit part at the end of the file.
  void JumpToExit();

  CZL_ZFlashFile* m_pFile;
  KIV::uint16 m_uCurrentFrame = kBeforeFirstFrame;
  KIV::uint8 m_bStopped = 0;
  SpritePlayback* m_pCurrentTimeline = nullptr;
  KIV::uint8* m_pBuffer = nullptr;
  std::size_t m_uSize = 0;
  CZL_ZBinBaseParserObj* m_pReaders[kReaderCount] = {};
  const KIV::uint8* m_pPosition = nullptr;
  Kzf::Header m_header;
  // During a frame step of the main timeline: where its next tag is read (a label may move it).
  const KIV::uint8** m_ppStepNext = nullptr;
  KIV::uint8 m_bSeeking = 0;
};

#pragma once
// Replay::ReplayController: records one set of replay elements frame by frame while a race runs and
// plays the recording back forward, backward, at fractional frames and from any frame. It keeps the
// frame counters of the recording and, when the settings ask for it, a stream file to which every
// streamed element's samples are written, so that the buffers may overwrite their oldest states.
//
// One call of RecordFrame, PlayFrame or StepBack is one frame; the controller never advances by itself.
// Owner's order while racing: constructor, AddElement for each element, SetKeyFrameInterval, Restart
// (which opens the stream file for writing), one RecordFrame per game frame, EndRecording. For
// playback from the stream file: BeginStreamPlayback, then Seek, PlayFrame, StepBack.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace Replay {

class Recordable;
class ReplayElement;
class ReplayStreamFile;

class ReplayController {
 public:
  // The stream file is made (not opened) when streamFileName is not empty; counts of 0 make none, with
  // an error, and the controller is then not ready.
  ReplayController(KIV::uint32 maxReplayElements, KIV::uint32 frameRate, KIV::uint32 maxSlotCount,
                   KIV::uint32 elementMaxLength, const char* versionString, const char* gameName,
                   const char* magicString, const char* streamFileName, KIV::uint32 streamFileSize, bool logEnabled);
  ReplayController(const ReplayController&) = delete;
  ReplayController& operator=(const ReplayController&) = delete;

  // Deletes the elements and the stream file.
  virtual ~ReplayController();
  // Plays the current frame and moves to the next; true while playback can go on.
  virtual bool PlayFrame();
  // Plays the current frame backwards and moves to the one before; true while stepping back can go on.
  virtual bool StepBack();
  virtual void Seek(KIV::uint32 frame);
  // Recording resumes at the frame; what was recorded from it on is dropped.
  virtual void SetRecordFrame(KIV::uint32 frame);
  virtual void RecordFrame();
  // The next RecordFrame only: the other controller recorded the live state as it stands in its last
  // RecordFrame, so an element that records (a constant rate or a highlight element) may copy its
  // sample from the other's element that stored one with a recordable of its class. Null offers
  // nothing.
  void OfferSamples(const ReplayController* other) { m_pOffer = other; }

  // Takes ownership of the element (engine allocator).
  void AddElement(ReplayElement* element, bool isHighlightElement);
  void PlayAt(KIV::uint32 frame, float fraction);
  void StepBackAt(KIV::uint32 frame, float fraction);
  void Restart();
  void RestartAt(KIV::uint32 frame);
  // -2 when not ready, else 0.
  int EndRecording();
  int BeginStreamPlayback(KIV::uint32 frame);
  // Lends the other controller's buffers to this one's elements (same indexes); other is restarted
  // and no longer ready. This controller is ready afterwards.
  void TakeOverRecordings(ReplayController* other);
  KIV::uint32 ExtractHighlight(KIV::uint32 frame);
  bool RemoveHighlight(KIV::uint32 frame);
  void ClearElements(bool onlyStreamed);

  bool IsReady() const;
  bool IsAnyBufferFull() const;
  bool HasStreamFile() const { return m_pStreamFile != nullptr; }
  KIV::uint32 GetCurrentFrame() const { return m_uCurrentFrame; }
  KIV::uint32 GetFirstFrame() const { return m_uFirstFrame; }
  KIV::uint32 GetLastFrame() const { return m_uLastFrame; }
  KIV::uint32 GetKeyFrameInterval() const { return m_uKeyFrameInterval; }
  KIV::uint32 GetFrameRate() const { return m_uFrameRate; }
  KIV::uint32 GetMaxSlotCount() const { return m_uMaxSlotCount; }
  KIV::uint32 GetElementMaxLength() const { return m_uElementMaxLength; }
  void SetKeyFrameInterval(KIV::uint32 interval) { m_uKeyFrameInterval = interval; }
  const KIV::CGrowableArray<ReplayElement*>& GetElements() const { return m_Elements; }
  ReplayStreamFile* GetStreamFile() const { return m_pStreamFile; }

 private:
  ReplayElement* GetHighlightElement() const;
  // This controller's recordables that stored a sample in its last RecordFrame (of the first 64
  // elements, so at most kMaxOfferedSamples) into `found`; their count. The highlight's recordable
  // refuses those of another class itself (SaveStateFrom).
  int FindStoredSamples(const Recordable** found) const;

  KIV::CGrowableArray<ReplayElement*> m_Elements;  // owned
  KIV::uint32 m_uHighlightElementIndex = 0;
  KIV::uint32 m_uCurrentFrame = 1;
  KIV::uint32 m_uFrameRate = 0;
  KIV::uint32 m_uElementMaxLength = 0;
  KIV::uint32 m_uMaxSlotCount = 0;
  KIV::uint32 m_uMaxReplayElements = 0;
  KIV::uint32 m_uFirstFrame = 1;
  KIV::uint32 m_uLastFrame = 0;
  KIV::uint32 m_uKeyFrameInterval = 0;
  bool m_bReady = true;
  // The elements (the first 64) that stored a sample their recordable took in the last RecordFrame.
  KIV::uint64 m_uStoredLast = 0;
  const ReplayController* m_pOffer = nullptr;  // not owned, for the next RecordFrame
  static constexpr int kMaxOfferedSamples = 64;  // one per element m_uStoredLast can mark
  const Recordable* m_OfferedSamples[kMaxOfferedSamples] = {};  // not owned, for one RecordFrame
  KIV::uint64 m_SettingsIds[3] = {};  // GameName, VersionString, MagicString
  ReplayStreamFile* m_pStreamFile = nullptr;  // owned
  bool m_bStreamFileRefused = false;          // the settings asked for a file that cannot be made
  KIV::CGrowableArray<KIV::uint32> m_SavedStreamOffsets;
  KIV::CGrowableArray<KIV::uint32> m_SavedTotalFirst;
  KIV::CGrowableArray<KIV::uint32> m_SavedTotalLast;
};

}  // namespace Replay

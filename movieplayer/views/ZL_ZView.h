#pragma once
// CZL_ZView: the program side of one open movie. It hears the movie's frame labels and per-frame
// updates, binds the movie's named clips to program objects (its six layout clips among them),
// starts the enter and exit animations and decides when the movie may close. The screens of the
// widgets derive from it (through CZL_ZPluginView).
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/Types.h"

class CZL_ZFlashFile;
class CZL_ZMovieInterface;
class CZL_ZPlacedObj;
// The record of the screen transitions, which comes with that manager.
struct ZTransitionEntry;

// The record of a pad input as the views receive it.
inline KIV::int32 ZInputRecordPack(KIV::uint8 pad, KIV::uint8 code, KIV::uint8 repeat) {
  return static_cast<KIV::int32>(static_cast<KIV::uint32>(pad) | (static_cast<KIV::uint32>(code) << 8) |
                                 (static_cast<KIV::uint32>(repeat) << 16));
}

// A clip event of the transitions: the event's name and, when a clip raised it, that clip (several
// clips of one name, such as the rows of a list, are told apart by it).
struct ZMovieEvent {
  const char* name = "";
  CZL_ZPlacedObj* source = nullptr;
};

// The newly focused object of a focus change (null object: none has the focus).
struct ZNavigationFocus {
  const char* name = "";
  const void* object = nullptr;
};

class CZL_ZView {
 public:
  static constexpr int kPaletteSize = 64;
  static constexpr int kLayoutCount = 6;
  static constexpr int kPadSlots = 7;
  static constexpr int kMaxLabelLength = 63;
  // The layout clips, in construction order.
  enum Layout { kLeft169, kCentre169, kRight169, kLeft43, kCentre43, kRight43 };
  static const char* const kLayoutNames[kLayoutCount];
  struct Colour {
    float r, g, b;
  };

  explicit CZL_ZView(CZL_ZFlashFile* file);
  virtual ~CZL_ZView();
  CZL_ZView(const CZL_ZView&) = delete;
  CZL_ZView& operator=(const CZL_ZView&) = delete;

  virtual void Init();
  virtual void Close() {}
  virtual bool Is3D() { return false; }
  virtual bool UseFastRendering() { return true; }
  virtual void Release() { delete this; }
  virtual void OnFrameLabel(const char* label);
  virtual void PreUpdate() {}
  virtual void Update(float dt);
  // True when the movie is drawn.
  virtual bool PreDraw(float /*dt*/) { return true; }
  virtual void PostDraw(float /*dt*/) {}
  // True when a program object took the placed object.
  virtual bool BindPlacedObj(CZL_ZPlacedObj* object);
  virtual void OnPlacedObjRegistered(CZL_ZPlacedObj* /*object*/) {}
  virtual void OnPlacedObjInit(CZL_ZPlacedObj* /*object*/) {}
  virtual void SetFlashFile(CZL_ZFlashFile* file) { m_pFile = file; }
  // The input is the player's input record packed into 32 bits: pad, code, repeat (one byte each,
  // lowest first; see ZInputRecordPack).
  virtual bool OnInputPressed(KIV::int32 /*input*/) { return true; }
  virtual bool OnInputReleased(KIV::int32 /*input*/) { return true; }
  virtual void OnViewNotify(int /*value*/) {}
  // Navigation input from that pad slot only; a slot above 6 leaves every slot off.
  virtual void SetEnabledOnlyPad(KIV::uint32 slot);
  virtual void OnViewRefresh() {}
  virtual void SetPosition(float x, float y);
  virtual void SetPan(float h, float v);
  // A clip event of the transitions; -1 when not handled.
  virtual int OnMovieEvent(const KIV::CObjectId& /*event*/) { return -1; }
  // The same event with the clip's name, as the transitions raise it (views that match names
  // override this one).
  virtual int OnNamedMovieEvent(const char* name) { return OnMovieEvent(KIV::CObjectId(name != nullptr ? name : "")); }
  // The same event with the clip that raised it, as the transitions decide it (views that tell clips
  // of one name apart override this one).
  virtual int OnMovieEventRecord(const ZMovieEvent& event) { return OnNamedMovieEvent(event.name); }
  virtual bool CanStartTransitions() { return true; }
  // False: the transition is not carried out here.
  virtual bool PerformTransition(const ZTransitionEntry* /*entry*/) { return false; }
  virtual int GetViewKind() { return 0; }
  virtual void OnFocusChanged(const ZNavigationFocus* /*focus*/) {}

  // Plays the enter animation now.
  void Enter();
  // Plays the exit animation, once navigation is on.
  void Exit();
  // Plays the exit animation now; with stopAtEnd the movie rewinds at its end instead of closing.
  void StartExit(bool stopAtEnd);
  void GoToEnterLabel();
  // Labels longer than kMaxLabelLength characters are refused (false).
  bool SetExitLabel(const char* label);
  bool SetEnterLabel(const char* label);
  // A non-empty text becomes "FRM_exit_" followed by it (out gets kMaxLabelLength + 1 bytes at most).
  static bool FormatExitLabel(const char* text, char* out, int outSize);
  void SetPaletteColour(int index, KIV::uint32 rgb);
  void SetPadEnabled(KIV::uint32 slot, bool on);
  void EnablePad(KIV::uint32 slot) { SetPadEnabled(slot, true); }
  void DisablePad(KIV::uint32 slot) { SetPadEnabled(slot, false); }

  // The properties of the screens: "Position" and "Scale" of the drawing transform,
  // "EnableAutomaticEnter" (with the movie's active flag), "IsModalView" and the two registration rules.
  void SetTransformPosition(float x, float y);
  void SetScale(float x, float y);
  void SetAutomaticEnter(bool on);
  void SetModalView(bool on) { m_bModalView = on ? 1 : 0; }
  void SetNewHierarchicalChildRegistration(bool on) { m_bNewRegistration = on ? 1 : 0; }
  void SetStrictHierarchicalChildRegistration(bool on) { m_bStrictRegistration = on ? 1 : 0; }
  void SetPendingTransition(const char* clip) { m_pPendingTransition = clip; }

  CZL_ZFlashFile* GetFlashFile() const { return m_pFile; }
  KIV::int32 GetNavigationNumber() const { return m_iNavigationNumber; }
  void SetNavigationNumber(KIV::int32 number) { m_iNavigationNumber = number; }
  const char* GetPendingTransition() const { return m_pPendingTransition; }
  const KIV::GMatrix& GetTransform() const { return m_transform; }
  const Colour& GetPaletteColour(int index) const { return m_palette[index]; }
  bool HasPalette() const { return m_bPalette != 0; }
  bool IsNewHierarchicalChildRegistration() const { return m_bNewRegistration != 0; }
  bool IsStrictHierarchicalChildRegistration() const { return m_bStrictRegistration != 0; }
  // A text of the screens' own; nothing in the player reads it.
  const char* GetFirstText() const { return m_firstText; }
  bool SetFirstText(const char* text);
  const char* GetExitLabel() const { return m_exitLabel; }
  const char* GetEnterLabel() const { return m_enterLabel; }
  bool IsAutomaticEnter() const { return m_bAutoEnter != 0; }
  bool IsNavigationOn() const { return m_bNavigationOn != 0; }
  bool IsExitDeferred() const { return m_bExitDeferred != 0; }
  bool IsModalView() const { return m_bModalView != 0; }
  CZL_ZMovieInterface* GetLayout(Layout which) const { return m_pLayouts[which]; }

 protected:
  // The layout clips' offer, in their order of precedence.
  bool BindLayout(CZL_ZPlacedObj* object);

 private:
  // A go-to of the main timeline at the end of the movie's pending actions.
  void QueueGoToFrame(int frame);

  CZL_ZFlashFile* m_pFile;
  KIV::int32 m_iNavigationNumber = -1;
  const char* m_pPendingTransition = nullptr;
  KIV::GMatrix m_transform = KIV::GMatrix::IDENTITY;
  Colour m_palette[kPaletteSize] = {};
  KIV::uint8 m_bPalette = 0;
  KIV::uint8 m_bNewRegistration = 1;
  KIV::uint8 m_bStrictRegistration = 1;
  const char* m_pExitFormat = "FRM_exit_%s";
  char m_exitLabel[kMaxLabelLength + 1] = "FRM_EXIT";
  KIV::uint8 m_bAutoEnter = 1;
  char m_firstText[kMaxLabelLength + 1] = {};
  char m_enterLabel[kMaxLabelLength + 1] = {};
  CZL_ZMovieInterface* m_pLayouts[kLayoutCount] = {};
  KIV::uint8 m_bNavigationOn = 0;
  KIV::uint8 m_bExitDeferred = 0;
  KIV::uint8 m_bModalView = 0;
  const void* m_pLastFocus = nullptr;
  KIV::uint8 m_bLastFocusAccepted = 1;
  KIV::uint8 m_bNoFocus = 0;
};

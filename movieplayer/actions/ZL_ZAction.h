#pragma once
// CZL_ZAction: one pooled action on a timeline, queued on a movie's pending list (or chained into a
// button's template list) and run by the movie's update. The kinds: timeline control (play, stop,
// go to a frame or a label, step a frame, restart), sounds, enabling a clip, the reference to a
// template action, and the four steps of the small stack machine.
#include <cstddef>
#include <new>

#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"
#include "movieplayer/actions/ZL_ZValueStack.h"

class CZL_ZFlashFile;
class CZL_ZPlacedObj;
struct SpritePlayback;

class CZL_ZAction {
 public:
  // Results (every action starts with "NoError"; the widgets' wrappers set the others).
  static const KIV::CObjectId kNoError;
  static const KIV::CObjectId kActionIsNull;
  static const KIV::CObjectId kNoPlacedObj;
  static const KIV::CObjectId kNoInterfaceProvided;
  static const KIV::CObjectId kDelay;
  static constexpr int kLabelSize = 24;

  explicit CZL_ZAction(SpritePlayback* target, KIV::uint8 changesFrame = 0, KIV::uint8 isStop = 0)
      : m_pTarget(target), m_bChangesFrame(changesFrame), m_bIsStop(isStop) {}
  CZL_ZAction(const CZL_ZAction&) = delete;
  CZL_ZAction& operator=(const CZL_ZAction&) = delete;

  // Runs the action for the movie that runs it.
  virtual bool DoAction(CZL_ZFlashFile* file) = 0;
  virtual bool IsStop() const { return m_bIsStop != 0; }
  virtual SpritePlayback* GetTarget() const { return m_pTarget; }
  virtual ~CZL_ZAction() = default;

  // A new action of kind T in a block of the movie's action pool.
  template <class T, class... Args>
  static T* Make(CZL_ZFlashFile* file, Args&&... args) {
    static_assert(sizeof(T) <= kBlockSize, "an action kind larger than the action pool's blocks");
    void* block = AllocateBlock(file, sizeof(T));
    return block != nullptr ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
  }
  // Destroys the action, returns its block to the movie's action pool; the action that followed.
  CZL_ZAction* Release(CZL_ZFlashFile* file);
  // Releases a whole chain.
  static void ReleaseChain(CZL_ZAction* first, CZL_ZFlashFile* file);

  void ResetResult() { m_result = kNoError; }
  const KIV::CObjectId& GetResult() const { return m_result; }
  void SetResult(const KIV::CObjectId& result) { m_result = result; }
  KIV::int32 GetValue() const { return m_iValue; }
  void SetValue(KIV::int32 value) { m_iValue = value; }
  bool ChangesFrame() const { return m_bChangesFrame != 0; }
  void SetTarget(SpritePlayback* target) { m_pTarget = target; }
  CZL_ZAction* GetNext() const { return m_pNext; }
  void SetNext(CZL_ZAction* next) { m_pNext = next; }
  // The kind's name, for traces.
  virtual const char* GetKindName() const = 0;

  // Room of one block of the action pool.
  static constexpr std::size_t kBlockSize = 64;

 protected:
  static void* AllocateBlock(CZL_ZFlashFile* file, std::size_t size);

  CZL_ZAction* m_pNext = nullptr;
  SpritePlayback* m_pTarget;
  KIV::CObjectId m_result = kNoError;
  KIV::int32 m_iValue = 0;
  KIV::uint8 m_bChangesFrame;
  KIV::uint8 m_bIsStop;
};

// The record a widget's wrapper hands its listeners when its action has run.
struct ZActionResult {
  KIV::uint8 success = 0;
  KIV::CObjectId result;
  CZL_ZAction* action = nullptr;
};

class CZL_ZActionPlay : public CZL_ZAction {
 public:
  explicit CZL_ZActionPlay(SpritePlayback* target) : CZL_ZAction(target) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "play"; }
};

class CZL_ZActionStop : public CZL_ZAction {
 public:
  explicit CZL_ZActionStop(SpritePlayback* target) : CZL_ZAction(target, 0, 1) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "stop"; }
};

class CZL_ZActionGoToFrame : public CZL_ZAction {
 public:
  explicit CZL_ZActionGoToFrame(SpritePlayback* target) : CZL_ZAction(target, 1) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "goto"; }
  void SetFrame(KIV::uint16 frame) { m_uFrame = frame; }
  KIV::uint16 GetFrame() const { return m_uFrame; }

 private:
  KIV::uint16 m_uFrame = 0;
};

class CZL_ZActionGoToLabel : public CZL_ZAction {
 public:
  explicit CZL_ZActionGoToLabel(SpritePlayback* target) : CZL_ZAction(target, 1) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "gotolabel"; }
  // At most 23 characters are kept.
  void SetLabel(const char* label);
  const char* GetLabel() const { return m_label; }

 private:
  char m_label[kLabelSize] = {};
};

class CZL_ZActionNextFrame : public CZL_ZAction {
 public:
  explicit CZL_ZActionNextFrame(SpritePlayback* target) : CZL_ZAction(target, 1) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "next"; }
};

class CZL_ZActionPrevFrame : public CZL_ZAction {
 public:
  explicit CZL_ZActionPrevFrame(SpritePlayback* target) : CZL_ZAction(target, 1) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "prev"; }
};

class CZL_ZActionRewind : public CZL_ZAction {
 public:
  explicit CZL_ZActionRewind(SpritePlayback* target) : CZL_ZAction(target) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "rewind"; }
};

class CZL_ZActionStopSounds : public CZL_ZAction {
 public:
  explicit CZL_ZActionStopSounds(SpritePlayback* target) : CZL_ZAction(target) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "stopsounds"; }
};

class CZL_ZActionGetURL : public CZL_ZAction {
 public:
  explicit CZL_ZActionGetURL(SpritePlayback* target) : CZL_ZAction(target) {}
  ~CZL_ZActionGetURL() override;
  bool DoAction(CZL_ZFlashFile*) override { return false; }
  const char* GetKindName() const override { return "geturl"; }
  void SetURL(const char* url);
  void SetLevel(const char* level);
  const char* GetURL() const { return m_pURL != nullptr ? m_pURL : ""; }
  const char* GetLevel() const { return m_pLevel != nullptr ? m_pLevel : ""; }

 private:
  char* m_pURL = nullptr;
  char* m_pLevel = nullptr;
};

class CZL_ZActionSetEnable : public CZL_ZAction {
 public:
  CZL_ZActionSetEnable(SpritePlayback* target, CZL_ZPlacedObj* object, bool enable)
      : CZL_ZAction(target), m_bEnable(enable ? 1 : 0), m_pObject(object) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "setenable"; }

 private:
  KIV::uint8 m_bEnable;
  CZL_ZPlacedObj* m_pObject;
};

class CZL_ZActionReference : public CZL_ZAction {
 public:
  CZL_ZActionReference(SpritePlayback* target, CZL_ZAction* templateAction)
      : CZL_ZAction(target), m_pTemplate(templateAction) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "reference"; }

 private:
  CZL_ZAction* m_pTemplate;
};

class CZL_ZActionPush : public CZL_ZAction {
 public:
  explicit CZL_ZActionPush(SpritePlayback* target) : CZL_ZAction(target) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "push"; }
  void SetPushed(const ZValue& value) { m_value = value; }
  const ZValue& GetPushed() const { return m_value; }

 private:
  ZValue m_value;
};

class CZL_ZActionPop : public CZL_ZAction {
 public:
  explicit CZL_ZActionPop(SpritePlayback* target) : CZL_ZAction(target) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "pop"; }
};

class CZL_ZActionGetVariable : public CZL_ZAction {
 public:
  explicit CZL_ZActionGetVariable(SpritePlayback* target) : CZL_ZAction(target) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "getvar"; }
};

class CZL_ZActionGetMember : public CZL_ZAction {
 public:
  explicit CZL_ZActionGetMember(SpritePlayback* target) : CZL_ZAction(target) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "getmember"; }
};

class CZL_ZActionCallMethod : public CZL_ZAction {
 public:
  explicit CZL_ZActionCallMethod(SpritePlayback* target) : CZL_ZAction(target) {}
  bool DoAction(CZL_ZFlashFile* file) override;
  const char* GetKindName() const override { return "callmethod"; }
};

// Actions made for a target from the movie's pool, with "NoError", value 0 and no next. A Stop on a
// sprite that has not played a timed frame yet stops it at once.
CZL_ZActionGoToFrame* NewGoToFrameAction(CZL_ZFlashFile* file, SpritePlayback* target);
CZL_ZActionGoToLabel* NewGoToLabelAction(CZL_ZFlashFile* file, SpritePlayback* target);
CZL_ZActionPlay* NewPlayAction(CZL_ZFlashFile* file, SpritePlayback* target);
CZL_ZActionRewind* NewRewindAction(CZL_ZFlashFile* file, SpritePlayback* target);
CZL_ZActionStop* NewStopAction(CZL_ZFlashFile* file, SpritePlayback* target);
CZL_ZActionPush* NewPushAction(CZL_ZFlashFile* file, SpritePlayback* target);

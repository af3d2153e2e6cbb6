#pragma once
// The loading pages' views. Each shows a loading animation ("MOV_loading") and its text
// ("TXT_loading"); when the loading manager reports that the work is complete (kind 3) the view either
// finishes at once (auto-proceed views) or hides the animation, shows its confirm button
// ("BTN_confirm"), tells the manager it waits for the player (kind 4) and finishes when the button is
// pressed. Finishing is the manager's: it closes the held view and tells its observers (kind 5).
//
// The tips behaviour shows one of the numbered tip texts ("LOADING_TIP_01" ...) and another each time
// its scrolling label reports the end of a run. The view's data text "NoTips" hides the tips.
#include <memory>

#include "genericlib/IObject.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/views/View.h"

class CZL_LoadingManager;

// How the tips show: the scroll of the tips label (its flag, speed with the direction in its sign, the
// label's two further scroll values and the pause before a run) and the number of tip texts.
struct LoadingTipSettings {
  bool scrolling = false;
  float speed = 0.0f;
  float scrollParam1 = 0.0f;
  float scrollParam2 = 0.0f;
  float pause = 0.0f;
  KIV::uint32 tipCount = 8;  // the tip texts the game's dictionaries hold
};
// The settings set last, else those of the database's globals, else the defaults above.
const LoadingTipSettings& GetLoadingTipSettings();
void SetLoadingTipSettings(const LoadingTipSettings& settings);
// Back to the database's settings.
void ResetLoadingTipSettings();

// The microseconds the loading pages seed their tip draws from: the high-resolution counter, or the
// clock reproducible runs install (null: the counter again).
using LoadingSeedClock = long long (*)();
void SetLoadingSeedClock(LoadingSeedClock clock);
KIV::int32 LoadingSeedFromClock();

class LoadingBaseView;

class LoadingTipsBehaviour : public IObject {
 public:
  explicit LoadingTipsBehaviour(LoadingBaseView* view);
  ~LoadingTipsBehaviour() override;
  // noTips hides the three tip widgets; a tip is shown either way.
  void Setup(bool noTips);
  void ShowTip();
  bool Offer(CZL_ZPlacedObj* object);
  void OnNotify(IObject* source, int kind, int value) override;

  Widgets::Label& GetTips() { return *m_tips; }
  Widgets::Label& GetTitle() { return *m_title; }
  Widgets::Widget& GetTable() { return *m_table; }
  KIV::uint32 GetTipCount() const { return m_uiNumTips; }
  // The key of the tip i (0-based): "LOADING_TIP_%02d" of i + 1.
  static KIV::TString<char> TipKey(int index);
  // The tip index a generator seeded with seed draws for n tips.
  static int DrawTip(KIV::int32 seed, KIV::uint32 n);

 private:
  std::unique_ptr<Widgets::Label> m_tips;
  std::unique_ptr<Widgets::Label> m_title;
  std::unique_ptr<Widgets::Widget> m_table;
  KIV::uint32 m_uiNumTips = 0;
  LoadingBaseView* m_pView;
};

class LoadingGenericBehaviour : public IObject {
 public:
  explicit LoadingGenericBehaviour(LoadingBaseView* view);
  // Both labels "PLEASE_WAIT", the table hidden.
  void Setup();
  bool Offer(CZL_ZPlacedObj* object);
  Widgets::Label& GetTips() { return *m_tips; }
  Widgets::Label& GetTitle() { return *m_title; }
  Widgets::Widget& GetTable() { return *m_table; }

 private:
  std::unique_ptr<Widgets::Label> m_tips;
  std::unique_ptr<Widgets::Label> m_title;
  std::unique_ptr<Widgets::Widget> m_table;
};

// The background picture "IMG_sfondo"; its image comes from the page's data.
class LoadingRandomBackgroundsBehaviour {
 public:
  explicit LoadingRandomBackgroundsBehaviour(LoadingBaseView* view);
  bool Offer(CZL_ZPlacedObj* object);
  Widgets::Bitmap& GetBackground() { return *m_background; }

 private:
  std::unique_ptr<Widgets::Bitmap> m_background;
};

class LoadingBaseView : public Widgets::View, public IObject {
 public:
  static const ClassID& StaticClassId();  // "LoadingBaseView", parent View

  LoadingBaseView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent);
  ~LoadingBaseView() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // The view's data text, handed to its parts when the view opens on its movie.
  void SetDataText(const char* text) { m_dataText = text != nullptr ? text : ""; }
  const char* GetDataText() const { return m_dataText.c_str(); }
  virtual void OnDataOpen(const char* text) { (void)text; }

  void ClearPendingFocus() override;
  void Update(float dt) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  int OnMovieEvent(const KIV::CObjectId& event) override;
  void OnNotify(IObject* source, int kind, int value) override;

  bool IsAutoProceed() const { return m_bAutoProceed; }
  bool IsLoadingDone() const { return m_bLoadingDone; }
  Widgets::Label& GetLoadingText() { return *m_loadingText; }
  Widgets::Widget& GetLoadingMovie() { return *m_loadingMovie; }
  Widgets::OldButton& GetConfirm() { return *m_confirm; }

 protected:
  // The base's own parts, then the plain view.
  bool BindBasePlacedObj(CZL_ZPlacedObj* object);
  // The navigation buttons' icons into the page's movie.
  void LoadNavigationIcons();

  bool m_bAutoProceed = false;
  bool m_bLoadingDone = false;

 private:
  std::unique_ptr<Widgets::Label> m_loadingText;
  std::unique_ptr<Widgets::Widget> m_loadingMovie;
  std::unique_ptr<Widgets::OldButton> m_confirm;
  KIV::TString<char> m_dataText;
};

class LoadingTipsView : public LoadingBaseView {
 public:
  static const ClassID& StaticClassId();  // "LoadingTipsView"
  LoadingTipsView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent);
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnDataOpen(const char* text) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  LoadingTipsBehaviour& GetTipsBehaviour() { return m_tips; }

 private:
  LoadingTipsBehaviour m_tips;
};

class LoadingGenericTipsView : public LoadingBaseView {
 public:
  static const ClassID& StaticClassId();  // "LoadingGenericTipsView"
  LoadingGenericTipsView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent);
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnDataOpen(const char* text) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  LoadingTipsBehaviour& GetTipsBehaviour() { return m_tips; }
  LoadingRandomBackgroundsBehaviour& GetBackgrounds() { return m_backgrounds; }

 private:
  LoadingRandomBackgroundsBehaviour m_backgrounds;
  LoadingTipsBehaviour m_tips;
};

class LoadingGenericView : public LoadingBaseView {
 public:
  static const ClassID& StaticClassId();  // "LoadingGenericView"
  LoadingGenericView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent);
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnDataOpen(const char* text) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  LoadingGenericBehaviour& GetGenericBehaviour() { return m_generic; }

 private:
  LoadingRandomBackgroundsBehaviour m_backgrounds;
  LoadingGenericBehaviour m_generic;
};

class LoadingLegalsView : public LoadingBaseView {
 public:
  static const ClassID& StaticClassId();  // "LoadingLegalsView"
  LoadingLegalsView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent);
  const ClassID& GetClassID() const override { return StaticClassId(); }
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  Widgets::Label& GetLegal() { return *m_legal; }

 private:
  std::unique_ptr<Widgets::Label> m_legal;
};

class LoadingChallenge : public LoadingBaseView {
 public:
  static const ClassID& StaticClassId();  // "LoadingChallenge"
  static constexpr int kRowCount = 5;
  static constexpr const char* kExtraMovie = "Menu\\TGA_HVR_loading_ch.kzf";

  // One row of the aids' table: its title and description.
  class Row : public Widgets::Widget {
   public:
    Row(const char* clip, const char* titleKey, const char* descriptionKey, Widgets::View* owner);
    bool OfferChild(CZL_ZPlacedObj* object) override;
    Widgets::Label& GetTitle() { return *m_title; }
    Widgets::Label& GetDescription() { return *m_description; }

   private:
    std::unique_ptr<Widgets::Label> m_description;
    std::unique_ptr<Widgets::Label> m_title;
  };

  LoadingChallenge(CZL_ZFlashFile* file, const char* name, Widgets::View* parent);
  ~LoadingChallenge() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnDataOpen(const char* text) override;
  void ReleaseInterfaces() override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  Row& GetRow(int index) { return *m_rows[index]; }
  LoadingTipsBehaviour& GetTipsBehaviour() { return m_tips; }
  // The challenge's own movie, loaded ahead while this page shows (0: none).
  KIV::int32 GetExtraMoviePreload() const { return m_iExtraMoviePreload; }

 private:
  void ReleaseExtraMovie();

  LoadingTipsBehaviour m_tips;
  std::unique_ptr<Row> m_rows[kRowCount];
  std::unique_ptr<Widgets::Label> m_title;
  std::unique_ptr<Widgets::Label> m_help;
  KIV::int32 m_iExtraMoviePreload = 0;
};

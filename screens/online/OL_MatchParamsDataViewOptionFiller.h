#pragma once
// The option fillers of the match-parameter pages: each produces the values of one option (a count,
// and for each index a number and its text) into the page's data view. A filler may carry a rule
// that replaces its list by another (the lobby modes of one configuration). The match-parameters
// module owns the fillers the pages register with it.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace Widgets::DataView {
class OptionInfo;
class OptionValue;
}  // namespace Widgets::DataView

class OL_MatchParamsDataViewOptionFiller;

class OL_MatchParamsDataViewOptionFillerRule {
 public:
  virtual ~OL_MatchParamsDataViewOptionFillerRule() = default;
  virtual KIV::uint32 GetCount() const = 0;
  virtual bool FillValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const = 0;
  // Every index below the rule's count, in order, into the option's "ValuesList" (already sized).
  virtual void FillAll(Widgets::DataView::OptionInfo& option) const;

  void SetFiller(OL_MatchParamsDataViewOptionFiller* filler) { m_pFiller = filler; }

 protected:
  OL_MatchParamsDataViewOptionFiller* m_pFiller = nullptr;  // not owned
};

class OL_MatchParamsDataViewOptionFiller {
 public:
  OL_MatchParamsDataViewOptionFiller() = default;
  OL_MatchParamsDataViewOptionFiller(const OL_MatchParamsDataViewOptionFiller&) = delete;
  OL_MatchParamsDataViewOptionFiller& operator=(const OL_MatchParamsDataViewOptionFiller&) = delete;
  virtual ~OL_MatchParamsDataViewOptionFiller();

  // The rule's value when a rule is attached, else the filler's own. False leaves the model as it was.
  virtual bool FillValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const;
  virtual bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const;
  // Every own index, in order, into the option's "ValuesList" (already sized).
  virtual void FillAll(Widgets::DataView::OptionInfo& option) const;
  virtual KIV::uint32 GetCount() const;
  virtual KIV::uint32 GetOwnCount() const = 0;

  // Takes the rule (a previous one is deleted).
  void AttachRule(OL_MatchParamsDataViewOptionFillerRule* rule);
  const OL_MatchParamsDataViewOptionFillerRule* GetRule() const { return m_pRule; }

 private:
  OL_MatchParamsDataViewOptionFillerRule* m_pRule = nullptr;
};

// Every online lobby mode of the database.
class OL_MatchParamsLobbyModeFiller : public OL_MatchParamsDataViewOptionFiller {
 public:
  bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;
  KIV::uint32 GetOwnCount() const override;
};

// The lobby modes one match-parameter configuration offers, in its order.
class OL_MatchParamsLobbyModeBasedOnConfigFillerRule : public OL_MatchParamsDataViewOptionFillerRule {
 public:
  explicit OL_MatchParamsLobbyModeBasedOnConfigFillerRule(const CObjectId& config) : m_ConfigId(config) {}
  KIV::uint32 GetCount() const override;
  bool FillValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;

 private:
  CObjectId m_ConfigId;
};

// The categories online quick races are raced in; a pair whose category is missing is skipped.
class OL_MatchParamsCategoryFiller : public OL_MatchParamsDataViewOptionFiller {
 public:
  static constexpr const char* kGameMode = "Online_QuickRace";
  bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;
  void FillAll(Widgets::DataView::OptionInfo& option) const override;
  KIV::uint32 GetOwnCount() const override;
};

// The simulation levels, then "OL_SIMULATION_FREE" (any level).
class OL_MatchParamsSimulationLevelFiller : public OL_MatchParamsDataViewOptionFiller {
 public:
  static constexpr const char* kFree = "OL_SIMULATION_FREE";
  bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;
  KIV::uint32 GetOwnCount() const override;
};

class OL_MatchParamsTrackSelectionPolicyFiller : public OL_MatchParamsDataViewOptionFiller {
 public:
  bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;
  KIV::uint32 GetOwnCount() const override;
};

// The AI difficulties, then "NO_AI" (the null identifier's number).
class OL_MatchParamsAILevelFiller : public OL_MatchParamsDataViewOptionFiller {
 public:
  bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;
  KIV::uint32 GetOwnCount() const override;
};

// 0 open, 1 private.
class OL_MatchParamsPrivacyFiller : public OL_MatchParamsDataViewOptionFiller {
 public:
  bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;
  KIV::uint32 GetOwnCount() const override { return 2; }
};

// "YES" stores 1, "NO" 0.
class OL_MatchParamsYesNoFiller : public OL_MatchParamsDataViewOptionFiller {
 public:
  bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;
  KIV::uint32 GetOwnCount() const override { return 2; }
};

// minimum, minimum + step, ... up to maximum, shown as decimal numbers. A step of 0 or a maximum
// below the minimum gives the minimum alone.
class OL_MatchParamsRangeFiller : public OL_MatchParamsDataViewOptionFiller {
 public:
  OL_MatchParamsRangeFiller() = default;
  OL_MatchParamsRangeFiller(KIV::uint32 minimum, KIV::uint32 maximum, KIV::uint32 step)
      : m_uMin(minimum), m_uMax(maximum), m_uStep(step) {}
  bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;
  KIV::uint32 GetOwnCount() const override;

 private:
  KIV::uint32 m_uMin = 0;
  KIV::uint32 m_uMax = 1;
  KIV::uint32 m_uStep = 1;
};

// Race lengths 3, 5, 10 and 20, shown with "OL_RACE_LENGTH" and its parameter "value".
class OL_MatchParamsRaceLengthFiller : public OL_MatchParamsDataViewOptionFiller {
 public:
  OL_MatchParamsRaceLengthFiller();
  bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;
  KIV::uint32 GetOwnCount() const override { return static_cast<KIV::uint32>(m_aValues.Count()); }

 private:
  KIV::CGrowableArray<KIV::uint32> m_aValues;
};

// A search's form of a filler: "OL_NOT_IMPORTANT" first, then the wrapped values one index down.
class OL_MatchParamsSearchFilterFillerDecorator : public OL_MatchParamsDataViewOptionFiller {
 public:
  static constexpr const char* kNotImportantText = "OL_NOT_IMPORTANT";
  static constexpr const char* kNotImportantId = "ParamNotImportant";
  // The number of the first entry, which a match description stores as -1 (any value).
  static KIV::uint32 NotImportantNumber() { return CObjectId(kNotImportantId).GetHash(); }

  // Takes the wrapped filler.
  explicit OL_MatchParamsSearchFilterFillerDecorator(OL_MatchParamsDataViewOptionFiller* wrapped) : m_pWrapped(wrapped) {}
  ~OL_MatchParamsSearchFilterFillerDecorator() override;
  bool FillOwnValue(Widgets::DataView::OptionValue& value, KIV::uint32 index) const override;
  KIV::uint32 GetOwnCount() const override;

 private:
  OL_MatchParamsDataViewOptionFiller* m_pWrapped;
};

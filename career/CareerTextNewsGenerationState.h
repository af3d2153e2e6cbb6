#pragma once
// CareerTextNewsGenerationState: the menu state of the career scripts that writes the week's news.
// It fills the career's text-news facts ("Career.TextNews") from the last event with results, has
// the magazine, the mail box and the social network make their content from those facts, and only
// then marks a first Grand Prix win, so that the week of the first win still reads as the first;
// the statistics take the facts last, then it proceeds. Without a published record it only updates
// the statistics and proceeds. "AfterLoad" is stored for the scripts that set it.
#include "flow/states/ProceedState.h"

namespace TextNews {
class CareerMetadataOwner;
}

class CareerTextNewsGenerationState : public ProceedState {
 public:
  static const ClassID s_ClassID;  // "CareerTextNewsGenerationState", parent ProceedState

  using ProceedState::ProceedState;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetAfterLoad(bool afterLoad) { m_bAfterLoad = afterLoad; }
  bool GetAfterLoad() const { return m_bAfterLoad; }
  // The record of the last run; null before the first and when none was published.
  TextNews::CareerMetadataOwner* GetTextNews() const { return m_pTextNews; }
  // Two race times of one session, the rider ahead's first: the one behind finished at most 2 s
  // after. A rider without a time (none there, or no finish: 0 or below) makes no gap.
  static bool IsShortGap(float ahead, float behind);

 protected:
  void Proceed() override;

 private:
  void FillFacts(TextNews::CareerMetadataOwner& facts);
  void GenerateContent();

  TextNews::CareerMetadataOwner* m_pTextNews = nullptr;
  bool m_bAfterLoad = false;
};

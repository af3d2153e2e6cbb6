// libFuzzer target of the trick set: any bytes, served from the RAM drive as a document's binary
// image or (bit 3 of the first byte) as its XML text, are read by a trick race element as its trick
// file; a scoring element listens while a jump is flown over the set (frames with every trick
// offered and committed), landed and assigned, and everything is released.
#include <cstdint>

#include "challenges/TrickPlayElement.h"
#include "challenges/TrickRaceElement.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "gamelibs/input/InputItem.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    TrickRaceElement::Config config;
    config.ConfigFileName = "Fuzz.xml";
    TrickRaceElement element;
    element.Init(&config, nullptr, nullptr);
    if (TrickContainer* set = element.GetContainer()) {
      TrickPlayElement::Params params;
      params.RepetitionMultipliers.PushBack(1.0f);
      params.RepetitionMultipliers.PushBack(0.5f);
      params.BonusStreaks.PushBack(0);
      params.BonusStreaks.PushBack(50);
      TrickPlayElement scoring;
      scoring.Init(nullptr, nullptr, nullptr, nullptr, &params);
      scoring.Listen(*set);
      scoring.SetPointConfig(&set->m_PointConfig);
      for (int jump = 0; jump < 2; ++jump) {
        set->StartSession();
        set->SetJumpConditionsMet(true);
        Input::InputUpdateParams frame;
        frame.m_fFrameTime = 0.1f;
        for (int i = 0; i < set->GetTrickCount() && i < 8; ++i) {
          set->OfferCandidate(set->GetTrick(i));
          set->Update(&frame);
          set->CommitCandidate();
          set->Update(&frame);
        }
        set->EndSession(false);
        set->ClearTrickInProgress();
        for (int i = 0; i < 5; ++i) scoring.Update(0.1f, nullptr, 0);
      }
      scoring.Reset();
    }
    element.Release(nullptr);
  }
  return 0;
}

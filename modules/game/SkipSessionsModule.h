#pragma once
// SkipSessionsModule: the menus skip to a session of the weekend, or simulate what remains of it,
// through the game mode's configuration (its two bound functors, not owned).
#include "kiv/core/Functor.h"
#include "modules/ModuleInterfaces.h"

class SkipSessionsModule : public ISkipSessionsModule {
 public:
  static const ClassID s_ClassID;  // "SkipSessionsModule", parent "ISkipSessionsModule"
  SkipSessionsModule(KIV::GFunctor1<CObjectId>* skipper, KIV::GFunctor* remaining)
      : m_pSkipper(skipper), m_pRemaining(remaining) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SkipSessions(const CObjectId& session) override {
    if (m_pSkipper != nullptr) (*m_pSkipper)(session);
  }
  void SkipRemaining() override {
    if (m_pRemaining != nullptr) (*m_pRemaining)();
  }

 private:
  KIV::GFunctor1<CObjectId>* m_pSkipper;
  KIV::GFunctor* m_pRemaining;
};

#pragma once
// EventConverterModule: turns the numeric notifications of the race and of the race's input
// controller into named UI events, raised on "UI/EventConverted" with the name as the parameter, so
// that pages and movie scripts can react to race moments by name.
#include "genericlib/IObject.h"
#include "kiv/core/MapArray.h"
#include "modules/ModuleInterfaces.h"

class CAbsRace;

class EventConverterModule : public IEventConverterModule, public IObject {
 public:
  static const ClassID s_ClassID;  // "EventConverterModule", parent "IEventConverterModule"
  static constexpr const char* kEventPath = "UI/EventConverted";

  EventConverterModule();
  ~EventConverterModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void Attach(IObject* inputController) override;
  void Detach() override;
  bool IsAttached() const { return m_bAttached; }

  void OnNotify(IObject* source, int code, int argument) override;
  // The name a notification converts to, empty when none (the pause request's is made per kind).
  std::string Convert(IObject* source, int code, int argument) const;

 private:
  struct CodeLess {
    bool operator()(KIV::uint32 a, KIV::uint32 b) const { return a < b; }
  };
  KIV::MapArray<KIV::uint32, const char*, CodeLess> m_Names;
  IObject* m_pInputController = nullptr;
  CAbsRace* m_pRace = nullptr;
  bool m_bAttached = false;
};

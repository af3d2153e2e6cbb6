#pragma once
// QueryableValueWrap: a view's value that comes from a metadata query ("UpdateEachFrame" keeps it
// fresh). Running it executes the query over the engine's registry and hands what it found to the
// receiver; per frame it runs the first time and afterwards hands the last result again only when
// updated each frame and the last run found something.
#include "kiv/core/TString.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "widgets/dataview/IModel.h"

namespace Widgets {

class IQueryableValueWrap {
 public:
  virtual ~IQueryableValueWrap() = default;
  virtual bool Run() = 0;
  virtual void Update() = 0;
};

class QueryableValueWrap : public IQueryableValueWrap {
 public:
  QueryableValueWrap(const char* query, DataView::IModelBinder* receiver, bool updateEachFrame)
      : m_query(query != nullptr ? query : ""), m_pReceiver(receiver), m_updateEachFrame(updateEachFrame) {}

  // True when the query found something (then the receiver has it). An empty query runs nothing.
  bool Run() override;
  void Update() override;

  bool HasRun() const { return m_executed; }
  bool Found() const { return m_found; }

 private:
  KIV::TString<char> m_query;
  KIV::MetadataQueryResult m_result;
  DataView::IModelBinder* m_pReceiver;
  bool m_executed = false;
  bool m_updateEachFrame;
  bool m_found = false;
};

}  // namespace Widgets

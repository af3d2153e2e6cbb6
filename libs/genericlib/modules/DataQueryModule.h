#pragma once
// The data query module: a list of query sources (the user interface's data providers) asked in turn
// until one answers a query.
#include "genericlib/modules/IModule.h"
#include "kiv/core/GrowableArray.h"

// A provider of queried values. The meaning of the two arguments is the providers' own.
class IDataQuerySource {
 public:
  virtual bool Query(void* a, void* b) = 0;

 protected:
  ~IDataQuerySource() = default;
};

class IDataQueryModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IDataQueryModule", parent "IModule"

  virtual bool Query(void* a, void* b) = 0;
  virtual void AddQuery(IDataQuerySource* source) = 0;
  virtual void RemoveQuery(IDataQuerySource* source) = 0;
};

class DataQueryModule2 : public IDataQueryModule {
 public:
  static const ClassID s_ClassID;  // "DataQueryModule", parents "IModule" and "IDataQueryModule"
  static constexpr int kReservedQueries = 32;

  DataQueryModule2();
  ~DataQueryModule2() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  // True at the first source that answers true (the later ones are not asked); false when none does.
  bool Query(void* a, void* b) override;
  // Appended; the same source may be added twice.
  void AddQuery(IDataQuerySource* source) override;
  // Removes the first entry of the source; nothing when absent.
  void RemoveQuery(IDataQuerySource* source) override;

  int GetQueryCount() const { return m_queries.Count(); }

 private:
  KIV::CGrowableArray<IDataQuerySource*> m_queries;  // not owned
};

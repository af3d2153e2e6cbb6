#pragma once
// QueryModule: the database's overprint configurations for the HUD.
#include "modules/ModuleInterfaces.h"

class QueryModule : public IQueryModule {
 public:
  static const ClassID s_ClassID;  // "QueryModule", parent "IQueryModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
  const DB::OverprintConfigurationList* FindOverprintConfiguration(const CObjectId& id) const override;
};

#pragma once
// The content-information module of the menus: keeps the names of the packages the last content
// loading reported, for the result page to show.
#include "modules/ModuleInterfaces.h"

class DLCInfoModule : public IDLCInfoModule {
 public:
  static const ClassID s_ClassID;  // "DLCInfoModule", parent "IDLCInfoModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetLoadReport(const DLCNameList& names) override;
  const DLCNameList& GetLoadReport() const override { return m_Names; }

 private:
  DLCNameList m_Names;
};

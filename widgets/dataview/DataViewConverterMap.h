#pragma once
// DataViewConverterMap: the table of converter functions by (source value type, target value type),
// kept sorted by source then target as unsigned 64-bit numbers. A model read as another type than
// its own goes through it.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Singleton.h"

namespace Widgets::DataView {

class IModel;

// Handles the pair (true) or refuses it (false).
using ConverterFunction = bool (*)(IModel* source, IModel* target);

class DataViewConverterMap : public KIV::TSingleton<DataViewConverterMap> {
 public:
  struct Entry {
    CObjectId sourceType;
    CObjectId targetType;
    ConverterFunction converter;
  };

  virtual ~DataViewConverterMap();

  // The last registration of a pair wins.
  void Register(const CObjectId& sourceType, const CObjectId& targetType, ConverterFunction converter);
  // The pair's converter on (source, target); false without one.
  bool Convert(IModel* source, IModel* target) const;
  const KIV::CGrowableArray<Entry>& GetEntries() const { return m_converters; }

 private:
  int LowerBound(const CObjectId& sourceType, const CObjectId& targetType) const;

  KIV::CGrowableArray<Entry> m_converters;
};

// The pairs the game reads through (once, at start-up).
void RegisterDataViewConverters();

}  // namespace Widgets::DataView

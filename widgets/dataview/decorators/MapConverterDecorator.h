#pragma once
// Maps the bound value through a list written after the path: '{Pos}[1]=Gold [2]=Silver []=None',
// '{Speed}[<10]=0 [10,20]=1 [>=20]=2', '{Id}[__INVALID_HASH__]=false'. The first entry that
// matches passes its output on; without a match nothing is passed on and the property keeps its
// value. Entries written with "<=" and ">=" compare strictly, as the descriptors expect.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace Widgets::DataView {

class MapConverterDecorator : public DataRequesterDecorator {
 public:
  enum Kind : KIV::int32 { Equal = 0, Less = 1, Greater = 2, LessEqual = 3, GreaterEqual = 4, Between = 5, Default = 6 };

  struct Entry {
    KIV::GVariant low;
    KIV::GVariant high;
    KIV::GVariant output;
    Kind kind = Equal;
  };

  // Null when the text holds no token at all (a text without entries gives a map that passes
  // nothing on).
  static MapConverterDecorator* Create(const KIV::TString<char>& text);

  bool OnModelChanged(IModel* model) override;

  // An integer when one can be read from the start ('2.5' gives 2), else a real, else "true" or
  // "false" in any case as a bool, else the text.
  static KIV::GVariant ParseValue(const char* text);

  const KIV::CGrowableArray<Entry>& GetEntries() const { return entries; }

 private:
  MapConverterDecorator() = default;
  bool Matches(const Entry& entry, IModel* model) const;
  bool Apply(const Entry& entry);

  KIV::CGrowableArray<Entry> entries;
};

}  // namespace Widgets::DataView

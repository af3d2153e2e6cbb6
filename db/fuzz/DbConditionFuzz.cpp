// libFuzzer target of the conditions: any bytes, taken as XML text or as a binary image, make a
// condition of every child of the root (evaluated with and without an info list, their queries
// collected and reset), an unlockable manager's list (checked in passes), and the condition-action
// tables (applied and searched for events); the same bytes are read as an input action-map file.
// Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "db/ContentList.h"
#include "db/conditions/Condition.h"
#include "db/conditions/ConditionActions.h"
#include "db/conditions/Unlockable.h"
#include "db/fuzz/DbFuzzDocument.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/GVariant.h"

namespace {

void DbFuzzConditions(CZL_XmlElement* root) {
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    dblib::Condition* condition = dblib::CreateCondition(child);
    if (condition == nullptr) continue;
    dblib::ConditionInfo info;
    condition->Evaluate(&info);
    condition->Evaluate(nullptr);
    KIV::CGrowableArray<dblib::QueryText> texts;
    KIV::CGrowableArray<dblib::Condition*> conditions;
    KIV::CGrowableArray<KIV::MetadataQueryResult> results;
    condition->CollectQueries(texts, conditions, results);
    condition->ResetQuery();
    delete condition;
  }
}

void DbFuzzUnlockables(CZL_XmlElement* root) {
  dblib::UnlockableMng manager;
  manager.Load(root);
  manager.CheckUnlocks("", true);
  manager.CheckUnlocks("FUZZ", false);
  manager.LockAll();
}

void DbFuzzConditionActions(CZL_XmlElement* root) {
  const CObjectId package("DEFAULT_CONTENT");
  DB::ConditionActionList sets;
  DB::ConditionActionContextList contexts;
  DB::OverprintConfigurationListGroup overprints;
  sets.LoadElement(root, package);
  contexts.LoadElement(root, package);
  overprints.LoadElement(root, package);
  for (int i = 0; i < sets.CountRecords(); ++i) {
    const DB::ConditionActionSet* set = sets.GetAt(static_cast<KIV::uint32>(i));
    KIV::GVariant input;
    input.SetInt(100);
    KIV::GVariant output;
    DB::ApplyConditionActions(set, input, output);
    input.SetReal(2.5f);
    DB::ApplyConditionActions(set, input, output);
    KIV::GVariant event;
    DB::SelectEventAction(set, event);
    DB::FindConditionActionSet(&sets, set->m_Key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KIV::CInputManager input;
  input.LoadActionMapText("FuzzMap", reinterpret_cast<const char*>(data), size, "fuzz");
  CZL_XmlDoc* doc = DbFuzzDocument(data, size);
  if (doc == nullptr) return 0;
  DbFuzzConditions(doc->GetRoot());
  DbFuzzUnlockables(doc->GetRoot());
  DbFuzzConditionActions(doc->GetRoot());
  CZL_XmlMng::GetInstance()->Close(doc);
  return 0;
}

// Reading the dialog lists into the dialog manager's tables.
#include "flow/dialogs/DialogManager.h"
#include "genericlib/TextHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/TextCodec.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

bool DialogListNameIs(CZL_XmlElement* element, const char16_t* name) {
  const char16_t* own = element->GetNameW();
  return own != nullptr && WStrCompare(own, name) == 0;
}

KIV::TString<char> DialogListAttribute(CZL_XmlElement* element, const char16_t* name) {
  KIV::TString<char> out;
  out.AssignWide(element->GetAttributeW(name));
  return out;
}

KIV::TString<char> DialogListContent(CZL_XmlElement* element) {
  KIV::TString<char> out;
  out.AssignWide(element->GetStringW());
  return out;
}

// A decimal or hexadecimal number of the attribute; 0 when it is missing or not a number.
KIV::uint64 DialogListUInt64(CZL_XmlElement* element, const char16_t* name) {
  KIV::uint64 value = 0;
  if (!KIV::Metadata::TextCodec::ParseUInt64(DialogListAttribute(element, name).c_str(), &value)) return 0;
  return value;
}

// A text element: attribute "id" the dictionary key, optional "row" the row.
void DialogListReadText(CZL_XmlElement* element, TextLib::TextEntry& out) {
  KIV::uint16 row = 0;
  if (element->HasAttribute(u"row")) {
    KIV::int64 value = 0;
    if (KIV::Metadata::TextCodec::ParseInteger(DialogListAttribute(element, u"row").c_str(), 0, 0xFFFF, 16, &value)) {
      row = static_cast<KIV::uint16>(value);
    }
  }
  out = TextLib::TextEntry::FromKey(DialogListAttribute(element, u"id").c_str(), row);
}

}  // namespace

bool DialogManager::LoadDialogList(const char* path) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr || path[0] == '\0') return false;
  CZL_XmlDoc* document = manager->OpenDocument(path, true);
  if (document == nullptr) return false;
  if (!manager->ReadOrWrite(document, false) || document->GetRoot() == nullptr) {
    DialogsLog().Warning("the dialog list %s does not open", path);
    manager->Close(document);
    return false;
  }
  for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (DialogListNameIs(child, u"ParamList")) {
      ReadParamList(child, m_globalParams);
    } else if (DialogListNameIs(child, u"DialogList")) {
      for (CZL_XmlElement* dialog = child->GetFirstChild(); dialog != nullptr; dialog = dialog->GetNext()) {
        if (dialog->IsElement() && DialogListNameIs(dialog, u"Dialog")) ReadDialog(dialog);
      }
    }
  }
  manager->Close(document);
  return true;
}

void DialogManager::ReadParamList(CZL_XmlElement* element, ParamTable& table) {
  for (CZL_XmlElement* param = element->GetFirstChild(); param != nullptr; param = param->GetNext()) {
    if (!param->IsElement() || !DialogListNameIs(param, u"Param")) continue;
    const KIV::TString<char> name = DialogListAttribute(param, u"Name");
    AddString(name.c_str());
    DialogParamDescriptor descriptor;
    descriptor.id = CObjectId(name.c_str());
    if (table.Find(descriptor.id) != nullptr) continue;
    const KIV::TString<char> type = DialogListAttribute(param, u"Type");
    if (type.Equals("TextEntry")) {
      descriptor.kind = DialogParamDescriptor::kTextEntry;
    } else if (type.Equals("Data")) {
      descriptor.kind = DialogParamDescriptor::kData;
    }
    if (descriptor.kind != DialogParamDescriptor::kData) {
      for (CZL_XmlElement* value = param->GetFirstChild(); value != nullptr; value = value->GetNext()) {
        if (!value->IsElement() || !DialogListNameIs(value, u"Value")) continue;
        const KIV::TString<char> text = DialogListContent(value);
        AddString(text.c_str());
        descriptor.values.Insert(CObjectId(DialogListAttribute(value, u"Name").c_str()), CObjectId(text.c_str()));
      }
    }
    table.Insert(descriptor.id, descriptor);
  }
}

void DialogManager::ReadButtons(CZL_XmlElement* element, DialogTemplate& dialog) {
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    DialogButton button;
    for (CZL_XmlElement* part = child->GetFirstChild(); part != nullptr; part = part->GetNext()) {
      if (!part->IsElement()) continue;
      if (DialogListNameIs(part, u"Text")) {
        DialogListReadText(part, button.label);
      } else if (DialogListNameIs(part, u"Response")) {
        button.response = CObjectId(DialogListContent(part).c_str());
      } else if (DialogListNameIs(part, u"Param")) {
        button.value.SetString(DialogListContent(part).c_str());
      } else if (DialogListNameIs(part, u"ImageIcon")) {
        button.image = DialogListContent(part);
      } else if (DialogListNameIs(part, u"DefaultButton")) {
        // Counted over the whole template, inherited buttons included.
        dialog.defaultButton = dialog.buttons.Count();
      }
    }
    dialog.buttons.PushBack(button);
  }
}

void DialogManager::ReadDialog(CZL_XmlElement* element) {
  const KIV::TString<char> name = DialogListAttribute(element, u"id");
  const CObjectId id(name.c_str());
  // Kept so that a report about the dialog can name it.
  AddString(name.c_str());
  const KIV::TString<char> priority = DialogListAttribute(element, u"priority");
  KIV::int32 priorityValue = DialogTemplate::kPriorityDefault;
  if (priority.Equals("low")) {
    priorityValue = DialogTemplate::kPriorityLow;
  } else if (priority.Equals("high")) {
    priorityValue = DialogTemplate::kPriorityHigh;
  }
  bool exclusive = true;
  if (element->HasAttribute(u"exclusive_navigation")) {
    const KIV::TString<char> text = DialogListAttribute(element, u"exclusive_navigation");
    exclusive = text.Equals("true") || text.Equals("TRUE") || text.Equals("1");
  }

  DialogEntry entry;
  if (element->HasAttribute(u"inheritedFrom")) {
    if (const DialogEntry* base = m_dialogs.Find(CObjectId(DialogListAttribute(element, u"inheritedFrom").c_str()))) {
      entry.dialog = base->dialog;
    }
  }
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (DialogListNameIs(child, u"TimeRestrictions")) {
      for (CZL_XmlElement* time = child->GetFirstChild(); time != nullptr; time = time->GetNext()) {
        if (!time->IsElement() || !DialogListNameIs(time, u"Time")) continue;
        entry.dialog.timeRestrictions.PushBack(
            DialogTimeRestriction{DialogListUInt64(time, u"DeltaTime"), DialogListUInt64(time, u"MinDisplayTime")});
      }
    } else if (DialogListNameIs(child, u"ParamList")) {
      ReadParamList(child, entry.params);
    } else if (DialogListNameIs(child, u"Title")) {
      DialogListReadText(child, entry.dialog.title);
    } else if (DialogListNameIs(child, u"Subtitle")) {
      DialogListReadText(child, entry.dialog.subtitle);
    } else if (DialogListNameIs(child, u"MainText")) {
      DialogListReadText(child, entry.dialog.mainText);
    } else if (DialogListNameIs(child, u"ButtonList")) {
      ReadButtons(child, entry.dialog);
    }
  }
  if (element->HasAttribute(u"family")) entry.dialog.family = DialogListAttribute(element, u"family");
  entry.dialog.exclusiveNavigation = exclusive;
  entry.dialog.priority = priorityValue;
  m_dialogs.InsertOrAssign(id, entry);
}

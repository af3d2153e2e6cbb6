/*
 * Turns a pace-note XML document into two arrays: heap-allocated note descriptors and curve-flag
 * icons held by value. Load opens the document through the XML manager, hands its root to Read and
 * closes it again. Read appends to what the arrays already hold, so lists add up unless Clear runs
 * in between.
 */
#include "challenges/CodriverPacenotesList.h"

#include <cstdlib>
#include <cstring>

#include "challenges/CodriverMessageNode.h"
#include "db/conditions/Condition.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

// strncpy writes no terminator when the text fills the buffer, so the last byte is set by hand: a
// 16-byte note name keeps at most 15 characters.
void CopyCut(char* out, int size, const KIV::TString<char>& text) {
  std::strncpy(out, text.c_str(), static_cast<size_t>(size - 1));
  out[size - 1] = '\0';
}

float FloatOf(const KIV::TString<char>& text) { return std::strtof(text.c_str(), nullptr); }

}  // namespace

void CodriverPacenotesList::Clear() {
  for (AudioPacenoteDescriptor* note : AudioNotes) delete note;
  AudioNotes.ClearAndFree();
  NoteIcons.ClearAndFree();
}

void CodriverPacenotesList::Read(CZL_XmlElement* root) {
  if (root == nullptr) return;
  for (CZL_XmlElement* list = root->GetFirstChild(); list != nullptr; list = list->GetNext()) {
    if (CodriverElementIs(list, u"PacenotesList")) {
      for (CZL_XmlElement* item = list->GetFirstChild(); item != nullptr; item = item->GetNext()) {
        if (!CodriverElementIs(item, u"Pacenotes")) continue;
        const KIV::TString<char> distance = dblib::AttributeText(item, u"distance");
        // Skipped because strtof would turn the empty text into 0 and place the note at the very
        // start.
        if (distance.Length() == 0) continue;
        auto* note = new AudioPacenoteDescriptor();
        note->Distance = FloatOf(distance);
        for (CZL_XmlElement* child = item->GetFirstChild(); child != nullptr; child = child->GetNext()) {
          if (!CodriverElementIs(child, u"Note") || note->NumOfNotes >= AudioPacenoteDescriptor::kMaxNotes) continue;
          CopyCut(note->Notes[note->NumOfNotes++], AudioPacenoteDescriptor::kNoteSize,
                  dblib::AttributeText(child, u"type"));
        }
        // The array takes ownership only when PushBack succeeds; otherwise the note has no other
        // owner and is freed here.
        if (!AudioNotes.PushBack(note)) delete note;
      }
    } else if (CodriverElementIs(list, u"CurveFlagList")) {
      for (CZL_XmlElement* item = list->GetFirstChild(); item != nullptr; item = item->GetNext()) {
        if (!item->IsElement()) continue;
        CZL_PaceNoteIcon icon;
        CopyCut(icon.PaceNoteType, CZL_PaceNoteIcon::kTypeSize, dblib::AttributeText(item, u"type"));
        icon.Distance = FloatOf(dblib::AttributeText(item, u"distance"));
        NoteIcons.PushBack(icon);
      }
    }
  }
}

bool CodriverPacenotesList::Load(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr) return false;
  CZL_XmlDoc* doc = manager->OpenDocument(path, true);
  if (doc == nullptr) return false;
  const bool read = manager->ReadOrWrite(doc, false);
  if (read) Read(doc->GetRoot());
  // Reached after a failed read too, so an opened document is closed on both outcomes.
  manager->Close(doc);
  return read;
}

#pragma once
// The track's pace-note list (its "CodriverPacenotesList" file): the notes the co-driver reads at
// their distances from the start of the stage, and the curve flags shown along the way.
//
//   <Codriver>
//     <PacenotesList>
//       <Pacenotes distance="120.5"><Note type="Left3"/><Note type="Long"/></Pacenotes>
//     </PacenotesList>
//     <CurveFlagList><Flag type="Left3" distance="118"/></CurveFlagList>
//   </Codriver>
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

struct AudioPacenoteDescriptor {
  static constexpr int kMaxNotes = 6;
  static constexpr int kNoteSize = 16;
  float Distance = 0.0f;  // metres from the start of the stage
  KIV::int32 NumOfNotes = 0;
  char Notes[kMaxNotes][kNoteSize] = {};
  // "Distance", "NumOfNotes", "Notes0" .. "Notes5".
  static KIV::Metadata::Class* GetMetadata();
};

struct CZL_PaceNoteIcon {
  static constexpr int kTypeSize = 256;
  char PaceNoteType[kTypeSize] = {};
  float Distance = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

struct CodriverPacenotesList {
  CodriverPacenotesList() = default;
  CodriverPacenotesList(const CodriverPacenotesList&) = delete;
  CodriverPacenotesList& operator=(const CodriverPacenotesList&) = delete;
  ~CodriverPacenotesList() { Clear(); }
  void Clear();

  // Reads the file (nothing for a null or empty path); false when it cannot be opened or read. A
  // "Pacenotes" element keeps its first six notes.
  bool Load(const char* path);
  void Read(CZL_XmlElement* root);

  KIV::CGrowableArray<AudioPacenoteDescriptor*> AudioNotes;  // owned, in file order
  KIV::CGrowableArray<CZL_PaceNoteIcon> NoteIcons;
};

/*
 * Describes the photo-save record to the metadata registry as one integer property, through a
 * class marked as not creatable, when the global pointer below is initialised.
 */
#include "career/PhotoSavedParams.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

KIV::Metadata::Class* PhotoSavedParams::GetMetadata() {
  using R = PhotoSavedParams;
  return DescribeClass<R, 1, kNotCreatable>({"PhotoSavedParams"}, [](ClassProperties& p) {
    p.Add<GInt>("m_iPhotoCount", offsetof(R, m_iPhotoCount), sizeof(GInt));
  });
}

// Built at start-up, with the career's other records.
extern const KIV::Metadata::Class* const g_PhotoSavedParamsClass;
const KIV::Metadata::Class* const g_PhotoSavedParamsClass = PhotoSavedParams::GetMetadata();

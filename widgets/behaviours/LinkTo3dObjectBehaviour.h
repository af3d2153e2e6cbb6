#pragma once
// LinkTo3dObjectBehaviour: every frame gives its widget's clip the world matrix of a 3D object of
// the view's 3D world ("Object3DName", or the "IndexSelectedObject"-th of "PushObject3DName"), or a
// matrix read from the engine's metadata ("PushMetadataMatrixInList"); with "ScaleWith2Points" it
// stretches the clip between two such matrices. The matrix is set only when it changed.
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

class CPropertiesRegister;

namespace KIV {
class CObject3d;
}

namespace Widgets {

const ClassID& LinkTo3dObjectBehaviourClassId();

class LinkTo3dObjectBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;
  using Parameters = DataView::StringArray<128>;

  LinkTo3dObjectBehaviour(const char* name, View* ownerView);
  ~LinkTo3dObjectBehaviour() override;

  const ClassID& GetClassID() const override { return LinkTo3dObjectBehaviourClassId(); }
  // "RebindMetadata" gives the view every matrix's value setter again; always false.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void Update(float frameTime) override;

  // The matrix the widget follows this frame; false when there is none.
  bool CurrentMatrix(KIV::GMatrix* out);
  // The object the widget follows: the selected entry of the list, else "Object3DName".
  CObjectId CurrentObject() const;

  // ---- descriptor keys
  void PushObject3DName(const Text& name);
  void PushMultipleObject3DName(const Parameters& names);
  void PushMetadataMatrixInList(const Text& query);
  void SetScaleWith2Points(const Parameters& indices);
  void SetActualIndex(int index) { indexSelectedObject.Set(index); }
  void SetActiveDebugDraw(bool on) { m_debugDraw = on; }
  void Set2dScaleToFit(bool on) { m_scaleToFit = on; }
  static void RegisterProperties(CPropertiesRegister& r);

  int GetMatrixCount() const { return m_matrices.Count(); }

  DataView::UIProperty<int> indexSelectedObject{"IndexSelectedObject", 0};
  DataView::UIProperty<CObjectId> object3DName{"Object3DName"};
  DataView::UIProperty<Text> boundsArea{"BB_Area"};

 private:
  KIV::CObject3d* FindObject(const CObjectId& id);
  bool MatrixAt(int index, KIV::GMatrix* out) const;
  void PlaceSingle();
  void PlaceBetweenPoints();
  void Assign(const KIV::GMatrix& matrix);

  bool m_scaleToFit = false;
  bool m_twoPoints = false;
  int m_firstPoint = -1;
  int m_secondPoint = -1;
  bool m_matrixMode = false;
  KIV::CGrowableArray<Text> m_matrixQueries;
  KIV::CGrowableArray<DataView::UIProperty<KIV::GMatrix>*> m_matrices;
  bool m_objectList = false;
  KIV::CGrowableArray<CObjectId> m_objectNames;
  int m_cacheIndex = -1;
  bool m_debugDraw = false;
};

}  // namespace Widgets

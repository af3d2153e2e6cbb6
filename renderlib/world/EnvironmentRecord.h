#pragma once
// RenderLib::EnvironmentRecord: the world's lighting as the dynamic objects take it, one record for
// the whole world. The input fillers hand a reference to it, with the world's environment counter, to
// every vehicle and rider; their dynamic-parameter behaviours copy it into materials when the counter
// moves.
namespace RenderLib {

struct EnvironmentRecord {
  // The shadows' colour intensity and the screen-space occlusion's strength, both 0 to 1.
  float m_Extra[2] = {0, 0};
  // The sky light's colour, then the ambient modulation (RGB multiplier, bias): the same terms the
  // world gives the static scene as global parameters.
  float m_Lighting[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

}  // namespace RenderLib

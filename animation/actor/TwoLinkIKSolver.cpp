/*
 * Solves a two-bone chain in closed form and turns its joints in the global matrix buffer. Update
 * reads the joint positions, the goal and the bend direction, and asks SolveTwoLinkIK for the
 * middle joint's new place. It then swings the start joint to bring the middle there, and the
 * middle joint to aim the end at the goal. The second swing depends on the first having already
 * moved the children.
 */
#include "animation/actor/TwoLinkIKSolver.h"

#include <cmath>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Node.h"

namespace AnimKit {

using MCore::Matrix;
using MCore::Vector3;

namespace {

// Squared lengths up to 1e-6, that is lengths up to about 0.001, count as zero.
float LengthOrZero(const Vector3& v) {
  const float sq = v.SquareLength();
  return sq <= 1e-6f ? 0.0f : std::sqrt(sq);
}

// The matrix turns row vectors by the rotation from 'from' onto 'to', about the origin.
Matrix ArcMatrix(const Vector3& from, const Vector3& to) {
  return Matrix::FromQuatTrans(MCore::Quaternion::ShortestArc(from, to), Vector3(0.0f, 0.0f, 0.0f));
}

}  // namespace

TwoLinkIKSolver::TwoLinkIKSolver(ActorInstance* instance, uint32_t endNode) : WorldSpaceController(instance) {
  const Actor* actor = instance->GetActor();
  if (endNode >= actor->GetNumNodes()) {
    return;
  }
  const int32_t middle = actor->GetNode(endNode)->GetParentIndex();
  const int32_t start = middle >= 0 ? actor->GetNode(static_cast<uint32_t>(middle))->GetParentIndex() : -1;
  // Kept even when the ancestors are missing; m_startNode stays -1 then, which makes Update return
  // at once.
  m_endNode = static_cast<int32_t>(endNode);
  if (start < 0) {
    return;
  }
  m_middleNode = middle;
  m_startNode = start;
  // Marks the start and everything below it, so that nodes hanging off the chain are blended into
  // the instance along with it.
  SetNodeValueRecursive(static_cast<uint32_t>(start), 1);
}

// The indices are only range-checked. The middle must lie below the start and the end below the
// middle, as Update relies on each swing carrying the later joints along.
TwoLinkIKSolver::TwoLinkIKSolver(ActorInstance* instance, uint32_t startNode, uint32_t middleNode, uint32_t endNode)
    : WorldSpaceController(instance) {
  const uint32_t n = instance->GetActor()->GetNumNodes();
  if (startNode >= n || middleNode >= n || endNode >= n) {
    return;
  }
  m_startNode = static_cast<int32_t>(startNode);
  m_middleNode = static_cast<int32_t>(middleNode);
  m_endNode = static_cast<int32_t>(endNode);
  SetNodeValueRecursive(startNode, 1);
}

WorldSpaceController* TwoLinkIKSolver::Clone(ActorInstance* instance) {
  // An unset end node of -1 turns into 0xFFFFFFFF, which the constructor rejects, so the clone
  // drives nothing either.
  TwoLinkIKSolver* c = new TwoLinkIKSolver(instance, static_cast<uint32_t>(m_endNode));
  c->m_goalNode = m_goalNode;
  c->m_goal = m_goal;
  c->m_bendDirection = m_bendDirection;
  c->CopyBlendState(*this);
  return c;
}

Vector3 SolveTwoLinkIK(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& goal, const Vector3& bend,
                       bool* outReachable) {
  const Vector3 toGoal = goal - p0;
  const float L = LengthOrZero(toGoal);
  const float u = LengthOrZero(p1 - p0);
  const float v = LengthOrZero(p2 - p1);
  float d;
  if (L > 1e-6f) {
    // Law of cosines: d is how far along the goal line the middle joint sits, h below its distance
    // from that line. Bones of 5 and 5 with the goal at 6 give d = 3 and h = 4. With the goal at
    // 12, d = 6 is cut to 5 and h is 0, a straight chain.
    d = ((u * u - v * v) / L + L) * 0.5f;
    if (u < d) d = u;
  } else {
    d = L;
    if (L > u) d = u;
  }
  if (d < 0.0f) d = 0.0f;
  const float hh = u * u - d * d;
  const float h = hh <= 1e-6f ? 0.0f : std::sqrt(hh);
  const float goalSq = toGoal.SquareLength();
  const Vector3 n = goalSq > 0.0f ? toGoal * (1.0f / std::sqrt(goalSq)) : Vector3(0.0f, 0.0f, 0.0f);
  // Only the part of bend perpendicular to the goal line counts. A parallel bend leaves zero,
  // which must not be normalised.
  Vector3 p = bend - n * bend.Dot(n);
  if (p.SquareLength() > 0.0f) {
    p.Normalize();
  }
  if (outReachable) {
    *outReachable = d > 1e-6f && d < u + 1e-6f;
  }
  return p0 + p * h + n * d;
}

bool TwoLinkIKSolver::Solve(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& goal, const Vector3& bend,
                            Vector3& out) {
  bool reachable = false;
  out = SolveTwoLinkIK(p0, p1, p2, goal, bend, &reachable);
  return reachable;
}

void TwoLinkIKSolver::CalcMatrixFromDirections(const Vector3& first, const Vector3& second, Matrix& out) {
  Vector3 x = first;
  if (x.Length() > 0.0f) x.Normalize();
  // Removes the part along x: (1, 1, 0) against (1, 0, 0) leaves (0, 1, 0). Parallel directions
  // leave rows 1 and 2 zero.
  Vector3 y = second - x * second.Dot(x);
  if (y.Length() > 0.0f) y.Normalize();
  out.SetRow(0, x);
  out.SetRow(1, y);
  out.SetRow(2, x.Cross(y));
}

void TwoLinkIKSolver::Update(NodeMatrixBuffer& buffer, float) {
  const uint32_t numNodes = buffer.GetNumMatrices();
  if (m_startNode < 0 || static_cast<uint32_t>(m_endNode) >= numNodes) {
    return;
  }
  Matrix* matrices = buffer.GetMatrices();
  const uint32_t s = static_cast<uint32_t>(m_startNode);
  const uint32_t m = static_cast<uint32_t>(m_middleNode);
  const uint32_t e = static_cast<uint32_t>(m_endNode);
  const Vector3 S = matrices[s].GetTranslation();
  const Vector3 M = matrices[m].GetTranslation();
  const Vector3 E = matrices[e].GetTranslation();
  // An unset or out-of-range goal node falls back to the fixed goal.
  const Vector3 G = m_goalNode >= 0 && static_cast<uint32_t>(m_goalNode) < numNodes ? matrices[m_goalNode].GetTranslation() : m_goal;
  Vector3 bend = m_bendDirection;
  if (m_useBendDirectionNode && m_bendDirectionNode >= 0 && static_cast<uint32_t>(m_bendDirectionNode) < numNodes) {
    bend = matrices[m_bendDirectionNode].TransformVector(m_nodeBendDirection);
  }
  Vector3 newMiddle;
  m_reached = Solve(S, M, E, G, bend, newMiddle);

  Matrix startMatrix = matrices[s] * ArcMatrix(M - S, newMiddle - S);
  // The arc turns about the origin and so moves the translation too; this puts the joint back in
  // place.
  startMatrix.SetTranslation(S);
  m_actorInstance->SetGlobalMatrixRecursive(s, &startMatrix, matrices);

  // Read again because the first swing moved both joints; M and E are out of date.
  const Vector3 M2 = matrices[m].GetTranslation();
  const Vector3 E2 = matrices[e].GetTranslation();
  // This only turns the lower bone, so the end lands on the goal when their distance from the
  // middle joint matches, and otherwise just points at it.
  Matrix middleMatrix = matrices[m] * ArcMatrix(E2 - M2, G - M2);
  middleMatrix.SetTranslation(M2);
  m_actorInstance->SetGlobalMatrixRecursive(m, &middleMatrix, matrices);
}

}  // namespace AnimKit

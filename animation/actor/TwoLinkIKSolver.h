#pragma once
// The kit's own world-space controller: bends a three-node chain (start, middle, end joint) so that
// its end reaches a goal, the middle joint bending towards a chosen direction.
#include <cstdint>

#include "animation/actor/WorldSpaceController.h"
#include "animation/mcore/Vector.h"

namespace AnimKit {

// The middle joint's new position B' for a two-bone chain start A, middle B, end E reaching for the
// goal G, bending towards D; out of reach, the middle joint lies on the line towards the goal at
// the upper bone's length. outReachable (when given) tells whether the goal lies within reach.
MCore::Vector3 SolveTwoLinkIK(const MCore::Vector3& a, const MCore::Vector3& b, const MCore::Vector3& e,
                              const MCore::Vector3& g, const MCore::Vector3& d, bool* outReachable = nullptr);

class TwoLinkIKSolver : public WorldSpaceController {
 public:
  enum : uint32_t { TYPE_ID = 0x10123001u };

  // The middle node is the end's parent, the start the middle's parent. An end node without two
  // ancestors gives a solver that drives nothing.
  TwoLinkIKSolver(ActorInstance* instance, uint32_t endNode);
  TwoLinkIKSolver(ActorInstance* instance, uint32_t startNode, uint32_t middleNode, uint32_t endNode);

  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "TwoLinkIKSolver"; }
  WorldSpaceController* Clone(ActorInstance* instance) override;
  void Update(NodeMatrixBuffer& buffer, float timeDelta) override;

  // The middle joint's new position for a chain start-middle-end reaching for the goal; true when the
  // goal lies within reach.
  static bool Solve(const MCore::Vector3& start, const MCore::Vector3& middle, const MCore::Vector3& end,
                    const MCore::Vector3& goal, const MCore::Vector3& bend, MCore::Vector3& outMiddle);
  // Row 0 the first direction, row 1 the second made perpendicular to it, row 2 their cross product.
  static void CalcMatrixFromDirections(const MCore::Vector3& first, const MCore::Vector3& second, MCore::Matrix& out);

  void SetGoal(const MCore::Vector3& goal) { m_goal = goal; }
  const MCore::Vector3& GetGoal() const { return m_goal; }
  void SetGoalNode(int32_t node) { m_goalNode = node; }
  int32_t GetGoalNode() const { return m_goalNode; }
  void SetBendDirection(const MCore::Vector3& d) { m_bendDirection = d; }
  const MCore::Vector3& GetBendDirection() const { return m_bendDirection; }
  void SetNodeBendDirection(const MCore::Vector3& d, int32_t node) {
    m_nodeBendDirection = d;
    m_bendDirectionNode = node;
  }
  void SetNodeBendDirectionVector(const MCore::Vector3& d) { m_nodeBendDirection = d; }
  const MCore::Vector3& GetNodeBendDirection() const { return m_nodeBendDirection; }
  void SetBendDirectionNode(int32_t node) { m_bendDirectionNode = node; }
  int32_t GetBendDirectionNode() const { return m_bendDirectionNode; }
  void SetUseBendDirectionNode(bool use) { m_useBendDirectionNode = use; }
  bool GetUseBendDirectionNode() const { return m_useBendDirectionNode; }
  bool HasReachedGoal() const { return m_reached; }
  bool IsValid() const { return m_startNode >= 0; }
  int32_t GetStartNode() const { return m_startNode; }
  int32_t GetMiddleNode() const { return m_middleNode; }
  int32_t GetEndNode() const { return m_endNode; }

 private:
  MCore::Vector3 m_goal{0.0f, 0.0f, 0.0f};
  MCore::Vector3 m_bendDirection{0.0f, -1.0f, 0.0f};
  MCore::Vector3 m_nodeBendDirection{0.0f, -1.0f, 0.0f};
  int32_t m_startNode = -1;
  int32_t m_middleNode = -1;
  int32_t m_endNode = -1;
  int32_t m_goalNode = -1;
  int32_t m_bendDirectionNode = -1;
  bool m_reached = false;
  bool m_useBendDirectionNode = false;
};

}  // namespace AnimKit

#pragma once
// Evaluation transitions: "LEFT OP RIGHT", two typed operands compared by one operator, such as
// "[Int:Count] >= (Int:3)". An operand is one delimiter, "Type:Text" and one closing delimiter:
//   (Type:Text)  a literal, parsed as a bound property of the type parses text;
//   $Type:Text$  a metadata query (any "$" in either operand makes the whole evaluation one);
//   [Type:Text]  a property of the owning behaviour's first target, by name or "child.path.name".
// Properties and queries are found lazily by Check and kept until ClearCache; a value is read at
// every Check, never cached.
#include "kiv/core/TString.h"
#include "widgets/fsm/FSM_Transition.h"

namespace Widgets {

class Behaviour;

class FSM_TransitionEvaluation : public FSM_TransitionInterface {
 public:
  enum Operator : int { kEqual = 1, kNotEqual = 2, kMore = 3, kLess = 4, kMoreOrEqual = 5, kLessOrEqual = 6 };

  // Only the typed kinds fire.
  bool Check() override { return false; }
  virtual void ResolveOperands() {}

  int GetOperator() const { return m_operator; }
  const KIV::TString<char>& GetLeftType() const { return m_leftType; }
  const KIV::TString<char>& GetLeftText() const { return m_leftText; }
  const KIV::TString<char>& GetRightType() const { return m_rightType; }
  const KIV::TString<char>& GetRightText() const { return m_rightText; }
  bool IsLeftLiteral() const { return m_leftIsLiteral != 0; }
  bool IsRightLiteral() const { return m_rightIsLiteral != 0; }
  // True for the metadata kinds.
  virtual bool IsMetadata() const { return false; }

  // Operator code of a token ("==", "Egual", ">=", "SuperiorOrEgual", ...), case-sensitive;
  // any other token is equal.
  static int OperatorOf(const char* token);

  // The parsed operands and operator; used by the creator.
  struct Operands {
    KIV::TString<char> leftType, leftText, rightType, rightText;
    bool leftLiteral = false, rightLiteral = false, metadata = false;
    int op = kEqual;
  };
  // False with fewer than three blank-separated tokens.
  static bool ParseExpression(const char* expression, Operands& out);

 protected:
  void SetOperands(const Operands& operands, const char* target);

  KIV::TString<char> m_leftType;
  KIV::TString<char> m_leftText;
  unsigned char m_leftIsLiteral = 0;
  KIV::TString<char> m_rightType;
  KIV::TString<char> m_rightText;
  unsigned char m_rightIsLiteral = 0;
  int m_operator = kEqual;
};

// The evaluation of the type pair the expression names, or null (fewer than three tokens, or a pair
// no kind compares: "String", "ObjectId" without "$", "Int" against "Real" with "$" ...). owner is
// the behaviour whose first target holds the properties; it is not owned.
FSM_TransitionEvaluation* CreateEvaluationTransition(const char* expression, const char* target, Behaviour* owner);

}  // namespace Widgets

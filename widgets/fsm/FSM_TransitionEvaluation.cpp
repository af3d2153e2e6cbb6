/*
 * Turns a text comparison of two operands into a transition that fires while the comparison holds.
 * CreateEvaluationTransition parses the text, then picks a template instance by the two type words
 * and by whether a metadata query is involved. Properties and query results are looked up at check
 * time, not at construction, so a transition can be built before the things it reads exist, and a
 * check that lacks an operand tries to find it again. Found properties stay cached and watched
 * between checks, whereas a completed metadata comparison drops its addresses.
 */
#include "widgets/fsm/FSM_TransitionEvaluation.h"

#include <cstring>
#include <strings.h>
#include <type_traits>

#include "kiv/meta/MetadataQuery.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/dataview/UIProperty.h"

namespace Widgets {

namespace {

// A view into the expression text, without a terminator of its own: it must be read by length and
// is valid only while that text lives.
struct Token {
  const char* begin = nullptr;
  int length = 0;
  bool Has(char c) const { return std::memchr(begin, c, static_cast<size_t>(length)) != nullptr; }
};

// "Type:Text" between the first and the last character; both empty without ":".
void SplitOperand(const Token& token, KIV::TString<char>& type, KIV::TString<char>& text) {
  type = "";
  text = "";
  // A shorter token has no first and last character to strip; the inner length would be negative.
  if (token.length < 2) return;
  // The outer characters are dropped without being looked at: "(Int:5)" gives the type Int and the
  // text 5.
  const char* inner = token.begin + 1;
  const int innerLength = token.length - 2;
  const char* colon = static_cast<const char*>(std::memchr(inner, ':', static_cast<size_t>(innerLength)));
  if (colon == nullptr) return;
  type = KIV::TString<char>(inner, static_cast<int>(colon - inner));
  const char* rest = colon + 1;
  const int restLength = innerLength - static_cast<int>(rest - inner);
  // A second colon ends the text, so "(Real:1.5:x)" still gives 1.5.
  const char* second = static_cast<const char*>(std::memchr(rest, ':', static_cast<size_t>(restLength)));
  text = KIV::TString<char>(rest, second != nullptr ? static_cast<int>(second - rest) : restLength);
}

bool TypeIs(const KIV::TString<char>& type, const char* name) { return strcasecmp(type.c_str(), name) == 0; }

bool IsPropertyType(const KIV::TString<char>& type) {
  for (const char* name : {"String", "Int", "UInt", "Real", "Bool"}) {
    if (TypeIs(type, name)) return true;
  }
  return false;
}

// Two bools know only equality, and an ordering operator on them gives false. Identifiers are
// compared by their 64-bit numbers, so "more" and "less" follow those numbers.
template <class A, class B>
bool Compare(const A& a, const B& b, int op) {
  if constexpr (std::is_same_v<A, bool>) {
    if (op == FSM_TransitionEvaluation::kEqual) return a == b;
    if (op == FSM_TransitionEvaluation::kNotEqual) return a != b;
    return false;
  } else if constexpr (std::is_same_v<A, CObjectId>) {
    return Compare(a.ToUInt64(), b.ToUInt64(), op);
  } else {
    // A float on either side: both as floating point; int with int signed; any unsigned mix unsigned.
    using Common = std::conditional_t<
        std::is_floating_point_v<A> || std::is_floating_point_v<B>, double,
        std::conditional_t<std::is_signed_v<A> && std::is_signed_v<B>, long long,
                           std::conditional_t<(sizeof(A) > 4 || sizeof(B) > 4), unsigned long long, unsigned int>>>;
    // Converting first fixes the meaning of mixed signs: int -1 against unsigned 1 becomes
    // 4294967295 against 1, so kLess is false and kMore is true. Two ints are widened as signed
    // values, and there -1 is less than 1.
    const Common left = static_cast<Common>(a);
    const Common right = static_cast<Common>(b);
    switch (op) {
      case FSM_TransitionEvaluation::kNotEqual: return left != right;
      case FSM_TransitionEvaluation::kMore: return left > right;
      case FSM_TransitionEvaluation::kLess: return left < right;
      case FSM_TransitionEvaluation::kMoreOrEqual: return left >= right;
      case FSM_TransitionEvaluation::kLessOrEqual: return left <= right;
      default: return left == right;
    }
  }
}

// The element property of value type T at path, or null (missing, or of another type).
template <class T>
DataView::UIInterfaceProperty<T>* FindTyped(UIElement* element, const char* path) {
  // No conversion takes place: the type word in the expression has to match the property's own
  // value type. An int property named as "Real" gives null here, and the transition does not fire.
  return dynamic_cast<DataView::UIInterfaceProperty<T>*>(FindPropertyByPath(element, path));
}

// Element properties and literals. The transition listens to the properties it found: a property
// destroyed with its element leaves the listener, and the cache forgets it before it is read again.
template <class A, class B>
class FSM_TransitionEvaluationTemplate : public FSM_TransitionEvaluation, public DataView::UIPropertyListener {
 public:
  // SetOperands comes first because ParseLiterals reads the texts and literal marks it stores.
  // Properties are left for the first check.
  FSM_TransitionEvaluationTemplate(const Operands& operands, const char* target, Behaviour* owner)
      : m_owner(owner), m_leftLiteral(""), m_rightLiteral("") {
    SetOperands(operands, target);
    ParseLiterals();
  }

  void ResolveOperands() override {
    if (m_owner == nullptr) return;
    // Property paths start from the owner's target element at index 0. Without that element the
    // pointers stay as they are, and a later check tries again.
    UIElement* element = m_owner->GetTargetElement(0);
    if (element == nullptr) return;
    ParseLiterals();
    if (!IsLeftLiteral() && IsPropertyType(m_leftType)) m_left = Watch(FindTyped<A>(element, m_leftText.c_str()));
    if (!IsRightLiteral() && IsPropertyType(m_rightType)) m_right = Watch(FindTyped<B>(element, m_rightText.c_str()));
  }
  // Listening ends before the pointers are cleared, since they are needed to reach the properties.
  // The next check then looks the properties up anew.
  void ClearCache() override {
    Unwatch(m_left);
    Unwatch(m_right);
    m_left = nullptr;
    m_right = nullptr;
  }
  // Changes need no reaction because each check reads the current value. The listener is
  // registered so that Observes can tell whether a cached property still exists.
  void OnPropertyChanged(DataView::UIGenericInterfaceProperty*) override {}

 protected:
  bool Ready() {
    // A cached property that is gone is never read: its element was destroyed.
    if (m_left != nullptr && !Observes(m_left)) m_left = nullptr;
    if (m_right != nullptr && !Observes(m_right)) m_right = nullptr;
    // One missing side is enough to resolve again; the test below then decides whether both can be
    // read.
    if ((!IsLeftLiteral() && m_left == nullptr) || (!IsRightLiteral() && m_right == nullptr)) ResolveOperands();
    return (IsLeftLiteral() || m_left != nullptr) && (IsRightLiteral() || m_right != nullptr);
  }
  // Left and Right follow the cached pointer without a test, so they may be called only after
  // Ready has returned true.
  A Left() { return IsLeftLiteral() ? m_leftLiteral.Get() : m_left->Get(); }
  B Right() { return IsRightLiteral() ? m_rightLiteral.Get() : m_right->Get(); }

 private:
  void ParseLiterals() {
    if (IsLeftLiteral()) m_leftLiteral.SetFromString(m_leftText.c_str());
    if (IsRightLiteral()) m_rightLiteral.SetFromString(m_rightText.c_str());
  }
  template <class P>
  P* Watch(P* property) {
    if (property != nullptr) property->AddListener(this);
    return property;
  }
  void Unwatch(DataView::UIGenericInterfaceProperty* property) {
    // Observes is asked first because a destroyed property has already left this listener, and
    // calling RemoveListener through its old pointer would touch freed memory.
    if (property != nullptr && Observes(property)) property->RemoveListener(this);
  }

  // Not owned. Resolving calls it during checks, so it must outlive the transition.
  Behaviour* m_owner;
  DataView::UIInterfaceProperty<A>* m_left = nullptr;
  DataView::UIInterfaceProperty<B>* m_right = nullptr;
  DataView::UIProperty<A> m_leftLiteral;
  DataView::UIProperty<B> m_rightLiteral;
};

template <class A, class B>
class FSM_TransitionEvaluationTemplate_OperatorAll : public FSM_TransitionEvaluationTemplate<A, B> {
 public:
  using FSM_TransitionEvaluationTemplate<A, B>::FSM_TransitionEvaluationTemplate;
  // The short circuit matters: the operands are read only once Ready has confirmed them.
  bool Check() override { return this->Ready() && Compare(this->Left(), this->Right(), this->m_operator); }
};

// The form for types without an order. Any operator other than kEqual and kNotEqual makes Check
// false, whatever the two values are.
template <class A, class B>
class FSM_TransitionEvaluationTemplate_OperatorEgual : public FSM_TransitionEvaluationTemplate<A, B> {
 public:
  using FSM_TransitionEvaluationTemplate<A, B>::FSM_TransitionEvaluationTemplate;
  bool Check() override {
    const int op = this->m_operator;
    if (!this->Ready()) return false;
    const A left = this->Left();
    const B right = this->Right();
    return (op == FSM_TransitionEvaluation::kEqual && left == right) ||
           (op == FSM_TransitionEvaluation::kNotEqual && left != right);
  }
};

// Metadata queries and literals.
template <class A, class B>
class FSM_TransitionEvaluationMetadata : public FSM_TransitionEvaluation {
 public:
  FSM_TransitionEvaluationMetadata(const Operands& operands, const char* target)
      : m_leftLiteral(""), m_rightLiteral("") {
    SetOperands(operands, target);
    ResolveLiterals();
  }
  bool IsMetadata() const override { return true; }

  void ResolveOperands() override {
    ResolveLiterals();
    // Only a side that has no address yet is queried.
    if (!IsLeftLiteral() && m_left == nullptr) m_left = static_cast<const A*>(Query(m_leftText));
    if (!IsRightLiteral() && m_right == nullptr) m_right = static_cast<const B*>(Query(m_rightText));
  }
  // Queries register no listener, so dropping the addresses is all there is to undo.
  void ClearCache() override {
    m_left = nullptr;
    m_right = nullptr;
  }
  bool Check() override {
    if ((!IsLeftLiteral() && m_left == nullptr) || (!IsRightLiteral() && m_right == nullptr)) ResolveOperands();
    // Tested again after resolving: a query that found nothing leaves its side null, and the
    // transition does not fire.
    if ((!IsLeftLiteral() && m_left == nullptr) || (!IsRightLiteral() && m_right == nullptr)) return false;
    // The values are copied out here because ClearCache drops the addresses before the comparison
    // runs.
    const A left = IsLeftLiteral() ? m_leftLiteral.Get() : *m_left;
    const B right = IsRightLiteral() ? m_rightLiteral.Get() : *m_right;
    // A reflected value lives in an object the registry does not keep alive and tells no reader of
    // its end: the address serves this check only and is queried again at the next.
    ClearCache();
    return Compare(left, right, m_operator);
  }

 private:
  // Gives the address of the first result, or null when the query fails or finds nothing; further
  // results are ignored. The address is untyped and callers cast it to A or B, so the expression's
  // type word must name the value's real type.
  static const void* Query(const KIV::TString<char>& text) {
    const KIV::MetadataQuery query(text.c_str(), nullptr);
    KIV::MetadataQueryResult result;
    if (!query.Execute(result) || result.IsEmpty()) return nullptr;
    return result.GetResult(0);
  }
  void ResolveLiterals() {
    if (IsLeftLiteral()) m_leftLiteral.SetFromString(m_leftText.c_str());
    if (IsRightLiteral()) m_rightLiteral.SetFromString(m_rightText.c_str());
  }

  const A* m_left = nullptr;
  const B* m_right = nullptr;
  DataView::UIProperty<A> m_leftLiteral;
  DataView::UIProperty<B> m_rightLiteral;
};

// 0 float, 1 int, 2 unsigned int; -1 for any other type.
int NumericKind(const KIV::TString<char>& type) {
  if (TypeIs(type, "Real")) return 0;
  if (TypeIs(type, "Int")) return 1;
  if (TypeIs(type, "UInt")) return 2;
  return -1;
}

// Second half of the type choice: the caller has fixed the left type, and the right kind picks B.
// Three kinds on each side make nine combinations; kind -1 gives null.
template <class A>
FSM_TransitionEvaluation* CreateWithLeft(int right, const FSM_TransitionEvaluation::Operands& o, const char* target,
                                         Behaviour* owner) {
  switch (right) {
    case 0: return new FSM_TransitionEvaluationTemplate_OperatorAll<A, float>(o, target, owner);
    case 1: return new FSM_TransitionEvaluationTemplate_OperatorAll<A, int>(o, target, owner);
    case 2: return new FSM_TransitionEvaluationTemplate_OperatorAll<A, unsigned int>(o, target, owner);
    default: return nullptr;
  }
}

}  // namespace

// Unlike the type words, operator words are matched with their case. Null or an unknown word
// counts as kEqual.
int FSM_TransitionEvaluation::OperatorOf(const char* token) {
  static const struct {
    const char* token;
    int code;
  } kTokens[] = {
      {"==", kEqual},       {"Equal", kEqual},           {"Egual", kEqual},
      {"!=", kNotEqual},    {"NotEgual", kNotEqual},     {"Different", kNotEqual},
      {">", kMore},         {"More", kMore},             {"Superior", kMore},
      {"<", kLess},         {"Less", kLess},             {"Inferior", kLess},
      {">=", kMoreOrEqual}, {"MoreOrEgual", kMoreOrEqual}, {"SuperiorOrEgual", kMoreOrEqual},
      {"<=", kLessOrEqual}, {"LessOrEgual", kLessOrEqual}, {"InferiorOrEgual", kLessOrEqual},
  };
  if (token == nullptr) return kEqual;
  for (const auto& entry : kTokens) {
    if (std::strcmp(entry.token, token) == 0) return entry.code;
  }
  return kEqual;
}

// Splits the text at blanks into left operand, operator and right operand: "<Int:Lives> <=
// (Int:3)" gives the property Lives, kLessOrEqual and the literal 3. Each blank ends a token, so
// two in a row produce an empty one, and text after the third token is ignored. With fewer than
// three tokens it returns false and leaves out untouched.
bool FSM_TransitionEvaluation::ParseExpression(const char* expression, Operands& out) {
  Token tokens[3];
  int count = 0;
  const char* cursor = expression != nullptr ? expression : "";
  while (count < 3) {
    const char* blank = std::strchr(cursor, ' ');
    tokens[count].begin = cursor;
    tokens[count].length = blank != nullptr ? static_cast<int>(blank - cursor) : static_cast<int>(std::strlen(cursor));
    ++count;
    if (blank == nullptr) break;
    cursor = blank + 1;
  }
  if (count < 3) return false;
  SplitOperand(tokens[0], out.leftType, out.leftText);
  SplitOperand(tokens[2], out.rightType, out.rightText);
  // A "(" anywhere in the token marks a literal, and a "$" in either operand makes the whole
  // comparison a metadata one.
  out.leftLiteral = tokens[0].Has('(');
  out.rightLiteral = tokens[2].Has('(');
  out.metadata = tokens[0].Has('$') || tokens[2].Has('$');
  // The token is copied because OperatorOf needs terminated text.
  const KIV::TString<char> op(tokens[1].begin, tokens[1].length);
  out.op = OperatorOf(op.c_str());
  return true;
}

void FSM_TransitionEvaluation::SetOperands(const Operands& operands, const char* target) {
  SetTargetText(target);
  m_leftType = operands.leftType;
  m_leftText = operands.leftText;
  m_leftIsLiteral = operands.leftLiteral ? 1 : 0;
  m_rightType = operands.rightType;
  m_rightText = operands.rightText;
  m_rightIsLiteral = operands.rightLiteral ? 1 : 0;
  m_operator = operands.op;
}

// The caller owns the result. Null means that the text has fewer than three tokens or that no
// class serves the pair of types, so it must be tested before use.
FSM_TransitionEvaluation* CreateEvaluationTransition(const char* expression, const char* target, Behaviour* owner) {
  FSM_TransitionEvaluation::Operands o;
  if (!FSM_TransitionEvaluation::ParseExpression(expression, o)) return nullptr;
  if (o.metadata) {
    if (TypeIs(o.leftType, "ObjectId") && TypeIs(o.rightType, "ObjectId")) {
      return new FSM_TransitionEvaluationMetadata<CObjectId, CObjectId>(o, target);
    }
    // The order of the sides counts: Real against Int is served, Int against Real gives null.
    if (TypeIs(o.leftType, "Real") && TypeIs(o.rightType, "Int")) {
      return new FSM_TransitionEvaluationMetadata<float, int>(o, target);
    }
    return nullptr;
  }
  if (TypeIs(o.leftType, "Bool") && TypeIs(o.rightType, "Bool")) {
    return new FSM_TransitionEvaluationTemplate_OperatorEgual<bool, bool>(o, target, owner);
  }
  // Bool against a number ends here as well: Bool has kind -1, so either side being Bool gives
  // null.
  const int right = NumericKind(o.rightType);
  switch (NumericKind(o.leftType)) {
    case 0: return CreateWithLeft<float>(right, o, target, owner);
    case 1: return CreateWithLeft<int>(right, o, target, owner);
    case 2: return CreateWithLeft<unsigned int>(right, o, target, owner);
    default: return nullptr;
  }
}

}  // namespace Widgets

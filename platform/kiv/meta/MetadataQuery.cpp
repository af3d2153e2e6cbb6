/*
 * Query and condition texts are parsed by recursive descent into owned trees, which are then run
 * against live objects through their reflected properties. Paths and conditions contain each
 * other: a path's selectors can hold conditions, and a comparison starts from a path, so parsing,
 * deleting and evaluating all recurse between the two. Walk does the moving from record to record
 * and hands the addresses it reaches to a visitor, which collects them, writes to them or compares
 * them. Run prepares the root for the first two uses, while a condition enters through
 * EvaluateNode. Compiling must come before running; a text that fails to compile leaves a null
 * tree, which running treats as finding nothing.
 */
#include "kiv/meta/MetadataQuery.h"

#include <cstring>
#include <mutex>
#include <new>

#include "kiv/core/Hash.h"
#include "kiv/core/MapArray.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"

namespace KIV {
namespace metadata_query_detail {

using Metadata::Class;
using Metadata::Property;

// Limits that keep hostile texts from exhausting the stack.
constexpr int kMaxSegments = 64;   // per path
constexpr int kMaxNesting = 32;    // brackets, parentheses and negations inside each other
// Counted down through one shared integer, so conditions inside nested selectors draw on the same
// allowance as the outer text.
constexpr int kMaxNodes = 1024;    // condition nodes of one text
// KindOf refuses plain comparison for larger elements, which is what lets FromString write into
// buffers of this size.
constexpr size_t kValueBufferSize = 64;  // the largest basic value (a matrix)

enum class CompareOp : uint8 { kEqual, kNotEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual };
// kAnd and kOr use both children, kNot uses left alone, and kCompare is a leaf that uses path, op
// and operand.
enum class NodeKind : uint8 { kAnd, kOr, kNot, kCompare };

// Plain data without a destructor: copying it into an array copies the condition pointer, and the
// tree is freed by whoever deletes the segment. An index of 0 or more goes with a null condition.
struct Selector {
  int index = -1;                     // >= 0: the element of that position
  ConditionNode* condition = nullptr;  // otherwise: the records that satisfy it
};

// Selectors apply from left to right, each to what the one before it left:
// "Vehicles[m_iVehicleIndex=2][0]" filters first and then takes the first match.
struct Segment {
  TString<char> name;
  CGrowableArray<Selector> selectors;
};

// Owns its segments through raw pointers, so it has to be released with DeletePath; a bare delete
// would leak the segments and their conditions.
struct Path {
  CGrowableArray<Segment*> segments;
};

// Owns both children and the path. Free it with DeleteNode, since the struct has no destructor of
// its own.
struct ConditionNode {
  NodeKind kind = NodeKind::kCompare;
  ConditionNode* left = nullptr;
  ConditionNode* right = nullptr;
  Path* path = nullptr;
  CompareOp op = CompareOp::kEqual;
  // Kept as text even after conversion: text comparisons read its bytes directly, and a derived
  // class may supply a property other than parsedFor, which needs a conversion of its own.
  TString<char> operand;
  // The operand converted once for the property the path names in the condition's own class.
  const Property* parsedFor = nullptr;
  // Meaningful only while parsedFor is not null. The alignment lets a type handler store vector or
  // matrix values here.
  alignas(16) unsigned char parsed[kValueBufferSize] = {};
};

// Declared early because DeletePath and DeleteNode call each other.
void DeleteNode(ConditionNode* node);

// Accepts null, so error paths can call it without checking. Selector conditions go before their
// segment, because the segment holds the last pointers to them.
void DeletePath(Path* path) {
  if (path == nullptr) return;
  for (Segment* segment : path->segments) {
    for (Selector& selector : segment->selectors) DeleteNode(selector.condition);
    delete segment;
  }
  delete path;
}

// Recurses along long chains as well as nesting: "a=1&b=2&c=3" is a tree that grows to the left.
// The node budget of the parser bounds that depth.
void DeleteNode(ConditionNode* node) {
  if (node == nullptr) return;
  DeleteNode(node->left);
  DeleteNode(node->right);
  DeletePath(node->path);
  delete node;
}

// --- parsing

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Works on the range from m_p to m_end and needs no terminator. Parsing methods that return a
// pointer give the caller ownership, or return null after freeing what they had built; null is the
// sole error signal and ends the whole parse.
class Parser {
 public:
  // depth is the nesting already entered by enclosing parsers, and nodeBudget must stay alive for
  // as long as the parser is used.
  Parser(const char* begin, const char* end, int depth, int* nodeBudget)
      : m_p(begin), m_end(end), m_depth(depth), m_budget(nodeBudget) {}

  // A query: segments separated by '/', up to the end of the text.
  Path* ParseQuery() {
    Path* path = ParsePath(false);
    // ParsePath stops at the first character it cannot use. In "A[0]B" it returns after the
    // selector with "B" unread, and this check turns that into a failure.
    if (path != nullptr && m_p != m_end) {
      DeletePath(path);
      return nullptr;
    }
    return path;
  }

  // A whole condition, up to the end of the text.
  ConditionNode* ParseCondition() {
    ConditionNode* node = ParseOr();
    SkipBlanks();
    // Leftover text means a malformed condition: in "a=1)" the bare value stops at the
    // parenthesis, which nobody consumes.
    if (node != nullptr && m_p != m_end) {
      DeleteNode(node);
      return nullptr;
    }
    return node;
  }

 private:
  bool AtEnd() const { return m_p >= m_end; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(*m_p)) ++m_p;
  }
  // Moves the cursor past token only on a full match. The length is tested first so that memcmp
  // cannot read beyond m_end.
  bool Match(const char* token) {
    const size_t n = std::strlen(token);
    if (static_cast<size_t>(m_end - m_p) < n || std::memcmp(m_p, token, n) != 0) return false;
    m_p += n;
    return true;
  }

  // Names in a condition must stop at operators and blanks, whereas the name in a query may
  // contain them, as nothing but '/', '[' and ']' ends it there.
  static bool EndsConditionName(char c) {
    return c == '/' || c == '[' || c == ']' || c == '=' || c == '!' || c == '<' || c == '>' || c == '&' ||
           c == '|' || c == '(' || c == ')' || IsBlank(c);
  }

  // Segments of a query (inCondition false) or of a comparison's path.
  Path* ParsePath(bool inCondition) {
    Path* path = new (std::nothrow) Path;
    if (path == nullptr) return nullptr;
    for (;;) {
      Segment* segment = ParseSegment(inCondition);
      // The tests run in this order so that a null segment is never pushed and a 65th one is
      // refused. Until PushBack succeeds the path does not own the segment, which is why it is
      // freed separately below.
      if (segment == nullptr || path->segments.Count() >= kMaxSegments || !path->segments.PushBack(segment)) {
        if (segment != nullptr) {
          for (Selector& selector : segment->selectors) DeleteNode(selector.condition);
          delete segment;
        }
        DeletePath(path);
        return nullptr;
      }
      // A slash promises another segment, so "A/" goes round once more and fails on the empty
      // name.
      if (AtEnd() || *m_p != '/') return path;
      ++m_p;
    }
  }

  Segment* ParseSegment(bool inCondition) {
    const char* start = m_p;
    while (!AtEnd() && *m_p != '/' && *m_p != '[' && *m_p != ']' && !(inCondition && EndsConditionName(*m_p))) ++m_p;
    // Empty names are errors, which rejects "/A" and "A//B".
    if (m_p == start) return nullptr;
    Segment* segment = new (std::nothrow) Segment;
    if (segment == nullptr) return nullptr;
    segment->name.Assign(start, static_cast<int>(m_p - start));
    // A shorter stored name means the copy did not succeed; going on would look up a different
    // member.
    if (segment->name.Length() != static_cast<int>(m_p - start)) return Fail(segment);
    while (!AtEnd() && *m_p == '[') {
      Selector selector;
      // If either step fails, the selector is not in the array, so Fail would miss its condition.
      // It is deleted here first; a null condition is accepted.
      if (!ParseSelector(&selector) || !segment->selectors.PushBack(selector)) {
        DeleteNode(selector.condition);
        return Fail(segment);
      }
    }
    return segment;
  }

  // Frees a half-built segment and returns null, so a caller can end with "return Fail(segment)".
  static Segment* Fail(Segment* segment) {
    for (Selector& selector : segment->selectors) DeleteNode(selector.condition);
    delete segment;
    return nullptr;
  }

  // '[' ... ']' with nested brackets and quoted texts inside.
  bool ParseSelector(Selector* selector) {
    ++m_p;  // '['
    const char* contentBegin = m_p;
    // Counts brackets within this selector alone; the limit on overall nesting is kept in m_depth.
    int depth = 1;
    char quote = 0;
    // Finds the matching bracket before anything inside is parsed. Quoted text hides brackets, so
    // in [Name='a]b'] the first ']' does not close the selector. A quote left open runs to the end
    // and fails.
    for (; !AtEnd(); ++m_p) {
      const char c = *m_p;
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']' && --depth == 0) {
        break;
      }
    }
    if (AtEnd()) return false;  // no closing bracket
    // contentEnd stays on the closing bracket while the cursor moves past it, ready for another
    // '[' or a '/'.
    const char* contentEnd = m_p++;
    const char* b = contentBegin;
    const char* e = contentEnd;
    while (b < e && IsBlank(*b)) ++b;
    while (e > b && IsBlank(e[-1])) --e;
    // "[]" and "[ ]" select nothing meaningful and are rejected.
    if (b == e) return false;
    bool digits = true;
    // Only pure digits make an index. "[-1]" is therefore parsed as a condition and fails, because
    // no operator follows the name "-1".
    for (const char* q = b; q < e; ++q) digits = digits && *q >= '0' && *q <= '9';
    if (digits) {
      long long value = 0;
      for (const char* q = b; q < e; ++q) {
        value = value * 10 + (*q - '0');
        // Tested after each digit, so value cannot overflow long long however many digits follow:
        // 2147483647 is accepted, 2147483648 is not.
        if (value > 0x7FFFFFFF) return false;
      }
      selector->index = static_cast<int>(value);
      return true;
    }
    // Depth carries over into the inner parser, so brackets, parentheses and negations add up to
    // one limit.
    if (m_depth + 1 > kMaxNesting) return false;
    // The inner parser sees just the trimmed content, so its end-of-text check makes the condition
    // fill the whole bracket. m_p of this parser is already past the bracket.
    Parser inner(b, e, m_depth + 1, m_budget);
    selector->condition = inner.ParseCondition();
    return selector->condition != nullptr;
  }

  // Takes over left and right even when it fails, so callers must not touch them afterwards.
  ConditionNode* MakeNode(NodeKind kind, ConditionNode* left, ConditionNode* right) {
    // The count is lowered before the test: starting from 1024, the 1024th node brings it to 0 and
    // is still allowed, and the next one is refused.
    ConditionNode* node = --*m_budget >= 0 ? new (std::nothrow) ConditionNode : nullptr;
    if (node == nullptr) {
      DeleteNode(left);
      DeleteNode(right);
      return nullptr;
    }
    node->kind = kind;
    node->left = left;
    node->right = right;
    return node;
  }

  // Calls ParseAnd for its operands, which makes '&' bind tighter: "a=1|b=2&c=3" means a=1 or (b=2
  // and c=3). Repeated operators group to the left.
  ConditionNode* ParseOr() {
    ConditionNode* left = ParseAnd();
    while (left != nullptr) {
      SkipBlanks();
      // The double form must be tried first. Otherwise "||" would match as "|" and the second bar
      // would be read as the start of an operand, which fails.
      if (!Match("||") && !Match("|")) break;
      ConditionNode* right = ParseAnd();
      if (right == nullptr) {
        DeleteNode(left);
        return nullptr;
      }
      // A null from MakeNode ends the loop and is returned as the failure; both operands are
      // already freed by then.
      left = MakeNode(NodeKind::kOr, left, right);
    }
    return left;
  }

  // Same scheme as ParseOr, one level tighter. It leaves a '|' or ')' unread for its caller.
  ConditionNode* ParseAnd() {
    ConditionNode* left = ParseUnary();
    while (left != nullptr) {
      SkipBlanks();
      if (!Match("&&") && !Match("&")) break;
      ConditionNode* right = ParseUnary();
      if (right == nullptr) {
        DeleteNode(left);
        return nullptr;
      }
      left = MakeNode(NodeKind::kAnd, left, right);
    }
    return left;
  }

  ConditionNode* ParseUnary() {
    SkipBlanks();
    if (AtEnd()) return nullptr;
    if (*m_p == '!' || *m_p == '(') {
      // The early returns on failure need not lower m_depth again, because a null result abandons
      // the whole parse.
      if (++m_depth > kMaxNesting) return nullptr;
      ConditionNode* node = nullptr;
      if (*m_p == '!') {
        ++m_p;
        // Negation takes just the next unary: "!a=1&b=2" means (not a=1) and b=2. Use parentheses
        // to negate more.
        ConditionNode* inner = ParseUnary();
        node = inner != nullptr ? MakeNode(NodeKind::kNot, inner, nullptr) : nullptr;
      } else {
        ++m_p;
        node = ParseOr();
        SkipBlanks();
        // The parenthesis has to close here; a missing one discards the group.
        if (node != nullptr && !Match(")")) {
          DeleteNode(node);
          node = nullptr;
        }
      }
      --m_depth;
      return node;
    }
    return ParseComparison();
  }

  // The path is a loose allocation until MakeNode succeeds, so each failure before that point
  // deletes it by hand; afterwards DeleteNode covers it.
  ConditionNode* ParseComparison() {
    Path* path = ParsePath(true);
    if (path == nullptr) return nullptr;
    SkipBlanks();
    CompareOp op;
    // Longer operators are tried before their prefixes. With "<" ahead of "<=", the text "a<=5"
    // would become a less-than with the operand "=5".
    if (Match("==") || Match("=")) {
      op = CompareOp::kEqual;
    } else if (Match("!=")) {
      op = CompareOp::kNotEqual;
    } else if (Match("<=")) {
      op = CompareOp::kLessOrEqual;
    } else if (Match("<")) {
      op = CompareOp::kLess;
    } else if (Match(">=")) {
      op = CompareOp::kGreaterOrEqual;
    } else if (Match(">")) {
      op = CompareOp::kGreater;
    } else {
      DeletePath(path);
      return nullptr;
    }
    SkipBlanks();
    const char* begin = m_p;
    const char* end;
    // Quotes let a value hold '&', '|', ')' or outer blanks. Text after the closing quote is left
    // unread, so "a='x'y" is rejected later by ParseCondition.
    if (!AtEnd() && (*m_p == '\'' || *m_p == '"')) {
      const char quote = *m_p++;
      begin = m_p;
      while (!AtEnd() && *m_p != quote) ++m_p;
      if (AtEnd()) {
        DeletePath(path);
        return nullptr;
      }
      end = m_p++;
    } else {
      while (!AtEnd() && *m_p != '&' && *m_p != '|' && *m_p != ')') ++m_p;
      // The cursor stays on the delimiter for ParseAnd, ParseOr or ParseUnary to read; only end
      // moves back over blanks. An empty value is allowed, so "Name=" compares with the empty
      // text.
      end = m_p;
      while (end > begin && IsBlank(end[-1])) --end;
    }
    ConditionNode* node = MakeNode(NodeKind::kCompare, nullptr, nullptr);
    if (node == nullptr) {
      DeletePath(path);
      return nullptr;
    }
    node->path = path;
    node->op = op;
    node->operand.Assign(begin, static_cast<int>(end - begin));
    // A truncated operand would change the meaning of the comparison, so an incomplete copy fails
    // the parse.
    if (node->operand.Length() != static_cast<int>(end - begin)) {
      DeleteNode(node);
      return nullptr;
    }
    return node;
  }

  const char* m_p;
  const char* m_end;
  int m_depth;
  int* m_budget;
};

// --- walking

// How a value of a property is compared with a text.
enum class ValueKind : uint8 { kNone, kNarrowText, kWideText, kString, kWideString, kPlain };

// The order of tests matters: text kinds are settled before the indirect test, since texts held by
// pointer can be compared while other pointer-held values cannot. Without a handler nothing is
// comparable.
ValueKind KindOf(const Property* property) {
  const Metadata::Type* handler = property->GetTypeHandler();
  if (handler == nullptr) return ValueKind::kNone;
  if (const auto* basic = dynamic_cast<const Metadata::BasicTypeHandler*>(handler)) {
    switch (basic->GetKind()) {
      case Metadata::BasicKind::kText: return ValueKind::kNarrowText;
      case Metadata::BasicKind::kWideText: return ValueKind::kWideText;
      case Metadata::BasicKind::kString: return ValueKind::kString;
      case Metadata::BasicKind::kWideString: return ValueKind::kWideString;
      default: break;
    }
  }
  if (property->GetXmlType() == Metadata::kXmlText) return ValueKind::kNarrowText;
  if (property->GetXmlType() == Metadata::kXmlWideText) return ValueKind::kWideText;
  // Other values held by pointer have no plain comparison.
  if (property->IsIndirect()) return ValueKind::kNone;
  // The size bound protects the fixed buffers that FromString fills in ConditionNode and
  // CompareValue.
  const uint32 size = property->GetElementSize();
  return size > 0 && size <= kValueBufferSize ? ValueKind::kPlain : ValueKind::kNone;
}

// For such a property the address is that of the first character and GetCount is the capacity in
// characters. For other texts of these XML types the address holds a pointer to the text.
bool IsFixedText(const Property* property) {
  const Metadata::XmlType type = property->GetXmlType();
  return (type == Metadata::kXmlText || type == Metadata::kXmlWideText) && !property->IsIndirect();
}

// Here the element's address holds a pointer to the record, which Elements::At follows before
// handing it on.
bool IsRecordPointer(const Property* property) {
  return property->GetXmlType() == Metadata::kXmlStruct && property->IsIndirect();
}

// The elements of one property in one object.
class Elements {
 public:
  Elements(const Property* property, void* object) : m_property(property), m_object(object) {
    Metadata::Accessor* accessor = property->GetAccessor();
    if (accessor == nullptr || object == nullptr) return;
    m_count = accessor->GetCount(object);
    // A fixed member of several values behind a plain member accessor: the values follow each other.
    if (m_count == 1 && !accessor->IsResizable() && property->GetCount() > 1 && !IsFixedText(property)) {
      // With an element size of 4 and a count of 3, the elements lie at m_base, m_base + 4 and
      // m_base + 8. Fixed texts are excluded because their count is the characters of one value.
      m_size = property->GetElementSize();
      m_base = static_cast<char*>(accessor->GetPointer(object, 0));
      // Without a size or a base address the count of 1 from the accessor stands.
      if (m_size > 0 && m_base != nullptr) m_count = property->GetCount();
    }
    if (m_count < 0) m_count = 0;
  }

  int Count() const { return m_count; }

  // The address a result holds for element index: records held by pointer give the record; null
  // when the element is missing or a null pointer.
  void* At(int index) const {
    void* address = m_base != nullptr ? m_base + static_cast<size_t>(m_size) * static_cast<size_t>(index)
                                      : m_property->GetDataPtr(m_object, index);
    if (address != nullptr && IsRecordPointer(m_property)) {
      void* record = nullptr;
      // Copying the bytes reads the pointer without assuming anything about the type declared at
      // that address.
      std::memcpy(&record, address, sizeof(record));
      return record;
    }
    return address;
  }

 private:
  const Property* m_property;
  void* m_object;
  int m_count = 0;
  // Set only for values that follow each other in the object; while it is null, At asks the
  // property for each address.
  char* m_base = nullptr;
  uint32 m_size = 0;
};

// Declared early because walking a path may test selector conditions, and testing a condition
// walks a path.
bool EvaluateNode(const ConditionNode* node, const void* record, const Class* cls);

// Whether address (a value of property) passes a selector condition: only records can.
bool PassesCondition(const ConditionNode* condition, void* address, const Property* property) {
  // This comes before the condition is looked at, so even a negated condition rejects values that
  // are not records.
  if (property->GetXmlType() != Metadata::kXmlStruct || property->GetClass() == nullptr) return false;
  return EvaluateNode(condition, address, property->GetClass());
}

// Visits, depth first and in element order, every value that segments[0..count) reach from record.
// visit(address, property) returns true to stop; Walk returns true when it was stopped.
template <class Visit>
bool Walk(void* record, const Class* cls, Segment* const* segments, int count, Visit& visit);

// With no segments left the value is a find and goes to the visitor. Otherwise it must be a record
// to walk on from; if not, false just ends this branch and the search continues with the next
// element.
template <class Visit>
bool Deliver(void* address, const Property* property, Segment* const* rest, int restCount, Visit& visit) {
  if (restCount == 0) return visit(address, property);
  if (property->GetXmlType() != Metadata::kXmlStruct || property->GetClass() == nullptr) return false;
  return Walk(address, property->GetClass(), rest, restCount, visit);
}

// Applies a segment's selectors to candidates (addresses of property values) and delivers the rest.
template <class Visit>
bool DeliverSelected(CGrowableArray<void*>& candidates, const Segment* segment, const Property* property,
                     Segment* const* rest, int restCount, Visit& visit) {
  for (const Selector& selector : segment->selectors) {
    if (selector.condition == nullptr) {
      // The index refers to the candidates that remain at this point, and is read before the array
      // is cleared. One past the end leaves no candidates.
      void* picked = selector.index < candidates.Count() ? candidates[selector.index] : nullptr;
      candidates.Clear();
      if (picked != nullptr) candidates.PushBack(picked);
      continue;
    }
    int kept = 0;
    for (int i = 0; i < candidates.Count(); ++i) {
      // Compacts in place: kept never exceeds i, so no unread candidate is overwritten. From A, B,
      // C with B failing, the array becomes A, C and is then cut to 2.
      if (PassesCondition(selector.condition, candidates[i], property)) candidates[kept++] = candidates[i];
    }
    candidates.Resize(kept);
  }
  for (void* address : candidates) {
    if (Deliver(address, property, rest, restCount, visit)) return true;
  }
  return false;
}

template <class Visit>
bool Walk(void* record, const Class* cls, Segment* const* segments, int count, Visit& visit) {
  if (record == nullptr || cls == nullptr || count <= 0) return false;
  const Segment* segment = segments[0];
  // Resolved again for each record, so neighbouring elements of different derived classes may
  // answer the same name with different properties.
  const Class* dynamic = cls->ResolveType(record, nullptr);
  const Property* property = dynamic->GetProperty(segment->name.c_str());
  if (property == nullptr) return false;
  const Elements elements(property, record);
  // Without selectors the elements can be delivered one by one, with no temporary array, and a
  // stop from the visitor ends the loop early.
  if (segment->selectors.IsEmpty()) {
    for (int i = 0; i < elements.Count(); ++i) {
      void* address = elements.At(i);
      if (address != nullptr && Deliver(address, property, segments + 1, count - 1, visit)) return true;
    }
    return false;
  }
  // Selectors need the full list first, since a later index counts what earlier conditions kept.
  CGrowableArray<void*> candidates;
  for (int i = 0; i < elements.Count(); ++i) {
    void* address = elements.At(i);
    if (address != nullptr && !candidates.PushBack(address)) return false;
  }
  return DeliverSelected(candidates, segment, property, segments + 1, count - 1, visit);
}

// --- comparing

bool Holds(CompareOp op, int order) {
  // order places the record's value relative to the operand: for "Speed>5" and a speed of 7 it is
  // kCompareGreater.
  switch (op) {
    case CompareOp::kEqual: return order == Metadata::kCompareEqual;
    case CompareOp::kNotEqual: return order != Metadata::kCompareEqual;
    case CompareOp::kLess: return order == Metadata::kCompareLess;
    case CompareOp::kLessOrEqual: return order != Metadata::kCompareGreater;
    case CompareOp::kGreater: return order == Metadata::kCompareGreater;
    case CompareOp::kGreaterOrEqual: return order != Metadata::kCompareLess;
  }
  return false;
}

// Lexicographic by unit, with the shorter text first when one is a prefix of the other: "ab" <
// "abc", and "10" < "9" because '1' < '9'. Callers pass narrow text as unsigned char; a signed
// char above 0x7F would turn into a huge uint32.
template <class A, class B>
int OrderUnits(const A* a, int na, const B* b, int nb) {
  const int n = na < nb ? na : nb;
  for (int i = 0; i < n; ++i) {
    const uint32 x = static_cast<uint32>(a[i]);
    const uint32 y = static_cast<uint32>(b[i]);
    if (x != y) return x > y ? Metadata::kCompareGreater : Metadata::kCompareLess;
  }
  if (na == nb) return Metadata::kCompareEqual;
  return na > nb ? Metadata::kCompareGreater : Metadata::kCompareLess;
}

// A fixed array that is completely filled has no terminator, so the scan must also stop at the
// capacity.
int BoundedLength(const char* text, int limit) {
  int n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}
int BoundedLength(const char16_t* text, int limit) {
  int n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// Narrow operand bytes against wide units: the operand is Latin-1, so each byte is its code point.
const unsigned char* Latin1(const TString<char>& text) { return reinterpret_cast<const unsigned char*>(text.c_str()); }

bool CompareValue(const ConditionNode* node, const void* address, const Property* property) {
  const TString<char>& operand = node->operand;
  switch (KindOf(property)) {
    // False for each operator, "!=" included.
    case ValueKind::kNone: return false;
    case ValueKind::kNarrowText: {
      const char* text;
      int length;
      if (IsFixedText(property)) {
        text = static_cast<const char*>(address);
        length = BoundedLength(text, property->GetCount() > 0 ? property->GetCount() : 0);
      } else {
        std::memcpy(&text, address, sizeof(text));
        // A null text pointer compares like an empty text, so "Name=" holds for it.
        if (text == nullptr) text = "";
        length = static_cast<int>(std::strlen(text));
      }
      return Holds(node->op, OrderUnits(reinterpret_cast<const unsigned char*>(text), length, Latin1(operand),
                                        operand.Length()));
    }
    case ValueKind::kWideText: {
      const char16_t* text;
      int length;
      if (IsFixedText(property)) {
        text = static_cast<const char16_t*>(address);
        length = BoundedLength(text, property->GetCount() > 0 ? property->GetCount() : 0);
      } else {
        std::memcpy(&text, address, sizeof(text));
        if (text == nullptr) text = u"";
        // Text held by pointer has no known capacity, so only its terminator ends the scan.
        length = BoundedLength(text, 0x7FFFFFFF);
      }
      return Holds(node->op, OrderUnits(text, length, Latin1(operand), operand.Length()));
    }
    case ValueKind::kString: {
      const auto* text = static_cast<const TString<char>*>(address);
      return Holds(node->op, OrderUnits(reinterpret_cast<const unsigned char*>(text->c_str()), text->Length(),
                                        Latin1(operand), operand.Length()));
    }
    case ValueKind::kWideString: {
      const auto* text = static_cast<const TString<char16_t>*>(address);
      return Holds(node->op, OrderUnits(text->c_str(), text->Length(), Latin1(operand), operand.Length()));
    }
    case ValueKind::kPlain: {
      const Metadata::Type* handler = property->GetTypeHandler();
      const void* value = node->parsed;
      alignas(16) unsigned char buffer[kValueBufferSize] = {};
      // The record's dynamic class can name a different property from the one prepared in advance.
      // The conversion then goes into a local buffer, leaving the node unchanged so that several
      // threads can evaluate it.
      if (node->parsedFor != property) {
        // An operand the handler cannot read makes the comparison false whatever the operator.
        if (handler->FromString(buffer, operand.c_str(), property) == nullptr) return false;
        value = buffer;
      }
      return Holds(node->op, handler->Compare(address, value, property));
    }
  }
  return false;
}

bool EvaluateNode(const ConditionNode* node, const void* record, const Class* cls) {
  switch (node->kind) {
    case NodeKind::kAnd: return EvaluateNode(node->left, record, cls) && EvaluateNode(node->right, record, cls);
    case NodeKind::kOr: return EvaluateNode(node->left, record, cls) || EvaluateNode(node->right, record, cls);
    // Negation also turns "nothing found" into true: with no member X, "X!=1" is false but "!X=1"
    // is true.
    case NodeKind::kNot: return !EvaluateNode(node->left, record, cls);
    case NodeKind::kCompare: {
      // Returning true stops Walk, so the first matching value decides. For the values 3 and 4,
      // "V!=3" holds because of the 4, while "!V=3" does not because of the 3.
      auto visit = [node](void* address, const Property* property) { return CompareValue(node, address, property); };
      const Path* path = node->path;
      // The const_cast is needed because Walk is shared with the writing visitor; this visitor
      // only reads.
      return Walk(const_cast<void*>(record), cls, path->segments.Data(), path->segments.Count(), visit);
    }
  }
  return false;
}

// The property a path names in a class, following declared classes only (no instance at hand).
const Property* StaticProperty(const Path* path, const Class* cls) {
  // Selectors are ignored here: they choose among elements but do not change which property a name
  // refers to.
  const Property* property = nullptr;
  for (int i = 0; i < path->segments.Count(); ++i) {
    if (cls == nullptr) return nullptr;
    property = cls->GetProperty(path->segments[i]->name.c_str());
    if (property == nullptr) return nullptr;
    // After a value that is not a record the class becomes null, so one more segment gives null,
    // while a path ending here keeps its property.
    cls = property->GetXmlType() == Metadata::kXmlStruct ? property->GetClass() : nullptr;
  }
  return property;
}

// Converts each comparison's operand once for the property its path names in cls.
void PrepareOperands(ConditionNode* node, const Class* cls) {
  if (node == nullptr) return;
  PrepareOperands(node->left, cls);
  PrepareOperands(node->right, cls);
  if (node->kind != NodeKind::kCompare) return;
  const Property* property = StaticProperty(node->path, cls);
  // Text kinds gain nothing from conversion, as they are compared with the operand's bytes.
  if (property == nullptr || KindOf(property) != ValueKind::kPlain) return;
  // On failure parsedFor stays null and whatever was written to parsed is ignored; CompareValue
  // then tries the conversion itself.
  if (property->GetTypeHandler()->FromString(node->parsed, node->operand.c_str(), property) != nullptr) {
    node->parsedFor = property;
  }
}

// --- the description of registry entries

Metadata::XmlType XmlTypeOf(Metadata::BasicKind kind, bool* known) {
  *known = true;
  // Kinds without a case, such as kText, report known as false, and EntryProperty then keeps its
  // record description.
  switch (kind) {
    case Metadata::BasicKind::kInt: return Metadata::kXmlInt;
    case Metadata::BasicKind::kReal: return Metadata::kXmlReal;
    case Metadata::BasicKind::kBool: return Metadata::kXmlBool;
    case Metadata::BasicKind::kInt16: return Metadata::kXmlInt16;
    case Metadata::BasicKind::kUInt8:
    case Metadata::BasicKind::kInt8: return Metadata::kXmlInt8;
    case Metadata::BasicKind::kUInt64: return Metadata::kXmlUInt64;
    case Metadata::BasicKind::kVector2: return Metadata::kXmlVector2;
    case Metadata::BasicKind::kVector3: return Metadata::kXmlVector3;
    case Metadata::BasicKind::kVector4: return Metadata::kXmlVector4;
    case Metadata::BasicKind::kQuaternion: return Metadata::kXmlQuaternion;
    case Metadata::BasicKind::kMatrix: return Metadata::kXmlMatrix;
    case Metadata::BasicKind::kColor: return Metadata::kXmlColor;
    case Metadata::BasicKind::kObjectId:
    case Metadata::BasicKind::kString:
    case Metadata::BasicKind::kWideString: return Metadata::kXmlStruct;
    default: *known = false; return Metadata::kXmlStruct;
  }
}

// One property per class that stands for "an object of this class", the way a property describes
// its elements; built on first use and kept for the life of the process (results refer to it).
const Property* EntryProperty(const Class* cls) {
  struct Cache {
    std::mutex lock;
    MapArray<const Class*, Property*> properties;
  };
  static Cache* cache = new Cache;  // never destroyed: results may refer to it during exit
  // Held across both lookup and insertion, so two threads asking for the same class get the same
  // property rather than one each.
  std::lock_guard<std::mutex> guard(cache->lock);
  if (Property** found = cache->properties.Find(cls)) return *found;
  Property* property = new (std::nothrow) Property(cls->GetName(), Metadata::kXmlStruct);
  if (property == nullptr) return nullptr;
  property->SetClass(cls);
  // A registry entry may be a bare value whose class is itself a basic type handler. It is then
  // described by that handler, so it can be compared and written like a member.
  if (const auto* basic = dynamic_cast<const Metadata::BasicTypeHandler*>(cls)) {
    bool known = false;
    const Metadata::XmlType type = XmlTypeOf(basic->GetKind(), &known);
    if (known) {
      property->SetXmlType(type);
      property->SetTypeHandler(basic);
      // Clearing the class marks the entry as a plain value, which GetClass on a result reports as
      // null.
      if (type != Metadata::kXmlStruct) property->SetClass(nullptr);
    }
  }
  // A property that could not be stored is deleted, since nothing would remember it and each later
  // call would leak another.
  if (cache->properties.Insert(cls, property).first == nullptr) {
    delete property;
    return nullptr;
  }
  return property;
}

// Whether two properties describe their values alike, so their values can share one result.
bool SameShape(const Property* a, const Property* b) {
  // Different property objects are common when derived classes declare the same member separately,
  // so the descriptions are compared and not just the pointers.
  return a == b || (a->GetXmlType() == b->GetXmlType() && a->GetTypeHandler() == b->GetTypeHandler() &&
                    a->GetClass() == b->GetClass() && a->IsIndirect() == b->IsIndirect() &&
                    a->GetElementSize() == b->GetElementSize() && a->GetCount() == b->GetCount());
}

// Collects what a walk finds into a result.
struct Collector {
  MetadataQueryResult* result;
  bool operator()(void* address, const Property* property) {
    // The first value found decides the kind of the whole result; later values of another shape
    // are passed over. This relies on Execute emptying the result first.
    if (result->GetProperty() == nullptr) {
      result->SetProperty(property);
    } else if (!SameShape(result->GetProperty(), property)) {
      return false;  // a value of another kind (a different member in another derived class)
    }
    result->Add(address);
    // False asks Walk to go on, as all values are wanted.
    return false;
  }
};

// Writes a text into the values a walk finds.
struct Writer {
  const char* text;
  int written = 0;
  bool operator()(void* address, const Property* property) {
    // Unlike Collector, this needs no common shape: each value is converted by the handler of its
    // own property.
    const Metadata::Accessor* accessor = property->GetAccessor();
    if (accessor != nullptr && accessor->IsReadOnly()) return false;
    const ValueKind kind = KindOf(property);
    // Texts held by pointer are excluded because the object holds just an address, with no room
    // for characters. A kind other than kNone also guarantees the type handler used below is not
    // null.
    const bool writable = kind == ValueKind::kPlain || kind == ValueKind::kString || kind == ValueKind::kWideString ||
                          ((kind == ValueKind::kNarrowText || kind == ValueKind::kWideText) && IsFixedText(property));
    if (!writable) return false;
    // A value counts as written only when the handler accepts the text, so one call may succeed
    // for some values and not for others.
    if (property->GetTypeHandler()->FromString(address, text, property) != nullptr) ++written;
    return false;
  }
};

// Runs a compiled path from its root.
template <class Visit>
void Run(const Path* path, bool registryRooted, const MetadataRegistryContext* context, const Class* startClass,
         void* startInstance, Visit& visit) {
  if (path == nullptr || path->segments.IsEmpty()) return;
  Segment* const* segments = path->segments.Data();
  const int count = path->segments.Count();
  // The start instance takes the place of a registry entry, so the first segment is already a
  // member name and goes straight to Walk.
  if (!registryRooted) {
    Walk(startInstance, startClass, segments, count, visit);
    return;
  }
  if (context == nullptr) context = MetadataRegistry::GetInstance();
  void* object = nullptr;
  const Class* cls = nullptr;
  const Segment* root = segments[0];
  // The whole first segment is hashed, dots included, so "Race.VehicleManager" is one name and not
  // two steps.
  if (!context->FindEntry(Hash64(root->name.c_str()), &object, &cls) || object == nullptr || cls == nullptr) return;
  const Property* entry = EntryProperty(cls);
  if (entry == nullptr) return;
  // The entry's object is treated as the single element of a property, so selectors work on the
  // root segment too, and a query of one segment delivers the object itself.
  CGrowableArray<void*> candidates;
  if (!candidates.PushBack(object)) return;
  DeliverSelected(candidates, root, entry, segments + 1, count - 1, visit);
}

}  // namespace metadata_query_detail

const Metadata::Class* MetadataQueryResult::GetClass() const {
  return m_property != nullptr ? m_property->GetClass() : nullptr;
}

// --- MetadataQuery

MetadataQuery::MetadataQuery() = default;

MetadataQuery::MetadataQuery(const char* text, const MetadataRegistryContext* context) { Init(text, context); }

MetadataQuery::MetadataQuery(const char* text, const Metadata::Class* startClass) { Init(text, startClass); }

MetadataQuery::~MetadataQuery() { Clear(); }

// Assignment is usable here because the member initialisers have already put the object into its
// empty state.
MetadataQuery::MetadataQuery(const MetadataQuery& other) { *this = other; }

MetadataQuery& MetadataQuery::operator=(const MetadataQuery& other) {
  if (this == &other) return *this;
  const TString<char> text(other.m_text);
  // An Init that fails here repeats the failure of the source, so the copy of an invalid query is
  // invalid but keeps its text and root.
  switch (other.m_root) {
    case Root::kRegistry: Init(text.c_str(), other.m_context); break;
    case Root::kClass: Init(text.c_str(), other.m_class); break;
    case Root::kNone: Clear(); break;
  }
  return *this;
}

void MetadataQuery::Clear() {
  metadata_query_detail::DeletePath(m_path);
  m_path = nullptr;
  m_text.Clear();
  m_context = nullptr;
  m_class = nullptr;
  m_root = Root::kNone;
}

// Expects m_path to be null, which both Init overloads ensure through Clear; an older path would
// be leaked.
bool MetadataQuery::Compile(const char* text) {
  m_text.Assign(text);
  if (text == nullptr || text[0] == '\0') return false;
  const size_t length = std::strlen(text);
  if (static_cast<size_t>(m_text.Length()) != length) return false;  // out of memory
  int budget = metadata_query_detail::kMaxNodes;
  // Names and operands are copied into the tree, so it does not depend on m_text after parsing.
  metadata_query_detail::Parser parser(m_text.c_str(), m_text.c_str() + length, 0, &budget);
  m_path = parser.ParseQuery();
  return m_path != nullptr;
}

bool MetadataQuery::Init(const char* text, const MetadataRegistryContext* context) {
  Clear();
  // Set before compiling, so that a query whose text fails still knows which Init a copy has to
  // call.
  m_root = Root::kRegistry;
  m_context = context;
  return Compile(text);
}

bool MetadataQuery::Init(const char* text, const Metadata::Class* startClass) {
  Clear();
  m_root = Root::kClass;
  m_class = startClass;
  // Compile runs first even for a null class, so GetText still returns the text. A path that
  // parsed is then deleted, because IsValid looks only at m_path.
  if (Compile(text) && startClass != nullptr) return true;
  metadata_query_detail::DeletePath(m_path);
  m_path = nullptr;
  return false;
}

bool MetadataQuery::Execute(MetadataQueryResult& result, void* startInstance) const {
  result.Clear();
  metadata_query_detail::Collector collector{&result};
  metadata_query_detail::Run(m_path, m_root == Root::kRegistry, m_context, m_class, startInstance, collector);
  // A result without values must not go on describing a property.
  if (result.IsEmpty()) result.SetProperty(nullptr);
  return !result.IsEmpty();
}

bool MetadataQuery::GetData(const Metadata::Class* cls, void* object, const char* path, MetadataQueryResult& result) {
  MetadataQuery query;
  if (!query.Init(path, cls)) {
    // Clears leftovers of an earlier query, as Execute would have done.
    result.Clear();
    return false;
  }
  return query.Execute(result, object);
}

bool MetadataQuery::SetData(const Metadata::Class* cls, void* object, const char* path, const char* valueText) {
  MetadataQuery query;
  return query.Init(path, cls) && query.SetData(valueText, object);
}

bool MetadataQuery::SetData(const char* valueText, void* startInstance) const {
  // A null text is written as an empty one; whether that counts as written is up to each value's
  // handler.
  metadata_query_detail::Writer writer{valueText != nullptr ? valueText : ""};
  metadata_query_detail::Run(m_path, m_root == Root::kRegistry, m_context, m_class, startInstance, writer);
  return writer.written > 0;
}

// --- MetadataQuery::Condition

MetadataQuery::Condition::Condition() = default;

MetadataQuery::Condition::Condition(const Metadata::Class* recordClass, const char* text, int flags) {
  Init(recordClass, text, flags);
}

MetadataQuery::Condition::~Condition() { Release(); }

// Leaves text, class and flags alone; a null m_root is enough to make the condition invalid.
void MetadataQuery::Condition::Release() {
  metadata_query_detail::DeleteNode(m_root);
  m_root = nullptr;
}

bool MetadataQuery::Condition::Init(const Metadata::Class* recordClass, const char* text, int flags) {
  Release();
  m_class = recordClass;
  m_flags = flags;
  m_text.Assign(text);
  if (text == nullptr || text[0] == '\0') return false;
  const size_t length = std::strlen(text);
  if (static_cast<size_t>(m_text.Length()) != length) return false;
  int budget = metadata_query_detail::kMaxNodes;
  metadata_query_detail::Parser parser(m_text.c_str(), m_text.c_str() + length, 0, &budget);
  m_root = parser.ParseCondition();
  // Preparing needs the finished tree and a class. With a null class the tree is kept, but IsValid
  // stays false.
  if (m_root != nullptr && recordClass != nullptr) metadata_query_detail::PrepareOperands(m_root, recordClass);
  return IsValid();
}

bool MetadataQuery::Condition::IsSatisfied(const void* record, int) const {
  if (record == nullptr || !IsValid()) return false;
  // Starts from the declared class; Walk resolves the record's own class, so members of derived
  // classes can be tested as well.
  return metadata_query_detail::EvaluateNode(m_root, record, m_class);
}

}  // namespace KIV

/*
 * Parses the texts of action, time and condition transitions once, in their constructors, and
 * answers Check from the parsed form and from what a delegate reports at that moment. The delegate
 * is set after construction; until then Check gives false. Check changes no member, so the same
 * actions, time or flags give the same answer again.
 */
#include "widgets/fsm/FSM_Transition.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kiv/core/TString.h"

namespace Widgets {

const CObjectId& FSM_DefaultSenderId() {
  static const CObjectId s_id("Default");
  return s_id;
}

const CObjectId& FSM_DoNothingId() {
  static const CObjectId s_id("DoNothing");
  return s_id;
}

void FSM_TransitionInterface::SetTargetText(const char* target) {
  const char* text = target != nullptr ? target : "";
  m_target = CObjectId(text);
  // The brackets may stand anywhere in the text; one kind alone leaves the target a state.
  m_targetIsFlag = (std::strchr(text, '[') != nullptr && std::strchr(text, ']') != nullptr) ? 1 : 0;
}

FSM_ActionTransition::FSM_ActionTransition(const char* senderAndAction, const char* target) {
  SetTargetText(target);
  const char* text = senderAndAction != nullptr ? senderAndAction : "";
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) {
    m_action = CObjectId(text);
    m_sender = FSM_DefaultSenderId();
  } else if (std::strchr(colon + 1, ':') == nullptr) {
    // "Door:Open" splits into the sender Door and the action Open.
    const KIV::TString<char> sender(text, static_cast<int>(colon - text));
    m_sender = CObjectId(sender.c_str());
    m_action = CObjectId(colon + 1);
  } else {
    // With two colons or more the text fits neither form, and both identifiers are left
    // default-constructed.
    m_action = CObjectId();
    m_sender = CObjectId();
  }
}

bool FSM_ActionTransition::Check() {
  if (m_delegate == nullptr) return false;
  const FSM_ActionList& received = m_delegate->GetReceivedActions();
  const bool anySender = m_sender == FSM_DefaultSenderId();
  for (int i = 0; i < received.Count(); ++i) {
    if (received[i].action == m_action && (anySender || received[i].sender == m_sender)) return true;
  }
  return false;
}

FSM_TransitionTime::FSM_TransitionTime(const char* seconds, const char* target) {
  SetTargetText(target);
  // strtof reads the leading number, so "1.5s" gives 1.5. A threshold of 0 is already met at a
  // time of 0.
  m_threshold = seconds != nullptr ? std::strtof(seconds, nullptr) : 0.0f;
}

bool FSM_TransitionTime::Check() {
  if (m_delegate == nullptr) return false;
  return m_delegate->GetTimeInState() >= m_threshold;
}

namespace {

// Matches whole tokens without regard to case: "AND" gives kAnd, while "An" fails on its length.
// The result 0 means no operator; no enum value uses it.
int ConditionOperatorOf(const char* token, int length) {
  static const struct {
    const char* token;
    int code;
  } kTokens[] = {
      {"&&", FSM_TransitionCondition::kAnd},     {"And", FSM_TransitionCondition::kAnd},
      {"||", FSM_TransitionCondition::kOr},      {"Or", FSM_TransitionCondition::kOr},
      {"&!", FSM_TransitionCondition::kAndNot},  {"AndNot", FSM_TransitionCondition::kAndNot},
      {"|!", FSM_TransitionCondition::kOrNot},   {"OrNot", FSM_TransitionCondition::kOrNot},
      {"^", FSM_TransitionCondition::kXor},      {"Xor", FSM_TransitionCondition::kXor},
  };
  for (const auto& entry : kTokens) {
    if (static_cast<int>(std::strlen(entry.token)) == length && strncasecmp(entry.token, token, length) == 0) {
      return entry.code;
    }
  }
  return 0;
}

bool Combine(bool result, int code, bool value) {
  switch (code) {
    case FSM_TransitionCondition::kOr: return result || value;
    case FSM_TransitionCondition::kAndNot:
    case FSM_TransitionCondition::kAndNotAlias: return result && !value;
    case FSM_TransitionCondition::kOrNot: return result || !value;
    case FSM_TransitionCondition::kXor: return result != value;
    default: return result && value;
  }
}

}  // namespace

FSM_TransitionCondition::FSM_TransitionCondition(const char* expression, const char* target) {
  SetTargetText(target);
  const char* cursor = expression != nullptr ? expression : "";
  while (true) {
    const char* blank = std::strchr(cursor, ' ');
    const int length = blank != nullptr ? static_cast<int>(blank - cursor) : static_cast<int>(std::strlen(cursor));
    const KIV::TString<char> token(cursor, length);
    // Blanks split tokens even inside brackets: "[My Flag]" becomes "[My" and "Flag]", neither
    // holds both brackets, and both are dropped like any unknown word.
    if (std::strchr(token.c_str(), '[') != nullptr && std::strchr(token.c_str(), ']') != nullptr) {
      m_flags.PushBack(CObjectId(token.c_str()));
    } else if (const int code = ConditionOperatorOf(token.c_str(), length); code != 0) {
      m_operators.PushBack(code);
    }
    if (blank == nullptr) break;
    cursor = blank + 1;
  }
}

bool FSM_TransitionCondition::Check() {
  if (m_delegate == nullptr || m_flags.IsEmpty()) return false;
  const FSM_FlagMap& flags = m_delegate->GetFlags();
  auto valueOf = [&flags](const CObjectId& id) {
    const bool* value = flags.Find(id);
    return value != nullptr && *value;
  };
  bool result = valueOf(m_flags[0]);
  // Operators pair with flags by order of appearance, and a missing one counts as kAnd. There is
  // no precedence: with A true and B and C false, "[A] || [B] && [C]" goes true, then true &&
  // false, and ends false.
  for (int i = 1; i < m_flags.Count(); ++i) {
    const int code = i - 1 < m_operators.Count() ? m_operators[i - 1] : kAnd;
    result = Combine(result, code, valueOf(m_flags[i]));
  }
  return result;
}

}  // namespace Widgets

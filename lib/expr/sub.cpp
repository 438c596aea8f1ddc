#include "lib/expr/sub.h"

#include <algorithm>
#include <vector>

#include "lib/expr/general.h"
#include "lib/expr/var.h"

namespace {

constexpr int range_max = 1000; // sub_set_startend refuses numbers above this

struct SubRecord {
  std::string name;               // as written (upper case), "^" once redefined
  int typ = 0;                    // result type; nothing sets it
  std::vector<int> ptyp;          // type of parameter i at element i - 1
  std::vector<std::string> pname; // parameter names
  int start = 0;                  // script line of the SUB line
  int end = 0;                    // script line of the END SUB line
};

struct SubState {
  std::vector<SubRecord> sb; // definitions; number n is element n - 1
  double return_value = 0;   // the value of the most recent RETURN
};
SubState ss;

SubRecord *record(int n) {
  if (n < 1 || n > static_cast<int>(ss.sb.size())) return nullptr;
  return &ss.sb[n - 1];
}

void trace_stack(const SubStack &s, int last) {
  for (int i = 0; i <= last && i <= s.capacity; i++)
    general_msg("STACK IN SUBCALL, (%d) = %f \n", i, s.num[i]);
}

} // namespace

int sub_def(const char *name) {
  for (SubRecord &r : ss.sb)
    if (r.name == name) r.name = "^";
  ss.sb.emplace_back();
  ss.sb.back().name = name;
  return static_cast<int>(ss.sb.size());
}

int sub_param(int n, const char *name) {
  SubRecord *r = record(n);
  int type = 0;
  var_add(name, &type);
  if (r) {
    r->pname.emplace_back(name);
    r->ptyp.push_back(type);
  }
  return type;
}

void sub_set_startend(int n, int start, int end) {
  SubRecord *r = record(n);
  if (n < 0 || n > range_max || !r) {
    general_msg("idx is out of range \n");
    return;
  }
  r->start = start;
  r->end = end;
}

void sub_get_startend(int n, int *start, int *end) {
  const SubRecord *r = record(n);
  *start = r ? r->start : 0;
  *end = r ? r->end : 0;
}

int sub_find(const char *name, int *typ, int *np) {
  for (size_t i = 0; i < ss.sb.size(); i++)
    if (ss.sb[i].name == name) {
      *typ = ss.sb[i].typ;
      *np = static_cast<int>(ss.sb[i].ptyp.size());
      return static_cast<int>(i) + 1;
    }
  return 0;
}

int sub_param_type(int n, int i) {
  const SubRecord *r = record(n);
  if (!r || i < 1 || i > static_cast<int>(r->ptyp.size())) return 0;
  return r->ptyp[i - 1];
}

std::string sub_name(int n) {
  const SubRecord *r = record(n);
  return r ? r->name : std::string();
}

void sub_call(int n, SubStack stack) {
  bool trace = general_debug(debug_sub);
  int &count = *stack.count;
  if (trace) trace_stack(stack, 3);
  const SubRecord *r = record(n);
  double saved = ss.return_value;
  int depth = var_frame_depth();
  var_alloc_local();
  if (var_frame_depth() == depth) {
    // No frame could be pushed: the call is not made; its arguments are
    // consumed and it yields 0, so that runaway recursion ends here instead of
    // in the machine's own stack.
    int np = r ? static_cast<int>(r->ptyp.size()) : 0;
    count = std::max(count - np, 0);
    if (count < stack.capacity) {
      stack.num[++count] = 0;
      stack.str[count].clear();
    }
    return;
  }
  int np = r ? static_cast<int>(r->ptyp.size()) : 0;
  if (count < np) general_msg("parameters in sub_call, not enough **\n");
  for (int i = np; i >= 1; i--) {
    // Missing arguments come from whatever lies below; past the bottom of the
    // stack they are 0 and the empty text.
    bool present = count >= 1;
    if (r->ptyp[i - 1] == 1) var_set(var_local_base - 1 + i, present ? stack.num[count] : 0.0);
    else var_setstr(var_local_base - 1 + i, present ? stack.str[count].c_str() : "");
    if (present) count--;
  }
  if (r) {
    if (trace) general_msg("SUB CALL ----- startline %d   end %d \n", r->start, r->end);
    const ExprHooks &hooks = general_variant().hooks;
    int start = r->start, end = r->end;
    for (int line = start + 1; line < end; line++) {
      if (trace) general_msg("=Call do pcode, line %d ", line);
      if (hooks.run_line) hooks.run_line(line);
      if (trace) general_msg("AFTER DO_PCODE I = %d \n", line);
    }
  }
  if (count < stack.capacity) {
    stack.num[++count] = ss.return_value;
    stack.str[count].clear();
  } else {
    general_msg("Value stack full in EVAL (more than %d entries) \n", stack.capacity);
  }
  ss.return_value = saved;
  var_free_local();
  if (trace) {
    trace_stack(stack, count);
    general_msg("FINISHED CALL ------\n");
  }
}

void sub_set_return(double value) { ss.return_value = value; }

void sub_clear() { ss.sb.clear(); }

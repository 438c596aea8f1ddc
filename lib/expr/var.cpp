#include "lib/expr/var.h"

#include <cstdlib>
#include <cstring>

#include "lib/expr/general.h"

namespace {

constexpr int names_max = 200;   // names per table: globals 0..199, locals 200..399
constexpr int names_warn = 90;   // more names than this draw a warning
constexpr int frames_max = 100;  // nested local frames

struct Frame {
  std::vector<double> val;      // numeric values, by local number; missing ones read 0
  std::vector<std::string> str; // string values
  std::vector<bool> has_str;    // a string value was stored
};

struct VarState {
  std::vector<std::string> var_names;  // global names, in creation order
  std::vector<int> var_type;           // their types
  std::vector<double> var_val = std::vector<double>(names_max); // global values; kept when the names are cleared
  std::vector<std::string> var_str = std::vector<std::string>(names_max); // global strings
  std::vector<bool> var_has_str = std::vector<bool>(names_max); // a global string was stored
  std::vector<std::string> lvar_names; // local names; local j has index 200 + j
  std::vector<int> lvar_type;          // their types
  bool var_local = false;              // new names become locals
  std::vector<Frame> frames;           // local frames, the current one last
};
VarState vs;

int type_of(const char *name) { return str_var(name) ? 2 : 1; }

// Writable slots of the current frame for local number j.
Frame &frame_for(int j) {
  Frame &f = vs.frames.back();
  if (static_cast<int>(f.val.size()) <= j) {
    f.val.resize(j + 1);
    f.str.resize(j + 1);
    f.has_str.resize(j + 1);
  }
  return f;
}

} // namespace

int str_var(const char *name) {
  size_t n = std::strlen(name);
  return n > 0 && name[n - 1] == '$';
}

int valid_var(const char *) { return 1; }

int var_find(const char *name, int *type) {
  for (size_t j = 0; j < vs.lvar_names.size(); j++)
    if (vs.lvar_names[j] == name) {
      *type = vs.lvar_type[j];
      return var_local_base + static_cast<int>(j);
    }
  for (size_t k = 0; k < vs.var_names.size(); k++)
    if (vs.var_names[k] == name) {
      *type = vs.var_type[k];
      return static_cast<int>(k);
    }
  return -1;
}

int var_add(const char *name, int *type) {
  auto &names = vs.var_local ? vs.lvar_names : vs.var_names;
  auto &types = vs.var_local ? vs.lvar_type : vs.var_type;
  if (static_cast<int>(names.size()) > names_warn)
    general_msg(vs.var_local ? "Too many local variables \n" : "Too many global variables \n");
  // The index ranges hold 200 names each; a name beyond that cannot be given
  // an index of its own, so it is refused rather than sharing one.
  if (static_cast<int>(names.size()) >= names_max) {
    general_msg("Variable table full, {%s} not created \n", name);
    return -1;
  }
  *type = type_of(name);
  names.emplace_back(name);
  types.push_back(*type);
  int j = static_cast<int>(names.size()) - 1;
  return vs.var_local ? var_local_base + j : j;
}

int var_findadd(const char *name, int *type) {
  int i = var_find(name, type);
  return i >= 0 ? i : var_add(name, type);
}

void var_check(int *index) {
  if (*index < 0 || *index > var_index_max) {
    general_msg("Variable index is wrong %d \n", *index);
    *index = 1;
  }
  if (*index >= var_local_base && vs.frames.empty()) {
    general_msg("No local variables assigned \n");
    *index = 0;
  }
}

void var_set(int index, double value) {
  var_check(&index);
  if (index >= var_local_base) frame_for(index - var_local_base).val[index - var_local_base] = value;
  else vs.var_val[index] = value;
}

double var_get(int index) {
  var_check(&index);
  if (index < var_local_base) return vs.var_val[index];
  const Frame &f = vs.frames.back();
  size_t j = static_cast<size_t>(index - var_local_base);
  return j < f.val.size() ? f.val[j] : 0.0;
}

void var_setstr(int index, const char *text) {
  var_check(&index);
  if (index >= var_local_base) {
    int j = index - var_local_base;
    Frame &f = frame_for(j);
    f.str[j] = text;
    f.has_str[j] = true;
  } else {
    vs.var_str[index] = text;
    vs.var_has_str[index] = true;
  }
}

void var_getstr(int index, std::string &buf) {
  var_check(&index);
  if (index < var_local_base) {
    if (!vs.var_has_str[index]) {
      buf.clear();
      general_msg("String Variable not defined %d \n", index);
      return;
    }
    buf = vs.var_str[index];
    return;
  }
  const Frame &f = vs.frames.back();
  size_t j = static_cast<size_t>(index - var_local_base);
  if (j >= f.has_str.size() || !f.has_str[j]) {
    general_msg("ERROR, variable not defined\n");
    return;
  }
  buf = f.str[j];
}

void var_alloc_local() {
  // Deeper nesting than this is runaway recursion; the frame is refused and
  // the current one stays in use (the caller of sub_call checks first).
  if (static_cast<int>(vs.frames.size()) >= frames_max) {
    general_msg("Too many nested local frames (at most %d) \n", frames_max);
    return;
  }
  vs.frames.emplace_back();
}

void var_free_local() {
  if (vs.frames.empty()) {
    general_msg("Cannot free local as none saved \n");
    return;
  }
  vs.frames.pop_back();
}

int var_frame_depth() { return static_cast<int>(vs.frames.size()); }

void var_set_local() {
  vs.var_local = true;
  vs.lvar_names.clear();
  vs.lvar_type.clear();
}

void var_set_global() { vs.var_local = false; }

void var_clear_local() {
  vs.lvar_names.clear();
  vs.lvar_type.clear();
}

void var_clear_global() {
  vs.var_names.clear();
  vs.var_type.clear();
}

int var_nlocal() { return static_cast<int>(vs.lvar_names.size()); }

std::vector<VarDataset> var_find_dn() {
  std::vector<VarDataset> found;
  for (size_t j = 0; j < vs.lvar_names.size(); j++) {
    const std::string &name = vs.lvar_names[j];
    if (name.empty() || name[0] != 'D') continue;
    int n = std::atoi(name.c_str() + 1);
    if (n > 0 && n < 100) found.push_back({var_local_base + static_cast<int>(j), n});
  }
  return found;
}

int var_find_az(int idx[26]) {
  int highest = 0;
  auto scan = [&](const std::vector<std::string> &names, int base) {
    for (size_t k = 0; k < names.size(); k++) {
      const std::string &name = names[k];
      if (name.size() != 1 || name[0] < 'A' || name[0] > 'Z') continue;
      int pos = name[0] - 'A';
      idx[pos] = base + static_cast<int>(k);
      if (pos > highest) highest = pos;
    }
  };
  scan(vs.lvar_names, var_local_base);
  scan(vs.var_names, 0);
  return highest;
}

void var_reset() { vs = VarState{}; }

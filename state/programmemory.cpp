#include "state/programmemory.h"

#include <algorithm>
#include <cstdio>

#include "state/calcstate.h"
#include "store/stores.h"
#include "base/textutil.h"

namespace zelvan {

namespace {

std::uint64_t g_version = 1;
std::uint64_t g_seengen = 0;

int linefield() { return db::program.fieldindex("line"); }
int stepfield() { return db::program.fieldindex("step"); }

// Every step's number is its record number; the editing routines keep it so.
void renumber(int from) {
  store& t = db::program;
  int si = stepfield();
  // A step field that is the record number keeps itself.
  if (si < 0 || t.fields()[size_t(si)].recno) return;
  int n = t.record_count();
  for (int r = std::max(from, 1); r <= n; ++r)
    if (t.number_in(r, si) != r) t.set_number_in(r, si, r);
}

}  // namespace

std::string stepnumber(int n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, n < 100 ? "%02d" : n < 1000 ? "%03d" : n < 10000 ? "%04d" : "%d", n);
  return buf;
}

std::string steptext() {
  int r = pointerstep();
  std::string s;
  if (r == 0) {
    s = "00 REG 999";
  } else {
    store& t = db::program;
    int n = int(t.number_in(r, stepfield()));
    s = stepnumber(n > 0 ? n : r) + " " + trim(t.raw_in(r, linefield()));
  }
  if (cs.xeq_awaits_parameter) s += " _";
  return s;
}

int pointerstep() {
  store& t = db::program;
  if (t.at_begin() || t.at_end()) return 0;
  return t.record_number();
}

int stepcount() { return db::program.record_count(); }

std::string steplinetext(int n) {
  store& t = db::program;
  if (n < 1 || n > t.record_count()) return "";
  return rtrim(t.raw_in(n, linefield()));
}

void insertstep(std::string_view text) {
  store& t = db::program;
  int k = pointerstep();
  // One new record between its neighbours: the steps after it move down
  // without a write.
  t.insertblank(k + 1);
  t.set(linefield(), text);
  renumber(k + 1);
  t.go(k + 1);
  progchanged();
}

void deletesteps(int count) {
  store& t = db::program;
  int k = pointerstep();
  int n = t.record_count();
  if (k == 0 || count <= 0 || n == 0) return;
  int last = std::min(n, k + count - 1);
  for (int r = k; r <= last; ++r) {
    t.go(r);
    t.remove();
  }
  t.compact();
  renumber(k);
  n = t.record_count();
  if (n == 0) {
    t.go(1);  // end-of-store: before the first step
  } else {
    t.go(std::max(1, k - 1));
  }
  progchanged();
}

void replaceprogram(const std::vector<std::string>& lines) {
  store& t = db::program;
  int li = linefield(), si = stepfield();
  t.empty();
  for (size_t i = 0; i < lines.size(); ++i) {
    t.appendblank();
    t.set_number(si, double(i + 1));
    t.set(li, lines[i]);
  }
  t.go(1);
  progchanged();
}

void progchanged() { ++g_version; }

std::uint64_t progversion() {
  // Any change of program memory, another instance's included, moves the
  // store's generation.
  std::uint64_t gen = db::program.generation();
  if (gen != g_seengen) {
    g_seengen = gen;
    ++g_version;
  }
  return g_version;
}

std::string nextstepprefix() {
  int r = pointerstep();
  int n = r == 0 ? 1 : int(db::program.number_in(r, stepfield())) + 1;
  if (r != 0 && n <= 1) n = r + 1;
  return stepnumber(n) + " ";
}

void clear_return_stack() {
  store& s = db::stack;
  s.go_first();
  for (const char* f : {"sub1", "sub2", "sub3", "sub4", "sub5", "sub6"}) s.set_number(f, 0);
}

}  // namespace zelvan

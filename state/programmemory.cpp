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

// The changes known step by step since g_logbase; anything else empties it.
// Kept short: an index further behind than this is built again.
std::vector<programchange> g_log;
std::uint64_t g_logbase = 1;
constexpr size_t max_logged_changes = 256;

void forgetchanges() {
  g_log.clear();
  g_logbase = g_version;
}

// Records a change this instance made, after taking in any change it did not
// make (which must count as unknown).
void notechange(programchange::kind_t kind, int first, int count, std::uint64_t before) {
  if (before != g_version) return;  // something unknown came in meanwhile
  ++g_version;
  if (g_log.size() >= max_logged_changes) {
    g_log.erase(g_log.begin(), g_log.begin() + std::ptrdiff_t(max_logged_changes / 2));
    g_logbase = g_log.front().version - 1;
  }
  g_log.push_back({kind, first, count, g_version});
  g_seengen = db::program.generation();
}

// The END steps of program memory, in order, as of the version they were
// read at.
struct endindex {
  std::uint64_t version = 0;
  std::vector<int> ends;
};
endindex g_ends;

const std::vector<int>& endrecords() {
  const std::uint64_t v = progversion();
  if (g_ends.version == v) return g_ends.ends;
  std::vector<programchange> changes;
  if (g_ends.version != 0 && program_changes_since(g_ends.version, changes)) {
    store& t = db::program;
    const int li = t.fieldindex("line");
    std::vector<int>& e = g_ends.ends;
    const std::vector<int> touched = follow_changes(changes, e);
    for (int r : touched) {
      auto at = std::lower_bound(e.begin(), e.end(), r);
      const bool listed = at != e.end() && *at == r;
      const bool end = isendstep(t.raw_in(r, li));
      if (end && !listed) e.insert(at, r);
      if (!end && listed) e.erase(at);
    }
    g_ends.version = v;
    return g_ends.ends;
  }
  {
    g_ends.ends.clear();
    store& t = db::program;
    const int li = t.fieldindex("line"), n = t.record_count();
    for (int r = 1; r <= n; ++r)
      if (isendstep(t.raw_in(r, li))) g_ends.ends.push_back(r);
    g_ends.version = v;
  }
  return g_ends.ends;
}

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

bool isendstep(std::string_view text) { return to_upper(trim(text)) == "END"; }

int programfirstrecord(int r) {
  const std::vector<int>& e = endrecords();
  // The END before r closes the previous program.
  auto it = std::lower_bound(e.begin(), e.end(), r);
  return it == e.begin() ? 1 : *std::prev(it) + 1;
}

int programlastrecord(int r) {
  const std::vector<int>& e = endrecords();
  auto it = std::lower_bound(e.begin(), e.end(), std::max(r, 1));
  return it == e.end() ? stepcount() : *it;
}

int programstepnumber(int r) { return r - programfirstrecord(r) + 1; }

bool at_step_zero() {
  const int r = pointerstep();
  if (r == 0) return true;
  if (cs.step_zero_record == 0) return false;
  // A mark left behind by a pointer that moved on, or by program memory that
  // changed under it, no longer counts.
  if (r != cs.step_zero_record || r == 1 || programfirstrecord(r) != r) {
    cs.step_zero_record = 0;
    return false;
  }
  return true;
}

int currentprogramfirst() {
  const int r = pointerstep();
  return r == 0 ? 1 : programfirstrecord(r);
}

void movepointer(int r) {
  store& t = db::program;
  cs.step_zero_record = 0;
  if (r >= 1 && r <= stepcount()) {
    t.go(r);
  } else {
    // Begin-of-store: the window's refresh moves a cursor left at the end
    // onto the last step, but leaves this one where it is.
    t.go_first();
    t.skip(-1);
  }
}

void movetostepzero(int r) {
  const int first = r >= 1 && r <= stepcount() ? programfirstrecord(r) : 1;
  movepointer(first == 1 ? 0 : first);
  if (first > 1) cs.step_zero_record = first;
}

std::string steptext() {
  std::string s;
  if (at_step_zero()) {
    s = "00 REG 999";
  } else {
    const int r = pointerstep();
    s = stepnumber(programstepnumber(r)) + " " + trim(db::program.raw_in(r, linefield()));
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
  // At a step 00 the new step goes before the program's first step.
  int k = at_step_zero() ? currentprogramfirst() - 1 : pointerstep();
  cs.step_zero_record = 0;
  const std::uint64_t before = progversion();
  // One new record between its neighbours: the steps after it move down
  // without a write.
  t.insertblank(k + 1);
  t.set(linefield(), text);
  renumber(k + 1);
  t.go(k + 1);
  notechange(programchange::insert, k + 1, 1, before);
}

void deletesteps(int count) {
  store& t = db::program;
  int k = pointerstep();
  int n = t.record_count();
  if (k == 0 || count <= 0 || n == 0) return;
  const bool first = programfirstrecord(k) == k;
  int last = std::min(n, k + count - 1);
  const std::uint64_t before = progversion();
  for (int r = k; r <= last; ++r) {
    t.go(r);
    t.remove();
  }
  t.compact();
  renumber(k);
  n = t.record_count();
  notechange(programchange::remove, k, last - k + 1, before);
  // The step before the first one deleted; step 00 when that was step 01.
  if (n == 0 || (first && k == 1))
    movepointer(0);
  else if (first && k <= n)
    movetostepzero(k);
  else
    movepointer(std::max(1, k - 1));
}

void replaceprogram(const std::vector<std::string>& lines) {
  store& t = db::program;
  cs.step_zero_record = 0;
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

void progchanged() {
  ++g_version;
  forgetchanges();
}

void rewritestep(int rec, std::string_view text) {
  if (rec < 1 || rec > stepcount()) return;
  const std::uint64_t before = progversion();
  db::program.set_in(rec, linefield(), text);
  notechange(programchange::edit, rec, 1, before);
}

std::vector<int> follow_changes(const std::vector<programchange>& changes, std::vector<int>& records) {
  std::vector<int> touched;
  auto shift = [](std::vector<int>& v, int from, int by) {
    for (int& r : v)
      if (r >= from) r += by;
  };
  auto drop = [](std::vector<int>& v, int first, int count) {
    v.erase(std::remove_if(v.begin(), v.end(), [&](int r) { return r >= first && r < first + count; }), v.end());
  };
  for (const programchange& c : changes) {
    switch (c.kind) {
      case programchange::insert:
        shift(records, c.first, c.count);
        shift(touched, c.first, c.count);
        for (int r = c.first; r < c.first + c.count; ++r) touched.push_back(r);
        break;
      case programchange::remove:
        drop(records, c.first, c.count);
        drop(touched, c.first, c.count);
        shift(records, c.first + c.count, -c.count);
        shift(touched, c.first + c.count, -c.count);
        break;
      case programchange::edit:
        for (int r = c.first; r < c.first + c.count; ++r) touched.push_back(r);
        break;
    }
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  return touched;
}

bool program_changes_since(std::uint64_t since, std::vector<programchange>& out) {
  out.clear();
  const std::uint64_t now = progversion();
  if (since < g_logbase || since > now) return false;
  for (const programchange& c : g_log)
    if (c.version > since) out.push_back(c);
  return true;
}

std::uint64_t progversion() {
  // Any change of program memory, another instance's included, moves the
  // store's generation.
  std::uint64_t gen = db::program.generation();
  if (gen != g_seengen) {
    // Another instance's commit read in: the store tells which records it
    // touched, and the indexes follow those as they follow this instance's.
    const auto* rows = db::program.reload_changes_since(g_seengen);
    g_seengen = gen;
    if (rows && g_log.size() + rows->size() <= max_logged_changes) {
      for (const store::rowchange& c : *rows) {
        const auto kind = c.kind == store::rowchange::insert   ? programchange::insert
                          : c.kind == store::rowchange::remove ? programchange::remove
                                                               : programchange::edit;
        g_log.push_back({kind, c.first, c.count, ++g_version});
      }
      if (rows->empty()) {
        ++g_version;
        forgetchanges();
      }
    } else {
      ++g_version;
      forgetchanges();
    }
  }
  return g_version;
}

std::string nextstepprefix() {
  const int r = pointerstep();
  // After an END the new step opens the next program.
  int n = at_step_zero() || isendstep(db::program.raw_in(r, linefield())) ? 1 : programstepnumber(r) + 1;
  return stepnumber(n) + " ";
}

void clear_return_stack() {
  store& s = db::stack;
  s.go_first();
  for (const char* f : {"sub1", "sub2", "sub3", "sub4", "sub5", "sub6"}) s.set_number(f, 0);
}

}  // namespace zelvan

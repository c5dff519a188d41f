#include "program/labels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "base/numformat.h"
#include "base/textutil.h"
#include "state/commands.h"
#include "state/programmemory.h"
#include "state/value.h"
#include "store/stores.h"

namespace zelvan {

namespace {

// Records of the LBL steps by label, in record order. A step inserted,
// deleted or rewritten by this instance moves the records and reads the new
// steps only; any other change of program memory builds it again.
struct labelindex {
  std::uint64_t version = 0;
  std::unordered_map<std::string, std::vector<int>> numeric, named;
  std::vector<int> all;  // every LBL step
};
labelindex g_labels;

// A global label is a name between double quotes; every other label (two
// digits, a letter A to J or a to e) is local to its program.
bool isglobal(std::string_view label) { return !label.empty() && label.front() == '"'; }

void buildlabels() {
  g_labels.numeric.clear();
  g_labels.named.clear();
  g_labels.all.clear();
  for (const auto& [r, d] : decodedlabels()) {
    g_labels.numeric[d->labeldigits].push_back(r);
    g_labels.named[d->labelname].push_back(r);
    g_labels.all.push_back(r);
  }
  g_labels.version = progversion();
}

void addrecord(std::vector<int>& v, int r) { v.insert(std::lower_bound(v.begin(), v.end(), r), r); }

// Replays this instance's own changes on the index; false when they are not
// all known.
bool followlabels() {
  std::vector<programchange> changes;
  if (g_labels.version == 0 || !program_changes_since(g_labels.version, changes)) return false;
  std::vector<int> touched = follow_changes(changes, g_labels.all);
  for (auto* m : {&g_labels.numeric, &g_labels.named})
    for (auto it = m->begin(); it != m->end();) {
      follow_changes(changes, it->second);
      it = it->second.empty() ? m->erase(it) : std::next(it);
    }
  // A rewritten step may have been a label: it leaves every list first.
  for (int r : touched) {
    auto at = std::lower_bound(g_labels.all.begin(), g_labels.all.end(), r);
    if (at == g_labels.all.end() || *at != r) continue;
    g_labels.all.erase(at);
    for (auto* m : {&g_labels.numeric, &g_labels.named})
      for (auto& [label, recs] : *m) {
        auto i = std::lower_bound(recs.begin(), recs.end(), r);
        if (i != recs.end() && *i == r) recs.erase(i);
      }
  }
  for (int r : touched)
    if (const decodedstep* d = decodedlabelat(r)) {
      addrecord(g_labels.all, r);
      addrecord(g_labels.numeric[d->labeldigits], r);
      addrecord(g_labels.named[d->labelname], r);
    }
  g_labels.version = progversion();
  return true;
}

void keepindexcurrent() {
  if (g_labels.version != progversion() && !followlabels()) buildlabels();
}

bool labelat(int r, std::string_view label, bool numeric) {
  if (r < 1 || r > stepcount()) return false;
  const decodedstep* d = decodedlabelat(r);
  if (!d) return false;
  return numeric ? d->labeldigits == label : d->labelname == label;
}

// The search as the calculator does it, one step after another; used only
// when the index disagrees with the store. A global label is looked for
// from the bottom of program memory up; a local one from the step after
// the pointer to the END of its program, then from the program's top.
int scanlabel(std::string_view label, bool numeric) {
  const int n = stepcount();
  if (n == 0) return 0;
  if (!numeric && isglobal(label)) {
    for (int r = n; r >= 1; --r)
      if (labelat(r, label, numeric)) return r;
    return 0;
  }
  const int from = pointerstep();
  int start, end;
  programbounds(from, start, end);
  const int size = end - start + 1;
  const int at = std::clamp(from, start - 1, end) - start + 1;  // 0 before the first step
  for (int k = 1; k <= size; ++k) {
    const int r = start + (at + k - 1) % size;
    if (labelat(r, label, numeric)) return r;
  }
  return 0;
}

// The record of a label among `recs` (its LBL steps, in order) by the same
// search, without looking at any other step.
int pickfrom(const std::vector<int>& recs, std::string_view label, bool numeric) {
  if (!numeric && isglobal(label)) return recs.back();
  const int from = pointerstep();
  int start, end;
  programbounds(from, start, end);
  auto after = std::upper_bound(recs.begin(), recs.end(), std::max(from, start - 1));
  if (after != recs.end() && *after <= end) return *after;
  auto first = std::lower_bound(recs.begin(), recs.end(), start);
  if (first != recs.end() && *first <= std::min(std::max(from, start), end)) return *first;
  return 0;
}

}  // namespace

const std::vector<int>& labelsteps() {
  keepindexcurrent();
  return g_labels.all;
}

void programbounds(int rec, int& start, int& end) {
  rec = std::clamp(rec, 1, std::max(stepcount(), 1));
  end = programlastrecord(rec);
  start = std::min(programfirstrecord(rec), end);
}

int findlabel(std::string_view label, bool numeric) {
  if (label.empty() || stepcount() == 0) return 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    keepindexcurrent();
    auto& m = numeric ? g_labels.numeric : g_labels.named;
    auto it = m.find(std::string(label));
    if (it == m.end()) return attempt == 0 ? 0 : scanlabel(label, numeric);
    const int r = pickfrom(it->second, label, numeric);
    // No such label in this program: the index is trusted for that.
    if (r == 0 || labelat(r, label, numeric)) return r;
    // The store changed behind the index: build it again, then trust the scan.
    progchanged();
  }
  return scanlabel(label, numeric);
}

void go_to_new_program() {
  const int n = stepcount();
  if (n == 0) return;
  if (to_upper(steplinetext(n)) != "END") {
    db::program.go(n);
    insertstep("END");
  }
  db::program.go(stepcount());
}

int firstlabel(std::string_view label, bool numeric) {
  if (label.empty() || stepcount() == 0) return 0;
  // A global label is the one nearest the bottom wherever the search starts.
  if (!numeric && isglobal(label)) return findlabel(label, numeric);
  keepindexcurrent();
  auto& m = numeric ? g_labels.numeric : g_labels.named;
  auto it = m.find(std::string(label));
  if (it != m.end() && labelat(it->second.front(), label, numeric)) return it->second.front();
  progchanged();
  const int n = stepcount();
  for (int r = 1; r <= n; ++r)
    if (labelat(r, label, numeric)) return r;
  return 0;
}

labelref readlabel(std::string_view text) { return labelof(text.size() > 4 ? text.substr(4) : std::string_view()); }

labelref labelof(std::string_view rest) {
  labelref l;
  std::string two(rest.substr(0, 2));
  if (is_number_text(two)) {
    l.ok = true;
    l.numeric = true;
    l.label = two;
    return l;
  }
  if (rest.size() >= 3 && to_upper(rest.substr(0, 3)) == "IND") {
    std::string v;
    std::string_view a = rest.size() > 4 ? rest.substr(4) : std::string_view();
    std::string nn(a.substr(0, 2));
    decimal r;
    if (is_number_text(nn) && decimal::parse(nn, r)) {
      if (r.negative() || !r.isinteger() || !(r < decimal(db::registers.record_count()))) return l;
      v = register_value(int(r.toint())).text();
    } else if (stack_register sr; !a.empty() && stack_register_of(char(std::toupper((unsigned char)a[0])), sr)) {
      v = stack_value(sr).text();
    } else {
      return l;
    }
    v = trim(v);
    if (v.empty()) return l;
    l.ok = true;
    if (is_number_text(v)) {
      const decimal d = decimal::read(v).trunc();
      char buf[32];
      std::snprintf(buf, sizeof buf, "%02lld", d.toint());
      l.numeric = true;
      l.label = buf;
    } else {
      // Alpha data names a global label, as ASTO left it (its quoted form
      // without the quotes and the blanks that fill it out).
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = rtrim(v.substr(1, v.size() - 2));
      l.label = "\"" + v + "\"";
    }
    return l;
  }
  l.label = trim(rest);
  l.ok = !l.label.empty();
  return l;
}

int labelrecord(const labelref& l, bool fromtop) {
  if (!l.ok) return 0;
  return fromtop ? firstlabel(l.label, l.numeric) : findlabel(l.label, l.numeric);
}

bool gotolabel(const labelref& l, bool fromtop) {
  const int r = labelrecord(l, fromtop);
  if (r == 0) {
    actonoutcome(routine_id::none, outcome::fail("NONEXISTENT"));
    return false;
  }
  movepointer(r);
  return true;
}

}  // namespace zelvan

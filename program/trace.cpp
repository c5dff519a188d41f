/*
 * Records executed steps in db::trace and turns those records into text lines and back.
 * write_trace_line appends one record from the pointer step, four stack registers and alpha;
 * savetrace joins the tracefileline text of the visible records, and loadtrace parses such lines
 * again. tracefields() fixes the field order for both directions, while fieldindex finds where the
 * store keeps each field. loadtrace and cleartrace first ask refusedwithinstances(), then replace
 * the contents through rebuild.
 */
#include "program/trace.h"

#include "view/display.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "state/calcstate.h"
#include "state/instance.h"
#include "store/storefill.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/textfiles.h"
#include "operations/alphafns.h"
#include "operations/stack.h"
#include "state/programmemory.h"
#include "program/decodedsteps.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

// Must equal the index of "line" in tracefields(): both the blank replacement in tracefileline and
// the split in loadtrace count on it.
constexpr size_t kbeforeline = 7;  // fields before the step text

const fielddef* fieldof(store& s, const std::string& name) {
  int f = s.fieldindex(name);
  return f < 0 ? nullptr : &s.fields()[size_t(f)];
}

// Replaces the trace store's records with `rows` (values in the order of
// tracefields()), whatever order the store keeps its fields in.
bool rebuild(const std::vector<std::vector<std::string>>& rows, std::string& err) {
  store& tr = db::trace;
  const auto& names = tracefields();
  std::vector<int> at;
  for (const std::string& n : names) at.push_back(tr.fieldindex(n));
  std::vector<std::vector<std::string>> byfield;
  byfield.reserve(rows.size());
  for (const auto& row : rows) {
    std::vector<std::string> v(size_t(tr.fieldcount()));
    for (size_t i = 0; i < names.size() && i < row.size(); ++i)
      if (at[i] >= 0) v[size_t(at[i])] = row[i];
    byfield.push_back(std::move(v));
  }
  return refill(tr, byfield, err);
}

}  // namespace

const std::vector<std::string>& tracefields() {
  static const std::vector<std::string> f = {"row", "step", "x", "y", "z", "t", "alpha", "line"};
  return f;
}

void write_trace_line() {
  // The mark is used up by one call, even when recording is off, so it cannot suppress a later
  // step.
  if (cs.skip_next_trace) {
    cs.skip_next_trace = false;
    return;
  }
  if (!cs.trace_recording) return;
  store& t = db::program;
  const int r = pointerstep();
  if (r > 0) {
    store& tr = db::trace;
    tr.appendblank();
    // Read after appendblank, so the count includes the new record and numbering starts at 1.
    tr.set("row", std::to_string(tr.record_count()));
    // Numbered inside its program, as the display shows it.
    tr.set_number("step", programstepnumber(r));
    // The step's text as users see it, from its decoded form.
    tr.set("line", decodedstepat(r).text);
    for (const char* f : {"x", "y", "z", "t"}) tr.set(f, convert(trim(stack_value(stack_register_at(f[0])).text())));
    tr.set("alpha", rtrim(alpha_stored()));
  }
  db::select(t);
}

std::string tracefileline(int n) {
  store& tr = db::trace;
  const auto& names = tracefields();
  std::string line;
  for (size_t i = 0; i < names.size(); ++i) {
    int f = tr.fieldindex(names[i]);
    std::string v;
    if (f >= 0) {
      const fielddef& fd = tr.fields()[size_t(f)];
      if (fd.kind == fieldkind::number) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.*f", fd.decimals, tr.number_in(n, f));
        v = buf;
      } else {
        v = trim(tr.raw_in(n, f));
      }
    }
    // A plain blank here would be taken as a separator on loading: alpha "AB CD" goes out with
    // \xA0 in the middle and stays one field. An empty field leaves two separators side by side,
    // which loadtrace reads back as empty.
    if (i < kbeforeline)
      for (char& c : v)
        if (c == ' ') c = '\xA0';
    if (i) line += ' ';
    line += v;
  }
  return latin1_to_utf8(line);
}

bool savetrace(const std::string& path, std::string& err) {
  store& tr = db::trace;
  std::string data;
  for (int r : visiblerecords(tr)) data += tracefileline(r) + "\r\n";
  return writewholefile(path, data, err);
}

bool loadtrace(const std::string& path, std::string& err) {
  if (refusedwithinstances()) {
    err.clear();
    return false;
  }
  std::string data;
  if (!readwholefile(path, data, err)) return false;
  store& tr = db::trace;
  const auto& names = tracefields();
  std::vector<const fielddef*> defs;
  for (const std::string& n : names) {
    const fielddef* d = fieldof(tr, n);
    if (!d) {
      err = "the trace store has no field " + n;
      return false;
    }
    defs.push_back(d);
  }
  std::vector<std::vector<std::string>> rows;
  int n = 0;
  for (std::string l : filelines(data)) {
    // Empty lines are counted before they are skipped, so the number in a message is the line's
    // place in the file.
    ++n;
    if (l.empty()) continue;
    const std::string where = path + ": line " + std::to_string(n);
    for (char c : l)
      if (static_cast<unsigned char>(c) < 32) {
        err = where + " is not a trace line";
        return false;
      }
    // Converted before the width check, which counts bytes: a no-break space takes two in UTF-8
    // but one in Latin-1.
    l = utf8_to_latin1(l);
    std::vector<std::string> row;
    size_t a = 0;
    for (size_t k = 0; k < kbeforeline; ++k) {
      size_t b = l.find(' ', a);
      if (b == std::string::npos) {
        err = where + " has fewer than " + std::to_string(names.size()) + " fields";
        return false;
      }
      row.push_back(l.substr(a, b - a));
      a = b + 1;
    }
    // After the seventh blank, a may equal l.size(); substr then gives an empty step text.
    row.push_back(rtrim(l.substr(a)));
    for (size_t k = 0; k < row.size(); ++k) {
      const fielddef& d = *defs[k];
      bool bad = int(row[k].size()) > d.width;
      if (d.kind == fieldkind::number)
        bad = bad || row[k].empty() || row[k].find_first_not_of("0123456789") != std::string::npos;
      if (bad) {
        err = where + ": the " + names[k] + " field cannot be read";
        return false;
      }
    }
    rows.push_back(std::move(row));
  }
  // Reached only when every line has parsed, so a bad line leaves the old trace in place.
  return rebuild(rows, err);
}

bool cleartrace(std::string& err) {
  if (refusedwithinstances()) {
    err.clear();
    return false;
  }
  return rebuild({}, err);
}

}  // namespace zelvan

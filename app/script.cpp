// The headless keystroke-script runner: start-up without a window, one line
// of script at a time through the same routines the window uses, shutdown.
#include "app/script.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "state/calcstate.h"
#include "session/events.h"
#include "session/keypress.h"
#include "app/headless.h"
#include "session/startup.h"
#include "store/storefill.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/plotter.h"
#include "operations/printer.h"
#include "operations/timefns.h"
#include "input/keys.h"
#include "interchange/bytetext.h"
#include "interchange/listing.h"
#include "state/programmemory.h"
#include "program/trace.h"
#include "view/display.h"

namespace zelvan {

namespace {


// The whole text must be a number: "-3" passes, while "", "+5", " 5", "5x" and a value too large
// for a long do not. Test the result before using v, since "5x" leaves 5 in it and still returns
// false.
bool parseint(std::string_view s, long& v) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits at any whitespace, and a run of blanks gives no empty words. Text whose blanks matter
// must therefore be cut from the line itself, as "type", "config" and "import" do.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  std::string t;
  while (in >> t) w.push_back(t);
  return w;
}

// A calculator text as a line of output: UTF-8, control bytes as \xNN.
std::string output_text(const std::string& latin1) { return printable_latin1(rtrim(latin1)); }


// Moves the stack store to its first record before reading, so the result does not depend on where
// an earlier operation left it.
std::string stackfield(const char* f) {
  db::stack.go_first();
  return output_text(db::stack.raw(f));
}

// Register address "5", "05" or "5.03": row and column.
bool parse_register(const std::string& s, int& row, int& col) {
  // Without a dot, substr takes the whole text as the row and the column stays 0.
  size_t dot = s.find('.');
  long r = 0, c = 0;
  if (!parseint(s.substr(0, dot), r) || r < 0) return false;
  if (dot != std::string::npos) {
    std::string frac = s.substr(dot + 1);
    if (frac.empty() || frac.size() > 2 || !parseint(frac, c)) return false;
    // One digit after the dot counts tens: "5.1" is column 10 and "5.01" is column 1. So "5.3"
    // becomes 30 and is refused below.
    if (frac.size() == 1) c *= 10;
  }
  if (c > 25) return false;
  row = int(r);
  col = int(c);
  return true;
}

// A run of 1 to `most` digits at p, then the separator `sep` (0: the end).
bool read_digits_then(const std::string& s, size_t& p, int most, char sep, int& v) {
  // The scan works on a copy of the position, and p moves past the separator only on success. With
  // most 4 and sep '-', "2024-02" gives v = 2024 and leaves p on the "0" of "02". The callers ask
  // for at most four digits, so v cannot overflow.
  size_t q = p;
  while (q < s.size() && q - p < size_t(most) && s[q] >= '0' && s[q] <= '9') ++q;
  if (q == p) return false;
  v = 0;
  for (size_t i = p; i < q; ++i) v = v * 10 + (s[i] - '0');
  // With a separator, the character after the digits must be that one, so a fifth digit in a year
  // fails here. Without one, the digits must reach the end of the text, which rules out trailing
  // characters.
  if (sep ? q >= s.size() || s[q] != sep : q != s.size()) return false;
  p = q + (sep ? 1 : 0);
  return true;
}

// The fields are read into locals and c is written only once all of them have passed, so a refused
// text leaves the caller's clock as it was. The && chain stops at the first bad field, and the
// range check is then never reached with unset values.
bool parseclock(const std::string& s, clockreading& c) {
  int Y, M, D, h, m, sec, hs = 0;
  size_t p = 0;
  // A dot anywhere makes the hundredths compulsory: the seconds must then end at the dot instead
  // of at the end of the text. "2024-02-29 08:05:09.25" gives second 9 and hundredths 25; without
  // ".25" the hundredths are 0.
  bool with_hundredths = s.find('.') != std::string::npos;
  if (!(read_digits_then(s, p, 4, '-', Y) && read_digits_then(s, p, 2, '-', M) &&
        read_digits_then(s, p, 2, ' ', D) && read_digits_then(s, p, 2, ':', h) &&
        read_digits_then(s, p, 2, ':', m) &&
        read_digits_then(s, p, 2, with_hundredths ? '.' : '\0', sec) &&
        (!with_hundredths || read_digits_then(s, p, 2, '\0', hs))))
    return false;
  // Only days of the calendar, in the years the date functions handle.
  if (Y < 1900 || Y > 9999 || !is_calendar_date(Y, M, D) || h > 23 || m > 59 || sec > 59) return false;
  c.year = Y;
  c.month = M;
  c.day = D;
  c.hour = h;
  c.minute = m;
  c.second = sec;
  c.hundredths = hs;
  // The weekday is worked out from the date and not read from the script, so the two cannot
  // disagree.
  c.weekday = weekday_of(Y, M, D);
  return true;
}

// Carries out a script one line at a time for runscript. A malformed line makes line() return
// false with a reason; an import or export that fails returns true and sets failed(); a store that
// could not be written is noticed by runscript itself after the line. Most commands check all
// their arguments before they act.
class runner {
 public:
  runner(std::ostream& o, std::ostream& e, headless& h) : out_(o), err_(e), host_(h) {}

  // Returns false with a reason for a malformed line.
  bool line(const std::string& raw, std::string& why) {
    std::string l = raw;
    // getline leaves the carriage return of a CRLF script at the end of the line. It goes here
    // because "type" uses l untrimmed and would otherwise try to key it.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    std::string t = trim(l);
    if (t.empty() || t[0] == '#') return true;
    // Only a blank ends the command word, not a tab, although the words after it may be parted by
    // either.
    size_t sp = t.find(' ');
    std::string cmd = t.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : t.substr(sp + 1);
    auto args = words(rest);

    if (cmd == "key") {
      if (args.empty()) { why = "key needs at least one key code"; return false; }
      // All codes are checked before the first one is pressed, so a line with a bad code presses
      // nothing.
      std::vector<int> codes;
      for (auto& a : args) {
        long k;
        if (!parseint(a, k) || !validkeycode(int(k))) { why = "no key has the code " + a; return false; }
        codes.push_back(int(k));
      }
      // After a key that a store refused, the rest of the line is not keyed.
      for (int k : codes)
        if (!db::failurepending()) presskey(k);
      return true;
    }
    if (cmd == "pc") {
      if (args.empty()) { why = "pc needs at least one key code"; return false; }
      // Collected first for the same reason as in "key": a bad code later in the line must not
      // leave half of it pressed.
      std::vector<int> codes;
      for (auto& a : args) {
        long k;
        if (!parseint(a, k) || k < -8 || k > 255) { why = "bad PC key code " + a; return false; }
        codes.push_back(int(k));
      }
      for (int k : codes)
        if (!db::failurepending()) presspckey(k, 0);
      return true;
    }
    if (cmd == "type") {
      // The text is everything after "type ", blanks included.
      size_t p = l.find("type");
      std::string text = p + 5 <= l.size() ? l.substr(p + 5) : "";
      return typetext(utf8_to_latin1(text), why);
    }
    if (cmd == "xeq") {
      if (rest.empty()) { why = "xeq needs a name"; return false; }
      size_t p = l.find("xeq");
      // The name is turned into keys before XEQ is pressed, so a character without a key leaves
      // the calculator untouched. Then come XEQ, ALPHA, the name and ALPHA again, each held back
      // once a store failure is pending.
      std::vector<std::pair<int, bool>> keys;
      if (!alphakeys(utf8_to_latin1(trim(l.substr(p + 4))), keys, why)) return false;
      presskey(calckey::xeq);
      if (!db::failurepending()) presskey(calckey::alpha);
      press(keys);
      if (!db::failurepending()) presskey(calckey::alpha);
      return true;
    }
    if (cmd == "config") {
      long n;
      if (args.empty() || !parseint(args[0], n) || n < 1 || n > 999) { why = "config needs a record number"; return false; }
      // The value is cut from the text after the number and not joined from the words, so blanks
      // inside it survive: "config 12 a  b" stores "a  b". With no text after the number, the
      // record is set to an empty value.
      size_t p = rest.find(args[0]) + args[0].size();
      std::string value = p < rest.size() ? trim(rest.substr(p)) : "";
      db::beginop();
      setconfigrecord(int(n), utf8_to_latin1(value));
      db::commitop();
      return true;
    }
    if (cmd == "restart") {
      if (!args.empty()) { why = "restart takes nothing"; return false; }
      // The stores are closed down and opened again within one script, so the lines that follow
      // work on what start-up read back from the folder. The headless host stays in place, with
      // its fixed clock and its recorded output.
      shutdown();
      std::string e;
      if (!startup(workfolder_, e)) { why = "start-up failed: " + e; fatal_ = true; return false; }
      startup_finish();
      return true;
    }
    if (cmd == "sleep") {
      long ms;
      if (args.size() != 1 || !parseint(args[0], ms) || ms < 0) { why = "sleep needs milliseconds"; return false; }
      // This waits in real time, unlike a pause asked of the headless host, which is only added to
      // a counter. A clock set by "clock" does not move meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return true;
    }
    if (cmd == "clock") {
      if (rest == "now") { host_.realclock(); return true; }
      clockreading c;
      if (!parseclock(rest, c)) { why = "clock needs YYYY-MM-DD HH:MM:SS.cc (a day of the calendar, years 1900 to 9999) or now"; return false; }
      host_.fixclock(c);
      return true;
    }
    if (cmd == "tick") {
      // Headless timers never fire by themselves; this line is what makes one fire. An unknown
      // name is an error, but a known timer that is not running is passed over and the line still
      // succeeds.
      static const std::pair<const char*, timerid> names[] = {
          {"refresh", timerid::refresh}, {"clock", timerid::clock},
          {"stopwatch", timerid::stopwatch}, {"getkey", timerid::getkey},
          {"alarm", timerid::alarm}};
      if (args.size() != 1) { why = "tick needs a timer name"; return false; }
      for (auto& [n, id] : names)
        if (args[0] == n) {
          if (host_.timer_running(id)) {
            // The key-wait timer is stopped before its handler runs, so it fires once per start,
            // and a handler that starts it again is not undone. The other timers keep running and
            // can be ticked again.
            if (id == timerid::getkey) host_.timer_stop(id);
            firetimer(id);
            host_.redraw();
          }
          return true;
        }
      why = "no timer named " + args[0];
      return false;
    }
    if (cmd == "escape") {
      long n;
      if (args.size() != 2 || args[0] != "after" || !parseint(args[1], n) || n < 0) {
        why = "escape needs: after N";
        return false;
      }
      // With "escape after 2" the host answers no twice, yes the third time, and then no again
      // until another escape line.
      host_.escapeafter(n);
      return true;
    }
    if (cmd == "trace") {
      // What the trace window's "Active" box does.
      if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) { why = "trace needs on or off"; return false; }
      cs.trace_recording = args[0] == "on";
      return true;
    }
    if (cmd == "import" || cmd == "export") {
      // The file name is the rest of the line, blanks included.
      size_t p = l.find(cmd) + cmd.size();
      std::string file = trim(p < l.size() ? l.substr(p) : "");
      if (file.empty()) { why = cmd + " needs a file name"; return false; }
      db::beginop();
      std::string msg;
      // A failed import or export is not a malformed line. Its message goes to the script's output
      // in either case, and failed_ then makes runscript stop with status 1 without an error line
      // of its own.
      bool ok = cmd == "import" ? importprogram(file, msg) : exportprogram(file, msg);
      db::commitop();
      host_.redraw();
      out_ << cmd << ": " << printable_utf8(msg) << "\n";
      out_.flush();
      // The lines after it would work on a program that is not there.
      if (!ok) failed_ = true;
      return true;
    }
    if (cmd == "window") return window(args, why);
    if (cmd == "show") return show(rest, why);
    why = "unknown command " + cmd;
    return false;
  }

  bool fatal() const { return fatal_; }
  // A line that did its work and failed at it (its outcome printed).
  bool failed() const { return failed_; }
  // Filled by runscript once start-up has settled the folder. "restart" opens this folder again,
  // so it must be set before the first line is run.
  std::string workfolder_;

 private:
  // The keys that type a text in alpha mode; false, pressing nothing, when
  // a character has no key.
  static bool alphakeys(const std::string& text, std::vector<std::pair<int, bool>>& keys,
                        std::string& why) {
    // Goes byte by byte, so the text must already be Latin-1, where one byte is one character.
    // With UTF-8 an accented letter would be looked up as two. When it returns false, keys may
    // hold the characters before the bad one, and the callers drop them.
    for (char c : text) {
      int code;
      bool sh;
      if (c == '|') {
        // The append mark: shifted XEQ, in program-mode alpha entry.
        keys.emplace_back(calckey::xeq, true);
        continue;
      }
      if (!alphakey(c, code, sh)) {
        why = std::string("no key types \"") + latin1_to_utf8(std::string(1, c)) + "\"";
        return false;
      }
      keys.emplace_back(code, sh);
    }
    return true;
  }

  static void press(const std::vector<std::pair<int, bool>>& keys) {
    // The failure check stands before the shift and not between shift and key, so a shift is never
    // sent without the key it belongs to.
    for (auto [code, sh] : keys) {
      if (db::failurepending()) return;
      if (sh) presskey(calckey::shift);
      presskey(code);
    }
  }

  // Presses only the keys of the text and does not switch alpha mode on or off as "xeq" does; the
  // script has to do that with its own key lines.
  bool typetext(const std::string& text, std::string& why) {
    std::vector<std::pair<int, bool>> keys;
    if (!alphakeys(text, keys, why)) return false;
    press(keys);
    return true;
  }

  // The windows that print and draw, opened and closed as the menu and the
  // window's close box do.
  bool window(const std::vector<std::string>& a, std::string& why) {
    if (a.size() != 2 || (a[1] != "open" && a[1] != "close")) {
      why = "window needs: printer|plotter|draw open|close";
      return false;
    }
    const bool open = a[1] == "open";
    // Every way out from here must commit, the unknown window name included, or the operation
    // would stay open into the next line.
    db::beginop();
    if (a[0] == "printer") {
      if (open && !cs.open[sidewindow::printer]) open_printer();
      if (!open && cs.open[sidewindow::printer]) close_printer();
    } else if (a[0] == "plotter") {
      if (open && !cs.open[sidewindow::plotter]) {
        // Emptied only when the plotter really goes from closed to open, so "show plotted" gives
        // the plot since the last opening. A second "open" keeps what was drawn.
        host_.plotted.clear();
        open_plotter();
      }
      if (!open) close_plotter();
    } else if (a[0] == "draw") {
      if (open && !cs.open[sidewindow::draw]) open_draw_grid();
      if (!open) close_draw_grid();
    } else {
      db::commitop();
      why = "no window named " + a[0];
      return false;
    }
    db::commitop();
    return true;
  }

  void print(const std::string& name, const std::string& value) {
    out_ << name << ": " << value << "\n";
  }

  bool show(const std::string& what, std::string& why) {
    // Showing an item runs as an operation too, and it is committed whether or not the item was
    // known, so a bad show line leaves nothing open.
    db::beginop();
    bool ok = showitem(what, why);
    db::commitop();
    out_.flush();
    return ok;
  }

  bool showitem(const std::string& what, std::string& why) {
    auto a = words(what);
    if (a.empty()) {
      // Fetched once, so the line, the exponent and the annunciators printed here belong to the
      // same display.
      const displayoutput d = currentdisplay();
      print("display", output_text(d.line));
      print("expo", output_text(d.exponent));
      for (const char* f : {"x", "y", "z", "t", "l", "alpha"}) print(f, stackfield(f));
      print("annunciators", d.ann.describe());
      return true;
    }
    const std::string& n = a[0];
    // The fields that can be asked for by name. A bare "show" prints only some of them and leaves
    // out m, n, o and p.
    static const char* kshown_fields[] = {"x", "y", "z", "t", "l", "m", "n", "o", "p", "alpha"};
    if (a.size() == 1) {
      if (n == "display") { print(n, output_text(currentdisplay().line)); return true; }
      if (n == "expo") { print(n, output_text(currentdisplay().exponent)); return true; }
      for (const char* f : kshown_fields)
        if (n == f) { print(n, stackfield(f)); return true; }
      if (n == "step") { print(n, output_text(steptext())); return true; }
      if (n == "annunciators") { print(n, currentdisplay().ann.describe()); return true; }
      if (n == "trace") {
        out_ << "trace:\n";
        // Trace and printer lines go through printable_utf8 directly, while stack, display and
        // step texts are Latin-1 and go through output_text. Swapping the two would garble
        // characters outside ASCII.
        for (int k : visiblerecords(db::trace)) out_ << printable_utf8(tracefileline(k)) << "\n";
        return true;
      }
      if (n == "printed") {
        out_ << "printed:\n";
        for (auto& l : printed_lines()) out_ << printable_utf8(rtrim(l)) << "\n";
        return true;
      }
      if (n == "plotted") {
        out_ << "plotted:\n";
        for (auto& l : host_.plotted) out_ << output_text(l) << "\n";
        return true;
      }
      if (n == "prog") {
        out_ << "prog:\n";
        // k counts the steps from 1, but the number printed is the one programstepnumber gives for
        // k.
        for (int k = 1, last = stepcount(); k <= last; ++k)
          out_ << stepnumber(programstepnumber(k)) << " " << output_text(steplinetext(k)) << "\n";
        return true;
      }
    }
    if (a.size() == 2) {
      if (n == "reg") {
        int row, col;
        if (!parse_register(a[1], row, col)) { why = "bad register " + a[1]; return false; }
        store& m = db::registers;
        // Register r lives in record r + 1, since registers count from 0 and records from 1. With
        // 100 records, 99 is the last register and 100 is refused.
        if (row + 1 > m.record_count()) { why = "no register " + a[1] + " (SIZE " + std::to_string(m.record_count()) + ")"; return false; }
        // Column 0 is the field "mem" and the others carry their number without a leading zero:
        // "reg 5.03" reads field "mem3" of record 6.
        int f = m.fieldindex(col == 0 ? "mem" : "mem" + std::to_string(col));
        print("reg " + a[1], output_text(m.raw_in(row + 1, f)));
        return true;
      }
      if (n == "flag") {
        long k;
        // Flags are shifted by one like registers: flag 0 is in record 1, and the highest flag is
        // one less than the record count.
        if (!parseint(a[1], k) || k < 0 || k + 1 > db::flags.record_count()) { why = "no flag " + a[1]; return false; }
        int f = db::flags.fieldindex("status");
        // The cast makes the flag print as a whole number such as "1", without decimals.
        print("flag " + a[1], std::to_string(long(db::flags.number_in(int(k) + 1, f))));
        return true;
      }
      if (n == "config") {
        long k;
        // Config records are addressed by their own number from 1, with no shift as for registers
        // and flags.
        if (!parseint(a[1], k) || k < 1 || k > db::config.record_count()) { why = "no config record " + a[1]; return false; }
        int f = db::config.fieldindex("value");
        print("config " + a[1], output_text(db::config.raw_in(int(k), f)));
        return true;
      }
      if (n == "state") {
        std::string v;
        if (!calcstate_get(a[1], v)) { why = "no state variable " + a[1]; return false; }
        print("state " + a[1], output_text(v));
        return true;
      }
    }
    // Also reached by a known word with the wrong number of arguments, such as "show reg" or "show
    // x y".
    why = "cannot show " + what;
    return false;
  }

  std::ostream& out_;
  std::ostream& err_;
  headless& host_;
  bool fatal_ = false;
  // Never cleared, which is enough because runscript ends the run after the line that sets it.
  bool failed_ = false;
};

}  // namespace

std::string printable(std::string_view t) { return printable_utf8(t); }

int runscript(std::istream& in, const std::string& folder, std::ostream& out, std::ostream& err) {
  headless h;
  // The host is a local of this function, so the earlier one has to be put back on every way out,
  // or the global would point at a dead object.
  platform* before = &current_host();
  set_host(&h);
  std::string e;
  if (!startup(folder, e)) {
    err << "error: " << printable(e) << "\n";
    set_host(before);
    return 1;
  }
  startup_finish();
  runner r(out, err, h);
  // Taken from workfolder() after start-up and not from the folder argument, so a restart opens
  // the folder that start-up settled on.
  r.workfolder_ = workfolder();
  std::string l;
  int n = 0;
  int status = 0;
  std::string failure;
  db::takefailure(failure);  // start-up reports its own
  while (std::getline(in, l)) {
    // Blank and comment lines count too, so the number in an error message is the line's place in
    // the script file.
    ++n;
    std::string why;
    if (!r.line(l, why)) {
      // Standard error may reach the terminal sooner than buffered output, so the results of the
      // earlier lines are flushed out first.
      out.flush();
      err << "error: line " << n << ": " << printable(why) << "\n";
      status = 2;
      break;
    }
    if (r.failed()) {
      status = 1;
      break;
    }
    // A store that could not be written: the line's work was undone.
    if (db::takefailure(failure)) {
      out.flush();
      err << "error: line " << n << ": " << failure << "\n";
      status = 1;
      break;
    }
  }
  out.flush();
  // All ends of the loop, good or bad, pass here, so the stores are closed after an error as well.
  // After a restart whose start-up failed nothing may be running, hence the test. The old host
  // returns only after shutdown, which still runs on the headless one.
  if (isstarted()) shutdown();
  set_host(before);
  return status;
}

namespace {

// A working folder that is there and cannot be written. Start-up refuses
// it, since every operation writes the stores; an export only reads
// program memory.
bool readonlyfolder(const std::string& folder) {
  std::error_code ec;
  // A folder that does not exist is not a read-only one: the caller then goes on to the normal
  // start-up, which deals with it. The error_code forms keep the file checks from throwing.
  if (!std::filesystem::is_directory(folder, ec)) return false;
  const std::string dat = folder + "/dat";
  // Either place is enough: a writable folder whose "dat" cannot be written counts as read-only,
  // while one without a "dat" is judged by itself alone.
  return ::access(folder.c_str(), W_OK) != 0 ||
         (std::filesystem::exists(dat, ec) && ::access(dat.c_str(), W_OK) != 0);
}

// The export without a start: program memory opened only to be read, no
// instance counted, nothing written in the folder.
int export_readonly(const std::string& file, const std::string& folder) {
  // Only the program store is opened, without start-up, shutdown or a headless host, so whatever
  // exportprogram uses must work with just that store open.
  std::string e;
  if (!db::program.open_readonly(folder + "/template.41c", e)) {
    std::cerr << "error: " << printable(e) << "\n";
    return 1;
  }
  std::string msg;
  bool ok = exportprogram(file, msg);
  db::program.close();
  (ok ? std::cout : std::cerr) << (ok ? "" : "error: ") << printable(msg) << "\n";
  return ok ? 0 : 1;
}

}  // namespace

int runtransfer(bool import, const std::string& file, const std::string& folder) {
  // Only an export takes this way. An import has to write, so it goes on to start-up even when the
  // folder cannot be written.
  if (!import && readonlyfolder(folder)) return export_readonly(file, folder);
  headless h;
  platform* before = &current_host();
  set_host(&h);
  std::string e;
  if (!startup(folder, e)) {
    std::cerr << "error: " << printable(e) << "\n";
    set_host(before);
    return 1;
  }
  startup_finish();
  db::beginop();
  std::string msg;
  bool ok = import ? importprogram(file, msg) : exportprogram(file, msg);
  // The import may have succeeded in memory and still fail to reach the disk. The commit therefore
  // has the last word: it turns success into failure and replaces the message, which would
  // otherwise report a change that was not kept.
  if (!db::commitop()) {
    ok = false;
    msg = "the change could not be saved: " + db::lasterror();
  }
  shutdown();
  set_host(before);
  (ok ? std::cout : std::cerr) << (ok ? "" : "error: ") << printable(msg) << "\n";
  return ok ? 0 : 1;
}

int runscriptfile(const std::string& file, const std::string& folder) {
  if (file == "-") return runscript(std::cin, folder, std::cout, std::cerr);
  std::error_code ec;
  std::ifstream in(file);
  // On Linux a directory can be opened as a stream and only fails when read. Without this test it
  // would pass for an empty script and end with status 0.
  if (!in || std::filesystem::is_directory(file, ec)) {
    std::cerr << "error: cannot read script " << printable(file) << "\n";
    return 2;
  }
  return runscript(in, folder, std::cout, std::cerr);
}

}  // namespace zelvan

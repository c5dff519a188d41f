// LIST, PRFLAGS and PRKEYS: program steps, the status and the key
// assignments on the printer.
#include "operations/printlists.h"

#include <cstdio>

#include "base/textutil.h"
#include "operations/flags.h"
#include "operations/printbuffer.h"
#include "operations/printer.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "state/calcstate.h"
#include "state/modes.h"
#include "state/programmemory.h"
#include "store/storefill.h"
#include "store/stores.h"

namespace zelvan {

namespace {

std::string printable(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) == 160) c = ' ';
  return s;
}

bool isglobal_label(const std::string& step) { return begins_with(step, "LBL \""); }

}  // namespace

std::string listed_step(int n) {
  const std::string text = steplinetext(n);
  // Global labels stand out, as on the printer's listings: «01*LBL "A"».
  return stepnumber(n) + (isglobal_label(text) ? "*" : " ") + printable(text);
}

outcome list_program_steps(const argument& a) {
  long long count = a.number;
  if (count < 0) {
    // A program step has no prompt: the count is X.
    const value& x = stack_value(stack_register::x);
    if (x.is_alpha()) return outcome::fail("ALPHA DATA");
    const decimal v = x.number().abs().trunc();
    if (!v.finite() || v > decimal(999)) return outcome::fail("DATA ERROR");
    count = v.toint();
  }
  if (!printer_open()) return outcome::ok();
  prepare_printing();
  print_pending_buffer();
  const int last = stepcount();
  int n = pointerstep();
  if (n < 1) n = 1;
  // The listing ends with the END of the program it started in.
  for (; count > 0 && n <= last; --count, ++n) {
    print_text_line(listed_step(n));
    if (steplinetext(n) == "END") break;
  }
  return outcome::ok();
}

outcome print_flags(const argument&) {
  if (!printer_open()) return outcome::ok();
  prepare_printing();
  print_pending_buffer();
  char buf[48];
  print_text_line("STATUS:");
  std::snprintf(buf, sizeof buf, "SIZE= %03d", regcount());
  print_text_line(buf);
  std::snprintf(buf, sizeof buf, "SREG= %02d", cs.stats_origin);
  print_text_line(buf);
  const angle_unit u = angle_mode();
  print_text_line(u == angle_unit::rad ? "RAD" : u == angle_unit::grad ? "GRAD" : "DEG");
  std::snprintf(buf, sizeof buf, "%s %d", formatword(display_format()), display_digits());
  print_text_line(buf);
  print_text_line("FLAGS:");
  // Ten flags a line, 1 for a set flag: «00-09 0010000000».
  for (int first = 0; first <= 55; first += 10) {
    const int end = std::min(first + 9, 55);
    std::snprintf(buf, sizeof buf, "%02d-%02d ", first, end);
    std::string line = buf;
    for (int f = first; f <= end; ++f) line += flag_is_set(f) ? '1' : '0';
    print_text_line(line);
  }
  return outcome::ok();
}

outcome print_key_assignments(const argument&) {
  if (!printer_open()) return outcome::ok();
  prepare_printing();
  print_pending_buffer();
  store& m = db::user_keys;
  const int kf = m.fieldindex("keycod"), pf = m.fieldindex("keyproc");
  int printed = 0;
  if (kf >= 0 && pf >= 0) {
    for (int r : visiblerecords(m)) {
      const std::string proc = trim(m.raw_in(r, pf));
      if (proc.empty() || proc == "NULL") continue;
      // The key code right-aligned, shifted keys negative: «-12 PRX».
      std::string code = trim(m.raw_in(r, kf));
      if (code.size() < 3) code.insert(0, 3 - code.size(), ' ');
      print_text_line(code + " " + printable(proc));
      ++printed;
    }
  }
  if (!printed) print_text_line("NONE");
  return outcome::ok();
}

}  // namespace zelvan

#include "operations/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "operations/registers.h"
#include "operations/alphafns.h"
#include "operations/stack.h"
#include "state/programmemory.h"
#include "operations/flags.h"
#include "operations/printbuffer.h"

namespace zelvan {

namespace {

const char* const knonexistent = "NONEXISTENT";

FILE* g_print_file = nullptr;

// Every printed line is preceded by CR LF, so the file begins with an empty
// line. Flushed at once: the editor of "Last Print Session", or a crash,
// finds every line that was printed.
void write_to_print_file(const std::string& line) {
  if (!g_print_file) return;
  std::string s = "\r\n" + latin1_to_utf8(line);
  std::fwrite(s.data(), 1, s.size(), g_print_file);
  std::fflush(g_print_file);
}

void before_printing() { prepare_printing(); }

void print_line(const std::string& line) { print_text_line(line); }

// The keyed blank (code 160) prints as a blank.
std::string as_printed(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) == 160) c = ' ';
  return s;
}


// The exponent written after "E", or nothing when there is none.
bool written_exponent(const std::string& v, long& e) {
  size_t p = v.find('E');
  if (p == std::string::npos) return false;
  std::string t = trim(v.substr(p + 1));
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  char* end = nullptr;
  e = std::strtol(t.c_str(), &end, 10);
  return end && *end == 0;
}

std::string fixed_value(const std::string& v) { return trim(format_fixed(v, 20, display_digits())); }

// The value in SCI or ENG; FIX is the caller's business.
std::string exponent_value(const std::string& v) {
  std::string e;
  std::string m = (display_format() == number_format::eng) ? format_eng(v, display_digits(), e) : format_sci(v, display_digits(), e);
  return trim(m) + "E" + trim(e);
}

// PRS writes its numbers in FIX without the exponent exception of PRX.
std::string statistics_value(const std::string& v) {
  std::string t = trim(v);
  if (!is_number_text(t)) return t;
  if ((display_format() == number_format::sci) || (display_format() == number_format::eng)) return exponent_value(t);
  return fixed_value(t);
}

// bbb.eee of PRREGX: the register number and the first three decimals,
// exact on the value text.
void register_range(const std::string& x, long& first, long& last) {
  decimal v = decimal::read(trim(x)).abs();
  if (!v.finite() || v > decimal(1000000000)) v = decimal(1000000000);
  first = long(v.trunc().toint());
  last = long((v.frac() * decimal(1000)).trunc().toint());
}

}  // namespace

bool printer_open() { return cs.open[sidewindow::printer]; }

// Printing brings the paper forward, and the program window shows where a
// running program has got to.
void prepare_printing() {
  if (cs.open[sidewindow::program]) current_host().window(sidewindow::program, windowaction::refresh);
  current_host().window(sidewindow::printer, windowaction::front);
}

void print_text_line(const std::string& line) {
  write_to_print_file(line);
  current_host().printer_line(line);
}

void print_dot_line(const std::string& line, const std::vector<printpiece>& pieces) {
  write_to_print_file(line);
  current_host().printer_dots(line, pieces);
}

std::string right_aligned(const std::string& text) {
  return text.size() >= size_t(kprintcells) ? text : std::string(kprintcells - text.size(), ' ') + text;
}

void print_viewed(const std::string& shown, bool number) {
  if (!printer_open() || !flag_is_set(21)) return;
  prepare_printing();
  print_pending_buffer();
  std::string s = as_printed(shown);
  if (number) {
    print_line(right_aligned(trim(s)));
    return;
  }
  // Alpha text longer than a line goes on in the next.
  s = rtrim(s);
  if (s.empty()) print_line("");
  for (size_t at = 0; at < s.size(); at += kprintcells) print_line(s.substr(at, kprintcells));
}

void open_printer() {
  if (g_print_file) std::fclose(g_print_file);
  g_print_file = nullptr;
  cs.open[sidewindow::printer] = true;
  std::string path = print_file_path();
  // Never through a link: the calculator's own file is the one it empties.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd >= 0) {
    g_print_file = ::fdopen(fd, "wb");
    if (!g_print_file) ::close(fd);
  }
  if (!g_print_file) current_host().message(utf8_to_latin1(path) + ": cannot be written; printing to the window only");
}

void close_printer() {
  cs.open[sidewindow::printer] = false;
  discard_print_buffer();
  if (g_print_file) std::fclose(g_print_file);
  g_print_file = nullptr;
}

std::string print_file_path() { return working_path("print41.txt"); }

std::vector<std::string> printed_lines() {
  std::vector<std::string> lines;
  std::string s;
  int fd = ::open(print_file_path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return lines;
  char buf[8192];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, size_t(n));
  ::close(fd);
  // Each line comes after its CR LF.
  size_t p = s.find("\r\n");
  while (p != std::string::npos) {
    size_t q = s.find("\r\n", p + 2);
    lines.push_back(s.substr(p + 2, q == std::string::npos ? std::string::npos : q - p - 2));
    p = q;
  }
  return lines;
}

std::string printed_value(const std::string& v) {
  std::string t = trim(v);
  if (!is_number_text(t)) return t;
  if ((display_format() == number_format::sci) || (display_format() == number_format::eng)) return exponent_value(t);
  long e;
  if (written_exponent(t, e) && e >= -30 && e <= -10) return t;
  return fixed_value(t);
}

std::string register_line(int n, const std::string& v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "R%02d= ", n);
  return buf + printed_value(v);
}

void show_last_print_session() {
  if (cs.open[sidewindow::printer]) return;
  current_host().open_document(print_file_path());
}

void preview_three_columns() {
  namespace fs = std::filesystem;
  std::string path = working_path("report3.41c");
  std::string err;
  std::error_code ec;
  // A fresh copy each time: the old one goes first, and a copy that fails
  // half-way is not left for report3 to show.
  fs::remove(path, ec);
  store copy("report3");
  const std::vector<fielddef>& fields = db::program.fields();
  std::vector<std::vector<std::string>> rows;
  for (int k = 1, n = stepcount(); k <= n; ++k) {
    std::vector<std::string> row(fields.size());
    for (size_t f = 0; f < fields.size(); ++f)
      row[f] = fields[f].name == "step" ? std::to_string(k) : fields[f].name == "line" ? steplinetext(k) : "";
    rows.push_back(std::move(row));
  }
  bool ok = copy.create(path, fields, rows, err);
  if (!ok) {
    fs::remove(path, ec);
    current_host().message("report3.41c: " + err);
    return;
  }
  if (!current_host().start_program("report3", {path}))
    current_host().message("report3 is not installed beside this program");
}

// Every print function does nothing while the printer window is closed; a
// running program goes on.

outcome advance_paper(const argument&) {
  if (!cs.open[sidewindow::printer]) return outcome::ok();
  before_printing();
  // A line being built is printed instead of an empty one.
  if (!print_pending_buffer()) print_line("");
  return outcome::ok();
}

outcome print_alpha(const argument&) {
  if (!cs.open[sidewindow::printer]) return outcome::ok();
  before_printing();
  print_pending_buffer();
  print_line(as_printed(rtrim(alpha_stored())));
  return outcome::ok();
}

outcome print_x(const argument&) {
  if (!cs.open[sidewindow::printer]) return outcome::ok();
  before_printing();
  print_pending_buffer();
  // A number stands against the right margin, alpha data from the left.
  const value& x = stack_value(stack_register::x);
  const std::string v = as_printed(printed_value(x.text()));
  print_line(x.is_alpha() ? v : right_aligned(v));
  return outcome::ok();
}

outcome print_stack(const argument&) {
  if (!cs.open[sidewindow::printer]) return outcome::ok();
  before_printing();
  static const char* const rows[][2] = {{"T=", "t"}, {"Z=", "z"}, {"Y=", "y"}, {"X=", "x"}};
  for (auto& r : rows) print_line(as_printed(std::string(r[0]) + " " + printed_value(stack_value(stack_register_at(r[1][0])).text())));
  return outcome::ok();
}

outcome print_registers(const argument&) {
  if (!cs.open[sidewindow::printer]) return outcome::ok();
  before_printing();
  for (int n = 0, last = regcount(); n < last; ++n) print_line(as_printed(register_line(n, register_value(n).text())));
  return outcome::ok();
}

outcome print_register_block(const argument&) {
  if (!cs.open[sidewindow::printer]) return outcome::ok();
  long first, last;
  register_range(stack_value(stack_register::x).text(), first, last);
  const int last_register = regcount() - 1;
  // Nothing to print from a register that does not exist: the message says
  // so rather than leaving the paper blank.
  if (first > last_register) return outcome::fail(knonexistent);
  before_printing();
  const long end = last < first ? last_register : std::min<long>(last, last_register);
  for (long n = first; n <= end; ++n) print_line(as_printed(register_line(int(n), register_value(int(n)).text())));
  return outcome::ok();
}

outcome print_statistics(const argument&) {
  if (!cs.open[sidewindow::printer]) return outcome::ok();
  static const char* const labels[] = {"SIGMA_X  =", "SIGMA_X^2=", "SIGMA_Y  =",
                                       "SIGMA_Y^2=", "SIGMA_XY =", "N="};
  const int first = cs.stats_origin, last = regcount() - 1;
  if (first < 0 || first > last) return outcome::fail(knonexistent);
  before_printing();
  for (int i = 0; i < 6 && first + i <= last; ++i)
    print_line(as_printed(std::string(labels[i]) + " " + statistics_value(register_value(first + i).text())));
  return outcome::ok();
}

outcome print_program(const argument&) {
  if (!cs.open[sidewindow::printer]) return outcome::ok();
  before_printing();
  for (int k = 1, n = stepcount(); k <= n; ++k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4d ", k);
    print_line(as_printed(buf + steplinetext(k)));
  }
  return outcome::ok();
}

void print_module_line(const std::string& line) {
  if (!cs.open[sidewindow::printer]) return;
  before_printing();
  print_line(as_printed(line));
}

}  // namespace zelvan

/*
 * Gives the calculator's state a text interface: a table built on first use maps a name to a pair
 * of closures, one writing the current value as text, the other parsing text and storing it.
 * Lookups by name to read or set a value both go through that table. Plain variables are reached
 * by reference inside the one state object, while modes, number format, digits and angle go
 * through their own getter and setter functions. The file also resets the fields that describe an
 * entry in progress.
 */
#include "state/calcstate.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <unordered_map>

namespace zelvan {

// The accessors keep references to members of this object, so a reset must assign a fresh value
// into it, as start-up does; the references then stay valid.
calcstate cs;

namespace {

std::string totext(const std::string& v) { return v; }
std::string totext(bool v) { return v ? "true" : "false"; }
std::string totext(int v) { return std::to_string(v); }
std::string totext(std::int64_t v) { return std::to_string(v); }
// Seventeen significant digits bring a double back exactly when parsed again: 0.1 is written as
// 0.10000000000000001.
std::string totext(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

bool fromtext(const std::string& s, std::string& v) { v = s; return true; }
bool fromtext(const std::string& s, bool& v) {
  if (s == "true" || s == "1") { v = true; return true; }
  if (s == "false" || s == "0") { v = false; return true; }
  return false;
}
template <typename T>
bool fromnumber(const std::string& s, T& v) {
  T tmp{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), tmp);
  // The number must fill the whole text: "12" passes, while "12a", "12 ", an empty text or a value
  // beyond the type's range is refused. The variable is assigned only after this test, so a
  // refusal leaves it as it was.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  v = tmp;
  return true;
}
bool fromtext(const std::string& s, int& v) { return fromnumber(s, v); }
bool fromtext(const std::string& s, std::int64_t& v) { return fromnumber(s, v); }
bool fromtext(const std::string& s, double& v) { return fromnumber(s, v); }

// A bool under the pair of words it was once held as.
bool fromwords(const std::string& s, bool& v, const char* yes, const char* no) {
  // The match is exact, case included: "SI" is taken, "si" is refused and leaves the variable
  // alone.
  if (s == yes) { v = true; return true; }
  if (s == no) { v = false; return true; }
  return false;
}

struct accessor {
  std::function<std::string()> get;
  std::function<bool(const std::string&)> set;
};

// How "show state" writes a variable under its old name (ZELVAN_CALCSTATE).
template <typename T>
accessor oldform(T& var, const char* kind) {
  // The kind matters for bools only; other types use their plain text form whatever it says.
  const std::string k = kind;
  if constexpr (std::is_same_v<T, bool>) {
    const char* yes = nullptr;
    const char* no = nullptr;
    // "no_si" is the inverted pair: true is written as "NO", for an old name that held the
    // opposite sense.
    if (k == "si_no") yes = "SI", no = "NO";
    else if (k == "no_si") yes = "NO", no = "SI";
    else if (k == "yes_no") yes = "YES", no = "NO";
    else if (k == "on_off") yes = "ON", no = "OFF";
    else if (k == "one_zero") yes = "1", no = "0";
    if (yes)
      return {[&var, yes, no] { return std::string(var ? yes : no); },
              [&var, yes, no](const std::string& s) { return fromwords(s, var, yes, no); }};
  }
  // Bools of a kind not listed above, such as "value", also land here and read as true or false.
  return {[&var] { return totext(var); }, [&var](const std::string& s) { return fromtext(s, var); }};
}

accessor typed(bool (*get)(), void (*set)(bool)) {
  return {[get] { return totext(get()); },
          [set](const std::string& s) {
            bool v;
            if (!fromtext(s, v)) return false;
            set(v);
            return true;
          }};
}

const std::unordered_map<std::string, accessor>& index() {
  static const auto m = [] {
    std::unordered_map<std::string, accessor> r;
// Each variable is entered twice. emplace keeps an entry already present, so where both names are
// equal the plain form under the first one wins.
#define ZELVAN_ACCESSOR(type, name, init, legacy, text) \
  r.emplace(#name, oldform(cs.name, "value"));          \
  r.emplace(#legacy, oldform(cs.name, #text));
    ZELVAN_CALCSTATE(ZELVAN_ACCESSOR)
#undef ZELVAN_ACCESSOR

    // The modes, under their names of today and of before.
    for (const char* n : {"program_mode", "prgmmode"}) r.emplace(n, typed(program_mode, set_program_mode));
    for (const char* n : {"alpha_mode", "alphamode"}) r.emplace(n, typed(alpha_mode, set_alpha_mode));
    for (const char* n : {"user_mode", "usermode"}) r.emplace(n, typed(user_mode, set_user_mode));
    // The inverse of alpha mode: setting it to true switches alpha mode off.
    r.emplace("rpnmode", typed([] { return !alpha_mode(); }, [](bool on) { set_alpha_mode(!on); }));
    for (number_format f : {number_format::fix, number_format::sci, number_format::eng}) {
      std::string word = formatword(f);
      // Shifts capitals to small letters, "FIX" to "fix"; it is right only for words made of A to
      // Z.
      for (auto& c : word) c = char(c - 'A' + 'a');
      r.emplace(word, accessor{[f] { return totext(display_format() == f); },
                               [f](const std::string& s) {
                                 bool v;
                                 if (!fromtext(s, v)) return false;
                                 // False is accepted but changes nothing, since it does not say
                                 // which other format should take over.
                                 if (v) set_display_format(f);
                                 return true;
                               }});
    }
    for (angle_unit u : {angle_unit::deg, angle_unit::rad, angle_unit::grad}) {
      std::string word = angleword(u);
      for (auto& c : word) c = char(c - 'A' + 'a');
      r.emplace(word, accessor{[u] { return totext(angle_mode() == u); },
                               [u](const std::string& s) {
                                 bool v;
                                 if (!fromtext(s, v)) return false;
                                 if (v) set_angle_mode(u);
                                 return true;
                               }});
    }
    accessor digits{[] { return totext(display_digits()); },
                    [](const std::string& s) {
                      int v;
                      // Only one digit, 0 to 9, is accepted; 10 or -1 is refused before the setter
                      // runs.
                      if (!fromtext(s, v) || v < 0 || v > 9) return false;
                      set_display_digits(v);
                      return true;
                    }};
    r.emplace("display_digits", digits);
    r.emplace("numdec", digits);
    r.emplace("display_format", accessor{[] { return std::string(formatword(display_format())); },
                                         [](const std::string& s) {
                                           number_format f;
                                           // The second test demands the very spelling the getter
                                           // returns, even if the parser is more lenient.
                                           if (!formatofword(s, f) || s != formatword(f)) return false;
                                           set_display_format(f);
                                           return true;
                                         }});
    r.emplace("angle_mode", accessor{[] { return std::string(angleword(angle_mode())); },
                                     [](const std::string& s) {
                                       angle_unit u;
                                       if (!angleofword(s, u) || s != angleword(u)) return false;
                                       set_angle_mode(u);
                                       return true;
                                     }});
    // Read-only: every attempt to set it is refused.
    r.emplace("mierrmsg", accessor{[] { return kdataerror; }, [](const std::string&) { return false; }});
    // The open flags by the names they have always answered to.
    for (const sidewindowinfo& w : sidewindowlist()) {
      const sidewindow id = w.window;
      // The window's id is captured by value and looked up at each call, so the closures don't
      // depend on the loop variable.
      r.emplace(w.flag, accessor{[id] { return totext(cs.open[id]); },
                                 [id](const std::string& s) { return fromtext(s, cs.open[id]); }});
    }
    return r;
  }();
  return m;
}

}  // namespace

bool calcstate_get(const std::string& name, std::string& value) {
  auto it = index().find(name);
  if (it == index().end()) return false;
  value = it->second.get();
  return true;
}

// False means either an unknown name or a refused text; the result does not tell which.
bool calcstate_set(const std::string& name, const std::string& value) {
  auto it = index().find(name);
  if (it == index().end()) return false;
  return it->second.set(value);
}

// Lists present-day names only; older aliases and the one-word switches such as "numdec" or "fix"
// still answer to get and set but are left out.
std::vector<std::string> calcstate_names() {
  std::vector<std::string> r;
#define ZELVAN_NAME(type, name, init, legacy, text) r.push_back(#name);
  ZELVAN_CALCSTATE(ZELVAN_NAME)
#undef ZELVAN_NAME
  for (const char* n : {"program_mode", "alpha_mode", "user_mode", "display_format", "display_digits",
                        "angle_mode"})
    r.push_back(n);
  for (const sidewindowinfo& w : sidewindowlist()) r.push_back(w.flag);
  return r;
}

void defaultstatus() {
  cs.entering_parameter = false;
  cs.entering_number = false;
  // The limit is taken again from the configured display width, so an entry that narrowed it does
  // not restrict the next one.
  cs.keyed_chars_max = cs.display_chars;
  cs.keyed_chars = 0;
  cs.parameter_indirect = false;
  cs.parameter_on_stack = false;
  cs.mantissa_digits = 0;
  cs.xeq_awaits_parameter = false;
  cs.allowed_keys = ZELVAN_ALLKEYS;
}

}  // namespace zelvan

#include "base/numformat.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

namespace zelvan {

namespace {

// Exponents are carried as 64-bit integers and saturate here, so that
// "1E99999999999999999999" neither overflows nor builds a giant text.
constexpr long long kexponent_limit = 1'000'000'000'000'000LL;  // 1e15
constexpr int kmax_width = 200;
constexpr int kmax_decimals = 100;

// Blanks are spaces only: the alpha register's keyed blank (code 160) must
// survive every trim.
bool is_blank(char c) { return c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

long long clamp_exponent(long long v) { return std::clamp(v, -kexponent_limit, kexponent_limit); }

// Leading optionally signed integer of `s` (no blanks skipped); 0 when there
// is none. Saturates instead of overflowing.
long long read_exponent(std::string_view s) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) {
        if (v < kexponent_limit) v = v * 10 + (s[i] - '0');
    }
    return clamp_exponent(neg ? -v : v);
}

// Extent of the leading decimal number of `s` starting at `from`: sign,
// digits, optional point and digits, optional "E" exponent (kept only when it
// has digits). Returns false when there is no digit in the mantissa.
struct number_span {
    size_t begin = 0;      // sign included
    size_t mant_end = 0;   // end of digits and point
    size_t end = 0;        // end of the whole number (exponent included)
    bool neg = false;
    bool plus = false;
};

bool scan_number(std::string_view s, size_t from, number_span& sp) {
    size_t i = from;
    sp.begin = i;
    sp.neg = sp.plus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        sp.neg = s[i] == '-';
        sp.plus = s[i] == '+';
        ++i;
    }
    size_t ndig = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++ndig;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++ndig;
    }
    if (ndig == 0) return false;
    sp.mant_end = i;
    sp.end = i;
    if (i < s.size() && s[i] == 'E') {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t k = j;
        while (k < s.size() && is_digit(s[k])) ++k;
        if (k > j) sp.end = k;
    }
    return true;
}

// A number held as its significant digits: value = 0.dig x 10^ip, `dig`
// without leading or trailing zeros (empty for zero).
struct digits_form {
    bool neg = false;
    std::string dig;
    long long ip = 0;
};

digits_form read_digits_form(std::string_view s) {
    digits_form d;
    size_t from = 0;
    while (from < s.size() && is_blank(s[from])) ++from;
    number_span sp;
    if (!scan_number(s, from, sp)) return d;
    d.neg = sp.neg;
    size_t i = sp.begin + ((sp.neg || sp.plus) ? 1 : 0);
    long long intdigits = 0;
    bool seenpoint = false;
    for (; i < sp.mant_end; ++i) {
        if (s[i] == '.') {
            seenpoint = true;
            continue;
        }
        if (!seenpoint) ++intdigits;
        d.dig.push_back(s[i]);
    }
    long long ex = 0;
    if (sp.end > sp.mant_end) ex = read_exponent(s.substr(sp.mant_end + 1, sp.end - sp.mant_end - 1));
    size_t lead = 0;
    while (lead < d.dig.size() && d.dig[lead] == '0') ++lead;
    d.dig.erase(0, lead);
    while (!d.dig.empty() && d.dig.back() == '0') d.dig.pop_back();
    d.ip = clamp_exponent(intdigits - static_cast<long long>(lead) + ex);
    if (d.dig.empty()) d.ip = 0;
    return d;
}

// True when the leading number of `s` has no digit 1 to 9 (or there is no
// leading number), judged on the digits so that 1E-999999 is not zero.
bool reads_as_zero(std::string_view s) { return read_digits_form(s).dig.empty(); }

// `v` rounded to `decimals` decimals.
digits_form round_to_decimals(const digits_form& v, long long decimals) {
    digits_form r = v;
    if (r.dig.empty()) return r;
    long long keep = r.ip + decimals;
    if (keep >= static_cast<long long>(r.dig.size())) return r;
    if (keep < 0) {
        r.dig.clear();
        r.ip = 0;
        return r;
    }
    bool carry = false;
    r.dig = rounddigits(r.dig, static_cast<int>(keep), carry);
    if (carry) {
        r.dig = "1";
        r.ip = clamp_exponent(r.ip + 1);
    }
    while (!r.dig.empty() && r.dig.back() == '0') r.dig.pop_back();
    if (r.dig.empty()) r.ip = 0;
    return r;
}

// Length of the fixed text of an already rounded value with `d` decimals.
long long fixed_length(const digits_form& v, int d) {
    long long len = (v.dig.empty() ? 0 : v.neg) + std::max<long long>(v.ip, 1);
    if (d > 0) len += 1 + d;
    return len;
}

std::string fixed_digits_text(const digits_form& v, int d) {
    std::string out;
    if (!v.dig.empty() && v.neg) out.push_back('-');
    const long long n = static_cast<long long>(v.dig.size());
    if (v.ip <= 0 || v.dig.empty()) {
        out.push_back('0');
    } else {
        for (long long i = 0; i < v.ip; ++i) out.push_back(i < n ? v.dig[i] : '0');
    }
    if (d > 0) {
        out.push_back('.');
        for (long long j = 0; j < d; ++j) {
            long long idx = (v.dig.empty() ? 0 : v.ip) + j;
            out.push_back(!v.dig.empty() && idx >= 0 && idx < n ? v.dig[idx] : '0');
        }
    }
    return out;
}

// Mantissa, "E" and exponent with as many mantissa digits as fit in `w`.
std::string exponent_form_text(const digits_form& v, int w) {
    if (v.dig.empty()) return "0";
    auto build = [&](const digits_form& r, long long fracdigits) {
        std::string out;
        if (r.neg) out.push_back('-');
        out.push_back(r.dig[0]);
        std::string frac;
        for (long long j = 1; j <= fracdigits; ++j)
            frac.push_back(j < static_cast<long long>(r.dig.size()) ? r.dig[j] : '0');
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        if (!frac.empty()) out += "." + frac;
        out += "E" + std::to_string(r.ip - 1);
        return out;
    };
    const long long fixedpart =
        (v.neg ? 1 : 0) + 3 + static_cast<long long>(std::to_string(v.ip - 1).size());
    long long frac = std::max<long long>(0, w - fixedpart);
    digits_form r = v;
    if (static_cast<long long>(r.dig.size()) > frac + 1) {
        bool carry = false;
        r.dig = rounddigits(r.dig, static_cast<int>(frac + 1), carry);
        if (carry) {
            r.dig = "1";
            r.ip = clamp_exponent(r.ip + 1);
        }
    }
    return build(r, frac);
}

std::string pad_left(std::string s, int w) {
    if (static_cast<int>(s.size()) < w) s.insert(0, static_cast<size_t>(w) - s.size(), ' ');
    return s;
}

// Exponent text of the display: at least two digits, "-" in front when
// negative.
std::string display_exponent(long long n) {
    if (n >= 0 && n <= 9) return "0" + std::to_string(n);
    if (n < 0 && n >= -9) return "-0" + std::to_string(-n);
    return std::to_string(n);
}

// Steps shared by SCI and ENG: the value taken apart into sign, significant
// digits (point understood after the first) and exponent.
struct sci_parts {
    bool neg = false;
    bool zero = false;
    std::string dig;
    long long n = 0;
};

sci_parts split_for_sci(const std::string& x, bool eng) {
    std::string t(trim_blanks(x));
    size_t i = 0;
    while (t.size() - i > 1 && t[i] == '0' && t[i + 1] != '.') ++i;
    t.erase(0, i);
    if (t.starts_with('.'))
        t.insert(0, "0");
    else if (t.starts_with("-."))
        t.insert(1, "0");
    if (t.ends_with('.')) t.push_back('0');
    if (t.starts_with('+')) t.erase(0, 1);
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

    sci_parts p;
    if (t.starts_with('-')) {
        p.neg = true;
        t.erase(0, 1);
    }
    if (eng && reads_as_zero(t)) t = "0";

    size_t e = t.find('E');
    if (e != std::string::npos) {
        p.n = read_exponent(std::string_view(t).substr(e + 1));
        t.resize(e);
    }
    // Anything after the leading digits and point is not part of the number.
    size_t k = 0;
    bool point = false;
    while (k < t.size() && (is_digit(t[k]) || (t[k] == '.' && !point))) {
        if (t[k] == '.') point = true;
        ++k;
    }
    t.resize(k);

    if (!point) t += ".0";
    size_t pos = t.find('.');
    t.erase(pos, 1);
    p.n = clamp_exponent(p.n + static_cast<long long>(pos) + 1 - 2);

    size_t q = t.find_first_not_of('0');
    if (q == std::string::npos) {
        p.zero = true;
    } else {
        t.erase(0, q);
        p.n = clamp_exponent(p.n - static_cast<long long>(q));
    }
    p.dig = std::move(t);
    return p;
}

// The integer digit (1 to 9, or 0 for zero) plus one.
std::string digit_plus_one(char c) { return c == '9' ? "10" : std::string(1, static_cast<char>(c + 1)); }

// Cuts a FIX text to ten digits (plus sign and point) when it has more than
// 11 digits and a point; the cut truncates, it does not round.
std::string cut_fix_digits(std::string s) {
    if (count_digits(s) > 11) {
        size_t pt = s.find('.');
        if (pt != std::string::npos) {
            size_t pos = pt + 1;  // 1-based
            if (s.starts_with('-')) {
                if (pos < 13 && s.size() > 12) s.resize(12);
            } else if (pos < 12 && s.size() > 11) {
                s.resize(11);
            }
        }
    }
    return s;
}

}  // namespace

std::string rounddigits(const std::string& digits, int n, bool& carry) {
    carry = false;
    if (n < 0) n = 0;
    if (static_cast<size_t>(n) >= digits.size()) return digits;
    std::string kept = digits.substr(0, static_cast<size_t>(n));
    if (digits[static_cast<size_t>(n)] < '5') return kept;
    for (size_t i = kept.size(); i-- > 0;) {
        if (kept[i] == '9') {
            kept[i] = '0';
        } else if (is_digit(kept[i])) {
            ++kept[i];
            return kept;
        } else {
            // Not a digit: there is nothing to carry into.
            return kept;
        }
    }
    carry = true;
    return kept;
}

std::string format_sci(const std::string& x, int decimals, std::string& expo) {
    const int d = std::clamp(decimals, 0, kmax_decimals);
    sci_parts p = split_for_sci(x, false);

    std::string intpart(1, p.dig.empty() ? '0' : p.dig[0]);
    std::string frac = p.dig.size() > 1 ? p.dig.substr(1) : "0";
    if (static_cast<int>(frac.size()) < d) {
        frac.append(static_cast<size_t>(d) - frac.size(), '0');
    } else if (static_cast<int>(frac.size()) > d) {
        bool carry = false;
        frac = rounddigits(frac, d, carry);
        if (carry) intpart = digit_plus_one(intpart[0]);
    }
    expo = p.zero ? "00" : display_exponent(p.n);
    return (p.neg ? "-" : "") + intpart + "." + frac;
}

std::string format_eng(const std::string& x, int decimals, std::string& expo) {
    const int d = std::clamp(decimals, 0, kmax_decimals);
    sci_parts p = split_for_sci(x, true);

    long long r = 0;
    if (!p.zero) {
        r = ((p.n % 3) + 3) % 3;
        p.n -= r;
    }

    std::string intpart(1, p.dig.empty() ? '0' : p.dig[0]);
    std::string frac = p.dig.size() > 1 ? p.dig.substr(1) : "0";
    if (static_cast<int>(frac.size()) < d) {
        frac.append(static_cast<size_t>(d) - frac.size(), '0');
    } else if (static_cast<int>(frac.size()) > d) {
        bool carry = false;
        frac = rounddigits(frac, d, carry);
        if (carry) intpart = digit_plus_one(intpart[0]);
        if (frac.find_first_not_of('0') == std::string::npos) frac.clear();
    }
    for (long long i = 0; i < r; ++i) {
        intpart.push_back(frac.empty() ? '0' : frac[0]);
        if (!frac.empty()) frac.erase(0, 1);
    }
    expo = p.zero ? "00" : display_exponent(p.n);
    return (p.neg ? "-" : "") + intpart + "." + frac;
}

std::string finish_fix(const std::string& built, const std::string& stackx, int numdec,
                  std::string& expo) {
    if (stackx.find('E') != std::string::npos) {
        const double e = text_to_double(exponent_text(stackx));
        if (e > -10 && numdec < -e) return built;
        if (e > -10 && e < 10) {
            std::string text(trim_blanks(format_fixed(stackx, 20, numdec)));
            if (text.find('E') == std::string::npos) {
                text = cut_fix_digits(std::move(text));
                expo.clear();
            }
            return text;
        }
        return built;
    }
    if (built.find('E') != std::string::npos) return built;
    std::string text = cut_fix_digits(built);
    if (text.find('.') == std::string::npos) text.push_back('.');
    expo.clear();
    return text;
}

std::string normalized_form(const std::string& x) {
    std::string_view t = trim_blanks(x);
    std::string_view mant = t;
    long long m = 0;
    size_t e = t.find('E');
    if (e != std::string_view::npos) {
        mant = t.substr(0, e);
        m = read_exponent(exponent_text(std::string(t)));
    }
    if (reads_as_zero(mant)) return "0";

    // Work on the leading number of the mantissa only: sign, digits, point.
    std::string s;
    {
        size_t i = 0;
        if (i < mant.size() && (mant[i] == '+' || mant[i] == '-')) {
            if (mant[i] == '-') s.push_back('-');
            ++i;
        }
        bool point = false;
        for (; i < mant.size() && (is_digit(mant[i]) || (mant[i] == '.' && !point)); ++i) {
            if (mant[i] == '.') point = true;
            s.push_back(mant[i]);
        }
    }
    const size_t sign = s.starts_with('-') ? 1 : 0;
    // Redundant leading zeros would push the significant digits past the
    // 15-character cut and turn the value into zero.
    size_t z = sign;
    while (z + 1 < s.size() && s[z] == '0' && s[z + 1] != '.') ++z;
    s.erase(sign, z - sign);
    if (s.size() > sign && s[sign] == '.') s.insert(sign, "0");

    // "0.00ddd": each zero after the point moves the point right by one.
    if (s.compare(sign, 2, "0.") == 0) {
        size_t firstnz = s.find_first_not_of('0', sign + 2);
        size_t zeros = (firstnz == std::string::npos ? s.size() : firstnz) - (sign + 2);
        // "0." + zeros + rest  ->  rest[0] "." rest[1..]
        std::string rest = s.substr(sign + 2 + zeros);
        s = s.substr(0, sign) + rest.substr(0, 1) + "." + rest.substr(std::min<size_t>(1, rest.size()));
        m = clamp_exponent(m - static_cast<long long>(zeros) - 1);
    }
    if (s.find('.') == std::string::npos) s += ".0";
    size_t p = s.find('.') + 1;  // 1-based
    s.erase(p - 1, 1);
    s.insert(1, ".");
    long long ex = clamp_exponent(static_cast<long long>(p) - 2 + m);
    if (s.size() > 15) s.resize(15);
    return s + "E" + std::to_string(ex);
}

std::string strip_trailing_zeros(const std::string& x) {
    std::string t(trim_blanks(x));
    if (t.find('E') != std::string::npos) {
        std::string mant = mantissa_text(t);
        if (mant.find('.') == std::string::npos) return t;
        while (!mant.empty() && mant.back() == '0') mant.pop_back();
        if (!mant.empty() && mant.back() == '.') mant.pop_back();
        return mant + "E" + exponent_text(t);
    }
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0') t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    return t;
}

std::string exponent_text(const std::string& x) {
    size_t e = x.find('E');
    if (e == std::string::npos) return "00";
    std::string_view rest = trim_blanks(std::string_view(x).substr(e + 1));
    if (rest.starts_with('+')) rest.remove_prefix(1);
    return std::string(trim_blanks(rest));
}

std::string mantissa_text(const std::string& x) { return x.substr(0, x.find('E')); }

bool only_zeros(const std::string& x) {
    return std::none_of(x.begin(), x.end(), [](char c) { return c >= '1' && c <= '9'; });
}

int count_digits(const std::string& x) {
    return static_cast<int>(std::count_if(x.begin(), x.end(), is_digit));
}

bool looks_like_number(const std::string& x) {
    std::string_view t = trim_blanks(x);
    bool loose = true;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '-' ? i != 0 : !(is_digit(c) || c == '.' || c == 'E')) {
            loose = false;
            break;
        }
    }
    // Alpha data that reads as a number must be quoted, or it would come back
    // as that number.
    return loose || is_number_text(x);
}

std::string format_fixed(const std::string& value, int w, int d) {
    w = std::clamp(w, 0, kmax_width);
    d = std::clamp(d, 0, kmax_decimals);
    const digits_form v = read_digits_form(value);
    for (int dd = d; dd >= 0; --dd) {
        digits_form r = round_to_decimals(v, dd);
        if (fixed_length(r, dd) <= w) return pad_left(fixed_digits_text(r, dd), w);
    }
    return pad_left(exponent_form_text(v, w), w);
}

double text_to_double(const std::string& x) {
    std::string_view s = x;
    size_t from = 0;
    while (from < s.size() && is_blank(s[from])) ++from;
    number_span sp;
    if (!scan_number(s, from, sp)) return 0.0;
    // from_chars takes no "+" but does take "-".
    const char* first = s.data() + sp.begin + (sp.plus ? 1 : 0);
    const char* last = s.data() + sp.end;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        const digits_form d = read_digits_form(s.substr(from));
        if (d.dig.empty() || d.ip <= 0) return sp.neg ? -0.0 : 0.0;
        return sp.neg ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc()) return 0.0;
    return v;
}

bool is_number_text(const std::string& x) {
    std::string_view t = trim_blanks(x);
    number_span sp;
    if (!scan_number(t, 0, sp)) return false;
    return sp.end == t.size();
}

}  // namespace zelvan

#include "program/xeqtable.h"

#include <string>
#include <unordered_map>

#include "base/textutil.h"

namespace zelvan {

namespace {

using F = stepflow;

// Rows: R runs as a step and is an XEQ name; S runs as a step only (GTO,
// XEQ, STOP, END come from their own keys); K is an XEQ name that does
// nothing as a step. The routine names are those of the functions' owners;
// where a function has no routine of its own the name is the lower-case
// mnemonic, so each owner registers under a name this table already uses.
#define R(name, proc, width, prefix, progproc, flow) {name, rid::proc, width, prefix, rid::progproc, F::flow, true}
#define S(name, prefix, flow) {name, rid::none, 0, prefix, rid::none, F::flow, false}
#define K(name, proc, width) {name, rid::proc, width, nullptr, rid::none, F::none, true}
#define C(name, proc) R(name, proc, 0, name, none, call)
#define P(name, proc, width) R(name, proc, width, name, none, call)
#define T(name, kproc, pproc) R(name, kproc, 0, name, pproc, call)
#define TP(name, kproc, pproc) R(name, kproc, 2, name, pproc, call)

const std::vector<cmdrow> ktable = {
    // Matched in this order: a step runs the first row whose prefix begins it.
    C("POKE", poke),
    C("STOSTEP", poke),
    C("DOT", plotdot),
    C("PENCOLOR", pencolor),
    C("BACKCOLOR", backcolor),
    C("RGBBACK", rgbback),
    C("TEXT", plottext),
    C("RGBPEN", rgbpen),
    C("FONTNAME", fontname),
    C("FONTSIZE", fontsize),
    C("LINE", plotline),
    C("BOX", plotbox),
    C("CIRCLE", plotcircle),
    C("ELLIPSE", plotellipse),
    C("WIDTH", penwidth),
    C("CLEAR", plotclear),
    C("DRAW?", drawquery),
    C("DRAW", draw),
    C("+", add),
    // A lone "-" step, not the sign of a number.
    R("-", subtract, 0, "- ", none, call),
    C("*", multiply),
    C("/", divide),
    C("%CH", percent_change),
    C("%", percent),
    C("1/X", reciprocal),
    C("10^X", ten_to_the_x),
    C("ABS", absolute_value),
    C("ACOS", arccosine),
    C("ADATE", adate),
    C("ADV", adv),
    C("ALENG", aleng),
    C("ANUM", anum),
    C("AOFF", aoff),
    C("AON", aon),
    C("APPCHR", appchr),
    C("APPREC", apprec),
    C("APPSTEP", appstep),
    C("ARCLREC", arclrec),
    P("ARCL", prarcl, 2),
    C("AROT", arot),
    C("ASHF", ashf),
    C("ASIN", arcsine),
    P("ASTO", prasto, 2),
    C("ATAN", arctangent),
    C("ATIME24", atime24),
    C("ATIME", atime),
    C("ATOX", atox),
    R("AVIEW", aview, 0, "AVIEW", none, aview),
    C("ALLON", allon),
    C("ALLOFF", alloff),
    C("BEEP", beep),
    P("CF", clear_flag, 2),
    C("CHS", chs),
    C("CLA", cla),
    R("CLD", none, 0, "CLD", none, cld),
    C("CLFLAGS", clear_all_flags),
    C("CLFL", clfl),
    C("CLK12", clk12),
    C("CLK24", clk24),
    C("CLKTD", clktd),
    C("CLKT", clkt),
    C("CLKEYS", clkeys),
    C("CLRGX", clear_register_block),
    C("CLRG", clear_registers),
    C("CLST", clear_stack),
    C("CLS", clear_sigma),
    C("CLX", clear_x),
    C("COS", cosine),
    C("CRFLAS", crflas),
    C("CRFLD", crfld),
    C("D-R", degrees_to_radians),
    C("DATE+", dateplus),
    C("DATE", date),
    C("DEC", to_decimal),
    C("DEG", set_degrees),
    C("DELCHR", delchr),
    C("DELREC", delrec),
    C("DDAYS", ddays),
    C("DMY", dmy),
    C("DOW", dow),
    P("DSE", prdse, 2),
    C("E^X-1", e_to_the_x_minus_1),
    C("E^X", e_to_the_x),
    P("ENG", set_eng, 1),
    C("ENTER>", entercol),
    C("ENTER^", enter),
    C("ENTER", enter),
    C("EVAL", eval41),
    C("FACT", factorial),
    TP("FC?C", show_flag_clear_then_clear, skip_unless_flag_clear_then_clear),
    TP("FC?", show_flag_clear, skip_unless_flag_clear),
    P("FIX", set_fix, 1),
    C("FRC", fraction_part),
    TP("FS?C", show_flag_set_then_clear, skip_unless_flag_set_then_clear),
    TP("FS?", show_flag_set, skip_unless_flag_set),
    R("GETKEY", none, 0, "GETKEY", none, getkey),
    R("GETP", getprg, 0, "GETP", none, getp),
    C("GETREC", getrec),
    C("GETRX", getrx),
    C("GETR", getr),
    C("GETSUB", getsub),
    C("GETX", getx),
    C("GRAD", set_grads),
    S("GTO", "GTO", gto),
    C("HMS+", hms_add),
    C("HMS-", hms_subtract),
    C("HMS", to_hms),
    C("HR", to_hours),
    C("INT", integer_part),
    C("INSCHR", inschr),
    C("INSREC", insrec),
    P("ISG", prisg, 2),
    C("LASTX", last_x),
    R("LBL", none, 2, "LBL", none, lbl),
    C("LN1+X", ln_1_plus_x),
    C("LN", natural_log),
    C("LOG", common_log),
    C("MDY", mdy),
    C("MEAN", mean),
    C("MOD", modulo),
    R("OFF", none, 0, "OFF", none, off),
    C("OCT", to_octal),
    C("P-R", polar_to_rectangular),
    C("PASN", pasn),
    C("PI", recall_pi),
    C("POSA", posa),
    C("POSFL", posfl),
    R("PROMPT", prprompt, 0, "PROMPT", none, prompt),
    C("PRA", pra),
    C("PRX", prx),
    C("PRREGX", prregx),
    C("PRREG", prreg),
    C("PRSTK", prstk),
    C("PRS", prs),
    R("PSE", none, 0, "PSE", none, pse),
    C("PSIZE", size_from_x),
    C("PURFL", purfl),
    C("R-D", radians_to_degrees),
    C("R-P", rectangular_to_polar),
    C("RAD", set_radians),
    C("REGMOVE", move_registers),
    C("REGSWAP", swap_registers),
    C("RESZFL", reszfl),
    C("RCLPTA", rclpta),
    C("RCLPT", rclpt),
    R("RCLSTEP", peek, 0, "RCLSTEP", none, none),
    P("RCL", recall_register, 2),
    C("RDN", roll_down),
    C("RND", round_x),
    C("R^", roll_up),
    C("RUP", roll_up),
    R("RTN", rtn, 0, "RTN", none, rtn),
    S("END", "END", rtn),
    C("S+", sigma_plus),
    C("S-", sigma_minus),
    C("SAVEP", saveprg),
    C("SAVERX", saverx),
    C("SAVER", saver),
    C("SAVEX", savex),
    P("SCI", set_sci, 1),
    C("SDEV", standard_deviation),
    C("SEEKPTA", seekpta),
    C("SEEKPT", seekpt),
    C("SECONDS", seconds),
    C("SEED", seed),
    C("RAND", rand),
    C("SIZE?", size_query),
    P("SIZE", set_size, 3),
    P("SF", set_flag, 2),
    C("SIGN", sign_of_x),
    C("SIN", sine),
    C("SREG?", sigma_register_query),
    P("SREG", set_sigma_register, 2),
    S("STOP", "STOP", stop),
    // "STO" and its parameter; a bare "STO" has nothing to store into.
    R("STO", store_register, 2, "STO ", none, call),
    P("ST+", store_add, 2),
    P("ST-", store_subtract, 2),
    P("ST*", store_multiply, 2),
    P("ST/", store_divide, 2),
    P("ST^", store_power, 2),
    C("SWAP>", swapcol),
    C("SQRT", square_root),
    C("TAN", tangent),
    P("TONE", prtone, 1),
    C("TIME", time),
    P("VIEW", prview, 2),
    C("XTOA", xtoa),
    T("X=0?", show_x_eq_0, skip_unless_x_eq_0),
    T("X#0?", show_x_ne_0, skip_unless_x_ne_0),
    T("X<0?", show_x_lt_0, skip_unless_x_lt_0),
    T("X<=0?", show_x_le_0, skip_unless_x_le_0),
    T("X>0?", show_x_gt_0, skip_unless_x_gt_0),
    T("X=NN?", show_x_eq_nn, skip_unless_x_eq_nn),
    T("X=Y?", show_x_eq_y, skip_unless_x_eq_y),
    T("X#NN?", show_x_ne_nn, skip_unless_x_ne_nn),
    T("X#Y?", show_x_ne_y, skip_unless_x_ne_y),
    T("X<Y?", show_x_lt_y, skip_unless_x_lt_y),
    T("X<=NN?", show_x_le_nn, skip_unless_x_le_nn),
    T("X<NN?", show_x_lt_nn, skip_unless_x_lt_nn),
    T("X<=Y?", show_x_le_y, skip_unless_x_le_y),
    T("X>Y?", show_x_gt_y, skip_unless_x_gt_y),
    T("X>=NN?", show_x_ge_nn, skip_unless_x_ge_nn),
    T("X>NN?", show_x_gt_nn, skip_unless_x_gt_nn),
    C("X<>Y", swap_xy),
    C("X<>F", swap_x_flags),
    P("X<>", swap_x_register, 2),
    C("X^2", square),
    S("XEQ", "XEQ", xeq),
    C("Y^X", power),

    // Names XEQ runs from the keyboard that do nothing as program steps.
    K("CLLAST", clear_last_x, 0),
    K("EEX", eex, 0),
    K("PEEK", peek, 0),
    K("DELSTEP", delstep, 0),
    K("INSSTEP", insstep, 0),
    K("STACK", setstack, 0),
    K("BST", bst, 0),
    K("CAT", prcatalog, 1),
    K("CL*", clear_all, 0),
    K("CLOCK", clock, 0),
    K("CLP", clp, 0),
    K("DEL", delsteps, 3),
    K("PACK", pack, 0),
    K("PRP", prp, 0),
    K("SW", sw, 0),
};

#undef R
#undef S
#undef K
#undef C
#undef P
#undef T
#undef TP

const std::unordered_map<std::string_view, const cmdrow*>& xeqindex() {
  static const auto m = [] {
    std::unordered_map<std::string_view, const cmdrow*> r;
    for (auto& row : ktable)
      if (row.inxeq) r.emplace(row.name, &row);
    return r;
  }();
  return m;
}

// Runner rows grouped by the first character of their prefix, kept in run
// order, so a step is compared with a handful of prefixes instead of all.
const std::vector<const cmdrow*>& runbucket(unsigned char c) {
  static const auto buckets = [] {
    std::vector<std::vector<const cmdrow*>> b(256);
    for (auto& row : ktable)
      if (row.prefix) b[static_cast<unsigned char>(row.prefix[0])].push_back(&row);
    return b;
  }();
  return buckets[c];
}

}  // namespace

const std::vector<cmdrow>& commandtable() { return ktable; }

std::vector<const cmdrow*> xeqrows() {
  std::vector<const cmdrow*> r;
  for (auto& row : ktable)
    if (row.inxeq) r.push_back(&row);
  return r;
}

const cmdrow* findxeq(std::string_view name) {
  name = rtrimv(name);
  auto& m = xeqindex();
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

const cmdrow* matchstep(std::string_view prepared) {
  if (prepared.empty()) return nullptr;
  for (const cmdrow* row : runbucket(static_cast<unsigned char>(prepared[0]))) {
    std::string_view p = row->prefix;
    if (begins(prepared, p)) return row;
    // A prefix that ends in a blank also matches the whole text.
    if (p.back() == ' ' && prepared == p.substr(0, p.size() - 1)) return row;
  }
  return nullptr;
}

}  // namespace zelvan

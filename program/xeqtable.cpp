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
    C("POKE", store_alpha_in_step),
    C("STOSTEP", store_alpha_in_step),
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
    C("%CH", porcench),
    C("%", porcent),
    C("1/X", unsobrex),
    C("10^X", diezalax),
    C("ABS", prabs),
    C("ACOS", acoseno),
    C("ADATE", adate),
    C("ADV", adv),
    C("ALENG", aleng),
    C("ANUM", anum),
    C("AOFF", aoff),
    C("AON", aon),
    C("APPCHR", appchr),
    C("APPREC", apprec),
    C("APPSTEP", append_alpha_step),
    C("ARCLREC", arclrec),
    P("ARCL", prarcl, 2),
    C("AROT", arot),
    C("ASHF", ashf),
    C("ASIN", aseno),
    P("ASTO", prasto, 2),
    C("ATAN", atangent),
    C("ATIME24", atime24),
    C("ATIME", atime),
    C("ATOX", atox),
    R("AVIEW", aview, 0, "AVIEW", none, aview),
    C("ALLON", allon),
    C("ALLOFF", alloff),
    C("BEEP", beep),
    P("CF", prcf, 2),
    C("CHS", change_sign),
    C("CLA", cla),
    R("CLD", none, 0, "CLD", none, cld),
    C("CLFLAGS", clflags),
    C("CLFL", clfl),
    C("CLK12", clk12),
    C("CLK24", clk24),
    C("CLKTD", clktd),
    C("CLKT", clkt),
    C("CLKEYS", clear_key_assignments),
    C("CLRGX", clrgx),
    C("CLRG", clrg),
    C("CLST", clst),
    C("CLS", clsigma),
    C("CLX", clx),
    C("COS", coseno),
    C("CRFLAS", crflas),
    C("CRFLD", crfld),
    C("D-R", prdtor),
    C("DATE+", dateplus),
    C("DATE", date),
    C("DEC", dec),
    C("DEG", deg),
    C("DELCHR", delchr),
    C("DELREC", delrec),
    C("DDAYS", ddays),
    C("DMY", dmy),
    C("DOW", dow),
    P("DSE", decrement_skip_if_less_or_equal, 2),
    C("E^X-1", ealax_1),
    C("E^X", ealax),
    P("ENG", preng, 1),
    C("ENTER>", entercol),
    C("ENTER^", enter),
    C("ENTER", enter),
    C("EVAL", evaluate_alpha),
    C("FACT", fact),
    TP("FC?C", keyisfcc, prisfcc),
    TP("FC?", keyisfc, prisfc),
    P("FIX", prfix, 1),
    C("FRC", frc),
    TP("FS?C", keyisfsc, prisfsc),
    TP("FS?", keyisfs, prisfs),
    R("GETKEY", none, 0, "GETKEY", none, getkey),
    R("GETP", get_program, 0, "GETP", none, getp),
    C("GETREC", getrec),
    C("GETRX", getrx),
    C("GETR", getr),
    C("GETSUB", getsub),
    C("GETX", getx),
    C("GRAD", grad),
    S("GTO", "GTO", gto),
    C("HMS+", hmsmas),
    C("HMS-", hmsmenos),
    C("HMS", hms),
    C("HR", hr),
    C("INT", integerpart),
    C("INSCHR", inschr),
    C("INSREC", insrec),
    P("ISG", increment_skip_if_greater, 2),
    C("LASTX", lastx),
    R("LBL", none, 2, "LBL", none, lbl),
    C("LN1+X", ln1masx),
    C("LN", logbasee),
    C("LOG", logbasex),
    C("MDY", mdy),
    C("MEAN", mean),
    C("MOD", prmod),
    R("OFF", none, 0, "OFF", none, off),
    C("OCT", oct),
    C("P-R", ptor),
    C("PASN", assign_key_from_alpha),
    C("PI", prpi),
    C("POSA", posa),
    C("POSFL", posfl),
    R("PROMPT", prompt_alpha, 0, "PROMPT", none, prompt),
    C("PRA", pra),
    C("PRX", prx),
    C("PRREGX", prregx),
    C("PRREG", prreg),
    C("PRSTK", prstk),
    C("PRS", prs),
    R("PSE", none, 0, "PSE", none, pse),
    C("PSIZE", psize),
    C("PURFL", purfl),
    C("R-D", prrtod),
    C("R-P", rtop),
    C("RAD", rad),
    C("REGMOVE", regmove),
    C("REGSWAP", regswap),
    C("RESZFL", reszfl),
    C("RCLPTA", rclpta),
    C("RCLPT", rclpt),
    R("RCLSTEP", recall_step_to_alpha, 0, "RCLSTEP", none, none),
    P("RCL", prrcl, 2),
    C("RDN", roll_down),
    C("RND", rnd),
    C("R^", roll_up),
    C("RUP", roll_up),
    R("RTN", go_to_top, 0, "RTN", none, rtn),
    S("END", "END", rtn),
    C("S+", sigmamas),
    C("S-", sigmamen),
    C("SAVEP", save_program),
    C("SAVERX", saverx),
    C("SAVER", saver),
    C("SAVEX", savex),
    P("SCI", prsci, 1),
    C("SDEV", sdev),
    C("SEEKPTA", seekpta),
    C("SEEKPT", seekpt),
    C("SECONDS", seconds),
    C("SEED", seed_random),
    C("RAND", random_number),
    C("SIZE?", cualsize),
    P("SIZE", prsize, 3),
    P("SF", prsf, 2),
    C("SIGN", prsign),
    C("SIN", seno),
    C("SREG?", sregquestion),
    P("SREG", psigmarg, 2),
    S("STOP", "STOP", stop),
    // "STO" and its parameter; a bare "STO" has nothing to store into.
    R("STO", prsto, 2, "STO ", none, call),
    P("ST+", prstomas, 2),
    P("ST-", prstomenos, 2),
    P("ST*", prstopor, 2),
    P("ST/", prstodivide, 2),
    P("ST^", prstomax, 2),
    C("SWAP>", swapcol),
    C("SQRT", sqrroot),
    C("TAN", tangente),
    P("TONE", prtone, 1),
    C("TIME", time),
    P("VIEW", view_register, 2),
    C("XTOA", xtoa),
    T("X=0?", txigual0, xigual0),
    T("X#0?", txdif0, xdif0),
    T("X<0?", txmenor0, xmenor0),
    T("X<=0?", txmenig0, xmenigu0),
    T("X>0?", txmayor0, xmayor0),
    T("X=NN?", txequalnn, xequalnn),
    T("X=Y?", txigualy, xigualy),
    T("X#NN?", txdifnn, xdifnn),
    T("X#Y?", txdify, xdify),
    T("X<Y?", txmenory, xmenory),
    T("X<=NN?", txmeneqnn, xmeneqnn),
    T("X<NN?", txmenornn, xmenornn),
    T("X<=Y?", txmenigy, xmeniguy),
    T("X>Y?", txmayory, xmayory),
    T("X>=NN?", txmayeqnn, xmayeqnn),
    T("X>NN?", txmayornn, xmayornn),
    C("X<>Y", swap_xy),
    C("X<>F", xswapf),
    P("X<>", prxintmm, 2),
    C("X^2", x2),
    S("XEQ", "XEQ", xeq),
    C("Y^X", yalax),

    // Names XEQ runs from the keyboard that do nothing as program steps.
    K("CLLAST", cllast, 0),
    K("EEX", start_exponent, 0),
    K("PEEK", recall_step_to_alpha, 0),
    K("DELSTEP", delete_step_x, 0),
    K("INSSTEP", insert_alpha_step, 0),
    K("STACK", setstack, 0),
    K("BST", step_back, 0),
    K("CAT", show_catalog, 1),
    K("CL*", clall, 0),
    K("CLOCK", clock, 0),
    K("CLP", clear_program, 0),
    K("DEL", delete_steps, 3),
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

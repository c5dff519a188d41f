/*
 * Chooses the display text by priority: key wait, entry in progress, message, alpha register, then
 * X. Each case returns early, so a later one shows only when no earlier one applies. The other
 * functions update the annunciators and reset the entry state.
 */
#include "display/display.h"

#include "core/calcstate.h"
#include "core/platform.h"
#include "core/stores.h"
#include "core/textutil.h"
#include "functions/flags.h"

namespace zelvan {

void showdisplay() {
  if (cs.ingetkey) {
    cs.displayx = cs.getkeynoprog ? "" : ">-";
    cs.disp_expo = "";
    return;
  }
  // During an entry displayx keeps the text it already has.
  if (cs.entrandopar == "SI" || cs.entrandoalfa == "SI") return;
  if (cs.msgstatus) {
    cs.displayx = cs.msgsent;
    cs.disp_expo = "";
    return;
  }
  if (!cs.init_calc) cs.expo_visible = true;
  db::stack.gofirst();
  if (cs.alphamode) {
    cs.expo_visible = false;
    cs.displayx = db::stack.raw("alpha");
    return;
  }
  cs.disp_expo = "";
  cs.displayx = trim(db::stack.raw("x"));
}

void calcrefresh() {
  if (cs.power == "OFF") return;
  refreshflags();
  // Degrees is the unmarked mode: annunciator off and its text empty.
  cs.ann_angle = !cs.deg;
  cs.ann_angletext = cs.rad ? "RAD" : cs.grad ? "GRAD" : "";
  plat().window("sidewindows", "refresh");
}

void defaultstatus() {
  cs.entrandopar = "NO";
  cs.entrandonumero = "NO";
  cs.anchomax = cs.widthmax;
  cs.ancho = 0;
  cs.withindirect = "NO";
  cs.withstack = "NO";
  cs.mantisa = 0;
  cs.exp_entra = 0;
  cs.contxeq = false;
  cs.allowedkeys = ZELVAN_ALLKEYS;
}

void view_lower() { cs.help_lower = !cs.help_lower; }

}  // namespace zelvan

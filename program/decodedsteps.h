// Program memory's steps decoded. The store keeps each step as the text the
// user keyed and sees («STO 05», "SIN", «LBL "AB"»); beside it the program
// layer keeps what that text means: the command it runs with its argument
// decoded, the number or alpha text it puts in place, the label it carries
// or jumps to. A step is decoded the first time it is asked for and again
// only when it is known to have changed: the inserts, deletions and
// rewrites of this instance name their steps (programchange), any other
// change of program memory (progversion()) counts for every step. So a
// running loop, a label search or a trace line reads the decoded form
// instead of taking the text apart again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/commands.h"
#include "state/value.h"

namespace zelvan {

// What a step does when it runs.
enum class stepkind : unsigned char {
  nothing,     // matches no name, or a name that does nothing as a step (CAT, DEL, CLP)
  label,       // LBL: nothing when run; what GTO and XEQ look for
  number,      // X takes `value`, lifting the stack as a keyed number does
  text,        // alpha takes `value`, or `value` is appended to it
  call,        // runs `command` with `arg`
  getp,        // GETP: runs `command`; a loaded program starts on its step 1
  aview,       // AVIEW: runs `command`, then the VIEW pause
  gto,         // jumps to `target`
  xeq,         // pushes the return stack and jumps to `target`
  rtn,         // RTN, END: pops the return stack or ends the run
  stop,        // STOP
  getkey,      // waits for a key, ends the run
  off,         // switches off, ends the run
  prompt,      // shows alpha and ends the run
  pse,         // the timed pause
  cld,         // clears a VIEW message
  unrunnable,  // cannot run: a parameter function without its parameter, GTO to a step number
};

// The label a GTO or XEQ names: two digits, a local letter, or a global name
// with its double quotes.
struct labelref {
  bool ok = false;       // false: no label can be read (nothing after the word)
  bool numeric = false;  // two characters that read as a number
  std::string label;
};

struct decodedstep {
  std::string stored;       // the text as the store holds it
  std::string text;         // the same without blanks on the right: what users see
  // The command text routines not yet in the typed form read from
  // `command_text`: upper case, except the label letter of LBL, GTO and XEQ.
  std::string commandtext;
  stepkind kind = stepkind::nothing;
  routine_id command = routine_id::none;    // call, getp, aview, prompt
  routinefn routine = nullptr;  // its function, when the table was bound at decoding
  argument arg;               // its parameter
  std::string value;          // number: the text X takes; text: the alpha text
  zelvan::value number;       // number: `value` decoded
  bool append = false;        // text: appended to alpha
  // GTO, XEQ: the label; `indirect` reads it from the register at each run
  // (from `text`, «GTO IND 12»).
  labelref target;
  bool indirect = false;
  // LBL: what a label search compares with, as the store holds it: the two
  // characters after "LBL " for a numeric label, the rest trimmed for a
  // name or a letter.
  std::string labeldigits, labelname;

  // The last jump of a direct GTO: from which step, in which program memory,
  // to which step. The same jump in unchanged memory lands on the same step
  // without a search.
  mutable std::uint64_t jumpversion = 0;
  mutable int jumpfrom = -1, jumpto = 0;
};

// Takes a stored step text apart (no store is read).
decodedstep decodestep(std::string_view stored);

// The decoded step of record `rec` of program memory (1 ... stepcount()).
// The reference stays valid, and keeps its place, while steps are read and
// run; it is brought up to date in place when the step changes.
const decodedstep& decodedstepat(int rec);
// The same for an LBL step, nullptr for any other: what the label index
// reads, passing over the other steps without decoding them.
const decodedstep* decodedlabelat(int rec);
// Every LBL step with its record, in record order.
std::vector<std::pair<int, const decodedstep*>> decodedlabels();

// The text a number step puts into X.
std::string numberstepvalue(const std::string& text);

}  // namespace zelvan

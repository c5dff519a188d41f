// The execution trace: one record per executed program step in the `trace`
// store, and the trace file ("trc") that the trace window saves and loads.
//
// A trace record, and a line of the trace file, holds its fields in this
// order: row, step, x, y, z, t, alpha, line. The step text comes last
// because it is the one field that holds blanks as a matter of course
// («STO 05», «GTO 01»): a line splits at its first seven blanks and the rest
// of it is the step text.
#pragma once

#include <string>
#include <vector>

namespace zelvan {

// Writes the trace line of the step at the program pointer (or only drops
// the leave-out mark `skip_next_trace`). Program memory stays the current store.
void write_trace_line();

// The fields of a trace record in their order.
const std::vector<std::string>& tracefields();
// Trace record n as the trace file writes it: the fields separated by one
// blank, texts without their trailing blanks. Blanks inside the fields
// before the step text go out as no-break spaces, the calculator's own
// blank, so that the line splits back the same way.
std::string tracefileline(int n);
// Writes every trace record to `path`, one line each, CR LF after each.
bool savetrace(const std::string& path, std::string& err);
// Empties the trace store and fills it from a trace file. Refused (the
// instances message shown, `err` empty) while more than one instance runs. A file that
// cannot be read, or has a line that does not split into the fields or a
// field longer than the store holds, changes nothing; `err` says why.
bool loadtrace(const std::string& path, std::string& err);
// Empties the trace store (the window's New), with the same refusal.
bool cleartrace(std::string& err);

}  // namespace zelvan

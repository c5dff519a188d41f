// The execution trace: which lines a run writes, and the trace file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "program/trace.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;
namespace fs = std::filesystem;

namespace {

void writefile(const std::string& path, const std::string& data) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  o << data;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A program file in `programs`, run by XEQ of its name.
void program(const folder& f, const std::string& name, const std::vector<std::string>& steps) {
  std::string d;
  for (auto& s : steps) d += s + "\r\n";
  writefile(f.file("programs/" + name + ".prg"), d);
}

// The lines after "trace:" of the last `show trace`.
std::vector<std::string> tracelines(const std::string& out) {
  std::vector<std::string> r;
  size_t p = out.rfind("trace:\n");
  if (p == std::string::npos) return {"<no trace>"};
  std::istringstream in(out.substr(p + 7));
  std::string l;
  while (std::getline(in, l) && l.find(": ") == std::string::npos) r.push_back(l);
  return r;
}

// The step text of each trace line: what follows its first seven blanks.
std::vector<std::string> steps(const std::vector<std::string>& lines) {
  std::vector<std::string> r;
  for (auto& l : lines) {
    size_t from = 0;
    bool ok = true;
    for (int k = 0; k < 7 && ok; ++k) {
      size_t p = l.find(' ', from);
      ok = p != std::string::npos;
      from = p + 1;
    }
    r.push_back(ok ? l.substr(from) : "<" + l + ">");
  }
  return r;
}

}  // namespace

TEST(Trace, EachPassOfALoopWritesItsStepsAndTheLabel) {
  folder f;
  program(f, "LOOP", {"LBL 01", "1", "+", "GTO 01"});
  auto r = runlines(f.str(), "trace on\nescape after 9\nxeq LOOP\nshow trace\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = tracelines(r.out);
  EXPECT_EQ(steps(lines), (std::vector<std::string>{"LBL 01", "1", "+", "GTO 01", "LBL 01", "1", "+", "GTO 01",
                                                    "LBL 01", "1", "+"}));
  // The fields in their order: row, step, X, Y, Z, T in the display's form,
  // alpha (empty here), the step text.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "1 1 0.0000 0.0000 0.0000 0.0000  LBL 01");
  EXPECT_EQ(lines[5], "6 2 1.0000 1.0000 0.0000 0.0000  1");
  EXPECT_EQ(lines[6], "7 3 2.0000 0.0000 0.0000 0.0000  +");
}

TEST(Trace, SkipsCallsReturnsAndStops) {
  folder f;
  program(f, "P", {"1", "X=0?", "SIN", "XEQ 05", "\"AB\"", "STOP", "LBL 05", "COS", "RTN"});
  auto r = runlines(f.str(), "trace on\nxeq P\nshow trace\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The skipped step writes nothing; XEQ writes its line and the label's;
  // the line after a return is left out; STOP writes its own.
  auto lines = tracelines(r.out);
  EXPECT_EQ(steps(lines),
            (std::vector<std::string>{"1", "X=0?", "XEQ 05", "LBL 05", "COS", "RTN", "\"AB\"", "STOP"}));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6], "7 5 0.9998 0.0000 0.0000 0.0000 AB \"AB\"");
}

TEST(Trace, TheRunAfterAnEndingRtnIsRecordedFromItsFirstStep) {
  folder f;
  program(f, "A", {"LBL \"A\"", "2", "RTN"});
  auto r = runlines(f.str(), "trace on\nxeq A\nkey 84\nshow trace\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(steps(tracelines(r.out)), (std::vector<std::string>{"LBL \"A\"", "2", "RTN", "RTN"}));
}

TEST(Trace, AFailingStepIsTheLastLine) {
  folder f;
  program(f, "E", {"1", "0", "/", "SIN"});
  auto r = runlines(f.str(), "trace on\nxeq E\nshow trace\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(steps(tracelines(r.out)), (std::vector<std::string>{"1", "0", "/"}));
  EXPECT_EQ(shown(r.out, "display"), "DATA ERROR");
}

TEST(Trace, NothingIsRecordedWhileOff) {
  folder f;
  program(f, "A", {"LBL \"A\"", "2", "RTN"});
  auto r = runlines(f.str(), "xeq A\ntrace on\ntrace off\nkey 84\nshow trace\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(tracelines(r.out).empty()) << r.out;
}

namespace {

class TraceFile : public zelvan::testing::calctest {
 protected:
  void add(const std::vector<std::string>& v) {
    store& t = db::trace;
    t.appendblank();
    const auto& names = tracefields();
    for (size_t i = 0; i < names.size(); ++i) t.set(names[i], v[i]);
  }
  std::vector<std::string> rec(int n) {
    std::vector<std::string> r;
    for (auto& name : tracefields()) {
      int f = db::trace.fieldindex(name);
      r.push_back(name == "step" ? std::to_string(int(db::trace.number_in(n, f))) : rtrim(db::trace.raw_in(n, f)));
    }
    return r;
  }
};

}  // namespace

TEST_F(TraceFile, SavedAndLoadedBack) {
  add({"1", "4", "1.0000", "\"A B\"", "0.0000", "0.0000", "", "STO 05"});
  add({"2", "12", "2.5000", "0.0000", "0.0000", "0.0000", "HI\xA0THERE", "GTO \"AB C\""});
  std::string err;
  const std::string file = f.file("t.trc");
  ASSERT_TRUE(savetrace(file, err)) << err;
  EXPECT_EQ(slurp(file),
            "1 4 1.0000 \"A\xC2\xA0" "B\" 0.0000 0.0000  STO 05\r\n"
            "2 12 2.5000 0.0000 0.0000 0.0000 HI\xC2\xA0THERE GTO \"AB C\"\r\n");
  ASSERT_TRUE(cleartrace(err)) << err;
  EXPECT_EQ(db::trace.record_count(), 0);
  ASSERT_TRUE(loadtrace(file, err)) << err;
  ASSERT_EQ(db::trace.record_count(), 2);
  // A blank inside a field before the step text comes back as the
  // calculator's own blank.
  EXPECT_EQ(rec(1), (std::vector<std::string>{"1", "4", "1.0000", "\"A\xA0" "B\"", "0.0000", "0.0000", "", "STO 05"}));
  EXPECT_EQ(rec(2), (std::vector<std::string>{"2", "12", "2.5000", "0.0000", "0.0000", "0.0000", "HI\xA0THERE",
                                              "GTO \"AB C\""}));
  EXPECT_FALSE(db::trace.isexclusive());
}

TEST_F(TraceFile, AFileThatCannotBeReadChangesNothing) {
  add({"1", "4", "1.0000", "0.0000", "0.0000", "0.0000", "", "SIN"});
  const std::string file = f.file("bad.trc");
  const std::string good = "1 1 0 0 0 0  SIN\r\n";
  struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"too few fields", good + "2 2 0 0 0 COS\r\n"},
      {"a step that is no number", good + "2 x 0 0 0 0  COS\r\n"},
      {"a field longer than the store holds", good + "2 2 " + std::string(25, '9') + " 0 0 0  COS\r\n"},
      {"a step text longer than a step", good + "2 2 0 0 0 0  " + std::string(49, 'A') + "\r\n"},
      {"control characters", good + std::string("2 2 0 0 0 0 \x01 COS\r\n", 19)},
  };
  std::string err;
  EXPECT_FALSE(loadtrace(f.file("missing.trc"), err));
  for (auto& c : cases) {
    writefile(file, c.data);
    EXPECT_FALSE(loadtrace(file, err)) << c.what;
    ASSERT_EQ(db::trace.record_count(), 1) << c.what;
    EXPECT_EQ(rec(1)[7], "SIN") << c.what;
  }
  writefile(file, good);
  EXPECT_TRUE(loadtrace(file, err)) << err;
  EXPECT_EQ(rec(1)[1], "1");
}

TEST_F(TraceFile, LoadAndNewAreRefusedWithSeveralInstances) {
  add({"1", "4", "1.0000", "0.0000", "0.0000", "0.0000", "", "SIN"});
  std::string err;
  ASSERT_TRUE(savetrace(f.file("t.trc"), err));
  instancelock other(workfolder());
  ASSERT_TRUE(other.held()) << other.failure();
  EXPECT_FALSE(loadtrace(f.file("t.trc"), err));
  EXPECT_FALSE(cleartrace(err));
  EXPECT_EQ(db::trace.record_count(), 1);
  EXPECT_EQ(h.messages, (std::vector<std::string>(2, "Option is not available with\n instances > 1")));
}

TEST(Trace, StepsAreNumberedInsideTheirProgram) {
  folder f;
  // P2 is the second program: its steps are 01 to 04, as the display shows
  // them, and a call into P1 is numbered inside P1.
  program(f, "TWO", {"LBL \"P1\"", "7", "RTN", "END", "LBL \"P2\"", "XEQ \"P1\"", "SIN", "END"});
  auto r = runlines(f.str(), "trace on\nxeq TWO\nkey 31 34 04\ntype P2\nkey 04\nkey 84\nshow trace\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = tracelines(r.out);
  std::vector<std::string> numbers;
  for (auto& l : lines) {
    std::istringstream in(l);
    std::string row, step;
    in >> row >> step;
    numbers.push_back(step);
  }
  // The first run (from P1's label at the top) ends on its RTN; then P2 from
  // its label: XEQ, P1's label and 7, the RTN, SIN, END.
  EXPECT_EQ(steps(lines), (std::vector<std::string>{"LBL \"P1\"", "7", "RTN", "LBL \"P2\"", "XEQ \"P1\"",
                                                    "LBL \"P1\"", "7", "RTN", "SIN", "END"}));
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "1", "2", "1", "2", "3", "3", "4"}));
}

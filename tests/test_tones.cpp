// BEEP and TONE: flag 26, the parameter forms, the pause only as a program
// step, the tones store; and the sound files a new working folder gets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/tonewaves.h"
#include "state/calcstate.h"
#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"
#include "operations/tones.h"
#include "operations/flags.h"
#include "state/programmemory.h"
#include "program/runner.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

std::vector<std::uint8_t> readbytes(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
std::uint32_t le32(const std::vector<std::uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// The pitch of a mono 16-bit wave, from its rising zero crossings.
double measuredpitch(const std::vector<std::uint8_t>& w) {
  const std::uint32_t rate = le32(w, 24), bytes = le32(w, 40);
  int crossings = 0;
  std::int16_t prev = 0;
  for (size_t i = 44; i + 1 < 44 + bytes; i += 2) {
    auto s = std::int16_t(w[i] | w[i + 1] << 8);
    if (prev < 0 && s >= 0) ++crossings;
    prev = s;
  }
  return crossings / (double(bytes / 2) / rate);
}

class Tones : public zelvan::testing::calctest {
 protected:
  void play(const std::string& step) {
    h.sounds.clear();
    h.plays.clear();
    cs.hayerror = false;
    cs.preslinea = step;
    prtone();
  }
  void setreg(int n, const std::string& v) { db::memoria.setat(n + 1, db::memoria.fieldindex("mem"), v); }
  void setx(const std::string& v) { db::stack.setat(1, db::stack.fieldindex("x"), v); }
  std::string tonefile(int n) { return wpath("sounds/tone" + std::to_string(n) + ".wav"); }
};

TEST(ToneFiles, NewFolderGetsTenTonesAndABeep) {
  folder f;
  auto r = runlines(f.str(), "");
  ASSERT_EQ(r.status, 0) << r.err;
  double last = 0;
  for (int n = 0; n <= 9; ++n) {
    auto w = readbytes(f.file("sounds/tone" + std::to_string(n) + ".wav"));
    ASSERT_GT(w.size(), 44u) << n;
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(w, 4), w.size() - 8);
    EXPECT_EQ(le32(w, 40), w.size() - 44);
    double p = measuredpitch(w);
    EXPECT_NEAR(p, tonepitch(n), tonepitch(n) * 0.03 + 4) << "tone " << n;
    EXPECT_GT(p, last) << "tones climb";
    last = p;
    // A quarter of a second at 44100 samples a second.
    EXPECT_EQ(le32(w, 40), 44100u / 4 * 2);
  }
  EXPECT_GT(readbytes(f.file("sounds/beep.wav")).size(), 44u);
  // A file the user replaced is left alone at the next start.
  { std::ofstream(f.file("sounds/tone3.wav"), std::ios::trunc) << "mine"; }
  runlines(f.str(), "");
  EXPECT_EQ(readbytes(f.file("sounds/tone3.wav")).size(), 4u);
}

TEST_F(Tones, BeepPlaysThreeTimesUnlessFlag26IsClear) {
  cs.disablestack = "SI";
  h.sounds.clear();
  beep();
  ASSERT_EQ(h.sounds.size(), 1u);
  EXPECT_EQ(h.sounds[0], wpath("sounds/beep.wav"));
  EXPECT_EQ(h.plays[0], 3);
  EXPECT_EQ(cs.disablestack, "NO");
  clearflag(26);
  cs.disablestack = "SI";
  h.sounds.clear();
  beep();
  play("TONE 5");
  EXPECT_TRUE(h.sounds.empty());
  EXPECT_EQ(cs.disablestack, "SI");
  EXPECT_FALSE(cs.hayerror);
}

TEST_F(Tones, ParameterForms) {
  setreg(5, "3");
  setx("7");
  db::stack.setat(1, db::stack.fieldindex("y"), "2");
  struct {
    const char* step;
    int tone;
  } cases[] = {{"TONE 5", 5}, {"TONE 0", 0}, {"TONE IND 05", 3}, {"TONE X", 7}, {"TONE IND X", 7}, {"TONE Y", 2}};
  for (auto& c : cases) {
    play(c.step);
    ASSERT_EQ(h.sounds.size(), 1u) << c.step;
    EXPECT_EQ(h.sounds[0], tonefile(c.tone)) << c.step;
    EXPECT_EQ(h.plays[0], 1);
    EXPECT_FALSE(cs.hayerror);
  }
  // No record for the tone, or no tone number at all.
  setx("12");
  setreg(99, "15");
  for (const char* bad : {"TONE X", "TONE IND 99", "TONE", "TONE Q"}) {
    play(bad);
    EXPECT_TRUE(h.sounds.empty()) << bad;
    EXPECT_TRUE(cs.hayerror) << bad;
    EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  }
}

TEST_F(Tones, PauseOnlyAsAProgramStep) {
  store& t = db::tones;
  t.setnumat(6, t.fieldindex("delay"), 1234);
  h.pausedns = 0;
  play("TONE 5");
  EXPECT_EQ(h.pausedns, 0);
  cs.prog = true;
  play("TONE 5");
  cs.prog = false;
  EXPECT_EQ(h.pausedns, 12340);
}

TEST_F(Tones, RecordsFoundByNumberWhenRenumbered) {
  store& t = db::tones;
  // Tone 2 deleted: tone 3 is then found by its number.
  t.go(3);
  t.remove();
  t.compact();
  t.gofirst();
  EXPECT_EQ(tonerecord(3), 3);
  EXPECT_EQ(tonerecord(2), 0);
  EXPECT_EQ(tonerecord(9), 9);
  EXPECT_EQ(tonerecord(4), 4);
  EXPECT_EQ(t.recno(), 1) << "the tones store's record stays put";
  t.setat(2, t.fieldindex("file"), "/abs/where.wav");
  play("TONE 1");
  EXPECT_EQ(h.sounds[0], "/abs/where.wav");
}

TEST_F(Tones, ProgramWaitsForEachTone) {
  replaceprogram({"LBL \"TT\"", "TONE 5", "TONE 3", "RTN"});
  db::templ.go(1);
  h.sounds.clear();
  h.pausedns = 0;
  start_run();
  EXPECT_FALSE(cs.hayerror) << cs.msgsent;
  EXPECT_EQ(h.sounds, (std::vector<std::string>{tonefile(5), tonefile(3)}));
  // The shipped delay of every tone is 25000000 counts of 10 ns.
  EXPECT_GE(h.pausedns, 2 * 250000000LL);
}

}  // namespace

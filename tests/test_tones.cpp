// BEEP and TONE: flag 26, the parameter forms, the pause only as a program
// step, the tones store; and the sound files a new working folder gets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/tonewaves.h"
#include "app/headless.h"
#include "state/commands.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;
using zelvan::testing::addresskeys;
using zelvan::testing::calcfolder;
using zelvan::testing::errorshown;
using zelvan::testing::livecalc;
using zelvan::testing::storefile;

namespace {

// BEEP and TONE by their routine names, as XEQ and the TONE prompt run
// them (TONE's parameter comes from the completed prompt).
void beep() { callroutine(routine_id::sound_beep); }
void prtone() { callroutine(routine_id::sound_tone); }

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

// A calculator running on a folder; BEEP and TONE run from the keys and
// as program steps, and the host hears what they play.
class Tones : public ::testing::Test {
 protected:
  void SetUp() override { c_ = std::make_unique<livecalc>(f_.str(), h); }
  void TearDown() override { c_.reset(); }
  void clear() {
    h.sounds.clear();
    h.plays.clear();
  }
  // TONE with its parameter keyed into the prompt.
  void play(const std::string& address) {
    clear();
    c_->xeq("TONE");
    c_->keys(addresskeys(address));
  }
  // Program memory run from step 1.
  void run(const std::vector<std::string>& steps) {
    f_.setprogram(steps);
    c_->keys("31 34 83 82 82 72 84");
  }
  void setreg(int n, const std::string& v) { f_.setreg(n, v); }
  void setstk(const char* fld, const std::string& v) { storefile(f_.file("dat/stack.41c")).set(1, fld, v); }
  storefile tones() { return storefile(f_.file("dat/tones.41c")); }
  static std::string norm(const std::string& p) { return std::filesystem::path(p).lexically_normal().string(); }
  std::string tonefile(int n) { return norm(f_.file("sounds/tone" + std::to_string(n) + ".wav")); }
  std::vector<std::string> sounds() {
    std::vector<std::string> v;
    for (auto& s : h.sounds) v.push_back(norm(s));
    return v;
  }
  calcfolder f_;
  headless h;
  std::unique_ptr<livecalc> c_;
};

}  // namespace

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
  // Right after ENTER: BEEP enables the lift.
  c_->keys("41");
  setstk("x", "1");
  setstk("y", "2");
  setstk("z", "3");
  clear();
  c_->xeq("BEEP");
  ASSERT_EQ(h.sounds.size(), 1u);
  EXPECT_EQ(sounds()[0], norm(f_.file("sounds/beep.wav")));
  EXPECT_EQ(h.plays[0], 3);
  EXPECT_EQ(c_->lift(), "lifts");
  c_->xeq("CF");
  c_->keys("73 64");
  c_->keys("41");
  setstk("x", "1");
  setstk("y", "2");
  setstk("z", "3");
  clear();
  c_->xeq("BEEP");
  c_->xeq("TONE");
  c_->keys("63");
  EXPECT_TRUE(h.sounds.empty());
  EXPECT_EQ(c_->lift(), "no lift");
  EXPECT_EQ(errorshown(livecalc::display()), "");
}

TEST_F(Tones, ParameterForms) {
  setreg(5, "3");
  setstk("x", "7");
  setstk("y", "2");
  struct {
    const char* address;
    int tone;
  } cases[] = {{"5", 5}, {"0", 0}, {"IND 05", 3}, {"X", 7}, {"IND X", 7}, {"Y", 2}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.address);
    play(c.address);
    ASSERT_EQ(h.sounds.size(), 1u);
    EXPECT_EQ(sounds()[0], tonefile(c.tone));
    EXPECT_EQ(h.plays[0], 1);
    EXPECT_EQ(errorshown(livecalc::display()), "");
  }
  // No record for the tone, or no tone number at all (the last two only a
  // step can say).
  setstk("x", "12");
  setreg(99, "15");
  for (const char* bad : {"X", "IND 99"}) {
    SCOPED_TRACE(bad);
    play(bad);
    EXPECT_TRUE(h.sounds.empty());
    EXPECT_EQ(livecalc::display(), "NONEXISTENT");
  }
  for (const char* bad : {"TONE", "TONE Q"}) {
    SCOPED_TRACE(bad);
    clear();
    run({bad});
    EXPECT_TRUE(h.sounds.empty());
    EXPECT_EQ(livecalc::display(), "NONEXISTENT");
  }
}

TEST_F(Tones, PauseOnlyAsAProgramStep) {
  tones().set(6, "delay", "1234");
  // What the keys and the run cost without a tone: FIX 4 instead of TONE 5.
  h.paused_ns = 0;
  c_->xeq("FIX");
  c_->keys("62");
  const auto keyed = h.paused_ns;
  h.paused_ns = 0;
  play("5");
  EXPECT_EQ(h.paused_ns, keyed) << "no pause from the keyboard";
  h.paused_ns = 0;
  run({"FIX 4"});
  const auto stepped = h.paused_ns;
  h.paused_ns = 0;
  run({"TONE 5"});
  EXPECT_EQ(h.paused_ns - stepped, 12340) << "1234 counts of 10 ns as a step";
}

TEST_F(Tones, RecordsFoundByNumberWhenRenumbered) {
  // Tone 2's record gone: the records after it move up, and each tone is
  // still found by its number.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(f_.file("dat/tones.41c").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "delete from tones where number = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    tones().setcursor(1);
  }
  for (int n : {3, 9, 4}) {
    SCOPED_TRACE(n);
    play(std::to_string(n));
    ASSERT_EQ(h.sounds.size(), 1u);
    EXPECT_EQ(sounds()[0], tonefile(n));
  }
  play("2");
  EXPECT_TRUE(h.sounds.empty());
  EXPECT_EQ(livecalc::display(), "NONEXISTENT");
  EXPECT_EQ(tones().cursor(), 1) << "the tones store's record stays put";
  tones().set(2, "file", "/abs/where.wav");
  play("1");
  ASSERT_EQ(h.sounds.size(), 1u);
  EXPECT_EQ(h.sounds[0], "/abs/where.wav");
}

TEST_F(Tones, ProgramWaitsForEachTone) {
  clear();
  h.paused_ns = 0;
  run({"LBL \"TT\"", "TONE 5", "TONE 3", "RTN"});
  EXPECT_EQ(errorshown(livecalc::display()), "");
  EXPECT_EQ(sounds(), (std::vector<std::string>{tonefile(5), tonefile(3)}));
  // The shipped delay of every tone is 25000000 counts of 10 ns.
  EXPECT_GE(h.paused_ns, 2 * 250000000LL);
}

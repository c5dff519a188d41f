#include "base/tonewaves.h"

#include "base/textfiles.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace zelvan {

namespace {

constexpr int ksample_rate = 44100;

// The HP-41's tones climb from a low hum to a high whistle; these are the
// pitches its handbook gives for TONE 0 to 9.
constexpr double kpitches_hz[10] = {87, 110, 139, 165, 220, 330, 440, 660, 880, 1320};

void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(std::uint8_t(x & 0xff));
  v.push_back(std::uint8_t(x >> 8));
}
void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  put16(v, std::uint16_t(x & 0xffff));
  put16(v, std::uint16_t(x >> 16));
}
void puttag(std::vector<std::uint8_t>& v, const char* t) { v.insert(v.end(), t, t + 4); }

}  // namespace

double tonepitch(int n) { return n >= 0 && n <= 9 ? kpitches_hz[n] : 0; }

std::vector<std::uint8_t> tonewave(double hz, int ms, int silencems) {
  const int n = ksample_rate * std::max(ms, 0) / 1000;
  const int quiet = ksample_rate * std::max(silencems, 0) / 1000;
  const int fade = std::min(n / 2, ksample_rate * 5 / 1000);
  const std::uint32_t bytes = std::uint32_t(n + quiet) * 2;
  std::vector<std::uint8_t> w;
  w.reserve(44 + bytes);
  puttag(w, "RIFF");
  put32(w, 36 + bytes);
  puttag(w, "WAVE");
  puttag(w, "fmt ");
  put32(w, 16);
  put16(w, 1);  // PCM
  put16(w, 1);  // mono
  put32(w, ksample_rate);
  put32(w, ksample_rate * 2);
  put16(w, 2);
  put16(w, 16);
  puttag(w, "data");
  put32(w, bytes);
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    double env = 1.0;
    if (i < fade) env = double(i) / fade;
    else if (i >= n - fade) env = double(n - 1 - i) / fade;
    double s = std::sin(2 * pi * hz * i / ksample_rate) * env * 0.5;
    put16(w, std::uint16_t(std::int16_t(std::lround(s * 32767))));
  }
  for (int i = 0; i < quiet; ++i) put16(w, 0);
  return w;
}

bool installsounds(const std::string& folder, std::string& err) {
  // A file already there is kept as it is (the user may have put a sound of
  // his own in its place), so its samples are not computed at all: every
  // start would otherwise spend most of its time on waves it throws away.
  auto install = [&](const std::string& name, auto&& wave) {
    const std::string path = folder + "/sounds/" + name;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
    const std::vector<std::uint8_t> data = wave();
    return writenewfile(path, data.data(), data.size(), err);
  };
  for (int n = 0; n <= 9; ++n)
    if (!install("tone" + std::to_string(n) + ".wav", [n] { return tonewave(kpitches_hz[n], 250); })) return false;
  // The beep: a short high note and a short rest, so that its three plays
  // are heard as three.
  return install("beep.wav", [] { return tonewave(1320, 90, 40); });
}

}  // namespace zelvan

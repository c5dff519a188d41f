// A key does the same whichever way it comes: a click on its picture, the PC
// key that stands for it, or a `key` line of a script. Each row keys one
// sequence three times on fresh folders and compares what is on show after
// every key: the display line, the exponent box (its text and whether it
// shows) and the annunciators.
#include <QLabel>
#include <QTest>
#include <memory>
#include <sstream>
#include <vector>

#include "tests/windows/winsupport.h"

using namespace zelvan;
using namespace zelvan::testing;

namespace {

// What the user sees after one key.
struct seen {
  std::string display, expo, annunciators;
  bool exposhows = false;
  bool operator==(const seen&) const = default;
};

std::string describe(const seen& s) {
  return "display \"" + s.display + "\", exponent \"" + s.expo + "\" " +
         (s.exposhows ? "shown" : "hidden") + ", annunciators \"" + s.annunciators + "\"";
}

std::vector<int> keysof(const QString& text) {
  std::vector<int> keys;
  for (const QString& k : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) keys.push_back(k.toInt());
  return keys;
}

std::string trimmed(std::string s) {
  // The script writes a keyed blank as U+00A0, the window as a blank.
  for (size_t p; (p = s.find("\xC2\xA0")) != std::string::npos;) s.replace(p, 2, " ");
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// --- the script runner ---------------------------------------------------------

std::vector<seen> byscript(const std::vector<int>& keys) {
  tempfolder folder;
  std::string script;
  for (int k : keys)
    script += "key " + std::to_string(k) +
              "\nshow display\nshow expo\nshow annunciators\nshow state expo_visible\n";
  scriptresult r = runlines(folder.str(), script);
  std::vector<seen> all;
  if (r.status != 0) {
    qWarning("script failed: %s", r.err.c_str());
    return all;
  }
  std::istringstream in(r.out);
  std::string line;
  auto value = [&](const std::string& name) {
    std::getline(in, line);
    const std::string prefix = name + ":";
    if (line.compare(0, prefix.size(), prefix) != 0) return "<no " + name + ">";
    return trimmed(line.substr(prefix.size()));
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    seen s;
    s.display = value("display");
    s.expo = value("expo");
    s.annunciators = value("annunciators");
    s.exposhows = value("state expo_visible") == "true";
    all.push_back(s);
  }
  return all;
}

// --- the window: clicks and PC keys ---------------------------------------------------

seen onwindow(calcwin& w) {
  seen s;
  s.display = trimmed(w.shown().toStdString());
  // The segment font draws a blank of the exponent box as "!".
  s.expo = trimmed(w.exponentbox()->text().replace(QLatin1Char('!'), QLatin1Char(' ')).toStdString());
  s.exposhows = w.exponentbox()->isVisible();
  std::string a;
  auto add = [&](const std::string& t) { a += (a.empty() ? "" : " ") + t; };
  const std::pair<const char*, const char*> named[] = {
      {"shift", "SHIFT"}, {"user", "USER"}, {"prgm", "PRGM"}, {"alpha", "ALPHA"}};
  for (auto [object, text] : named)
    if (w.findChild<QLabel*>(object)->isVisible()) add(text);
  if (auto* angle = w.findChild<QLabel*>("angle"); angle->isVisible()) add(angle->text().toStdString());
  for (int i = 0; i < 5; ++i)
    if (w.findChild<QLabel*>(QStringLiteral("flag%1").arg(i))->isVisible()) add(std::to_string(i));
  s.annunciators = a;
  return s;
}

// The PC key that works each calculator key of the sequences.
struct pckeyevent {
  int calc;
  Qt::Key key;
  const char* text;
};
const pckeyevent kpckeys[] = {
    {1, Qt::Key_F2, ""},         {2, Qt::Key_F3, ""},      {3, Qt::Key_F4, ""},
    {4, Qt::Key_F5, ""},         {11, Qt::Key_A, "a"},     {12, Qt::Key_B, "b"},
    {31, Qt::Key_F1, ""},        {32, Qt::Key_K, "k"},     {33, Qt::Key_L, "l"},
    {41, Qt::Key_Return, "\r"}, {42, Qt::Key_O, "o"},     {43, Qt::Key_P, "p"},
    {44, Qt::Key_Backspace, "\b"}, {61, Qt::Key_Plus, "+"}, {72, Qt::Key_1, "1"},
    {73, Qt::Key_2, "2"},        {74, Qt::Key_3, "3"},     {82, Qt::Key_0, "0"},
    {83, Qt::Key_Period, "."},
};

enum class way { click, pc };

std::vector<seen> bywindow(const std::vector<int>& keys, way how) {
  std::vector<seen> all;
  calcfixture f;
  if (!f.open()) return all;
  for (int k : keys) {
    if (how == way::click) {
      f.click(k);
    } else {
      const pckeyevent* e = nullptr;
      for (const auto& p : kpckeys)
        if (p.calc == k) e = &p;
      if (!e) {
        qWarning("no PC key for calculator key %d in this test", k);
        return {};
      }
      f.pc(e->key, QString::fromLatin1(e->text));
    }
    all.push_back(onwindow(f.win()));
  }
  return all;
}

}  // namespace

class TestKeyPaths : public QObject {
  Q_OBJECT

 private slots:
  void clicksPcKeysAndScriptsShowTheSame_data() {
    QTest::addColumn<QString>("keys");
    // Whether the exponent box shows after each key, as the calculator
    // keeps it: hidden in program and alpha mode and while off, shown in
    // run mode and while an exponent is keyed.
    QTest::addColumn<QString>("exposhows");
    QTest::newRow("PRGM in and out after a number") << "72 73 3 3" << "0 0 0 1";
    QTest::newRow("PRGM during an exponent") << "72 43 73 3 3" << "0 1 1 0 1";
    QTest::newRow("a number keyed in program mode") << "3 72 83 74 3 72" << "0 0 0 0 1 0";
    QTest::newRow("ALPHA after an exponent") << "72 43 74 4 11 4" << "0 1 1 0 0 1";
    QTest::newRow("ALPHA inside program mode") << "3 4 11 12 4 3" << "0 0 0 0 0 1";
    QTest::newRow("ON off and on during a number") << "72 73 1 1 74" << "0 0 0 1 0";
    QTest::newRow("ON off in program mode") << "3 72 1 1 73" << "0 0 0 1 0";
    QTest::newRow("ON off in alpha mode") << "4 11 1 1 4" << "0 0 0 1 0";
    QTest::newRow("ALPHA for the name of an XEQ prompt") << "32 4 11 4 44" << "1 0 0 1 1";
    QTest::newRow("ON during a STO prompt") << "33 1 1 72" << "1 0 1 0";
    QTest::newRow("keys refused while off") << "1 3 4 72 1" << "0 0 0 0 1";
    QTest::newRow("USER, shift and back-arrow around the top keys")
        << "2 72 31 3 44 3 41 4 44 4 2" << "1 0 0 0 0 1 1 0 0 1 1";
  }
  void clicksPcKeysAndScriptsShowTheSame() {
    QFETCH(QString, keys);
    QFETCH(QString, exposhows);
    const std::vector<int> codes = keysof(keys);
    const std::vector<int> shows = keysof(exposhows);
    QCOMPARE(shows.size(), codes.size());

    const std::vector<seen> script = byscript(codes);
    const std::vector<seen> click = bywindow(codes, way::click);
    const std::vector<seen> pc = bywindow(codes, way::pc);
    QCOMPARE(script.size(), codes.size());
    QCOMPARE(click.size(), codes.size());
    QCOMPARE(pc.size(), codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
      const std::string at = "after key " + std::to_string(codes[i]) + " (key " + std::to_string(i + 1) + ")";
      QVERIFY2(click[i] == script[i],
               qPrintable(QString::fromStdString(at + ": click " + describe(click[i]) + ", script " + describe(script[i]))));
      QVERIFY2(pc[i] == click[i],
               qPrintable(QString::fromStdString(at + ": PC key " + describe(pc[i]) + ", click " + describe(click[i]))));
      QVERIFY2(click[i].exposhows == (shows[i] != 0),
               qPrintable(QString::fromStdString(at + ": " + describe(click[i]))));
    }
  }
};

QTEST_MAIN(TestKeyPaths)
#include "test_keypaths.moc"

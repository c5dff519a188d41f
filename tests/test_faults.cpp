// Faults of the machine and of the folder the calculator runs on: a lock
// file of another account, a full disk, links that lead out of the folder,
// stores edited by other programs, processes killed in the middle of a
// write, and what those leave behind.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "base/textfiles.h"
#include "program/progfiles.h"
#include "store/stores.h"
#include "tests/support.h"

using namespace zelvan;
namespace fs = std::filesystem;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::tempfolder;

namespace {

std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void spit(const fs::path& p, const std::string& d) { std::ofstream(p, std::ios::binary) << d; }

// The keys that put a name in alpha, and a number in X.
std::string alphalines(const std::string& name) { return "key 04\ntype " + name + "\nkey 04\n"; }
std::string xlines(const std::string& n) { return "key " + zelvan::testing::numberkeys(n) + "\n"; }

// Runs fn as the unprivileged user 65534 (the tests run as root in CI);
// "" when the child could not change user.
template <class F>
std::string asnobody(F fn) {
  return zelvan::testing::inchild(fn, true).text;
}

// A working folder another account shares: every file and folder of it
// readable and writable by all.
void share(const fs::path& root) {
  fs::permissions(root, fs::perms::all);
  for (auto& e : fs::recursive_directory_iterator(root))
    fs::permissions(e.path(), e.is_directory() ? fs::perms::all
                                               : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                     fs::perms::group_write | fs::perms::others_read |
                                                     fs::perms::others_write);
}

// The files under `root` named as this program names its temporary files.
std::vector<std::string> temporaries(const fs::path& root) {
  std::vector<std::string> r;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (temporaryowner(it->path().filename().string()) != 0) r.push_back(it->path().string());
  return r;
}

// A pid no process has: a child's that has ended.
pid_t deadpid() {
  pid_t p = fork();
  if (p == 0) _exit(0);
  waitpid(p, nullptr, 0);
  return p;
}

}  // namespace

// A lock this account cannot open at all refuses the start, and with it
// every operation, with the reason; nothing changes. A lock another account
// made that this one may only read still serialises: four instances of the
// other user each adding 1 to R01 100 times leave 400.
TEST(Faults, TheOperationLockOfAnotherAccount) {
  tempfolder f;
  ASSERT_EQ(runlines(f.str(), "").status, 0);
  share(f.p);
  const fs::path lock = f.p / "dat/operations.lock";
  fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write);
  const std::string got = asnobody([&] {
    auto r = runlines(f.str(), xlines("5") + "key 33 82 72\nshow reg 1\n");
    return std::to_string(r.status) + "|" + r.out + "|" + r.err;
  });
  if (got.empty() && geteuid() == 0) FAIL() << "the child could not become user 65534";
  EXPECT_EQ(got, "1||error: working folder lock cannot be written: " + lock.string() + ": Permission denied\n");
  EXPECT_EQ(shown(runlines(f.str(), "show reg 1\n").out, "reg 1"), "0") << "nothing changed";

  // Readable by all, as a lock file made by another account is.
  fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(f.p / "dat/operations.lock-queue",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  std::string plus = "key 72\n";
  for (int i = 0; i < 100; ++i) plus += "key 33 61 82 72\n";
  std::vector<pid_t> kids;
  int pipes[4][2];
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(pipe(pipes[k]), 0);
    pid_t p = fork();
    if (p == 0) {
      close(pipes[k][0]);
      if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      auto r = runlines(f.str(), plus);
      ssize_t n = write(pipes[k][1], r.err.data(), r.err.size());
      (void)n;
      _exit(r.status);
    }
    close(pipes[k][1]);
    kids.push_back(p);
  }
  for (int k = 0; k < 4; ++k) {
    std::string err;
    char buf[512];
    for (ssize_t n; (n = read(pipes[k][0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
    close(pipes[k][0]);
    int st = 0;
    waitpid(kids[size_t(k)], &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "instance " << k << ": " << err;
  }
  EXPECT_EQ(shown(runlines(f.str(), "show reg 1\n").out, "reg 1"), "400");
}

// A first start on a disk too small for the folder fails, whatever it was
// writing when the room ran out, with "disk full", leaving no temporary
// file and no store it could not finish; once there is room the folder
// starts as a new one does. CRFLD on a full disk says so too and leaves no
// file. Needs a tmpfs of a chosen size, so root and a system that lets
// the test mount one.
TEST(Faults, AFirstStartOnAFullDiskStartsOnceThereIsRoom) {
  tempfolder f(true);
  const std::string mp = f.str();
  if (::mount("tmpfs", mp.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno) << "): the full-disk start is not tried";
  ::umount2(mp.c_str(), MNT_DETACH);
  struct unmount {
    std::string at;
    ~unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } guard{mp};
  // A folder of its own name each time: a folder of the same name would
  // keep the operation lock opened on the file system before.
  int round = 0;
  std::string w;
  // Sizes at which the room runs out in the stores, the sounds, the help
  // pages, opening the stores and the first commit.
  for (const char* size : {"size=64k", "size=200k", "size=400k", "size=560k", "size=600k", "size=700k"}) {
    ASSERT_EQ(::mount("tmpfs", mp.c_str(), "tmpfs", 0, size), 0) << std::strerror(errno);
    w = mp + "/w" + std::to_string(round++);
    auto r = runlines(w, "show x\n");
    EXPECT_EQ(r.status, 1) << size;
    EXPECT_NE(r.err.find(": disk full\n"), std::string::npos) << size << ": " << r.err;
    EXPECT_EQ(r.err.find("not a valid store"), std::string::npos) << r.err;
    EXPECT_EQ(temporaries(w), std::vector<std::string>{}) << size;
    ASSERT_EQ(::mount("tmpfs", mp.c_str(), "tmpfs", MS_REMOUNT, "size=32m"), 0) << std::strerror(errno);
    r = runlines(w, "show x\nshow reg 99\nshow config 30\n");
    EXPECT_EQ(r.status, 0) << size << ": " << r.err;
    EXPECT_EQ(r.out, "x: 0\nreg 99: 0\nconfig 30: 1\n") << size;
    ASSERT_EQ(::umount2(mp.c_str(), MNT_DETACH), 0) << std::strerror(errno);
  }
  ASSERT_EQ(::mount("tmpfs", mp.c_str(), "tmpfs", 0, "size=2m"), 0);
  w = mp + "/w";

  // CRFLD with little room left, in an instance that started with room:
  // whatever the room, the file is made whole, or CRFLD says "disk full"
  // and leaves nothing.
  ASSERT_EQ(runlines(w, "").status, 0);
  int full = 0, made = 0;
  for (int room = 4; room <= 96; room += 4) {
    zelvan::testing::driven run(ZELVAN_BINARY, w);
    run.send(alphalines("BIG") + xlines("999"));
    ASSERT_EQ(run.ask("alpha"), "alpha: BIG");
    {
      std::ofstream fill(mp + "/filler", std::ios::binary);
      std::string block(4096, 'x');
      while (fill.write(block.data(), std::streamsize(block.size())) && fill.flush()) {
      }
    }
    fs::resize_file(mp + "/filler", fs::file_size(mp + "/filler") - std::uintmax_t(room) * 1024);
    run.send("xeq CRFLD\n");
    const std::string said = run.ask("display");
    run.finish();
    fs::remove(mp + "/filler");
    const bool there = fs::exists(w + "/extendedmem/big.dat");
    if (said == "display: disk full") {
      ++full;
      EXPECT_FALSE(there) << room;
    } else if (there) {
      ++made;
      store s("check");
      std::string err;
      ASSERT_TRUE(s.open(w + "/extendedmem/big.dat", false, err)) << err;
      EXPECT_EQ(s.count(), 1000);
      s.close();
      fs::remove(w + "/extendedmem/big.dat");
    }
    // Else a key before CRFLD found no room: its failure is a line of its own.
    EXPECT_EQ(temporaries(w), std::vector<std::string>{}) << room;
  }
  EXPECT_GT(full, 0) << "no room left that CRFLD reported as a full disk";
  EXPECT_GT(made, 0);
  fs::remove(mp + "/filler");
  auto r = runlines(w, alphalines("BIG") + xlines("999") + "xeq CRFLD\nxeq RCLPTA\nshow display\nshow x\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(zelvan::testing::plainvalue(shown(r.out, "x")), "0") << r.out;
}

// print41.txt, the store files and the extended-memory program files are
// the calculator's own names: a link among them that leads out of the
// folder is never written through or read.
TEST(Faults, LinksOutOfTheFolderAreNeverFollowed) {
  tempfolder f, outside(true);
  ASSERT_EQ(runlines(f.str(), "").status, 0);

  const fs::path paper = outside.p / "paper.txt";
  spit(paper, "keep me\n");
  fs::create_symlink(paper, f.p / "print41.txt");
  auto r = runlines(f.str(), "window printer open\n" + xlines("7") + "xeq PRX\nwindow printer close\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bytes(paper), "keep me\n");
  EXPECT_TRUE(fs::is_symlink(f.p / "print41.txt"));

  // GETP does not load a program file that is a link out of extendedmem;
  // SAVEP of its name replaces the link, not what it points to.
  const fs::path prog = outside.p / "OUT.prg";
  spit(prog, "LBL \"OUT\"\r\n");
  fs::create_symlink(prog, f.p / "extendedmem/OUT.prg");
  r = runlines(f.str(), alphalines("OUT") + "xeq GETP\nshow display\nshow prog\n");
  EXPECT_EQ(shown(r.out, "display"), "FL NOT FOUND");
  EXPECT_EQ(r.out.substr(r.out.find("prog:")), "prog:\n");
  r = runlines(f.str(), "key 03\nxeq SIN\nkey 03\n" + alphalines("OUT") + "xeq SAVEP\nshow display\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bytes(prog), "LBL \"OUT\"\r\n");

  // A store file that is a link stops the start; its target is untouched.
  const fs::path flags = outside.p / "flags.41c";
  fs::rename(f.p / "dat/flags.41c", flags);
  fs::create_symlink(flags, f.p / "dat/flags.41c");
  const std::string before = bytes(flags);
  r = runlines(f.str(), "show x\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("dat/flags.41c: is a link, not a store file"), std::string::npos) << r.err;
  EXPECT_EQ(bytes(flags), before);
}

// A store whose column another SQLite tool renamed or dropped is refused at
// the start with the store's and the field's names, and left as it was:
// its values never read as the column's name.
TEST(Faults, AStoreWithoutTheColumnOfAFieldIsRefused) {
  struct row {
    const char* file;
    const char* sql;
    const char* says;
  } rows[] = {
      {"template.41c", "ALTER TABLE template RENAME COLUMN line TO linea", "store template has no column for its field line"},
      {"mem.41c", "ALTER TABLE mem DROP COLUMN mem7", "store memoria has no column for its field mem7"},
      {"dat/config.41c", "ALTER TABLE config RENAME COLUMN value TO val", "store config has no column for its field value"},
  };
  for (auto& rw : rows) {
    tempfolder f;
    ASSERT_EQ(runlines(f.str(), "key 03\nxeq SIN\nkey 03\n").status, 0);
    const fs::path file = f.p / rw.file;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    ASSERT_EQ(sqlite3_exec(db, rw.sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string before = bytes(file);
    auto r = runlines(f.str(), "show prog\n");
    EXPECT_EQ(r.status, 1) << rw.file;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(file.string() + ": " + rw.says), std::string::npos) << r.err;
    EXPECT_EQ(bytes(file), before) << rw.file;
  }
}

// kill -9 at random moments of CRFLD: afterwards the file is either there
// whole (RCLPTA gives its pointer, CRFLD says DUP FL) or not there at all
// (RCLPTA says FL NOT FOUND, CRFLD makes it), and nothing of the killed
// run is left beside it.
TEST(Faults, KilledDuringCrfldLeavesAWholeFileOrNone) {
  tempfolder f;
  ASSERT_EQ(runlines(f.str(), "").status, 0);
  std::mt19937 rng(26);
  int whole = 0, none = 0;
  for (int trial = 0; trial < 16; ++trial) {
    const std::string name = "D" + std::to_string(trial);
    {
      zelvan::testing::driven run(ZELVAN_BINARY, f.str());
      run.send(alphalines(name) + xlines("999"));
      ASSERT_EQ(run.ask("alpha"), "alpha: " + name);
      run.send("xeq CRFLD\n");
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60000));
      ::kill(run.pid, SIGKILL);
      waitpid(run.pid, nullptr, 0);
      run.pid = -1;
    }
    auto r = runlines(f.str(), alphalines(name) + "xeq RCLPTA\nshow display\nshow x\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const bool there = fs::exists(f.p / "extendedmem" / ("d" + std::to_string(trial) + ".dat"));
    if (there) {
      ++whole;
      EXPECT_EQ(zelvan::testing::plainvalue(shown(r.out, "x")), "0") << "trial " << trial << ": " << r.out;
      store s("check");
      std::string err;
      ASSERT_TRUE(s.open((f.p / "extendedmem" / ("d" + std::to_string(trial) + ".dat")).string(), false, err)) << err;
      EXPECT_EQ(s.count(), 1000) << "trial " << trial;
    } else {
      ++none;
      EXPECT_EQ(shown(r.out, "display"), "FL NOT FOUND") << "trial " << trial;
    }
    EXPECT_EQ(temporaries(f.p), std::vector<std::string>{}) << "trial " << trial;
    r = runlines(f.str(), alphalines(name) + xlines("999") + "xeq CRFLD\nshow display\n");
    EXPECT_EQ(shown(r.out, "display") == "DUP FL", there) << "trial " << trial << ": " << r.out;
  }
  std::cout << "CRFLD killed 16 times: " << whole << " files whole, " << none << " not made\n";
}

// Start-up removes what killed runs left under this program's temporary
// names in every folder it writes, when the process that made them no
// longer runs; a running process's files and the user's own stay, and CAT 4
// lists none of the temporary ones.
TEST(Faults, LeftoversOfKilledRunsAreRemovedAndNeverListed) {
  tempfolder f;
  ASSERT_EQ(runlines(f.str(), "").status, 0);
  const std::string dead = std::to_string(deadpid()), live = std::to_string(getpid());
  auto names = [](const std::string& pid) {
    return std::vector<std::string>{"extendedmem/BIG.prg.tmp-" + pid, "sounds/tone3.wav.fill." + pid + ".0badf00d",
                                    "docs/HELP.htm.fill." + pid + ".1f",  "extendedmem/d5.dat.new-" + pid,
                                    "extendedmem/d5.dat.new-" + pid + "-journal", "dat/stack.41c.fill." + pid + ".2a.new-" + pid,
                                    "programs/P.prg.tmp-" + pid, "mem.41c.new-" + pid, "dat/flags.41c.fill." + pid + ".3-wal"};
  };
  const std::vector<std::string> users = {"extendedmem/notes.tmp", "extendedmem/plan.new-draft", "programs/x.tmp-12ab",
                                          "extendedmem/keep.dat.tmp-"};
  for (auto& n : names(dead)) spit(f.p / n, "half");
  for (auto& n : names(live)) spit(f.p / n, "half");
  for (auto& n : users) spit(f.p / n, "mine");
  {
    headless h;
    set_host(&h);
    std::string err;
    ASSERT_TRUE(startup(f.str(), err)) << err;
    db::beginop();
    std::vector<std::string> listed;
    for (auto& e : catalogentries(4)) listed.push_back(e.display);
    db::commitop();
    shutdown();
    set_host(nullptr);
    // The user's files are listed as files; nothing of the writers is.
    EXPECT_EQ(listed, (std::vector<std::string>{"keep.dat", "plan"}));
  }
  for (auto& n : names(dead)) EXPECT_FALSE(fs::exists(f.p / n)) << n;
  for (auto& n : names(live)) EXPECT_TRUE(fs::exists(f.p / n)) << n;
  for (auto& n : users) EXPECT_TRUE(fs::exists(f.p / n)) << n;
}

// Names no catalogue would show are refused by the functions that make
// files, and RCLPTA of a name with no file says so.
TEST(Faults, HiddenAndMissingNamesAreTold) {
  tempfolder f;
  ASSERT_EQ(runlines(f.str(), "key 03\nxeq SIN\nkey 03\n").status, 0);
  for (const char* fn : {"SAVEP", "CRFLD", "CRFLAS"}) {
    auto r = runlines(f.str(), alphalines(".HID") + xlines("3") + "xeq " + fn + "\nshow display\n");
    EXPECT_EQ(shown(r.out, "display"), "NAME ERR") << fn;
  }
  std::vector<std::string> files;
  for (auto& e : fs::directory_iterator(f.p / "extendedmem")) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{});
  auto r = runlines(f.str(), alphalines("NOSUCH") + "xeq RCLPTA\nshow display\n");
  EXPECT_EQ(shown(r.out, "display"), "FL NOT FOUND");
}

// A write beyond the file size limit (ulimit -f) is a failed write with its
// reason; the running calculator is not ended by SIGXFSZ.
TEST(Faults, TheFileSizeLimitIsAFailedWrite) {
  tempfolder f;
  ASSERT_EQ(runlines(f.str(), "").status, 0);
  const auto child = zelvan::testing::inchild([&] {
    headless h;
    set_host(&h);
    std::string err;
    if (!startup(f.str(), err)) return std::string("no start|") + err;
    rlimit lim{8192, 8192};
    setrlimit(RLIMIT_FSIZE, &lim);
    bool ok = writewholefile(f.file("extendedmem/BIG.prg"), std::string(100000, 'x'), err);
    return (ok ? "written|" : "failed|") + err;
  });
  ASSERT_EQ(child.signal, 0) << "ended by a signal";
  const std::string& got = child.text;
  EXPECT_EQ(got, "failed|" + f.file("extendedmem/BIG.prg") + ": file size limit reached");
  EXPECT_FALSE(fs::exists(f.file("extendedmem/BIG.prg")));
  EXPECT_EQ(temporaries(f.p), std::vector<std::string>{});
}

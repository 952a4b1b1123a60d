// Tests of the settings store: typed values, damaged files and their recovery, saves cut by a kill.
#include "platform/settings_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.hpp"

namespace {

namespace fs = std::filesystem;

// Owns one fresh folder and deletes the whole tree when it goes out of scope. It cannot be copied,
// since two owners would both remove the same path.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six trailing X's in this very buffer with a unique suffix, so after the
    // call the string holds the real folder name. It must therefore be a writable string, not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "settings_store_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code overload reports failure through ec instead of throwing; an exception leaving
    // a destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Binary mode returns the bytes unchanged. A file that cannot be opened gives an empty string,
// which is why the damage fixture asserts that its reference copies are not empty.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content of the file. The length comes from the string, so zero bytes inside
// the data are written as well.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lets floats be compared by representation: with == a negative zero would equal a positive one,
// and a NaN would not even equal itself.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// gtest builds a new fixture object for every test, so each test starts in its own empty folder
// and no saved file leaks from one to the next.
class SettingsStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "settings.txt"; }
  fs::path backup() const { return dir_.path() / "settings.txt.bak"; }

  TempDir dir_;
};

TEST_F(SettingsStoreTest, AwkwardKeysAndValuesRoundTripExactly) {
  // Starts at 1, giving 255 different bytes; the zero byte is covered by the "nul" entry below,
  // which passes explicit lengths because a plain literal would end at its first zero.
  std::string every_byte;
  for (int b = 1; b < 256; ++b) every_byte += static_cast<char>(b);
  std::string long_value;
  // The fixed seed makes this 1 MiB value the same on every run, and 1 + rng() % 255 keeps its
  // bytes within 1 to 255.
  std::mt19937 rng(7);
  for (int i = 0; i < (1 << 20); ++i) long_value += static_cast<char>(1 + rng() % 255);

  // Several entries imitate pieces of a settings file, such as a header, a length prefix or an end
  // line. They must come back as plain data and not be taken for structure.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"", "value under the empty key"},
      {"empty", ""},
      {"quotes \"'`", "\"{\"a\": [1, 2]}\" 'single'"},
      {"new\nline", "a\nb\r\nc\n"},
      {"trailing spaces  ", "  "},
      {"non-ascii \xc3\xbc\xc3\xaf \xf0\x9f\x8c\xb1", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
      {"invalid utf-8 \xff\xfe\x80", "\xc3\x28\xa0\xa1\xed\xa0\x80\xc0\xaf"},
      {"5:fake s 3:key", "3:abc\ni 1:x\n"},
      {"end 5 00000000\n", "seedgarden settings 1\n0\nend 22 deadbeef\n"},
      {"every byte", every_byte},
      {std::string(5000, 'k'), "long key"},
      {"long value", long_value},
      {std::string("nul\0inside", 10), std::string("a\0b\0", 4)},
  };
  const std::vector<std::pair<std::string, int>> ints = {
      {"min", std::numeric_limits<int>::min()}, {"max", std::numeric_limits<int>::max()}, {"zero", 0}, {"minus", -1}};
  // Values that a decimal round trip or a flush to zero could alter. 0x00345678 has a zero
  // exponent field, which makes it subnormal, and 0x7fc12345 is a quiet NaN whose low bits must
  // survive too.
  const std::vector<std::pair<std::string, float>> floats = {
      {"negative zero", -0.0f},
      {"denorm min", std::numeric_limits<float>::denorm_min()},
      {"subnormal", -std::bit_cast<float>(std::uint32_t{0x00345678})},
      {"smallest normal", std::numeric_limits<float>::min()},
      {"max", std::numeric_limits<float>::max()},
      {"lowest", std::numeric_limits<float>::lowest()},
      {"tenth", 0.1f},
      {"inf", std::numeric_limits<float>::infinity()},
      {"-inf", -std::numeric_limits<float>::infinity()},
      {"nan with payload", std::bit_cast<float>(std::uint32_t{0x7fc12345})},
  };

  {
    // The prefixes keep the three tables apart: "max" is both an int and a float here, and setting
    // a key again replaces its earlier value and type.
    SettingsStore store(file());
    for (const auto& [k, v] : texts) store.SetString("s:" + k, v);
    for (const auto& [k, v] : ints) store.SetInt("i:" + k, v);
    for (const auto& [k, v] : floats) store.SetFloat("f:" + k, v);
    ASSERT_TRUE(store.Save());
  }
  // Started after the save and before the load, so a single line logged while reading this intact
  // file fails the test.
  Log::Capture capture;
  SettingsStore loaded(file());
  EXPECT_TRUE(capture.lines().empty());
  for (const auto& [k, v] : texts) {
    // Names the key by its length, since some keys hold raw bytes or thousands of characters. For
    // the same reason the value check below uses EXPECT_TRUE, which does not print both strings on
    // a mismatch.
    SCOPED_TRACE("text key of " + std::to_string(k.size()) + " bytes");
    EXPECT_TRUE(loaded.HasKey("s:" + k));
    EXPECT_TRUE(loaded.GetString("s:" + k, "default") == v);
  }
  // The defaults 12345 and 9.f differ from all the stored values, so a lost key cannot pass as a
  // correct one.
  for (const auto& [k, v] : ints) EXPECT_EQ(loaded.GetInt("i:" + k, 12345), v) << k;
  for (const auto& [k, v] : floats) EXPECT_EQ(Bits(loaded.GetFloat("f:" + k, 9.f)), Bits(v)) << k;
}

TEST_F(SettingsStoreTest, ReadingAnotherTypeGivesTheDefault) {
  SettingsStore store(file());
  store.SetInt("n", 5);
  store.SetFloat("f", 1.5f);
  store.SetString("s", "7");
  ASSERT_TRUE(store.Save());

  SettingsStore loaded(file());
  // Runs the same checks on the store that set the values and on one that read them back, so the
  // type has to survive the file too. Nothing is converted: the int 5 read as a float gives 2.5,
  // and the string "7" read as an int gives 4.
  for (SettingsStore* s : {&store, &loaded}) {
    EXPECT_EQ(s->GetInt("n", 1), 5);
    EXPECT_EQ(s->GetString("n", "d"), "d");
    EXPECT_EQ(s->GetFloat("n", 2.5f), 2.5f);
    EXPECT_EQ(s->GetFloat("f", 2.5f), 1.5f);
    EXPECT_EQ(s->GetInt("f", 3), 3);
    EXPECT_EQ(s->GetInt("s", 4), 4);
    EXPECT_EQ(s->GetString("missing", "d"), "d");
  }

  // Setting replaces the type rather than adding a second value under the key.
  loaded.SetString("n", "text");
  EXPECT_EQ(loaded.GetInt("n", 9), 9);
  EXPECT_EQ(loaded.GetString("n"), "text");
  loaded.SetFloat("n", 0.25f);
  EXPECT_EQ(loaded.GetString("n", "gone"), "gone");
  ASSERT_TRUE(loaded.Save());
  // A third store reads the file after "n" went from int to string to float, showing that just the
  // last type was written.
  SettingsStore again(file());
  EXPECT_EQ(again.GetFloat("n"), 0.25f);
  EXPECT_EQ(again.GetString("n", "gone"), "gone");
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAllPersistThroughSave) {
  SettingsStore store(file());
  store.SetInt("a", 1);
  store.SetString("b", "two");
  store.SetFloat("c", 3.f);
  EXPECT_TRUE(store.HasKey("a"));
  store.DeleteKey("a");
  // Deleting an absent key must change nothing: "b" is still there afterwards and the save
  // succeeds.
  store.DeleteKey("never there");
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.GetInt("a", -1), -1);
  EXPECT_TRUE(store.HasKey("b"));
  ASSERT_TRUE(store.Save());

  SettingsStore loaded(file());
  EXPECT_FALSE(loaded.HasKey("a"));
  EXPECT_EQ(loaded.GetString("b"), "two");
  EXPECT_EQ(loaded.GetFloat("c"), 3.f);
  loaded.DeleteAll();
  EXPECT_FALSE(loaded.HasKey("b"));
  ASSERT_TRUE(loaded.Save());

  // The save before this moved the file holding "b" and "c" to the backup. If a file with no
  // entries were taken for damaged, the backup would load and both keys would reappear.
  SettingsStore empty(file());
  EXPECT_FALSE(empty.HasKey("b"));
  EXPECT_FALSE(empty.HasKey("c"));
}

TEST_F(SettingsStoreTest, NothingPersistsWithoutSave) {
  {
    // The inner scope destroys the store before the file is looked for, so this also shows that
    // destruction does not save.
    SettingsStore store(file());
    store.SetInt("unsaved", 1);
  }
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(SettingsStore(file()).HasKey("unsaved"));

  {
    SettingsStore store(file());
    store.SetInt("saved", 1);
    ASSERT_TRUE(store.Save());
    // Changes made after the save stay in memory: the file keeps 1 for "saved" and knows nothing
    // of "later".
    store.SetInt("saved", 2);
    store.SetInt("later", 3);
  }
  SettingsStore loaded(file());
  EXPECT_EQ(loaded.GetInt("saved"), 1);
  EXPECT_FALSE(loaded.HasKey("later"));
}

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStoreWithoutWarning) {
  // With neither file nor backup present this is an ordinary first start, so nothing is logged. A
  // missing file beside an existing backup is different and does warn, as a later test checks.
  Log::Capture capture;
  SettingsStore store(file());
  EXPECT_FALSE(store.HasKey("Profile_name"));
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(store.path(), file());
}

TEST_F(SettingsStoreTest, SaveMakesMissingFoldersAndReportsFailure) {
  // Neither "a" nor "b" exists yet, so Save has to create two levels of folders.
  SettingsStore nested(dir_.path() / "a" / "b" / "settings.txt");
  nested.SetInt("x", 1);
  EXPECT_TRUE(nested.Save());
  EXPECT_EQ(SettingsStore(nested.path()).GetInt("x"), 1);

  // A regular file stands where a folder is needed, so the path cannot be created. Unlike removed
  // permissions, this also stops a test run by root.
  WriteBytes(dir_.path() / "plain_file", "not a folder");
  Log::Capture capture;
  SettingsStore blocked(dir_.path() / "plain_file" / "settings.txt");
  blocked.SetInt("x", 1);
  EXPECT_FALSE(blocked.Save());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Could not save settings"));
}

// Two saved versions: the older one must survive as the backup when the newer file is damaged.
class SettingsStoreDamageTest : public SettingsStoreTest {
 protected:
  // The first save writes v = 1; the second moves that file to the backup and writes v = 2. The
  // bytes of both are kept so that tests can build damaged variants and check that the backup is
  // untouched. A failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    SettingsStore store(file());
    store.SetInt("v", 1);
    store.SetString("name", "first\nversion");
    ASSERT_TRUE(store.Save());
    store.SetInt("v", 2);
    store.SetFloat("only in second", -0.0f);
    ASSERT_TRUE(store.Save());
    good_main_ = ReadBytes(file());
    good_backup_ = ReadBytes(backup());
    ASSERT_FALSE(good_main_.empty());
    ASSERT_FALSE(good_backup_.empty());
  }

  // Checking that the later key is absent matters: a store that merged entries of the damaged file
  // into the backup would otherwise pass.
  static bool IsFirstVersion(const SettingsStore& s) {
    return s.GetInt("v") == 1 && s.GetString("name") == "first\nversion" && !s.HasKey("only in second");
  }

  std::string good_main_;
  std::string good_backup_;
};

TEST_F(SettingsStoreDamageTest, IntactFileIsPreferredAndBackupHoldsThePreviousVersion) {
  Log::Capture capture;
  EXPECT_EQ(SettingsStore(file()).GetInt("v"), 2);
  // Opens the backup as a store in its own right, which shows that it is a complete settings file
  // and not just a copy of some bytes.
  EXPECT_TRUE(IsFirstVersion(SettingsStore(backup())));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SettingsStoreDamageTest, EveryTruncationGarbageTailAndFlippedByteFallsBackToTheBackup) {
  struct Damage {
    std::string what;
    std::string bytes;
  };
  std::vector<Damage> cases;
  // Runs from 0, an empty file, to one byte short of the full size. The full length is left out
  // because that file is intact.
  for (std::size_t n = 0; n < good_main_.size(); ++n) {
    cases.push_back({"truncated to " + std::to_string(n) + " bytes", good_main_.substr(0, n)});
  }
  // Here the original content is complete and merely followed by something, even a second end line
  // or a whole second copy. The file must be rejected all the same, so reading cannot stop at the
  // first valid end.
  for (const std::string& tail :
       {std::string("\n"), std::string("x"), std::string(1, '\0'), std::string("end 0 00000000\n"), good_main_}) {
    cases.push_back({"garbage appended: " + std::to_string(tail.size()) + " bytes", good_main_ + tail});
  }
  for (std::size_t i = 0; i < good_main_.size(); ++i) {
    // No mask is zero, so every variant differs from the good file. They flip the lowest bit ('1'
    // becomes '0'), the case bit of letters ('v' becomes 'V'), the top bit and the whole byte.
    for (unsigned mask : {0x01u, 0x20u, 0x80u, 0xFFu}) {
      std::string flipped = good_main_;
      flipped[i] = static_cast<char>(static_cast<unsigned char>(flipped[i]) ^ mask);
      cases.push_back({"byte " + std::to_string(i) + " xor " + std::to_string(mask), flipped});
    }
  }
  cases.push_back({"swapped for the text of another format", "{\"v\": 2}\n"});

  // Only the main file is rewritten and nothing is saved in this loop, so the same good backup
  // serves all the cases. Each pass has its own capture, so a warning from an earlier case cannot
  // satisfy a later one.
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    WriteBytes(file(), d.bytes);
    Log::Capture capture;
    SettingsStore store(file());
    EXPECT_TRUE(IsFirstVersion(store));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "loaded the backup"));
  }
}

TEST_F(SettingsStoreDamageTest, MissingMainFileLoadsTheBackupWithWarning) {
  fs::remove(file());
  Log::Capture capture;
  EXPECT_TRUE(IsFirstVersion(SettingsStore(file())));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "loaded the backup"));
}

TEST_F(SettingsStoreDamageTest, BothUnusableGiveAnEmptyStoreWithWarning) {
  struct Case {
    std::string what;
    // An absent file and an empty one are separate cases: nullopt writes nothing, while "" creates
    // a file of zero bytes.
    std::optional<std::string> main;  // nullopt: the file is absent
    std::optional<std::string> backup;
  };
  // Begins with a plausible header and breaks off inside its first entry, whose key is "v". The
  // HasKey("v") check below would catch a reader that kept what it had parsed before the error.
  const std::string garbage = "seedgarden settings 1\n1\ns 1:v";
  const std::vector<Case> cases = {
      {"both garbage", garbage, garbage},
      {"main truncated, no backup", good_main_.substr(0, good_main_.size() - 1), std::nullopt},
      {"no main, backup without its first byte", std::nullopt, good_backup_.substr(1)},
      {"both empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // fs::remove returns false for a missing file instead of throwing, so each case can clear both
    // names whatever the previous one left.
    fs::remove(file());
    fs::remove(backup());
    if (c.main) WriteBytes(file(), *c.main);
    if (c.backup) WriteBytes(backup(), *c.backup);
    Log::Capture capture;
    SettingsStore store(file());
    EXPECT_FALSE(store.HasKey("v"));
    EXPECT_FALSE(store.HasKey("name"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "starting with empty settings"));
  }
}

TEST_F(SettingsStoreDamageTest, SavingOverADamagedFileKeepsTheGoodBackup) {
  // Cuts the main file to 10 bytes, leaving the backup as the one usable copy. Were the next save
  // to move the main file into the backup as usual, that copy would be lost.
  WriteBytes(file(), good_main_.substr(0, 10));
  {
    Log::Capture capture;
    SettingsStore recovered(file());
    ASSERT_TRUE(IsFirstVersion(recovered));
    recovered.SetInt("v", 3);
    ASSERT_TRUE(recovered.Save());
  }
  // Compares raw bytes: the backup must still be the very file from SetUp, while the main file now
  // holds 3.
  EXPECT_EQ(ReadBytes(backup()), good_backup_);
  EXPECT_EQ(SettingsStore(file()).GetInt("v"), 3);

  // A further save of an intact file moves the backup on as usual.
  SettingsStore store(file());
  store.SetInt("v", 4);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(SettingsStore(backup()).GetInt("v"), 3);
}

// Counts error lines, each comparison adding 0 or 1, so a test can demand exactly one message
// where Contains would accept repeats.
std::size_t ErrorsIn(const Log::Capture& capture) {
  std::size_t n = 0;
  for (const auto& line : capture.lines()) n += line.level == LogLevel::Error;
  return n;
}

// A saved file that is there but cannot be read may be the only copy of the player's progress: the
// store starts empty, says so once, and never writes over it (nor over the backup) during that run.
TEST_F(SettingsStoreDamageTest, UnreadableFileIsNeverReplaced) {
  // The action is stored rather than run once because it is applied twice per case, without and
  // with a backup, and has to rebuild the state from whatever is there.
  struct Case {
    const char* what;
    std::function<void()> make_unreadable;
  };
  const fs::path folder = dir_.path() / "a folder";
  fs::create_directory(folder);
  std::vector<Case> cases = {
      // A read error: the name leads to a folder, so open succeeds and read fails.
      {"read error", [&] { fs::remove(file()), fs::create_symlink(folder, file()); }},
  };
  if (::geteuid() != 0) {  // root reads whatever the permissions say
    // The file is removed before it is written: the name may still be the link to the folder from
    // the case above, or a file without permissions from the previous pass, and neither could be
    // opened for writing.
    cases.push_back({"permission denied", [&] {
                       fs::remove(file());
                       WriteBytes(file(), good_main_);
                       fs::permissions(file(), fs::perms::none);
                     }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both passes expect the same refusal, so a usable backup does not make the store willing to
    // save over the unreadable file.
    for (const bool with_backup : {false, true}) {
      WriteBytes(backup(), good_backup_);
      if (!with_backup) fs::remove(backup());
      c.make_unreadable();
      // symlink_status looks at the link itself, so the comparison below would notice a link
      // replaced by a regular file.
      const auto main_status = fs::symlink_status(file());
      Log::Capture capture;
      SettingsStore store(file());
      EXPECT_FALSE(store.unreadable().empty());
      EXPECT_EQ(ErrorsIn(capture), 1u);
      EXPECT_TRUE(capture.Contains(LogLevel::Error, "nothing will be saved"));
      store.SetInt("v", 9);
      EXPECT_FALSE(store.Save());
      EXPECT_FALSE(store.Save());
      EXPECT_EQ(ErrorsIn(capture), 1u) << "said once, not at every save";
      EXPECT_EQ(fs::symlink_status(file()).type(), main_status.type());
      EXPECT_EQ(fs::exists(backup()), with_backup);
      if (with_backup) {
        EXPECT_EQ(ReadBytes(backup()), good_backup_);
      }
      // The refused saves must not leave a temporary file behind either.
      EXPECT_FALSE(fs::exists(dir_.path() / "settings.txt.tmp"));
      std::error_code ec;
      // Gives the owner's rights back after the pass. For the link case this follows the link to
      // the folder, and the error code keeps a failure from throwing.
      fs::permissions(file(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
}

// Whatever a damaged file still holds stays on disk beside the new one, and no earlier copy is replaced;
// past nine copies only the newest is, so that damage at every start never stops the saves.
TEST_F(SettingsStoreDamageTest, DamagedFileIsKeptBesideTheNewOne) {
  fs::remove(backup());
  // Builds the expected names: the first copy has no number, the second ends in ".damaged.2", and
  // the last in ".damaged.9".
  auto kept = [&](int n) {
    return dir_.path() / (n == 1 ? "settings.txt.damaged" : "settings.txt.damaged." + std::to_string(n));
  };
  // The content differs from round to round, so the final checks can tell which damaged file ended
  // up under which name.
  auto damage = [&](int n) { return n == 1 ? good_main_.substr(0, 20) : "not a settings file " + std::to_string(n); };
  // Rounds 1 to 9 each take a new name. Rounds 10, 11 and 12 reuse the ninth, so copies 1 to 8
  // keep their own content and the ninth ends with that of round 12.
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    WriteBytes(file(), damage(n));
    Log::Capture capture;
    SettingsStore store(file());
    // Damaged content was still readable, so unlike the unreadable case the store stays willing to
    // save.
    EXPECT_TRUE(store.unreadable().empty());
    store.SetInt("v", 10 + n);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "kept as " + kept(std::min(n, 9)).string()));
    EXPECT_EQ(SettingsStore(file()).GetInt("v"), 10 + n);
  }
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(ReadBytes(kept(n)), damage(n));
  EXPECT_EQ(ReadBytes(kept(9)), damage(12));
  EXPECT_FALSE(fs::exists(kept(10)));
}

// A file that never ends (or is far larger than settings ever are) is damage, not something to read whole.
TEST_F(SettingsStoreDamageTest, EndlessOrHugeFileCountsAsDamaged) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  // The first never reaches an end of file; the second is a valid file followed by 5 MiB of 'x'.
  // Both have to be given up at a size limit, and the warning says so.
  const Case cases[] = {
      {"link to /dev/zero", [&] { fs::remove(file()), fs::create_symlink("/dev/zero", file()); }},
      {"huge file", [&] { WriteBytes(file(), good_main_ + std::string(std::size_t{5} << 20, 'x')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    Log::Capture capture;
    SettingsStore store(file());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "larger than"));
    EXPECT_TRUE(IsFirstVersion(store)) << "the backup is loaded instead";
    EXPECT_TRUE(store.unreadable().empty());
    ASSERT_TRUE(store.Save());
    // Asks about the directory entry itself, since in the first case the kept copy may be the
    // link. It is removed at the end of the pass so that the next case finds this name free again.
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir_.path() / "settings.txt.damaged")));
    EXPECT_TRUE(IsFirstVersion(SettingsStore(file())));
    fs::remove(dir_.path() / "settings.txt.damaged");
  }
}

// A version the kill test's writer saves: every field follows from n, so a mix of two versions or a
// partly written one cannot pass for a complete version.
std::string BlobOf(int n) {
  std::mt19937 rng(static_cast<std::uint32_t>(n));
  // The length varies with n as well: n = 10 gives 41310 bytes and n = 100 gives 40393.
  // Neighbouring versions therefore differ in size as well as content.
  std::string blob(40000 + static_cast<std::size_t>(n % 97) * 131, '\0');
  for (char& c : blob) c = static_cast<char>(rng());
  return blob;
}

// "even" exists just for even n, so successive versions differ in their set of keys too: version 3
// saved after version 2 must have lost it.
void WriteVersion(SettingsStore& store, int n) {
  store.SetInt("v", n);
  store.SetString("blob", BlobOf(n));
  store.SetFloat("half", static_cast<float>(n) * 0.5f);
  if (n % 2 == 0) {
    store.SetString("even", std::to_string(n));
  } else {
    store.DeleteKey("even");
  }
}

// Returns the version the store holds if it is one complete version, or -1.
int CompleteVersionIn(const SettingsStore& store) {
  // Versions start at 1, so 0 stands for an empty store. If "v" is missing but one of the other
  // keys is there, the store is a fragment and the result is -1.
  const int n = store.GetInt("v", 0);
  if (n == 0) return store.HasKey("blob") || store.HasKey("half") || store.HasKey("even") ? -1 : 0;
  const bool consistent = store.GetString("blob") == BlobOf(n) &&
                          Bits(store.GetFloat("half", -1.f)) == Bits(static_cast<float>(n) * 0.5f) &&
                          (n % 2 == 0 ? store.GetString("even") == std::to_string(n) : !store.HasKey("even"));
  return consistent ? n : -1;
}

// Runs in the forked child: saves ever newer versions and reports each completed save on the pipe.
[[noreturn]] void SaveVersionsForever(const fs::path& file, int report_fd) {
  SettingsStore store(file);
  // Continues from the version on disk, so the numbers keep rising from one round of the kill test
  // to the next.
  int n = store.GetInt("v", 0);
  for (;;) {
    ++n;
    WriteVersion(store, n);
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program. Codes 3 and 4 tell a failed save from a failed report in the parent's message.
    if (!store.Save()) ::_exit(3);
    // Sent only after Save has returned true, so a number that arrives in the pipe stands for a
    // save that was completed.
    if (::write(report_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(4);
  }
}

// Reads one reported version; false at end of stream.
bool ReadReport(int fd, int& n) {
  std::size_t got = 0;
  char* out = reinterpret_cast<char*>(&n);
  // A read may deliver part of the int or be interrupted by a signal, so this continues until all
  // its bytes are in. Callers use n only when the result is true.
  while (got < sizeof n) {
    const ssize_t r = ::read(fd, out + got, sizeof n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

TEST_F(SettingsStoreTest, KillDuringSavesLeavesTheLastReportedOrANewerCompleteVersion) {
  std::mt19937 schedule(20240611);
  // Both ends are included. With 0 the parent kills without waiting for a report, possibly before
  // the child has saved at all.
  std::uniform_int_distribution<int> saves_before_kill(0, 12);
  // The version found on disk after the previous round. It is the starting point of the next one,
  // where the child may die before reporting anything.
  int confirmed = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A new pipe for each round. After the fork the parent closes its own write end; while that
    // stayed open, reading would never see the end of the stream once the child is dead.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      SaveVersionsForever(file(), pipe_fds[1]);
    }
    ::close(pipe_fds[1]);

    const int wanted = saves_before_kill(schedule);
    int reported = confirmed;
    int n = 0;
    for (int seen = 0; seen < wanted && ReadReport(pipe_fds[0], n); ++seen) reported = n;
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, so nothing is still writing when the file is examined.
    // Reports already in the pipe are then drained, since saves may have finished between the last
    // one read and the kill.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    while (ReadReport(pipe_fds[0], n)) reported = n;
    ::close(pipe_fds[0]);
    // Makes sure the round tested a kill: a child that left through _exit(3) or _exit(4) fails
    // here with its code shown.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    Log::Capture capture;
    const SettingsStore loaded(file());
    const int version = CompleteVersionIn(loaded);
    ASSERT_NE(version, -1) << "the file holds a mix of versions";
    // The save in flight at the kill may have landed just before its report went out.
    EXPECT_TRUE(version == reported || version == reported + 1) << version << " after report " << reported;
    // 0 is accepted because early on there may be no backup yet, but a fragment is not, nor a
    // backup newer than the main file.
    const int backup_version = CompleteVersionIn(SettingsStore(backup()));
    EXPECT_TRUE(backup_version != -1 && backup_version <= version) << backup_version;
    // The target is replaced by rename, never removed, and the backup is only ever a complete file:
    // neither load needed any recovery.
    EXPECT_TRUE(capture.lines().empty());
    confirmed = version;
  }
  // Guards against a test that passes without saving much: the parent waits for 6 reports per
  // round on average, about 300 over 50 rounds.
  EXPECT_GT(confirmed, 50);
}

// Carries the chosen step to DieAfterStep, a plain function that can capture nothing. It is set in
// the forked child, whose memory is separate, so the parent's value does not change.
const char* g_die_after_step = "";

// Compares the text of the names, not the pointers. SIGKILL cannot be caught, so no destructor or
// handler tidies up, just as when the process is killed from outside.
void DieAfterStep(const char* step) {
  if (std::string_view(step) == g_die_after_step) ::raise(SIGKILL);
}

// The random kills above rarely land between two system calls; this visits every step boundary.
TEST_F(SettingsStoreTest, KillAfterEachSaveStepLeavesOldOrNewContentAndTheNextSaveTidiesUp) {
  struct Case {
    const char* step;
    int saved_before;
    int expected;
    int expected_backup;
  };
  // With two saves before, the file holds 2 and the backup 1. The third save first brings the
  // backup to 2 and then the file to 3, so a kill after "backup renamed" leaves 2 and 2. Without
  // an earlier save there is nothing to back up, and 0 means an empty store.
  const std::vector<Case> cases = {
      {"temporary written", 0, 0, 0}, {"target renamed", 0, 1, 0}, {"folder synced", 0, 1, 0},
      {"temporary written", 2, 2, 1}, {"backup staged", 2, 2, 1},  {"backup renamed", 2, 2, 2},
      {"target renamed", 2, 3, 2},    {"folder synced", 2, 3, 2},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " with " + std::to_string(c.saved_before) + " saves before");
    const fs::path folder = dir_.path() / ("case" + std::to_string(index++));
    const fs::path file = folder / "settings.txt";
    const fs::path backup = folder / "settings.txt.bak";
    {
      SettingsStore store(file);
      for (int n = 1; n <= c.saved_before; ++n) {
        WriteVersion(store, n);
        ASSERT_TRUE(store.Save());
      }
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SettingsStore store(file);
      WriteVersion(store, c.saved_before + 1);
      // Set up in the child just before its one save. If the step never comes, the child leaves
      // with code 5 and the parent reports that it was not reached.
      g_die_after_step = c.step;
      SettingsStore::save_step_hook = DieAfterStep;
      store.Save();
      ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the step was never reached";

    Log::Capture capture;
    EXPECT_EQ(CompleteVersionIn(SettingsStore(file)), c.expected);
    EXPECT_EQ(CompleteVersionIn(SettingsStore(backup)), c.expected_backup);
    EXPECT_TRUE(capture.lines().empty());

    SettingsStore next(file);
    WriteVersion(next, 10);
    ASSERT_TRUE(next.Save());
    EXPECT_EQ(CompleteVersionIn(SettingsStore(file)), 10);
    // The version that survived the kill becomes the backup of the next save. Where nothing
    // survived, no backup is made and the missing file reads as 0. Leftover temporaries must be
    // gone in both cases.
    EXPECT_EQ(CompleteVersionIn(SettingsStore(backup)), c.expected);
    EXPECT_FALSE(fs::exists(folder / "settings.txt.tmp"));
    EXPECT_FALSE(fs::exists(folder / "settings.txt.bak.tmp"));
    EXPECT_TRUE(capture.lines().empty());
  }
}

// DefaultDataDir reads the environment; each case sets it and the fixture puts it back.
class DefaultDataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      // getenv returns null for an unset variable. Keeping that as nullopt, apart from an empty
      // value, lets TearDown restore the exact state; the text is copied because later setenv
      // calls may change the storage behind the pointer.
      const char* value = std::getenv(name);
      saved_.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
    }
    saved_cwd_ = fs::current_path();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) Set(name, value);
    // Runs before dir_ is destroyed, so the process has left the temporary folder by the time it
    // is deleted.
    fs::current_path(saved_cwd_);
  }
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

  TempDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  fs::path saved_cwd_;
};

TEST_F(DefaultDataDirTest, EmptyOrRelativeSettingsNeverLeadToTheRoot) {
  const std::string home = (dir_.path() / "home").string();
  const std::string xdg = (dir_.path() / "xdg").string();
  // Only the home folder is made in advance. The xdg folder and the levels below home do not
  // exist, so the is_directory check shows that DefaultDataDir creates them.
  fs::create_directories(home);
  const fs::path from_home = fs::path(home) / ".local" / "share" / "seedgarden" / "match3";
  struct Case {
    std::string what;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    fs::path expected;  // empty: the current folder
  };
  const std::vector<Case> cases = {
      {"xdg set", xdg, home, fs::path(xdg) / "seedgarden" / "match3"},
      {"xdg unset", std::nullopt, home, from_home},
      {"xdg empty", "", home, from_home},
      {"xdg relative", "relative/share", home, from_home},
      {"xdg empty, home empty", "", "", {}},
      {"nothing set", std::nullopt, std::nullopt, {}},
  };
  // A private, empty working folder, so that a "relative" folder found in it later can only come
  // from the call under test.
  fs::create_directories(dir_.path() / "cwd");
  fs::current_path(dir_.path() / "cwd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set("XDG_DATA_HOME", c.xdg);
    Set("HOME", c.home);
    Log::Capture capture;
    const fs::path dir = DefaultDataDir();
    if (c.expected.empty()) {
      EXPECT_EQ(dir, fs::current_path());
      EXPECT_TRUE(capture.Contains(LogLevel::Warning, "No per-user data folder"));
    } else {
      EXPECT_EQ(dir, c.expected);
      EXPECT_TRUE(fs::is_directory(dir));
    }
    // The relative setting must not have been used under the current folder either.
    EXPECT_FALSE(fs::exists(dir_.path() / "cwd" / "relative"));
  }
}

}  // namespace

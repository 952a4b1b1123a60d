// Random and mutated level files: reading them must never crash or throw, and what it accepts must hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "board/level_file.hpp"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Tests build a text, hand it to Probe and let Probe judge the answer. ValidTexts supplies real
// levels, MutateTree and MutateBytes damage them, and all randomness comes from rng through
// Uniform.
class LevelFileFuzzTest : public ::testing::Test {
 protected:
  // The seed is fixed, so a failing input comes back on the next run. GoogleTest builds a new
  // fixture for each test, so the draws of one test don't shift those of another; adding or
  // reordering draws inside a test changes all its later inputs.
  std::mt19937 rng{0x5EED1E5u};

  // Both ends are included, so callers pass size - 1 for an index. lo must not be above hi, which
  // is why empty strings and arrays are ruled out before a draw.
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  // Returns a reference into items, which must not be empty. Where the list is a temporary, the
  // result has to be copied within the same statement, as the callers here do.
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Uniform(0, static_cast<int>(items.size()) - 1))];
  }

  // Reads one text and checks what any answer must satisfy. Returns whether the level was accepted.
  bool Probe(const std::string& text) {
    LevelFileResult result;
    try {
      result = ParseLevelText(text, "fuzz.json", 5);
    } catch (...) {
      // This records a failure without leaving the test; the loops of the callers stop through
      // HasFailure.
      ADD_FAILURE() << "reading threw on:\n" << text;
      return false;
    }
    // Two booleans that must differ: either there is a profile and no problem, or no profile and
    // at least one problem.
    EXPECT_NE(result.profile == nullptr, result.problems.empty()) << text;
    for (const auto& problem : result.problems) {
      // rfind with position 0 only tries the start of the string, so this is a "starts with" test.
      EXPECT_EQ(problem.rfind("fuzz.json: level 5: ", 0), 0u) << problem;
      // Messages can quote the file's own text, so a newline in that text must not split a message
      // over two lines.
      EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    }
    for (const auto& warning : result.warnings) EXPECT_EQ(warning.rfind("fuzz.json: level 5: warning: ", 0), 0u);
    // Everything below reads the profile, and a refused text has none.
    if (!result.profile) return false;
    // The parser stops at a NUL; a level that had one would play on whatever came before it.
    EXPECT_EQ(text.find('\0'), std::string::npos) << "accepted a NUL byte";
    const LevelProfile& p = *result.profile;
    EXPECT_TRUE(p.width >= 1 && p.width <= 12 && p.height >= 1 && p.height <= 12) << text;
    EXPECT_TRUE(p.chipCount >= 1 && p.chipCount <= 6) << text;
    // The scores must rise strictly; 50, 50, 100 would fail.
    EXPECT_TRUE(p.firstStarScore > 0 && p.firstStarScore < p.secondStarScore && p.secondStarScore < p.thirdStarScore)
        << text;
    // Anything accepted can be written out and read back unchanged.
    const std::string written = WriteLevelText(p);
    // The written text is compared with its own rewrite, not with the input, because the input may
    // differ in spacing, key order or left-out fields and still mean the same level.
    const auto again = ParseLevelText(written, "fuzz.json", 5);
    EXPECT_TRUE(again.profile) << written;
    // EXPECT_TRUE does not stop the function, so the null check is still needed before the
    // dereference.
    if (again.profile) {
      EXPECT_EQ(WriteLevelText(*again.profile), written);
    }
    return true;
  }

  // Returns the raw text of each .json file in the levels folder, in path order.
  std::vector<std::string> ValidTexts() {
    std::vector<std::string> texts;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(std::string(M3_ASSET_DIR) + "/levels")) {
      if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // directory_iterator gives no fixed order. Without the sort the same random draws could land
    // on different levels from one machine to the next.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      // Binary mode keeps the bytes as they are on disk, line endings included.
      std::ifstream in(path, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      texts.push_back(s.str());
    }
    return texts;
  }

  // Gives a value of a random JSON type, so a field may get the wrong type, a wrong range or, now
  // and then, something valid.
  json RandomValue() {
    switch (Uniform(0, 9)) {
      case 0:
        return Uniform(-20, 20);
      case 1:
        // Goes up to about 1.07e15, too big for 32 bits but not for 64. The cast comes before the
        // product, which would overflow an int.
        return static_cast<long long>(Uniform(0, 1 << 30)) * 1000003LL;
      case 2:
        // The largest unsigned 64-bit value; read as a signed number it would turn into -1.
        return 18446744073709551615ULL;
      case 3:
        return Uniform(-1000, 1000) / 7.0;
      case 4:
        return Pick(std::vector<std::string>{"", "None", "Jelly", "Time", ".....", "#", "\xC3\xA9"});
      case 5:
        return Uniform(0, 1) == 1;
      case 6:
        return nullptr;
      case 7:
        // Shaped like a teleport cell. Columns and rows run from 0 to 11 at most, so -2, -1 and 12
        // are outside any field.
        return json::array({Uniform(-2, 12), Uniform(-2, 12)});
      case 8:
        return json::object({{"from", {Uniform(-1, 12), Uniform(-1, 12)}}});
      default:
        return json::array({".........", "#", 3});
    }
  }

  // Edits that keep the text valid JSON but break (or sometimes keep) the level's rules.
  void MutateTree(json& level) {
    static const std::vector<std::string> layers = {"slots", "gravity", "generators", "sugarDrops", "chips",
                                                    "jelly", "blocks",  "powerups",   "walls"};
    static const std::vector<std::string> keys = {"width",
                                                  "height",
                                                  "chipCount",
                                                  "target",
                                                  "limitation",
                                                  "moveCount",
                                                  "duration",
                                                  "firstStarScore",
                                                  "thirdStarScore",
                                                  "buttonPortion",
                                                  "teleports",
                                                  "countOfEachTargetCount",
                                                  "targetSugarDropsCount",
                                                  "levelID",
                                                  "comment",
                                                  "chips",
                                                  "walls"};
    const std::string layer = Pick(layers);
    // contains must come first, since operator[] on a missing key would add a null entry. The
    // array test matters because an earlier edit of the same tree may have replaced the layer.
    const bool hasRows = level.contains(layer) && level[layer].is_array() && !level[layer].empty();
    switch (Uniform(0, 9)) {
      case 0:  // a row copied
        if (hasRows)
          level[layer].push_back(level[layer][static_cast<size_t>(Uniform(0, int(level[layer].size()) - 1))]);
        break;
      case 1:  // a row lost
        if (hasRows) level[layer].erase(static_cast<size_t>(Uniform(0, int(level[layer].size()) - 1)));
        break;
      case 2:
      case 3: {  // one cell redrawn with another code, known or not
        if (!hasRows) break;
        json& row = level[layer][static_cast<size_t>(Uniform(0, int(level[layer].size()) - 1))];
        // An earlier edit can have left a number or an empty text here, and an empty text has no
        // cell to redraw.
        if (!row.is_string() || row.get<std::string>().empty()) break;
        std::string s = row.get<std::string>();
        // The codes of several layers are mixed, so a known code often lands in the wrong layer:
        // 'J' is a wall but no chip.
        static const std::string codes = ".#GEv<^>-123456789SWBJ|_q ~";
        s[static_cast<size_t>(Uniform(0, int(s.size()) - 1))] =
            codes[static_cast<size_t>(Uniform(0, int(codes.size()) - 1))];
        row = s;
        break;
      }
      case 4: {  // a row one cell longer or shorter
        if (!hasRows) break;
        json& row = level[layer][0];
        if (!row.is_string()) break;
        std::string s = row.get<std::string>();
        // An empty row can't lose a cell, so it gets one added. The second addition is three bytes
        // long but a single character, which tells cell counting from byte counting.
        if (Uniform(0, 1) && !s.empty())
          s.pop_back();
        else
          s += Pick(std::vector<std::string>{".", "\xE2\x82\xAC", "\t"});
        row = s;
        break;
      }
      case 5:
        level[Pick(keys)] = RandomValue();
        break;
      case 6:
        level.erase(Pick(keys));
        break;
      case 7:
        // The valid range is 1 to 12, so 0, 13 and 14 are refused, and other sizes usually
        // disagree with the rows drawn.
        level[Pick(std::vector<std::string>{"width", "height"})] = Uniform(0, 14);
        break;
      case 8: {
        // push_back needs an array, and an earlier edit may have put any other type under this
        // key.
        if (!level.contains("teleports") || !level["teleports"].is_array()) level["teleports"] = json::array();
        level["teleports"].push_back(
            {{"from", {Uniform(-1, 12), Uniform(-1, 12)}}, {"to", {Uniform(-1, 12), Uniform(-1, 12)}}});
        break;
      }
      default:
        level[layer] = RandomValue();
        break;
    }
  }

  // Edits of the raw bytes, which mostly break the JSON itself.
  void MutateBytes(std::string& text) {
    if (text.empty()) return;
    switch (Uniform(0, 3)) {
      case 0:
        // Flips one to three single bits, each in a byte drawn anew.
        for (int i = Uniform(1, 3); i > 0; --i)
          text[static_cast<size_t>(Uniform(0, int(text.size()) - 1))] ^= static_cast<char>(1 << Uniform(0, 7));
        break;
      case 1:
        // The new length is at most size - 1, so at least one byte is lost and the text may end up
        // empty.
        text.resize(static_cast<size_t>(Uniform(0, int(text.size()) - 1)));
        break;
      case 2:
        // The position may equal the size, which appends. The byte can be a NUL or break the
        // UTF-8.
        text.insert(static_cast<size_t>(Uniform(0, int(text.size()))), 1, static_cast<char>(Uniform(0, 255)));
        break;
      default: {
        const auto a = static_cast<size_t>(Uniform(0, int(text.size()) - 1));
        // erase stops at the end of the text, so a count of 40 near the end just cuts off the
        // tail.
        text.erase(a, static_cast<size_t>(Uniform(1, 40)));
        break;
      }
    }
  }
};

TEST_F(LevelFileFuzzTest, RandomBytesAreRefusedQuietly) {
  // Stopping at the first failure keeps one fault from filling the log with hundreds of texts.
  for (int i = 0; i < 800 && !HasFailure(); ++i) {
    std::string text(static_cast<size_t>(Uniform(0, 300)), '\0');
    for (char& c : text) c = static_cast<char>(Uniform(0, 255));
    EXPECT_FALSE(Probe(text));
  }
}

// The verdict is not checked here, because a soup can be valid: "{" followed by "}" is an empty
// object, which loads with defaults.
TEST_F(LevelFileFuzzTest, TokenSoupNeverCrashes) {
  const std::vector<std::string> tokens = {"{",
                                           "}",
                                           "[",
                                           "]",
                                           ":",
                                           ",",
                                           " ",
                                           "\"width\"",
                                           "\"height\"",
                                           "\"slots\"",
                                           "\"chips\"",
                                           "\"walls\"",
                                           "\"teleports\"",
                                           "\"from\"",
                                           "\"to\"",
                                           "\"target\"",
                                           "\"Jelly\"",
                                           "\".....\"",
                                           "\"#G.\"",
                                           "-1",
                                           "0",
                                           "5",
                                           "12",
                                           "1e400",
                                           "3.5",
                                           "-0",
                                           "true",
                                           "null",
                                           "\"\\u0000\"",
                                           "\"\\ud800\"",
                                           "18446744073709551616"};
  for (int i = 0; i < 800 && !HasFailure(); ++i) {
    // Three texts in four start with a brace, so more of them get past the first character.
    std::string text = Uniform(0, 3) ? "{" : "";
    for (int n = Uniform(1, 60); n > 0; --n) text += Pick(tokens);
    Probe(text);
  }
}

TEST_F(LevelFileFuzzTest, MutatedShippedLevelsNeverCrash) {
  const auto originals = ValidTexts();
  ASSERT_FALSE(originals.empty());
  // Counts mutated texts only; the untouched originals are not included.
  int accepted = 0;
  int refused = 0;
  for (const std::string& original : originals) {
    // The original must load before its mutations say anything, and json::parse below would throw
    // on broken text.
    ASSERT_TRUE(Probe(original));
    const json tree = json::parse(original);
    for (int i = 0; i < 160 && !HasFailure(); ++i) {
      std::string text;
      if (Uniform(0, 2) == 0) {
        text = original;
        MutateBytes(text);
      } else {
        // Each round edits a fresh copy, so damage does not pile up from round to round.
        json level = tree;
        for (int k = Uniform(1, 3); k > 0; --k) MutateTree(level);
        // An indent of 2 spreads the text over lines; -1 puts it all on one line.
        text = level.dump(Uniform(0, 1) ? 2 : -1);
      }
      (Probe(text) ? accepted : refused) += 1;
    }
  }
  // Both outcomes must occur, or the mutations are not exercising the checks.
  EXPECT_GT(accepted, 50);
  // With 160 mutations for each level, a dozen levels give 1920 tries, so both limits leave wide
  // room.
  EXPECT_GT(refused, 500);
}

}  // namespace

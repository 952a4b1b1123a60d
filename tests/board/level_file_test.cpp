// Level files: what a good file gives, what every kind of bad file is told, and the shipped pack.
#include "board/level_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "board/power_up_ids.hpp"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The folder of the shipped levels, used by the ShippedLevelsTest cases below. M3_ASSET_DIR must
// be a string literal or the like, set by the build.
const std::string levelsDir = std::string(M3_ASSET_DIR) + "/levels";

// Compares field by field with EXPECT, so one run shows all the differences. A field added to
// LevelProfile must be added here too, or the round-trip tests won't notice when it gets lost.
void ExpectSameProfile(const LevelProfile& a, const LevelProfile& b) {
  EXPECT_EQ(a.levelID, b.levelID);
  EXPECT_EQ(a.level, b.level);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.chipCount, b.chipCount);
  EXPECT_EQ(a.targetColorCount, b.targetColorCount);
  EXPECT_EQ(a.targetSugarDropsCount, b.targetSugarDropsCount);
  EXPECT_EQ(a.firstStarScore, b.firstStarScore);
  EXPECT_EQ(a.secondStarScore, b.secondStarScore);
  EXPECT_EQ(a.thirdStarScore, b.thirdStarScore);
  // An exact comparison of the fraction: the written text must carry enough digits to give the
  // same value back.
  EXPECT_EQ(a.buttonPortion, b.buttonPortion);
  EXPECT_EQ(a.target, b.target);
  EXPECT_EQ(a.limitation, b.limitation);
  EXPECT_EQ(a.moveCount, b.moveCount);
  EXPECT_EQ(a.duration, b.duration);
  // From here on the members are dereferenced, so contents are compared and not addresses. Two
  // profiles with equal layers in separate storage must count as the same.
  EXPECT_EQ(*a.countOfEachTargetCount, *b.countOfEachTargetCount);
  EXPECT_EQ(*a.slot, *b.slot);
  EXPECT_EQ(*a.gravity, *b.gravity);
  EXPECT_EQ(*a.generator, *b.generator);
  EXPECT_EQ(*a.teleport, *b.teleport);
  EXPECT_EQ(*a.sugarDrop, *b.sugarDrop);
  EXPECT_EQ(*a.chip, *b.chip);
  EXPECT_EQ(*a.jelly, *b.jelly);
  EXPECT_EQ(*a.block, *b.block);
  EXPECT_EQ(*a.powerup, *b.powerup);
  EXPECT_EQ(*a.wallV, *b.wallV);
  EXPECT_EQ(*a.wallH, *b.wallH);
}

// Puts each message on its own indented line for failure output. The tests pass warnings through
// it as well. An empty list gives an empty text.
std::string JoinProblems(const std::vector<std::string>& problems) {
  std::string all;
  for (const auto& p : problems) all += "\n  " + p;
  return all;
}

// Every feature of the format at once, on a 6 x 5 board.
const char* const smallLevel = R"({
  "comment": "a bit of everything",
  "levelID": 4711,
  "width": 6,
  "height": 5,
  "chipCount": 6,
  "target": "Jelly",
  "limitation": "Time",
  "moveCount": 12,
  "duration": 75,
  "firstStarScore": 90,
  "secondStarScore": 180,
  "thirdStarScore": 270,
  "targetColorCount": 7,
  "buttonPortion": 0.1,
  "slots": [
    "......",
    "......",
    "..##..",
    "......",
    "......"
  ],
  "gravity": [
    "......",
    "v.....",
    "<....>",
    "..^...",
    "......"
  ],
  "generators": [
    "GGGGGG",
    "......",
    "......",
    "......",
    "......"
  ],
  "chips": [
    "1.....",
    "..S...",
    "-.--..",
    "......",
    ".....6"
  ],
  "jelly": [
    "......",
    "......",
    "......",
    ".1111.",
    ".2222."
  ],
  "blocks": [
    "......",
    "...B..",
    "......",
    "3.....",
    ".W...."
  ],
  "powerups": [
    ".1....",
    "......",
    "......",
    "......",
    "..4..."
  ],
  "walls": [
    "......",
    "....J.",
    "|.....",
    "._....",
    "......"
  ],
  "teleports": [
    {"from": [0, 2], "to": [5, 2]},
    {"from": [5, 3], "to": [1, 1]}
  ]
})";

TEST(LevelFileTest, ReadsEveryFieldAndLayer) {
  const auto result = ParseLevelText(smallLevel, "small.json", 3);
  // The problems are checked first because they explain a missing profile; the ASSERT below then
  // guards the dereference.
  ASSERT_TRUE(result.problems.empty()) << JoinProblems(result.problems);
  ASSERT_TRUE(result.profile);
  const LevelProfile& p = *result.profile;
  // The level number is the argument of ParseLevelText, while levelID is read from the file, so
  // the two are free to differ.
  EXPECT_EQ(p.level, 3);
  EXPECT_EQ(p.levelID, 4711);
  EXPECT_EQ(p.width, 6);
  EXPECT_EQ(p.height, 5);
  EXPECT_EQ(p.chipCount, 6);
  EXPECT_EQ(p.target, FieldTarget::Jelly);
  EXPECT_EQ(p.limitation, Limitation::Time);
  EXPECT_EQ(p.moveCount, 12);
  EXPECT_EQ(p.duration, 75);
  EXPECT_EQ(p.firstStarScore, 90);
  EXPECT_EQ(p.secondStarScore, 180);
  EXPECT_EQ(p.thirdStarScore, 270);
  EXPECT_EQ(p.targetColorCount, 7);
  // 0.1 has no exact binary form, so the comparison allows for float rounding.
  EXPECT_FLOAT_EQ(p.buttonPortion, 0.1f);

  // Row 0 is the top row of the drawing.
  EXPECT_FALSE(p.GetSlot(2, 2));
  // The getters take column first, then row. The third drawn row is "..##..", so the holes are
  // columns 2 and 3 of row 2.
  EXPECT_FALSE(p.GetSlot(3, 2));
  EXPECT_TRUE(p.GetSlot(2, 1));
  // The gravity codes read as 'v' 0, '<' 1, '^' 2 and '>' 3. A '.' also gives 0, as the check of
  // the bottom right cell shows.
  EXPECT_EQ(p.GetGravity(0, 1), 0);
  EXPECT_EQ(p.GetGravity(0, 2), 1);
  EXPECT_EQ(p.GetGravity(5, 2), 3);
  EXPECT_EQ(p.GetGravity(2, 3), 2);
  EXPECT_EQ(p.GetGravity(5, 4), 0);
  EXPECT_TRUE(p.GetGenerator(5, 0));
  EXPECT_FALSE(p.GetGenerator(0, 1));
  // In the chip layer a digit is its colour, '.' is 0, '-' is -1 and 'S' is 9.
  EXPECT_EQ(p.GetChip(0, 0), 1);
  EXPECT_EQ(p.GetChip(1, 0), 0);
  EXPECT_EQ(p.GetChip(2, 1), 9);
  EXPECT_EQ(p.GetChip(0, 2), -1);
  EXPECT_EQ(p.GetChip(5, 4), 6);
  EXPECT_EQ(p.GetJelly(1, 3), 1);
  EXPECT_EQ(p.GetJelly(4, 4), 2);
  EXPECT_EQ(p.GetJelly(0, 4), 0);
  // Digits stand for themselves here too, while 'W' reads as 4 and 'B' as 5.
  EXPECT_EQ(p.GetBlock(3, 1), 5);
  EXPECT_EQ(p.GetBlock(0, 3), 3);
  EXPECT_EQ(p.GetBlock(1, 4), 4);
  EXPECT_EQ(p.GetPowerup(1, 0), 1);
  EXPECT_EQ(p.GetPowerup(2, 4), 4);
  // 'J' sets both walls of its cell, '|' only the vertical one and '_' only the horizontal one.
  EXPECT_TRUE(p.GetWallV(4, 1));
  EXPECT_TRUE(p.GetWallH(4, 1));
  EXPECT_TRUE(p.GetWallV(0, 2));
  EXPECT_FALSE(p.GetWallH(0, 2));
  EXPECT_TRUE(p.GetWallH(1, 3));
  EXPECT_FALSE(p.GetWallV(1, 3));
  // Teleport values are 1 + the flat index of the target: [5, 2] is 30 and [1, 1] is 14.
  EXPECT_EQ(p.GetTeleport(0, 2), 30);
  // The flat index uses 12 cells a row whatever the level's width. On this board of width 6, [5,
  // 2] gives 1 + 5 + 12 * 2 = 30 and [1, 1] gives 1 + 1 + 12 = 14.
  EXPECT_EQ(p.GetTeleport(5, 3), 14);
  // 0 means no teleport, which is why stored targets start at 1. This cell is a target, but
  // nothing leads out of it.
  EXPECT_EQ(p.GetTeleport(1, 1), 0);
  // Cells past the level's size keep the defaults.
  EXPECT_TRUE(p.GetGenerator(8, 0));
  EXPECT_TRUE(p.GetSlot(7, 7));
}

// No field is required. An empty object must give the same profile as a default-constructed one,
// apart from the level number, so the defaults of reader and struct have to agree.
TEST(LevelFileTest, EmptyObjectGivesTheDefaults) {
  const auto result = ParseLevelText("{}", "empty.json", 8);
  ASSERT_TRUE(result.problems.empty()) << JoinProblems(result.problems);
  LevelProfile expected;
  expected.level = 8;
  ExpectSameProfile(*result.profile, expected);
}

// Reads, writes and reads again, then compares both the profiles and the texts. The other file
// name only affects messages.
TEST(LevelFileTest, WrittenTextReadsBackTheSameProfile) {
  const auto first = ParseLevelText(smallLevel, "small.json", 3);
  ASSERT_TRUE(first.profile) << JoinProblems(first.problems);
  const std::string text = WriteLevelText(*first.profile);
  const auto second = ParseLevelText(text, "written.json", 3);
  ASSERT_TRUE(second.profile) << JoinProblems(second.problems) << "\n" << text;
  ExpectSameProfile(*first.profile, *second.profile);
  // Teleport values turn back into cells: 1 is column 0 row 0, 14 is column 1 row 1.
  EXPECT_NE(text.find("{\"from\": [0, 2], \"to\": [5, 2]}"), std::string::npos) << text;
  // The search is for exact text, so a change of spacing or key order in the writer fails here
  // even though the level would read the same.
  EXPECT_NE(text.find("{\"from\": [5, 3], \"to\": [1, 1]}"), std::string::npos) << text;
  // Writing is stable: the canonical text of the canonical text is itself.
  EXPECT_EQ(WriteLevelText(*second.profile), text);
}

// Starts from setters instead of a file, so the writer has to cope with values that no reader has
// put in order first.
TEST(LevelFileTest, ProfileBuiltInCodeSurvivesWriteAndRead) {
  LevelProfile p;
  p.level = 2;
  p.width = 7;
  p.height = 6;
  p.chipCount = 4;
  p.target = FieldTarget::SugarDrop;
  p.targetSugarDropsCount = 2;
  p.limitation = Limitation::Moves;
  p.moveCount = 33;
  // 10, 11 and 12 are the closest scores that still rise strictly.
  p.firstStarScore = 10;
  p.secondStarScore = 11;
  p.thirdStarScore = 12;
  p.buttonPortion = 0.3f;
  // Turns the board upside down: gravity 2 points up in each cell, the generators move from row 0
  // to row 5 and the sugar exits go to row 0. The top generators must be switched off because they
  // are on by default.
  for (int x = 0; x < 7; ++x) {
    p.SetGenerator(x, 0, false);
    p.SetGenerator(x, 5, true);
    p.SetSugarDrop(x, 0, true);
    for (int r = 0; r < 6; ++r) p.SetGravity(x, r, 2);
  }
  // A hole may only carry '.' or '-' in the chip layer, so the -1 set next is allowed there.
  p.SetSlot(3, 3, false);
  p.SetChip(3, 3, -1);
  p.SetWallV(1, 2, true);
  p.SetChip(0, 5, 9);
  p.SetChip(6, 0, 4);
  // Encodes column 2, row 4: 1 + 2 + 48 = 51. Reading it back takes off 1 and splits 50 into 4
  // rows of 12 and column 2.
  p.SetTeleport(6, 1, 1 + 2 + 12 * 4);
  const std::string text = WriteLevelText(p);
  const auto back = ParseLevelText(text, "built.json", 2);
  ASSERT_TRUE(back.profile) << JoinProblems(back.problems) << "\n" << text;
  ExpectSameProfile(p, *back.profile);
}

// ----- bad files

json BaseLevel() {
  // A good 5 x 4 level with all layers left at their defaults. The edited cases start from it, so
  // what they report comes from their own edit. SoundLevelHasNoWarnings checks that the base
  // itself draws neither a problem nor a warning.
  return json::parse(R"({
    "width": 5, "height": 4, "chipCount": 5, "target": "None", "limitation": "Moves", "moveCount": 10,
    "firstStarScore": 50, "secondStarScore": 100, "thirdStarScore": 150
  })");
}

// One text and a piece of the message it must cause. The name shows up in the failure trace.
struct BadCase {
  const char* name;
  std::string text;
  std::string fragment;
  // DesignRisksAreWarnings uses the same flag for the number of warnings instead of problems.
  bool alone = true;  // the only problem reported
};

// Applies edit to a fresh base level and stores the dumped text, so cases can't affect one
// another. Only the pointer of name is kept, so it must be a literal or live as long as the case.
BadCase Edit(const char* name, std::function<void(json&)> edit, std::string fragment, bool alone = true) {
  json j = BaseLevel();
  edit(j);
  return {name, j.dump(), std::move(fragment), alone};
}

std::vector<BadCase> BadCases() {
  using Rows = std::vector<std::string>;
  // Byte offsets count from 0, lines and columns from 1. In {"width": 5,,} the second comma
  // follows 12 characters, so it is column 13. The NUL case needs its explicit length of 26, 12
  // bytes before the NUL and 13 after it, since a plain literal would end at the NUL. In the
  // comment cases the quoted text starts at offset 13, and "caf" moves the bad byte to 16.
  std::vector<BadCase> cases = {
      {"not json", "{\"width\": 5,,}", "not valid JSON: parse error at line 1, column 13", true},
      {"empty file", "", "not valid JSON:", true},
      {"array at the top", "[1, 2]", "the file must hold one JSON object, not an array", true},
      {"duplicate key", R"({"width": 5, "height": 4, "width": 6})", "field \"width\": appears more than once", true},
      {"duplicate nested key", R"({"teleports": [{"from": [0, 1], "from": [0, 2], "to": [0, 0]}]})",
       "key \"from\" appears more than once inside \"teleports\"", true},
      {"too large", std::string(2u << 20, ' '), "the file is larger than", true},
      // The parser would stop at a NUL and play the level on defaults; other bytes must be UTF-8.
      {"NUL byte", std::string("{\"width\": 5}\0{\"height\": 3}", 26), "byte offset 12: a NUL byte", true},
      {"stray byte", "{\"comment\": \"caf\xFF\"}", "byte offset 16: byte 0xFF is not UTF-8", true},
      {"lone lead byte", "{\"comment\": \"caf\xE9\"}", "byte offset 16: a broken UTF-8 sequence", true},
      {"overlong form", "{\"comment\": \"\xC0\xAF\"}", "byte offset 13: byte 0xC0 is not UTF-8", true},
      {"surrogate", "{\"comment\": \"\xED\xA0\x80\"}", "byte offset 13: a broken UTF-8 sequence", true},
      {"cut sequence", "{\"comment\": \"\xE2\x82", "byte offset 13: a broken UTF-8 sequence", true},
      {"number overflow", "{\"width\": 5,\n  \"height\": 1e999}", "line 2, column 13: number overflow parsing '1e999'",
       true},
      Edit(
          "unknown key", [](json& j) { j["colour"] = 1; }, "unknown key \"colour\""),
      Edit(
          "level key", [](json& j) { j["level"] = 3; }, "field \"level\": the level number comes from"),
      Edit(
          "comment type", [](json& j) { j["comment"] = 5; }, "field \"comment\": must be a text"),
      Edit(
          "width too big", [](json& j) { j["width"] = 13; },
          "field \"width\": must be an integer from 1 to 12, got 13"),
      Edit(
          "width as text", [](json& j) { j["width"] = "9"; },
          "field \"width\": must be an integer from 1 to 12, got the text \"9\""),
      Edit(
          "height zero", [](json& j) { j["height"] = 0; }, "field \"height\": must be an integer from 1 to 12, got 0"),
      Edit(
          "chipCount", [](json& j) { j["chipCount"] = 7; },
          "field \"chipCount\": must be an integer from 1 to 6, got 7"),
      Edit(
          "moveCount zero", [](json& j) { j["moveCount"] = 0; },
          "field \"moveCount\": must be a positive integer, got 0"),
      Edit(
          "moveCount fraction", [](json& j) { j["moveCount"] = 2.5; },
          "field \"moveCount\": must be a positive integer, got 2.5"),
      Edit(
          "duration negative", [](json& j) { j["duration"] = -5; },
          "field \"duration\": must be a positive number of seconds, got -5"),
      Edit(
          "levelID too big", [](json& j) { j["levelID"] = 9999999999LL; },
          "field \"levelID\": must be an integer, got 9999999999"),
      Edit(
          "huge unsigned", [](json& j) { j["moveCount"] = 18446744073709551615ULL; },
          "field \"moveCount\": must be a positive integer, got 18446744073709551615"),
      Edit(
          "star zero", [](json& j) { j["firstStarScore"] = 0; },
          "field \"firstStarScore\": must be a positive integer, got 0"),
      Edit(
          "stars equal", [](json& j) { j["secondStarScore"] = 50; },
          "field \"secondStarScore\": must be above firstStarScore (50), got 50"),
      Edit(
          "stars descending", [](json& j) { j["thirdStarScore"] = 99; },
          "field \"thirdStarScore\": must be above secondStarScore (100), got 99"),
      Edit(
          "target name", [](json& j) { j["target"] = "Score"; },
          "field \"target\": must be one of \"None\", \"Jelly\", \"Block\", \"Color\", \"SugarDrop\", got the text "
          "\"Score\""),
      Edit(
          "limitation number", [](json& j) { j["limitation"] = 1; },
          "field \"limitation\": must be one of \"Moves\", \"Time\", got 1"),
      Edit(
          "portion above one", [](json& j) { j["buttonPortion"] = 1.5; },
          "field \"buttonPortion\": must be a number from 0 to 1, got 1.5"),
      Edit(
          "portion as bool", [](json& j) { j["buttonPortion"] = true; },
          "field \"buttonPortion\": must be a number from 0 to 1, got true"),
      Edit(
          "layer not array", [](json& j) { j["jelly"] = "....."; },
          "layer \"jelly\": must be an array of 4 texts, one per row, top row first; got the text"),
      Edit(
          "too few rows",
          [](json& j) {
            // The rows are five cells wide as they should be; only their number, 3 against a
            // height of 4, is wrong.
            j["gravity"] = Rows{".....", ".....", "....."};
          },
          "layer \"gravity\": has 3 rows, expected 4 (the height)"),
      Edit(
          "row too long",
          [](json& j) {
            j["slots"] = Rows{".....", "......", ".....", "....."};
          },
          "layer \"slots\" row 1: has 6 cells, expected 5 (the width)"),
      Edit(
          "row not text",
          [](json& j) {
            // Built with json::array because Rows can hold nothing but texts.
            j["blocks"] = json::array({7, ".....", ".....", "....."});
          },
          "layer \"blocks\" row 0: must be a text, got 7"),
      Edit(
          "unknown chip code",
          [](json& j) {
            // Rows and columns in messages count from 0, so the third text and its fourth
            // character are row 2 column 3.
            j["chips"] = Rows{".....", ".....", "...q.", "....."};
          },
          "layer \"chips\" row 2 column 3: unknown code 'q' (codes: .-123456S)"),
      Edit(
          "accented letter is one cell",
          [](json& j) {
            // The row has six bytes but five characters. It must pass the width check and be
            // refused for the code, with the whole two-byte letter quoted.
            j["chips"] = Rows{".\xC3\xA9...", ".....", ".....", "....."};
          },
          "layer \"chips\" row 0 column 1: unknown code '\xC3\xA9'"),
      Edit(
          "control character",
          [](json& j) {
            // A raw tab would be invisible in the message, so the code point is shown instead.
            j["walls"] = Rows{".....", "..\t..", ".....", "....."};
          },
          "layer \"walls\" row 1 column 2: unknown code U+0009"),
      Edit(
          "jelly code",
          [](json& j) {
            // The target is set to Jelly and a valid '1' is kept, so neither the "only on Jelly
            // levels" rule nor the "needs at least one jelly" rule adds a second problem.
            j["target"] = "Jelly";
            j["jelly"] = Rows{".....", ".....", ".3...", "....1"};
          },
          "layer \"jelly\" row 2 column 1: unknown code '3'"),
      Edit(
          "power-up id not in the table",
          [](json& j) {
            // The ids run from 1 to 6, which makes 7 the first one past the table.
            j["powerups"] = Rows{"7....", ".....", ".....", "....."};
          },
          "layer \"powerups\" row 0 column 0: unknown code '7' (codes: .123456)"),
      Edit(
          "colour not in play",
          [](json& j) {
            // Colour 5 is fine with the base level's chipCount of 5 and is refused only because
            // the count drops to 4.
            j["chipCount"] = 4;
            j["chips"] = Rows{".....", "..5..", ".....", "....."};
          },
          "layer \"chips\" row 1 column 2: colour 5 is not in play: the level has chipCount 4"),
      Edit(
          "chip inside a block",
          [](json& j) {
            // The chip sits on the very cell that the block fills, row 2 column 3.
            j["blocks"] = Rows{".....", ".....", "...2.", "....."};
            j["chips"] = Rows{".....", ".....", "...3.", "....."};
          },
          "layer \"chips\" row 2 column 3: a block or weed fills this cell"),
      Edit(
          "stone under a branch",
          [](json& j) {
            // Branches get a rule of their own: the complaint is about the stone, not about the
            // cell being filled as with blocks and weed.
            j["blocks"] = Rows{".....", ".B...", ".....", "....."};
            j["chips"] = Rows{".....", ".S...", ".....", "....."};
          },
          "layer \"chips\" row 1 column 1: a stone cannot start under a branch"),
      Edit(
          "bomb inside weed",
          [](json& j) {
            j["blocks"] = Rows{".....", ".....", ".....", "W...."};
            j["powerups"] = Rows{".....", ".....", ".....", "2...."};
          },
          "layer \"powerups\" row 3 column 0: a block or weed fills this cell, so no bomb can start here"),
      Edit(
          "bomb on a stone",
          [](json& j) {
            j["chips"] = Rows{".....", ".....", "S....", "....."};
            j["powerups"] = Rows{".....", ".....", "5....", "....."};
          },
          "layer \"powerups\" row 2 column 0: a stone cannot start as a bomb"),
      Edit(
          "generator over a hole",
          [](json& j) {
            // The hole is the top left cell. Only the 'G' drawn on it is wrong; the one just below
            // stands on a slot.
            j["slots"] = Rows{"#....", ".....", ".....", "....."};
            j["generators"] = Rows{"GGGGG", "G....", ".....", "....."};
          },
          "layer \"generators\" row 0 column 0: the cell has no slot ('#' in \"slots\"), so it must be '.'"),
      Edit(
          "chip over a hole",
          [](json& j) {
            // The hole is the last cell of row 2, and the fixed colour is drawn on that same cell.
            j["slots"] = Rows{".....", ".....", "....#", "....."};
            j["chips"] = Rows{".....", ".....", "....1", "....."};
          },
          "layer \"chips\" row 2 column 4: the cell has no slot ('#' in \"slots\"), so it must be '.' or '-'"),
      Edit(
          "jelly on a score level",
          [](json& j) {
            // Two cells break the rule, yet a single problem is expected, naming the upper one.
            j["jelly"] = Rows{".....", ".1...", ".1...", "....."};
          },
          "layer \"jelly\" row 1 column 1: jellies only act on Jelly levels, and this level's target is \"None\""),
      Edit(
          "jelly level without jelly", [](json& j) { j["target"] = "Jelly"; },
          "layer \"jelly\": a Jelly level needs at least one jelly on a slot"),
      Edit(
          "block level with weed only",
          [](json& j) {
            // Weed shares the layer with blocks but does not count towards the goal of a Block
            // level.
            j["target"] = "Block";
            j["blocks"] = Rows{".....", ".....", "..W..", "....."};
          },
          "layer \"blocks\": a Block level needs at least one block ('1', '2' or '3') on a slot"),
      Edit(
          "color level asking nothing", [](json& j) { j["target"] = "Color"; },
          "field \"countOfEachTargetCount\": a Color level must ask for at least one chip of a colour in play"),
      Edit(
          "color level asking a colour not in play",
          [](json& j) {
            // Entries count from 0 and colours from 1, so entry 5 is colour 6, one above the
            // chipCount of 5. The 10 in front meets the rule that at least one colour in play is
            // asked for.
            j["target"] = "Color";
            j["countOfEachTargetCount"] = {10, 0, 0, 0, 0, 4};
          },
          "field \"countOfEachTargetCount\": entry 5 asks for colour 6, which is not in play: the level has chipCount "
          "5"),
      Edit(
          "colour counts on a score level", [](json& j) { j["countOfEachTargetCount"] = {3}; },
          "field \"countOfEachTargetCount\": is read only on Color levels"),
      Edit(
          "colour counts too many",
          [](json& j) {
            // Seven entries for at most six colours.
            j["target"] = "Color";
            j["countOfEachTargetCount"] = {1, 1, 1, 1, 1, 1, 1};
          },
          "field \"countOfEachTargetCount\": must be an array of up to 6 integers of 0 or more, one per colour, got an "
          "array of 7"),
      Edit(
          "colour count negative",
          [](json& j) {
            j["target"] = "Color";
            j["countOfEachTargetCount"] = {5, -2};
          },
          "field \"countOfEachTargetCount\": entry 1 must be an integer of 0 or more, got -2"),
      Edit(
          "sugar level without count",
          [](json& j) {
            // The exits are in place, so the missing count is the only thing wrong; the next case
            // turns this round.
            j["target"] = "SugarDrop";
            j["sugarDrops"] = Rows{".....", ".....", ".....", "EEEEE"};
          },
          "field \"targetSugarDropsCount\": a SugarDrop level needs a positive number of sugar chips"),
      Edit(
          "sugar level without exits",
          [](json& j) {
            j["target"] = "SugarDrop";
            j["targetSugarDropsCount"] = 3;
          },
          "layer \"sugarDrops\": a SugarDrop level needs at least one exit ('E') on a slot"),
      Edit(
          "sugar exits on a score level",
          [](json& j) {
            // The layer needs a SugarDrop target to mean anything, and the base level's target is
            // "None".
            j["sugarDrops"] = Rows{".....", ".....", ".....", "E...."};
          },
          "layer \"sugarDrops\" row 3 column 0: sugar exits only act on SugarDrop levels"),
      Edit(
          "sugar count on a score level", [](json& j) { j["targetSugarDropsCount"] = 2; },
          "field \"targetSugarDropsCount\": is read only on SugarDrop levels"),
      Edit(
          "teleports not a list", [](json& j) { j["teleports"] = json::object(); },
          "layer \"teleports\": must be an array of {\"from\": [column, row], \"to\": [column, row]}, got an object"),
      Edit(
          "teleport outside", [](json& j) { j["teleports"] = json::parse(R"([{"from": [0, 3], "to": [5, 0]}])"); },
          "layer \"teleports\": entry 0 \"to\" column 5 row 0 lies outside the 5 x 4 field"),
      Edit(
          "teleport malformed", [](json& j) { j["teleports"] = json::parse(R"([{"from": "a1", "to": [1, 0]}])"); },
          "layer \"teleports\": entry 0 \"from\" must be [column, row], got the text \"a1\""),
      Edit(
          "teleport missing end", [](json& j) { j["teleports"] = json::parse(R"([{"from": [1, 3]}])"); },
          "layer \"teleports\": entry 0 \"to\" is missing"),
      Edit(
          "teleport extra key",
          [](json& j) { j["teleports"] = json::parse(R"([{"from": [1, 3], "to": [1, 0], "via": 2}])"); },
          "layer \"teleports\": entry 0: unknown key \"via\""),
      Edit(
          "teleport to itself", [](json& j) { j["teleports"] = json::parse(R"([{"from": [2, 3], "to": [2, 3]}])"); },
          "layer \"teleports\" row 3 column 2: a teleport cannot lead to its own cell"),
      Edit(
          "two teleports on one cell",
          [](json& j) {
            // The first entry for a cell stands, and the second is refused with a pointer back to
            // entry 0.
            j["teleports"] = json::parse(R"([{"from": [2, 3], "to": [0, 0]}, {"from": [2, 3], "to": [1, 0]}])");
          },
          "layer \"teleports\" row 3 column 2: this cell already has a teleport (entry 0)"),
      Edit(
          "teleport into a hole",
          [](json& j) {
            // The generator row skips the hole in column 1 and puts a 'G' below it, so the
            // teleport's target is the only problem left.
            j["slots"] = Rows{".#...", ".....", ".....", "....."};
            j["generators"] = Rows{"G.GGG", ".G...", ".....", "....."};
            j["teleports"] = json::parse(R"([{"from": [0, 3], "to": [1, 0]}])");
          },
          "layer \"teleports\" row 3 column 0: its target column 1 row 0 has no slot"),
      Edit(
          "teleport from a hole",
          [](json& j) {
            // Here the hole is at the start of the teleport, so the message names that cell and
            // not the target.
            j["slots"] = Rows{".....", ".....", ".....", "...#."};
            j["teleports"] = json::parse(R"([{"from": [3, 3], "to": [1, 0]}])");
          },
          "layer \"teleports\" row 3 column 3: the teleport's cell has no slot"),
      Edit(
          "wall on the right edge",
          [](json& j) {
            // '|' stands on the right side of its cell, and column 4 is the last one of a field 5
            // wide.
            j["walls"] = Rows{"....|", ".....", ".....", "....."};
          },
          "layer \"walls\" row 0 column 4: a wall on the right edge of the field does nothing"),
      Edit(
          "wall on the bottom edge",
          [](json& j) {
            // 'J' is a right wall and a lower wall. The right half is allowed in column 1; only
            // the lower half falls on the edge.
            j["walls"] = Rows{".....", ".....", ".....", ".J..."};
          },
          "layer \"walls\" row 3 column 1: a wall on the bottom edge of the field does nothing"),
      Edit(
          "wall beside a hole",
          [](json& j) {
            // The wall is on the right side of column 1, and the cell to its right, column 2 of
            // row 1, is the hole.
            j["slots"] = Rows{".....", "..#..", ".....", "....."};
            j["walls"] = Rows{".....", ".|...", ".....", "....."};
          },
          "layer \"walls\" row 1 column 1: a wall must stand between two slots; the right one is missing", false),
      Edit(
          "unknown wall code",
          [](json& j) {
            j["walls"] = Rows{".....", "./...", ".....", "....."};
          },
          "layer \"walls\" row 1 column 1: unknown code '/' (codes: .|_J)"),
      Edit(
          "one slot", [](json& j) { j["width"] = 1, j["height"] = 1; },
          "layer \"slots\": no two slots side by side without a wall between them"),
      Edit(
          "walls between every pair",
          [](json& j) {
            // The 2 x 2 field has four neighbouring pairs. 'J' cuts the top left cell from its
            // right and lower neighbours, '_' closes the right column and '|' splits the bottom
            // row, so no pair is left to swap.
            j["width"] = 2, j["height"] = 2;
            j["walls"] = Rows{"J_", "|."};
          },
          "layer \"slots\": no two slots side by side without a wall between them"),
      Edit(
          "gravity ping-pong round a block",
          [](json& j) {
            // From row 0 column 1 a chip can slide down to the right into row 1 column 2. There
            // the pull is to the left, and a slide under that pull can lead back up to where it
            // came from.
            j["gravity"] = Rows{".....", "..<..", ".....", "..^.."};
            j["blocks"] = Rows{".....", ".....", "..1..", "....."};
          },
          "chips could move for ever round row 0 column 1 -> row 1 column 2 -> row 0 column 1", false),
      Edit(
          "gravity arrows facing each other",
          [](json& j) {
            // The reported loop uses slides: down from row 1 column 1 into the '<' cell, and from
            // there up to the left again.
            j["gravity"] = Rows{".....", ".....", ".><..", "....."};
          },
          "chips could move for ever round row 1 column 1 -> row 2 column 2 -> row 1 column 1"),
      Edit(
          "teleport back up a rising column",
          [](json& j) {
            // Chips rise from row 3 through row 2 to row 1, where the teleport puts them back into
            // row 3, so the column never settles.
            j["gravity"] = Rows{"^^^^^", "^^^^^", "^^^^^", "^^^^^"};
            j["generators"] = Rows{".....", ".....", ".....", "GGGGG"};
            j["teleports"] = json::parse(R"([{"from": [3, 1], "to": [3, 3]}])");
          },
          "chips could move for ever round row 1 column 3 -> row 3 column 3 -> row 2 column 3 -> row 1 column 3"),
      Edit(
          "too few colours for random chips", [](json& j) { j["chipCount"] = 2; },
          "layer \"chips\" row 2 column 1: with only 2 colours this random chip may find no colour unlike its "
          "neighbours",
          false),
  };
  return cases;
}

// Runs the whole table. For each case the text must be refused without a throw, and some problem
// must contain the fragment.
TEST(LevelFileTest, BadFilesNameTheFileLevelAndPlace) {
  for (const BadCase& c : BadCases()) {
    // Adds the case name to any failure in this round of the loop; without it a failure would not
    // say which entry it belongs to.
    SCOPED_TRACE(c.name);
    LevelFileResult result;
    ASSERT_NO_THROW(result = ParseLevelText(c.text, "levels/bad.json", 7));
    EXPECT_FALSE(result.profile);
    // An ASSERT leaves the whole test, so the cases after a failing one are not run.
    ASSERT_FALSE(result.problems.empty());
    bool found = false;
    for (const auto& problem : result.problems) {
      EXPECT_EQ(problem.rfind("levels/bad.json: level 7: ", 0), 0u) << problem;
      // There is no early exit once the fragment is found, because the prefix of the remaining
      // problems must be checked too.
      found = found || problem.find(c.fragment) != std::string::npos;
    }
    EXPECT_TRUE(found) << "wanted: " << c.fragment << "\ngot:" << JoinProblems(result.problems);
    if (c.alone) {
      EXPECT_EQ(result.problems.size(), 1u) << JoinProblems(result.problems);
    }
  }
}

// Design risks the game can live with: the level loads, the check names the risk, and only a strict
// check refuses it.
TEST(LevelFileTest, DesignRisksAreWarnings) {
  using Rows = std::vector<std::string>;
  // Each fragment starts with "warning: " because it is compared from right behind the file and
  // level prefix.
  const BadCase cases[] = {
      Edit(
          "no generator",
          [](json& j) {
            // Just this one warning is expected; the slots that no chip can refill are not listed
            // one by one as well.
            j["generators"] = Rows{".....", ".....", ".....", "....."};
          },
          "warning: layer \"generators\": the level has no generator on a slot"),
      Edit(
          "wall cuts off the bottom",
          [](json& j) {
            // '_' closes the lower side of all of row 1, so chips from the top row never get into
            // rows 2 and 3.
            j["walls"] = Rows{".....", "_____", ".....", "....."};
          },
          "warning: layer \"slots\" row 2 column 0: no chip can ever reach this slot", false),
      Edit(
          "column walled off from every generator",
          [](json& j) {
            // The '|' in column 3 cuts off column 4 from top to bottom, and the last generator is
            // taken away from it.
            j["walls"] = Rows{"...|.", "...|.", "...|.", "...|."};
            j["generators"] = Rows{"GGGG.", ".....", ".....", "....."};
          },
          "warning: layer \"slots\" row 0 column 4: no chip can ever reach this slot", false),
      Edit(
          "fixed colours without a move",
          [](json& j) {
            // Each row alternates two colours, and its neighbour rows use two others. The gap
            // between two equal chips could only be filled from above or below, where that colour
            // doesn't occur.
            j["chips"] = Rows{"12121", "34343", "12121", "34343"};
          },
          "warning: layer \"chips\": no swap on the starting field lines up three chips"),
      Edit(
          "a field of stones",
          [](json& j) {
            // The generators go as well, so no coloured chip can come in later. That may bring a
            // warning of its own, hence the false below.
            j["chips"] = Rows{"SSSSS", "SSSSS", "SSSSS", "SSSSS"};
            j["generators"] = Rows{".....", ".....", ".....", "....."};
          },
          "warning: layer \"chips\": every chip on the field is a stone", false),
      Edit(
          "generators of stones only", [](json& j) { j["buttonPortion"] = 1; },
          "warning: field \"buttonPortion\": 1 makes every new chip a stone"),
  };
  // CheckLevels works on paths, so each case is also written to this one temporary file, which the
  // next case overwrites.
  const fs::path file = fs::temp_directory_path() / "m3_design_risk_001.json";
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LevelFileResult result = ParseLevelText(c.text, "levels/risky.json", 4);
    EXPECT_TRUE(result.profile) << JoinProblems(result.problems);
    bool found = false;
    // The warning must start with prefix and fragment together; finding the fragment somewhere
    // inside is not enough.
    for (const auto& w : result.warnings) found = found || w.rfind("levels/risky.json: level 4: " + c.fragment, 0) == 0;
    EXPECT_TRUE(found) << JoinProblems(result.warnings);
    if (c.alone) {
      EXPECT_EQ(result.warnings.size(), 1u) << JoinProblems(result.warnings);
    }

    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before CheckLevels opens it.
    std::ofstream(file) << c.text;
    std::ostringstream lenient;
    std::ostringstream strict;
    // The same file gives 0 here and 1 in strict mode. Only the return value may differ: the text
    // printed is compared below and must be equal.
    EXPECT_EQ(CheckLevels(file.string(), lenient), 0);
    EXPECT_EQ(CheckLevels(file.string(), strict, true), 1);
    EXPECT_NE(lenient.str().find(c.fragment), std::string::npos) << lenient.str();
    EXPECT_EQ(lenient.str(), strict.str());
  }
  fs::remove(file);
}

// A field with a move, a generator that is not all stones, every slot reachable: nothing to warn about.
TEST(LevelFileTest, SoundLevelHasNoWarnings) {
  const auto result = ParseLevelText(BaseLevel().dump(), "good.json", 1);
  EXPECT_TRUE(result.profile);
  EXPECT_TRUE(result.warnings.empty()) << JoinProblems(result.warnings);
}

// Three separate faults, a size of 0, a text for a number and an unknown key, must give three
// problems. Reading goes on after the first fault, and the bad width must not cause follow-up
// complaints about the layers.
TEST(LevelFileTest, EveryProblemOfAFileIsReported) {
  json j = BaseLevel();
  j["width"] = 0;
  j["chipCount"] = "six";
  j["extra"] = true;
  const auto result = ParseLevelText(j.dump(), "many.json", 2);
  EXPECT_EQ(result.problems.size(), 3u) << JoinProblems(result.problems);
}

TEST(LevelFileTest, LayoutsThatOnlySlidesOrTeleportsFill) {
  using Rows = std::vector<std::string>;
  // All these layouts must load; good only says whether they do so without a warning.
  struct Layout {
    const char* name;
    std::function<void(json&)> edit;
    bool good;
  };
  const Layout layouts[] = {
      // The cell under a hole fills by a diagonal slide from either side.
      {"slide under a hole",
       [](json& j) {
         j["slots"] = Rows{".....", "..#..", ".....", "....."};
       },
       true},
      // Walls on both corner paths stop the slide from the left; the right one is still open.
      {"one corner path walled",
       [](json& j) {
         // The '|' stands between columns 1 and 2 of row 2, the row below the hole, so a slide
         // from column 1 is blocked there.
         j["slots"] = Rows{".....", "..#..", ".....", "....."};
         j["walls"] = Rows{".....", ".....", ".|...", "....."};
       },
       true},
      {"both corner paths walled",
       [](json& j) {
         // The second '|' closes the other side of the same cell. With the hole above it, no way
         // in is left.
         j["slots"] = Rows{".....", "..#..", ".....", "....."};
         j["walls"] = Rows{".....", ".....", ".||..", "....."};
       },
       false},
      // A wall across the top row ends every fall, so nothing slides either.
      {"generators below a full wall",
       [](json& j) {
         // The wall lies under row 0. The second row of generators supplies everything below it,
         // so no slot goes without chips.
         j["walls"] = Rows{"_____", ".....", ".....", "....."};
         j["generators"] = Rows{"GGGGG", "GGGGG", ".....", "....."};
       },
       true},
      {"teleport feeds a walled-off row",
       [](json& j) {
         // The wall cuts row 3 off from row 2, and five teleports, one in each column, carry chips
         // across it.
         j["walls"] = Rows{".....", ".....", "_____", "....."};
         j["teleports"] = json::array();
         for (int x = 0; x < 5; ++x) j["teleports"].push_back({{"from", {x, 2}}, {"to", {x, 3}}});
       },
       true},
      {"upward gravity fed from below",
       [](json& j) {
         j["gravity"] = Rows{"^^^^^", "^^^^^", "^^^^^", "^^^^^"};
         j["generators"] = Rows{".....", ".....", ".....", "GGGGG"};
       },
       true},
      {"upward gravity fed from above",
       [](json& j) {
         // The generators stay at their default in the top row. With the pull going up, their
         // chips can't get to the rows below, unlike in the case before.
         j["gravity"] = Rows{"^^^^^", "^^^^^", "^^^^^", "^^^^^"};
       },
       false},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    json j = BaseLevel();
    layout.edit(j);
    const auto result = ParseLevelText(j.dump(), "layout.json", 1);
    EXPECT_TRUE(result.problems.empty()) << JoinProblems(result.problems);
    // Compares two booleans, so a good layout with a warning fails just as a bad one without.
    EXPECT_EQ(result.warnings.empty(), layout.good) << JoinProblems(result.warnings);
  }
}

// ----- files and folders

class LevelFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, so tests of this fixture don't write into each
    // other's files.
    dir_ =
        fs::temp_directory_path() / ("m3_levels_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier, interrupted run may have left behind; a stray file would change the
    // counts that the tests expect.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // GoogleTest runs this even after a failed ASSERT, so the folder goes away in that case too.
  void TearDown() override { fs::remove_all(dir_); }
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // loader looks for it.
  void Put(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// A level's number comes from its file name and its index is that number minus one. Bad and
// missing files keep an empty entry, so 004.json stays level 4 instead of moving up.
TEST_F(LevelFolderTest, PackKeepsNumbersAcrossBadAndMissingFiles) {
  Put("001.json", BaseLevel().dump());
  Put("002.json", "{\"width\": 40}");
  Put("004.json", BaseLevel().dump());
  // Files without the .json ending are passed over silently, while a .json file without a number
  // for a name is reported.
  Put("README.md", "not a level");
  Put("draft.json", "{}");
  const LevelPack pack = LoadLevelPack(dir_.string());
  ASSERT_EQ(pack.levels.size(), 4u);
  ASSERT_TRUE(pack.levels[0]);
  EXPECT_EQ(pack.levels[0]->level, 1);
  EXPECT_FALSE(pack.levels[1]);
  EXPECT_FALSE(pack.levels[2]);
  ASSERT_TRUE(pack.levels[3]);
  EXPECT_EQ(pack.levels[3]->level, 4);
  // One problem each for draft.json, the width of 40 in 002.json and the gap at 003.
  ASSERT_EQ(pack.problems.size(), 3u) << JoinProblems(pack.problems);
  const std::string all = JoinProblems(pack.problems);
  EXPECT_NE(all.find(Path("draft.json") + ": not a level file name"), std::string::npos) << all;
  EXPECT_NE(all.find(Path("002.json") + ": level 2: field \"width\""), std::string::npos) << all;
  EXPECT_NE(all.find(": level 3: missing; the levels need a file 003.json"), std::string::npos) << all;
}

TEST_F(LevelFolderTest, CheckLevelsPrintsOneLinePerProblem) {
  Put("001.json", BaseLevel().dump());
  std::ostringstream good;
  EXPECT_EQ(CheckLevels(Path("001.json"), good), 0);
  EXPECT_EQ(good.str(), "");
  // The stream is shared with the check of the lone file, so it must stay empty over both calls.
  EXPECT_EQ(CheckLevels(dir_.string(), good), 0);
  EXPECT_EQ(good.str(), "");

  Put("002.json", "{\"width\": 5, \"chips\": 3}");
  std::ostringstream bad;
  EXPECT_EQ(CheckLevels(dir_.string(), bad), 1);
  // The file gives no height, so the default of 9 shows up in the number of rows expected. The
  // comparison is of the whole output, final newline included.
  EXPECT_EQ(bad.str(),
            Path("002.json") +
                ": level 2: layer \"chips\": must be an array of 9 texts, one per row, top row first; got 3\n");

  std::ostringstream single;
  EXPECT_EQ(CheckLevels(Path("002.json"), single), 1);
  EXPECT_EQ(single.str(), bad.str());  // a lone file takes its number from its name

  std::ostringstream none;
  // A path that doesn't exist counts as a failure with its own message, not as a folder without
  // levels.
  EXPECT_EQ(CheckLevels(Path("nothing-here"), none), 1);
  EXPECT_EQ(none.str(), Path("nothing-here") + ": no such file or folder\n");
}

// No files means no entries, but the pack must say so instead of passing as a valid pack of no
// levels.
TEST_F(LevelFolderTest, EmptyFolderIsAProblem) {
  const LevelPack pack = LoadLevelPack(dir_.string());
  EXPECT_TRUE(pack.levels.empty());
  ASSERT_EQ(pack.problems.size(), 1u);
  EXPECT_NE(pack.problems[0].find("no level files"), std::string::npos);
}

TEST_F(LevelFolderTest, LoneFileNumbers) {
  Put("012.json", BaseLevel().dump());
  Put("custom.json", BaseLevel().dump());
  // A numeric name gives the number, here 12 in spite of the leading zero. Another name falls back
  // to 1, unless the caller passes a number, as the 5 below shows.
  EXPECT_EQ(LoadLevelFile(Path("012.json")).profile->level, 12);
  EXPECT_EQ(LoadLevelFile(Path("custom.json")).profile->level, 1);
  EXPECT_EQ(LoadLevelFile(Path("custom.json"), 5).profile->level, 5);
  const auto missing = LoadLevelFile(Path("404.json"));
  ASSERT_EQ(missing.problems.size(), 1u);
  // The number is taken from the name even when the file can't be read, so the message still says
  // which level is meant.
  EXPECT_EQ(missing.problems[0], Path("404.json") + ": level 404: the file cannot be read");
}

// ----- the shipped levels

TEST(ShippedLevelsTest, AllPassTheCheck) {
  std::ostringstream out;
  // Strict mode is on, so a warning in a shipped level fails this test just like a problem.
  EXPECT_EQ(CheckLevels(levelsDir, out, true), 0);
  EXPECT_EQ(out.str(), "");
}

TEST(ShippedLevelsTest, ReadmeExampleIsAGoodLevel) {
  // If the file can't be opened, doc stays empty and the search for the opening fence fails the
  // test.
  std::ifstream in(levelsDir + "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  const auto start = doc.find("```json\n");
  ASSERT_NE(start, std::string::npos);
  // The opening fence with its newline is 8 characters long. Searching from behind it keeps the
  // opening fence from being found as the closing one.
  const auto end = doc.find("```", start + 8);
  ASSERT_NE(end, std::string::npos);
  const auto result = ParseLevelText(doc.substr(start + 8, end - start - 8), "README.md", 1);
  EXPECT_TRUE(result.profile) << JoinProblems(result.problems);
}

// Walks over all shipped cells and notes which features occur, then demands that each turns up
// somewhere in the pack. Removing or changing a level can fail this test even if the remaining
// levels are fine.
TEST(ShippedLevelsTest, PackTeachesEveryFeature) {
  const LevelPack pack = LoadLevelPack(levelsDir);
  ASSERT_GE(pack.levels.size(), 12u);
  std::set<FieldTarget> goals;
  std::set<Limitation> limits;
  std::set<int> gravities;
  bool holes = false, walls = false, teleports = false, exits = false, stones = false, bombs = false;
  bool weed = false, branches = false, blocks = false, jelly = false, lowGenerator = false;
  for (size_t i = 0; i < pack.levels.size(); ++i) {
    // A missing or refused level leaves an empty entry, which must not be dereferenced below.
    ASSERT_TRUE(pack.levels[i]) << "level " << i + 1;
    const LevelProfile& p = *pack.levels[i];
    EXPECT_EQ(p.level, static_cast<int>(i) + 1);
    goals.insert(p.target);
    limits.insert(p.limitation);
    // The first star should come from playing for the goal: about 9 points a move, or 3 a second.
    const int budget = p.limitation == Limitation::Moves ? 8 * p.moveCount : 3 * p.duration;
    // With the factors used here, a 20-move level may ask for at most 160 points and a 60-second
    // level for 180.
    EXPECT_LE(p.firstStarScore, budget) << "level " << i + 1;
    // Applies to the first three levels only, which may use at most five colours.
    EXPECT_TRUE(i >= 3 || p.chipCount <= 5) << "early levels stay gentle";
    for (int r = 0; r < p.height; ++r) {
      for (int x = 0; x < p.width; ++x) {
        // What is set on a hole has no effect in play, so it must not count as showing a feature.
        if (!p.GetSlot(x, r)) {
          holes = true;
          continue;
        }
        gravities.insert(p.GetGravity(x, r));
        walls = walls || p.GetWallV(x, r) || p.GetWallH(x, r);
        teleports = teleports || p.GetTeleport(x, r) > 0;
        // Exits count only on levels whose goal uses them; the jelly test below does the same.
        exits = exits || (p.target == FieldTarget::SugarDrop && p.GetSugarDrop(x, r));
        // 9 is a stone placed at the start. A buttonPortion above 0 lets generators make stones,
        // so either one will do.
        stones = stones || p.GetChip(x, r) == 9 || p.buttonPortion > 0;
        bombs = bombs || p.GetPowerup(x, r) > 0;
        weed = weed || p.GetBlock(x, r) == 4;
        branches = branches || p.GetBlock(x, r) == 5;
        blocks = blocks || (p.GetBlock(x, r) >= 1 && p.GetBlock(x, r) <= 3);
        jelly = jelly || (p.target == FieldTarget::Jelly && p.GetJelly(x, r) > 0);
        // Only generators below the top row count, since row 0 has them by default.
        lowGenerator = lowGenerator || (r > 0 && p.GetGenerator(x, r));
      }
    }
  }
  // The five goals are None, Jelly, Block, Color and SugarDrop, and the two limits below are Moves
  // and Time, so both sets must be complete.
  EXPECT_EQ(goals.size(), 5u);
  EXPECT_EQ(limits.size(), 2u);
  EXPECT_EQ(gravities, (std::set<int>{0, 1, 2, 3}));
  EXPECT_TRUE(holes);
  EXPECT_TRUE(walls);
  EXPECT_TRUE(teleports);
  EXPECT_TRUE(exits);
  EXPECT_TRUE(stones);
  EXPECT_TRUE(bombs);
  EXPECT_TRUE(weed);
  EXPECT_TRUE(branches);
  EXPECT_TRUE(blocks);
  EXPECT_TRUE(jelly);
  EXPECT_TRUE(lowGenerator);
}

TEST(PowerUpIdsTest, IdsAreUniqueAndFound) {
  std::set<int> ids;
  std::set<std::string> names;
  for (const PowerUpKind& kind : PowerUpIds::all) {
    // insert reports false in second when the value is already there, so a repeated id or name
    // fails at the entry that repeats it.
    EXPECT_TRUE(ids.insert(kind.levelEditorID).second);
    EXPECT_TRUE(names.insert(kind.name).second);
    // Compares addresses: Find must return the table's own entry, not a copy. This only works
    // because the loop variable is a reference.
    EXPECT_EQ(PowerUpIds::Find(kind.levelEditorID), &kind);
  }
  // 0 stands for a cell without a bomb and 7 lies past the last id, so both must give null.
  EXPECT_EQ(PowerUpIds::Find(0), nullptr);
  EXPECT_EQ(PowerUpIds::Find(7), nullptr);
  EXPECT_STREQ(PowerUpIds::Find(1)->name, "SimpleBomb");
  EXPECT_STREQ(PowerUpIds::Find(2)->name, "CrossBomb");
}

}  // namespace

// Reads, checks and writes level files; every rule a level must follow is checked here, once.
#include "board/level_file.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "board/power_up_ids.hpp"
#include "board/side.hpp"

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Turns JSON level text into a profile and a profile back into text, gathering complaints as lines
// of text instead of stopping at the first. A reader checks size and encoding, parses, takes the
// plain values, then the drawn layers and teleports, and only then compares layers with each other
// and follows how chips would move. Later stages are skipped when earlier ones left nothing sound
// to judge. Layer rows count from the top but the motion model counts y from the bottom, so cells
// are flipped between them. The functions at the end apply this to one text, a file or a numbered
// folder.
constexpr size_t maxFileBytes = 1u << 20;
constexpr int maxLevelNumber = 999;

// The position in each table is the enum's value: ReadEnum casts the index to the enum, and
// messages index the table with the target. Reordering a table without its enum would silently
// change what levels mean.
constexpr const char* targetNames[] = {"None", "Jelly", "Block", "Color", "SugarDrop"};
constexpr const char* limitationNames[] = {"Moves", "Time"};

// ---------------------------------------------------------------------------------------------
// Layers drawn as rows of characters.

enum LayerId { Slots, Gravity, Generators, SugarDrops, Chips, Jelly, Blocks, Powerups, Walls, layerCount };

// The two sets are used at different times: ReadLayer refuses a character outside `codes` while
// reading, and CheckMissingCells compares with `empty` later, when the slots are known.
struct LayerDef {
  const char* key;
  std::string codes;  // every character the layer accepts
  std::string empty;  // the codes allowed on a cell without a slot
};

// Gives each power-up one digit, so an ID of 3 is drawn as '3'. The list is built from the table
// of kinds, so a new kind is accepted here without another edit.
std::string PowerupCodes() {
  std::string codes = ".";
  for (const PowerUpKind& kind : PowerUpIds::all) codes += static_cast<char>('0' + kind.levelEditorID);
  return codes;
}

const std::array<LayerDef, layerCount>& LayerDefs() {
  // The entries must stand in the order of LayerId, because LayerDefs()[id] picks them by
  // position. The "slots" entry has no codes for holes, since that layer is the one that makes
  // them.
  static const std::array<LayerDef, layerCount> defs{{
      {"slots", ".#", ""},
      {"gravity", ".v<^>", ".v<^>"},  // arrows over holes do nothing, and uniform rows are easier to draw
      {"generators", ".G", "."},
      {"sugarDrops", ".E", "."},
      {"chips", ".-123456S", ".-"},
      {"jelly", ".12", "."},
      {"blocks", ".123WB", "."},
      {"powerups", PowerupCodes(), "."},
      {"walls", ".|_J", "."},
  }};
  return defs;
}

// A layer gives each cell one character, and '0' + 10 would already be ':'. An ID of 0 is shut out
// too, because 0 is what the profile stores for a cell without a power-up.
static_assert(
    [] {
      for (const PowerUpKind& kind : PowerUpIds::all) {
        if (kind.levelEditorID < 1 || kind.levelEditorID > 9) return false;
      }
      return true;
    }(),
    "power-up layer codes are single digits");

// Absent comes first so that the value-initialised state array starts with it. A Broken layer was
// in the file but misshapen, and Code() answers '.' for both.
enum class LayerState { Absent, Broken, Read };

// The characters of a row, each as its UTF-8 bytes, so that a stray accented letter counts as one cell.
std::vector<std::string> SplitCharacters(const std::string& row) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < row.size()) {
    // The first byte alone tells the length of the sequence: 0xC3 begins a two-byte letter, so "é"
    // counts as one cell and not two. Without this a row with such a letter would be reported as
    // too long instead of naming the bad cell.
    const auto lead = static_cast<unsigned char>(row[i]);
    size_t n = 1;
    if (lead >= 0xF0)
      n = 4;
    else if (lead >= 0xE0)
      n = 3;
    else if (lead >= 0xC0)
      n = 2;
    // Keeps a sequence cut short by the end of the row inside it. At least one byte is left here,
    // so the loop still moves on.
    n = std::min(n, row.size() - i);
    out.push_back(row.substr(i, n));
    i += n;
  }
  return out;
}

std::string ShowCharacter(const std::string& ch) {
  if (ch.size() == 1) {
    const auto c = static_cast<unsigned char>(ch[0]);
    // Control characters are named by code point, so a tab appears as U+0009 and does not disturb
    // the message.
    if (c < 0x20 || c == 0x7F) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "U+%04X", c);
      return buf;
    }
  }
  return "'" + ch + "'";
}

// A short, printable account of a value that was not what a field wants.
std::string Describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case json::value_t::string: {
      // dump() puts the quotes on and escapes line breaks, so the account stays on one line. The
      // replace handler keeps bytes that are not valid UTF-8 from throwing.
      std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
      // The length is counted in bytes with the quotes. A text of 30 plain letters dumps to 32
      // bytes, so the message shows the opening quote, 19 letters, then the dots and a closing
      // quote.
      if (s.size() > 24) s = s.substr(0, 20) + "...\"";
      return "the text " + s;
    }
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::discarded:
      return "nothing";
    default:
      return v.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

// Keeps control characters of parser messages (they may quote the raw file) off the terminal.
std::string Printable(std::string s) {
  for (char& c : s) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative, pass
    // for control characters and turn accented letters into question marks.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return s;
}

// The parser reads a NUL as the end of the text and would quietly drop the rest, so the encoding is
// checked first: strict UTF-8 (no overlong forms, surrogates or code points past U+10FFFF) and no NUL.
std::optional<std::string> FirstNonUtf8(const std::string& text) {
  // Offsets count from 0 and point at the first byte of a bad sequence, even when a later byte is
  // the wrong one.
  auto at = [](size_t offset, const std::string& what) {
    return "byte offset " + std::to_string(offset) + ": " + what + "; a level file is UTF-8 JSON text";
  };
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return at(i, "a NUL byte");
    size_t n = 0;
    // The range allowed for the byte after the lead. Some lead bytes narrow it below; the bytes
    // after that one use the full 0x80 to 0xBF.
    unsigned lo = 0x80;
    unsigned hi = 0xBF;
    if (lead < 0x80) {
      ++i;
      // ASCII needs no further bytes, so it skips the sequence check altogether.
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      n = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      n = 2;
      // After 0xE0 a second byte under 0xA0 would be an overlong form, and after 0xED one above
      // 0x9F would encode a surrogate.
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      n = 3;
      // The same for four bytes: after 0xF0 a second byte under 0x90 is overlong, and after 0xF4
      // one above 0x8F lies past U+10FFFF.
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02X", lead);
      // Lands here for a stray continuation byte (0x80 to 0xBF), for 0xC0 and 0xC1, which could
      // only begin overlong forms, and for 0xF5 and up.
      return at(i, std::string("byte ") + buf + " is not UTF-8");
    }
    for (size_t k = 1; k <= n; ++k) {
      // Past the end of the text the byte reads as 0, which is under both lower limits, so a
      // truncated sequence fails the test below without an access out of range.
      const auto c = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return at(i, "a broken UTF-8 sequence");
    }
    i += n + 1;
  }
  return std::nullopt;
}

std::string Unprefixed(std::string what) {
  // The JSON library opens its messages with a bracketed error name. Cutting after the first "] "
  // leaves the readable part, and a message without that mark passes through whole.
  const auto cut = what.find("] ");
  return cut == std::string::npos ? what : what.substr(cut + 2);
}

// "line L, column C: " of the first number outside strings spelled as the parser's message quotes it,
// or nothing when it cannot be found.
std::string PlaceOfNumber(const std::string& text, const std::string& message) {
  const auto open = message.find('\'');
  const auto close = message.rfind('\'');
  // Refuses a message with no quotes, with a single one (both searches then find the same place)
  // and with nothing between them. An empty number would match at the first position tried.
  if (open == std::string::npos || close <= open + 1) return "";
  const std::string number = message.substr(open + 1, close - open - 1);
  auto isNumberChar = [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  };
  // Digits inside a text must not count as the number, so the scan tracks whether it is inside
  // quotes.
  bool inString = false;
  int line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string early.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '\n') {
      ++line;
      lineStart = i + 1;
    } else if (text.compare(i, number.size(), number) == 0 && (i == 0 || !isNumberChar(text[i - 1])) &&
               (i + number.size() == text.size() || !isNumberChar(text[i + number.size()]))) {
      // Lines and columns count from 1, the column in bytes since the last line break.
      return "line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1) + ": ";
    }
  }
  return "";
}

// The value of an integer that fits in 64 signed bits; huge unsigned values would otherwise wrap around.
std::optional<long long> AsInteger(const json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(INT64_MAX)) return std::nullopt;
    return static_cast<long long>(u);
  }
  if (v.is_number_integer()) return v.get<long long>();
  // A number written with a fraction or an exponent is a float to the parser, so even 3.0 is
  // refused as an integer.
  return std::nullopt;
}

std::string RowCol(int row, int column) { return "row " + std::to_string(row) + " column " + std::to_string(column); }

std::string Cell(int column, int row) { return "column " + std::to_string(column) + " row " + std::to_string(row); }

// ---------------------------------------------------------------------------------------------
// The slot links of a built field, worked out from the profile alone, in field coordinates (y up).

class FieldModel {
 public:
  // Holds a reference, so the profile must outlive the model. The width and height are copied here
  // and would not follow a later change of size.
  explicit FieldModel(const LevelProfile& p) : p_(p), w_(p.width), h_(p.height) {}

  // Coordinates off the field simply count as no slot, so callers can probe neighbours without
  // bounds checks. The bounds come first because the profile must not be asked about a cell
  // outside the field.
  bool Slot(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_ && p_.GetSlot(x, Row(y)); }
  // Flips between y, counted from the bottom, and the layer row, counted from the top. In a field
  // 9 high, y 0 is row 8 and y 8 is row 0; the same formula leads back.
  int Row(int y) const { return h_ - 1 - y; }

  // The wall mask a slot ends up with once the level's walls are applied.
  bool Wall(int x, int y, Side s) const {
    if (!Slot(x, y)) return false;
    switch (s) {
      case Side::Right:
        return x <= w_ - 2 && p_.GetWallV(x, Row(y));
      case Side::Left:
        // A vertical wall is stored with the cell on its left, so a slot's left wall is found in
        // the cell at x - 1.
        return x >= 1 && Slot(x - 1, y) && p_.GetWallV(x - 1, Row(y));
      case Side::Top:
        // A horizontal wall is stored with the cell above it. With a height of 9 and y 3 the slot
        // is in row 5: its top wall is stored in row 4, which is 9 - 2 - 3, and its bottom wall in
        // its own row 5.
        return y <= h_ - 2 && p_.GetWallH(x, h_ - 2 - y);
      case Side::Bottom:
        return y >= 1 && Slot(x, y - 1) && p_.GetWallH(x, Row(y));
      default:
        return false;
    }
  }

  // Whether slot (x, y) links to its neighbour in direction d after the walls have cut links.
  bool Link(int x, int y, Side d) const {
    const int nx = x + Utils::SideOffsetX(d);
    const int ny = y + Utils::SideOffsetY(d);
    // Both ends must be slots. The model never builds a link into a hole or off the field, which
    // is why Moves can hand on its results without checking them again.
    if (d == Side::Null || !Slot(x, y) || !Slot(nx, ny)) return false;
    const Side m = Utils::MirrorSide(d);
    const Side h = Utils::SideHorizontal(d);
    const Side v = Utils::SideVertical(d);
    // For a straight direction one of the two parts is Null, and a wall on the facing side of
    // either slot cuts the link.
    if (h == Side::Null || v == Side::Null) return !Wall(x, y, d) && !Wall(nx, ny, m);
    // A diagonal link is cut only where two walls form a corner: both sides of this slot that face
    // the diagonal, or both facing sides of the other slot. One wall alone leaves the diagonal
    // open, and Moves then decides whether a chip can get around it.
    const bool cutHere = Wall(x, y, h) && Wall(x, y, v);
    const bool cutThere = Wall(nx, ny, Utils::SideHorizontal(m)) && Wall(nx, ny, Utils::SideVertical(m));
    return !cutHere && !cutThere;
  }

  Side GravityOf(int x, int y) const {
    const Side s = LevelProfile::GravitySide(p_.GetGravity(x, Row(y)));
    return s == Side::Null ? Side::Bottom : s;  // the slot's own direction is down
  }

  // The slot a teleport value sends chips to, if that slot exists.
  std::optional<std::pair<int, int>> TeleportTarget(int x, int y) const {
    // The value is 1 + column + maxSize * row, with 0 for no teleport. With a maxSize of 12, 27
    // gives a = 26 / 12 = 2 and tx = 27 - 24 - 1 = 2, so column 2 of row 2. The step is maxSize
    // and not the width, so values do not shift when a level gets wider.
    const int id = p_.GetTeleport(x, Row(y));
    if (id <= 0) return std::nullopt;
    const int a = (id - 1) / LevelProfile::maxSize;
    const int tx = id - LevelProfile::maxSize * a - 1;
    const int ty = h_ - 1 - a;
    // Also catches a target row below the field, for which ty comes out negative.
    if (!Slot(tx, ty)) return std::nullopt;
    return std::make_pair(tx, ty);
  }

  // Every slot a chip resting in (x, y) may be sent to, once every obstacle is gone: its gravity
  // neighbour, the two diagonal slides around it and its teleport's target. A slide is listed even where
  // today's shadows would forbid it, since shadows change as blocks and weed come and go.
  std::vector<std::pair<int, int>> Moves(int x, int y) const {
    std::vector<std::pair<int, int>> out;
    if (const auto t = TeleportTarget(x, y)) out.push_back(*t);
    const Side g = GravityOf(x, y);
    if (!Link(x, y, g)) return out;  // nothing below: the chip rests here and never slides
    const int bx = x + Utils::SideOffsetX(g);
    const int by = y + Utils::SideOffsetY(g);
    out.emplace_back(bx, by);
    // Tries both sides of the direction of gravity. One turn gives the diagonal the chip slides
    // along, and two turns give the sideways direction on that side.
    for (const int turn : {1, -1}) {
      const Side a = Utils::RotateSide(g, turn);
      const Side b = Utils::RotateSide(g, 2 * turn);
      if (!Link(x, y, a)) continue;
      const int sx = x + Utils::SideOffsetX(b);
      const int sy = y + Utils::SideOffsetY(b);
      // A slide needs a way around the corner besides the diagonal link itself: down and then
      // sideways, or sideways and then down. Both ways end in the cell that the diagonal reaches.
      const bool aroundBelow = Link(bx, by, b);
      const bool aroundSide = Link(x, y, b) && Link(sx, sy, g);
      if (aroundBelow || aroundSide) out.emplace_back(x + Utils::SideOffsetX(a), y + Utils::SideOffsetY(a));
    }
    return out;
  }

  // Slots that some chip can eventually enter: generators, then wherever moves lead from slots reached.
  std::vector<char> Reachable() const {
    // One flag for each cell, indexed x + width * y with y counted from the bottom.
    // CheckEverySlotFills uses the same formula to read it.
    std::vector<char> seen(static_cast<size_t>(w_ * h_), 0);
    std::vector<std::pair<int, int>> todo;
    auto add = [&](int x, int y) {
      auto& s = seen[static_cast<size_t>(x + w_ * y)];
      if (!s) {
        // Marked when it is queued and not when it is taken out, so a slot enters the list at most
        // once and the search ends even when moves form a loop.
        s = 1;
        todo.emplace_back(x, y);
      }
    };
    for (int x = 0; x < w_; ++x) {
      for (int y = 0; y < h_; ++y) {
        // Only generators start the search. Chips that stand on the field at the start do not,
        // since the question is which slots can be filled again later.
        if (Slot(x, y) && p_.GetGenerator(x, Row(y))) add(x, y);
      }
    }
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      for (const auto& [tx, ty] : Moves(x, y)) add(tx, ty);
    }
    return seen;
  }

  // Loops of moves: a chip on one of them can travel round for ever while a gap runs along with it.
  // One loop per tangle of slots that lead into each other, each as the cells in the order a chip
  // visits them.
  std::vector<std::vector<std::pair<int, int>>> Loops() const {
    // Cells become node numbers x + width * y. Holes keep a number too, but get no moves in either
    // direction.
    const int n = w_ * h_;
    std::vector<std::vector<int>> next(static_cast<size_t>(n));
    std::vector<std::vector<int>> prev(static_cast<size_t>(n));
    for (int x = 0; x < w_; ++x) {
      for (int y = 0; y < h_; ++y) {
        if (!Slot(x, y)) continue;
        for (const auto& [tx, ty] : Moves(x, y)) {
          next[static_cast<size_t>(x + w_ * y)].push_back(tx + w_ * ty);
          // The reversed moves are kept beside the forward ones because the second pass below
          // walks them backwards.
          prev[static_cast<size_t>(tx + w_ * ty)].push_back(x + w_ * y);
        }
      }
    }
    // Kosaraju: finishing order on the moves, then components on the reversed moves.
    std::vector<int> order;
    std::vector<char> done(static_cast<size_t>(n), 0);
    for (int s = 0; s < n; ++s) {
      if (done[static_cast<size_t>(s)]) continue;
      // Depth-first search with its own stack: each entry is a cell and the index of the next move
      // to try from it.
      std::vector<std::pair<int, size_t>> stack{{s, 0}};
      done[static_cast<size_t>(s)] = 1;
      while (!stack.empty()) {
        // These are references into the stack. Adding an entry may move the stack's storage, so v
        // and k are not touched again in that turn of the loop.
        auto& [v, k] = stack.back();
        if (k < next[static_cast<size_t>(v)].size()) {
          const int u = next[static_cast<size_t>(v)][k++];
          if (!done[static_cast<size_t>(u)]) {
            done[static_cast<size_t>(u)] = 1;
            stack.emplace_back(u, 0);
          }
        } else {
          // Recorded before the pop, because v refers to the entry that the pop removes.
          order.push_back(v);
          stack.pop_back();
        }
      }
    }
    std::vector<int> component(static_cast<size_t>(n), -1);
    int components = 0;
    // Taken from the last cell finished to the first. In that order each walk over the reversed
    // moves stays inside one group of cells that can all reach each other.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      if (component[static_cast<size_t>(*it)] >= 0) continue;
      std::vector<int> todo{*it};
      component[static_cast<size_t>(*it)] = components;
      while (!todo.empty()) {
        const int v = todo.back();
        todo.pop_back();
        for (const int u : prev[static_cast<size_t>(v)]) {
          if (component[static_cast<size_t>(u)] < 0) {
            component[static_cast<size_t>(u)] = components;
            todo.push_back(u);
          }
        }
      }
      ++components;
    }
    // In each component of more than one slot, the shortest way round from its first cell, top row first.
    std::vector<std::vector<std::pair<int, int>>> loops;
    std::vector<char> reported(static_cast<size_t>(components), 0);
    for (int r = 0; r < h_; ++r) {
      for (int x = 0; x < w_; ++x) {
        // r counts rows from the top, so the loop reported for a tangle starts at its highest cell
        // and, within that row, at the leftmost one.
        const int start = x + w_ * (h_ - 1 - r);
        const int c = component[static_cast<size_t>(start)];
        if (!Slot(x, h_ - 1 - r) || reported[static_cast<size_t>(c)]) continue;
        // The cell each one was reached from, with -1 for not reached yet. The breadth-first
        // search that fills it is what makes the way round the shortest.
        std::vector<int> from(static_cast<size_t>(n), -1);
        std::vector<int> queue{start};
        bool closed = false;
        for (size_t q = 0; q < queue.size() && !closed; ++q) {
          for (const int u : next[static_cast<size_t>(queue[q])]) {
            // Stays inside the component, since leaving it could never lead back. The start is
            // deliberately not marked as reached, so that a move back to it passes this test and
            // closes the loop.
            if (component[static_cast<size_t>(u)] != c || from[static_cast<size_t>(u)] >= 0) continue;
            from[static_cast<size_t>(u)] = queue[q];
            if (u == start) {
              closed = true;
              break;
            }
            queue.push_back(u);
          }
        }
        // A lone slot that no chip can return to ends here. In a component of several slots each
        // cell leads back to itself, so the search closes.
        if (!closed) continue;
        reported[static_cast<size_t>(c)] = 1;
        std::vector<std::pair<int, int>> loop;
        int v = start;
        // Follows the chain backwards from the start. For moves A to B to C to A it gathers A, C,
        // B.
        do {
          loop.emplace_back(v % w_, v / w_);
          v = from[static_cast<size_t>(v)];
        } while (v != start);
        // Turns everything after the first cell round, so A, C, B becomes A, B, C, the order in
        // which a chip passes them.
        std::reverse(loop.begin() + 1, loop.end());
        loops.push_back(std::move(loop));
      }
    }
    return loops;
  }

 private:
  const LevelProfile& p_;
  int w_;
  int h_;
};

// ---------------------------------------------------------------------------------------------

class LevelReader {
 public:
  LevelReader(std::string file, int level) : file_(std::move(file)), level_(level) {}

  // Good for one text only, because the messages and the profile are moved out at the end. The
  // tests run from cheap to costly: size, then encoding, then parsing, and a failure stops the
  // ones after it.
  LevelFileResult Read(const std::string& text) {
    LevelFileResult result;
    if (text.size() > maxFileBytes) {
      Problem("the file is larger than " + std::to_string(maxFileBytes) + " bytes");
    } else if (const auto bad = FirstNonUtf8(text)) {
      Problem(*bad);
    } else if (ParseJson(text)) {
      ReadLevel();
    }
    result.problems = std::move(problems_);
    result.warnings = std::move(warnings_);
    // A profile is handed out only when there is no problem at all, while warnings travel with it
    // or without it. Callers can therefore take a missing profile to mean that the level was
    // refused.
    if (result.problems.empty()) {
      profile_->level = level_;
      result.profile = std::move(profile_);
    }
    return result;
  }

 private:
  // ----- messages

  void Problem(const std::string& text) {
    // Collected rather than thrown, so one run can report many faults. Whether problems_ is empty
    // is also what decides if the level is accepted and if the later checks run.
    problems_.push_back(file_ + ": level " + std::to_string(level_) + ": " + text);
  }
  void Warning(const std::string& text) {
    warnings_.push_back(file_ + ": level " + std::to_string(level_) + ": warning: " + text);
  }
  void FieldWarning(const std::string& key, const std::string& text) { Warning("field \"" + key + "\": " + text); }
  void LayerWarning(const std::string& layer, const std::string& text) { Warning("layer \"" + layer + "\": " + text); }
  void FieldProblem(const std::string& key, const std::string& text) { Problem("field \"" + key + "\": " + text); }
  void LayerProblem(const std::string& layer, const std::string& text) { Problem("layer \"" + layer + "\": " + text); }
  void RowProblem(const std::string& layer, int row, const std::string& text) {
    Problem("layer \"" + layer + "\" row " + std::to_string(row) + ": " + text);
  }
  void CellProblem(const std::string& layer, int row, int column, const std::string& text) {
    Problem("layer \"" + layer + "\" " + RowCol(row, column) + ": " + text);
  }

  // ----- parsing

  bool ParseJson(const std::string& text) {
    // Duplicate keys are a classic copy-and-paste slip; the parser would silently keep the last one.
    std::vector<std::set<std::string>> open;
    // The top-level field being read, kept so that a duplicate deep inside can name the field it
    // sits in.
    std::string topKey;
    std::vector<std::string> duplicates;
    // The parser calls this for each event. `open` holds one set of keys for each object not yet
    // closed, so "from" in two teleport entries is fine and only a repeat within one object
    // counts.
    json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
      if (event == json::parse_event_t::object_start)
        open.emplace_back();
      else if (event == json::parse_event_t::object_end && !open.empty())
        open.pop_back();
      else if (event == json::parse_event_t::key && !open.empty() && parsed.is_string()) {
        const std::string& key = parsed.get_ref<const std::string&>();
        // Depth 1 is a key of the outermost object.
        if (depth == 1) topKey = key;
        if (!open.back().insert(key).second) {
          duplicates.push_back(depth == 1 ? "field \"" + key + "\": appears more than once"
                                          : "key \"" + key + "\" appears more than once inside \"" + topKey + "\"");
        }
      }
      // Returning false would make the parser drop the value.
      return true;
    };
    // The overflow error is caught first because it derives from the general one, whose handler
    // would otherwise take it and lose the position.
    try {
      root_ = json::parse(text, watch);
    } catch (const json::out_of_range& e) {
      // The parser names the number that overflows but not where it stands.
      Problem("not valid JSON: " + PlaceOfNumber(text, e.what()) + Printable(Unprefixed(e.what())));
      return false;
    } catch (const json::exception& e) {
      Problem("not valid JSON: " + Printable(Unprefixed(e.what())));
      return false;
    }
    // Duplicates already refuse the level, but reading goes on with the value that the parser
    // kept, so other faults are reported in the same run.
    for (const auto& d : duplicates) Problem(d);
    // A bare number or an array is valid JSON too, but has no fields to look up.
    if (!root_.is_object()) {
      Problem("the file must hold one JSON object, not " + Describe(root_));
      return false;
    }
    return true;
  }

  // Each value is stored in the profile as it is read, and the flags kept here say which ones can
  // be relied on. A value that was refused leaves its default behind, so checks that would compare
  // against it are skipped to avoid misleading follow-up messages.
  void ReadLevel() {
    // Holds the keys that are not drawn layers. A new field has to be added here as well as read
    // below, or files that use it are refused for an unknown key.
    static const std::set<std::string> scalarKeys = {"comment",
                                                     "levelID",
                                                     "width",
                                                     "height",
                                                     "chipCount",
                                                     "target",
                                                     "limitation",
                                                     "moveCount",
                                                     "duration",
                                                     "firstStarScore",
                                                     "secondStarScore",
                                                     "thirdStarScore",
                                                     "targetColorCount",
                                                     "targetSugarDropsCount",
                                                     "countOfEachTargetCount",
                                                     "buttonPortion",
                                                     "teleports"};
    for (const auto& item : root_.items()) {
      const std::string& key = item.key();
      if (key == "level") {
        FieldProblem(key, "the level number comes from the file's place in the pack; leave it out");
        continue;
      }
      bool known = scalarKeys.count(key) > 0;
      for (const LayerDef& def : LayerDefs()) known = known || key == def.key;
      if (!known) Problem("unknown key \"" + Printable(key) + "\"");
    }

    if (const json* c = Find("comment"); c && !c->is_string()) FieldProblem("comment", "must be a text");
    ReadInt("levelID", p.levelID, INT32_MIN, INT32_MAX, "an integer");
    // Absent keys count as read and keep the profile's defaults, so a level may leave out its
    // size. Only a malformed size stops the layers from being read.
    const bool widthRead = ReadInt("width", p.width, 1, LevelProfile::maxSize, "an integer from 1 to 12");
    const bool heightRead = ReadInt("height", p.height, 1, LevelProfile::maxSize, "an integer from 1 to 12");
    const bool sized = widthRead && heightRead;
    const bool colours = ReadInt("chipCount", p.chipCount, 1, 6, "an integer from 1 to 6");
    ReadInt("targetColorCount", p.targetColorCount, 0, INT32_MAX, "an integer of 0 or more");
    const bool sugarCount =
        ReadInt("targetSugarDropsCount", p.targetSugarDropsCount, 0, INT32_MAX, "an integer of 0 or more");
    const bool first = ReadInt("firstStarScore", p.firstStarScore, 1, INT32_MAX, "a positive integer");
    const bool second = ReadInt("secondStarScore", p.secondStarScore, 1, INT32_MAX, "a positive integer");
    const bool third = ReadInt("thirdStarScore", p.thirdStarScore, 1, INT32_MAX, "a positive integer");
    const bool stars = first && second && third;
    if (stars) CheckStarOrder();
    ReadPortion();
    const bool goal = ReadEnum("target", targetNames, p.target);
    ReadEnum("limitation", limitationNames, p.limitation);
    ReadInt("moveCount", p.moveCount, 1, INT32_MAX, "a positive integer");
    ReadInt("duration", p.duration, 1, INT32_MAX, "a positive number of seconds");
    const bool targetCounts = ReadTargetCounts();

    if (!sized) return;  // without a size no row can be measured
    bool shaped = true;
    // The call stands before the && so that it runs even after an earlier layer failed, and one
    // run reports the shape faults of all of them. The teleports below follow the same pattern.
    for (int l = 0; l < layerCount; ++l) shaped = ReadLayer(static_cast<LayerId>(l)) && shaped;
    shaped = ReadTeleports() && shaped;
    if (!shaped) return;  // misshapen layers would only make the cross checks below report noise

    CheckMissingCells();
    if (colours) CheckChips();
    CheckPowerups();
    CheckWalls();
    if (goal) CheckGoalLayers();
    // Needs both the goal and the number of colours, as it asks whether the wanted colours are in
    // play at all.
    if (goal && colours && targetCounts) CheckColorGoal();
    if (goal && sugarCount) CheckSugarGoal();
    if (colours) CheckRandomChipsCanBeDrawn();
    if (!problems_.empty()) return;  // the motion checks below assume an otherwise sound level
    CheckNoEndlessMotion();
    CheckSomeSwapExists();
    // The three checks left only warn, so they are kept for levels that are going to be accepted.
    if (!problems_.empty()) return;
    CheckEverySlotFills();
    CheckStartOffersAMove();
    CheckNotAllStones();
  }

  // Gives a null pointer for an absent key. The pointer leads into root_ and holds only as long as
  // root_ is left alone.
  const json* Find(const char* key) const {
    const auto it = root_.find(key);
    return it == root_.end() ? nullptr : &*it;
  }

  // Absent keys keep the default and count as fine.
  bool ReadInt(const char* key, int32_t& out, long long lo, long long hi, const char* expectation) {
    const json* v = Find(key);
    if (!v) return true;
    bool ok = false;
    long long value = 0;
    if (v->is_number_unsigned()) {  // the parser keeps every non-negative integer as unsigned
      // Compared as unsigned before the cast: 18446744073709551615 would turn into -1 and could
      // then pass a range that allows negative numbers. This relies on `hi` not being negative,
      // which holds for the calls here.
      const auto u = v->get<unsigned long long>();
      ok = u <= static_cast<unsigned long long>(hi) && static_cast<long long>(u) >= lo;
      value = ok ? static_cast<long long>(u) : 0;
    } else if (v->is_number_integer()) {
      value = v->get<long long>();
      ok = value >= lo && value <= hi;
    }
    // `out` is not touched on failure, so the profile keeps its default. Floats and texts end here
    // too, as neither branch above accepts them.
    if (!ok) {
      FieldProblem(key, std::string("must be ") + expectation + ", got " + Describe(*v));
      return false;
    }
    out = static_cast<int32_t>(value);
    return true;
  }

  void ReadPortion() {
    const json* v = Find("buttonPortion");
    if (!v) return;
    // Whole numbers count as well, so 0 and 1 need not be written as 0.0 and 1.0. Both ends of the
    // range are allowed.
    if (v->is_number()) {
      const double d = v->get<double>();
      if (d >= 0.0 && d <= 1.0) {
        p.buttonPortion = static_cast<float>(d);
        return;
      }
    }
    FieldProblem("buttonPortion", "must be a number from 0 to 1, got " + Describe(*v));
  }

  template <class E, size_t N>
  bool ReadEnum(const char* key, const char* const (&names)[N], E& out) {
    const json* v = Find(key);
    if (!v) return true;
    if (v->is_string()) {
      for (size_t i = 0; i < N; ++i) {
        if (v->get_ref<const std::string&>() == names[i]) {
          // The match is exact, case included, and its position in the table becomes the enum
          // value.
          out = static_cast<E>(i);
          return true;
        }
      }
    }
    std::string list;
    // The list in the message comes from the same table, so it cannot fall out of step with what
    // is accepted.
    for (size_t i = 0; i < N; ++i) list += std::string(i ? ", " : "") + "\"" + names[i] + "\"";
    FieldProblem(key, "must be one of " + list + ", got " + Describe(*v));
    return false;
  }

  void CheckStarOrder() {
    // The scores must rise strictly: 1000 followed by 1000 is refused. The two comparisons are
    // separate, so both may be reported.
    if (p.secondStarScore <= p.firstStarScore) {
      FieldProblem("secondStarScore", "must be above firstStarScore (" + std::to_string(p.firstStarScore) + "), got " +
                                          std::to_string(p.secondStarScore));
    }
    if (p.thirdStarScore <= p.secondStarScore) {
      FieldProblem("thirdStarScore", "must be above secondStarScore (" + std::to_string(p.secondStarScore) + "), got " +
                                         std::to_string(p.thirdStarScore));
    }
  }

  bool ReadTargetCounts() {
    const json* v = Find("countOfEachTargetCount");
    if (!v) return true;
    const char* expectation = "must be an array of up to 6 integers of 0 or more, one per colour";
    // An empty array is refused although an absent key is fine. An array shorter than 6 sets only
    // its own entries, and the other colours keep their defaults.
    if (!v->is_array() || v->empty() || v->size() > 6) {
      FieldProblem("countOfEachTargetCount", std::string(expectation) + ", got " + Describe(*v) +
                                                 (v->is_array() ? " of " + std::to_string(v->size()) : ""));
      return false;
    }
    bool ok = true;
    for (size_t i = 0; i < v->size(); ++i) {
      const json& e = (*v)[i];
      // A bad entry does not end the loop. For [5, "x", 3] entries 0 and 2 are stored, entry 1 is
      // reported, and the false result keeps CheckColorGoal from judging a half-read list.
      const auto n = AsInteger(e);
      if (!n || *n < 0 || *n > INT32_MAX) {
        FieldProblem("countOfEachTargetCount",
                     "entry " + std::to_string(i) + " must be an integer of 0 or more, got " + Describe(e));
        ok = false;
        continue;
      }
      p.SetTargetCount(static_cast<int>(i), static_cast<int>(*n));
    }
    return ok;
  }

  // Reads a drawn layer into codes_. False when its shape is wrong; unknown codes are reported but leave
  // the layer readable, with 0 in their cells.
  bool ReadLayer(LayerId id) {
    const LayerDef& def = LayerDefs()[id];
    const json* v = Find(def.key);
    // Leaves the state at Absent and the profile at its defaults, so a layer that would say
    // nothing can be left out of the file.
    if (!v) return true;
    const std::string height = std::to_string(p.height);
    if (!v->is_array()) {
      LayerProblem(def.key,
                   "must be an array of " + height + " texts, one per row, top row first; got " + Describe(*v));
      state_[id] = LayerState::Broken;
      return false;
    }
    // The count must match the height exactly. Rows are not padded or cut, because a missing one
    // would shift the drawing without notice.
    if (static_cast<long long>(v->size()) != p.height) {
      LayerProblem(def.key, "has " + std::to_string(v->size()) + " rows, expected " + height + " (the height)");
      state_[id] = LayerState::Broken;
      return false;
    }
    bool shaped = true;
    // Goes on after a bad row, so the faults of all rows show up in one run. The layer is given up
    // only afterwards.
    for (int r = 0; r < p.height; ++r) {
      const json& row = (*v)[static_cast<size_t>(r)];
      if (!row.is_string()) {
        RowProblem(def.key, r, "must be a text, got " + Describe(row));
        shaped = false;
        continue;
      }
      const auto cells = SplitCharacters(row.get_ref<const std::string&>());
      if (static_cast<long long>(cells.size()) != p.width) {
        RowProblem(
            def.key, r,
            "has " + std::to_string(cells.size()) + " cells, expected " + std::to_string(p.width) + " (the width)");
        shaped = false;
        continue;
      }
      for (int x = 0; x < p.width; ++x) {
        const std::string& ch = cells[static_cast<size_t>(x)];
        char code = 0;
        // Codes are single bytes, so a longer character cannot match. The 0 left behind marks a
        // cell already reported, and later checks skip it to avoid a second complaint about the
        // same cell.
        if (ch.size() == 1 && ch[0] != 0 && def.codes.find(ch[0]) != std::string::npos) code = ch[0];
        if (!code) CellProblem(def.key, r, x, "unknown code " + ShowCharacter(ch) + " (codes: " + def.codes + ")");
        codes_[id][static_cast<size_t>(LevelProfile::Index(x, r))] = code;
      }
    }
    if (!shaped) {
      state_[id] = LayerState::Broken;
      return false;
    }
    // Has to come before the loop below, since Code() returns '.' for a layer that is not marked
    // Read and the drawing would be lost.
    state_[id] = LayerState::Read;
    for (int r = 0; r < p.height; ++r) {
      for (int x = 0; x < p.width; ++x) {
        // Cells with an unknown code are not applied and keep the profile's default. The level is
        // already refused because of them.
        if (const char code = Code(id, x, r)) Apply(id, x, r, code);
      }
    }
    return true;
  }

  char Code(LayerId id, int x, int r) const {
    // For a layer that is absent or broken this answers '.', the same as an undrawn cell, so the
    // checks can ask about such layers without testing the state first.
    return state_[id] == LayerState::Read ? codes_[id][static_cast<size_t>(LevelProfile::Index(x, r))] : '.';
  }

  // Turns a code into the number that the profile stores, and WriteLevelText holds the reverse
  // mapping. A new code has to be added in both places and in LayerDefs.
  void Apply(LayerId id, int x, int r, char c) {
    const bool digit = c >= '0' && c <= '9';
    switch (id) {
      case Slots:
        // A '.' means that there is a slot and '#' that there is none, so an undrawn layer is a
        // full field.
        p.SetSlot(x, r, c == '.');
        break;
      case Gravity:
        // Both '.' and 'v' give 0, which FieldModel::GravityOf treats as down.
        p.SetGravity(x, r, c == '<' ? 1 : c == '^' ? 2 : c == '>' ? 3 : 0);
        break;
      case Generators:
        p.SetGenerator(x, r, c == 'G');
        break;
      case SugarDrops:
        p.SetSugarDrop(x, r, c == 'E');
        break;
      case Chips:
        // '-' stores -1 for a cell that starts without a chip, 'S' stores 9 for a stone, and '.'
        // stores 0 for a colour drawn at random.
        p.SetChip(x, r, c == '-' ? -1 : c == 'S' ? 9 : digit ? c - '0' : 0);
        break;
      case Jelly:
        p.SetJelly(x, r, digit ? c - '0' : 0);
        break;
      case Blocks:
        // The digits 1 to 3 are blocks with that value, 'W' is 4 for weed and 'B' is 5 for a
        // branch.
        p.SetBlock(x, r, c == 'W' ? 4 : c == 'B' ? 5 : digit ? c - '0' : 0);
        break;
      case Powerups:
        p.SetPowerup(x, r, digit ? c - '0' : 0);
        break;
      case Walls:
        // One character carries two walls: '|' is on the right of the cell, '_' is below it, and
        // 'J' sets both.
        p.SetWallV(x, r, c == '|' || c == 'J');
        p.SetWallH(x, r, c == '_' || c == 'J');
        break;
      case layerCount:
        break;
    }
  }

  // Reads [column, row] and reports where it is malformed or off the field.
  std::optional<std::pair<int, int>> ReadCellRef(const json& entry, const char* key, size_t index) {
    // Names the entry and the key, since a teleport that cannot be read has no cell to point at
    // yet.
    const std::string where = "entry " + std::to_string(index) + " \"" + key + "\"";
    const auto it = entry.find(key);
    if (it == entry.end()) {
      LayerProblem("teleports", where + " is missing; write it as [column, row]");
      return std::nullopt;
    }
    const json& v = *it;
    // Plain values rather than optionals: the optimiser warns about optionals read after a check.
    long long column = 0;
    long long row = 0;
    bool readable = false;
    if (v.is_array() && v.size() == 2) {
      const auto c = AsInteger(v[0]);
      const auto r = AsInteger(v[1]);
      readable = c.has_value() && r.has_value();
      column = c.value_or(0);
      row = r.value_or(0);
    }
    if (!readable) {
      LayerProblem("teleports", where + " must be [column, row], got " + Describe(v));
      return std::nullopt;
    }
    // Tested while the numbers are still 64 bits wide. Narrowing first could wrap a huge column
    // into one that looks valid.
    if (column < 0 || row < 0 || column >= p.width || row >= p.height) {
      LayerProblem("teleports", where + " column " + std::to_string(column) + " row " + std::to_string(row) +
                                    " lies outside the " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                                    " field");
      return std::nullopt;
    }
    return std::make_pair(static_cast<int>(column), static_cast<int>(row));
  }

  bool ReadTeleports() {
    const json* v = Find("teleports");
    if (!v) return true;
    if (!v->is_array()) {
      LayerProblem("teleports",
                   "must be an array of {\"from\": [column, row], \"to\": [column, row]}, got " + Describe(*v));
      return false;
    }
    // Remembers which entry first used a cell, so a second teleport there can name the earlier
    // one.
    std::map<std::pair<int, int>, size_t> sources;
    bool shaped = true;
    for (size_t i = 0; i < v->size(); ++i) {
      const json& entry = (*v)[i];
      if (!entry.is_object()) {
        LayerProblem("teleports", "entry " + std::to_string(i) +
                                      " must be {\"from\": [column, row], \"to\": [column, "
                                      "row]}, got " +
                                      Describe(entry));
        shaped = false;
        continue;
      }
      for (const auto& item : entry.items()) {
        if (item.key() != "from" && item.key() != "to") {
          LayerProblem("teleports", "entry " + std::to_string(i) + ": unknown key \"" + Printable(item.key()) + "\"");
          shaped = false;
        }
      }
      // Both ends are read before either is judged, so an entry with two faults reports both.
      const auto from = ReadCellRef(entry, "from", i);
      const auto to = ReadCellRef(entry, "to", i);
      if (!from || !to) {
        shaped = false;
        continue;
      }
      const auto [fx, fr] = *from;
      const auto [tx, tr] = *to;
      // When the cell is already present, emplace stores nothing and `known` points at the earlier
      // entry.
      const auto [known, fresh] = sources.emplace(*from, i);
      if (!fresh) {
        CellProblem("teleports", fr, fx,
                    "this cell already has a teleport (entry " + std::to_string(known->second) + ")");
      } else if (*from == *to) {
        CellProblem("teleports", fr, fx, "a teleport cannot lead to its own cell");
      }
      // Packs the target as 1 + column + maxSize * row: column 2 of row 2 gives 1 + 2 + 24 = 27.
      // The 1 keeps a target of column 0, row 0 apart from the 0 that means no teleport.
      p.SetTeleport(fx, fr, 1 + tx + LevelProfile::maxSize * tr);
      // The cells are kept as column and row pairs too, because CheckMissingCells has to wait
      // until all layers are read.
      teleportTo_.emplace_back(*from, *to);
    }
    return shaped;
  }

  // ----- cross-layer checks; they run only when every layer has the right shape

  bool Slot(int x, int r) const { return p.GetSlot(x, r); }

  template <class F>
  void ForEachCell(F f) const {
    // Goes row by row from the top, so messages come in the order in which the designer sees the
    // drawing.
    for (int r = 0; r < p.height; ++r) {
      for (int x = 0; x < p.width; ++x) f(x, r);
    }
  }

  void CheckMissingCells() {
    // Begins after the slots layer, which is the one that the others are compared with.
    for (int l = Gravity; l < layerCount; ++l) {
      const auto id = static_cast<LayerId>(l);
      if (state_[id] != LayerState::Read) continue;
      const LayerDef& def = LayerDefs()[id];
      ForEachCell([&](int x, int r) {
        const char c = Code(id, x, r);
        // Unknown codes were reported while reading, so a 0 is passed over here.
        if (Slot(x, r) || !c || def.empty.find(c) != std::string::npos) return;
        std::string allowed;
        // Lists the codes that holes accept; for the chips layer this gives '.' or '-'.
        for (const char e : def.empty) allowed += std::string(allowed.empty() ? "" : " or ") + "'" + e + "'";
        CellProblem(def.key, r, x, "the cell has no slot ('#' in \"slots\"), so it must be " + allowed);
      });
    }
    for (const auto& [from, to] : teleportTo_) {
      if (!Slot(from.first, from.second)) {
        CellProblem("teleports", from.second, from.first, "the teleport's cell has no slot");
      }
      if (!Slot(to.first, to.second)) {
        // Reported at the teleport's own cell, as that is the entry which has to change; the
        // missing target is named in the text.
        CellProblem("teleports", from.second, from.first, "its target " + Cell(to.first, to.second) + " has no slot");
      }
    }
  }

  void CheckChips() {
    ForEachCell([&](int x, int r) {
      const char c = Code(Chips, x, r);
      if (!Slot(x, r) || !c) return;
      // Block values 1 to 4 fill the cell, while 5 is a branch that shares it with a chip. That is
      // why the tests below treat 5 apart.
      const int block = p.GetBlock(x, r);
      // Colours are numbered from 1, so with a chipCount of 4 the codes 5 and 6 are refused
      // although the layer itself accepts them.
      if (c >= '1' && c <= '6' && c - '0' > p.chipCount) {
        CellProblem(
            "chips", r, x,
            std::string("colour ") + c + " is not in play: the level has chipCount " + std::to_string(p.chipCount));
      }
      if (c != '.' && c != '-' && block >= 1 && block <= 4) {
        CellProblem("chips", r, x, "a block or weed fills this cell, so it starts without a chip; write '.' here");
      }
      if (c == 'S' && block == 5) CellProblem("chips", r, x, "a stone cannot start under a branch");
    });
  }

  void CheckPowerups() {
    ForEachCell([&](int x, int r) {
      // Power-ups on holes have been reported by CheckMissingCells, so they are passed over here.
      if (!Slot(x, r) || p.GetPowerup(x, r) <= 0) return;
      const int block = p.GetBlock(x, r);
      if (block >= 1 && block <= 4) {
        CellProblem("powerups", r, x, "a block or weed fills this cell, so no bomb can start here");
      } else if (p.GetChip(x, r) == 9) {
        CellProblem("powerups", r, x, "a stone cannot start as a bomb");
      }
    });
  }

  void CheckWalls() {
    if (state_[Walls] != LayerState::Read) return;
    ForEachCell([&](int x, int r) {
      const char c = Code(Walls, x, r);
      if (!Slot(x, r) || !c) return;
      // The two parts of a 'J' are tested one after the other, so a corner in the wrong place can
      // give two problems.
      if (c == '|' || c == 'J') {
        if (x == p.width - 1)
          CellProblem("walls", r, x, "a wall on the right edge of the field does nothing");
        else if (!Slot(x + 1, r))
          CellProblem("walls", r, x, "a wall must stand between two slots; the right one is missing");
      }
      if (c == '_' || c == 'J') {
        if (r == p.height - 1)
          CellProblem("walls", r, x, "a wall on the bottom edge of the field does nothing");
        else if (!Slot(x, r + 1))
          CellProblem("walls", r, x, "a wall must stand between two slots; the one below is missing");
      }
    });
  }

  // Reports the first cell of a drawn layer that holds something the level's goal would silently ignore.
  void CheckOnlyOnGoal(LayerId id, FieldTarget goal, const char* what) {
    // Nothing to report when the layer is not drawn or when it belongs to this very goal.
    if (state_[id] != LayerState::Read || p.target == goal) return;
    for (int r = 0; r < p.height; ++r) {
      for (int x = 0; x < p.width; ++x) {
        const char c = Code(id, x, r);
        if (c && c != '.') {
          CellProblem(LayerDefs()[id].key, r, x,
                      std::string(what) + " only act on " + targetNames[int(goal)] +
                          " levels, and this level's target is \"" + targetNames[int(p.target)] + "\"");
          // Stops at the first cell, since one message is enough for a whole layer that does not
          // fit the goal.
          return;
        }
      }
    }
  }

  void CheckGoalLayers() {
    CheckOnlyOnGoal(Jelly, FieldTarget::Jelly, "jellies");
    CheckOnlyOnGoal(SugarDrops, FieldTarget::SugarDrop, "sugar exits");
    int jellies = 0;
    int blocks = 0;
    ForEachCell([&](int x, int r) {
      if (!Slot(x, r)) return;
      jellies += p.GetJelly(x, r) > 0;
      // Weed (4) and branches (5) do not count, so a Block level that holds only those is refused.
      blocks += p.GetBlock(x, r) >= 1 && p.GetBlock(x, r) <= 3;
    });
    if (p.target == FieldTarget::Jelly && jellies == 0) {
      LayerProblem("jelly", "a Jelly level needs at least one jelly on a slot");
    }
    if (p.target == FieldTarget::Block && blocks == 0) {
      LayerProblem("blocks", "a Block level needs at least one block ('1', '2' or '3') on a slot");
    }
  }

  void CheckColorGoal() {
    int asked = 0;
    for (int i = 0; i < 6; ++i) {
      const int n = p.GetTargetCount(i);
      if (n <= 0) continue;
      if (p.target != FieldTarget::Color) {
        // One message is enough here, so the first entry above 0 ends the check. Entries of 0 are
        // accepted on levels with other goals.
        FieldProblem("countOfEachTargetCount", "is read only on Color levels, and this level's target is \"" +
                                                   std::string(targetNames[int(p.target)]) + "\"");
        return;
      }
      // Entry i stands for colour i + 1: with a chipCount of 4, entry 4 asks for colour 5 and is
      // refused.
      if (i >= p.chipCount) {
        FieldProblem("countOfEachTargetCount", "entry " + std::to_string(i) + " asks for colour " +
                                                   std::to_string(i + 1) +
                                                   ", which is not in play: the level has "
                                                   "chipCount " +
                                                   std::to_string(p.chipCount));
      }
      asked += n;
    }
    if (p.target == FieldTarget::Color && asked == 0) {
      FieldProblem("countOfEachTargetCount", "a Color level must ask for at least one chip of a colour in play");
    }
  }

  void CheckSugarGoal() {
    if (p.target != FieldTarget::SugarDrop) {
      // On other levels the count must stay at 0. Exits drawn there are the business of
      // CheckGoalLayers.
      if (p.targetSugarDropsCount > 0) {
        FieldProblem("targetSugarDropsCount", "is read only on SugarDrop levels, and this level's target is \"" +
                                                  std::string(targetNames[int(p.target)]) + "\"");
      }
      return;
    }
    if (p.targetSugarDropsCount <= 0) {
      FieldProblem("targetSugarDropsCount", "a SugarDrop level needs a positive number of sugar chips to bring down");
    }
    int exits = 0;
    ForEachCell([&](int x, int r) { exits += Slot(x, r) && p.GetSugarDrop(x, r); });
    if (exits == 0) LayerProblem("sugarDrops", "a SugarDrop level needs at least one exit ('E') on a slot");
  }

  // The first random colours are redrawn until they differ from the four neighbours. With few colours
  // the neighbours can use them all up and the draw would never end; refuse such a layout.
  void CheckRandomChipsCanBeDrawn() {
    const FieldModel field(p);
    const int w = p.width;
    const int h = p.height;
    // What a cell starts with, in field coordinates: -2 off the field or on a hole, -1 without a
    // chip, 0 for a random colour, 1 to 6 for a fixed colour and 9 for a stone.
    auto startCode = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= w || y >= h || !field.Slot(x, y)) return -2;  // outside: never matches
      const int r = h - 1 - y;
      const int block = p.GetBlock(x, r);
      int code = p.GetChip(x, r);
      if (block > 0 && block != 5) code = -1;
      // A branch over an empty cell is counted as holding a random chip, so it takes part in the
      // test.
      if (block == 5 && code == -1) code = 0;
      return code;
    };
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        if (startCode(x, y) != 0) continue;
        std::set<int> fixed;
        int drawn = 0;
        // The order matters: the last two, below and left, are the ones that the loops have
        // already visited, and the test on k relies on it.
        const std::pair<int, int> around[] = {{x, y + 1}, {x + 1, y}, {x, y - 1}, {x - 1, y}};
        for (size_t k = 0; k < 4; ++k) {
          const int c = startCode(around[k].first, around[k].second);
          // Two neighbours of the same colour rule out only one, hence a set. Stones and empty
          // cells rule out none.
          if (c >= 1 && c <= p.chipCount) fixed.insert(c);
          if (c == 0 && k >= 2) ++drawn;  // below and left are drawn before this cell
        }
        // Assumes the worst, that each neighbour drawn earlier took a colour of its own. With 3
        // colours, fixed neighbours 1 and 2 and one drawn neighbour make 3 >= 3, so the cell is
        // refused. Three different fixed neighbours out of 4 colours still leave one.
        if (static_cast<int>(fixed.size()) + drawn >= p.chipCount) {
          CellProblem("chips", h - 1 - y, x,
                      "with only " + std::to_string(p.chipCount) +
                          " colours this random chip may find no colour unlike its neighbours");
        }
      }
    }
  }

  // Gravity, slides and teleports that lead back to where they started keep a chip travelling for
  // ever, and the field never calms down enough to take a swap.
  void CheckNoEndlessMotion() {
    const FieldModel field(p);
    for (const auto& loop : field.Loops()) {
      std::string cells;
      for (const auto& [x, y] : loop) cells += RowCol(p.height - 1 - y, x) + " -> ";
      // Repeats the first cell at the end, so the message visibly closes the circle.
      cells += RowCol(p.height - 1 - loop.front().second, loop.front().first);
      Problem("chips could move for ever round " + cells +
              ": gravity, slides or teleports lead back where they started");
    }
  }

  void CheckSomeSwapExists() {
    const FieldModel field(p);
    for (int x = 0; x < p.width; ++x) {
      for (int y = 0; y < p.height; ++y) {
        // Right and up are enough: Link looks at the walls of both slots, so the pairs to the left
        // and below are met from the other slot. A single link is all the check asks for.
        if (field.Link(x, y, Side::Right) || field.Link(x, y, Side::Top)) return;
      }
    }
    LayerProblem("slots", "no two slots side by side without a wall between them, so no swap can ever be made");
  }

  // The design risks below are warnings: the game copes (a shuffle, or the limit running out), but a
  // shipped level should not depend on that.

  void CheckEverySlotFills() {
    const FieldModel field(p);
    const int w = p.width;
    const int h = p.height;
    bool anyGenerator = false;
    // A generator drawn on a hole does not count here.
    ForEachCell([&](int x, int r) { anyGenerator = anyGenerator || (Slot(x, r) && p.GetGenerator(x, r)); });
    if (!anyGenerator) {
      LayerWarning("generators", "the level has no generator on a slot, so no chip would ever fall in");
      return;
    }
    const auto reach = field.Reachable();
    constexpr int shown = 12;  // a cut-off region is clear from a few cells; a hundred lines would bury the rest
    int unreachable = 0;
    for (int r = 0; r < h; ++r) {
      for (int x = 0; x < w; ++x) {
        const int y = h - 1 - r;
        // Slot takes a row from the top, while the flags are indexed with y from the bottom, so
        // both forms are needed on this line.
        if (!Slot(x, r) || reach[static_cast<size_t>(x + w * y)]) continue;
        // Counting goes on beyond the limit so that the closing line can give the rest: 20 such
        // slots make 12 lines and one more that says 8.
        if (++unreachable <= shown) {
          Warning("layer \"slots\" " + RowCol(r, x) +
                  ": no chip can ever reach this slot: no generator, gravity, teleport or slide leads here");
        }
      }
    }
    if (unreachable > shown) {
      LayerWarning("slots", std::to_string(unreachable - shown) + " more slots that no chip can reach");
    }
  }

  // With every colour drawn by the designer, the first field is known: warn when no swap on it lines
  // up three, so the level would open on a shuffle.
  void CheckStartOffersAMove() {
    const FieldModel field(p);
    const int w = p.width;
    const int h = p.height;
    std::vector<int> colour(static_cast<size_t>(w * h), -1);  // -1 never lines up
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        const int r = h - 1 - y;
        if (!field.Slot(x, y)) continue;
        const int chip = p.GetChip(x, r);
        // One random chip or one power-up is enough to give up without a warning, because the
        // first field can then not be told from the file.
        if (chip == 0 || p.GetPowerup(x, r) > 0) return;  // random colours or bombs: the start is not known
        const int block = p.GetBlock(x, r);
        // Only colours on cells without a block are entered. Stones, empty cells and cells with a
        // block or branch stay at -1, so they are neither swapped nor counted in a line.
        if (chip >= 1 && chip <= 6 && (block == 0 || block > 5)) colour[static_cast<size_t>(x + w * y)] = chip;
      }
    }
    auto at = [&](int x, int y) {
      // The edge of the field reads as -1 as well, so the runs counted below stop there without a
      // bounds test of their own.
      return x < 0 || y < 0 || x >= w || y >= h ? -1 : colour[static_cast<size_t>(x + w * y)];
    };
    auto lineAt = [&](int x, int y) {
      const int c = at(x, y);
      if (c < 0) return false;
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        // Counts the cell itself, then the same colour in both directions, so a chip that lands in
        // the middle of a line is found as well as one at its end.
        int run = 1;
        for (int k = 1; at(x + k * dx, y + k * dy) == c; ++k) ++run;
        for (int k = 1; at(x - k * dx, y - k * dy) == c; ++k) ++run;
        if (run >= 3) return true;
      }
      return false;
    };
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        for (const Side d : {Side::Right, Side::Top}) {
          if (!field.Link(x, y, d)) continue;
          const int nx = x + Utils::SideOffsetX(d);
          const int ny = y + Utils::SideOffsetY(d);
          auto& a = colour[static_cast<size_t>(x + w * y)];
          auto& b = colour[static_cast<size_t>(nx + w * ny)];
          // Swapping two chips of the same colour changes nothing, so such a pair cannot create a
          // line.
          if (a < 0 || b < 0 || a == b) continue;
          // The swap is made in the shared array because lineAt reads from it. It is undone before
          // the result is used, so each pair is tried on the original field.
          std::swap(a, b);
          // Only the two chips that moved can complete a new line, so testing their two cells is
          // enough.
          const bool line = lineAt(x, y) || lineAt(nx, ny);
          std::swap(a, b);
          if (line) return;
        }
      }
    }
    LayerWarning("chips", "no swap on the starting field lines up three chips");
  }

  void CheckNotAllStones() {
    bool generator = false;
    bool colourChip = false;
    ForEachCell([&](int x, int r) {
      if (!Slot(x, r)) return;
      generator = generator || p.GetGenerator(x, r);
      const int chip = p.GetChip(x, r);
      const int block = p.GetBlock(x, r);
      // Random chips (0) count as coloured, and so does a chip under a branch, since a block value
      // of 5 passes this test.
      colourChip = colourChip || (chip >= 0 && chip <= 6 && (block == 0 || block > 4));
    });
    if (generator && p.buttonPortion >= 1.0f) {
      // This is only about new chips, so it is raised whatever the field starts with.
      FieldWarning("buttonPortion", "1 makes every new chip a stone");
    } else if (!generator && !colourChip) {
      LayerWarning("chips", "every chip on the field is a stone and no generator makes others");
    }
  }

  std::string file_;
  int level_;
  std::vector<std::string> problems_;
  std::vector<std::string> warnings_;
  json root_;
  std::shared_ptr<LevelProfile> profile_ = std::make_shared<LevelProfile>();
  // A short name for the profile being filled. Members are initialised in the order they are
  // declared, so this line must stay below profile_. The reference remains good after Read moves
  // the pointer out, as the object itself does not move.
  LevelProfile& p = *profile_;
  // Value-initialised, which makes each layer Absent until ReadLayer changes it.
  std::array<LayerState, layerCount> state_{};
  // The characters as drawn, by layer and then by LevelProfile::Index. The checks use them where
  // the profile's number no longer shows which code was written.
  std::array<std::array<char, LevelProfile::cellCount>, layerCount> codes_{};
  std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> teleportTo_;
};

std::optional<int> NumberOfName(const std::string& stem, size_t digits) {
  // With `digits` at 0 a name of 1 to 9 digits is accepted. The limit of 9 keeps the sum below
  // within an int, as 999999999 still fits.
  if (stem.empty() || (digits && stem.size() != digits) || stem.size() > 9) return std::nullopt;
  int n = 0;
  for (const char c : stem) {
    if (c < '0' || c > '9') return std::nullopt;
    // Leading zeros add nothing, so "007" gives 7.
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string ThreeDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.clear();
  char buf[8192];
  // The last block is usually shorter than the buffer: the read then fails, yet gcount() still
  // tells how many bytes arrived, and they must be kept.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    // The text returned is then cut short but still over the limit, so LevelReader refuses it for
    // its size and a huge file is never held whole.
    if (text.size() > maxFileBytes) break;  // enough to know it is too large
  }
  // Reaching the end of the file sets the fail state but not the bad one, so only a real read
  // error counts.
  return !in.bad();
}

// ----- writing

std::string Quoted(const std::string& s) { return json(s).dump(); }

}  // namespace

LevelFileResult ParseLevelText(const std::string& text, const std::string& fileName, int level) {
  try {
    // Makes a new reader for each text, since a reader gives its results away and cannot be used
    // twice.
    return LevelReader(fileName, level).Read(text);
  } catch (const std::exception& e) {
    // Nothing above should throw; if memory runs out or a library surprises us, refuse the level.
    LevelFileResult result;
    result.problems.push_back(fileName + ": level " + std::to_string(level) + ": could not be read (" +
                              Printable(e.what()) + ")");
    return result;
  }
}

LevelFileResult LoadLevelFile(const std::string& path, int level) {
  // A level of 0 or less means that the caller does not know the number. It is then taken from the
  // file name: "012.json" gives 12, while "000.json" or a name that is no number gives 1.
  if (level <= 0) {
    const auto n = NumberOfName(fs::path(path).stem().string(), 0);
    level = n && *n > 0 ? *n : 1;
  }
  std::string text;
  try {
    if (!ReadWholeFile(path, text)) {
      LevelFileResult result;
      result.problems.push_back(path + ": level " + std::to_string(level) + ": the file cannot be read");
      return result;
    }
  } catch (const std::exception&) {
    LevelFileResult result;
    result.problems.push_back(path + ": level " + std::to_string(level) + ": the file cannot be read");
    return result;
  }
  return ParseLevelText(text, path, level);
}

LevelPack LoadLevelPack(const std::string& folder) {
  LevelPack pack;
  try {
    std::error_code ec;
    // With an error code a folder that is missing or closed to us is reported below and does not
    // throw.
    fs::directory_iterator it(folder, ec);
    if (ec) {
      pack.problems.push_back(folder + ": not a readable folder");
      return pack;
    }
    // A folder is listed in no particular order. The map sorts the files by number, and its last
    // key is the highest level.
    std::map<int, std::string> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::path& path = it->path();
      // Files with another extension are passed over in silence, so notes may lie beside the
      // levels. A .json file with an unfit name is a problem instead.
      if (path.extension() != ".json" || !it->is_regular_file(ec)) continue;
      const std::string shown = (fs::path(folder) / path.filename()).string();
      // Exactly three digits are asked for, so "12.json" is refused and no two names can claim the
      // same number.
      const auto n = NumberOfName(path.stem().string(), 3);
      if (!n || *n < 1 || *n > maxLevelNumber) {
        pack.problems.push_back(shown + ": not a level file name; levels are named by their number from 001.json on");
        continue;
      }
      files[*n] = shown;
    }
    if (files.empty()) {
      pack.problems.push_back(folder + ": no level files (001.json, 002.json, ...) found");
      return pack;
    }
    // Sized by the highest number, not by how many files there are. With 001 and 003 the pack has
    // three places; the second stays empty and is reported as missing.
    pack.levels.resize(static_cast<size_t>(files.rbegin()->first));
    for (int n = 1; n <= files.rbegin()->first; ++n) {
      const auto f = files.find(n);
      if (f == files.end()) {
        pack.problems.push_back(folder + ": level " + std::to_string(n) + ": missing; the levels need a file " +
                                ThreeDigits(n) + ".json");
        continue;
      }
      LevelFileResult one = LoadLevelFile(f->second, n);
      // Level n sits at index n - 1. A refused level leaves its place empty, and its messages are
      // added below.
      pack.levels[static_cast<size_t>(n - 1)] = std::move(one.profile);
      pack.problems.insert(pack.problems.end(), one.problems.begin(), one.problems.end());
      pack.warnings.insert(pack.warnings.end(), one.warnings.begin(), one.warnings.end());
    }
  } catch (const std::exception& e) {
    pack.problems.push_back(folder + ": could not be read (" + Printable(e.what()) + ")");
  }
  return pack;
}

int CheckLevels(const std::string& path, std::ostream& out, bool strict) {
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  try {
    std::error_code ec;
    // Thanks to the error code a path that cannot be examined falls through to the last branch
    // without an exception.
    if (fs::is_directory(path, ec)) {
      LevelPack pack = LoadLevelPack(path);
      problems = std::move(pack.problems);
      warnings = std::move(pack.warnings);
    } else if (fs::exists(path, ec)) {
      // The 0 lets LoadLevelFile take the number from the file name.
      LevelFileResult one = LoadLevelFile(path, 0);
      problems = std::move(one.problems);
      warnings = std::move(one.warnings);
    } else {
      problems.push_back(path + ": no such file or folder");
    }
  } catch (const std::exception& e) {
    problems.push_back(path + ": could not be checked (" + Printable(e.what()) + ")");
  }
  for (const auto& line : problems) out << line << '\n';
  for (const auto& line : warnings) out << line << '\n';
  // Follows the convention of exit codes: 0 is success. Warnings alone give 0 normally and 1 when
  // `strict` is set.
  return problems.empty() && (!strict || warnings.empty()) ? 0 : 1;
}

std::string WriteLevelText(const LevelProfile& p) {
  // A profile with the defaults to compare with. Optional fields and layers that match it are left
  // out, and the reader fills them in again from the same defaults.
  const LevelProfile d;
  std::ostringstream out;
  bool first = true;
  // Writes what has to stand before a key, the opening brace or a comma, so no entry needs to know
  // whether another follows. It returns the stream so that the value can be added directly.
  auto key = [&](const std::string& k) -> std::ostream& {
    out << (first ? "{\n" : ",\n") << "  " << Quoted(k) << ": ";
    first = false;
    return out;
  };
  auto name = [](auto value, const auto& names) {
    const auto i = static_cast<size_t>(value);
    // A value outside the table becomes "?", which is in neither table, so the reader refuses it
    // instead of taking it for something else.
    return i < std::size(names) ? Quoted(names[i]) : std::string("\"?\"");
  };

  if (p.levelID != d.levelID) key("levelID") << p.levelID;
  key("width") << p.width;
  key("height") << p.height;
  key("chipCount") << p.chipCount;
  key("target") << name(p.target, targetNames);
  key("limitation") << name(p.limitation, limitationNames);
  // The limit that the level plays by is written even when it equals the default, so the file
  // shows it. The other one appears only when it was changed.
  if (p.limitation == Limitation::Moves || p.moveCount != d.moveCount) key("moveCount") << p.moveCount;
  if (p.limitation == Limitation::Time || p.duration != d.duration) key("duration") << p.duration;
  key("firstStarScore") << p.firstStarScore;
  key("secondStarScore") << p.secondStarScore;
  key("thirdStarScore") << p.thirdStarScore;
  if (p.targetColorCount != d.targetColorCount) key("targetColorCount") << p.targetColorCount;
  if (p.targetSugarDropsCount != d.targetSugarDropsCount) key("targetSugarDropsCount") << p.targetSugarDropsCount;
  // The counts are held behind a pointer. Both sides are dereferenced to compare the numbers, as
  // the two pointers themselves would differ.
  if (*p.countOfEachTargetCount != *d.countOfEachTargetCount) {
    key("countOfEachTargetCount") << "[";
    for (int i = 0; i < 6; ++i) out << (i ? ", " : "") << p.GetTargetCount(i);
    out << "]";
  }
  if (p.buttonPortion != d.buttonPortion) {
    // The shortest text that reads back as the same float.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, p.buttonPortion);
    // to_chars does not end its text with a zero, so the string is built from the start and the
    // returned end.
    key("buttonPortion") << std::string(buf, res.ptr);
  }

  // Keeps the loops inside the cells that a profile can hold, whatever size it claims.
  const int w = std::clamp(p.width, 0, LevelProfile::maxSize);
  const int h = std::clamp(p.height, 0, LevelProfile::maxSize);
  // Draws one layer, top row first, by asking `code` for each cell's character. A layer that does
  // not differ from the defaults is left out entirely.
  auto layer = [&](const char* k, bool differs, auto code) {
    if (!differs) return;
    key(k) << "[\n";
    for (int r = 0; r < h; ++r) {
      std::string row;
      for (int x = 0; x < w; ++x) row += code(x, r);
      out << "    " << Quoted(row) << (r + 1 < h ? ",\n" : "\n");
    }
    out << "  ]";
  };
  // Compares only the cells inside the field, so values left over beyond its width or height do
  // not bring a layer into the file.
  auto differs = [&](auto get) {
    for (int r = 0; r < h; ++r) {
      for (int x = 0; x < w; ++x) {
        if (get(p, x, r) != get(d, x, r)) return true;
      }
    }
    return false;
  };

  layer("slots", differs([](const LevelProfile& q, int x, int r) { return q.GetSlot(x, r); }),
        [&](int x, int r) { return p.GetSlot(x, r) ? '.' : '#'; });
  layer("gravity", differs([](const LevelProfile& q, int x, int r) { return q.GetGravity(x, r); }), [&](int x, int r) {
    const int g = p.GetGravity(x, r);
    // A stored value without a code is drawn as '?'. No layer accepts that character, so reading
    // the file back reports the cell. The chips, blocks and power-ups below do the same.
    return g == 0 ? '.' : g == 1 ? '<' : g == 2 ? '^' : g == 3 ? '>' : '?';
  });
  layer("generators", differs([](const LevelProfile& q, int x, int r) { return q.GetGenerator(x, r); }),
        [&](int x, int r) { return p.GetGenerator(x, r) ? 'G' : '.'; });
  layer("sugarDrops", differs([](const LevelProfile& q, int x, int r) { return q.GetSugarDrop(x, r); }),
        [&](int x, int r) { return p.GetSugarDrop(x, r) ? 'E' : '.'; });
  layer("chips", differs([](const LevelProfile& q, int x, int r) { return q.GetChip(x, r); }), [&](int x, int r) {
    const int c = p.GetChip(x, r);
    if (c < 0) return '-';
    if (c == 0) return '.';
    if (c <= 6) return static_cast<char>('0' + c);
    return c == 9 ? 'S' : '?';
  });
  layer("jelly", differs([](const LevelProfile& q, int x, int r) { return q.GetJelly(x, r); }), [&](int x, int r) {
    const int j = p.GetJelly(x, r);
    return j == 0 ? '.' : j == 1 ? '1' : j >= 2 ? '2' : '?';
  });
  layer("blocks", differs([](const LevelProfile& q, int x, int r) { return q.GetBlock(x, r); }), [&](int x, int r) {
    const int b = p.GetBlock(x, r);
    if (b <= 0) return '.';
    if (b <= 3) return static_cast<char>('0' + b);
    return b == 4 ? 'W' : b == 5 ? 'B' : '?';
  });
  layer("powerups", differs([](const LevelProfile& q, int x, int r) { return q.GetPowerup(x, r); }), [&](int x, int r) {
    const int id = p.GetPowerup(x, r);
    if (id == 0) return '.';
    // The digit is written only for an ID in the table of kinds, since the reader builds its
    // accepted codes from that table.
    return PowerUpIds::Find(id) ? static_cast<char>('0' + id) : '?';
  });
  // Joins both walls into one number from 0 to 3, so a difference in either one is noticed by a
  // single comparison.
  layer("walls", differs([](const LevelProfile& q, int x, int r) { return q.GetWallV(x, r) * 2 + q.GetWallH(x, r); }),
        [&](int x, int r) {
          const bool v = p.GetWallV(x, r);
          const bool hz = p.GetWallH(x, r);
          return v && hz ? 'J' : v ? '|' : hz ? '_' : '.';
        });

  std::vector<std::string> teleports;
  for (int r = 0; r < h; ++r) {
    for (int x = 0; x < w; ++x) {
      const int id = p.GetTeleport(x, r);
      if (id <= 0) continue;
      // Undoes the packing done in ReadTeleports: 27 gives 26 % 12 = 2 for the column and 26 / 12
      // = 2 for the row.
      const int tx = (id - 1) % LevelProfile::maxSize;
      const int tr = (id - 1) / LevelProfile::maxSize;
      teleports.push_back("{\"from\": [" + std::to_string(x) + ", " + std::to_string(r) + "], \"to\": [" +
                          std::to_string(tx) + ", " + std::to_string(tr) + "]}");
    }
  }
  // The entries are gathered first because the key is written only when there is at least one.
  if (!teleports.empty()) {
    key("teleports") << "[\n";
    for (size_t i = 0; i < teleports.size(); ++i) {
      out << "    " << teleports[i] << (i + 1 < teleports.size() ? ",\n" : "\n");
    }
    out << "  ]";
  }
  // The opening brace came with the first key. The width is written unconditionally, so there is a
  // brace to close.
  out << "\n}\n";
  return out.str();
}

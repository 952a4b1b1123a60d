// The composite formatter behind the live labels and the timers.
#include "presentation/composite_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/log.hpp"

namespace Utils {
namespace {

// Fixed-point text, rounded to `decimals` places. Callers pass the magnitude and put the minus
// sign on themselves, because whether it is wanted depends on the rounded digits.
std::string Digits(double magnitude, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, magnitude);
  return buf;
}

// A custom pattern of '0' (a digit always shown) and '#' (a digit shown when significant), with at
// most one '.'; other characters are copied. Enough for the game's labels.
std::string Pattern(double value, std::string_view pattern) {
  size_t dot = pattern.find('.');
  // With no dot, `dot` is npos and this takes the whole pattern as the integer part.
  std::string_view intPart = pattern.substr(0, dot);
  std::string_view fracPart = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  int fracDigits = 0, fracZeros = 0, intZeros = 0;
  for (char c : fracPart) {
    if (c == '0' || c == '#') ++fracDigits;
    // Remembers the position of the last '0', so a '#' standing before it is forced as well. ".0#"
    // gives fracDigits 2 and fracZeros 1: 1.5 ends in ".5" and 1 ends in ".0".
    if (c == '0') fracZeros = fracDigits;
  }
  for (char c : intPart) intZeros += c == '0' ? 1 : 0;
  bool negative = std::signbit(value) && value != 0;
  // Rounding comes before the split into whole and fraction so that a carry reaches the whole
  // part: 9.996 under "0.00" becomes "10.00".
  std::string text = Digits(std::fabs(value), fracDigits);
  std::string whole = text.substr(0, text.find('.'));
  std::string frac = fracDigits > 0 ? text.substr(text.find('.') + 1) : std::string();
  while (int(frac.size()) > fracZeros && !frac.empty() && frac.back() == '0') frac.pop_back();
  // A pattern without '0' before the dot hides a zero whole part: 0.5 under "#.##" is ".5".
  if (whole == "0" && intZeros == 0) whole.clear();
  while (int(whole.size()) < intZeros) whole.insert(whole.begin(), '0');
  // Literal characters of the integer part go before the digits; that is all the labels need.
  std::string prefix;
  for (char c : intPart)
    if (c != '0' && c != '#' && c != ',') prefix += c;
  std::string out = prefix + whole;
  if (!frac.empty()) out += "." + frac;
  // The sign is dropped when only zeros are left after rounding, so -0.001 under "0.00" reads
  // "0.00" and not "-0.00".
  if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
  // Zero under "#" loses all its digits above; a single "0" stands in for the empty text.
  return out.empty() ? "0" : out;
}

// Tries the cases in order: no format, "D", "F", and then a digit pattern for everything else.
// `integral` tells whether the argument was a whole number, which "D" requires.
std::string Number(double value, bool integral, std::string_view fmt) {
  if (fmt.empty()) {
    if (integral) return std::to_string((long long)value);
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 stays "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
  }
  char kind = fmt[0];
  // True for a lone letter or a letter followed by digits alone; otherwise the format is left to
  // Pattern.
  bool precisionOnly = fmt.size() == 1 || fmt.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
  if ((kind == 'D' || kind == 'd') && integral && precisionOnly) {
    // The width counts digits, not the sign: -5 under "D3" is "-005".
    int width = fmt.size() > 1 ? std::atoi(std::string(fmt.substr(1)).c_str()) : 0;
    std::string digits = std::to_string(std::llabs((long long)value));
    while (int(digits.size()) < width) digits.insert(digits.begin(), '0');
    return value < 0 ? "-" + digits : digits;
  }
  if ((kind == 'F' || kind == 'f') && precisionOnly) {
    // A bare "F" means two decimals, so 3.14159 becomes "3.14".
    int decimals = fmt.size() > 1 ? std::atoi(std::string(fmt.substr(1)).c_str()) : 2;
    std::string digits = Digits(std::fabs(value), decimals);
    return std::signbit(value) && digits.find_first_not_of("0.") != std::string::npos ? "-" + digits : digits;
  }
  return Pattern(value, fmt);
}

std::string Render(const FormatArg& arg, std::string_view fmt) {
  if (const auto* s = std::get_if<std::string>(&arg)) return *s;
  if (const auto* i = std::get_if<long long>(&arg)) return Number(double(*i), true, fmt);
  return Number(std::get<double>(arg), false, fmt);
}

// Surrounding spaces are allowed, but the rest must be one whole number: "-4" passes, while "5x",
// an empty text or a number too large for int fails.
bool ParseInt(std::string_view text, int& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

bool TryFormat(std::string_view format, const std::vector<FormatArg>& args, std::string& out) {
  // Text gathers here and moves to `out` only after the whole format has been read, which is what
  // keeps `out` unchanged on each early return.
  std::string result;
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        result += '}';
        i += 2;
        continue;
      }
      return false;  // a lone closing brace
    }
    if (c != '{') {
      result += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      result += '{';
      i += 2;
      continue;
    }
    // The item ends at the first closing brace, so a number pattern cannot contain one.
    size_t close = format.find('}', i + 1);
    if (close == std::string_view::npos) return false;
    std::string_view item = format.substr(i + 1, close - i - 1);
    std::string_view fmt;
    // The colon is split off before the comma is looked for. In "{0:#,0}" the comma therefore
    // stays in the pattern and is not read as an alignment.
    if (size_t colon = item.find(':'); colon != std::string_view::npos) {
      fmt = item.substr(colon + 1);
      item = item.substr(0, colon);
    }
    int alignment = 0;
    if (size_t comma = item.find(','); comma != std::string_view::npos) {
      if (!ParseInt(item.substr(comma + 1), alignment)) return false;
      item = item.substr(0, comma);
    }
    int index = 0;
    // An empty item such as "{}" fails here too. The negative check must precede the cast to
    // size_t.
    if (!ParseInt(item, index) || index < 0 || size_t(index) >= args.size()) return false;
    std::string text = Render(args[size_t(index)], fmt);
    // The width is a minimum: longer text is never cut. For "7", an alignment of 4 puts three
    // spaces before it and -4 puts three after it.
    size_t width = size_t(std::abs(alignment));
    if (text.size() < width) {
      std::string pad(width - text.size(), ' ');
      text = alignment < 0 ? text + pad : pad + text;
    }
    result += text;
    i = close + 1;
  }
  out = std::move(result);
  return true;
}

std::string Format(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  if (TryFormat(format, args, out)) return out;
  Log::Warning("Bad label format: " + std::string(format));
  return std::string(format);
}

}  // namespace Utils

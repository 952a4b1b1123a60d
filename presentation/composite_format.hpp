// Composite formatting of texts: "{0}", "{1,5}", "{0,-4}", "{2:00}" and "{{" / "}}" for braces.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Utils {

// Texts take no format (a format after ":" is ignored for them, as composite formatting does);
// numbers take "0" and "#" digit patterns ("00", "0.00", "#0"), "D<n>" and "F<n>".
using FormatArg = std::variant<std::string, long long, double>;

// False, leaving `out` untouched, when `format` is malformed or names an argument that is not given.
bool TryFormat(std::string_view format, const std::vector<FormatArg>& args, std::string& out);
// A malformed format comes back as it is (with a logged warning), so a label shows its authored text.
std::string Format(std::string_view format, const std::vector<FormatArg>& args);

}  // namespace Utils

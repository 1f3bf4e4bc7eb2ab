#pragma once
// The first line of a property fragment, <fragment manager="common"> or
// <fragment manager="lang">: it says which property file the fragment's groups go into.
#include <string>
#include <string_view>

namespace harvora::tools {

enum class FragmentManager { Common, Language };

// Reads the header from the start of a fragment's text (an XML declaration before it is
// allowed). Throws a TableError naming the file and the line when the fragment does not start
// with the element or names no manager or another one.
FragmentManager ReadFragmentHeader(std::string_view file, std::string_view text);

}  // namespace harvora::tools

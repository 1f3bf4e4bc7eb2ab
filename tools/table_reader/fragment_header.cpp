/*
 * Checks the opening element of a property fragment with a scanner that moves forward through the
 * text and turns its manager value into an enum. The scanner's position and line count advance
 * together, so a failure at any step names the line reached. The steps follow the order of the
 * text, and nothing after the element's closing bracket is looked at.
 */
#include "tools/table_reader/fragment_header.h"

#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

class HeaderScanner {
public:
    HeaderScanner(std::string_view file, std::string_view text) : file_(file), text_(text) {}

    // True when there was at least one blank.
    bool SkipBlanks() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                                       text_[pos_] == '\n')) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
        return pos_ > start;
    }

    bool Take(std::string_view word) {
        // A failed match leaves the position alone, so the caller can try another word at the same
        // place.
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // Skips an XML declaration, which may span lines.
    void SkipDeclaration() {
        if (!Take("<?xml")) return;
        const std::size_t end = text_.find("?>", pos_);
        if (end == std::string_view::npos) Fail("the XML declaration does not end");
        // Line breaks inside the declaration count too, or later errors would name too small a
        // line.
        for (std::size_t i = pos_; i < end; ++i)
            if (text_[i] == '\n') ++line_;
        pos_ = end + 2;
    }

    std::string_view QuotedValue() {
        if (!Take("\"")) Fail("the manager is not in double quotes");
        // Stopping at a line break as well keeps a missing quote from swallowing text up to some
        // later quote.
        const std::size_t end = text_.find_first_of("\"\n", pos_);
        if (end == std::string_view::npos || text_[end] != '"') Fail("the manager's quote does not end on its line");
        const std::string_view value = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return value;
    }

    [[noreturn]] void Fail(const std::string& text) const { throw TableError(std::string(file_), line_, text); }

private:
    std::string_view file_;
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

FragmentManager ReadFragmentHeader(std::string_view file, std::string_view text) {
    HeaderScanner scan(file, text);
    scan.SkipBlanks();
    scan.SkipDeclaration();
    scan.SkipBlanks();
    const bool named = scan.Take("<fragment");
    // The blank after the name tells <fragment manager=...> from a longer name such as
    // <fragments>.
    const bool blank = named && scan.SkipBlanks();
    // This comes before the test for a blank, because <fragment> has none and would otherwise get
    // the more general message.
    if (named && (scan.Take(">") || scan.Take("/>"))) scan.Fail("the fragment names no manager (manager=\"common\" or \"lang\")");
    if (!blank) scan.Fail("a property fragment begins with <fragment manager=\"common|lang\">");
    if (!scan.Take("manager")) scan.Fail("the fragment names no manager (manager=\"common\" or \"lang\")");
    scan.SkipBlanks();
    if (!scan.Take("=")) scan.Fail("manager without '='");
    scan.SkipBlanks();
    const std::string_view manager = scan.QuotedValue();
    scan.SkipBlanks();
    if (!scan.Take(">") && !scan.Take("/>")) scan.Fail("the <fragment> element holds more than its manager");
    if (manager == "common") return FragmentManager::Common;
    if (manager == "lang") return FragmentManager::Language;
    scan.Fail("unknown manager \"" + std::string(manager) + "\" (common or lang)");
}

}  // namespace harvora::tools

/*
 * Turns descriptor text into commands. File bytes are decoded to characters, RunStatements gathers
 * one statement at a time in statementText, TokenizeAt builds a tree of single elements and lists
 * from it, and RunCommand receives that tree. The DataTo conversions turn arguments into strings,
 * lists or numbers, replacing names with values from the definitions map. A list owns its elements
 * through raw pointers, so whatever is kept or moved between trees is duplicated. The first
 * statement that fails ends the run.
 */
#include "framework/media/DescParser.h"

#include <cstdint>

#include "framework/base/NumberUtils.h"
#include "framework/base/StringUtils.h"
#include "framework/media/PakFileFunctions.h"

namespace Lumo {

namespace {

bool IsQuote(wchar_t c) { return c == L'\'' || c == L'"'; }

// How deep lists nest inside the element: 0 for a single value, 1 for a flat list.
int ListDepth(const DataElement* element)
{
    // The isList flag decides every downcast in this code, so it must agree with the element's
    // real type.
    if (!element->isList)
        return 0;
    // An empty list still counts as depth 1; (a, (b)) gives 2.
    int deepest = 0;
    for (const DataElement* item : static_cast<const ListDataElement*>(element)->items)
        deepest = std::max(deepest, ListDepth(item));
    return deepest + 1;
}

std::wstring DereferenceError(const std::wstring& name) { return L"Unable to Dereference \"" + name + L"\""; }

// The characters of a descriptor file: 16-bit little-endian after FF FE, big-endian after
// FE FF (both ending at the character FFFF), otherwise one character per byte.
std::wstring DecodeDescriptorBytes(const std::vector<std::uint8_t>& bytes)
{
    std::wstring text;
    const bool little = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool big = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    // Without a byte order mark each byte becomes one character, so the UTF-8 pair C3 A9 gives two
    // characters.
    if (!little && !big) {
        text.reserve(bytes.size());
        for (std::uint8_t b : bytes)
            text.push_back(static_cast<wchar_t>(b));
        return text;
    }
    text.reserve(bytes.size() / 2);
    // Starts after the mark; an odd last byte has no partner and is ignored.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        // After FF FE the bytes 41 00 give 0x0041; after FE FF the same character is stored as 00
        // 41. Surrogate pairs are not combined.
        const unsigned unit = little ? (bytes[i] | (bytes[i + 1] << 8)) : ((bytes[i] << 8) | bytes[i + 1]);
        if (unit == 0xFFFF)
            break;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

}  // namespace

// --- Elements ---------------------------------------------------------------------------------

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true)
{
    items.reserve(other.items.size());
    for (const DataElement* item : other.items)
        items.push_back(item->Duplicate());
}

ListDataElement::~ListDataElement() { Clear(); }

void ListDataElement::Clear()
{
    // The list is the sole owner of its items, so an element must not sit in two lists.
    for (DataElement* item : items)
        delete item;
    items.clear();
}

void ListDataElement::Assign(const ListDataElement& other)
{
    // Without this test, assigning a list to itself would delete the items before copying them.
    // For the same reason the other list must not be nested inside this one.
    if (this == &other)
        return;
    Clear();
    for (const DataElement* item : other.items)
        items.push_back(item->Duplicate());
}

// --- Reading ----------------------------------------------------------------------------------

class DescParserW::CharSource {
public:
    // Keeps a reference, so the text must outlive the source.
    explicit CharSource(const std::wstring& text) : text_(text) {}
    bool Next(wchar_t& c)
    {
        if (pos_ >= text_.size())
            return false;
        c = text_[pos_++];
        return true;
    }

private:
    const std::wstring& text_;
    std::size_t pos_ = 0;
};

DescParserW::DescParserW() = default;

DescParserW::~DescParserW() = default;

// The constant false lets a parsing step report and fail in one return statement.
bool DescParserW::ReportError(const std::wstring& text)
{
    errorText = text;
    return false;
}

DataElement* DescParserW::FindDefinition(const std::wstring& name)
{
    // Keys are stored upper-cased, so the lookup has to convert the name the same way. The map
    // keeps ownership of the result, which dies when the name is redefined or removed.
    const auto found = definitions.find(WStringToUpper(name));
    return found != definitions.end() ? found->second.get() : nullptr;
}

void DescParserW::SetDefinition(const std::wstring& name, DataElement* value)
{
    // Deletes the value stored before. The new one must be owned by nobody else, so pass a
    // duplicate rather than a pointer taken from FindDefinition or from a statement's tree.
    definitions[WStringToUpper(name)].reset(value);
}

void DescParserW::RemoveDefinition(const std::wstring& name) { definitions.erase(WStringToUpper(name)); }

bool DescParserW::ReadDescriptor(const std::string& fileName)
{
    errorText.clear();
    PakFilePtr file = PakFOpen(fileName, "rb");
    if (file == nullptr)
        return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (;;) {
        const std::size_t got = PakFRead(chunk, 1, sizeof chunk, file.get());
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read marks the end. A file of exactly 4096 bytes takes a second read, which
        // returns 0.
        if (got < sizeof chunk)
            break;
    }
    file.reset();  // closed before the statements run: they may read further files
    const std::wstring text = DecodeDescriptorBytes(bytes);
    CharSource source(text);
    return RunStatements(source);
}

bool DescParserW::ReadDescriptorText(const std::wstring& text)
{
    errorText.clear();
    CharSource source(text);
    return RunStatements(source);
}

// Collects characters into statementText until a statement ends, runs it and goes on until the
// input ends or a statement fails. Comments and carriage returns are dropped here, while quotes
// and escapes stay in the text for TokenizeAt. Text left without a semicolon at the end of the
// input is run as a last statement.
bool DescParserW::RunStatements(CharSource& source)
{
    int lineCounter = 0;
    bool ok = true;
    // One character of lookahead: in column-one mode the character that shows a new statement has
    // begun already belongs to that statement.
    bool haveHeld = false;
    wchar_t held = 0;
    bool atEnd = false;
    while (!atEnd && ok) {
        // Reset for each statement, so the text behind a semicolon counts as a line start: in "a;
        // # note" the rest is a comment.
        bool atLineStart = true;
        bool inComment = false;
        bool inSingle = false;
        bool inDouble = false;
        bool escape = false;
        bool indented = false;
        for (;;) {
            wchar_t c = 0;
            if (haveHeld) {
                c = held;
                haveHeld = false;
            } else if (!source.Next(c)) {
                atEnd = true;
                break;
            }
            if (c == L'\r')
                continue;
            // Counted before any skipping, so blank lines and comment lines keep currentLine
            // right. A held character is not a line break, so no line is counted twice.
            if (c == L'\n')
                ++lineCounter;
            if (atLineStart) {
                if (c == L' ' || c == L'\t') {
                    indented = true;
                    continue;
                }
                if (c == L'\n')
                    continue;
                // An indented line continues the statement before it; a line starting in the first
                // column ends it. Blank lines do not reach this test.
                if ((flags & kColumnOneStartsStatement) != 0 && !indented && !statementText.empty()) {
                    held = c;
                    haveHeld = true;
                    break;
                }
                atLineStart = false;
                if (c == L'#') {
                    inComment = true;
                    continue;
                }
            }
            if (c == L'\n') {
                atLineStart = true;
                indented = false;
                // The comment's own line break is dropped with it. The break of the line before is
                // already in the statement, so the tokens around a comment stay apart.
                if (inComment) {
                    inComment = false;
                    continue;
                }
            } else if (inComment) {
                continue;
            }
            // Inside quotes the backslash is held back until the next character is known, so an
            // escaped quote does not close the string. Outside quotes it is stored at once as an
            // ordinary character and does not protect a semicolon.
            if ((inSingle || inDouble) && c == L'\\' && !escape) {
                escape = true;
                continue;
            }
            if (c == L'\'' && !inDouble && !escape)
                inSingle = !inSingle;
            else if (c == L'"' && !inSingle && !escape)
                inDouble = !inDouble;
            if (c == L';' && !inSingle && !inDouble && (flags & kSemicolonEndsStatement) != 0)
                break;
            // The backslash goes back in front of its character because TokenizeAt resolves the
            // escape; dropping it here would turn an escaped quote into a real one.
            if (escape) {
                statementText.push_back(L'\\');
                escape = false;
            }
            // The line number is that of the statement's first character, not of the line where it
            // ends.
            if (statementText.empty())
                currentLine = lineCounter + 1;
            statementText.push_back(c);
        }
        if (!statementText.empty()) {
            // statementText and currentLine still describe the statement while it runs, so an
            // error report can show them. They are cleared afterwards.
            ok = RunStatement(statementText);
            if (ok)
                statementText.clear();
        }
    }
    statementText.clear();
    currentLine = 0;
    return ok;
}

// Tokenizes and runs one statement. Text holding only separators succeeds without running
// anything. The tree is local and freed on return, so RunCommand must duplicate any element it
// wants to keep.
bool DescParserW::RunStatement(const std::wstring& statement)
{
    ListDataElement list;
    int position = 0;
    if (!TokenizeAt(statement, &list, false, position, 0))
        return false;
    if (list.items.empty())
        return true;
    if (list.items.front()->isList)
        return ReportError(L"Missing Command");
    return RunCommand(&list);
}

// --- Tokens -----------------------------------------------------------------------------------

bool DescParserW::Tokenize(const std::wstring& text, ListDataElement* into, bool inList, int* position)
{
    int start = 0;
    // With a position given, the caller's variable itself advances and ends up behind the last
    // character read.
    int& pos = position != nullptr ? *position : start;
    // Text read as the inside of a list already counts as one level of nesting.
    return TokenizeAt(text, into, inList, pos, inList ? 1 : 0);
}

// Appends elements to the list until the text ends or, inside a list, until its closing
// parenthesis. Nested lists recurse with the same position, so the outer call resumes right behind
// the parenthesis. For example, Define a (1, "b c") gives the tokens Define and a, then a list of
// 1 and "b c" with its quotes kept. On failure the elements read so far stay in the list, which
// frees them.
bool DescParserW::TokenizeAt(const std::wstring& text, ListDataElement* into, bool inList, int& position, int depth)
{
    bool inSingle = false;
    bool inDouble = false;
    bool escape = false;
    SingleDataElementW* token = nullptr;
    const int length = static_cast<int>(text.size());
    while (position >= 0 && position < length) {
        const wchar_t c = text[position++];
        bool literal = true;
        // An escaped character skips all tests below, so an escaped blank, quote or parenthesis
        // becomes plain token text.
        if (escape) {
            escape = false;
        } else {
            if (c == L'\'' && !inDouble)
                inSingle = !inSingle;
            else if (c == L'"' && !inSingle)
                inDouble = !inDouble;
            if (c == L'\\') {
                escape = true;
                continue;
            }
            // Quote characters are excluded too, so they stay in the token, where IsLiteral and
            // Unquote look for them later.
            if (!inSingle && !inDouble && !IsQuote(c)) {
                if (c == L')') {
                    if (inList)
                        return true;
                    return ReportError(L"Unexpected List End");
                }
                if (c == L'(') {
                    // A list may not touch the token before it: a(b) fails, while a (b) is
                    // accepted.
                    if (token != nullptr)
                        return ReportError(L"Unexpected List Start");
                    // The outermost text has depth 0, so 64 nested lists pass and the 65th fails.
                    // This bounds the recursion here and in the methods that walk the tree.
                    if (depth >= kMaxListDepth)
                        return ReportError(L"Unterminated List");
                    auto* list = new ListDataElement;
                    // Attached before it is filled, so the parent already owns it when the nested
                    // call fails.
                    into->items.push_back(list);
                    if (!TokenizeAt(text, list, true, position, depth + 1))
                        return false;
                    continue;
                }
                // Separators only end the current token, so several in a row make no empty
                // elements. A carriage return is not among them; RunStatements removes those
                // beforehand.
                if (c == L' ' || c == L'\t' || c == L'\n' || c == L',') {
                    token = nullptr;
                    literal = false;
                }
            }
        }
        if (!literal)
            continue;
        if (token == nullptr) {
            token = new SingleDataElementW;
            into->items.push_back(token);
        }
        token->text.push_back(c);
    }
    if (inSingle)
        return ReportError(L"Unterminated Single Quotes");
    if (inDouble)
        return ReportError(L"Unterminated Double Quotes");
    if (inList)
        return ReportError(L"Unterminated List");
    return true;
}

bool DescParserW::IsLiteral(const std::wstring& text)
{
    if (text.empty())
        return false;
    const wchar_t c = text.front();
    // Digits, signs and quotes mark a literal. Dereference does not look such text up, so a
    // definition whose name starts with one of them is not found there.
    return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || IsQuote(c);
}

std::wstring DescParserW::Unquote(const std::wstring& text)
{
    if (text.empty() || !IsQuote(text.front()))
        return text;
    // Only the kind of quote that opens the text is removed, so "it's" keeps its apostrophe. A
    // doubled quote inside stands for one: "a""b" becomes a"b.
    const wchar_t quote = text.front();
    std::wstring out;
    // Each quote is dropped unless the character before it was a quote too, so a run of n
    // quotes leaves n - 1.
    wchar_t previous = 0;
    for (wchar_t c : text) {
        if (c != quote || previous == quote)
            out.push_back(c);
        previous = c;
    }
    return out;
}

bool DescParserW::Dereference(const ListDataElement* source, ListDataElement* into)
{
    // The source must be a different list, since it would be emptied here before being read.
    into->Clear();
    return DereferenceAt(source, into, 1);
}

// Copies a list with quotes removed and names replaced by their values; nested lists are handled
// the same way. The depth is the nesting level of the list being filled, starting at 1. An unknown
// name is an error, and the target then holds a partial result.
bool DescParserW::DereferenceAt(const ListDataElement* source, ListDataElement* into, int depth)
{
    for (const DataElement* item : source->items) {
        if (item->isList) {
            auto* list = new ListDataElement;
            into->items.push_back(list);
            if (depth >= kMaxListDepth)
                return ReportError(L"Unterminated List");
            if (!DereferenceAt(static_cast<const ListDataElement*>(item), list, depth + 1))
                return false;
            continue;
        }
        const std::wstring& text = static_cast<const SingleDataElementW*>(item)->text;
        if (text.empty())
            continue;
        if (IsQuote(text.front())) {
            into->items.push_back(new SingleDataElementW(Unquote(text)));
        } else if (IsLiteral(text)) {
            into->items.push_back(item->Duplicate());
        } else {
            // The value is copied as it was stored; names inside it are not looked up again, so
            // definitions cannot recurse.
            const DataElement* value = FindDefinition(text);
            if (value == nullptr)
                return ReportError(DereferenceError(text));
            // A defined list placed inside a list must not nest past the limit either.
            if (depth + ListDepth(value) > kMaxListDepth)
                return ReportError(L"Unterminated List");
            into->items.push_back(value->Duplicate());
        }
    }
    return true;
}

// Writes nested lists back in source form, such as (a, (b, c)).
std::wstring DescParserW::ElementToText(const DataElement* element)
{
    if (!element->isList)
        return static_cast<const SingleDataElementW*>(element)->text;
    std::wstring out = L"(";
    bool first = true;
    for (const DataElement* item : static_cast<const ListDataElement*>(element)->items) {
        if (!first)
            out += L", ";
        first = false;
        out += ElementToText(item);
    }
    out += L")";
    return out;
}

// --- Argument conversions ---------------------------------------------------------------------

bool DescParserW::DataToString(const DataElement* source, std::wstring& out)
{
    out.clear();
    if (source->isList)
        return false;
    const std::wstring& text = static_cast<const SingleDataElementW*>(source)->text;
    // Definitions come first; text that names none stands for itself, so an undefined name is not
    // an error here, unlike in Dereference. A list, given directly or by name, returns false
    // without a report.
    if (const DataElement* value = FindDefinition(text)) {
        if (value->isList)
            return false;
        out = Unquote(static_cast<const SingleDataElementW*>(value)->text);
        return true;
    }
    out = Unquote(text);
    return true;
}

// Accepts a list written in place, whose names are dereferenced, or the name of a defined list,
// whose items are taken as stored. A nested list inside either returns false with the output
// empty.
bool DescParserW::DataToStringList(const DataElement* source, std::vector<std::wstring>& out)
{
    out.clear();
    ListDataElement dereferenced;
    const ListDataElement* list = nullptr;
    if (source->isList) {
        if (!Dereference(static_cast<const ListDataElement*>(source), &dereferenced))
            return false;
        list = &dereferenced;
    } else {
        const std::wstring& name = static_cast<const SingleDataElementW*>(source)->text;
        const DataElement* value = FindDefinition(name);
        if (value == nullptr)
            return ReportError(DereferenceError(name));
        if (!value->isList)
            return false;
        // Borrowed from the definitions, not copied, so they must not change while the loop below
        // runs.
        list = static_cast<const ListDataElement*>(value);
    }
    for (const DataElement* item : list->items) {
        if (item->isList) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElementW*>(item)->text);
    }
    return true;
}

// The caller gets its own copies in both cases. An unknown name returns false without a report and
// leaves the output as it was.
bool DescParserW::DataToList(const DataElement* source, ListDataElement& out)
{
    if (source->isList)
        return Dereference(static_cast<const ListDataElement*>(source), &out);
    const DataElement* value = FindDefinition(static_cast<const SingleDataElementW*>(source)->text);
    if (value == nullptr || !value->isList)
        return false;
    out.Assign(*static_cast<const ListDataElement*>(value));
    return true;
}

// All or nothing: one item that does not parse empties the output, so a partial list is not
// returned.
bool DescParserW::DataToIntList(const DataElement* source, std::vector<int>& out)
{
    out.clear();
    std::vector<std::wstring> texts;
    if (!DataToStringList(source, texts))
        return false;
    for (const std::wstring& text : texts) {
        std::int32_t value = 0;
        if (!ParseInt(text, value)) {
            out.clear();
            return false;
        }
        out.push_back(value);
    }
    return true;
}

// Follows the same all-or-nothing rule as DataToIntList.
bool DescParserW::DataToDoubleList(const DataElement* source, std::vector<double>& out)
{
    out.clear();
    std::vector<std::wstring> texts;
    if (!DataToStringList(source, texts))
        return false;
    for (const std::wstring& text : texts) {
        double value = 0;
        if (!ParseDouble(text, value)) {
            out.clear();
            return false;
        }
        out.push_back(value);
    }
    return true;
}

}  // namespace Lumo

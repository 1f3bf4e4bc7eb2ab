#pragma once
// The statement language of font descriptors: statements end at a semicolon, arguments are
// separated by blanks, line breaks or commas, parentheses make nested lists, quotes make
// strings, a backslash escapes the next character and a line starting with '#' is a
// comment. The parser knows only this structure and the named values of "Define"; the
// commands themselves are run by a derived class.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lumo {

class DataElement {
public:
    explicit DataElement(bool list) : isList(list) {}
    virtual ~DataElement() = default;
    // A new deep copy of the same kind; the caller owns it.
    virtual DataElement* Duplicate() const = 0;

    bool isList;
};

// One token, exactly as written after tokenizing (quotes kept, escapes resolved).
class SingleDataElementW : public DataElement {
public:
    SingleDataElementW() : DataElement(false) {}
    explicit SingleDataElementW(std::wstring value) : DataElement(false), text(std::move(value)) {}
    SingleDataElementW(const SingleDataElementW& other) : DataElement(false), text(other.text) {}
    DataElement* Duplicate() const override { return new SingleDataElementW(*this); }

    std::wstring text;
};

// An ordered list of owned elements.
class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement&) = delete;
    ~ListDataElement() override;
    DataElement* Duplicate() const override { return new ListDataElement(*this); }

    // Drops the own items and takes duplicates of the other list's items.
    void Assign(const ListDataElement& other);
    void Clear();

    std::vector<DataElement*> items;
};

class DescParserW {
public:
    // Bit 1 of flags: a semicolon outside quotes ends a statement. Bit 2: a line starting in
    // the first column starts a new statement.
    static constexpr int kSemicolonEndsStatement = 1;
    static constexpr int kColumnOneStartsStatement = 2;
    // Lists nested deeper than this fail their statement as "Unterminated List".
    static constexpr int kMaxListDepth = 64;

    DescParserW();
    DescParserW(const DescParserW&) = delete;
    DescParserW& operator=(const DescParserW&) = delete;
    virtual ~DescParserW();

    // Keeps the text and returns false; derived parsers show it.
    virtual bool ReportError(const std::wstring& text);
    // The value defined under the name (compared without regard to case), or null.
    virtual DataElement* FindDefinition(const std::wstring& name);
    // Runs one tokenized statement; the first element is the command word.
    virtual bool RunCommand(ListDataElement* statement) = 0;

    // Reads the file through the archive file functions and runs every statement. False
    // when the file cannot be opened (no report) or a statement failed (reported).
    bool ReadDescriptor(const std::string& fileName);
    // Runs statements from text already in memory, as ReadDescriptor does from a file whose
    // characters are these.
    bool ReadDescriptorText(const std::wstring& text);
    bool RunStatement(const std::wstring& statement);
    // Appends the tokens and lists of `text` from *position on (null: from 0) to `into`.
    bool Tokenize(const std::wstring& text, ListDataElement* into, bool inList, int* position);

    static bool IsLiteral(const std::wstring& text);
    static std::wstring Unquote(const std::wstring& text);
    bool Dereference(const ListDataElement* source, ListDataElement* into);
    static std::wstring ElementToText(const DataElement* element);

    bool DataToString(const DataElement* source, std::wstring& out);
    bool DataToStringList(const DataElement* source, std::vector<std::wstring>& out);
    bool DataToList(const DataElement* source, ListDataElement& out);
    bool DataToIntList(const DataElement* source, std::vector<int>& out);
    bool DataToDoubleList(const DataElement* source, std::vector<double>& out);

    // Stores `value` (owned from now on) under the upper-cased name, replacing what was there.
    void SetDefinition(const std::wstring& name, DataElement* value);
    void RemoveDefinition(const std::wstring& name);

    int flags = kSemicolonEndsStatement;
    std::wstring errorText;
    int currentLine = 0;
    std::wstring statementText;
    std::map<std::wstring, std::unique_ptr<DataElement>> definitions;

private:
    class CharSource;
    bool RunStatements(CharSource& source);
    bool TokenizeAt(const std::wstring& text, ListDataElement* into, bool inList, int& position, int depth);
    bool DereferenceAt(const ListDataElement* source, ListDataElement* into, int depth);
};

}  // namespace Lumo

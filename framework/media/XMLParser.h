#pragma once
// The framework's pull reader for XML documents. It reads one document through the archive
// file system and hands out one element per call: a start tag with its attributes, an end
// tag, a run of text or a processing instruction, each with the slash-separated path of the
// start tags around it. Comments are skipped.
//
// It reads its own small subset of XML: attribute values in double quotes only (apostrophes
// are ordinary characters), the entities lt, amp, gt, quot, apos, nbsp and cr (XmlEntities.h),
// a white-space character right after "<!--", and no '>' in text outside double quotes. Runs of white space in text become one space; leading and trailing
// white space is dropped. A file starting with FF FE or FE FF is read as UTF-16, one starting
// with EF BB BF as UTF-8, any other byte by byte (byte b is character b).
//
// Characters are 16-bit code units. A UTF-8 sequence of four or five bytes and a UTF-16
// surrogate pair, whose value does not fit one unit, are read whole and give U+FFFD.
//
// An '&' with a ';' after it that names none of those entities (in a name, an attribute or a
// text), a numeric character reference among them, reads as a lone '&' (the name and the ';'
// are dropped) and the document reads on.
//
// A start tag that would open more than kMaxDepth levels fails the document ("Elements
// Nested Deeper Than 256"): every reader above keys or nests its values by the element path,
// and the path and the work on it stay bounded by that limit.
//
// Every element carries its own copy of the path. A record passed again to ReadNextElement
// gets only the part of its path that changed since the parser last filled it (the names
// opened since), so a reader that passes one record for every element reads a document in
// time in proportion to its bytes, however long its paths. A caller may keep, copy or replace
// a record's path, but one that changes its characters in place without changing its length
// must clear it before passing the record again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/media/PakInterface.h"
#include "framework/media/XMLElementPath.h"

namespace Lumo {

enum class ElementKind : std::int32_t {
    None = 0,         // never returned
    StartTag = 1,
    EndTag = 2,
    Text = 3,
    Instruction = 4,
    Comment = 5,      // never returned: comments are skipped
};

struct XMLElement {
    ElementKind kind = ElementKind::None;
    // The path of open start tags when the element began: a start tag's parent path, an end
    // tag's own path, the enclosing element's path for text and instructions; the names as
    // written (entities not decoded).
    std::wstring path;
    std::wstring value;        // tag name, text, or instruction target
    std::wstring instruction;  // an instruction's text after its target, without "?>"
    std::map<std::wstring, std::wstring> attributes;
};

class XMLParser {
public:
    // The most levels of nested elements a document may have.
    static constexpr std::size_t kMaxDepth = 256;

    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens the document and picks the character reader from its byte-order mark. False
    // (and the parser has failed) when the file cannot be opened.
    bool OpenFile(std::string_view fileName);
    // Reads the next element into element (which is reset first). False at the end of the
    // document or on an error; HasFailed() tells them apart. Once failed, it stays false.
    bool ReadNextElement(XMLElement& element);

    bool HasFailed() const { return failed_; }
    // The failure was a start tag nested deeper than kMaxDepth.
    bool HasFailedOnDepth() const { return failedOnDepth_; }
    std::wstring GetErrorText() const { return errorText_; }
    std::string GetFileName() const { return fileName_; }
    std::int32_t GetCurrentLine() const { return currentLine_; }

    void Fail(std::wstring_view text);

protected:
    // True when the document is read as UTF-8 (so it can be written back the same way).
    bool IsReadingUtf8() const { return reader_ == Reader::Utf8; }

private:
    enum class Reader { Byte, Utf8, Utf16 };
    static constexpr int kNoChar = -1;
    static constexpr int kIllegalChar = -2;
    static constexpr int kNothingRead = 0;
    static constexpr int kElementRead = 1;
    static constexpr int kCommentRead = 2;

    void ResetState();
    int ReadByte();
    int ReadByteChar();
    int ReadUtf8Char();
    int ReadUtf16Char();
    bool ReadUnit(std::uint16_t& unit);
    // The next character, or kNoChar at the end (failing with "Illegal Character" when the
    // input could not be decoded).
    int TakeChar();
    // TakeChar for a character that is not an ASCII byte waiting in the block.
    int TakeCharSlowly();
    void CloseFile();
    // What a plain run may hold: see TakePlainRun.
    enum class Run { Text = 0, TagText = 1, Quoted = 2, Comment = 3 };
    // Appends to target the run of plain ASCII characters that follows in the current block
    // and that the element reader would each have appended to that same target, one by one,
    // without any other change of its state: no white space outside quotes, no control
    // character, no line feed, no quote, no '<' or '>' (no '=' in a tag's names, no '>' in a
    // comment). Nothing when a character waits in the pushback or the document is UTF-16.
    void TakePlainRun(std::wstring& target, Run run);
    // Passes over the blanks that follow in the current block (outside quotes, where a run
    // of blanks counts as one), counting their lines. Nothing in the same cases.
    void SkipBlanks();
    // One element, or a skipped comment (kCommentRead).
    int ReadElementOnce(XMLElement& element);
    // The steps of ReadElementOnce. A comment or an instruction takes characters until its
    // end (true then).
    bool TakeCommentChar(XMLElement& element, wchar_t ch);
    bool TakeInstructionChar(XMLElement& element, int c);
    struct StartTagState;
    // At the '>' of a start tag: its last attribute, a self-closing tag's end tag, the path.
    int FinishStartTag(XMLElement& element, StartTagState& tag);
    // At the '>' of an end tag: it must close the innermost open element.
    int FinishEndTag(XMLElement& element);
    // Decodes the entities of a text of the element being read; an unknown one gives a lone
    // '&'.
    void Decode(std::wstring& text);
    // The path changes an element makes take effect when the next one is read, so the path
    // handed out with it stays as it was.
    void ApplyPendingPathChange();
    // Gives the record the current path, rewriting only what changed when it is the record
    // filled last, handed back as it was left.
    void HandOutPath(XMLElement& element);

    std::string fileName_;
    std::wstring errorText_;
    bool failed_ = false;
    bool failedOnDepth_ = false;
    std::int32_t currentLine_ = 0;
    PakFilePtr file_;
    std::vector<char16_t> pushback_;
    // The start tag read last closed itself: its end tag is the next element.
    bool selfClosed_ = false;
    XMLElementPath currentPath_;
    enum class PathChange { None, Open, Close };
    PathChange pendingChange_ = PathChange::None;
    std::wstring pendingName_;  // the tag a pending Open adds, as written
    // The record whose path was filled last, its path's buffer and length then, and how much of
    // the current path it still shares (the path is cut back no further since).
    const XMLElement* filled_ = nullptr;
    const wchar_t* filledData_ = nullptr;
    std::size_t filledLength_ = 0;
    std::size_t sharedLength_ = 0;
    Reader reader_ = Reader::Utf8;
    bool firstChar_ = true;
    bool byteSwap_ = false;

    // The document is read in large blocks; the characters are taken from here. Made once
    // per parser and left unfilled: only the bytes a read brings in are ever looked at, and
    // most documents are a small part of one block.
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t bufferPosition_ = 0;
    std::size_t bufferEnd_ = 0;
    bool fileEnded_ = false;
    // The start tag being read, kept so that its texts keep their buffers.
    std::unique_ptr<StartTagState> tag_;
    // Attribute nodes of elements read before, reused with their texts' buffers.
    static constexpr std::size_t kSpareAttributes = 32;
    std::vector<std::map<std::wstring, std::wstring>::node_type> spareAttributes_;
};

}  // namespace Lumo

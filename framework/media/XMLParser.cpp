/*
 * Reads an XML document as a stream of start tags, end tags, texts and instructions, one for each
 * call. Bytes come from the file in blocks, a reader chosen by the byte order mark turns them into
 * 16-bit characters, and ReadElementOnce sorts those into an element one at a time, copying plain
 * stretches in bulk. A start or end tag changes the path only when the next element is read.
 * OpenFile must succeed first, and after a failure nothing more is read until a file is opened
 * again.
 */
#include "framework/media/XMLParser.h"

#include <algorithm>
#include <array>

#include "framework/base/StringUtils.h"
#include "framework/base/XmlEntities.h"
#include "framework/media/PakFileFunctions.h"

namespace Lumo {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
// Stands in for characters above U+FFFF, since one character here is one 16-bit unit.
constexpr int kReplacementChar = 0xFFFD;

// White space as the parser knows it: ASCII only, as everywhere in the program.
bool IsSpace(int c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

}  // namespace

XMLParser::~XMLParser() { CloseFile(); }

void XMLParser::CloseFile() { file_.reset(); }

// Only records the failure; the caller still has to stop. A later call replaces the text of an
// earlier one.
void XMLParser::Fail(std::wstring_view text) {
    failed_ = true;
    errorText_ = text;
}

// Dropping filled_ makes the next HandOutPath copy the whole path, so what an element still holds
// from an earlier document is not taken for a shared beginning.
void XMLParser::ResetState() {
    currentPath_.Clear();
    pendingChange_ = PathChange::None;
    pendingName_.clear();
    filled_ = nullptr;
    failedOnDepth_ = false;
    currentLine_ = 1;
    failed_ = false;
    errorText_.clear();
    firstChar_ = true;
    byteSwap_ = false;
}

bool XMLParser::OpenFile(std::string_view fileName) {
    CloseFile();
    // Pushed-back characters and an owed end tag belong to the previous document and would
    // otherwise come out ahead of this one's first character.
    pushback_.clear();
    selfClosed_ = false;
    bufferPosition_ = bufferEnd_ = 0;
    fileEnded_ = false;

    file_ = PakFOpen(fileName, "r");
    if (!file_) {
        currentLine_ = 0;
        Fail(L"Unable to open file " + WidenString(fileName));
        return false;
    }
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize);

    // The mark stays in the stream; the chosen reader passes over it.
    reader_ = Reader::Byte;
    // Reading one byte loads the first block; the position then goes back to 0 so that byte is not
    // lost. An empty file leaves bufferEnd_ at 0 and matches no mark.
    ReadByte();
    if (bufferEnd_ > 0) bufferPosition_ = 0;
    const std::uint8_t* mark = buffer_.get();
    if (bufferEnd_ >= 2 && ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF)))
        reader_ = Reader::Utf16;
    else if (bufferEnd_ >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        reader_ = Reader::Utf8;

    fileName_ = std::string(fileName);
    ResetState();
    return true;
}

// Returns the next byte as 0 to 255, refilling the block when it is used up. A read of nothing
// sets fileEnded_, so the file is not asked again after its end.
int XMLParser::ReadByte() {
    if (bufferPosition_ < bufferEnd_) return buffer_[bufferPosition_++];
    if (!file_ || fileEnded_) return kNoChar;
    const std::size_t got = PakFRead(buffer_.get(), 1, kBlockSize, file_.get());
    bufferPosition_ = bufferEnd_ = 0;
    if (got == 0) {
        fileEnded_ = true;
        return kNoChar;
    }
    bufferEnd_ = got;
    return buffer_[bufferPosition_++];
}

int XMLParser::ReadByteChar() { return ReadByte(); }

// Decodes one sequence of up to five bytes. E2 82 AC starts with 2 from the lead, then becomes
// 0x82 and finally 0x20AC.
int XMLParser::ReadUtf8Char() {
    for (;;) {
        const int lead = ReadByte();
        if (lead < 0) return kNoChar;
        if (lead < 0x80) return lead;
        if ((lead & 0xC0) == 0x80) return kIllegalChar;

        // The index of the matching mask is the number of continuation bytes. Lead 0xE2 fails
        // 0xE0, since it keeps all three bits, and matches 0xF0 at index 2. Leads from 0xFC up
        // match none and are illegal.
        static constexpr int kMasks[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        int continuation = -1;
        for (int i = 0; i < 5; ++i) {
            if ((lead & kMasks[i]) == ((kMasks[i] << 1) & kMasks[i])) {
                continuation = i;
                break;
            }
        }
        if (continuation <= 0) return kIllegalChar;
        std::uint32_t value = static_cast<std::uint32_t>(lead & ~kMasks[continuation] & 0xFF);
        int second = 0;
        for (int i = 0; i < continuation; ++i) {
            const int byte = ReadByte();
            if (byte < 0 || (byte & 0xC0) != 0x80) return kIllegalChar;
            if (i == 0) second = byte;
            value = (value << 6) | static_cast<std::uint32_t>(byte & 0x3F);
        }
        // Overlong forms: the value would have fitted a shorter sequence.
        bool shortest = false;
        // Tests the bits a shorter sequence could not have held. C0 AF has none of the 0x3E bits
        // set in its lead, so it is refused rather than read as '/'.
        switch (continuation + 1) {
            case 2: shortest = (lead & 0x3E) != 0; break;
            case 3: shortest = (lead & 0x1F) != 0 || (second & 0x20) != 0; break;
            case 4: shortest = (lead & 0x0F) != 0 || (second & 0x30) != 0; break;
            case 5: shortest = (lead & 0x07) != 0 || (second & 0x38) != 0; break;
        }
        if (!shortest) return kIllegalChar;
        // Surrogate values are not characters of their own in UTF-8, and U+FFFE and U+FFFF are
        // refused with them.
        if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF) return kIllegalChar;
        if (value > 0xFFFF) return kReplacementChar;  // does not fit one 16-bit unit
        // This reader is chosen only for files that begin with the mark, so the first U+FEFF is
        // that mark and is dropped; a later one is returned as a character.
        if (value == 0xFEFF && firstChar_) {
            firstChar_ = false;
            continue;
        }
        return static_cast<int>(value);
    }
}

// Puts two bytes together low byte first, whatever the file's order; ReadUtf16Char swaps
// afterwards. A single byte left at the end counts as the end of the input.
bool XMLParser::ReadUnit(std::uint16_t& unit) {
    const int low = ReadByte();
    if (low < 0) return false;
    const int high = ReadByte();
    if (high < 0) return false;
    unit = static_cast<std::uint16_t>(low | (high << 8));
    return true;
}

int XMLParser::ReadUtf16Char() {
    std::uint16_t unit = 0;
    if (!ReadUnit(unit)) return kNoChar;
    // Read low byte first, a mark of FF FE gives 0xFEFF and needs no swapping, while FE FF gives
    // 0xFFFE and turns swapping on. The loop body runs once per document, because firstChar_ is
    // cleared at its start.
    while (firstChar_) {
        firstChar_ = false;
        if (unit == 0xFEFF) byteSwap_ = false;
        else if (unit == 0xFFFE) byteSwap_ = true;
        else break;
        if (!ReadUnit(unit)) return kNoChar;
    }
    auto swapped = [this](std::uint16_t u) {
        return byteSwap_ ? static_cast<std::uint16_t>((u >> 8) | (u << 8)) : u;
    };
    unit = swapped(unit);
    // A unit in the surrogate range takes a second unit with it. The pair comes out as a single
    // replacement character; a missing or unfitting second unit returns kNoChar, which the callers
    // treat as the end.
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    std::uint16_t second = 0;
    if (!ReadUnit(second)) return kNoChar;
    second = swapped(second);
    if ((second & 0xDC00) != 0xDC00) return kNoChar;
    return kReplacementChar;  // a pair's value does not fit one 16-bit unit
}

int XMLParser::TakeChar() {
    // Most characters are ASCII bytes waiting in the block, which every reader but UTF-16's
    // hands out as they are.
    if (bufferPosition_ < bufferEnd_ && buffer_[bufferPosition_] < 0x80 && reader_ != Reader::Utf16 &&
        pushback_.empty()) {
        const int c = buffer_[bufferPosition_++];
        if (c == '\n') ++currentLine_;
        return c;
    }
    return TakeCharSlowly();
}

// Handles what the quick path cannot: pushed-back characters, UTF-16, bytes from 0x80 up and an
// empty block. Pushed-back characters go first, the last one pushed leading.
int XMLParser::TakeCharSlowly() {
    int c;
    if (!pushback_.empty()) {
        c = pushback_.back();
        pushback_.pop_back();
    } else if (!file_) {
        return kNoChar;
    } else {
        switch (reader_) {
            case Reader::Byte: c = ReadByteChar(); break;
            case Reader::Utf8: c = ReadUtf8Char(); break;
            default: c = ReadUtf16Char(); break;
        }
        // An illegal character becomes a recorded failure here, so the callers only ever have
        // kNoChar to check for.
        if (c == kIllegalChar) {
            Fail(L"Illegal Character");
            return kNoChar;
        }
        if (c == kNoChar) return kNoChar;
    }
    if (c == '\n') ++currentLine_;
    return c;
}

namespace {

// For each byte, the runs (one bit per XMLParser::Run) it may stand in.
constexpr std::array<std::uint8_t, 256> PlainRunTable() {
    // Control characters, the quote and bytes from 0x80 up stand in no run. They therefore end
    // each bulk copy and go through TakeChar, which counts lines and decodes. The bit positions
    // must follow the order of XMLParser::Run.
    std::array<std::uint8_t, 256> table{};
    for (int b = 0x20; b < 0x80; ++b) {
        if (b == '"') continue;
        std::uint8_t runs = 0;
        const bool tagSyntax = b == ' ' || b == '<' || b == '>';
        if (!tagSyntax) runs |= 1u << 0;                  // Text
        if (!tagSyntax && b != '=') runs |= 1u << 1;      // TagText
        runs |= 1u << 2;                                  // Quoted
        if (b != '>') runs |= 1u << 3;                    // Comment
        table[static_cast<std::size_t>(b)] = runs;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kPlainRuns = PlainRunTable();

}  // namespace

// Appends the plain bytes waiting in the block to the target, as a shortcut for taking them one by
// one. It does nothing while pushed-back characters wait, as those come first, or for UTF-16,
// whose bytes are not characters. A run cut by the block's end simply goes on after the next
// TakeChar.
void XMLParser::TakePlainRun(std::wstring& target, Run run) {
    if (!pushback_.empty() || reader_ == Reader::Utf16) return;
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << static_cast<int>(run));
    const std::uint8_t* const begin = buffer_.get() + bufferPosition_;
    const std::uint8_t* const end = buffer_.get() + bufferEnd_;
    const std::uint8_t* at = begin;
    while (at != end && (kPlainRuns[*at] & mask) != 0) ++at;
    if (at == begin) return;
    const std::size_t kept = target.size();
    target.resize(kept + static_cast<std::size_t>(at - begin));
    std::copy(begin, at, target.begin() + static_cast<std::ptrdiff_t>(kept));
    bufferPosition_ += static_cast<std::size_t>(at - begin);
}

// Skips blanks within the current block. It goes round TakeChar, so it has to count the line ends
// itself.
void XMLParser::SkipBlanks() {
    if (!pushback_.empty() || reader_ == Reader::Utf16) return;
    const std::uint8_t* const buffer = buffer_.get();
    while (bufferPosition_ < bufferEnd_ && IsSpace(buffer[bufferPosition_])) {
        if (buffer[bufferPosition_] == '\n') ++currentLine_;
        ++bufferPosition_;
    }
}

// Passes over comments until something else turns up. False means either the end of the document
// or a failure; failed_ tells the two apart.
bool XMLParser::ReadNextElement(XMLElement& element) {
    if (failed_) return false;
    for (;;) {
        const int result = ReadElementOnce(element);
        if (result != kCommentRead) return result == kElementRead;
    }
}

// The attributes of a start tag as its characters arrive.
struct XMLParser::StartTagState {
    // Set by a blank after the tag's name has begun; what the blank means is decided only when the
    // next character is known.
    bool pendingSpace = false;
    bool inQuotes = false;
    // Lets an empty quoted value count as finished: in a="" b the value has no characters, yet the
    // blank must end it.
    bool closingQuoteSeen = false;
    bool readingAttribute = false;
    bool readingValue = false;
    std::wstring attributeName;
    std::wstring attributeValue;

    // Ready for the next element; the texts keep their buffers.
    void Reset() {
        pendingSpace = inQuotes = closingQuoteSeen = readingAttribute = readingValue = false;
        attributeName.clear();
        attributeValue.clear();
    }

    // The attribute's value as stored (a later one of the same name replaces it).
    static std::wstring& Store(XMLParser& parser, XMLElement& element, const std::wstring& name,
                               const std::wstring& value) {
        auto& spare = parser.spareAttributes_;
        if (spare.empty()) {
            std::wstring key = name;
            parser.Decode(key);
            std::wstring decoded = value;
            parser.Decode(decoded);
            std::wstring& stored = element.attributes[std::move(key)];
            stored = std::move(decoded);
            return stored;
        }
        // A node of an earlier element: its texts keep their buffers.
        auto node = std::move(spare.back());
        spare.pop_back();
        node.key().assign(name);
        node.mapped().assign(value);
        parser.Decode(node.key());
        parser.Decode(node.mapped());
        auto inserted = element.attributes.insert(std::move(node));
        // On a repeated name the insertion hands the node back unused. Swapping the values keeps
        // the later one in the element, and the node returns to the spares.
        if (!inserted.inserted) {
            inserted.position->second.swap(inserted.node.mapped());
            spare.push_back(std::move(inserted.node));
        }
        return inserted.position->second;
    }

    // A blank inside a start tag ends an attribute once something follows it: the next
    // attribute's name, or the tag's end.
    void ApplyPendingSpace(XMLParser& parser, XMLElement& element, int c) {
        if (!pendingSpace) return;
        pendingSpace = false;
        // The blank ends the tag's name, an attribute name not followed by '=', or a value that
        // has characters or a closing quote. In a = "1" b the blanks around '=' change nothing,
        // and the one before b stores a with the value 1. Afterwards readingAttribute stays true,
        // so the next character starts a new name.
        if (!readingAttribute || (!readingValue && c != '=') ||
            (readingValue && (!attributeValue.empty() || closingQuoteSeen))) {
            if (readingAttribute) {
                Store(parser, element, attributeName, attributeValue);
                attributeName.clear();
                attributeValue.clear();
            } else {
                readingAttribute = true;
            }
            readingValue = false;
        }
    }
};

XMLParser::XMLParser() : tag_(std::make_unique<StartTagState>()) {}

// Applies the change left by the last tag, so a start tag is handed out with its parent's path and
// an end tag with its own. For <a><b>t</b></a> the paths are empty, a, a/b, a/b and a.
void XMLParser::ApplyPendingPathChange() {
    if (pendingChange_ == PathChange::Open) currentPath_.Open(pendingName_);
    else if (pendingChange_ == PathChange::Close && currentPath_.Close())
        sharedLength_ = std::min(sharedLength_, currentPath_.View().size());
    pendingChange_ = PathChange::None;
}

void XMLParser::HandOutPath(XMLElement& element) {
    const std::wstring_view path = currentPath_.View();
    // If the caller passes the same element with the same buffer and length, only the part after
    // the shared beginning is rewritten, which keeps deep documents cheap. A caller that
    // overwrites characters of the path in place would not be noticed here, so it must leave them
    // alone.
    if (&element == filled_ && element.path.data() == filledData_ && element.path.size() == filledLength_) {
        element.path.resize(sharedLength_);
        element.path.append(path.substr(sharedLength_));
    } else {
        element.path.assign(path);
    }
    filled_ = &element;
    filledData_ = element.path.data();
    filledLength_ = element.path.size();
    sharedLength_ = path.size();
}

// Reads one element, or one comment, character by character. The kind starts as None and is
// settled by what arrives: '<' makes a start tag, a following '/', '?' or "!--" and a blank turns
// that into something else, and any other character makes a text.
int XMLParser::ReadElementOnce(XMLElement& element) {
    ApplyPendingPathChange();
    element.kind = ElementKind::None;
    HandOutPath(element);
    element.value.clear();
    element.instruction.clear();
    // The attributes' nodes are kept for the next start tags (a few, so a document of many
    // attributes once holds no more memory than that).
    while (!element.attributes.empty()) {
        auto node = element.attributes.extract(element.attributes.begin());
        if (spareAttributes_.size() < kSpareAttributes) spareAttributes_.push_back(std::move(node));
    }

    StartTagState& tag = *tag_;
    tag.Reset();
    // The second half of a self-closing tag: the path already includes the element, so its
    // innermost part is the name to close and no character is read.
    if (selfClosed_) {
        selfClosed_ = false;
        element.kind = ElementKind::EndTag;
        element.value.assign(currentPath_.Innermost());
        return FinishEndTag(element);
    }
    for (;;) {
        const int c = TakeChar();
        if (c == kNoChar) {
            // Running out between elements is the normal end. Once a text, tag, comment or
            // instruction has begun, it is a failure.
            if (element.kind != ElementKind::None) Fail(L"Unexpected End of File");
            return kNothingRead;
        }
        const wchar_t ch = static_cast<wchar_t>(c);

        if (element.kind == ElementKind::Comment) {
            if (TakeCommentChar(element, ch)) return kCommentRead;
            TakePlainRun(element.instruction, Run::Comment);
            continue;
        }
        if (element.kind == ElementKind::Instruction) {
            if (TakeInstructionChar(element, c)) {
                Decode(element.value);
                return kElementRead;
            }
            continue;
        }

        bool taken = false;
        // Between quotes '<', '>', '=' and blanks are ordinary characters, in texts as well as in
        // tags. The quote itself is kept in a text and dropped in a tag.
        if (c == '"') {
            tag.inQuotes = !tag.inQuotes;
            if (element.kind == ElementKind::None || element.kind == ElementKind::Text) taken = true;
            if (!tag.inQuotes) tag.closingQuoteSeen = true;
        } else if (tag.inQuotes) {
            taken = true;
        } else if (c == '<') {
            if (element.kind == ElementKind::Text) {
                // The '<' belongs to the next element, so it is put back for the next call to
                // start with.
                pushback_.push_back(u'<');
                Decode(element.value);
                return kElementRead;
            }
            if (element.kind == ElementKind::None) {
                element.kind = ElementKind::StartTag;
            } else {
                Fail(L"Unexpected '<'");
                return kNothingRead;
            }
        } else if (c == '>') {
            if (element.kind == ElementKind::StartTag) return FinishStartTag(element, tag);
            if (element.kind == ElementKind::EndTag) return FinishEndTag(element);
            Fail(L"Unexpected '>'");
            return kNothingRead;
        } else if (c == '/' && element.kind == ElementKind::StartTag && element.value.empty()) {
            element.kind = ElementKind::EndTag;
        } else if (c == '?' && element.kind == ElementKind::StartTag && element.value.empty()) {
            element.kind = ElementKind::Instruction;
        } else if (IsSpace(c)) {
            // Blanks before the first character are dropped, and later ones are only noted. A run
            // of them thus becomes one space, and one at the end of a text disappears.
            if (!element.value.empty()) tag.pendingSpace = true;
            // The tag's text must be exactly "!--" when the blank comes. Blanks after that one are
            // part of the comment and are not skipped.
            if (element.kind == ElementKind::StartTag && std::wstring_view(element.value) == L"!--") element.kind = ElementKind::Comment;
            else SkipBlanks();  // the blanks after it would change nothing more
        } else if (c <= 0x20) {
            Fail(L"Illegal Character");
            return kNothingRead;
        } else {
            taken = true;
        }
        if (!taken) continue;

        if (element.kind == ElementKind::None) element.kind = ElementKind::Text;
        if (element.kind == ElementKind::StartTag) {
            // Comes before the character is placed, since it may store the finished attribute and
            // clear the texts the character is about to go into.
            tag.ApplyPendingSpace(*this, element, c);
            // Quote characters never get here: they are not taken inside a tag.
            const Run run = tag.inQuotes ? Run::Quoted : Run::TagText;
            if (!tag.readingAttribute) {
                element.value += ch;
                TakePlainRun(element.value, run);
            } else if (c == '=' && !tag.inQuotes) {
                // From here characters go to the value. closingQuoteSeen is cleared so that a
                // quote closed earlier in the tag does not end this value too soon.
                tag.readingValue = true;
                tag.closingQuoteSeen = false;
            } else {
                std::wstring& target = tag.readingValue ? tag.attributeValue : tag.attributeName;
                target += ch;
                TakePlainRun(target, run);
            }
        } else {
            // Writes the one space that stands for the blanks, now that a character is known to
            // follow.
            if (tag.pendingSpace) {
                element.value += L' ';
                tag.pendingSpace = false;
            }
            element.value += ch;
            TakePlainRun(element.value, tag.inQuotes ? Run::Quoted : Run::Text);
        }
    }
}

// Collects the comment in `instruction` and returns true once "-->" ends it, with those three
// characters cut off.
bool XMLParser::TakeCommentChar(XMLElement& element, wchar_t ch) {
    element.instruction += ch;
    const std::size_t n = element.instruction.size();
    if (ch != L'>' || n < 3 || element.instruction[n - 2] != L'-' || element.instruction[n - 3] != L'-') return false;
    element.instruction.resize(n - 3);
    return true;
}

bool XMLParser::TakeInstructionChar(XMLElement& element, int c) {
    const wchar_t ch = static_cast<wchar_t>(c);
    // The name runs up to the first blank and everything from that blank on is the instruction, so
    // <?xml version="1.0"?> gives xml and the rest with its leading blank. The closing "?>" is cut
    // from whichever text it ended up in.
    std::wstring& target = (element.instruction.empty() && !IsSpace(c)) ? element.value : element.instruction;
    target += ch;
    const std::size_t n = target.size();
    if (ch != L'>' || n < 2 || target[n - 2] != L'?') return false;
    target.resize(n - 2);
    return true;
}

// Called at the '>' of a start tag. It stores the last attribute, works out whether the tag closes
// itself and leaves the opening of the path to the next read.
int XMLParser::FinishStartTag(XMLElement& element, StartTagState& tag) {
    bool selfClosing = false;
    if (tag.attributeName == L"/") {
        // A lone '/' before '>' closes the tag, with or without a blank after it.
        selfClosing = true;
    } else {
        // A blank before '>' ends the last attribute: its value keeps a final '/'.
        tag.ApplyPendingSpace(*this, element, '>');
        if (!tag.attributeName.empty()) {
            // In <a b="1"/> the '/' after the quote is still added to the value, which is "1/"
            // here; the slash is cut off and marks the tag as self-closing.
            std::wstring* const last = &StartTagState::Store(*this, element, tag.attributeName, tag.attributeValue);
            // A value ending in '/' right before '>' marks a self-closing tag.
            if (!last->empty() && last->back() == L'/') {
                // The value is decoded again from its text as written: decoding the decoded
                // value would read "&amp;x;" as an unknown entity.
                const std::wstring_view written(tag.attributeValue);
                *last = DecodeXmlEntities(written.substr(0, written.size() - 1));
                selfClosing = true;
            }
        } else if (!element.value.empty() && element.value.back() == L'/') {
            element.value.pop_back();
            selfClosing = true;
        }
    }
    // Checked before the path changes, and with the slashes in the name counted as levels, so the
    // path never gets deeper than kMaxDepth.
    if (currentPath_.DepthWith(element.value) > kMaxDepth) {
        failedOnDepth_ = true;
        Fail(L"Elements Nested Deeper Than " + std::to_wstring(kMaxDepth));
        return kNothingRead;
    }
    if (selfClosing) {
        // The end tag "</name>" follows, as if written. A name of plain characters without a
        // slash reads back as itself and matches, so that end tag is handed out at once; any
        // other is read back from the pushback, where blanks and slashes in it count as they
        // do in an end tag.
        const bool plain = std::all_of(element.value.begin(), element.value.end(), [](wchar_t c) {
            return c < 0x80 && c != L'/' &&
                   (kPlainRuns[static_cast<std::size_t>(c)] & (1u << static_cast<int>(Run::TagText))) != 0;
        });
        if (plain) {
            selfClosed_ = true;
        } else {
            const std::wstring endTag = L"</" + element.value + L">";
            // Pushed in reverse because characters are taken from the back: for </b> the '>' goes
            // in first and the '<' comes out first.
            for (auto it = endTag.rbegin(); it != endTag.rend(); ++it) pushback_.push_back(static_cast<char16_t>(*it));
        }
        tag.attributeName.clear();
    }
    pendingChange_ = PathChange::Open;
    // The path keeps the name undecoded because FinishEndTag compares it with the end tag's
    // undecoded text.
    pendingName_.assign(element.value);  // as written, in its kept buffer
    Decode(element.value);
    return kElementRead;
}

// Checks the end tag against the innermost open part and leaves the closing of the path to the
// next read, so this element still shows the path it closes.
int XMLParser::FinishEndTag(XMLElement& element) {
    if (currentPath_.Depth() == 0) {
        Fail(L"Unexpected End");
        return kNothingRead;
    }
    const std::wstring_view startName = currentPath_.Innermost();
    if (startName != element.value) {
        Fail(L"End '" + element.value + L"' Doesn't Match Start '" + std::wstring(startName) + L"'");
        return kNothingRead;
    }
    pendingChange_ = PathChange::Close;
    // Decoded only after the comparison; a name containing an entity would not match its start
    // otherwise.
    Decode(element.value);
    return kElementRead;
}

void XMLParser::Decode(std::wstring& text) { DecodeXmlEntitiesInPlace(text); }

}  // namespace Lumo

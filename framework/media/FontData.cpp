/*
 * Fills the data of a bitmap font and answers lookups in it. Both readers refuse to run once
 * `loaded` is set, and both put their glyphs in layers kept in a list, with an upper-case name map
 * pointing into it. The descriptor route first records the application and source file, because
 * error reports need the one and relative image names are resolved against the other. Characters
 * are stored in pages of 256 that come into being on first write.
 */
#include "framework/media/FontData.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "framework/media/MediaHost.h"
#include "framework/base/PathUtils.h"
#include "framework/base/StringUtils.h"
#include "framework/display/MemoryImage.h"
#include "platform/files.h"

namespace Lumo {

namespace {

// Error texts and statements are shown cut to what a 256-byte buffer holds.
constexpr std::size_t kMessagePieceLimit = 255;

std::string MessagePiece(const std::wstring& text)
{
    std::string narrow = NarrowStringReplacing(text);
    if (narrow.size() > kMessagePieceLimit)
        narrow.resize(kMessagePieceLimit);
    return narrow;
}

// Reads the width file's numbers and characters the way a formatted C read does: blanks
// are skipped before each item.
class WidthFileReader {
public:
    explicit WidthFileReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    // On failure `value` is left alone and only blanks are consumed, so a lone sign such as "-x"
    // is still unread afterwards.
    bool ReadInt(int& value)
    {
        SkipBlanks();
        std::size_t pos = pos_;
        bool negative = false;
        if (pos < bytes_.size() && (bytes_[pos] == '-' || bytes_[pos] == '+'))
            negative = bytes_[pos++] == '-';
        const std::size_t digitsStart = pos;
        long long v = 0;
        while (pos < bytes_.size() && bytes_[pos] >= '0' && bytes_[pos] <= '9') {
            // Capping at 2^31 after each digit keeps long numbers from overflowing while still
            // allowing INT32_MIN: "99999999999" ends as 2147483647 and "-99999999999" as
            // -2147483648.
            v = std::min<long long>(v * 10 + (bytes_[pos] - '0'), 1LL << 31);
            ++pos;
        }
        if (pos == digitsStart)
            return false;
        pos_ = pos;
        v = negative ? -v : v;
        value = static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
        return true;
    }

    // The next non-blank byte, taken as 0..255; false at the end.
    bool ReadChar(std::uint8_t& c)
    {
        SkipBlanks();
        if (pos_ >= bytes_.size())
            return false;
        c = bytes_[pos_++];
        return true;
    }

    // Blanks are not skipped here, so a file ending in a newline is not yet at its end; the next
    // ReadChar then fails instead.
    bool AtEnd() const { return pos_ >= bytes_.size(); }

private:
    void SkipBlanks()
    {
        while (pos_ < bytes_.size() && std::isspace(bytes_[pos_]) != 0)
            ++pos_;
    }

    // Held by reference: the bytes must outlive the reader.
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

void AssignImageRef(SharedImageRef& to, const SharedImageRef& from)
{
    if (from.GetEntry() != nullptr)
        to = from;
    else
        to = from.GetImage();
}

// --- Layers -----------------------------------------------------------------------------------

FontLayer::FontLayer(const FontLayer& other)
    : fontData(other.fontData), requiredTags(other.requiredTags), excludedTags(other.excludedTags),
      colorMult(other.colorMult), colorAdd(other.colorAdd), image(other.image), drawMode(other.drawMode),
      offset(other.offset), spacing(other.spacing), minPointSize(other.minPointSize),
      maxPointSize(other.maxPointSize), pointSize(other.pointSize), ascent(other.ascent),
      ascentPadding(other.ascentPadding), explicitHeight(other.explicitHeight), height(other.height),
      lineSpacingOffset(other.lineSpacingOffset), baseOrder(other.baseOrder)
{
    // Pages are copied in depth, so changing a glyph in the copy leaves the source layer alone.
    // Absent pages stay absent.
    for (std::size_t p = 0; p < charPages.size(); ++p) {
        if (other.charPages[p])
            charPages[p] = std::make_unique<CharPage>(*other.charPages[p]);
    }
}

const CharData* FontLayer::FindChar(wchar_t c) const
{
    // The low 16 bits choose the place: 0x20AC is entry 0xAC of page 0x20. The mask keeps the page
    // index below 256 where wchar_t is wider.
    const auto code = static_cast<std::uint32_t>(c) & 0xFFFF;
    const CharPage* page = charPages[code >> 8].get();
    return page != nullptr ? &(*page)[code & 0xFF] : nullptr;
}

CharData& FontLayer::CharAt(wchar_t c)
{
    const auto code = static_cast<std::uint32_t>(c) & 0xFFFF;
    std::unique_ptr<CharPage>& page = charPages[code >> 8];
    if (!page)
        page = std::make_unique<CharPage>();
    return (*page)[code & 0xFF];
}

// --- Font data --------------------------------------------------------------------------------

FontData::FontData()
{
    // Each character starts out mapped to itself.
    for (std::size_t i = 0; i < charMap.size(); ++i)
        charMap[i] = static_cast<std::uint8_t>(i);
}

FontData::~FontData()
{
    // Clearing here drops the layers and their image references before the members are destroyed,
    // and with them `ownedImages`, which those layers may point to. The name map goes before the
    // list it points into.
    definitions.clear();
    imageCache.clear();
    layerMap.clear();
    layers.clear();
}

void FontData::Release()
{
    // fetch_sub gives the count before the subtraction, so 1 means this was the last reference.
    // The object must have been created with new.
    if (refCount.fetch_sub(1) == 1)
        delete this;
}

FontLayer& FontData::AppendLayer(const std::wstring& upperName, const FontLayer* source)
{
    if (source != nullptr)
        layers.emplace_back(*source);
    else
        layers.emplace_back(this);
    FontLayer& layer = layers.back();
    layer.fontData = this;
    // The pointer stays good as layers are added because list elements do not move. A name already
    // in the map keeps its earlier layer; the new one is then reachable only through `layers`.
    // Names must be upper case, since FindLayer looks them up that way.
    layerMap.emplace(upperName, &layer);
    return layer;
}

bool FontData::ReadDescriptorFile(MediaHost* application, const std::string& fileName)
{
    if (loaded)
        return false;
    app = application;
    // An empty statement keeps the line number out of errors reported before any statement has
    // been read.
    statementText.clear();
    errorHeader = "Font Descriptor Error in " + fileName + "\r\n";
    sourceFile = fileName;
    loaded = ReadDescriptor(fileName);
    return true;
}

bool FontData::ReadDescriptorWithImage(MemoryImage* stripImage, const std::string& widthFile)
{
    if (loaded)
        return false;
    FontLayer& layer = AppendLayer(std::wstring(), nullptr);
    layer.image = stripImage;
    const int imageWidth = stripImage != nullptr ? stripImage->GetWidth() : 0;
    const int imageHeight = stripImage != nullptr ? stripImage->GetHeight() : 0;
    layer.height = imageHeight;
    layer.ascent = imageHeight;

    const std::optional<std::string> found = platform::resolve_data_path(widthFile);
    if (!found)
        return false;
    const std::optional<std::vector<std::uint8_t>> bytes = platform::read_file(*found);
    if (!bytes)
        return false;
    sourceFile = widthFile;
    layer.CharAt(0);

    WidthFileReader reader(*bytes);
    int spaceWidth = 0;
    int ascent = 0;
    if (!reader.ReadInt(spaceWidth) || !reader.ReadInt(ascent))
        return false;
    // The space has its width given up front because ReadChar skips blanks and could never deliver
    // it as a character.
    layer.CharAt(L' ').width = std::max(spaceWidth, 0);
    layer.ascent = ascent;

    const Rect strip(0, 0, imageWidth, imageHeight);
    long long x = 0;
    while (!reader.AtEnd()) {
        std::uint8_t c = 0;
        int w = 0;
        // A zero byte or a missing number ends the list without failing: the characters read so
        // far are kept.
        if (!reader.ReadChar(c) || c == 0 || !reader.ReadInt(w))
            break;
        w = std::max(w, 0);
        CharData& data = layer.CharAt(static_cast<wchar_t>(c));
        // `x` is 64-bit because the sum of many widths can exceed an int. The rectangle is cut to
        // the strip but the advance is not: in a strip 100 wide, a width of 20 at x = 90 gives a
        // rectangle 10 wide and an advance of 20.
        const int left = static_cast<int>(std::min<long long>(x, imageWidth));
        data.imageRect = Rect(left, 0, w, imageHeight).Intersection(strip);
        data.width = w;
        x += w;
    }

    // A letter without width borrows its other case: with only "A" listed, 'a' maps to 'A'. For
    // one pair the two loops exclude each other, since each needs one width to be zero and the
    // other not.
    for (wchar_t upper = L'A'; upper <= L'Z'; ++upper) {
        const wchar_t lower = upper + 32;
        if (layer.CharAt(upper).width == 0 && layer.CharAt(lower).width != 0)
            charMap[static_cast<std::size_t>(upper)] = static_cast<std::uint8_t>(lower);
    }
    for (wchar_t lower = L'a'; lower <= L'z'; ++lower) {
        const wchar_t upper = lower - 32;
        if (layer.CharAt(lower).width == 0 && layer.CharAt(upper).width != 0)
            charMap[static_cast<std::size_t>(lower)] = static_cast<std::uint8_t>(upper);
    }
    // Set only here, so a font whose width file could not be read or lacks its two leading numbers
    // builds no active layers.
    loaded = true;
    return true;
}

bool FontData::ReportError(const std::wstring& text)
{
    // The constant false result lets callers report and fail in one return statement.
    if (app == nullptr)
        return false;
    std::string message = errorHeader + MessagePiece(text);
    if (!statementText.empty()) {
        char line[32];
        std::snprintf(line, sizeof line, "%d:\r\n\r\n", currentLine);
        message += " on Line ";
        message += line;
        message += MessagePiece(statementText);
    }
    app->ShowErrorBox(message);
    return false;
}

FontLayer* FontData::FindLayer(const DataElement* argument)
{
    // A list gives null without a message. The cast below relies on this check.
    if (argument->isList)
        return nullptr;
    const auto found = layerMap.find(WStringToUpper(static_cast<const SingleDataElementW*>(argument)->text));
    if (found == layerMap.end()) {
        ReportError(L"Undefined Layer");
        return nullptr;
    }
    return found->second;
}

bool FontData::LoadLayerImage(FontLayer& layer, const std::wstring& fileName)
{
    const std::string name = NarrowStringReplacing(fileName);
    const bool hasDrive = name.size() >= 2 && name[1] == ':';
    const std::string folder = GetPathDirectory(sourceFile);
    const std::string path = hasDrive || folder.empty() ? name : ResolveRelativePath(name, folder);

    // The cache is keyed by the resolved path and is consulted before the application is needed.
    // Failed loads are not entered, so a later request tries again.
    const auto cached = imageCache.find(path);
    if (cached != imageCache.end()) {
        AssignImageRef(layer.image, cached->second);
        return true;
    }
    if (app == nullptr)
        return ReportError(L"Failed to Load Image");
    bool created = false;
    SharedImageRef ref = app->AcquireSharedImage(path, std::string(), &created);
    MemoryImage* image = ref.GetImage();
    if (image == nullptr)
        return ReportError(L"Failed to Load Image");
    // The image may be shared with other users, so it is converted only by the call that created
    // it.
    if (created)
        image->ConvertToPalette();
    AssignImageRef(layer.image, ref);
    AssignImageRef(imageCache[path], ref);
    return true;
}

}  // namespace Lumo

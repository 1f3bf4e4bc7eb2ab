// The commands of the font descriptor language, run statement by statement on FontData.
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "framework/base/NumberUtils.h"
#include "framework/base/StringUtils.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/FontData.h"

namespace Lumo {

namespace {

const wchar_t kInvalidParameterType[] = L"Invalid Paramater Type";
const wchar_t kListSizeMismatch[] = L"List Size Mismatch";

// The cast is unchecked, so the caller must know that the element is not a list.
const std::wstring& TextOf(const DataElement* element)
{
    return static_cast<const SingleDataElementW*>(element)->text;
}

// A colour fraction in 0..255 units, cut toward zero.
int ColorUnits(double fraction) { return TruncateToInt(fraction * 255.0); }

}  // namespace

// Reads the arguments of one statement; every failed conversion marks the statement as
// having a type error, which is reported once at its end.
class FontArgs {
public:
    // Keeps references to the font and the statement's items, so it must not outlive either. The
    // handlers use it as a local.
    FontArgs(FontData& font, const ListDataElement& statement) : font_(font), items_(statement.items) {}

    // There is no range check: RunCommand has already compared the item count with the table.
    // Index 0 is the command word and the arguments start at 1.
    const DataElement* At(int i) const { return items_[static_cast<std::size_t>(i)]; }

    // Parses the word as it stands, without looking up a definition. A failure still returns a
    // number, so callers must test typeError before using it.
    int RawInt(int i)
    {
        std::int32_t value = 0;
        if (At(i)->isList || !ParseInt(TextOf(At(i)), value))
            typeError = true;
        return value;
    }
    // Null for an unknown layer, which also counts as a type error. Handlers therefore test
    // typeError before they touch the pointer.
    FontLayer* Layer(int i)
    {
        FontLayer* layer = font_.FindLayer(At(i));
        if (layer == nullptr)
            typeError = true;
        return layer;
    }
    // Points into the statement itself, with no copy and no lookup, so a command can take a name
    // that is not defined yet. Null for a list.
    const std::wstring* Name(int i)
    {
        if (At(i)->isList) {
            typeError = true;
            return nullptr;
        }
        return &TextOf(At(i));
    }
    std::wstring String(int i)
    {
        std::wstring out;
        if (!font_.DataToString(At(i), out))
            typeError = true;
        return out;
    }
    std::vector<std::wstring> Strings(int i)
    {
        std::vector<std::wstring> out;
        if (!font_.DataToStringList(At(i), out))
            typeError = true;
        return out;
    }
    // A requiredSize of -1 accepts any length. A wrong length counts as a type error here, not as
    // a list size mismatch, so a handler may index up to the required size once typeError is
    // clear.
    std::vector<int> Ints(int i, int requiredSize = -1)
    {
        std::vector<int> out;
        if (!font_.DataToIntList(At(i), out) || (requiredSize >= 0 && static_cast<int>(out.size()) != requiredSize))
            typeError = true;
        return out;
    }
    std::vector<double> Doubles(int i, int requiredSize)
    {
        std::vector<double> out;
        if (!font_.DataToDoubleList(At(i), out) || static_cast<int>(out.size()) != requiredSize)
            typeError = true;
        return out;
    }
    bool List(int i, ListDataElement& out)
    {
        if (!font_.DataToList(At(i), out))
            typeError = true;
        // Also false when an earlier argument failed, since the flag covers the whole statement.
        return !typeError;
    }
    // The outcome of the statement: a type error, else a size mismatch, else success.
    bool Finish(bool sizeMismatch = false)
    {
        // The type error goes first because a list that failed to convert may also have the wrong
        // length, and the mismatch would then only be a consequence.
        if (typeError)
            return font_.ReportError(kInvalidParameterType);
        if (sizeMismatch)
            return font_.ReportError(kListSizeMismatch);
        return true;
    }

    // Nothing clears it again, so one bad argument or list entry decides the outcome of the
    // statement. Handlers set it too, for entries they find unusable.
    bool typeError = false;

private:
    FontData& font_;
    const std::vector<DataElement*>& items_;
};

// Looks the first word up in the table, checks the item count and runs the handler. The statement
// must not be empty and must begin with a word, not a list.
bool FontData::RunCommand(ListDataElement* statement)
{
    using Handler = std::function<bool(FontData&, const ListDataElement&)>;
    struct Command {
        const wchar_t* name;
        // The number of items with the command word included: LAYERSETASCENT with a layer and a
        // value is 3.
        int count;
        Handler run;
    };
    // Built once and shared by every FontData, which is why the handlers capture nothing and get
    // the font as a parameter. Names must be in upper case here, since the word is upper-cased
    // before the comparison.
    static const Command kCommands[] = {
        {L"DEFINE", 3, [](FontData& f, const ListDataElement& a) { return f.CommandDefine(a); }},
        {L"CREATEHORZSPANRECTLIST", 4,
         [](FontData& f, const ListDataElement& a) { return f.CommandCreateHorzSpanRectList(a); }},
        {L"SETDEFAULTPOINTSIZE", 2,
         [](FontData& f, const ListDataElement& a) {
             FontArgs args(f, a);
             const int size = args.RawInt(1);
             if (!args.typeError)
                 f.defaultPointSize = size;
             return args.Finish();
         }},
        {L"SETCHARMAP", 3, [](FontData& f, const ListDataElement& a) { return f.CommandSetCharMap(a); }},
        {L"CREATELAYER", 2, [](FontData& f, const ListDataElement& a) { return f.CommandCreateLayer(a, false); }},
        {L"CREATELAYERFROM", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandCreateLayer(a, true); }},
        {L"LAYERREQUIRETAGS", 3, [](FontData& f, const ListDataElement& a) { return f.CommandLayerTags(a, true); }},
        {L"LAYEREXCLUDETAGS", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerTags(a, false); }},
        {L"LAYERPOINTRANGE", 4, [](FontData& f, const ListDataElement& a) { return f.CommandLayerPointRange(a); }},
        {L"LAYERSETPOINTSIZE", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerInt(a, &FontLayer::pointSize); }},
        {L"LAYERSETIMAGE", 3, [](FontData& f, const ListDataElement& a) { return f.CommandLayerSetImage(a); }},
        {L"LAYERSETDRAWMODE", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerSetDrawMode(a); }},
        {L"LAYERSETCOLORMULT", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerColor(a, &FontLayer::colorMult); }},
        {L"LAYERSETCOLORADD", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerColor(a, &FontLayer::colorAdd); }},
        {L"LAYERSETASCENT", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerInt(a, &FontLayer::ascent); }},
        {L"LAYERSETASCENTPADDING", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerInt(a, &FontLayer::ascentPadding); }},
        {L"LAYERSETLINESPACINGOFFSET", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerInt(a, &FontLayer::lineSpacingOffset); }},
        {L"LAYERSETOFFSET", 3, [](FontData& f, const ListDataElement& a) { return f.CommandLayerSetOffset(a); }},
        {L"LAYERSETCHARWIDTHS", 4,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerCharInts(a, &CharData::width); }},
        {L"LAYERSETSPACING", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerInt(a, &FontLayer::spacing); }},
        {L"LAYERSETIMAGEMAP", 4,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerSetImageMap(a); }},
        {L"LAYERSETCHAROFFSETS", 4,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerSetCharOffsets(a); }},
        {L"LAYERSETKERNINGPAIRS", 4,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerSetKerningPairs(a); }},
        {L"LAYERSETBASEORDER", 3,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerInt(a, &FontLayer::baseOrder); }},
        {L"LAYERSETCHARORDERS", 4,
         [](FontData& f, const ListDataElement& a) { return f.CommandLayerCharInts(a, &CharData::order); }},
    };

    const std::wstring word = WStringToUpper(TextOf(statement->items.front()));
    for (const Command& command : kCommands) {
        if (word != command.name)
            continue;
        // The handlers index their arguments without checking, so a wrong count must stop here.
        if (static_cast<int>(statement->items.size()) != command.count)
            return ReportError(L"Invalid Number of Parameters");
        return command.run(*this, *statement);
    }
    return ReportError(L"Unknown Command");
}

// The name must be a plain word, not a literal or a list. The value is resolved now and stored as
// a copy: after A is defined as 5 and B as A, giving A the value 6 leaves B at 5.
bool FontData::CommandDefine(const ListDataElement& statement)
{
    const DataElement* name = statement.items[1];
    const DataElement* value = statement.items[2];
    if (name->isList || IsLiteral(TextOf(name)))
        return ReportError(kInvalidParameterType);
    RemoveDefinition(TextOf(name));
    if (value->isList) {
        // Owned here until it is complete, so a failed Dereference frees the partly built list.
        // After release() it belongs to the definitions.
        auto list = std::make_unique<ListDataElement>();
        if (!Dereference(static_cast<const ListDataElement*>(value), list.get()))
            return false;
        SetDefinition(TextOf(name), list.release());
        return true;
    }
    const DataElement* defined = FindDefinition(TextOf(value));
    SetDefinition(TextOf(name), defined != nullptr ? defined->Duplicate() : value->Duplicate());
    return true;
}

// Cuts a row of side-by-side rectangles out of a start rectangle and a list of widths, in the form
// that LAYERSETIMAGEMAP reads. The third number of the start rectangle is not used: 10, 0, 99, 16
// with widths 5 and 7 gives 10, 0, 5, 16 and 15, 0, 7, 16.
bool FontData::CommandCreateHorzSpanRectList(const ListDataElement& statement)
{
    FontArgs args(*this, statement);
    const std::wstring* name = args.Name(1);
    const std::vector<int> rect = args.Ints(2, 4);
    const std::vector<int> widths = args.Ints(3);
    if (args.typeError)
        return args.Finish();
    auto list = std::make_unique<ListDataElement>();
    // Summed in 64 bits so that adding widths cannot overflow; the value is narrowed to 32 bits
    // when it is written as text.
    long long x = rect[0];
    for (int width : widths) {
        auto* item = new ListDataElement;
        for (long long v : {x, static_cast<long long>(rect[1]), static_cast<long long>(width),
                            static_cast<long long>(rect[3])}) {
            item->items.push_back(new SingleDataElementW(std::to_wstring(static_cast<std::int32_t>(v))));
        }
        list->items.push_back(item);
        x += width;
    }
    SetDefinition(*name, list.release());
    return true;
}

// Pairs the two lists by position. An entry that is not exactly one character is skipped and
// reported at the end, while the other pairs still take effect.
bool FontData::CommandSetCharMap(const ListDataElement& statement)
{
    FontArgs args(*this, statement);
    const std::vector<std::wstring> sources = args.Strings(1);
    const std::vector<std::wstring> targets = args.Strings(2);
    if (args.typeError || sources.size() != targets.size())
        return args.Finish(sources.size() != targets.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].size() != 1 || targets[i].size() != 1) {
            args.typeError = true;
            continue;
        }
        // Both sides are cut to their low byte to stay within 0..255, so character 0x0141 shares
        // the entry of 0x41.
        charMap[static_cast<std::size_t>(sources[i][0]) & 0xFF] = static_cast<std::uint8_t>(targets[i][0] & 0xFF);
    }
    return args.Finish();
}

bool FontData::CommandCreateLayer(const ListDataElement& statement, bool fromSource)
{
    FontArgs args(*this, statement);
    const std::wstring* name = args.Name(1);
    // An unknown source layer is a type error, so no layer is created from it.
    const FontLayer* source = fromSource ? args.Layer(2) : nullptr;
    if (args.typeError)
        return args.Finish();
    const std::wstring upper = WStringToUpper(*name);
    // Must be asked before AppendLayer, which adds the name. A repeated name is reported, yet the
    // layer is still appended and the statement succeeds.
    const bool exists = layerMap.count(upper) != 0;
    AppendLayer(upper, source);
    if (exists)
        ReportError(L"Layer Already Exists");
    return true;
}

bool FontData::CommandLayerTags(const ListDataElement& statement, bool required)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const std::vector<std::wstring> tags = args.Strings(2);
    if (args.typeError)
        return args.Finish();
    // Tags are added to those of earlier statements, not put in their place, and are stored in
    // upper case.
    std::vector<std::wstring>& into = required ? layer->requiredTags : layer->excludedTags;
    for (const std::wstring& tag : tags)
        into.push_back(WStringToUpper(tag));
    return true;
}

// Both numbers are read before either is stored, so a bad one leaves the old range whole.
bool FontData::CommandLayerPointRange(const ListDataElement& statement)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const int minimum = args.RawInt(2);
    const int maximum = args.RawInt(3);
    if (args.typeError)
        return args.Finish();
    layer->minPointSize = minimum;
    layer->maxPointSize = maximum;
    return true;
}

// One handler for all plain integer settings of a layer; the table in RunCommand passes the field
// to write, such as ascent or spacing.
bool FontData::CommandLayerInt(const ListDataElement& statement, int FontLayer::*field)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const int value = args.RawInt(2);
    if (args.typeError)
        return args.Finish();
    layer->*field = value;
    return true;
}

bool FontData::CommandLayerSetImage(const ListDataElement& statement)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const std::wstring file = args.String(2);
    if (args.typeError)
        return args.Finish();
    // The arguments are good by now, so the outcome of the statement is that of the image load.
    return LoadLayerImage(*layer, file);
}

bool FontData::CommandLayerSetDrawMode(const ListDataElement& statement)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const int mode = args.RawInt(2);
    // A number other than 0 or 1 is reported like a word that is no number. An unreadable mode
    // stays an error even if its value passes this test.
    if (mode != 0 && mode != 1)
        args.typeError = true;
    if (args.typeError)
        return args.Finish();
    layer->drawMode = mode;
    return true;
}

// Takes exactly four fractions and stores them in 255 units, cut and not rounded: 1.0 becomes 255
// and 0.5 becomes 127.
bool FontData::CommandLayerColor(const ListDataElement& statement, Color FontLayer::*field)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const std::vector<double> values = args.Doubles(2, 4);
    if (args.typeError)
        return args.Finish();
    layer->*field = Color(ColorUnits(values[0]), ColorUnits(values[1]), ColorUnits(values[2]), ColorUnits(values[3]));
    return true;
}

bool FontData::CommandLayerSetOffset(const ListDataElement& statement)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const std::vector<int> offset = args.Ints(2, 2);
    if (args.typeError)
        return args.Finish();
    layer->offset = Point{offset[0], offset[1]};
    return true;
}

// Gives each listed character the value at the same position, in the field chosen by RunCommand
// (width or order). Entries that are not one character are skipped and reported at the end.
bool FontData::CommandLayerCharInts(const ListDataElement& statement, int CharData::*field)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const std::vector<std::wstring> chars = args.Strings(2);
    const std::vector<int> values = args.Ints(3);
    if (args.typeError || chars.size() != values.size())
        return args.Finish(chars.size() != values.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].size() != 1) {
            args.typeError = true;
            continue;
        }
        layer->CharAt(chars[i][0]).*field = values[i];
    }
    return args.Finish();
}

// Gives each character its rectangle in the layer image, then works out the layer height. The
// image must be set before, because the rectangles are checked against its size.
bool FontData::CommandLayerSetImageMap(const ListDataElement& statement)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const std::vector<std::wstring> chars = args.Strings(2);
    ListDataElement rects;
    args.List(3, rects);
    if (args.typeError || chars.size() != rects.items.size())
        return args.Finish(chars.size() != rects.items.size());
    MemoryImage* image = layer->image.GetImage();
    if (image == nullptr)
        return ReportError(L"Layer image not set");
    // A rectangle may touch the edge but not cross it: in an image 100 wide, x 90 with width 10
    // fits and width 11 does not. Crossing it ends the statement at once, with the rectangles
    // before it already stored; a malformed entry is only skipped.
    const std::int64_t imageWidth = image->GetWidth();
    const std::int64_t imageHeight = image->GetHeight();
    for (std::size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> r;
        if (chars[i].size() != 1 || !DataToIntList(rects.items[i], r) || r.size() != 4) {
            args.typeError = true;
            continue;
        }
        // In 64 bits, so a huge width cannot wrap round into the image.
        if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || std::int64_t{r[0]} + r[2] > imageWidth ||
            std::int64_t{r[1]} + r[3] > imageHeight)
            return ReportError(L"Image rectangle out of bounds");
        layer->CharAt(chars[i][0]).imageRect = Rect(r[0], r[1], r[2], r[3]);
    }
    // Covers every character of the layer, not just those listed here. The tallest rectangle
    // height plus y offset wins: 12 with offset 3 beats 14 with offset 0, giving 15. It never
    // falls below 0.
    std::int64_t height = 0;
    for (const std::unique_ptr<CharPage>& page : layer->charPages) {
        if (!page)
            continue;
        for (const CharData& data : *page)
            height = std::max<std::int64_t>(height, std::int64_t{data.imageRect.height} + data.offset.y);
    }
    // Limited before the cast, so a sum beyond the int range cannot turn negative.
    layer->height = static_cast<int>(std::min<std::int64_t>(height, std::numeric_limits<int>::max()));
    return args.Finish();
}

// Pairs characters with x and y offsets. The layer height is not touched here, so a new y offset
// counts only when the height is next worked out, as CommandLayerSetImageMap does.
bool FontData::CommandLayerSetCharOffsets(const ListDataElement& statement)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const std::vector<std::wstring> chars = args.Strings(2);
    ListDataElement offsets;
    args.List(3, offsets);
    if (args.typeError || chars.size() != offsets.items.size())
        return args.Finish(chars.size() != offsets.items.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> o;
        if (chars[i].size() != 1 || !DataToIntList(offsets.items[i], o) || o.size() != 2) {
            args.typeError = true;
            continue;
        }
        layer->CharAt(chars[i][0]).offset = Point{o[0], o[1]};
    }
    return args.Finish();
}

// Each pair is a string of two characters. The value is stored with the first one under the second
// as key, so the entry for "AV" is kept with A.
bool FontData::CommandLayerSetKerningPairs(const ListDataElement& statement)
{
    FontArgs args(*this, statement);
    FontLayer* layer = args.Layer(1);
    const std::vector<std::wstring> pairs = args.Strings(2);
    const std::vector<int> values = args.Ints(3);
    if (args.typeError || pairs.size() != values.size())
        return args.Finish(pairs.size() != values.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].size() != 2) {
            args.typeError = true;
            continue;
        }
        // The high byte of the 16-bit character selects its page: 0x0041 is on page 0 and 0x0141
        // on page 1.
        const auto first = static_cast<std::uint32_t>(pairs[i][0]) & 0xFFFF;
        // Kerning never creates a page: the pairs from a character without one on are
        // ignored, and so are the type errors before them.
        if (!layer->HasPage(static_cast<int>(first >> 8)))
            return true;
        // Kept as a signed byte: -3 becomes 253 under the mask and -3 again in the cast. Values
        // outside -128..127 wrap, so 200 is stored as -56.
        layer->CharAt(pairs[i][0]).kerningOffsets[pairs[i][1]] = static_cast<std::int8_t>(values[i] & 0xFF);
    }
    return args.Finish();
}

}  // namespace Lumo

/*
 * Turns an XML manifest into records filed by kind and id, and keeps the first error met on the
 * way. ReadManifestFile finds the root, ReadManifestGroups walks the sections, ReadGroupElements
 * hands each child to the reader for its tag, and the image, sound and font readers file their
 * record through ReadResourceCommon before filling in the rest. The steps share parser_, the
 * current group with its list, and the default path and id prefix, so the order of elements in the
 * manifest matters. A reader that returns false stops the walk.
 */
#include "framework/media/ResourceManager.h"

#include <algorithm>

#include "framework/base/PathUtils.h"
#include "framework/base/StringUtils.h"
#include "framework/display/ImageHost.h"
#include "framework/display/ImageLimits.h"
#include "framework/media/ManifestValues.h"

namespace Lumo {

namespace {

// Null means the attribute is absent; an attribute written empty still gives a pointer. The
// pointer leads into the element's own map, so it must not outlive the element.
const std::wstring* FindAttribute(const XMLElement& element, const wchar_t* name) {
    auto it = element.attributes.find(name);
    return it == element.attributes.end() ? nullptr : &it->second;
}

// Presence alone counts: bold="0" switches bold on just as bold="1" does.
bool HasAttribute(const XMLElement& element, const wchar_t* name) { return FindAttribute(element, name) != nullptr; }

// Folds only A to Z, so the result does not depend on the locale: "Loop" equals "LOOP", while
// other letters must match exactly.
bool SameIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

ResourceManager::ResourceManager(ImageHost* app) : app_(app) {}

// Entries are released explicitly because FontRes holds plain pointers that its destructor would
// not free. This happens in the destructor's body, while silentSounds_ and the other members still
// exist. The bytes go back to the budget before the entry is released.
ResourceManager::~ResourceManager() {
    for (ResMap* map : {&images_, &sounds_, &fonts_}) {
        for (auto& [id, record] : *map) {
            ReturnToBudget(record.get());
            record->DeleteEntry();
        }
        map->clear();
    }
}

// The list sits in a std::map node, so its address stays the same when other groups are added; its
// elements remain owned by the kind maps.
const ResourceManager::ResList* ResourceManager::GetGroupEntries(const std::string& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? nullptr : &it->second;
}

bool ResourceManager::HasError() const {
    std::lock_guard lock(stateMutex_);
    return hasError_;
}

// Returns a copy made under the lock, so another thread can change the text afterwards.
std::string ResourceManager::GetLastErrorText() const {
    std::lock_guard lock(stateMutex_);
    return errorText_;
}

void ResourceManager::ClearError() {
    std::lock_guard lock(stateMutex_);
    hasError_ = false;
    errorText_.clear();
}

bool ResourceManager::RecordError(const std::string& text) {
    std::lock_guard lock(stateMutex_);
    // Follow-up errors are dropped here, which lets callers report the same failure again at a
    // higher level without hiding its cause.
    if (hasError_) return false;
    hasError_ = true;
    errorText_ = text;
    if (parser_) {
        if (parser_->GetCurrentLine() > 0) errorText_ += " on Line " + std::to_string(parser_->GetCurrentLine());
        if (!parser_->GetFileName().empty()) errorText_ += " in File '" + parser_->GetFileName() + "'";
    }
    return false;
}

// The result also reflects an error kept from before the call, so a faultless manifest still gives
// false until ClearError is called.
bool ResourceManager::ReadManifestFile(const std::string& fileName) {
    parser_ = std::make_unique<XMLParser>();
    if (!parser_->OpenFile(fileName)) RecordError("Resource file not found: " + fileName);
    // Anything ahead of the first start tag is skipped; that tag alone decides whether the root is
    // right.
    while (!parser_->HasFailed()) {
        XMLElement element;
        if (!parser_->ReadNextElement(element)) {
            if (parser_->HasFailed()) RecordError(NarrowString(parser_->GetErrorText()));
            break;
        }
        if (element.kind == ElementKind::StartTag) {
            if (element.value == L"ResourceManifest") return ReadManifestGroups();
            break;
        }
    }
    // The rest of the document is still read as the root's content.
    RecordError("Expecting ResourceManifest tag");
    // Also taken after a failure, since it releases the parser; the kept error makes it return
    // false.
    return ReadManifestGroups();
}

bool ResourceManager::ReadManifestGroups() {
    if (!parser_->HasFailed()) {
        XMLElement element;
        while (parser_->ReadNextElement(element)) {
            if (element.kind == ElementKind::StartTag) {
                if (element.value != L"Resources") {
                    RecordError("Invalid Section '" + NarrowString(element.value) + "'");
                    break;
                }
                const std::wstring* id = FindAttribute(element, L"id");
                currentGroup_ = id ? NarrowString(*id) : std::string();
                // A group named a second time gets its existing list back, so its new records are
                // appended. The pointer survives later insertions because map nodes do not move.
                loadList_ = &groups_[currentGroup_];
                if (currentGroup_.empty()) {
                    RecordError("No id specified.");
                    break;
                }
                if (!ReadGroupElements()) break;
            } else if (element.kind == ElementKind::Text) {
                RecordError("Element Not Expected '" + NarrowString(element.value) + "'");
                break;
            }
        }
    }
    // Must come before the reset: both the parser's text and the line and file added by
    // RecordError are read from parser_.
    if (parser_->HasFailed()) RecordError(NarrowString(parser_->GetErrorText()));
    // Errors recorded from here on, such as those of loading, no longer carry a manifest position.
    parser_.reset();
    return !hasError_;
}

// True means the group's end tag was reached; false ends the reading of the whole manifest.
bool ResourceManager::ReadGroupElements() {
    for (;;) {
        XMLElement element;
        // No error is recorded here; ReadManifestGroups reports a parser failure once the walk has
        // stopped.
        if (!parser_->ReadNextElement(element)) return false;
        if (element.kind == ElementKind::StartTag) {
            bool read;
            if (element.value == L"Image") read = ReadImageEntry(element);
            else if (element.value == L"Sound") read = ReadSoundEntry(element);
            else if (element.value == L"Font") read = ReadFontEntry(element);
            else if (element.value == L"SetDefaults") read = ReadGroupDefaults(element);
            else return RecordError("Invalid Section '" + NarrowString(element.value) + "'");
            if (!read) return false;
            // An entry has no content: its end tag follows at once.
            XMLElement end;
            if (!parser_->ReadNextElement(end)) return false;
            if (end.kind != ElementKind::EndTag) return RecordError("Unexpected element found.");
        } else if (element.kind == ElementKind::Text) {
            return RecordError("Element Not Expected '" + NarrowString(element.value) + "'");
        } else if (element.kind == ElementKind::EndTag) {
            // Each entry's end tag was consumed above, so this one closes the group.
            return true;
        }
    }
}

// Defaults affect only the entries that follow. An attribute left out keeps its earlier value, and
// starting a new group does not reset either default.
bool ResourceManager::ReadGroupDefaults(const XMLElement& element) {
    if (const std::wstring* path = FindAttribute(element, L"path")) {
        // An empty path clears the default: "/" alone would send every later path to the
        // file-system root.
        defaultPath_ = RemoveTrailingSlash(NarrowString(*path));
        // One slash is put back so that paths can simply be joined: "images" becomes "images/",
        // and button.png is then filed as "images/button.png".
        if (!defaultPath_.empty()) defaultPath_ += '/';
    }
    if (const std::wstring* prefix = FindAttribute(element, L"idprefix"))
        defaultIdPrefix_ = RemoveTrailingSlash(NarrowString(*prefix));
    return true;
}

// On success the map owns the record and `record` is left null, but the object does not move, so
// the caller's plain pointer stays good. On failure the caller still owns it and it dies there.
bool ResourceManager::ReadResourceCommon(const XMLElement& element, std::unique_ptr<BaseRes>& record, ResMap& map) {
    const std::wstring* pathValue = FindAttribute(element, L"path");
    if (!pathValue || pathValue->empty()) return RecordError("No path specified.");
    record->attributes = element.attributes;
    record->programMade = false;
    // A path beginning with "!" is not a file below the default directory, so it is kept without
    // the prefix. The empty check above makes index 0 valid.
    if ((*pathValue)[0] == L'!') {
        record->path = NarrowString(*pathValue);
        record->programMade = *pathValue == L"!program";
    } else {
        record->path = defaultPath_ + NarrowString(*pathValue);
    }
    // The prefix goes in front of written ids too: with "IMG_", id="OK" is filed as "IMG_OK".
    // Without an id the file name serves.
    if (const std::wstring* id = FindAttribute(element, L"id")) record->id = defaultIdPrefix_ + NarrowString(*id);
    else record->id = defaultIdPrefix_ + GetPathFileName(record->path, true);
    record->group = currentGroup_;

    // Ids are unique per kind across all groups: an image and a sound may share one, two images
    // may not. A duplicate leaves the first record untouched.
    auto [at, inserted] = map.try_emplace(record->id);
    if (!inserted) return RecordError("Resource already defined.");
    BaseRes* added = record.get();
    at->second = std::move(record);
    if (loadList_) loadList_->push_back(added);
    return true;
}

// The record is filed before its own attributes are read, so an error further down leaves it
// declared with the fields set so far.
bool ResourceManager::ReadImageEntry(const XMLElement& element) {
    std::unique_ptr<BaseRes> owned = std::make_unique<ImageRes>();
    auto* res = static_cast<ImageRes*>(owned.get());
    if (!ReadResourceCommon(element, owned, images_)) return false;

    res->palettize = !HasAttribute(element, L"nopal");
    res->useA4R4G4B4 = HasAttribute(element, L"a4r4g4b4");
    res->wantSurface = HasAttribute(element, L"ddsurface");
    // "nobits" wins outright; otherwise the renderer in use at reading time decides. With no app_,
    // "nobits2d" applies and "nobits3d" does not.
    if (HasAttribute(element, L"nobits")) {
        res->discardBits = true;
    } else {
        const bool accelerated = app_ && app_->Is3DAccelerated();
        res->discardBits = (HasAttribute(element, L"nobits3d") && accelerated) ||
                           (HasAttribute(element, L"nobits2d") && !accelerated);
    }
    res->useA8R8G8B8 = HasAttribute(element, L"a8r8g8b8");
    res->minimizeSubdivisions = HasAttribute(element, L"minsubdivide");
    res->autoFindAlpha = !HasAttribute(element, L"noalpha");

    if (const std::wstring* value = FindAttribute(element, L"alphaimage"))
        res->alphaImagePath = defaultPath_ + NarrowString(*value);
    res->alphaColor = 0x00FFFFFF;
    if (const std::wstring* value = FindAttribute(element, L"alphacolor")) ParseManifestHex(*value, res->alphaColor);
    if (const std::wstring* value = FindAttribute(element, L"variant")) res->variant = NarrowString(*value);
    if (const std::wstring* value = FindAttribute(element, L"alphagrid"))
        res->alphaGridPath = defaultPath_ + NarrowString(*value);
    if (const std::wstring* value = FindAttribute(element, L"rows")) res->rows = ParseManifestInt(*value);
    if (const std::wstring* value = FindAttribute(element, L"cols")) res->cols = ParseManifestInt(*value);
    // A sprite sheet has at least one cel each way (cel sizes are divided by these) and no
    // more than the largest picture has pixels on a side (the counts size the animation).
    if (res->rows < 1 || res->cols < 1 || res->rows > kMaxImageSide || res->cols > kMaxImageSide) {
        // The record is already filed: it keeps one cel so nothing later divides by its counts.
        res->rows = 1;
        res->cols = 1;
        return RecordError("Invalid rows or cols.");
    }

    // A missing "anim" means no animation, and the timing attributes below are then ignored.
    std::int32_t type = AnimInfo::kNone;
    if (const std::wstring* value = FindAttribute(element, L"anim")) {
        if (SameIgnoringAsciiCase(*value, L"none")) type = AnimInfo::kNone;
        else if (SameIgnoringAsciiCase(*value, L"once")) type = AnimInfo::kOnce;
        else if (SameIgnoringAsciiCase(*value, L"pingpong")) type = AnimInfo::kPingPong;
        else if (SameIgnoringAsciiCase(*value, L"loop")) type = AnimInfo::kLoop;
        else return RecordError("Invalid animation type.");
    }
    res->animInfo.animType = type;
    if (type != AnimInfo::kNone) {
        // The longer side is the cel count, not the product: 2 rows by 1 column give 2, and 2 by 3
        // give 3.
        const int cels = std::max(res->rows, res->cols);
        if (const std::wstring* value = FindAttribute(element, L"framedelay"))
            res->animInfo.frameDelay = ParseManifestInt(*value);
        const std::wstring* begin = FindAttribute(element, L"begindelay");
        const std::wstring* end = FindAttribute(element, L"enddelay");
        if (const std::wstring* value = FindAttribute(element, L"perframedelay"))
            ParseIntList(*value, res->animInfo.perFrameDelay);
        if (const std::wstring* value = FindAttribute(element, L"framemap")) ParseIntList(*value, res->animInfo.frameMap);
        // Called last, after the frame delay, the per-frame delays and the frame map are in place;
        // a missing begin or end delay is passed as 0.
        res->animInfo.Compute(cels, begin ? ParseManifestInt(*begin) : 0, end ? ParseManifestInt(*end) : 0);
    }
    return true;
}

// Attributes left out keep the record's presets, a negative volume and a pan of 0, so pan="0"
// reads the same as no pan.
bool ResourceManager::ReadSoundEntry(const XMLElement& element) {
    std::unique_ptr<BaseRes> owned = std::make_unique<SoundRes>();
    auto* res = static_cast<SoundRes*>(owned.get());
    if (!ReadResourceCommon(element, owned, sounds_)) return false;
    if (const std::wstring* value = FindAttribute(element, L"volume")) ParseManifestDouble(*value, res->volume);
    if (const std::wstring* value = FindAttribute(element, L"pan")) res->pan = ParseManifestInt(*value);
    return true;
}

bool ResourceManager::ReadFontEntry(const XMLElement& element) {
    std::unique_ptr<BaseRes> owned = std::make_unique<FontRes>();
    auto* res = static_cast<FontRes*>(owned.get());
    if (!ReadResourceCommon(element, owned, fonts_)) return false;
    // Kept as written: the default path is not put in front, unlike "alphaimage" of an image.
    if (const std::wstring* value = FindAttribute(element, L"image")) res->imagePath = NarrowString(*value);
    if (const std::wstring* value = FindAttribute(element, L"tags")) res->tags = NarrowString(*value);
    // A path shorter than five characters compares unequal and counts as a font file.
    if (res->path.compare(0, 5, "!sys:") != 0) {
        res->systemFont = false;
        return true;
    }
    res->systemFont = true;
    // Leaves the face name, "!sys:Arial" becoming "Arial". The id was already settled by
    // ReadResourceCommon and does not change.
    res->path.erase(0, 5);
    const std::wstring* size = FindAttribute(element, L"size");
    if (!size) return RecordError("SysFont needs point size");
    res->pointSize = ParseManifestInt(*size);
    // A size of 0 or below is refused with the same text as a missing one.
    if (res->pointSize < 1) return RecordError("SysFont needs point size");
    res->bold = HasAttribute(element, L"bold");
    res->italic = HasAttribute(element, L"italic");
    res->underline = HasAttribute(element, L"underline");
    return true;
}

}  // namespace Lumo

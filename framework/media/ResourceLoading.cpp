// Loading the records of ResourceManager: groups whole or one record per call, the image,
// sound and font entry loaders, unloading by count, and the lookups by id.
#include <algorithm>
#include <atomic>

#include "framework/base/FormatString.h"
#include "framework/media/MediaHost.h"
#include "framework/media/SoundManager.h"
#include "framework/display/DDImage.h"
#include "framework/display/Font.h"
#include "framework/display/ImageHost.h"
#include "framework/media/DSoundManager.h"
#include "framework/base/WindowsVersion.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "framework/media/ImageLib.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/SysFont.h"

namespace Lumo {

namespace {

std::string ImageFailure(const std::string& path) { return FormatToString("Failed to load image: %s", path.c_str()); }

// The fonts of this library: system fonts, and image fonts from a strip or a descriptor.
class MediaFontFactory final : public ResourceFontFactory {
public:
    Font* CreateSysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline) override
    {
        // Bold is dropped on Windows 9x. The released pointer belongs to the caller, and
        // LoadFontEntry stores it in the record, whose DeleteEntry deletes it.
        return SysFont::SysFontFixedDpi(face, pointSize, bold && !IsWindows9x(), italic, underline).release();
    }

    Font* CreateImageFontWithImage(DDImage* strip, const std::string& widthsPath) override
    {
        return Loaded(ImageFont::ImageFontWithImage(strip, widthsPath));
    }

    Font* CreateImageFont(const std::string& descriptorPath) override
    {
        return Loaded(std::make_unique<ImageFont>(GetMediaHost(), descriptorPath));
    }

    void ApplyTags(Font* font, const std::vector<std::string>& tags) override
    {
        auto* imageFont = dynamic_cast<ImageFont*>(font);
        // LoadFontEntry also passes "!ref:" copies of other kinds of font, which have no layers to
        // select and are left as they are.
        if (imageFont == nullptr) return;
        for (const auto& tag : tags) imageFont->AddTag(tag);
        // Called once, after the last tag, so that it sees the complete set.
        imageFont->Prepare();
    }

private:
    static Font* Loaded(std::unique_ptr<ImageFont> font)
    {
        // A font that exists but whose data did not load counts as a failure. The unique_ptr
        // destroys it on this return, so callers only have to test for null.
        if (!font || font->GetFontData() == nullptr || !font->GetFontData()->loaded) return nullptr;
        return font.release();
    }
};

MediaFontFactory gMediaFonts;
// Atomic, so the factory can be exchanged while other threads load fonts. The pointer is not
// owned: a factory set here must outlive its use.
std::atomic<ResourceFontFactory*> gFontFactory{&gMediaFonts};

bool IsLoaded(const ResourceManager::BaseRes* record)
{
    // The record's kind decides the cast, and whatever is neither image nor sound is taken as a
    // font. LoadNextEntry and LoadImage call this under stateMutex_, the lock under which the
    // loaders store their results.
    switch (record->kind) {
    case ResourceManager::kImageRes:
        return static_cast<const ResourceManager::ImageRes*>(record)->image.GetDDImage() != nullptr;
    case ResourceManager::kSoundRes:
        return static_cast<const ResourceManager::SoundRes*>(record)->soundId != -1;
    default:
        return static_cast<const ResourceManager::FontRes*>(record)->font != nullptr;
    }
}

// Splits at commas and white space, skipping empty pieces; no length limit.
std::vector<std::string> SplitTags(const std::string& text)
{
    std::vector<std::string> tags;
    std::string piece;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            // A moved-from string has no specified content, so piece is cleared before it is
            // filled again. "bold,, shadow" gives "bold" and "shadow": the empty pieces between
            // separators are dropped.
            if (!piece.empty()) tags.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) tags.push_back(std::move(piece));
    return tags;
}

// What a picture of width x height holds in 32-bit pixels.
std::uint64_t PixelBytes(int width, int height)
{
    // Widened to 64 bits before multiplying, so large sides do not overflow int. 640 x 480 gives
    // 1228800 bytes; a negative side counts as 0.
    return static_cast<std::uint64_t>(std::max(width, 0)) * static_cast<std::uint64_t>(std::max(height, 0)) * 4;
}

template <class Record>
Record* FindRecord(ResourceManager::ResMap& map, const std::string& id)
{
    // The cast is unchecked: Record has to match the kind of records the map holds. Callers hold
    // stateMutex_ during the search. An unknown id gives null and adds nothing to the map.
    auto it = map.find(id);
    return it == map.end() ? nullptr : static_cast<Record*>(it->second.get());
}

}  // namespace

ResourceFontFactory* GetResourceFontFactory() { return gFontFactory.load(); }
// Null brings back the built-in factory, so LoadFontEntry can use the pointer without testing it.
void SetResourceFontFactory(ResourceFontFactory* factory) { gFontFactory.store(factory != nullptr ? factory : &gMediaFonts); }

void ResourceManager::SoundRes::DeleteEntry()
{
    // Freed through the manager that loaded it, since GetSoundManager may return another one by
    // now. The id is reset to -1, so a second call does nothing and IsLoaded reports the record as
    // unloaded.
    if (soundId >= 0 && manager != nullptr) manager->FreeSound(soundId);
    soundId = -1;
}

void ResourceManager::FontRes::DeleteEntry()
{
    // The font goes before the strip it draws from. Both pointers are cleared, which makes a
    // repeated call harmless and lets the record be loaded again.
    delete font;
    font = nullptr;
    delete fontImage;
    fontImage = nullptr;
}

SoundManager* ResourceManager::GetSoundManager() const
{
    // The manager set on this object comes first, then the host's, and the silent one only when
    // neither exists.
    if (soundManager_ != nullptr) return soundManager_;
    if (GetMediaHost() != nullptr && GetMediaHost()->GetSoundManager() != nullptr) return GetMediaHost()->GetSoundManager();
    // A program without sound (no audio device, or its no-sound option) loads its sound
    // entries as a silent manager does: they succeed and play nothing.
    std::lock_guard lock(stateMutex_);
    // Made on first need and kept, so later sounds share one silent manager and the pointers
    // stored in their records stay valid.
    if (!silentSounds_) silentSounds_ = std::make_unique<DSoundManager>(platform::WindowId{0}, false);
    return silentSounds_.get();
}

// --- Groups ----------------------------------------------------------------------------------

void ResourceManager::BeginGroupLoad(const std::string& group)
{
    std::lock_guard lock(stateMutex_);
    // LoadNextEntry stops as long as an error is set, so an error from an earlier group has to be
    // cleared before this one can load.
    ClearError();
    currentGroup_ = group;
    // An unknown group gets an empty list here, and loading it then succeeds with nothing to do.
    loadList_ = &groups_[group];
    loadPosition_ = 0;
    // Counted at the start of each load, also when the group is loaded already or fails later.
    // UnloadGroup takes one off per call.
    ++groupLoadCounts_[group];
}

bool ResourceManager::LoadNextEntry()
{
    // Loads at most one record per call, so a caller can do other work in between. True means a
    // record was loaded and there may be more; false means the list has ended or an error
    // occurred, which HasError tells apart.
    for (;;) {
        BaseRes* record = nullptr;
        {
            std::lock_guard lock(stateMutex_);
            if (hasError_ || loadList_ == nullptr || loadPosition_ >= loadList_->size()) return false;
            // The position moves on before the record is loaded, so a record that fails is not
            // tried again until BeginGroupLoad starts over.
            record = (*loadList_)[loadPosition_++];
            // Records made by the program have nothing to load from here, and loaded ones are
            // kept. Both are passed over within the same call.
            if (record->programMade || IsLoaded(record)) continue;
        }
        // Loading runs outside the lock, so other threads can use the lookups during slow file
        // work.
        switch (record->kind) {
        case kImageRes:
            return LoadImageEntry(static_cast<ImageRes*>(record));
        case kSoundRes:
            return LoadSoundEntry(static_cast<SoundRes*>(record));
        default:
            return LoadFontEntry(static_cast<FontRes*>(record));
        }
    }
}

void ResourceManager::MarkGroupLoaded(const std::string& group)
{
    std::lock_guard lock(stateMutex_);
    // LoadGroup does this itself. A caller that steps through LoadNextEntry has to call it once
    // the list has ended without an error, or the group is not reported as loaded.
    loadedGroups_.insert(group);
}

bool ResourceManager::IsGroupLoaded(const std::string& group) const
{
    std::lock_guard lock(stateMutex_);
    return loadedGroups_.count(group) != 0;
}

bool ResourceManager::LoadGroup(const std::string& group)
{
    BeginGroupLoad(group);  // clears the error too
    // The load above was still counted. Two calls of LoadGroup give a count of 2, and only the
    // second UnloadGroup frees the entries.
    if (IsGroupLoaded(group)) return true;
    while (LoadNextEntry()) {
    }
    // Entries loaded before the failure stay in place, so another attempt skips them and goes on
    // with the rest.
    if (HasError()) return false;
    MarkGroupLoaded(group);
    return true;
}

void ResourceManager::UnloadGroup(const std::string& group)
{
    {
        std::lock_guard lock(stateMutex_);
        // A group that was never begun is entered with 0 and not decremented, so its entries,
        // perhaps loaded singly through LoadImage or LoadFont, are freed at once.
        auto [it, added] = groupLoadCounts_.try_emplace(group, 0);
        if (!added) --it->second;
        if (it->second != 0) return;
    }
    // The lock is released before these calls, and DeleteEntryMap takes it anew for each map.
    DeleteEntryMap(images_, group);
    DeleteEntryMap(sounds_, group);
    DeleteEntryMap(fonts_, group);
    std::lock_guard lock(stateMutex_);
    loadedGroups_.erase(group);
}

void ResourceManager::DeleteEntryMap(ResMap& map, const std::string& group)
{
    std::lock_guard lock(stateMutex_);
    for (auto& [id, record] : map) {
        // An empty group name matches every record in the map.
        if (!group.empty() && record->group != group) continue;
        // The records themselves stay in the map with their paths and settings, so they can be
        // loaded again; only the decoded content and its share of the budget go.
        ReturnToBudget(record.get());
        record->DeleteEntry();
    }
}

// --- Budget of decoded bytes -----------------------------------------------------------------

void ResourceManager::SetDecodedBudget(std::uint64_t bytes)
{
    std::lock_guard lock(stateMutex_);
    // Lowering the budget frees nothing. Only the next TakeFromBudget compares against the new
    // value.
    decodedBudget_ = bytes;
}

std::uint64_t ResourceManager::GetDecodedBudget() const
{
    std::lock_guard lock(stateMutex_);
    return decodedBudget_;
}

std::uint64_t ResourceManager::GetDecodedBytes() const
{
    std::lock_guard lock(stateMutex_);
    return decodedBytes_;
}

bool ResourceManager::TakeFromBudget(BaseRes* record, std::uint64_t bytes, const std::string& failure)
{
    std::lock_guard lock(stateMutex_);
    // ReturnToBudget locks stateMutex_ again while it is held here, so the mutex has to be a
    // recursive one.
    ReturnToBudget(record);  // an entry loaded again counts once
    // The remaining room is computed without unsigned wrap-around, even when the budget was
    // lowered below what is in use. With a budget of 100 and 70 taken, 30 more bytes fit and 31
    // are refused; with 120 taken the room is 0.
    if (bytes > decodedBudget_ - std::min(decodedBytes_, decodedBudget_)) {
        return RecordError(FormatToString("%s (its %llu bytes would take the decoded pictures and sounds past their "
                                          "budget of %llu bytes)",
                                          failure.c_str(), static_cast<unsigned long long>(bytes),
                                          static_cast<unsigned long long>(decodedBudget_)));
    }
    decodedBytes_ += bytes;
    // Kept in the record so that ReturnToBudget gives back exactly this amount, whatever has
    // happened to the picture or sound since.
    record->decodedBytes = bytes;
    return true;
}

void ResourceManager::ReturnToBudget(BaseRes* record)
{
    std::lock_guard lock(stateMutex_);
    // Capped so that the unsigned total cannot wrap below zero. Clearing the record's share makes
    // a second return change nothing.
    decodedBytes_ -= std::min(decodedBytes_, record->decodedBytes);
    record->decodedBytes = 0;
}

std::int32_t ResourceManager::CountGroupEntries(const std::string& group, const ResMap& map) const
{
    // An empty name counts the whole map, program-made records included, while a named group
    // leaves those out.
    if (group.empty()) return static_cast<std::int32_t>(map.size());
    return static_cast<std::int32_t>(std::count_if(map.begin(), map.end(), [&](const auto& entry) {
        return entry.second->group == group && !entry.second->programMade;
    }));
}

std::int32_t ResourceManager::CountGroupImages(const std::string& group) const { return CountGroupEntries(group, images_); }
std::int32_t ResourceManager::CountGroupSounds(const std::string& group) const { return CountGroupEntries(group, sounds_); }
std::int32_t ResourceManager::CountGroupFonts(const std::string& group) const { return CountGroupEntries(group, fonts_); }

std::int32_t ResourceManager::CountGroupResources(const std::string& group) const
{
    return CountGroupImages(group) + CountGroupSounds(group) + CountGroupFonts(group);
}

std::int32_t ResourceManager::GetGroupLoadCount(const std::string& group) const
{
    std::lock_guard lock(stateMutex_);
    auto it = groupLoadCounts_.find(group);
    // Looked up with find, so asking about an unknown group does not create a count for it.
    return it == groupLoadCounts_.end() ? 0 : it->second;
}

// The loaders call this after storing their result and releasing the lock. The default does
// nothing.
void ResourceManager::OnEntryLoaded(BaseRes*) {}

// --- Images ----------------------------------------------------------------------------------

bool ResourceManager::LoadImageEntry(ImageRes* record)
{
    ImageHost* host = app_ != nullptr ? app_ : GetImageHost();
    if (host == nullptr) return RecordError(ImageFailure(record->path));
    // AlphaImageColor is shared state read outside this method, so it is set just for this load
    // and put back to the default right after, before any early return.
    AlphaImageColor = record->alphaColor;
    bool created = false;
    SharedImageRef ref = host->AcquireSharedImage(record->path, record->variant, &created);
    AlphaImageColor = kDefaultAlphaImageColor;
    DDImage* image = ref.GetDDImage();
    if (image == nullptr) return RecordError(ImageFailure(record->path));
    // Each record is charged for the full picture, also when it shares the image with another
    // record.
    if (!TakeFromBudget(record, PixelBytes(image->GetWidth(), image->GetHeight()), ImageFailure(record->path)))
        return false;
    // An image that was already shared has its alpha merged in, so the alpha files are read only
    // for a new one.
    if (created) {
        if (!record->alphaImagePath.empty() && !LoadAlphaImage(record, image)) return false;
        if (!record->alphaGridPath.empty() && !LoadAlphaGridImage(record, image)) return false;
    }
    // Scanned after the alpha files were merged, since they can change which pixels are
    // translucent.
    image->ScanAlphaClasses();
    image->SetWantsDiscard(record->discardBits);
    if (record->wantSurface) {
        image->ScanAlphaClasses();
        // Only a picture without translucency is marked for a surface, and its pixels are then
        // marked for discarding even if the record did not ask for that.
        if (!image->HasTranslucency()) {
            image->wantsSurface = true;
            image->SetWantsDiscard(true);
        }
    }
    if (record->palettize) {
        if (!image->surface)
            image->ConvertToPalette();
        else
            image->SetWantsPalette(true);
    }
    // Added to the flags already set, so a shared image keeps what other records asked for.
    // Starting from 0, useA4R4G4B4 with minimizeSubdivisions gives 4 | 1 = 5.
    std::uint32_t flags = image->Get3DFlags();
    if (record->useA4R4G4B4) flags |= 4;
    if (record->useA8R8G8B8) flags |= 8;
    if (record->minimizeSubdivisions) flags |= 1;
    image->Set3DFlags(flags);
    // The image gets its own copy, so the record's settings remain for a later load.
    if (record->animInfo.animType != 0) image->SetAnimInfo(std::make_unique<AnimInfo>(record->animInfo));
    image->SetRows(record->rows);
    image->SetCols(record->cols);
    // Comes after the alpha merge, the scan and the palette conversion, which work on the pixels.
    if (image->GetWantsDiscard()) image->DiscardBits();
    {
        std::lock_guard lock(stateMutex_);
        record->image = ref;
    }
    OnEntryLoaded(record);
    return true;
}

namespace {

// Sets the alpha of the image pixel from the lowest byte of the alpha pixel.
inline std::uint32_t WithAlpha(std::uint32_t pixel, std::uint32_t alphaPixel)
{
    // The colour stays and the old alpha is replaced: pixel 0xFF112233 with alpha pixel 0x00808080
    // becomes 0x80112233. A grey alpha picture has the same value in each colour byte, so the
    // lowest one is enough.
    return (pixel & 0x00FFFFFF) | ((alphaPixel & 0xFF) << 24);
}

}  // namespace

bool ResourceManager::LoadAlphaImage(ImageRes* record, MemoryImage* image)
{
    ImagePtr alpha = LoadImageByName(record->alphaImagePath, true);
    if (!alpha) return RecordError(ImageFailure(record->alphaImagePath));
    // The pixels are paired by index, so both pictures must have exactly the same sides.
    if (alpha->GetWidth() != image->GetWidth() || alpha->GetHeight() != image->GetHeight())
        return RecordError(FormatToString("AlphaImage size mismatch between %s and %s", record->path.c_str(),
                                          record->alphaImagePath.c_str()));
    std::uint32_t* bits = image->GetBits();
    const std::uint32_t* alphaBits = alpha->GetBits();
    if (bits == nullptr || alphaBits == nullptr)
        return RecordError(ImageFailure(record->alphaImagePath));
    const std::size_t count = static_cast<std::size_t>(image->GetWidth()) * static_cast<std::size_t>(image->GetHeight());
    for (std::size_t i = 0; i < count; ++i) bits[i] = WithAlpha(bits[i], alphaBits[i]);
    // The pixels were written directly through the pointer, so the image has to be told that they
    // changed.
    image->MarkBitsChanged();
    return true;
}

bool ResourceManager::LoadAlphaGridImage(ImageRes* record, MemoryImage* image)
{
    ImagePtr grid = LoadImageByName(record->alphaGridPath, true);
    if (!grid) return RecordError(ImageFailure(record->alphaGridPath));
    // Records always have at least one row and column, so the cel size is defined.
    const int celWidth = image->GetWidth() / std::max(record->cols, 1);
    // Integer division: a picture 100 wide with 3 columns has cels of 33, and its last pixel
    // column keeps the alpha it had.
    const int celHeight = image->GetHeight() / std::max(record->rows, 1);
    if (grid->GetWidth() != celWidth || grid->GetHeight() != celHeight)
        return RecordError(FormatToString("GridAlphaImage size mismatch between %s and %s", record->path.c_str(),
                                          record->alphaGridPath.c_str()));
    std::uint32_t* bits = image->GetBits();
    const std::uint32_t* gridBits = grid->GetBits();
    if (bits == nullptr || gridBits == nullptr)
        return RecordError(ImageFailure(record->alphaGridPath));
    const int width = image->GetWidth();
    for (int r = 0; r < record->rows; ++r)
        for (int c = 0; c < record->cols; ++c)
            for (int y = 0; y < celHeight; ++y)
                for (int x = 0; x < celWidth; ++x) {
                    // The grid covers one cel and is repeated over all of them. In a picture 64
                    // wide with cels of 32 x 16, pixel (3, 2) of the cel at row 1, column 1 is at
                    // (16 + 2) * 64 + 32 + 3 = 1187.
                    std::uint32_t& pixel = bits[static_cast<std::size_t>(r * celHeight + y) * width + c * celWidth + x];
                    pixel = WithAlpha(pixel, gridBits[static_cast<std::size_t>(y) * celWidth + x]);
                }
    image->MarkBitsChanged();
    return true;
}

// --- Sounds ----------------------------------------------------------------------------------

bool ResourceManager::LoadSoundEntry(SoundRes* record)
{
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr) return RecordError(FormatToString("Failed to load sound: %s", record->path.c_str()));
    const int id = manager->FindFreeSoundId();
    if (id < 0) return RecordError("Out of free sound ids");
    if (!manager->LoadSoundFile(static_cast<std::uint32_t>(id), record->path))
        return RecordError(FormatToString("Failed to load sound: %s", record->path.c_str()));
    const auto* sounds = dynamic_cast<const DSoundManager*>(manager);
    // The size is known only after loading, so the budget is asked afterwards and a refused sound
    // is freed again. Managers other than DSoundManager give no size here and count as 0.
    if (!TakeFromBudget(record, sounds != nullptr ? sounds->GetBufferSize(id) : 0,
                        FormatToString("Failed to load sound: %s", record->path.c_str()))) {
        manager->FreeSound(id);
        return false;
    }
    // A negative volume and a pan of 0 mean that the record sets none, and the manager's own
    // values stay.
    if (record->volume >= 0) manager->SetSoundVolumeFactor(id, record->volume);
    if (record->pan != 0) manager->SetSoundPanOffset(id, record->pan);
    {
        std::lock_guard lock(stateMutex_);
        record->soundId = id;
        // Stored together with the id, because the id is only meaningful to this manager and
        // DeleteEntry has to free it there.
        record->manager = manager;
    }
    OnEntryLoaded(record);
    return true;
}

// --- Fonts -----------------------------------------------------------------------------------

bool ResourceManager::LoadFontEntry(FontRes* record)
{
    Font* font = nullptr;
    bool imageFont = false;
    ResourceFontFactory* factory = GetResourceFontFactory();
    // The prefix counts only for a record that is neither a system font nor built from an image
    // strip; for those, path holds a face name or a widths file.
    const bool reference = !record->systemFont && record->imagePath.empty() && record->path.rfind("!ref:", 0) == 0;
    if (reference) {
        // Skips the 5 characters of "!ref:", so "!ref:Title" looks for the font with the id
        // "Title".
        const std::string referenced = record->path.substr(5);
        // GetFont does not load, so the referenced font must be loaded already, for instance by an
        // earlier record of the group.
        Font* ref = GetFont(referenced);
        if (ref == nullptr) return RecordError("Ref font not found: " + referenced);
        // The record owns the copy, so tags applied to it and its later deletion do not touch the
        // referenced record's font.
        font = ref->Clone();
    } else if (record->systemFont) {
        font = factory->CreateSysFont(record->path, record->pointSize, record->bold, record->italic, record->underline);
    } else if (!record->imagePath.empty()) {
        DDImage* picture = nullptr;
        {
            std::lock_guard lock(stateMutex_);
            picture = record->fontImage;
        }
        const std::string failure = ImageFailure(record->imagePath);
        if (picture == nullptr && GetMediaHost() != nullptr) {
            // Decoded outside the lock. A strip that another thread stored meanwhile is the one
            // every font of the record draws from; this one goes, as does one past the budget.
            std::unique_ptr<DDImage> loaded = GetMediaHost()->CreateImageFromFile(record->imagePath, true);
            if (loaded != nullptr &&
                !TakeFromBudget(record, PixelBytes(loaded->GetWidth(), loaded->GetHeight()), failure))
                return false;
            // Declared after loaded, so the lock is released before a surplus strip is destroyed
            // at the end of this block.
            std::lock_guard lock(stateMutex_);
            if (record->fontImage == nullptr) record->fontImage = loaded.release();  // stays with the record, also when the font fails
            picture = record->fontImage;
        } else if (picture != nullptr &&
                   !TakeFromBudget(record, PixelBytes(picture->GetWidth(), picture->GetHeight()), failure)) {
            // The strip was already there, perhaps from an attempt whose font failed. It is not
            // decoded again; its charge replaces the record's earlier share.
            return false;
        }
        if (picture == nullptr) return RecordError(ImageFailure(record->imagePath));
        font = factory->CreateImageFontWithImage(picture, record->path);
        imageFont = true;
    } else {
        font = factory->CreateImageFont(record->path);
        imageFont = true;
    }
    // A descriptor's own errors were shown in the application's error box as it ran.
    if (font == nullptr) return RecordError(FormatToString("Failed to load font: %s", record->path.c_str()));
    // A "!ref:" copy of an image font is an image font too: its own tags select its layers
    // (a copy of the bold font with the tag of its shadow layer draws the shadow).
    if ((imageFont || reference) && !record->tags.empty()) factory->ApplyTags(font, SplitTags(record->tags));
    {
        // A font that another thread stored meanwhile stays the record's (callers may hold it
        // already); this one goes, and the entry counts as loaded once.
        std::unique_lock lock(stateMutex_);
        if (record->font != nullptr) {
            // Released first, so the surplus font's destructor does not run under the lock.
            lock.unlock();
            delete font;
            return true;
        }
        record->font = font;
    }
    OnEntryLoaded(record);
    return true;
}

// --- Lookups ---------------------------------------------------------------------------------

SharedImageRef ResourceManager::GetImage(const std::string& id)
{
    std::lock_guard lock(stateMutex_);
    ImageRes* record = FindRecord<ImageRes>(images_, id);
    // Never loads: an unknown id and a record not yet loaded both give an empty reference.
    return record != nullptr ? record->image : SharedImageRef();
}

SharedImageRef ResourceManager::LoadImage(const std::string& id)
{
    ImageRes* record = nullptr;
    {
        std::lock_guard lock(stateMutex_);
        record = FindRecord<ImageRes>(images_, id);
        // Program-made records give an empty reference here even when they hold an image; GetImage
        // is the way to those.
        if (record == nullptr || record->programMade) return SharedImageRef();
        if (IsLoaded(record)) return record->image;
    }
    if (!LoadImageEntry(record)) return SharedImageRef();
    return GetImage(id);
}

Font* ResourceManager::GetFont(const std::string& id)
{
    std::lock_guard lock(stateMutex_);
    FontRes* record = FindRecord<FontRes>(fonts_, id);
    return record != nullptr ? record->font : nullptr;
}

Font* ResourceManager::LoadFont(const std::string& id)
{
    FontRes* record = nullptr;
    {
        std::lock_guard lock(stateMutex_);
        record = FindRecord<FontRes>(fonts_, id);
        if (record == nullptr || record->programMade) return nullptr;
        if (record->font != nullptr) return record->font;
    }
    if (!LoadFontEntry(record)) return nullptr;
    // Read back from the record, since LoadFontEntry may have kept a font that another thread
    // stored first.
    return GetFont(id);
}

SharedImageRef ResourceManager::GetImageOrThrow(const std::string& id)
{
    {
        std::lock_guard lock(stateMutex_);
        ImageRes* record = FindRecord<ImageRes>(images_, id);
        // A loaded image is returned under the lock. Otherwise the block ends first, and the error
        // is recorded and thrown without this lock held.
        if (record != nullptr && record->image.GetImage() != nullptr) return record->image;
    }
    RecordError(FormatToString("Image resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetLastErrorText());
}

std::int32_t ResourceManager::GetSoundOrThrow(const std::string& id)
{
    {
        std::lock_guard lock(stateMutex_);
        SoundRes* record = FindRecord<SoundRes>(sounds_, id);
        // -1 marks a sound that is not loaded; 0 is a valid id.
        if (record != nullptr && record->soundId != -1) return record->soundId;
    }
    RecordError(FormatToString("Sound resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetLastErrorText());
}

Font* ResourceManager::GetFontOrThrow(const std::string& id)
{
    {
        std::lock_guard lock(stateMutex_);
        FontRes* record = FindRecord<FontRes>(fonts_, id);
        if (record != nullptr && record->font != nullptr) return record->font;
    }
    RecordError(FormatToString("Font resource not found: %s", id.c_str()));
    // The exception carries the text just recorded, so a handler sees the id that was missing.
    throw ResourceManagerException(GetLastErrorText());
}

}  // namespace Lumo

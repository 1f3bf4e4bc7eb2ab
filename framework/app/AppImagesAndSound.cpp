// The application as host of the images (every memory image, the shared images), the
// keeper of the cursor, and the front end of the sound volumes with their nestable mute.
#include "framework/display/AppDisplay.h"
#include "framework/media/AppMedia.h"
#include "framework/app/LumoAppBase.h"
#include "framework/media/MusicInterface.h"
#include "framework/media/SoundManager.h"
#include "framework/base/StringUtils.h"
#include "framework/display/DDImage.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "platform/window.h"

namespace Lumo {

namespace {

// Cursor number 12 shows its custom image even while custom cursors are off.
constexpr int kAlwaysCustomCursor = 12;

}  // namespace

// --- Memory images --------------------------------------------------------------------------------

void LumoAppBase::AddMemoryImage(MemoryImage* image)
{
    std::lock_guard<CriticalSection> guard(ImagesLock());
    memoryImages.insert(image);
}

// Erasing by value does nothing if the image is not registered. The lock is held until the
// display's data is gone too, so the walks below see the image either fully registered or not at
// all.
void LumoAppBase::RemoveMemoryImage(MemoryImage* image)
{
    std::lock_guard<CriticalSection> guard(ImagesLock());
    memoryImages.erase(image);
    Remove3DData(image);
}

void LumoAppBase::Remove3DData(MemoryImage* image)
{
    if (display != nullptr)
        display->Remove3DData(image);
}

// The lock is held for the whole walk, so other threads cannot add or remove images meanwhile. An
// image must not be removed from the set inside its own call either, since that would invalidate
// the loop's iterator. The two walks below follow the same rule.
void LumoAppBase::ReapplyImageOptions()
{
    std::lock_guard<CriticalSection> guard(ImagesLock());
    for (MemoryImage* image : memoryImages)
        image->ApplyDeferredOptions();
}

void LumoAppBase::DeleteImagesDisplayData()
{
    std::lock_guard<CriticalSection> guard(ImagesLock());
    for (MemoryImage* image : memoryImages)
        image->DeleteDisplayFormatData();
}

void LumoAppBase::DeleteImagesDerivedData()
{
    std::lock_guard<CriticalSection> guard(ImagesLock());
    for (MemoryImage* image : memoryImages)
        image->DeleteAllDerivedData();
}

// Returns null when there is no media object, when the pixels cannot be loaded or when the image
// refuses them, so callers must check the result.
std::unique_ptr<DDImage> LumoAppBase::CreateImageFromFile(const std::string& path, bool commitBits)
{
    if (media_ == nullptr)
        return nullptr;
    // A link is tried before the file itself, so a path that resolves to one never reaches the
    // pixel loader.
    if (std::unique_ptr<DDImage> linked = media_->ResolveImageLink(path, commitBits))
        return linked;
    std::vector<std::uint32_t> pixels;
    int imageWidth = 0;
    int imageHeight = 0;
    if (!media_->LoadImagePixels(path, pixels, imageWidth, imageHeight))
        return nullptr;
    auto image = std::make_unique<DDImage>();
    image->SetFilePath(path);
    if (!image->SetBits(pixels.data(), imageWidth, imageHeight, commitBits))
        return nullptr;
    return image;
}

// Copies by drawing the whole source shifted so that the rectangle's corner lands on the origin.
// With rect (10, 20, 32, 16) the source is drawn at (-10, -20): its pixel (10, 20) becomes pixel
// (0, 0) of a 32 by 16 image.
std::unique_ptr<DDImage> LumoAppBase::DuplicateImageRect(Image* image, const Rect& rect)
{
    if (image == nullptr)
        return nullptr;
    auto copy = std::make_unique<DDImage>();
    copy->CreateEmpty(rect.width, rect.height);
    {
        // The inner block ends the Graphics before the attributes are copied and the image is
        // handed out.
        Graphics graphics(copy.get());
        graphics.DrawImage(image, -rect.x, -rect.y);
    }
    copy->CopyAttributes(*image);
    return copy;
}

std::unique_ptr<DDImage> LumoAppBase::DuplicateImage(Image* image)
{
    if (image == nullptr)
        return nullptr;
    return DuplicateImageRect(image, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

// --- Shared images --------------------------------------------------------------------------------

SharedImageRef LumoAppBase::AcquireSharedImage(const std::string& path, const std::string& variant, bool* created)
{
    SharedImageRef ref;
    SharedImage* entry = nullptr;
    bool inserted = false;
    {
        std::lock_guard<CriticalSection> guard(ImagesLock());
        // Both parts of the key are upper-cased, so spellings that differ only in case share one
        // entry. The file is read with the spelling of whichever caller came first.
        auto result = sharedImages.try_emplace(std::make_pair(StringToUpper(path), StringToUpper(variant)));
        // This pointer is used after the lock is released, so the map must be of a kind that keeps
        // its elements in place while others are inserted.
        entry = &result.first->second;
        inserted = result.second;
        // Counted at once, so cleaning cannot remove the entry meanwhile.
        ref = entry;
        if (inserted) {
            // The entry is marked as loading before the images lock is released; otherwise a
            // second thread could find it, see no mark and take it without its image. This nests
            // the loading mutex inside the images lock, so code holding the loading mutex must not
            // ask for the images lock.
            std::lock_guard<std::mutex> loading(sharedImageLoadingMutex_);
            sharedImagesLoading_.insert(entry);
        }
    }
    if (inserted) {
        // The file is read outside the lock; only the map is guarded.
        // A name beginning with '!' is a slot the program fills itself; nothing is read.
        std::unique_ptr<DDImage> image;
        if (!path.empty() && path[0] == '!')
            image = std::make_unique<DDImage>();
        else
            image = CreateImageFromFile(path, false);
        {
            // The image is stored and the mark removed under one lock, so a woken waiter sees the
            // finished entry. A failed load stores null and the entry stays: later callers get the
            // same empty entry without a new attempt until it is cleaned away.
            std::lock_guard<std::mutex> loading(sharedImageLoadingMutex_);
            entry->image = image.release();  // the map's entry owns its image
            sharedImagesLoading_.erase(entry);
        }
        sharedImageLoaded_.notify_all();
    } else {
        // Another thread may still be loading it: a half-made entry is never handed out.
        std::unique_lock<std::mutex> loading(sharedImageLoadingMutex_);
        ++sharedImageWaiters_;
        // The condition is tested before sleeping and after each wake-up, so an entry that is
        // already loaded returns at once, and the end of another entry's load does not release
        // this waiter.
        sharedImageLoaded_.wait(loading, [&] { return sharedImagesLoading_.count(entry) == 0; });
        --sharedImageWaiters_;
    }
    // True only for the caller that inserted the entry, even if its load failed.
    if (created != nullptr)
        *created = inserted;
    return ref;
}

int LumoAppBase::SharedImageWaiters()
{
    std::lock_guard<std::mutex> loading(sharedImageLoadingMutex_);
    return sharedImageWaiters_;
}

void LumoAppBase::CleanSharedImages()
{
    std::lock_guard<CriticalSection> guard(ImagesLock());
    // Cleared before the walk: a reference dropped meanwhile (by an image deleted here, or
    // on another thread) marks the map again for the next update.
    if (!sharedImagesDirty.exchange(false))
        return;
    for (auto it = sharedImages.begin(); it != sharedImages.end();) {
        if (it->second.refCount == 0) {
            // The image pointer is taken out first because erasing destroys the entry; the image
            // is deleted once the map no longer refers to it.
            MemoryImage* image = it->second.image;
            it = sharedImages.erase(it);
            delete image;
        } else {
            ++it;
        }
    }
}

// Takes no lock: the flag is atomic, and the walk happens later in CleanSharedImages.
void LumoAppBase::MarkSharedImagesDirty() { sharedImagesDirty = true; }

void LumoAppBase::ReleaseImageLink(MemoryImage* atlas)
{
    if (media_ != nullptr)
        media_->ReleaseLinkedTexture(atlas);
}

// --- Cursor -----------------------------------------------------------------------------------------

void LumoAppBase::SetCursor(int number)
{
    // The number is stored unchecked; ApplyCursor copes with values outside the table.
    cursorNumber = number;
    ApplyCursor();
}

void LumoAppBase::EnableCustomCursors(bool on)
{
    customCursorsEnabled = on;
    ApplyCursor();
}

// Chooses between the arrow (window hidden or mouse outside), the custom image and a system shape,
// in that order. It must run again whenever one of its inputs changes, as the setters above do.
void LumoAppBase::ApplyCursor()
{
    if (display == nullptr)
        return;
    const auto dropCustomImage = [this] {
        if (display->SetCursorImage(nullptr))
            customCursorDirty = true;
    };

    bool systemCursor = true;
    if (windowHidden || !mouseInWindow) {
        platform::set_cursor(platform::system_cursor(platform::SystemCursor::Arrow));
        dropCustomImage();
    } else {
        // A number outside the table gives no custom image and so falls through to the system
        // shapes, where the default is the arrow.
        MemoryImage* custom = cursorNumber >= 0 && cursorNumber < kCursorCount
                                  ? cursorImages[static_cast<std::size_t>(cursorNumber)].GetImage()
                                  : nullptr;
        if (custom != nullptr && (playingDemo || customCursorsEnabled || cursorNumber == kAlwaysCustomCursor)) {
            if (display->SetCursorImage(custom))
                customCursorDirty = true;
            if (playingDemo) {
                // The real mouse has no say during playback.
                const bool overDrawing = IsRealMouseOverDrawing(mainWindow, RealMouseDrawnPos(mainWindow));
                platform::set_cursor(platform::system_cursor(overDrawing ? platform::SystemCursor::No
                                                                         : platform::SystemCursor::Arrow));
            } else {
                platform::set_cursor(0);
            }
            systemCursor = false;
        } else {
            // The override beats the shape belonging to the number, but not a custom image chosen
            // above.
            platform::CursorId cursor = overrideCursor;
            if (cursor == 0) {
                using platform::SystemCursor;
                const auto shape = [](SystemCursor s) { return platform::system_cursor(s); };
                switch (cursorNumber) {
                    case 1: cursor = handCursor != 0 ? handCursor : shape(SystemCursor::Hand); break;
                    case 2: cursor = draggingCursor != 0 ? draggingCursor : shape(SystemCursor::SizeAll); break;
                    case 3: cursor = shape(SystemCursor::TextBeam); break;
                    case 4: cursor = shape(SystemCursor::No); break;
                    case 5: cursor = shape(SystemCursor::SizeAll); break;
                    case 6: cursor = shape(SystemCursor::SizeNESW); break;
                    case 7: cursor = shape(SystemCursor::SizeNS); break;
                    case 8: cursor = shape(SystemCursor::SizeNWSE); break;
                    case 9: cursor = shape(SystemCursor::SizeWE); break;
                    case 10: cursor = shape(SystemCursor::Wait); break;
                    case 11:
                    // Zero is also what is set under a custom image, so these two numbers get no
                    // system shape even when no image is shown.
                    case 12: cursor = 0; break;
                    default: cursor = shape(SystemCursor::Arrow); break;
                }
            }
            platform::set_cursor(cursor);
            dropCustomImage();
        }
    }
    systemCursorShown = systemCursor;
}

// --- Sound ----------------------------------------------------------------------------------------

void LumoAppBase::PlaySample(int soundId)
{
    if (soundManager == nullptr)
        return;
    if (SoundInstance* instance = soundManager->CreateSoundInstance(soundId))
        instance->Play(false, true);
}

void LumoAppBase::PlaySamplePanned(int soundId, int pan)
{
    if (soundManager == nullptr)
        return;
    if (SoundInstance* instance = soundManager->CreateSoundInstance(soundId)) {
        // The pan is set before playing so that the sound starts in its place.
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

double LumoAppBase::GetMasterVolume() { return soundManager != nullptr ? soundManager->GetMasterVolume() : 0.0; }

double LumoAppBase::GetMusicVolume() { return musicVolume; }

double LumoAppBase::GetSfxVolume() { return sfxVolume; }

bool LumoAppBase::IsMuted() { return muteCount > 0; }

void LumoAppBase::SetMasterVolume(double volume)
{
    sfxVolume = volume;
    if (soundManager != nullptr)
        soundManager->SetMasterVolume(volume);
}

void LumoAppBase::SetMusicVolume(double volume)
{
    // The wanted volume is remembered even while muted, and only the player gets 0.0. After Mute,
    // a volume of 0.8 stays 0.8 here, and the last Unmute sends it again.
    musicVolume = volume;
    if (musicInterface != nullptr)
        musicInterface->SetVolume(muteCount > 0 ? 0.0 : volume);
}

void LumoAppBase::SetSfxVolume(double volume)
{
    sfxVolume = volume;
    if (soundManager != nullptr)
        soundManager->SetVolume(muteCount > 0 ? 0.0 : volume);
}

void LumoAppBase::Mute(bool automatic)
{
    ++muteCount;
    if (automatic)
        ++autoMuteCount;
    // Setting the volumes to their own stored values pushes them through the mute test with the
    // new count.
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

void LumoAppBase::Unmute(bool automatic)
{
    // Mutes nest: after two calls of Mute, one Unmute leaves the count at 1 and the sound silent.
    // A surplus Unmute leaves the count at zero and merely sends the volumes again.
    if (muteCount > 0) {
        --muteCount;
        if (automatic)
            --autoMuteCount;
    }
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

}  // namespace Lumo

/*
 * Carries out the application's media requests by passing them to the archive reader, the image
 * loader, the image link table and the audio players. The one object it keeps is the archive
 * reader it made itself; managers, players and fonts go to the caller. When audio cannot be opened
 * it returns null and logs that once, whichever of the two audio calls fails first.
 */
#include "framework/media/AppMediaServices.h"

#include <atomic>

#include "framework/media/MediaHost.h"
#include "framework/media/DSoundManager.h"
#include "framework/media/ImageLib.h"
#include "framework/media/ImageLinkTable.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/PakInterface.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/MusicPlayers.h"
#include "framework/media/SysFont.h"
#include "platform/debug.h"

namespace Lumo {

MediaServices::MediaServices() = default;

// Defined here because the header only declares PakInterface, and deleting reader_ needs the
// complete type.
MediaServices::~MediaServices() = default;

ResourceManager* MediaServices::CreateResourceManager(ImageHost* host) { return new ResourceManager(host); }

void MediaServices::DeleteResourceManager(ResourceManager* manager) { delete manager; }

bool MediaServices::AddArchive(const std::string& path)
{
    auto* registered = dynamic_cast<PakInterface*>(LookupPakInterface());
    // A reader is made only when no usable one is registered and none was made before. The lookup
    // is then repeated, so the archive goes to whatever is registered by now, not straight to
    // reader_.
    if (registered == nullptr && !reader_) {
        reader_ = std::make_unique<PakInterface>();
        registered = dynamic_cast<PakInterface*>(LookupPakInterface());
    }
    // A reader of another kind may be registered; archives then go nowhere.
    return registered != nullptr && registered->AddArchive(path);
}

std::string MediaServices::ArchiveProblem(const std::string& path)
{
    auto* registered = dynamic_cast<PakInterface*>(LookupPakInterface());
    return registered != nullptr ? registered->ArchiveProblem(path) : std::string();
}

// Leaves reader_ empty, so a later AddArchive may make a new reader; does nothing when none was
// made.
void MediaServices::DeleteArchiveReader() { reader_.reset(); }

std::unique_ptr<DDImage> MediaServices::ResolveImageLink(const std::string& path, bool commitBits)
{
    return ImageLinkTable::Instance().ResolveImageLink(path, commitBits);
}

void MediaServices::ReleaseLinkedTexture(MemoryImage* texture)
{
    ImageLinkTable::Instance().ReleaseLinkedTexture(texture);
}

bool MediaServices::LoadImagePixels(const std::string& path, std::vector<std::uint32_t>& pixels, int& width,
                                    int& height)
{
    const ImagePtr image = LoadImageByName(path, true);
    // On failure the caller's pixels, width and height stay untouched.
    if (!image || image->GetBits() == nullptr)
        return false;
    width = image->GetWidth();
    height = image->GetHeight();
    const std::uint32_t* bits = image->GetBits();
    // Both factors are widened before multiplying, so the product is not computed in int; a 1024
    // by 768 image copies 786432 values.
    pixels.assign(bits, bits + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return true;
}

namespace {

void LogNoAudioDeviceOnce()
{
    static std::atomic<bool> logged{false};
    // exchange returns the earlier value, so even with several threads exactly one caller sees
    // false and logs.
    if (!logged.exchange(true))
        platform::debug_output("Sound: no audio device; sound effects and music are off\r\n");
}

}  // namespace

std::unique_ptr<SoundManager> MediaServices::CreateSoundManager(platform::WindowId owner, bool useFmod)
{
    // With an owner of 0 the manager is returned even if it is not ready; the device is required
    // only for a real window.
    auto manager = std::make_unique<DSoundManager>(owner, useFmod);
    // Asked for sound but no device: no manager, as with the application's no-sound option.
    if (owner != 0 && !manager->IsReady()) {
        LogNoAudioDeviceOnce();
        return nullptr;
    }
    return manager;
}

std::unique_ptr<MusicInterface> MediaServices::CreateMusicInterface(platform::WindowId owner, bool useFmod)
{
    std::unique_ptr<MusicInterface> player(CreateMusicPlayer(owner, useFmod));
    if (player == nullptr) LogNoAudioDeviceOnce();
    return player;
}

std::unique_ptr<Font> MediaServices::CreateSysFont(const std::string& faceName, int pointSize, bool bold, bool italic,
                                                   bool underline)
{
    return std::make_unique<SysFont>(GetMediaHost(), faceName, pointSize, 0, bold, italic, underline);
}

}  // namespace Lumo

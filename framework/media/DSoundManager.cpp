/*
 * Keeps loaded sounds in one table by id and their playing copies in a second, fixed table of
 * channels. A load ends in InstallBuffer, which wraps the samples in a voice for the id;
 * CreateSoundInstance then duplicates that voice into a free channel and hands out a pointer the
 * manager still owns. A channel is reclaimed once its instance reports itself freed, and that is
 * checked only when a new one is asked for. Both tables are guarded by one mutex. Without a mixer
 * the manager is silent: loads succeed without data and instances play nothing.
 */
#include "framework/media/DSoundManager.h"

#include <cmath>
#include <limits>
#include <new>

#include "framework/base/AppDataFolders.h"
#include "framework/media/DSoundInstance.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/debug.h"

namespace Lumo {

namespace {

bool ValidId(int soundId) { return soundId >= 0 && soundId < DSoundManager::kMaxSounds; }

}  // namespace

DSoundManager::DSoundManager(platform::WindowId window, bool useFmod) : useFmod_(useFmod)
{
    // A factor of 0 would mute the id, so each starts at full volume.
    volumeFactors_.fill(1.0);
    if (window != 0) mixer_ = platform::open_audio_output();
    // Never relative to the working folder: without an application-data folder nothing is cached.
    const std::string appData = GetAppDataFolder();
    // Joined without a separator, so the application-data path has to end in one.
    if (!appData.empty()) cacheFolder_ = appData + "cached";
}

DSoundManager::~DSoundManager()
{
    FreeAllInstances();
    FreeAllSounds();
}

// An empty folder turns caching off, because CachePathFor then gives no path. The folder needs no
// trailing separator; one is added there.
void DSoundManager::SetCacheFolder(const std::string& folder)
{
    std::lock_guard lock(mutex_);
    cacheFolder_ = folder;
}

std::string DSoundManager::GetCacheFolder() const
{
    std::lock_guard lock(mutex_);
    return cacheFolder_;
}

bool DSoundManager::IsReady() { return mixer_ != nullptr; }

// A name already in the table gives its id without loading again. Otherwise the highest free id is
// taken, the opposite end from FindFreeSoundId. The lock is released before LoadSoundFile runs.
int DSoundManager::LoadSoundByName(const std::string& name)
{
    int freeId = -1;
    {
        std::lock_guard lock(mutex_);
        for (int id = 0; id < kMaxSounds; ++id)
            if (sourceNames_[id] == name) return id;
        for (int id = kMaxSounds - 1; id >= 0 && freeId < 0; --id)
            if (!buffers_[id]) freeId = id;
    }
    if (freeId < 0) return -1;
    return LoadSoundFile(static_cast<std::uint32_t>(freeId), name) ? freeId : -1;
}

void DSoundManager::FreeSound(int soundId)
{
    if (!ValidId(soundId)) return;
    std::lock_guard lock(mutex_);
    if (!buffers_[soundId]) return;
    buffers_[soundId].reset();
    sourceNames_[soundId].clear();
}

// Instances call this from ApplyVolume, also while SetVolume or CreateSoundInstance holds the lock
// on the same thread, so mutex_ has to allow re-entry.
double DSoundManager::GetEffectsVolume() const
{
    std::lock_guard lock(mutex_);
    return effectsVolume_;
}

void DSoundManager::SetVolume(double volume)
{
    std::lock_guard lock(mutex_);
    effectsVolume_ = volume;
    for (auto& channel : channels_)
        if (channel) channel->ApplyVolume();
}

// Instances copy the factor when they are created: a change here reaches only later ones. The pan
// offset works the same way.
bool DSoundManager::SetSoundVolumeFactor(int soundId, double factor)
{
    if (!ValidId(soundId)) return false;
    std::lock_guard lock(mutex_);
    volumeFactors_[soundId] = factor;
    return true;
}

bool DSoundManager::SetSoundPanOffset(int soundId, int offset)
{
    if (!ValidId(soundId)) return false;
    std::lock_guard lock(mutex_);
    panOffsets_[soundId] = offset;
    return true;
}

// Result is in hundredths of a decibel: volume 1 gives log10(10) - 1 = 0, volume 0.5 gives -605,
// and volume 0 gives -2333, which falls under the -2000 cutoff and becomes -10000, silence.
std::int32_t DSoundManager::VolumeToDecibels(double volume)
{
    // A volume that is not a number (nor is its level) is silence; below -1/9 the logarithm
    // has no value either. Above 1 the level is positive and not clamped: the voice refuses
    // it. An infinite volume gives the highest level there is.
    const double hundredths = std::trunc((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    if (std::isnan(hundredths) || hundredths < -2000.0) return -10000;
    return hundredths >= 2147483647.0 ? std::numeric_limits<std::int32_t>::max()
                                      : static_cast<std::int32_t>(hundredths);
}

// Call with the lock held. IsFreed is more than a query: it frees an auto-release instance that
// has finished playing. Between sweeps only the first reclaimable slot met is emptied.
int DSoundManager::TakeChannel()
{
    const std::uint32_t now = platform::tick_count();
    // Unsigned difference: the sweep survives the wrap of the millisecond counter.
    if (now - lastSweepTime_ > 1000) {
        for (auto& channel : channels_)
            if (channel && channel->IsFreed()) channel.reset();
        lastSweepTime_ = now;
    }
    for (int i = 0; i < kMaxChannels; ++i) {
        if (!channels_[i]) return i;
        if (channels_[i]->IsFreed()) {
            channels_[i].reset();
            return i;
        }
    }
    return -1;
}

// The pointer stays valid until the instance is freed and its slot reclaimed, so a caller must not
// keep one after Free or after an auto-release sound ends. Null means a bad id, no free channel,
// an unloaded sound or no memory.
SoundInstance* DSoundManager::CreateSoundInstance(int soundId)
{
    if (!ValidId(soundId)) return nullptr;
    std::lock_guard lock(mutex_);
    const int channel = TakeChannel();
    if (channel < 0) return nullptr;
    if (mixer_ && !buffers_[soundId]) return nullptr;
    try {
        channels_[channel] = std::make_unique<DSoundInstance>(this, buffers_[soundId].get());
    } catch (const std::bad_alloc&) {
        platform::debug_output("Sound: no memory for a copy of sound " + std::to_string(soundId) + "\r\n");
        return nullptr;
    }
    DSoundInstance* instance = channels_[channel].get();
    instance->SetPanOffset(panOffsets_[soundId]);
    instance->SetVolumeFactor(volumeFactors_[soundId]);
    return instance;
}

void DSoundManager::FreeAllSounds()
{
    std::lock_guard lock(mutex_);
    for (auto& buffer : buffers_) buffer.reset();
}

// Pointers handed out by CreateSoundInstance dangle after this.
void DSoundManager::FreeAllInstances()
{
    std::lock_guard lock(mutex_);
    for (auto& channel : channels_) channel.reset();
}

double DSoundManager::GetMasterVolume() { return mixer_ ? mixer_->master_gain() : 0.0; }

void DSoundManager::SetMasterVolume(double volume)
{
    if (mixer_) mixer_->set_master_gain(volume);
}

// The output does not depend on a window: nothing to move.
void DSoundManager::SetOwnerWindow(platform::WindowId, bool) {}

void DSoundManager::StopAllSounds()
{
    std::lock_guard lock(mutex_);
    for (auto& channel : channels_) {
        if (!channel) continue;
        // Stop clears the auto-release flag. Without putting it back, a stopped one-shot would
        // never count as freed and would hold its channel.
        const bool autoRelease = channel->GetAutoRelease();
        channel->Stop();
        channel->SetAutoRelease(autoRelease);
    }
}

int DSoundManager::FindFreeSoundId()
{
    std::lock_guard lock(mutex_);
    for (int id = 0; id < kMaxSounds; ++id)
        if (!buffers_[id]) return id;
    return -1;
}

int DSoundManager::CountSounds()
{
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& buffer : buffers_)
        if (buffer) ++count;
    return count;
}

std::uint32_t DSoundManager::GetBufferSize(int soundId) const
{
    if (!ValidId(soundId)) return 0;
    std::lock_guard lock(mutex_);
    return bufferSizes_[soundId];
}

std::string DSoundManager::GetSourceName(int soundId) const
{
    if (!ValidId(soundId)) return {};
    std::lock_guard lock(mutex_);
    return sourceNames_[soundId];
}

bool DSoundManager::HasBuffer(int soundId) const
{
    if (!ValidId(soundId)) return false;
    std::lock_guard lock(mutex_);
    return buffers_[soundId] != nullptr;
}

// The shared pointer keeps the samples alive even if the id is freed meanwhile.
std::shared_ptr<const platform::PcmData> DSoundManager::GetVoiceData(int soundId) const
{
    if (!ValidId(soundId)) return nullptr;
    std::lock_guard lock(mutex_);
    return buffers_[soundId] ? buffers_[soundId]->shared_data() : nullptr;
}

const SoundInstance* DSoundManager::GetChannel(int channel) const
{
    if (channel < 0 || channel >= kMaxChannels) return nullptr;
    std::lock_guard lock(mutex_);
    return channels_[channel].get();
}

bool DSoundManager::InstallBuffer(std::uint32_t soundId, platform::PcmData data)
{
    if (soundId >= kMaxSounds || !mixer_ || !data.format.valid()) return false;
    // Drops a partial last frame: with 4-byte frames, 1003 bytes become 1000. The format check
    // above must come first, as the division needs a nonzero frame size.
    data.bytes.resize(data.bytes.size() - data.bytes.size() % data.format.block_align());
    // Taken before the data is moved away.
    const auto size = static_cast<std::uint32_t>(data.bytes.size());
    auto shared = std::make_shared<const platform::PcmData>(std::move(data));
    auto voice = std::make_unique<platform::SampleVoice>(mixer_, std::move(shared));
    std::lock_guard lock(mutex_);
    bufferSizes_[soundId] = size;
    buffers_[soundId] = std::move(voice);
    return true;
}

}  // namespace Lumo

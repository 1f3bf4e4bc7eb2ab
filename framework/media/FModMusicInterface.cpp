/*
 * Plays songs through the shared FMOD instance, each either a sample decoded from Ogg or a module.
 * Loaders add an entry to songs_ under the song id; playback, fade and volume methods look it up
 * there and ignore unknown ids. A sample plays on the channel numbered by its song id, while a
 * module is addressed by its own handle. Fades are only recorded when requested and advance in
 * Update. Without an FMOD instance every load fails, so songs_ stays empty and the methods working
 * through it never reach the null pointer.
 */
#include "framework/media/FModMusicInterface.h"

#include <cstring>

#include "framework/base/AppDataFolders.h"
#include "framework/base/PathUtils.h"
#include "framework/media/FmodInstance.h"
#include "framework/media/WaveHeader.h"
#include "platform/audio_decoders.h"
#include "platform/files.h"

namespace Lumo {

namespace {

// A cache file is exactly the 44-byte header and its data: anything else is refused, so a
// cut or foreign file is decoded again instead of played.
bool ReadSampleCache(const std::string& path, platform::PcmData& out)
{
    const auto bytes = platform::read_file(path);
    if (!bytes || bytes->size() < 44) return false;
    platform::WavLayout layout;
    if (!platform::parse_wav(bytes->data(), bytes->size(), layout)) return false;
    std::uint32_t riff = 0;
    std::uint32_t data = 0;
    std::memcpy(&riff, bytes->data() + 4, 4);
    std::memcpy(&data, bytes->data() + 40, 4);
    // The sizes must fit the file exactly: 1000 data bytes need a file of 1044, a RIFF size of
    // 1036 and a data size of 1000. The output is filled only after every check has passed.
    if (layout.data_offset != 44 || riff != bytes->size() - 8 || data != bytes->size() - 44 ||
        layout.data_size != data)
        return false;
    out.format = layout.format;
    out.bytes.assign(bytes->begin() + 44, bytes->end());
    return true;
}

bool WriteSampleCache(const std::string& path, const platform::PcmFormat& format, const std::uint8_t* data,
                      std::size_t size)
{
    std::vector<std::uint8_t> head;
    // The RIFF size leaves out its own first 8 bytes, so it is the data size plus the other 36
    // header bytes; ReadSampleCache checks for this.
    AppendWaveStart(head, static_cast<std::uint32_t>(size + 36), format);
    AppendTag(head, "data");
    AppendLe(head, static_cast<std::uint32_t>(size), 4);
    platform::AtomicFileWriter writer(path);
    // Commit is reached only when both writes succeeded.
    return writer.write(head.data(), head.size()) && writer.write(data, size) && writer.commit();
}

}  // namespace

FModMusicInterface::FModMusicInterface(platform::WindowId) : fmod_(GetFmodInstance()) {}

FModMusicInterface::~FModMusicInterface()
{
    if (fmod_ == nullptr) return;
    // Songs are stopped before their data is freed, and the instance is released last because both
    // steps call it.
    for (auto& [id, info] : songs_) {
        StopInfo(id, info);
        FreeSong(info);
    }
    ReleaseFmodInstance();
}

// Clearing the pointers makes a second call harmless. The entry itself stays in songs_.
void FModMusicInterface::FreeSong(FModMusicInfo& info)
{
    if (info.sample != nullptr) fmod_->FSOUND_Sample_Free(info.sample);
    if (info.module != nullptr) fmod_->FMUSIC_FreeSong(info.module);
    info.sample = nullptr;
    info.module = nullptr;
}

// Maps a relative song name to its cache file, or to an empty string when the song must not be
// cached. Empty and "." components are dropped, so "music/./theme" becomes
// "cached\music\theme.wav" under the application data folder. Absolute names, drive names and
// names with a ".." component are refused, which keeps the result inside the cache folder.
std::string FModMusicInterface::SampleCachePath(const std::string& path)
{
    std::string cleaned;
    std::size_t start = 0;
    if (path.empty() || path[0] == '\\' || path[0] == '/' || (path.size() > 1 && path[1] == ':')) return {};
    // The bound includes the end of the string, so a name ending in a separator yields one last
    // empty component and the loop finishes.
    while (start <= path.size()) {
        const std::size_t end = path.find_first_of("\\/", start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return {};
        if (!part.empty() && part != ".") cleaned += (cleaned.empty() ? "" : "\\") + part;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const std::string appData = GetAppDataFolder();
    if (cleaned.empty() || appData.empty()) return {};  // never relative to the working folder
    // The folder text is joined directly, so it must already end with a separator.
    return appData + "cached\\" + cleaned + ".wav";
}

// Takes the name without its extension. The cached PCM is tried first; if it is missing, refused
// or cannot be made into a sample, the Ogg file is decoded and the cache written anew. The caller
// owns the returned sample.
FSOUND_SAMPLE* FModMusicInterface::LoadOggSample(const std::string& path)
{
    if (fmod_ == nullptr) return nullptr;
    const std::string cachePath = SampleCachePath(path);
    platform::PcmData cached;
    if (!cachePath.empty()) {
        platform::make_directories(GetPathDirectory(cachePath));
        // An existing cache is used whatever the age of the Ogg file.
        if (ReadSampleCache(cachePath, cached)) {
            if (FSOUND_SAMPLE* sample = fmod_->FSOUND_Sample_FromPcm(std::move(cached))) return sample;
        }
    }
    FSOUND_SAMPLE* sample = fmod_->FSOUND_Sample_Load(path + ".ogg");
    if (sample == nullptr) return nullptr;
    if (!cachePath.empty()) {
        const std::uint32_t mode = fmod_->FSOUND_Sample_GetMode(sample);
        const platform::PcmFormat format{static_cast<std::uint16_t>((mode & FMOD_INSTANCE::kModeMono) ? 1 : 2),
                                         fmod_->FSOUND_Sample_GetDefaults(sample),
                                         static_cast<std::uint16_t>((mode & FMOD_INSTANCE::kMode8Bits) ? 8 : 16)};
        // The length counts sample frames, so it is multiplied by the bytes per frame: 44100
        // frames of 16-bit stereo are 176400 bytes.
        const std::size_t size = std::size_t{fmod_->FSOUND_Sample_GetLength(sample)} * format.block_align();
        if (const std::uint8_t* data = fmod_->FSOUND_Sample_Lock(sample, 0, size)) {
            WriteSampleCache(cachePath, format, data, size);  // a cache that cannot be written is skipped
            fmod_->FSOUND_Sample_Unlock(sample);
        }
    }
    return sample;
}

bool FModMusicInterface::LoadSample(int songId, const std::string& path, bool loop)
{
    FSOUND_SAMPLE* sample = LoadOggSample(path);
    if (sample == nullptr) return false;
    // Checked only after loading, so a file that fails to load returns false even for an id in
    // use. For a used id the new loop setting is ignored as well.
    if (songs_.count(songId) != 0) {
        fmod_->FSOUND_Sample_Free(sample);  // the id keeps its song; the new one is not leaked
        return true;
    }
    FModMusicInfo info;
    info.sample = sample;
    info.loop = loop;
    songs_.emplace(songId, info);
    return true;
}

// Builds one sample from an intro and a loop part so that the intro is heard once and playback
// then repeats the second part without a gap between two samples. Both parts are temporary and
// freed on every path; only the joined sample is kept.
bool FModMusicInterface::LoadJoinedSample(int songId, const std::string& introPath, const std::string& loopPath,
                                          bool loop)
{
    FSOUND_SAMPLE* a = LoadOggSample(introPath);
    FSOUND_SAMPLE* b = a != nullptr ? LoadOggSample(loopPath) : nullptr;
    auto freeBoth = [&] {
        if (a != nullptr) fmod_->FSOUND_Sample_Free(a);
        if (b != nullptr) fmod_->FSOUND_Sample_Free(b);
    };
    // The bytes are copied without conversion, so rate, channels and sample width must match.
    if (a == nullptr || b == nullptr || fmod_->FSOUND_Sample_GetDefaults(a) != fmod_->FSOUND_Sample_GetDefaults(b) ||
        fmod_->FSOUND_Sample_GetMode(a) != fmod_->FSOUND_Sample_GetMode(b)) {
        freeBoth();
        return false;
    }
    const std::uint32_t mode = fmod_->FSOUND_Sample_GetMode(a);
    const std::uint32_t lengthA = fmod_->FSOUND_Sample_GetLength(a);
    const std::uint32_t lengthB = fmod_->FSOUND_Sample_GetLength(b);
    FSOUND_SAMPLE* joined = fmod_->FSOUND_Sample_Alloc(lengthA + lengthB, mode | FMOD_INSTANCE::kModeLoopNormal,
                                                       fmod_->FSOUND_Sample_GetDefaults(a));
    if (joined == nullptr) {
        freeBoth();
        return false;
    }
    // Bytes per frame: 1 for 8-bit mono up to 4 for 16-bit stereo. Lengths and loop points are in
    // frames, but locking and copying work in bytes.
    const std::size_t m = ((mode & FMOD_INSTANCE::kModeMono) ? 1 : 2) * ((mode & FMOD_INSTANCE::kMode8Bits) ? 1 : 2);
    if (std::uint8_t* to = fmod_->FSOUND_Sample_Lock(joined, 0, (std::size_t{lengthA} + lengthB) * m)) {
        if (const std::uint8_t* from = fmod_->FSOUND_Sample_Lock(a, 0, lengthA * m)) std::memcpy(to, from, lengthA * m);
        if (const std::uint8_t* from = fmod_->FSOUND_Sample_Lock(b, 0, lengthB * m))
            std::memcpy(to + lengthA * m, from, lengthB * m);
        fmod_->FSOUND_Sample_Unlock(joined);
    }
    freeBoth();
    // With an intro of 1000 frames and a loop part of 4000, the loop runs from 1000 to 5000.
    fmod_->FSOUND_Sample_SetLoopPoints(joined, lengthA, lengthA + lengthB);
    if (songs_.count(songId) != 0) {
        fmod_->FSOUND_Sample_Free(joined);
        return true;
    }
    FModMusicInfo info;
    info.sample = joined;
    info.loop = loop;
    songs_.emplace(songId, info);
    return true;
}

bool FModMusicInterface::LoadSong(int songId, const std::string& fileName)
{
    if (fmod_ == nullptr) return false;
    FMUSIC_MODULE* module = fmod_->FMUSIC_LoadSong(fileName);
    if (module == nullptr) return false;
    // As with samples, the first song loaded under an id stays and the new module is freed.
    if (songs_.count(songId) != 0) {
        fmod_->FMUSIC_FreeSong(module);
        return true;
    }
    FModMusicInfo info;
    // No loop setting is stored for a module; looping is chosen at each start through noLoop.
    info.module = module;
    songs_.emplace(songId, info);
    return true;
}

FModMusicInfo* FModMusicInterface::Find(int songId)
{
    auto it = songs_.find(songId);
    return it == songs_.end() ? nullptr : &it->second;
}

const FModMusicInfo* FModMusicInterface::GetSongInfo(int songId) const
{
    auto it = songs_.find(songId);
    return it == songs_.end() ? nullptr : &it->second;
}

// Sends master volume times song volume, scaled to the range of the song's kind. The cast
// truncates: with a scale of 255, two volumes of 0.5 give 63.75 and pass 63. Call it after every
// change to either volume, since FMOD holds only the last product.
void FModMusicInterface::PassVolume(int songId, const FModMusicInfo& info)
{
    if (info.module != nullptr)
        fmod_->FMUSIC_SetMasterVolume(info.module, static_cast<int>(masterVolume_ * info.volume * moduleVolumeScale_));
    else
        fmod_->FSOUND_SetVolume(songId, static_cast<int>(masterVolume_ * info.volume * sampleVolumeScale_));
}

// Starts the song at its full volume, volumeCap, and cancels a running fade. The offset and noLoop
// affect modules only; a sample starts at its beginning and uses the loop setting given at
// loading.
void FModMusicInterface::PlaySong(int songId, int offset, bool noLoop)
{
    FModMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    info->volume = info->volumeCap;
    info->fadeSpeed = 0;
    if (info->module != nullptr) {
        PassVolume(songId, *info);
        // Here and for samples below, mode 2 repeats and mode 1 plays once.
        fmod_->FMUSIC_SetLooping(info->module, noLoop ? 1 : 2);
        fmod_->FMUSIC_PlaySong(info->module);
        fmod_->FMUSIC_SetOrder(info->module, offset);
    } else {
        // The channel gets its sound first; loop mode and volume are then set on that playing
        // channel.
        fmod_->FSOUND_PlaySound(songId, info->sample);
        fmod_->FSOUND_SetLoopMode(songId, info->loop ? 2 : 1);
        PassVolume(songId, *info);
    }
}

// Fades from the song's current volume, not from zero, so a song caught during a fade-out rises
// again smoothly. A song already playing is not restarted.
void FModMusicInterface::FadeInSong(int songId, int offset, double speed, bool noLoop)
{
    FModMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    info->fadeSpeed = speed;
    if (info->module != nullptr) {
        PassVolume(songId, *info);
        fmod_->FMUSIC_SetLooping(info->module, noLoop ? 1 : 2);
        if (!fmod_->FMUSIC_IsPlaying(info->module)) fmod_->FMUSIC_PlaySong(info->module);
        // An offset of -1 leaves a module's position alone.
        if (offset != -1) fmod_->FMUSIC_SetOrder(info->module, offset);
    } else {
        if (!fmod_->FSOUND_IsPlaying(songId)) {
            fmod_->FSOUND_PlaySound(songId, info->sample);
            fmod_->FSOUND_SetLoopMode(songId, info->loop ? 2 : 1);
        }
        PassVolume(songId, *info);
    }
}

void FModMusicInterface::FadeOutSong(int songId, bool stopWhenFaded, double speed)
{
    FModMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    // The sign gives the direction, so callers pass a positive speed. Nothing is heard until
    // Update steps the fade.
    info->fadeSpeed = -speed;
    info->stopWhenFaded = stopWhenFaded;
}

void FModMusicInterface::FadeOutAllSongs(bool stopWhenFaded, double speed)
{
    for (auto& [id, info] : songs_) FadeOutSong(id, stopWhenFaded, speed);
}

// Advances every fade by one step and must be called regularly for fades to move. Steady songs are
// skipped, so their volume is not sent again.
void FModMusicInterface::Update()
{
    for (auto& [id, info] : songs_) {
        const auto result = info.StepFade();
        if (result == MusicSongState::FadeResult::Steady) continue;
        // Without stopWhenFaded the song keeps playing silently, and a later FadeInSong picks it
        // up where it is.
        if (result == MusicSongState::FadeResult::FellSilent && info.stopWhenFaded) {
            if (info.module != nullptr)
                fmod_->FMUSIC_StopSong(info.module);
            else
                fmod_->FSOUND_StopSound(id);
        }
        PassVolume(id, info);
    }
}

void FModMusicInterface::StopInfo(int songId, FModMusicInfo& info)
{
    // A later FadeInSong therefore starts from silence, while PlaySong restores the full volume
    // itself.
    info.volume = 0;
    if (info.module != nullptr)
        fmod_->FMUSIC_StopSong(info.module);
    else
        fmod_->FSOUND_StopSound(songId);
}

void FModMusicInterface::StopSong(int songId)
{
    if (FModMusicInfo* info = Find(songId)) StopInfo(songId, *info);
}

void FModMusicInterface::StopAllSongs()
{
    for (auto& [id, info] : songs_) StopInfo(id, info);
}

// Pausing leaves the stored volume and fade settings alone, so ResumeSong has only the pause flag
// to clear.
void FModMusicInterface::PauseSong(int songId)
{
    FModMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    if (info->module != nullptr)
        fmod_->FMUSIC_SetPaused(info->module, true);
    else
        fmod_->FSOUND_SetPaused(songId, true);
}

void FModMusicInterface::ResumeSong(int songId)
{
    FModMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    if (info->module != nullptr)
        fmod_->FMUSIC_SetPaused(info->module, false);
    else
        fmod_->FSOUND_SetPaused(songId, false);
}

void FModMusicInterface::SetSongVolume(int songId, double volume)
{
    FModMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    // Sets the current volume but not volumeCap, so the next PlaySong goes back to the cap and a
    // running fade continues from the new value.
    info->volume = volume;
    PassVolume(songId, *info);
}

// The songs keep their own volumes, so lowering and then restoring the master volume loses no
// balance between them.
void FModMusicInterface::SetVolume(double volume)
{
    masterVolume_ = volume;
    for (auto& [id, info] : songs_) PassVolume(id, info);
}

// An unknown id counts as not playing.
bool FModMusicInterface::IsPlaying(int songId)
{
    FModMusicInfo* info = Find(songId);
    if (info == nullptr) return false;
    return info->module != nullptr ? fmod_->FMUSIC_IsPlaying(info->module) : fmod_->FSOUND_IsPlaying(songId);
}

}  // namespace Lumo

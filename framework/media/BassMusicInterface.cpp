/*
 * Plays songs by id over the shared BASS binding, each as either a module or a stream. LoadSong
 * reads the file and stores its handle in songs_; the other calls find the song there, change its
 * volume and fade fields and pass the result to its channel. Fades advance only when Update is
 * called. Without a binding LoadSong fails and songs_ stays empty, which is why the per-song calls
 * use bass_ without a null check.
 */
#include "framework/media/BassMusicInterface.h"

#include "framework/base/StringUtils.h"
#include "framework/media/BassInstance.h"
#include "framework/media/PakFileFunctions.h"

namespace Lumo {

namespace {

// Turns a 0 to 1 volume into a percentage, cutting off the fraction: 0.5 gives 50, but 0.29 gives
// 28, as the product falls just under 29.
int ToLibraryVolume(double volume) { return static_cast<int>(volume * 100); }

}  // namespace

platform::SharedBytes ReadSongFile(const std::string& path)
{
    const PakFilePtr file = PakFOpen(path, "rb");
    if (!file || PakFSeek(file.get(), 0, SEEK_END) != 0) return nullptr;
    const long size = PakFTell(file.get());
    // Covers an empty file and a failed PakFTell, and checks the limit before memory is set aside.
    if (size <= 0 || static_cast<std::uint64_t>(size) > platform::kMaxSongFileBytes) return nullptr;
    PakFSeek(file.get(), 0, SEEK_SET);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (PakFRead(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return nullptr;
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

BassMusicInterface::BassMusicInterface(platform::WindowId window) : bass_(GetBassInstance())
{
    if (bass_ == nullptr) return;
    bass_->BASS_Init(1, 44100, 0, window);
    bass_->BASS_SetConfig(BASS_INSTANCE::kConfigBuffer, 2000);
    bass_->BASS_Start();
}

BassMusicInterface::~BassMusicInterface()
{
    if (bass_ == nullptr) return;
    // The songs are freed and the output stopped while the binding is still held; after
    // ReleaseBassInstance bass_ must not be used, as that may have been the last reference.
    for (auto& [id, info] : songs_) {
        if (info.musicHandle != 0) bass_->BASS_MusicFree(info.musicHandle);
        if (info.streamHandle != 0) bass_->BASS_StreamFree(info.streamHandle);
    }
    bass_->BASS_Stop();
    ReleaseBassInstance();
}

BassMusicInfo* BassMusicInterface::Find(int songId)
{
    auto it = songs_.find(songId);
    return it == songs_.end() ? nullptr : &it->second;
}

const BassMusicInfo* BassMusicInterface::GetSongInfo(int songId) const
{
    auto it = songs_.find(songId);
    return it == songs_.end() ? nullptr : &it->second;
}

void BassMusicInterface::PassVolume(const BassMusicInfo& info)
{
    // The -1 and -101 leave frequency and pan unchanged; a volume of 0.75 is passed as 75.
    bass_->BASS_ChannelSetAttributes(info.Channel(), -1, ToLibraryVolume(info.volume), -101);
}

bool BassMusicInterface::LoadSong(int songId, const std::string& fileName)
{
    if (bass_ == nullptr) return false;
    const std::size_t dot = fileName.rfind('.');
    // "Song.OGG" gives "ogg". A name without a dot gives an empty extension and is tried as a
    // module, like any extension not listed below.
    const std::string extension = dot == std::string::npos ? std::string() : StringToLower(fileName.substr(dot + 1));
    platform::SharedBytes data = ReadSongFile(fileName);
    if (!data) return false;
    BassMusicInfo info;
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        info.streamHandle = bass_->BASS_StreamCreateFile(data, 0);
        // A stream reads these bytes in place, so the song holds on to them; a module keeps its
        // own copy and the data can go on return.
        if (info.streamHandle != 0) info.fileData = std::move(data);
    } else {
        info.musicHandle = bass_->BASS_MusicLoad(data->data(), data->size(), moduleLoadFlags_);
    }
    // Checked before the id, so a file that cannot be opened gives false even when the id is
    // already taken.
    if (info.musicHandle == 0 && info.streamHandle == 0) return false;
    if (songs_.count(songId) != 0) {
        // The id is taken: the earlier song stays, and the new one is not kept.
        if (info.musicHandle != 0) bass_->BASS_MusicFree(info.musicHandle);
        if (info.streamHandle != 0) bass_->BASS_StreamFree(info.streamHandle);
        return true;
    }
    songs_.emplace(songId, std::move(info));
    return true;
}

void BassMusicInterface::PlayStream(const BassMusicInfo& info, int offset, bool noLoop)
{
    // An offset of -1 plays without asking for a restart, 0 restarts, and 1000 restarts and then
    // seeks to byte 1000.
    bass_->PlayStreamWithFlags(info.streamHandle, offset != -1, noLoop ? 0 : BASS_INSTANCE::kRepeatFlag);
    if (offset > 0) bass_->BASS_ChannelSetPosition(info.streamHandle, static_cast<std::uint64_t>(offset));
}

void BassMusicInterface::PlaySong(int songId, int offset, bool noLoop)
{
    BassMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    // Playing drops any running fade and goes straight to the song's cap, whatever volume an
    // earlier fade or StopSong left behind.
    info->volume = info->volumeCap;
    info->fadeSpeed = 0;
    info->stopWhenFaded = noLoop;
    PassVolume(*info);
    bass_->BASS_ChannelStop(info->Channel());
    if (info->musicHandle != 0)
        bass_->PlayMusicFromOrder(info->musicHandle, offset, (noLoop ? 0 : BASS_INSTANCE::kRepeatFlag) | 0x8200);
    else
        PlayStream(*info, offset, noLoop);
}

void BassMusicInterface::FadeInSong(int songId, int offset, double speed, bool noLoop)
{
    BassMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    // Unlike PlaySong this keeps the present volume, so the fade starts from there: from 0 after
    // StopSong.
    info->fadeSpeed = speed;
    info->stopWhenFaded = noLoop;
    bass_->BASS_ChannelStop(info->Channel());
    PassVolume(*info);
    if (info->musicHandle != 0) {
        // -1 stands for no order, so the module is restarted instead of being sent to an order;
        // PlayStream deals with -1 itself.
        if (offset == -1)
            bass_->ChannelRestart(info->musicHandle);
        else
            bass_->PlayMusicFromOrder(info->musicHandle, offset, (noLoop ? 0 : BASS_INSTANCE::kRepeatFlag) | 0x200);
    } else {
        PlayStream(*info, offset, noLoop);
    }
}

void BassMusicInterface::FadeOutSong(int songId, bool stopWhenFaded, double speed)
{
    BassMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    // The speed is given as a positive number and negated to fade down. A song already at 0 keeps
    // its fade speed, and only stopWhenFaded changes.
    if (info->volume != 0) info->fadeSpeed = -speed;
    info->stopWhenFaded = stopWhenFaded;
}

void BassMusicInterface::FadeOutAllSongs(bool stopWhenFaded, double speed)
{
    for (auto& [id, info] : songs_) {
        info.fadeSpeed = -speed;
        info.stopWhenFaded = stopWhenFaded;
    }
}

void BassMusicInterface::Update()
{
    for (auto& [id, info] : songs_) {
        // One step for each song on each call, so how fast a fade runs depends on how often Update
        // is called.
        const auto result = info.StepFade();
        // Steady songs are skipped, so the library hears only of volumes that a fade has touched.
        if (result == MusicSongState::FadeResult::Steady) continue;
        if (result == MusicSongState::FadeResult::FellSilent && info.stopWhenFaded)
            bass_->BASS_ChannelStop(info.Channel());
        PassVolume(info);
    }
}

void BassMusicInterface::StopSong(int songId)
{
    BassMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    // Sets the stored volume only; the channel hears of it at the next PassVolume.
    info->volume = 0;
    bass_->BASS_ChannelStop(info->Channel());
}

void BassMusicInterface::StopAllSongs()
{
    // StopSong removes nothing from songs_, so the loop may call it while walking the map.
    for (auto& [id, info] : songs_) StopSong(id);
}

void BassMusicInterface::PauseSong(int songId)
{
    if (BassMusicInfo* info = Find(songId)) bass_->BASS_ChannelPause(info->Channel());
}

void BassMusicInterface::ResumeSong(int songId)
{
    if (BassMusicInfo* info = Find(songId)) bass_->ChannelResume(info->Channel());
}

void BassMusicInterface::PauseAllSongs()
{
    // Only playing songs are paused, and ResumeAllSongs restarts only paused ones. Resuming is a
    // plain play call, so without its check stopped songs would start too. Songs paused one by one
    // are resumed with the rest.
    for (auto& [id, info] : songs_)
        if (bass_->BASS_ChannelIsActive(info.Channel()) == BASS_INSTANCE::kActivePlaying)
            bass_->BASS_ChannelPause(info.Channel());
}

void BassMusicInterface::ResumeAllSongs()
{
    for (auto& [id, info] : songs_)
        if (bass_->BASS_ChannelIsActive(info.Channel()) == BASS_INSTANCE::kActivePaused)
            bass_->ChannelResume(info.Channel());
}

void BassMusicInterface::UnloadSong(int songId)
{
    BassMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    StopSong(songId);
    if (info->streamHandle != 0) bass_->BASS_StreamFree(info->streamHandle);
    if (info->musicHandle != 0) bass_->BASS_MusicFree(info->musicHandle);
    // Erased last, because info points into the map and its handles are needed until here.
    songs_.erase(songId);
}

void BassMusicInterface::UnloadAllSongs()
{
    StopAllSongs();
    for (auto& [id, info] : songs_) {
        if (info.streamHandle != 0) bass_->BASS_StreamFree(info.streamHandle);
        if (info.musicHandle != 0) bass_->BASS_MusicFree(info.musicHandle);
    }
    // Drops the entries whose handles were just freed, so the ids can be loaded again.
    songs_.clear();
}

void BassMusicInterface::SetSongVolume(int songId, double volume)
{
    BassMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    // The cap is not applied here. The library clamps what it gets, so 1.5 is kept in the song but
    // plays as 100.
    info->volume = volume;
    PassVolume(*info);
}

void BassMusicInterface::SetSongVolumeCap(int songId, double cap)
{
    BassMusicInfo* info = Find(songId);
    if (info == nullptr) return;
    info->volumeCap = cap;
    // Lowering the cap pulls the volume down with it, from 0.8 to 0.5 for a cap of 0.5; raising it
    // leaves the volume alone.
    info->volume = std::min(info->volume, cap);
    PassVolume(*info);
}

bool BassMusicInterface::IsPlaying(int songId)
{
    BassMusicInfo* info = Find(songId);
    return info != nullptr && bass_->BASS_ChannelIsActive(info->Channel()) == BASS_INSTANCE::kActivePlaying;
}

void BassMusicInterface::SetVolume(double volume)
{
    if (bass_ == nullptr) return;
    // Negative volumes are raised to 0 first, since a negative double has no valid conversion to
    // an unsigned type. Values over 1 are cut to 100 by BASS_SetConfig.
    const auto value = static_cast<std::uint32_t>(std::max(0.0, volume) * 100);
    // Modules and streams have separate global volumes, so both are set; each multiplies with the
    // songs' own volumes.
    bass_->BASS_SetConfig(BASS_INSTANCE::kConfigMusicVolume, value);
    bass_->BASS_SetConfig(BASS_INSTANCE::kConfigStreamVolume, value);
}

void BassMusicInterface::SetAmplification(int songId, double amplification)
{
    // An amplification of 1.5 is passed as 150 and becomes a gain of 1.5. It acts on modules only:
    // the binding ignores it for streams.
    if (BassMusicInfo* info = Find(songId))
        bass_->MusicSetAmplify(info->Channel(), static_cast<std::uint32_t>(std::max(0.0, amplification) * 100));
}

}  // namespace Lumo

// Loading sound files into the ids of DSoundManager, and the sound cache.
//
// Cache file: a RIFF WAVE with, between "fmt " and "data", a "dep " chunk (the source path
// and its last-write time, so a changed source is decoded again) and an "xor " chunk (the key
// every data byte is scrambled with). Chunks follow one another without pad bytes.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "framework/base/PathUtils.h"
#include "framework/media/DSoundManager.h"
#include "framework/media/PakByteSource.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/WaveHeader.h"
#include "platform/audio_decoders.h"
#include "platform/files.h"

namespace Lumo {

namespace {

std::uint32_t ReadLe(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

std::uint32_t ReadBe32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

bool ReadExact(PakFile* file, void* out, std::size_t bytes) { return PakFRead(out, 1, bytes, file) == bytes; }

// Bytes from the current position to the end of the file.
std::int64_t BytesLeft(PakFile* file)
{
    const long here = PakFTell(file);
    if (here < 0 || PakFSeek(file, 0, SEEK_END) != 0) return 0;
    const long end = PakFTell(file);
    PakFSeek(file, here, SEEK_SET);
    return end > here ? end - here : 0;
}

std::int16_t MuLawToLinear(std::uint8_t b)
{
    const int k = 127 - (b & 127);
    const int e = k >> 4;
    const int m = k & 15;
    const int magnitude = m * (1 << (e + 1)) + 32 * ((1 << e) - 1);
    return static_cast<std::int16_t>(b >= 128 ? 4 * magnitude : -4 * magnitude);
}

bool HasParentComponent(const std::string& name)
{
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("\\/", start);
        const std::size_t stop = end == std::string::npos ? name.size() : end;
        if (name.compare(start, stop - start, "..") == 0 && stop - start == 2) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string DSoundManager::CachePathFor(const std::string& name) const
{
    const std::string folder = GetCacheFolder();
    if (folder.empty() || name.size() <= 2 || name[0] == '\\' || name[0] == '/' || name[1] == ':' || HasParentComponent(name)) return {};
    return folder + "\\" + name + ".wav";
}

bool DSoundManager::LoadSoundFile(std::uint32_t soundId, const std::string& name)
{
    if (soundId >= kMaxSounds) return false;
    FreeSound(static_cast<int>(soundId));
    if (!mixer_) return true;
    {
        std::lock_guard lock(mutex_);
        sourceNames_[soundId] = name;
    }
    const std::string cachePath = CachePathFor(name);
    if (!cachePath.empty()) {
        // The cache lies in the player's folder: only a regular file there is read, and it is
        // never waited on (a pipe would hang the load in its open). Anything else is a cache
        // that does not read: the sound is decoded from its source and its cache written again.
        const std::optional<std::string> refused = platform::file_refusal(cachePath, UINT64_MAX);
        if (refused && refused->empty() && ReadWaveSound(soundId, cachePath)) return true;
        platform::make_directories(GetPathDirectory(cachePath));
    }
    if (ReadWaveSound(soundId, name + ".wav")) return true;
    // A decoded sound is cached; whether the cache could be written never changes the answer.
    if (useFmod_ && DecodeMp3Sound(soundId, name + ".mp3")) {
        WriteCachedWave(soundId, cachePath, name + ".mp3");
        return true;
    }
    if (DecodeOggSound(soundId, name + ".ogg")) {
        WriteCachedWave(soundId, cachePath, name + ".ogg");
        return true;
    }
    if (ReadAuSound(soundId, name + ".au")) {
        WriteCachedWave(soundId, cachePath, name + ".au");
        return true;
    }
    return false;
}

bool DSoundManager::ReadWaveSound(std::uint32_t soundId, const std::string& path)
{
    const PakFilePtr file = PakFOpen(path, "rb");
    if (!file) return false;
    std::uint8_t header[12];
    if (!ReadExact(file.get(), header, 12) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    platform::PcmFormat format;  // PCM, mono, 22050 Hz, 16 bits until "fmt " says otherwise
    std::uint8_t key = 0;
    for (;;) {
        std::uint8_t chunkHeader[8];
        if (!ReadExact(file.get(), chunkHeader, 8)) return false;
        const std::uint32_t size = ReadLe(chunkHeader + 4, 4);
        const long start = PakFTell(file.get());
        if (std::memcmp(chunkHeader, "fmt ", 4) == 0) {
            std::uint8_t fmt[16];
            if (!ReadExact(file.get(), fmt, 16) || ReadLe(fmt, 2) != 1) return false;
            format.channels = static_cast<std::uint16_t>(ReadLe(fmt + 2, 2));
            format.rate = ReadLe(fmt + 4, 4);
            format.bits = static_cast<std::uint16_t>(ReadLe(fmt + 14, 2));
        } else if (std::memcmp(chunkHeader, "dep ", 4) == 0) {
            std::uint8_t lengthBytes[2];
            if (!ReadExact(file.get(), lengthBytes, 2)) return false;
            const std::uint32_t length = std::min<std::uint32_t>(ReadLe(lengthBytes, 2), 255);
            std::string source(length, '\0');
            std::uint8_t stored[8];
            if (!ReadExact(file.get(), source.data(), length) || !ReadExact(file.get(), stored, 8)) return false;
            std::uint64_t current = 0;
            GetFileLastWriteTime(source, current);
            if (ReadLe(stored, 4) != static_cast<std::uint32_t>(current) ||
                ReadLe(stored + 4, 4) != static_cast<std::uint32_t>(current >> 32))
                return false;  // stale: the source changed since the cache was written
        } else if (std::memcmp(chunkHeader, "xor ", 4) == 0) {
            if (!ReadExact(file.get(), &key, 1)) return false;
        } else if (std::memcmp(chunkHeader, "data", 4) == 0) {
            // A format no voice can play, or a length beyond the file, is refused before
            // anything is allocated.
            if (!format.valid() || size > platform::kMaxDecodedBytes || size > BytesLeft(file.get())) return false;
            platform::PcmData data;
            data.format = format;
            data.bytes.resize(size);
            if (!ReadExact(file.get(), data.bytes.data(), size)) return false;
            if (key != 0)
                for (auto& b : data.bytes) b ^= key;
            return InstallBuffer(soundId, std::move(data));
        }
        if (PakFSeek(file.get(), static_cast<long>(start + static_cast<std::int64_t>(size)), SEEK_SET) != 0) return false;
        // A writer that padded an odd chunk left a zero byte; the cache's own chunks have none.
        if ((size & 1) != 0) {
            const int next = PakFGetC(file.get());
            if (next != 0 && next != EOF) PakFSeek(file.get(), -1, SEEK_CUR);
        }
    }
}

bool DSoundManager::DecodeMp3Sound(std::uint32_t soundId, const std::string& path)
{
    if (!useFmod_) return false;
    // Like the library it stands for, MP3 decoding reads loose files only.
    const auto info = platform::file_info(path);
    if (!info || !info->is_regular || info->size > platform::kMaxSongFileBytes) return false;
    auto bytes = platform::read_file(path);
    if (!bytes) return false;
    platform::PcmData data;
    if (!platform::decode_mp3(std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)), data)) return false;
    return InstallBuffer(soundId, std::move(data));
}

bool DSoundManager::DecodeOggSound(std::uint32_t soundId, const std::string& path)
{
    auto source = OpenPakByteSource(path);
    if (!source) return false;
    platform::PcmData data;
    if (!platform::decode_ogg(std::move(source), data)) return false;
    return InstallBuffer(soundId, std::move(data));
}

bool DSoundManager::ReadAuSound(std::uint32_t soundId, const std::string& path)
{
    const PakFilePtr file = PakFOpen(path, "rb");
    if (!file) return false;
    std::uint8_t header[24];
    if (!ReadExact(file.get(), header, 24) || std::memcmp(header, ".snd", 4) != 0) return false;
    const std::uint32_t offset = ReadBe32(header + 4);
    const std::uint32_t size = ReadBe32(header + 8);
    const std::uint32_t encoding = ReadBe32(header + 12);
    platform::PcmFormat format;
    format.rate = ReadBe32(header + 16);
    const std::uint32_t channels = ReadBe32(header + 20);
    if (encoding != 1 && encoding != 2) return false;
    format.bits = encoding == 1 ? 16 : 8;
    format.channels = static_cast<std::uint16_t>(channels > 2 ? 0 : channels);
    if (!format.valid()) return false;
    // The sound loads only when all of its announced data is there: a size past the end of
    // the file (the unknown size, all ones, too) is a file cut short. Data that starts past the
    // end has nothing to read, so only an empty sound loads from there.
    const std::int64_t fileLength = static_cast<std::int64_t>(sizeof header) + BytesLeft(file.get());
    const std::int64_t left = offset > fileLength ? 0 : fileLength - offset;
    if (offset <= fileLength && PakFSeek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
    if (size > left ||
        static_cast<std::uint64_t>(size) * (encoding == 1 ? 2 : 1) > platform::kMaxDecodedBytes)
        return false;
    std::vector<std::uint8_t> raw(size);
    if (!ReadExact(file.get(), raw.data(), size)) return false;
    platform::PcmData data;
    data.format = format;
    if (encoding == 1) {
        data.bytes.resize(static_cast<std::size_t>(size) * 2);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const std::int16_t sample = MuLawToLinear(raw[i]);
            std::memcpy(data.bytes.data() + 2 * i, &sample, 2);
        }
    } else {
        data.bytes.resize(size);
        for (std::size_t i = 0; i < raw.size(); ++i) data.bytes[i] = raw[i] ^ 0x80;
    }
    return InstallBuffer(soundId, std::move(data));
}

bool DSoundManager::WriteCachedWave(std::uint32_t soundId, const std::string& cachePath, const std::string& sourcePath)
{
    if (cachePath.empty() || soundId >= kMaxSounds) return false;
    std::shared_ptr<const platform::PcmData> data;
    {
        std::lock_guard lock(mutex_);
        if (!buffers_[soundId]) return false;
        data = buffers_[soundId]->shared_data();
    }
    const platform::PcmFormat& format = data->format;
    const auto length = static_cast<std::uint32_t>(data->bytes.size());
    std::uint64_t time = 0;
    GetFileLastWriteTime(sourcePath, time);
    const std::string source = sourcePath.substr(0, 0xFFFF);
    const auto n = static_cast<std::uint32_t>(source.size());

    std::vector<std::uint8_t> head;
    AppendWaveStart(head, 63 + n + length, format);
    AppendTag(head, "dep ");
    AppendLe(head, n + 10, 4);
    AppendLe(head, n, 2);
    head.insert(head.end(), source.begin(), source.end());
    AppendLe(head, static_cast<std::uint32_t>(time), 4);
    AppendLe(head, static_cast<std::uint32_t>(time >> 32), 4);
    AppendTag(head, "xor ");
    AppendLe(head, 1, 4);
    head.push_back(kCacheKey);
    AppendTag(head, "data");
    AppendLe(head, length, 4);

    // The sound's data is shared with playing voices: it is scrambled into a copy, a block at
    // a time, never in place.
    platform::AtomicFileWriter writer(cachePath);
    bool ok = writer.write(head.data(), head.size());
    std::array<std::uint8_t, 65536> block;
    for (std::size_t at = 0; ok && at < data->bytes.size(); at += block.size()) {
        const std::size_t count = std::min(block.size(), data->bytes.size() - at);
        for (std::size_t i = 0; i < count; ++i) block[i] = data->bytes[at + i] ^ kCacheKey;
        ok = writer.write(block.data(), count);
    }
    return ok && writer.commit();
}

bool DSoundManager::GetFileLastWriteTime(const std::string& path, std::uint64_t& fileTime)
{
    fileTime = 0;
    std::string file = path;
    auto info = platform::file_info(file);
    if (!info || !info->is_regular) {
        // Only in an archive: the archive's own time, so a new archive makes caches stale.
        const PakFilePtr pak = PakFOpen(path, "rb");
        if (!pak || pak.get()->entry == nullptr || pak.get()->entry->archive == nullptr) return false;
        info = platform::file_info(pak.get()->entry->archive->path);
        if (!info) return false;
    }
    fileTime = static_cast<std::uint64_t>(info->modified_time) * 10000000ULL + kFileTimeUnixEpoch;
    return true;
}

}  // namespace Lumo

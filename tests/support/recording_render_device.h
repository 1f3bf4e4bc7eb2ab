/*
 * Stands in for the real render device by turning each call into a DeviceCall entry in a shared
 * DeviceRecord. A test fills the record's results and failures first, hands RecordingFactory to
 * the code under test, then reads the calls back with Named or Trace. Device and texture calls
 * land in the same list, so their relative order can be checked. Both hold the record through a
 * shared_ptr while the record holds neither, so there is no ownership cycle.
 */
#pragma once
// A render device for tests: it records every call with its arguments (vertex streams bit for
// bit), keeps texture contents in memory with a padded pitch, reports chosen capabilities and
// fails chosen calls. Devices made by one factory share one record, which outlives them.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render_device.h"

namespace testsupport {

// Built with positional braces throughout, so the order of the fields matters: name, args,
// texture, vertices.
struct DeviceCall {
    std::string name;
    std::vector<std::uint32_t> args;
    int texture = 0;  // id of the texture the call names (0: none)
    std::vector<platform::DeviceVertex> vertices;
};

class RecordingTexture;

struct DeviceRecord {
    // What the device reports.
    platform::DeviceCaps caps{2048, 2048, 0};
    // Only a negative value stops the factory; with any other value it makes the device and
    // returns kDeviceOk.
    platform::DeviceResult createResult = platform::kDeviceOk;
    platform::DeviceResult cooperativeLevel = platform::kDeviceOk;
    // Calls that fail, by name, with their result ("lock" and "unlock" for textures).
    std::map<std::string, platform::DeviceResult> failures;
    // Extra bytes at the end of each texture row, so that callers must honour the pitch.
    int pitchPadding = 12;

    // Failed calls are listed too, since Record appends whatever the result is.
    std::vector<DeviceCall> calls;
    std::vector<platform::RenderDeviceDesc> created;
    // Only ever rises and supplies the texture ids, so the first texture gets 1 and 0 stays free
    // to mean none.
    int texturesMade = 0;
    // Back at 0 once every texture has been destroyed, which lets a test check for leaks.
    int texturesAlive = 0;

    platform::DeviceResult Record(DeviceCall call)
    {
        // The lookup has to come before the move below, which may leave call.name empty.
        const auto failure = failures.find(call.name);
        calls.push_back(std::move(call));
        return failure != failures.end() ? failure->second : platform::kDeviceOk;
    }
    // Returns copies, so the result stays valid while later calls make the list grow.
    std::vector<DeviceCall> Named(const std::string& name) const
    {
        std::vector<DeviceCall> out;
        for (const DeviceCall& c : calls)
            if (c.name == name)
                out.push_back(c);
        return out;
    }
    // "name arg arg ..." of every call, for order checks.
    std::vector<std::string> Trace() const
    {
        // Texture ids and vertices are left out. Arguments are unsigned, so a viewport x of -1
        // prints as 4294967295.
        std::vector<std::string> out;
        for (const DeviceCall& c : calls) {
            std::string line = c.name;
            for (std::uint32_t a : c.args) {
                line += ' ';
                line += std::to_string(a);
            }
            out.push_back(line);
        }
        return out;
    }
};

class RecordingTexture : public platform::DeviceTexture {
public:
    // Every byte starts as 0xCD, row padding included, so padding that nobody wrote to still holds
    // that value. With 2 bytes per texel, a width of 10 and the default padding of 12, the pitch
    // is 10 * 2 + 12 = 32.
    RecordingTexture(std::shared_ptr<DeviceRecord> record, int width, int height, platform::TextureFormat format)
        : record_(std::move(record)), width_(width), height_(height), format_(format),
          pitch_(width * platform::texture_format_bytes(format) + record_->pitchPadding),
          bytes(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height), 0xCD),
          id(++record_->texturesMade)
    {
        ++record_->texturesAlive;
    }
    ~RecordingTexture() override { --record_->texturesAlive; }

    int width() const override { return width_; }
    int height() const override { return height_; }
    platform::TextureFormat format() const override { return format_; }
    platform::DeviceResult lock(platform::LockedTexture& out) override
    {
        // A failed lock is recorded, but it leaves out untouched and is not counted in locks.
        const platform::DeviceResult r = record_->Record({"lock", {}, id, {}});
        if (r < 0)
            return r;
        ++locks;
        out.bits = bytes.data();
        out.pitch = pitch_;
        return r;
    }
    platform::DeviceResult unlock() override { return record_->Record({"unlock", {}, id, {}}); }

    int pitch() const { return pitch_; }
    // Reads one texel as raw bytes, without converting the format; bytes beyond the texel's size
    // stay zero. With a pitch of 32 and 2 bytes per texel, (3, 2) starts at byte 2 * 32 + 3 * 2 =
    // 70. The caller must keep x and y inside the texture.
    std::uint32_t Texel(int x, int y) const
    {
        const int size = platform::texture_format_bytes(format_);
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + static_cast<std::ptrdiff_t>(y) * pitch_ + x * size, static_cast<std::size_t>(size));
        return v;
    }

private:
    // Members are initialised in the order they are declared: the pitch needs record_, and bytes
    // needs the pitch, so keep this order.
    std::shared_ptr<DeviceRecord> record_;
    int width_, height_;
    platform::TextureFormat format_;
    int pitch_;

public:
    std::vector<std::uint8_t> bytes;
    const int id;
    int locks = 0;
};

inline int TextureId(const platform::DeviceTexture* texture)
{
    // The cast yields null for a null pointer or another texture class, and both give 0.
    const auto* t = dynamic_cast<const RecordingTexture*>(texture);
    return t != nullptr ? t->id : 0;
}

// Keeps no drawing state and enforces no order: a draw outside a scene is recorded like any other.
class RecordingDevice : public platform::RenderDevice {
public:
    explicit RecordingDevice(std::shared_ptr<DeviceRecord> record) : record_(std::move(record)) {}

    platform::DeviceResult get_caps(platform::DeviceCaps& out) override
    {
        // The capabilities are filled in even when the call is set to fail.
        out = record_->caps;
        return record_->Record({"get_caps", {}, 0, {}});
    }
    platform::DeviceResult set_viewport(const platform::DeviceViewport& v) override
    {
        return record_->Record({"set_viewport",
                                {static_cast<std::uint32_t>(v.x), static_cast<std::uint32_t>(v.y),
                                 static_cast<std::uint32_t>(v.width), static_cast<std::uint32_t>(v.height)},
                                0,
                                {}});
    }
    platform::DeviceResult clear(std::uint32_t argb) override { return record_->Record({"clear", {argb}, 0, {}}); }
    platform::DeviceResult begin_scene() override { return record_->Record({"begin_scene", {}, 0, {}}); }
    platform::DeviceResult end_scene() override { return record_->Record({"end_scene", {}, 0, {}}); }
    platform::DeviceResult set_render_state(platform::RenderState s, std::uint32_t v) override
    {
        return record_->Record({"render_state", {static_cast<std::uint32_t>(s), v}, 0, {}});
    }
    platform::DeviceResult set_stage_state(int stage, platform::StageState s, std::uint32_t v) override
    {
        return record_->Record({"stage_state", {static_cast<std::uint32_t>(stage), static_cast<std::uint32_t>(s), v}, 0, {}});
    }
    platform::DeviceResult create_texture(int w, int h, platform::TextureFormat f,
                                          std::unique_ptr<platform::DeviceTexture>& out) override
    {
        const platform::DeviceResult r = record_->Record(
            {"create_texture", {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(f)}, 0, {}});
        if (r < 0)
            return r;
        auto texture = std::make_unique<RecordingTexture>(record_, w, h, f);
        // The id exists only once the texture is made, so it is added to the entry afterwards.
        // Making the texture records no call, so the last entry is still this one; a failed
        // creation keeps 0.
        record_->calls.back().texture = texture->id;
        out = std::move(texture);
        return r;
    }
    platform::DeviceResult set_texture(int stage, platform::DeviceTexture* t) override
    {
        return record_->Record({"set_texture", {static_cast<std::uint32_t>(stage)}, TextureId(t), {}});
    }
    platform::DeviceResult set_vertex_format(std::uint32_t format) override
    {
        return record_->Record({"vertex_format", {format}, 0, {}});
    }
    platform::DeviceResult draw_primitive(platform::Primitive type, int count, const void* vertices, int stride) override
    {
        const int perPrimitive = type == platform::Primitive::TriangleList ? 3 : 1;
        const int extra = type == platform::Primitive::TriangleList ? 0 : (type == platform::Primitive::LineStrip ? 1 : 2);
        // Two primitives take 6 vertices as a triangle list, 3 as a line strip and 4 as any other
        // type.
        const int n = count * perPrimitive + extra;
        // The vertices are copied because the caller may reuse its buffer after the call. Stepping
        // by stride allows larger vertices, of which only the leading DeviceVertex part is kept.
        std::vector<platform::DeviceVertex> copy(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            std::memcpy(&copy[static_cast<std::size_t>(i)], static_cast<const std::uint8_t*>(vertices) + i * stride,
                        sizeof(platform::DeviceVertex));
        return record_->Record({"draw",
                                {static_cast<std::uint32_t>(type), static_cast<std::uint32_t>(count),
                                 static_cast<std::uint32_t>(stride)},
                                0,
                                std::move(copy)});
    }
    platform::DeviceResult test_cooperative_level() override
    {
        // Record's result is dropped here: cooperativeLevel alone decides the answer, whatever
        // failures holds.
        record_->Record({"test_cooperative_level", {}, 0, {}});
        return record_->cooperativeLevel;
    }
    // Leaves existing textures and cooperativeLevel as they are.
    platform::DeviceResult reset() override { return record_->Record({"reset", {}, 0, {}}); }
    platform::DeviceResult present() override { return record_->Record({"present", {}, 0, {}}); }

private:
    std::shared_ptr<DeviceRecord> record_;
};

// A device factory for the renderer: every device records into `record`.
inline auto RecordingFactory(std::shared_ptr<DeviceRecord> record)
{
    return [record](const platform::RenderDeviceDesc& desc, std::unique_ptr<platform::RenderDevice>& out) {
        // Noted before the result is checked, so refused attempts count as well; out is then left
        // alone.
        record->created.push_back(desc);
        if (record->createResult < 0)
            return record->createResult;
        out = std::make_unique<RecordingDevice>(record);
        return platform::kDeviceOk;
    };
}

}  // namespace testsupport

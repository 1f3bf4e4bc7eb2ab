// The resource side of a skin: resource groups and lookups by id in the resource manager, and
// the per-skin caches of image files, mesh animations and frame tables loaded by path.
#include <cstdio>

#include "foundation/log.h"
#include "foundation/profiler.h"
#include "foundation/reported_exceptions.h"
#include "framework/display/DDImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/media/ImageFont.h"
#include "framework/media/MediaHost.h"
#include "framework/media/ResourceManager.h"
#include "tandry/base/directory_scan.h"
#include "tandry/base/draw_utils.h"
#include "tandry/base/path_manager.h"
#include "tandry/skin/skin.h"
#include "tandry/skin/skin_values.h"

namespace tovek::tandry {

namespace {

constexpr const char* resources_source = "gui/Skin";

std::shared_ptr<Lumo::Image> load_image_file(const std::string& path) {
    Lumo::MediaHost* host = Lumo::GetMediaHost();
    if (!host)
        return nullptr;
    return host->CreateImageFromFile(path, true);
}

// The cached entry for the path, else the loader's result for the language-specific form, else
// for the path as given; stored (also when empty) unless no_cache.
template <class Value, class Load>
std::shared_ptr<Value> cached_load(std::map<std::string, std::shared_ptr<Value>, std::less<>>& cache,
                                   const std::string& path, bool no_cache, Load load) {
    // A hit is returned even when no_cache is set, since that flag only stops storing. The entry
    // may be empty: a path that failed once keeps giving null without another try until the cache
    // is cleared.
    if (auto found = cache.find(path); found != cache.end()) {
        ProfileNode scope("exists in cache");
        return found->second;
    }
    std::shared_ptr<Value> loaded;
    {
        ProfileNode scope("load by resource_local_path");
        loaded = load(apply_path_postfix(path));
    }
    if (!loaded) {
        ProfileNode scope("load by orig path");
        loaded = load(path);
    }
    // The key is the path as given, not the language-specific form, so the next request with the
    // same text finds the entry whichever form was loaded.
    if (!no_cache)
        cache[path] = loaded;
    return loaded;
}

}  // namespace

// With load_on_demand the group is not loaded at all, and a missing manager goes unnoticed here;
// the find methods then load each resource when it is asked for. Otherwise the group must load
// completely or the call throws.
void Skin::load_resources(const std::string& group) {
    if (load_on_demand())
        return;
    if (!resources_)
        throw_runtime_error(SourceLocation{resources_source, __LINE__, "tovek::tandry::Skin::load_resources"},
                            ("No resource manager to load the group " + group).c_str());
    if (resources_->LoadGroup(group))
        return;
    // The manager's text is copied once, so the log and the exception carry the same message.
    const std::string error = resources_->GetLastErrorText();
    if (LogStream* log = global_log_stream()) {
        LogStream::Sentry hold(*log);
        *log << error << std::endl;
    }
    throw_runtime_error(SourceLocation{resources_source, __LINE__, "tovek::tandry::Skin::load_resources"}, error.c_str());
}

void Skin::unload_resources(const std::string& group) {
    if (resources_)
        resources_->UnloadGroup(group);
}

// Returns null when there is no manager; image() is the variant that throws. On demand, LoadImage
// may do the loading now, while GetImage relies on load_resources having run for the group that
// holds the id.
Lumo::Image* Skin::find_image(const std::string& id) {
    if (!resources_)
        return nullptr;
    Lumo::SharedImageRef ref = load_on_demand() ? resources_->LoadImage(id) : resources_->GetImage(id);
    return ref.GetImage();
}

Lumo::Image* Skin::image(const std::string& id) {
    Lumo::Image* found = find_image(id);
    if (!found) {
        char message[512];
        // snprintf cuts an overlong id to fit the buffer and still ends the text with a zero.
        std::snprintf(message, sizeof message, "Image resource not found: %s", id.c_str());
        throw_runtime_error(SourceLocation{resources_source, __LINE__, "tovek::tandry::Skin::image"}, message);
    }
    return found;
}

// Null means not found, which the font lookup set up by create_skin passes on to its caller;
// font() turns the same result into an exception.
Lumo::Font* Skin::find_font(const std::string& id) {
    if (!resources_)
        return nullptr;
    return load_on_demand() ? resources_->LoadFont(id) : resources_->GetFont(id);
}

Lumo::Font* Skin::font(const std::string& id) {
    Lumo::Font* found = find_font(id);
    if (!found) {
        char message[512];
        std::snprintf(message, sizeof message, "Font resource not found: %s", id.c_str());
        throw_runtime_error(SourceLocation{resources_source, __LINE__, "tovek::tandry::Skin::font"}, message);
    }
    return found;
}

// A skin value without an id gives null, but an id that names no known font throws through font().
Lumo::Font* Skin::font_from_id(const std::string& path) {
    const std::string id = string_value(path, "id");
    return id.empty() ? nullptr : font(id);
}

std::shared_ptr<Lumo::Image> Skin::get_image(const std::string& path, bool no_cache) {
    ProfileNode scope("Skin::get_image");
    return cached_load(image_cache_, path, no_cache, load_image_file);
}

std::shared_ptr<Lumo::Image> Skin::shared_image(const std::string& path, bool no_cache) {
    return get_image(path, no_cache);
}

std::shared_ptr<Lumo::Image> Skin::image_from_path(const std::string& path, bool no_cache) {
    return image_from_path_substituted(path, {}, no_cache);
}

// Keys are replaced before the cache is consulted, so each substituted path has its own entry.
// With a key "N" replaced by "3", "heroN.png" is cached as "hero3.png".
std::shared_ptr<Lumo::Image> Skin::image_from_path_substituted(const std::string& path,
                                                               const std::map<std::string, std::string>& substitutions,
                                                               bool no_cache) {
    return get_image(get_path_substituted(path, substitutions), no_cache);
}

// Works like get_image but on a3d_cache_, with the same language-specific form first and the same
// stored failures.
std::shared_ptr<a3d::Animation> Skin::get_a3d_animation(const std::string& path, bool no_cache) {
    ProfileNode scope("Skin::get_a3d_animation");
    return cached_load(a3d_cache_, path, no_cache, [](const std::string& file) { return load_a3d_animation(file, 2); });
}

std::shared_ptr<a3d::Animation> Skin::shared_a3d_animation(const std::string& path, bool no_cache) {
    return get_a3d_animation(path, no_cache);
}

std::shared_ptr<a3d::AnimationRender> Skin::load_a3d_from_path(const std::string& path) {
    return load_a3d_from_path_substituted(path, {});
}

// Goes straight to the loader and past a3d_cache_, so each call loads the animation again and
// makes its own render object.
std::shared_ptr<a3d::AnimationRender> Skin::load_a3d_from_path_substituted(
    const std::string& path, const std::map<std::string, std::string>& substitutions) {
    const std::string value = substitute_keys(string_value(path, "path"), substitutions);
    MeshAnimationLoader* loader = mesh_animation_loader();
    if (!loader) {
        warning_log.default_stream() << "No mesh animation library: '" << path << "' has no animation" << std::endl;
        return nullptr;
    }
    // An empty value still yields a render object, made from a null animation; only a missing
    // loader gives a null result here.
    std::shared_ptr<a3d::Animation> animation;
    if (!value.empty())
        animation = loader->load(data_folder() + value, 1);
    return loader->make_render(std::move(animation));
}

// Picks the frame table for an image already loaded: the cached one, else the optimized file
// beside the image, else a regular table made from the image itself. The result is null only for a
// null image.
std::shared_ptr<AnimationData> Skin::get_animation_data(const Lumo::Image* image, bool no_cache) {
    if (!image)
        return nullptr;
    // The file path is the cache key. An image without one gets a new table on every call, because
    // storing it under an empty key would make unrelated images share frames.
    const std::string& path = image->GetFilePath();
    if (path.empty())
        return std::make_shared<AnimationRegularData>(image);
    if (auto found = animation_data_cache_.find(path); found != animation_data_cache_.end())
        return found->second;
    std::shared_ptr<AnimationData> data = load_optimized_animation_data(path);
    if (!data)
        data = std::make_shared<AnimationRegularData>(image);
    if (!no_cache)
        animation_data_cache_[path] = data;
    return data;
}

// Tries the cache and the optimized file first, so the picture is loaded only when neither has the
// frames. Null means that the picture could not be loaded either.
std::shared_ptr<AnimationData> Skin::animation_data_for_file(const std::string& path, bool no_cache) {
    if (auto found = animation_data_cache_.find(path); found != animation_data_cache_.end())
        return found->second;
    if (std::shared_ptr<AnimationData> data = load_optimized_animation_data(path)) {
        if (!no_cache)
            animation_data_cache_[path] = data;
        return data;
    }
    // no_cache is true here so that a picture needed only for its frame table is not added to
    // image_cache_.
    const std::shared_ptr<Lumo::Image> picture = get_image(path, true);
    if (!picture)
        return nullptr;
    // This stores the table under the image's own file path, which can differ from the path given
    // here because get_image tries the language-specific form first.
    return get_animation_data(picture.get(), no_cache);
}

// A cached table is returned without comparing image_size or grid, so the first table stored for a
// path holds for later calls. An empty path is never stored here, which keeps grids without a file
// apart.
std::shared_ptr<AnimationData> Skin::animation_data_for_grid(const std::string& path,
                                                             const math::Dimensions2I& image_size,
                                                             const math::Dimensions2I& grid, bool no_cache) {
    if (auto found = animation_data_cache_.find(path); found != animation_data_cache_.end())
        return found->second;
    std::shared_ptr<AnimationData> data = make_animation_data(path, image_size, grid);
    if (!no_cache && !path.empty())
        animation_data_cache_[path] = data;
    return data;
}

// Only the cache's references go; callers holding a shared_ptr keep their image. Stored failures
// are forgotten too, so those paths are tried again. Frame tables in animation_data_cache_ stay.
void Skin::clear_image_cache() { image_cache_.clear(); }
void Skin::clear_a3d_cache() { a3d_cache_.clear(); }

// Makes a new font on every call and caches nothing. Existence is checked before construction, so
// a missing descriptor gives null and no font object is built.
std::shared_ptr<Lumo::ImageFont> load_image_font(const std::string& path) {
    if (path.empty())
        return nullptr;
    // Looked for as the descriptor is read: in the archives first, then on disk.
    const std::string local = apply_path_postfix(path);
    if (resource_file_exists(local))
        return std::make_shared<Lumo::ImageFont>(Lumo::GetMediaHost(), local);
    if (resource_file_exists(path))
        return std::make_shared<Lumo::ImageFont>(Lumo::GetMediaHost(), path);
    return nullptr;
}

std::shared_ptr<AnimationData> load_optimized_animation_data(const std::string& image_path) {
    // With a directory of "art/" and a base name of "hero", the table is looked for in
    // "art/hero_anim.dat".
    const std::string file = path_directory(image_path) + path_base_name(image_path) + "_anim.dat";
    auto data = std::make_shared<AnimationOptimizedData>();
    if (!data->load(file))
        return nullptr;
    return data;
}

// An optimized file takes precedence, and image_size and grid count only when there is none. The
// result is never null.
std::shared_ptr<AnimationData> make_animation_data(const std::string& image_path, const math::Dimensions2I& image_size,
                                                   const math::Dimensions2I& grid) {
    if (!image_path.empty())
        if (std::shared_ptr<AnimationData> data = load_optimized_animation_data(image_path))
            return data;
    return std::make_shared<AnimationRegularData>(image_size, grid);
}

}  // namespace tovek::tandry

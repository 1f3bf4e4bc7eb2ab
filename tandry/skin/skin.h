#pragma once
// What screens and controls show and where, read from a skin's XML. Values are addressed by a
// skin path (an element path such as "root/menu/play") and a key (an attribute name). Every
// typed read is live: it prefers the property of the same group and key in the skin's
// property manager (the language manager for the main skin, the common manager for the common
// skin) and, when there is none, converts the XML value and stores it as that property, so the
// layout editor's changes reach the next read. Texts come from the skin's text file and have
// no property.
//
//     Point2I where = skin()->position("root/menu/play");          // "10; 20" -> (10, 20)
//     std::wstring title = skin()->text("root/app/@title");         // the path itself when missing
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/math_types.h"
#include "framework/display/Color.h"
#include "tandry/base/startup_settings.h"
#include "tandry/skin/animation_data.h"
#include "tandry/skin/mesh_animation_loader.h"
#include "tandry/xml/path_tree.h"
#include "tandry/xml/xml_node.h"

namespace Lumo {
class Font;
class Image;
class ImageFont;
class ResourceManager;
}  // namespace Lumo

namespace tovek::tandry {

class Skin {
public:
    // The main skin: reads the resource list and its language variant into the resource
    // manager (null: none), then its documents.
    Skin(Lumo::ResourceManager* resources, const std::string& parameter_file, const std::string& language,
         const std::string& text_file);
    // The common skin (common true) or a main skin without manifests.
    Skin(Lumo::ResourceManager* resources, const std::string& parameter_file, const std::string& language,
         const std::string& text_file, bool common);
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    bool is_common() const { return common_; }
    // True while the skin stores a value of its XML as a property of its manager (the last
    // step of a typed read, or of value_exist): a listener of the managers tells these copies
    // from the defaults that other holders store.
    bool copying_value() const { return copying_value_ > 0; }
    const std::string& language() const { return language_; }
    Lumo::ResourceManager* resource_manager() const { return resources_; }

    // The part before the last "/@" (the whole path without one), and the part after it.
    static std::string path_element(const std::string& path);
    static std::string path_attribute(const std::string& path);

    // Two integers in the XML, "x; y" as property; anything else reads (0, 0).
    math::Point2I position(const std::string& path);
    math::Dimensions2I dimensions(const std::string& path);
    math::Vector2I offset(const std::string& path);
    // Three to five integers in the XML (red, green, blue, alpha 255 unless given); fewer
    // than three read black.
    Lumo::Color color(const std::string& path);
    // The same from the XML alone.
    math::Point2I raw_position(const std::string& path) const;
    math::Dimensions2I raw_dimensions(const std::string& path) const;
    math::Vector2I raw_offset(const std::string& path) const;
    Lumo::Color raw_color(const std::string& path) const;

    // A stored property that is not a number, or (without a default) a missing or non-numeric
    // value, is reported and thrown.
    float get_float(const std::string& path, const std::string& key);
    float get_float_or(const std::string& path, const std::string& key, float default_value);
    // The float read truncated toward zero.
    int get_int(const std::string& path, const std::string& key);
    int get_int_or(const std::string& path, const std::string& key, int default_value);
    // Whether the text, lower-cased, is "true"; a missing value is stored as "false".
    bool get_bool(const std::string& path, const std::string& key);
    std::string string_value(const std::string& path, const std::string& key);
    // The XML value alone, empty when missing; no property is read or made.
    std::string raw_value(const std::string& path, const std::string& key) const;

    // The "path" value (kept as property before substitution) with the keys replaced, after
    // the data folder.
    std::string get_path(const std::string& path);
    std::string get_path_substituted(const std::string& path, const std::map<std::string, std::string>& substitutions);

    // Whether the attribute path has a property or an XML value; an XML value found this way
    // becomes a property. A path without "@" is reported and thrown.
    bool value_exist(const std::string& attribute_path);
    bool key_exist(const std::string& path, const std::string& key);
    // Stores the string value into out when the key exists; out is untouched otherwise.
    bool try_string_value(const std::string& path, const std::string& key, std::string& out);

    // The text at an element or attribute path; the path itself when missing.
    std::wstring text(const std::string& path) const;
    std::wstring text_substituted(const std::string& path, const std::map<std::wstring, std::wstring>& substitutions) const;
    bool text_exist(const std::string& path) const;
    bool text_key_exist(const std::string& path, const std::string& key) const;
    bool path_exist(const std::string& path) const;
    // Sets the text in memory, making the node or attribute when missing (an attribute made
    // with an empty text gets its own name as value).
    void set_text(const std::string& path, const std::wstring& text);
    void remove_attribute(const std::string& element_path, const std::string& name);
    // The parsed text file and the path the skin was made with: other readers of the same
    // language document use it instead of parsing the file again. Null when the skin has no
    // text file or the file did not load whole.
    const xml::XmlNodeReader* texts_document() const { return texts_loaded_ ? &texts_ : nullptr; }
    const std::string& texts_path() const { return text_file_; }
    // Writes the texts to the writable copy of the text file. False without a text file, for
    // one that did not load whole (saving would lose what was not read) and when writing fails.
    bool save_texts();

    // --- Resources ------------------------------------------------------------------------
    // Resources by id belong to the resource manager and stay valid while their group is
    // loaded. Files loaded by path are cached per skin under the path exactly as given (a
    // file that failed is remembered as missing); pointers handed out share ownership with
    // the cache. Loading by path tries the language-specific form first, then the plain one.

    // Loads the group (nothing while resources load on demand); a failure is logged, reported
    // and thrown with the manager's error text.
    void load_resources(const std::string& group);
    void unload_resources(const std::string& group);
    // The image or font resource of the id; reported and thrown when missing.
    Lumo::Image* image(const std::string& id);
    Lumo::Font* font(const std::string& id);
    // The same, null when missing.
    Lumo::Image* find_image(const std::string& id);
    Lumo::Font* find_font(const std::string& id);
    // The font whose id is the "id" value of the skin path; null when that value is empty.
    Lumo::Font* font_from_id(const std::string& path);

    // The image file at the path (cached unless no_cache); empty when it cannot be loaded.
    std::shared_ptr<Lumo::Image> shared_image(const std::string& path, bool no_cache = false);
    // The image file named by the "path" value of the skin path, below the data folder.
    std::shared_ptr<Lumo::Image> image_from_path(const std::string& path, bool no_cache = false);
    std::shared_ptr<Lumo::Image> image_from_path_substituted(const std::string& path,
                                                             const std::map<std::string, std::string>& substitutions,
                                                             bool no_cache = false);

    // The mesh animation file at the path (cached unless no_cache); empty when it is missing or
    // cannot be opened. A file that does not read raises its failure (nothing is cached).
    std::shared_ptr<a3d::Animation> shared_a3d_animation(const std::string& path, bool no_cache = false);
    // A new drawing wrapper of the animation named by the "path" value of the skin path (not
    // cached); it holds no animation when the value is empty or the file is missing or cannot be
    // opened, and a file that does not read raises its failure. Null only when no
    // mesh-animation library is installed.
    std::shared_ptr<a3d::AnimationRender> load_a3d_from_path(const std::string& path);
    std::shared_ptr<a3d::AnimationRender> load_a3d_from_path_substituted(
        const std::string& path, const std::map<std::string, std::string>& substitutions);

    // Frame tables of frame-animated images, cached per image file path: the pre-built
    // "_anim.dat" beside the image, else the image's own grid. An image without a file path
    // gets a new grid table each time.
    std::shared_ptr<AnimationData> get_animation_data(const Lumo::Image* image, bool no_cache = false);
    // The same for the image file at the path; empty when neither a table nor the image loads.
    std::shared_ptr<AnimationData> animation_data_for_file(const std::string& path, bool no_cache = false);
    // The pre-built table of the path, else a grid of the image size by (columns, rows); not
    // cached for an empty path.
    std::shared_ptr<AnimationData> animation_data_for_grid(const std::string& path, const math::Dimensions2I& image_size,
                                                           const math::Dimensions2I& grid, bool no_cache = false);

    void clear_image_cache();
    void clear_a3d_cache();

private:
    std::shared_ptr<Lumo::Image> get_image(const std::string& path, bool no_cache);
    std::shared_ptr<a3d::Animation> get_a3d_animation(const std::string& path, bool no_cache);

    void load_documents(const std::string& parameter_file, const std::string& text_file);
    void read_manifests();
    const std::wstring* find_raw(const std::string& key) const;
    std::string raw_text(const std::string& key) const;
    math::Point2I read_point(const std::string& path, const std::string& key);
    float read_float(const std::string& path, const std::string& key, const float* default_value);

    // Marks the skin as copying for as long as it lives.
    class CopyScope;

    bool common_;
    int copying_value_ = 0;
    std::string text_file_;
    // The parameter file's values by key (element path, or element path, "/@" and attribute).
    PathNode<std::optional<std::wstring>> values_;
    xml::XmlNodeReader texts_;
    bool texts_loaded_ = false;
    std::string language_;
    Lumo::ResourceManager* resources_;
    std::map<std::string, std::shared_ptr<Lumo::Image>, std::less<>> image_cache_;
    std::map<std::string, std::shared_ptr<AnimationData>, std::less<>> animation_data_cache_;
    std::map<std::string, std::shared_ptr<a3d::Animation>, std::less<>> a3d_cache_;
};

// A new image font from the descriptor file (its language-specific form first), in the
// archives or on disk; empty when the path is empty or neither file is found.
std::shared_ptr<Lumo::ImageFont> load_image_font(const std::string& path);
// The pre-built frame table beside the image file ("data/img/bee.png" -> "data/img/bee_anim.dat"),
// empty when there is none or it does not read.
std::shared_ptr<AnimationData> load_optimized_animation_data(const std::string& image_path);
// The pre-built table of the path when there is one, else a grid of the image size by
// (columns, rows).
std::shared_ptr<AnimationData> make_animation_data(const std::string& image_path, const math::Dimensions2I& image_size,
                                                   const math::Dimensions2I& grid);

// The skins of the library state in use (null before creation).
Skin* skin();
Skin* common_skin();
// A new main skin from skin_file(), language() and text_file(), replacing the previous one.
// Font properties (ValueUpdater<Font*>) then find their fonts in the main skin.
void create_skin(Lumo::ResourceManager* resources);
// create_skin, then the group's resources loaded on the new skin.
void create_skin_and_load(Lumo::ResourceManager* resources, const std::string& group);
// A new common skin from the common skin file and language(), without texts.
void create_common_skin(Lumo::ResourceManager* resources);
void create_common_skin_and_load(Lumo::ResourceManager* resources, const std::string& group);
void release_skin();
void release_common_skin();

// Start-up settings of the skins (the language, data folder, load-on-demand switch and screen
// dimensions are in tandry/base/startup_settings.h).
void set_skin_file(const std::string& file);
const std::string& skin_file();
void set_common_skin_file(const std::string& file);
const std::string& common_skin_file();
void set_text_file(const std::string& file);
const std::string& text_file();
// "properties/resources.xml" unless set.
void set_resource_list(const std::string& file);
const std::string& resource_list();

}  // namespace tovek::tandry

#pragma once
// Property holders bound to one of the application's property managers by id. Every read
// first moves the key into the holder's own manager (move_property_to_manager), so each key
// ends in the manager of the holder that reads it. Points, sizes and vectors are read as their
// first two integers (a text with fewer gives the default), colours as three or four.
//
//     RectanglePropertyHolder layout("root/menu/play", /*common=*/false);
//     button.move_to(layout.position());
#include <memory>
#include <string>

#include "foundation/math_types.h"
#include "foundation/property_holder.h"
#include "framework/display/Color.h"

namespace tovek::tandry {

class TandryPropertyHolder : public properties::PropertyHolder {
public:
    // The group of the common manager (common) or of the language manager. The manager must
    // be registered: a missing one raises an Exception.
    TandryPropertyHolder(const std::string& group_name, bool common);
    TandryPropertyHolder(const std::string& group_name, const std::string& manager_id);
    // An id given as a literal names the manager (it would otherwise convert to the flag).
    TandryPropertyHolder(const std::string& group_name, const char* manager_id)
        : TandryPropertyHolder(group_name, std::string(manager_id)) {}
    // A holder of a linked group whose updaters are filed under the parent.
    TandryPropertyHolder(const std::string& manager_id, PropertyHolder* parent, properties::Properties* group);

    const std::string& manager_id() const { return manager_id_; }

    std::string get_string(const std::string& key, const std::string& default_text,
                           const properties::PropertyValueUpdaterPtr& updater = {}) override;
    using PropertyHolder::get_bool;
    using PropertyHolder::get_float;
    using PropertyHolder::get_int;

    math::Point2I get_point(const std::string& key, const math::Point2I& default_value,
                            const properties::PropertyValueUpdaterPtr& updater = {});
    math::Dimensions2I get_dimensions(const std::string& key, const math::Dimensions2I& default_value,
                                      const properties::PropertyValueUpdaterPtr& updater = {});
    math::Vector2I get_vector(const std::string& key, const math::Vector2I& default_value,
                              const properties::PropertyValueUpdaterPtr& updater = {});
    // Fewer than three integers read as opaque black.
    Lumo::Color get_color(const std::string& key, const Lumo::Color& default_value,
                          const properties::PropertyValueUpdaterPtr& updater = {});

    // A holder of the group that the key links to (made when missing); empty when the link is
    // refused or this holder is unbound.
    std::shared_ptr<TandryPropertyHolder> create_linked_holder(const std::string& key, const std::string& default_group);

private:
    std::string manager_id_;
};

// An editable rectangle of the layout editor.
class RectanglePropertyHolderBase : public TandryPropertyHolder {
public:
    using TandryPropertyHolder::TandryPropertyHolder;
    // The group of that name in the language manager.
    explicit RectanglePropertyHolderBase(const std::string& group_name) : TandryPropertyHolder(group_name, false) {}

    virtual math::Point2I position() const = 0;
    virtual math::Dimensions2I dimensions() const = 0;
    virtual void set_position(const math::Point2I& position) = 0;
    virtual void set_dimensions(const math::Dimensions2I& dimensions) = 0;
    // The top-left corner in application coordinates.
    virtual math::Point2I absolute_position() const = 0;
    virtual bool is_visible() const = 0;
};

// A rectangle kept in the group's keys "position" and "dimensions". A default size of 0 or
// less in either direction becomes 50. Unbound, it gives its defaults and its setters do
// nothing.
class RectanglePropertyHolder : public RectanglePropertyHolderBase {
public:
    RectanglePropertyHolder(const std::string& group_name, bool common);
    RectanglePropertyHolder(const std::string& group_name, const math::Point2I& default_position,
                            const math::Dimensions2I& default_dimensions, bool common);
    RectanglePropertyHolder(const std::string& group_name, const std::string& manager_id);
    RectanglePropertyHolder(const std::string& group_name, const math::Point2I& default_position,
                            const math::Dimensions2I& default_dimensions, const std::string& manager_id);
    // Ids given as literals name the manager (they would otherwise convert to the flag).
    RectanglePropertyHolder(const std::string& group_name, const char* manager_id)
        : RectanglePropertyHolder(group_name, std::string(manager_id)) {}
    RectanglePropertyHolder(const std::string& group_name, const math::Point2I& default_position,
                            const math::Dimensions2I& default_dimensions, const char* manager_id)
        : RectanglePropertyHolder(group_name, default_position, default_dimensions, std::string(manager_id)) {}
    ~RectanglePropertyHolder() override;

    math::Point2I position() const override;
    math::Dimensions2I dimensions() const override;
    void set_position(const math::Point2I& position) override;
    void set_dimensions(const math::Dimensions2I& dimensions) override;
    math::Point2I absolute_position() const override { return position(); }
    bool is_visible() const override { return true; }

private:
    void init_rectangle();

    math::Point2I default_position_;
    math::Dimensions2I default_dimensions_;
};

}  // namespace tovek::tandry

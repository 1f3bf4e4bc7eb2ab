/*
 * Saves, restores, copies and draws a quest item. The record holds the name and position but not
 * the image, which draw looks up by name and then keeps.
 */
#include "foundation/stream_operators.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/world/item_kinds.h"
#include "game/world/record_checks.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

const tovek::Factory<QuestItem> quest_item_factory;

void QuestItem::write(io::OStream& out) const {
    out << record_version;
    InventoryItem::write(out);
    out << name_ << position_;
}

void QuestItem::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "quest item", record_version, version)) return;
    InventoryItem::read(in);
    std::string name;
    math::Point2I position{0, 0};
    in >> name >> position;
    // The values were read into locals, so a failed stream leaves the name and position unchanged.
    if (in.failed()) return;
    name_ = std::move(name);
    position_ = position;
    // The name may have changed, so the next draw must look the image up again.
    image_ = nullptr;
}

std::shared_ptr<InventoryItem> QuestItem::clone() const { return std::make_shared<QuestItem>(name_); }

void QuestItem::draw(Lumo::Graphics& graphics) {
    if (image_ == nullptr) {
        if (tandry::Skin* main_skin = tandry::skin()) image_ = main_skin->find_image("root/quest_items/" + name_);
    }
    if (image_ == nullptr) return;
    // The halves are whole numbers: an image 15 wide at x 100 is drawn from 93.
    graphics.DrawImage(image_, position_.x - image_->GetWidth() / 2, position_.y - image_->GetHeight() / 2);
}

}  // namespace tovek::harvora

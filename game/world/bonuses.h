#pragma once
// What a gathered product that carries bonus names does to the farm instead of going into
// storage: "add_water" (one more unit of water when the barrels have room), "new_product_all"
// (every planted ridge grows a product now) and "pour_all" (every thirsty plant is watered,
// no water spent). The game keeps one prototype per name; each use applies a fresh clone.
//
//     game.bonuses().apply_all(game, product.bonuses());
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tovek::harvora {

class Game;

class Bonus {
public:
    virtual ~Bonus() = default;
    virtual void apply(Game& game) = 0;
    virtual std::shared_ptr<Bonus> clone() const = 0;
    virtual const char* name() const = 0;
};

class AddWaterBonus : public Bonus {
public:
    void apply(Game& game) override;
    std::shared_ptr<Bonus> clone() const override { return std::make_shared<AddWaterBonus>(); }
    const char* name() const override { return "add_water"; }
};

class NewProductAllBonus : public Bonus {
public:
    void apply(Game& game) override;
    std::shared_ptr<Bonus> clone() const override { return std::make_shared<NewProductAllBonus>(); }
    const char* name() const override { return "new_product_all"; }
};

class PourAllBonus : public Bonus {
public:
    void apply(Game& game) override;
    std::shared_ptr<Bonus> clone() const override { return std::make_shared<PourAllBonus>(); }
    const char* name() const override { return "pour_all"; }
};

class BonusRegistry {
public:
    // The three bonuses: pour_all, new_product_all, add_water.
    BonusRegistry();

    // Keeps a clone under the bonus's name, replacing one of that name.
    void add_prototype(const Bonus& bonus);
    // A fresh clone of the prototype of the name; empty for a name without one.
    std::shared_ptr<Bonus> create(const std::string& name) const;
    // Applies the bonuses of the names in order; names without a bonus are skipped.
    void apply_all(Game& game, const std::vector<std::string>& names) const;

private:
    std::map<std::string, std::shared_ptr<Bonus>> prototypes_;
};

}  // namespace tovek::harvora

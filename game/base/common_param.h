#pragma once
// The start values of a new game and the bouquet price factor, from the property group
// "root/common" of the language's properties, followed live while the holder is kept (the
// layout editor may change them while the game runs).
//
//     const CommonParam common;             // a game keeps one (Game::common_param)
//     money = common.gold_at_start();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class CommonParam {
public:
    // Reads "gold_at_start" (0), "vegetations_at_start" ("": a ';'-separated list of names),
    // "water_at_start" (5) and "bouquet_price_k" (1.3) of "root/common" (missing keys are
    // made with their defaults) and follows them. Without the language's property manager the
    // defaults stand and nothing is followed.
    CommonParam();
    ~CommonParam();
    CommonParam(const CommonParam&) = delete;
    CommonParam& operator=(const CommonParam&) = delete;

    std::int32_t gold_at_start() const { return gold_at_start_; }
    const std::vector<std::string>& vegetations_at_start() const { return vegetations_at_start_; }
    std::int32_t water_at_start() const { return water_at_start_; }
    float bouquet_price_k() const { return bouquet_price_k_; }

    // Stops following the properties (the values stay); before the property managers go.
    void release_holder();
    bool follows_properties() const { return holder_ != nullptr; }

private:
    std::int32_t gold_at_start_ = 0;
    std::vector<std::string> vegetations_at_start_;
    std::int32_t water_at_start_ = 5;
    float bouquet_price_k_ = 1.3f;
    std::unique_ptr<tandry::TandryPropertyHolder> holder_;
};

}  // namespace tovek::harvora

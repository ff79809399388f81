#pragma once
// Watch windows for tests: each view is a list of (item data, name) rows.
#include <utility>
#include <vector>

#include "kelvo/engine/AddressNames.h"

class FakeWatchRows : public IWatchRows {
public:
    using Rows = std::vector<std::pair<std::uint32_t, std::string>>;
    std::vector<Rows> views;

    int ViewCount() const override { return static_cast<int>(views.size()); }
    std::optional<std::string> FindRow(int view, std::uint32_t key) const override {
        for (const auto& [data, name] : views[view])
            if (data == key) return name;
        return std::nullopt;
    }
};

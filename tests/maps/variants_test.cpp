// The edition table: fixed names, one module per name for the whole process, unknown codes
// refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "maps/variants.h"

namespace tarvic::variants {
namespace {

// The module is built once, and find_module returns the same shared pointer on each call. Every
// listed name, with Tarvic_BASE first, finds a module that reports that name.
TEST(Variants, BaseModuleIsBuiltOnceAndShared) {
    const auto base = find_module("Tarvic_BASE");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->module_name(), "Tarvic_BASE");
    EXPECT_EQ(base->chip_name(), "Tarvic-BASE");
    EXPECT_EQ(base->size(), 179u);
    EXPECT_EQ(find_module("Tarvic_BASE"), base);
    const auto names = module_names();
    EXPECT_EQ(names.front(), "Tarvic_BASE");
    for (const std::string& name : names) {
        EXPECT_EQ(find_module(name)->module_name(), name);
    }
}

// Eight threads make the first call at once, and all must get the same non-null pointer, so
// concurrent first use builds only one module.
TEST(Variants, FirstUseFromManyThreadsSeesOneModule) {
    std::vector<std::shared_ptr<map_module>> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        threads.emplace_back([&slot] { slot = find_module("Tarvic_BASE"); });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(),
                            [&](const auto& m) { return m != nullptr && m == seen.front(); }));
}

TEST(Variants, UnknownNamesAndCodesAreRefused) {
    // Edition codes must match exactly: empty, case-changed, padded, path-like, prefixed or
    // extended codes all give null.
    for (const char* code :
         {"", "BASE", "KP9", "kp0", "KP0 ", "../Tarvic_BASE", "XX", "KP0XX", "_BASE"}) {
        EXPECT_EQ(module_for_edition(code), nullptr) << "'" << code << "'";
    }
    // Names must match exactly too, so the hyphenated chip-name form and a lower-case prefix both
    // give null.
    for (const char* name : {"", "Tarvic_", "tarvic_BASE", "Tarvic-BASE", "Tarvic_KP9"}) {
        EXPECT_EQ(find_module(name), nullptr) << "'" << name << "'";
    }
}

TEST(Variants, EditionCodeSelectsItsOwnModuleWhenItsMapExists) {
    for (const std::string& name : module_names()) {
        if (name == "Tarvic_BASE") {
            continue;
        }
        // An edition code is the module name minus its seven-character "Tarvic_" prefix, so
        // "Tarvic_KP0" gives "KP0". Its chip name puts a hyphen in place of the underscore.
        const auto module = module_for_edition(name.substr(std::string("Tarvic_").size()));
        ASSERT_NE(module, nullptr) << name;
        EXPECT_EQ(module->module_name(), name);
        EXPECT_EQ(module->chip_name(), "Tarvic-" + name.substr(7));
    }
}

}  // namespace
}  // namespace tarvic::variants

// The eight Li-ion modules of the edition table: selected by the code the board reports, each with
// its own state, so that what one module's chip objects change leaves every other module alone.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/tarvic.h"
#include "maps/variants.h"

namespace tarvic::variants {
namespace {

// "BASE" selects the base module by name, and any other code goes through the edition table. A
// code with no module throws. The chip gets a reader that returns 0 for every register and is
// given no writer.
Tarvic chip_of(const std::string& code) {
    auto module = code == "BASE" ? find_module("Tarvic_BASE") : module_for_edition(code);
    if (!module) {
        throw std::out_of_range("no module for " + code);
    }
    return Tarvic(module, [](int, int) -> value { return 0; });
}

TEST(LiionEditions, EveryCodeSelectsItsOwnModule) {
    for (const std::string code : {"KP0", "KP0X", "KP1", "KP1X", "KP2", "KP2X", "KP3", "KP3X"}) {
        const auto module = module_for_edition(code);
        ASSERT_NE(module, nullptr) << code;
        EXPECT_EQ(module->module_name(), "Tarvic_" + code);
        EXPECT_EQ(module->size(), 164u) << code;
        for (const std::string other :
             {"KP0", "KP0X", "KP1", "KP1X", "KP2", "KP2X", "KP3", "KP3X"}) {
            // Two codes share a module pointer only when they are the same code, so no two
            // editions share state.
            EXPECT_EQ(module == module_for_edition(other), code == other) << code << " " << other;
        }
    }
}

TEST(LiionEditions, AnXFormIsItsPlainCodeUnderItsOwnName) {
    const Tarvic kp0x = chip_of("KP0X");
    const Tarvic kp0 = chip_of("KP0");
    EXPECT_EQ(kp0x.get_name(), "Tarvic-KP0X");
    EXPECT_EQ(kp0.get_name(), "Tarvic-KP0");
    // Iterating a chip yields its entry names, and every one of KP0X's help texts must equal
    // KP0's.
    for (const auto& name : kp0) {
        EXPECT_EQ(kp0x.help(name), kp0.help(name)) << name;
    }
}

TEST(LiionEditions, AConstantChangesTheFormatsOfItsOwnModuleAlone) {
    const Tarvic kp1 = chip_of("KP1");
    const Tarvic kp1x = chip_of("KP1X");
    const Tarvic base = chip_of("BASE");
    // Halving RSNSI from 0.01 to 0.005 doubles the converted iin_limit_target for 63, from 3.2 to
    // 6.4, but only in KP1. KP1X and the base keep 0.01. set_constant is called here on a const
    // chip.
    kp1.set_constant("RSNSI", 0.005);
    EXPECT_DOUBLE_EQ(kp1._format("iin_limit_target", 63).real(), 6.4);
    EXPECT_DOUBLE_EQ(kp1x._format("iin_limit_target", 63).real(), 3.2);
    EXPECT_DOUBLE_EQ(base._format("iin_limit_target", 63).real(), 3.2);
    EXPECT_EQ(kp1x.get_constant("RSNSI"), value(0.01));
    EXPECT_EQ(base.get_constant("RSNSI"), value(0.01));
}

TEST(LiionEditions, PresetAndFormatChangesStayInTheirModule) {
    const Tarvic kp3 = chip_of("KP3");
    const Tarvic kp3x = chip_of("KP3X");
    const Tarvic kp0 = chip_of("KP0");
    // Only KP3 loses its presets and formats, so 3600 stays raw and vcharge_dac shows "None". KP3X
    // and KP0 still convert in both directions.
    kp3.disable_presets_and_formats();
    EXPECT_EQ(kp3._format("max_cv_time", 3600), value(3600));
    EXPECT_EQ(kp3.get_active_format("vcharge_dac"), "None");
    for (const Tarvic* other : {&kp3x, &kp0}) {
        EXPECT_EQ(other->_format("max_cv_time", 3600), value("1hour"));
        EXPECT_EQ(other->_unformat("max_cv_time", "4hours_default"), value(14400));
        EXPECT_EQ(other->get_active_format("vcharge_dac"), "vcharge_liion");
    }
}

}  // namespace
}  // namespace tarvic::variants

// The help texts of the base map: the composition rule on small fixtures, the texts quoted
// verbatim, and the shape of every field's text.

#include <gtest/gtest.h>

#include <string>

#include "maps/base_map.h"
#include "maps/families.h"
#include "maps/help_text.h"

namespace tarvic::maps {
namespace {

// Tests the help text that map entries carry. The first tests call compose_help on entries built
// by hand, the next ones compare chosen base-map entries with their exact text, and the last
// checks the layout that every field's text follows. base() builds the base map on its first call
// and keeps it in a function-local static, so all tests share one read-only copy. help() returns
// the stored text of the entry with a given name, and the expected strings show the composed
// layout: description, a bracket with size and access, then preset and format lines after a blank
// line.
const map_data& base() {
    static const map_data map = base_map();
    return map;
}

// Scans the entries in order and returns the first one whose name matches. An unknown name throws
// out_of_range carrying that name, so a mistyped name fails the test instead of yielding an empty
// text that the empty-text checks below would accept.
const std::string& help(const std::string& name) {
    for (const map_entry& e : base().entries) {
        if (e.name == name) {
            return e.help;
        }
    }
    throw std::out_of_range(name);
}

TEST(HelpText, ComposesBracketPresetAndFormatLines) {
    // A single format named "amps", given as points (none here), units, description and signed
    // flag, which is the order the structure tests compare them in. Only its name and description
    // reach the composed text.
    const std::vector<named_format> formats = {{"amps", {{}, "A", "Convert amps.", false}}};
    map_entry e;
    e.name = "level";
    e.size = 4;
    e.writable = false;
    // With no presets and no allowed formats the text stops right after the bracket and keeps a
    // trailing newline. A size of 4 is written as "4 bits", and writable false gives "Read Only".
    EXPECT_EQ(compose_help(e, "Level.", formats), "Level. (4 bits, Read Only)\n");

    e.size = 1;
    e.writable = true;
    e.presets = {{"True", 1}, {"False", 0}};
    // A size of 1 is written in the singular as "1 bit". The True/False preset pair adds no preset
    // lines, so this text has the same shape as the plain one above.
    EXPECT_EQ(compose_help(e, "Flag.", formats), "Flag. (1 bit, R/W)\n");

    e.size = 16;
    e.presets = {{"off", 0}, {"on", 9}};
    e.allowed_formats = {"amps"};
    // Any other preset list, or any allowed format, adds a blank line after the bracket. Preset
    // lines come first in list order, then format lines, and the last line has no trailing
    // newline. The fourth argument adds a description after a tab and a space to the preset it
    // names; 'off' has none, so its line ends at its value 0.
    EXPECT_EQ(compose_help(e, "Both.", formats, {{"on", "Switched on."}}),
              "Both. (16 bits, R/W)\n\nPreset 'off': 0\nPreset 'on': 9\t Switched on.\n"
              "Format: amps\tConvert amps.");
}

TEST(HelpText, WholeRegisterIsItsDescriptionAlone) {
    map_entry e;
    e.name = "SOME_REG";
    e.size = 16;
    // For this entry the text is the description exactly, with no bracket and no newline. An empty
    // description stays empty.
    EXPECT_EQ(compose_help(e, "Some register", {}), "Some register");
    EXPECT_EQ(compose_help(e, "", {}), "");
}

TEST(HelpText, UnknownFormatIsRefused) {
    map_entry e;
    e.name = "field";
    e.size = 8;
    e.allowed_formats = {"missing"};
    // Naming a format in allowed_formats that is not in the supplied list throws invalid_argument
    // instead of leaving the format line out.
    EXPECT_THROW(compose_help(e, "Field.", {}), std::invalid_argument);
}

TEST(BaseMapHelp, TextsQuotedVerbatim) {
    struct quoted {
        const char* name;
        const char* text;
    };
    // The cases mix narrow fields (description plus bracket and any blocks) with whole registers
    // (description alone, no bracket).
    const quoted cases[] = {
        {"en_jeita", "Enables the JEITA temperature qualified charging system. (1 bit, R/W)\n"},
        {"tchargetimer",
         "If max_charge_time is written to a non zero value tchargetimer is the elapsed time in "
         "minutes since the beginning of a charge cycle. The Tarvic will terminate charging when "
         "tchargetimer reaches the value in max_charge_time. (16 bits, Read Only)\n"},
        {"vbat",
         "Signed number that indicates the A/D measurement for the per-cell battery voltage. The "
         "value is based on the A/D scaling factor for the battery voltage measurement which is "
         "cell_count × 192.4µV/LSB at the BATSENS+ pin. (16 bits, Read Only)\n\n"
         "Format: vbat_format\tConvert from volts to the per-cell vbat ADC reading."},
        {"cell_count",
         "Indicates the cell count value detected by the CELLS0 and CELLS1 pin strapping. "
         "cell_count always indicates 0 when the battery charger is not enabled such as when "
         "there is no input power available. (4 bits, Read Only)\n\nPreset 'Unknown': 0"},
        {"thermistor_voltage",
         "Signed number that indicates the A/D measurement for the NTC pin voltage. The "
         "thermistor value can be determined by the expression RNTC = RNTCBIAS × "
         "thermistor_voltage / (21829 - thermistor_voltage). Recall that the thermistor has a "
         "negative temperature coefficient so higher temperatures make lower thermistor_voltage "
         "readings and vice-versa. (16 bits, Read Only)\n\n"
         "Preset 'open_thermistor': 21684\n"
         "Format: NTCS0402E3103FLT\tConvert from °C to the thermistor ADC reading."},
        {"EN_LIMIT_ALERTS_REG", "Enable limit monitoring and alert notification via SMBALERT"},
        {"EN_CHARGER_STATE_ALERTS_REG", "Enable charger state notification via SMBALERT"},
        {"EN_CHARGE_STATUS_ALERTS_REG", "Enable charge status notification via SMBALERT"},
        {"CONFIG_BITS_REG", "System configuration settings"},
        {"VCHARGE_JEITA_6_5_REG",
         "vcharge_setting values for JEITA temperature regions jeita_t6 and jeita_t5"},
        {"VCHARGE_JEITA_4_3_2_REG",
         "vcharge_setting values for JEITA temperature regions jeita_t4, jeita_t3, and jeita_t2"},
        {"ICHARGE_JEITA_6_5_REG",
         "charge_current_setting values for JEITA temperature regions jeita_t6 and jeita_t5"},
        {"ICHARGE_JEITA_4_3_2_REG",
         "charge_current_setting value for JEITA temperature regions jeita_t4, jeita_t3, and "
         "jeita_t2"},
        {"CHARGER_CONFIG_BITS_REG", "Battery charger configuration settings"},
        {"LIMIT_ALERTS_REG",
         "Limit alert register. This input/output register indicates that an enabled alert has "
         "occurred. Individual alerts are enabled in EN_LIMIT_ALERTS_REG. Writing 0 to any bit "
         "clears that alert. Once set, alert bits remain high until cleared or disabled."},
        {"CHARGER_STATE_ALERTS_REG",
         "Alert that indicates that charger states have occurred. Individual bits are enabled by "
         "EN_CHARGER_STATE_ALERTS_REG. Writing 0 to any bit while writing 1s to the remaining "
         "bits clears that alert. Once set, alert bits remain high until cleared or disabled."},
        {"CHARGE_STATUS_ALERTS_REG",
         "Alerts that charge_status indicators have occurred. Individual bits are enabled by "
         "EN_CHARGE_STATUS_ALERTS_REG. Writing 0 to any bit clears that alert. Once set, alert "
         "bits remain high until cleared or disabled."},
        {"SYSTEM_STATUS_REG", "Real time system status indicator bits"},
        {"CHEM_CELLS_REG", "Programmed battery chemistry"},
        {"TELEMETRY_STATUS_REG", "Telemetry system status register"},
    };
    // The name is streamed after each check so that a mismatch shows which case failed.
    for (const quoted& q : cases) {
        EXPECT_EQ(help(q.name), q.text) << q.name;
    }
}

TEST(BaseMapHelp, RegistersOfOneNarrowFieldHaveNoText) {
    // These 13 registers each hold one field narrower than 16 bits. Their count matches
    // single_narrow in the structure test's WholeRegisterRule, and each gets an empty help text.
    for (const char* name :
         {"IIN_LIMIT_TARGET_REG", "INPUT_UNDERVOLTAGE_SETTING_REG", "CHARGE_CURRENT_SETTING_REG",
          "VCHARGE_SETTING_REG", "VABSORB_DELTA_REG", "V_EQUALIZE_DELTA_REG", "CHARGER_STATE_REG",
          "CHARGE_STATUS_REG", "JEITA_REGION_REG", "ICHARGE_DAC_REG", "VCHARGE_DAC_REG",
          "IIN_LIMIT_DAC_REG", "INPUT_UNDERVOLTAGE_DAC_REG"}) {
        EXPECT_EQ(help(name), "") << name;
    }
}

TEST(BaseMapHelp, DescribedPresetLines) {
    const std::string& chem = help("chem");
    // Only the start, one inner run and the end of chem's text are pinned. The inner run shows
    // preset lines that carry their own description after a tab and a space.
    EXPECT_TRUE(chem.starts_with("Indicates the chemistry of the battery being charged. "));
    EXPECT_NE(chem.find("(Tarvic-K, Tarvic-W or Tarvic-Y)"), std::string::npos);
    EXPECT_NE(chem.find(" (4 bits, Read Only)\n\nPreset 'Tarvic_KP0': 0\t Li-Ion I²C Adjustable "
                        "Voltage\nPreset 'Tarvic_KP3': 1\t Li-Ion 4.2V Fixed Charge\n"),
              std::string::npos);
    // The final preset line has no trailing newline, the same rule the compose test shows.
    EXPECT_TRUE(chem.ends_with("\nPreset 'Tarvic_YR0': 9\t Lead Acid I²C Adjustable Voltage"));

    // The description attached to the 'charger_off' preset is checked to the end of the text.
    EXPECT_TRUE(help("charge_status")
                    .ends_with("\nPreset 'charger_off': 0\t Indicates that the charger is not "
                               "currently running. Due to a logic error this state may "
                               "transiently appear during normal operation. Sampling it several "
                               "times is recommended."));
    // The trailing tab and space show that 'precharge', value 128, carries a description.
    EXPECT_NE(help("charger_state").find("\nPreset 'precharge': 128\t "), std::string::npos);
}

TEST(BaseMapHelp, PresetAndFormatLineBlocks) {
    // Preset lines follow list order, not value order, so value 1 comes before value 0.
    EXPECT_TRUE(help("telemetry_speed")
                    .ends_with(" (1 bit, R/W)\n\nPreset 'tel_high_speed': 1\n"
                               "Preset 'tel_low_speed': 0"));
    // Two presets sharing the value 31 both get a line. The three format lines follow the entry's
    // allowed order.
    EXPECT_TRUE(help("vcharge_setting")
                    .ends_with(" (6 bits, R/W)\n\n"
                               "Preset 'vcharge_lion_default': 31\n"
                               "Preset 'vcharge_lifepo4_default': 31\n"
                               "Preset 'vcharge_sla_default': 21\n"
                               "Format: vcharge_liion\tConvert from volts to the vcharge_liion "
                               "setting.\n"
                               "Format: vcharge_life\tConvert from volts to the vcharge_life "
                               "setting.\n"
                               "Format: vcharge_sla\tConvert from volts to the vcharge_sla "
                               "setting."));
    EXPECT_TRUE(help("jeita_region")
                    .ends_with("\n\nPreset 'R7': 7\nPreset 'R6': 6\nPreset 'R5': 5\n"
                               "Preset 'R4': 4\nPreset 'R3': 3\nPreset 'R2': 2\nPreset 'R1': 1"));
    // 21325 is 0x534D, the same word that the numeric test sees written for the "arm" preset.
    EXPECT_TRUE(help("arm_ship_mode").ends_with("\n\nPreset 'arm': 21325"));
    // Only the end of this text is pinned: it has a format line and no preset lines.
    EXPECT_TRUE(help("vcharge_jeita_4")
                    .ends_with("corresponds to 4.1V (5 bits, R/W)\n\n"
                               "Format: vcharge_liion\tConvert from volts to "
                               "the vcharge_liion setting."));
}

// 89 fields have neither kind of line, 47 format lines only, 10 preset lines only, 5 both; no
// description has a line break of its own.
TEST(BaseMapHelp, ShapeOfEveryFieldText) {
    // The text of every field is checked against the description from base_description, and the
    // fields are tallied by which blocks they carry.
    int plain = 0, formats_only = 0, presets_only = 0, both = 0;
    for (const map_entry& e : base().entries) {
        // Whole registers are skipped; their texts are the bare descriptions quoted above.
        if (is_whole_register(e)) {
            continue;
        }
        const std::string description(base_description(e.name));
        ASSERT_FALSE(description.empty()) << e.name;
        // With no newline inside a description, the "\nPreset '" and "\nFormat: " searches below
        // can only match lines added after the bracket.
        ASSERT_EQ(description.find('\n'), std::string::npos) << e.name;
        ASSERT_TRUE(e.help.starts_with(description + " (")) << e.name;
        const bool has_preset = e.help.find("\nPreset '") != std::string::npos;
        const bool has_format = e.help.find("\nFormat: ") != std::string::npos;
        if (!has_preset && !has_format) {
            // A text with neither block keeps its trailing newline after the bracket, as in the
            // first compose case.
            EXPECT_TRUE(e.help.ends_with(")\n")) << e.name;
            ++plain;
        } else {
            // Any block is set off by a blank line after the bracket, and the last block line has
            // no trailing newline.
            EXPECT_NE(e.help.find(")\n\n"), std::string::npos) << e.name;
            EXPECT_FALSE(e.help.ends_with("\n")) << e.name;
            (has_preset ? (has_format ? both : presets_only) : formats_only)++;
        }
    }
    // 89 + 47 + 10 + 5 = 151, the field count in the structure test, so every field lands in
    // exactly one tally.
    EXPECT_EQ(plain, 89);
    EXPECT_EQ(formats_only, 47);
    EXPECT_EQ(presets_only, 10);
    EXPECT_EQ(both, 5);
}

}  // namespace
}  // namespace tarvic::maps

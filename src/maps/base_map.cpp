// The base register map, Tarvic_BASE: every bit field and whole register of the chip, the superset
// of all edition maps. The tables below are written in the layout of the chip's register tables
// so that each row can be checked against them line by line.

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "maps/base_map.h"
#include "maps/families.h"
#include "maps/help_text.h"

namespace tarvic::maps {

namespace {

// Access of a register row; entry_of turns rw into a writable entry and ro into a read-only one,
// so every status and alert row in the table is marked ro.
enum class access { rw, ro };
// How a row finds its presets in presets_of: no lookup, the shared true_false_presets(), or a
// search of preset_lists() by the row's name.
enum class presets_kind {
    none,        // no presets
    true_false,  // exactly True = 1, False = 0
    own_list,    // the field's own list in preset_lists below
};

// One row of the register table in compact constexpr form; entry_of expands it into a map_entry. A
// row is a bit field of one register (code), starting at bit offset and size bits wide. For
// example, en_bsr_done_alert is code 0x0D, offset 14, size 1, which is bit 14. vcharge_jeita_4 is
// offset 10, size 5, which is bits 10 to 14. Whole-register rows always use offset 0 and size 16.
struct row {
    std::string_view name;
    // Command code of the register; several rows share one code when a register holds several
    // fields.
    int code;
    // Lowest bit of the field within its 16-bit register.
    int offset;
    // Width of the field in bits. The preset values in preset_lists are chosen to fit it; for
    // example, jeita_region is 3 bits wide and its presets run from 1 to 7.
    int size;
    access acc;
    // Grouping string copied straight into map_entry::category; "whole_register" marks the rows
    // that stand for a full register.
    std::string_view category;
    // Only own_list rows need a matching entry in preset_lists(); otherwise presets_of throws when
    // the map is built.
    presets_kind presets;
    // Three slots cover the most formats any row lists (vcharge_setting and vcharge_dac); entry_of
    // skips the empty ones, so {} yields no formats at all.
    std::array<std::string_view, 3> formats;  // the first one is active; unused slots are empty
};

// Short aliases so that each row of the table below stays on one line.
constexpr access rw = access::rw;
constexpr access ro = access::ro;
constexpr presets_kind none = presets_kind::none;
constexpr presets_kind true_false = presets_kind::true_false;
constexpr presets_kind own_list = presets_kind::own_list;

// One row per entry, kept on one line each so that the table reads like the register table.
// Ordered by command code; within a code by offset, the whole register last.
// Name, code, offset, size, access, category, presets, formats.
// clang-format off
constexpr row rows[] = {
    {"vbat_lo_alert_limit", 0x01, 0, 16, rw, "usr_alert_limit", none, {"vbat_format"}},
    {"vbat_hi_alert_limit", 0x02, 0, 16, rw, "usr_alert_limit", none, {"vbat_format"}},
    {"vin_lo_alert_limit", 0x03, 0, 16, rw, "usr_alert_limit", none, {"vin_format"}},
    {"vin_hi_alert_limit", 0x04, 0, 16, rw, "usr_alert_limit", none, {"vin_format"}},
    {"vout_lo_alert_limit", 0x05, 0, 16, rw, "usr_alert_limit", none, {"vout_format"}},
    {"vout_hi_alert_limit", 0x06, 0, 16, rw, "usr_alert_limit", none, {"vout_format"}},
    {"iin_hi_alert_limit", 0x07, 0, 16, rw, "usr_alert_limit", none, {"iin_format"}},
    {"ibat_lo_alert_limit", 0x08, 0, 16, rw, "usr_alert_limit", none, {"ibat_format"}},
    {"die_temp_hi_alert_limit", 0x09, 0, 16, rw, "usr_alert_limit", none, {"die_temp_format"}},
    {"bsr_hi_alert_limit", 0x0A, 0, 16, rw, "usr_alert_limit", none, {"bsr_format"}},
    {"thermistor_voltage_hi_alert_limit", 0x0B, 0, 16, rw, "usr_alert_limit", none, {"NTCS0402E3103FLT"}},
    {"thermistor_voltage_lo_alert_limit", 0x0C, 0, 16, rw, "usr_alert_limit", none, {"NTCS0402E3103FLT"}},
    {"en_thermistor_voltage_lo_alert", 0x0D, 0, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_thermistor_voltage_hi_alert", 0x0D, 1, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_bsr_hi_alert", 0x0D, 2, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_die_temp_hi_alert", 0x0D, 3, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_ibat_lo_alert", 0x0D, 4, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_iin_hi_alert", 0x0D, 5, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_vout_hi_alert", 0x0D, 6, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_vout_lo_alert", 0x0D, 7, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_vin_hi_alert", 0x0D, 8, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_vin_lo_alert", 0x0D, 9, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_vbat_hi_alert", 0x0D, 10, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_vbat_lo_alert", 0x0D, 11, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_bsr_done_alert", 0x0D, 14, 1, rw, "usr_alert_enables", true_false, {}},
    {"en_telemetry_valid_alert", 0x0D, 15, 1, rw, "usr_alert_enables", true_false, {}},
    {"EN_LIMIT_ALERTS_REG", 0x0D, 0, 16, rw, "whole_register", none, {}},
    {"en_bat_short_fault_alert", 0x0E, 0, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_bat_missing_fault_alert", 0x0E, 1, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_max_charge_time_alert", 0x0E, 2, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_c_over_x_term_alert", 0x0E, 3, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_timer_term_alert", 0x0E, 4, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_ntc_pause_alert", 0x0E, 5, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_cc_cv_charge_alert", 0x0E, 6, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_precharge_alert", 0x0E, 7, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_charger_suspended_alert", 0x0E, 8, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_absorb_charge_alert", 0x0E, 9, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_equalize_charge_alert", 0x0E, 10, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_battery_detection_alert", 0x0E, 11, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_bat_detect_failed_fault_alert", 0x0E, 12, 1, rw, "charger_alert_enables", true_false, {}},
    {"EN_CHARGER_STATE_ALERTS_REG", 0x0E, 0, 16, rw, "whole_register", none, {}},
    {"en_constant_voltage_alert", 0x0F, 0, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_constant_current_alert", 0x0F, 1, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_iin_limit_active_alert", 0x0F, 2, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_vin_uvcl_active_alert", 0x0F, 3, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_thermal_reg_active_alert", 0x0F, 4, 1, rw, "charger_alert_enables", true_false, {}},
    {"en_ilim_reg_active_alert", 0x0F, 5, 1, rw, "charger_alert_enables", true_false, {}},
    {"EN_CHARGE_STATUS_ALERTS_REG", 0x0F, 0, 16, rw, "whole_register", none, {}},
    {"thermal_reg_start_temp", 0x10, 0, 16, rw, "charger_settings", none, {"die_temp_format"}},
    {"thermal_reg_end_temp", 0x11, 0, 16, rw, "charger_settings", none, {"die_temp_format"}},
    {"equalize_req", 0x14, 0, 1, rw, "system_settings", true_false, {}},
    {"mppt_en", 0x14, 1, 1, rw, "system_settings", true_false, {}},
    {"force_telemetry_on", 0x14, 2, 1, rw, "system_settings", true_false, {}},
    {"telemetry_speed", 0x14, 3, 1, rw, "system_settings", own_list, {}},
    {"run_bsr", 0x14, 4, 1, rw, "system_settings", true_false, {}},
    {"suspend_charger", 0x14, 5, 1, rw, "system_settings", true_false, {}},
    {"CONFIG_BITS_REG", 0x14, 0, 16, rw, "whole_register", none, {}},
    {"iin_limit_target", 0x15, 0, 6, rw, "switcher_settings", none, {"iinlim"}},
    {"IIN_LIMIT_TARGET_REG", 0x15, 0, 16, rw, "whole_register", none, {}},
    {"input_undervoltage_setting", 0x16, 0, 8, rw, "switcher_settings", none, {"vin_uvcl"}},
    {"INPUT_UNDERVOLTAGE_SETTING_REG", 0x16, 0, 16, rw, "whole_register", none, {}},
    {"arm_ship_mode", 0x19, 0, 16, rw, "system_settings", own_list, {}},
    {"charge_current_setting", 0x1A, 0, 5, rw, "charger_settings", none, {"icharge"}},
    {"CHARGE_CURRENT_SETTING_REG", 0x1A, 0, 16, rw, "whole_register", none, {}},
    {"vcharge_setting", 0x1B, 0, 6, rw, "charger_settings", own_list, {"vcharge_liion", "vcharge_life", "vcharge_sla"}},
    {"VCHARGE_SETTING_REG", 0x1B, 0, 16, rw, "whole_register", none, {}},
    {"c_over_x_threshold", 0x1C, 0, 16, rw, "charger_settings", own_list, {"ibat_format"}},
    {"max_cv_time", 0x1D, 0, 16, rw, "charger_settings", own_list, {}},
    {"max_charge_time", 0x1E, 0, 16, rw, "charger_settings", own_list, {}},
    {"jeita_t1", 0x1F, 0, 16, rw, "jeita_settings", none, {"NTCS0402E3103FLT"}},
    {"jeita_t2", 0x20, 0, 16, rw, "jeita_settings", none, {"NTCS0402E3103FLT"}},
    {"jeita_t3", 0x21, 0, 16, rw, "jeita_settings", none, {"NTCS0402E3103FLT"}},
    {"jeita_t4", 0x22, 0, 16, rw, "jeita_settings", none, {"NTCS0402E3103FLT"}},
    {"jeita_t5", 0x23, 0, 16, rw, "jeita_settings", none, {"NTCS0402E3103FLT"}},
    {"jeita_t6", 0x24, 0, 16, rw, "jeita_settings", none, {"NTCS0402E3103FLT"}},
    {"vcharge_jeita_5", 0x25, 0, 5, rw, "jeita_settings", none, {"vcharge_liion"}},
    {"vcharge_jeita_6", 0x25, 5, 5, rw, "jeita_settings", none, {"vcharge_liion"}},
    {"VCHARGE_JEITA_6_5_REG", 0x25, 0, 16, rw, "whole_register", none, {}},
    {"vcharge_jeita_2", 0x26, 0, 5, rw, "jeita_settings", none, {"vcharge_liion"}},
    {"vcharge_jeita_3", 0x26, 5, 5, rw, "jeita_settings", none, {"vcharge_liion"}},
    {"vcharge_jeita_4", 0x26, 10, 5, rw, "jeita_settings", none, {"vcharge_liion"}},
    {"VCHARGE_JEITA_4_3_2_REG", 0x26, 0, 16, rw, "whole_register", none, {}},
    {"icharge_jeita_5", 0x27, 0, 5, rw, "jeita_settings", none, {"icharge"}},
    {"icharge_jeita_6", 0x27, 5, 5, rw, "jeita_settings", none, {"icharge"}},
    {"ICHARGE_JEITA_6_5_REG", 0x27, 0, 16, rw, "whole_register", none, {}},
    {"icharge_jeita_2", 0x28, 0, 5, rw, "jeita_settings", none, {"icharge"}},
    {"icharge_jeita_3", 0x28, 5, 5, rw, "jeita_settings", none, {"icharge"}},
    {"icharge_jeita_4", 0x28, 10, 5, rw, "jeita_settings", none, {"icharge"}},
    {"ICHARGE_JEITA_4_3_2_REG", 0x28, 0, 16, rw, "whole_register", none, {}},
    {"en_jeita", 0x29, 0, 1, rw, "charger_settings", true_false, {}},
    {"en_sla_temp_comp", 0x29, 1, 1, rw, "charger_settings", true_false, {}},
    {"en_c_over_x_term", 0x29, 2, 1, rw, "charger_settings", true_false, {}},
    {"CHARGER_CONFIG_BITS_REG", 0x29, 0, 16, rw, "whole_register", none, {}},
    {"vabsorb_delta", 0x2A, 0, 5, rw, "charger_settings", own_list, {"vabsorb_life_delta", "vabsorb_sla_delta"}},
    {"VABSORB_DELTA_REG", 0x2A, 0, 16, rw, "whole_register", none, {}},
    {"max_absorb_time", 0x2B, 0, 16, rw, "charger_settings", own_list, {}},
    {"v_equalize_delta", 0x2C, 0, 6, rw, "charger_settings", none, {"vequalize_sla_delta"}},
    {"V_EQUALIZE_DELTA_REG", 0x2C, 0, 16, rw, "whole_register", none, {}},
    {"max_equalize_time", 0x2D, 0, 16, rw, "charger_settings", none, {}},
    {"v_recharge_lifepo4", 0x2E, 0, 16, rw, "usr_status", none, {"vbat_format"}},
    {"tchargetimer", 0x30, 0, 16, ro, "charger_status", none, {}},
    {"tcvtimer", 0x31, 0, 16, ro, "charger_status", none, {}},
    {"tabsorbtimer", 0x32, 0, 16, ro, "charger_status", none, {}},
    {"tequalizetimer", 0x33, 0, 16, ro, "charger_status", none, {}},
    {"charger_state", 0x34, 0, 13, ro, "charger_status", own_list, {}},
    {"CHARGER_STATE_REG", 0x34, 0, 16, ro, "whole_register", none, {}},
    {"charge_status", 0x35, 0, 6, ro, "charger_status", own_list, {}},
    {"CHARGE_STATUS_REG", 0x35, 0, 16, ro, "whole_register", none, {}},
    {"thermistor_voltage_lo_alert", 0x36, 0, 1, ro, "alerts", true_false, {}},
    {"thermistor_voltage_hi_alert", 0x36, 1, 1, ro, "alerts", true_false, {}},
    {"bsr_hi_alert", 0x36, 2, 1, ro, "alerts", true_false, {}},
    {"die_temp_hi_alert", 0x36, 3, 1, ro, "alerts", true_false, {}},
    {"ibat_lo_alert", 0x36, 4, 1, ro, "alerts", true_false, {}},
    {"iin_hi_alert", 0x36, 5, 1, ro, "alerts", true_false, {}},
    {"vout_hi_alert", 0x36, 6, 1, ro, "alerts", true_false, {}},
    {"vout_lo_alert", 0x36, 7, 1, ro, "alerts", true_false, {}},
    {"vin_hi_alert", 0x36, 8, 1, ro, "alerts", true_false, {}},
    {"vin_lo_alert", 0x36, 9, 1, ro, "alerts", true_false, {}},
    {"vbat_hi_alert", 0x36, 10, 1, ro, "alerts", true_false, {}},
    {"vbat_lo_alert", 0x36, 11, 1, ro, "alerts", true_false, {}},
    {"bsr_done_alert", 0x36, 14, 1, ro, "alerts", true_false, {}},
    {"telemetry_valid_alert", 0x36, 15, 1, ro, "alerts", true_false, {}},
    {"LIMIT_ALERTS_REG", 0x36, 0, 16, ro, "whole_register", none, {}},
    {"bat_short_fault_alert", 0x37, 0, 1, ro, "alerts", true_false, {}},
    {"bat_missing_fault_alert", 0x37, 1, 1, ro, "alerts", true_false, {}},
    {"max_charge_time_fault_alert", 0x37, 2, 1, ro, "alerts", true_false, {}},
    {"c_over_x_term_alert", 0x37, 3, 1, ro, "alerts", true_false, {}},
    {"timer_term_alert", 0x37, 4, 1, ro, "alerts", true_false, {}},
    {"ntc_pause_alert", 0x37, 5, 1, ro, "alerts", true_false, {}},
    {"cc_cv_charge_alert", 0x37, 6, 1, ro, "alerts", true_false, {}},
    {"precharge_alert", 0x37, 7, 1, ro, "alerts", true_false, {}},
    {"charger_suspended_alert", 0x37, 8, 1, ro, "alerts", true_false, {}},
    {"absorb_charge_alert", 0x37, 9, 1, ro, "alerts", true_false, {}},
    {"equalization_charge_alert", 0x37, 10, 1, ro, "alerts", true_false, {}},
    {"battery_detection_alert", 0x37, 11, 1, ro, "alerts", true_false, {}},
    {"bat_detect_failed_fault_alert", 0x37, 12, 1, ro, "alerts", true_false, {}},
    {"CHARGER_STATE_ALERTS_REG", 0x37, 0, 16, ro, "whole_register", none, {}},
    {"constant_voltage_alert", 0x38, 0, 1, ro, "alerts", true_false, {}},
    {"constant_current_alert", 0x38, 1, 1, ro, "alerts", true_false, {}},
    {"iin_limit_active_alert", 0x38, 2, 1, ro, "alerts", true_false, {}},
    {"vin_uvcl_active_alert", 0x38, 3, 1, ro, "alerts", true_false, {}},
    {"thermal_reg_active_alert", 0x38, 4, 1, ro, "alerts", true_false, {}},
    {"ilim_reg_active_alert", 0x38, 5, 1, ro, "alerts", true_false, {}},
    {"CHARGE_STATUS_ALERTS_REG", 0x38, 0, 16, ro, "whole_register", none, {}},
    {"intvcc_gt_2p8v", 0x39, 0, 1, ro, "usr_status", true_false, {}},
    {"vin_gt_4p2v", 0x39, 1, 1, ro, "usr_status", true_false, {}},
    {"vin_gt_vbat", 0x39, 2, 1, ro, "usr_status", true_false, {}},
    {"vin_ovlo", 0x39, 3, 1, ro, "usr_status", true_false, {}},
    {"thermal_shutdown", 0x39, 4, 1, ro, "usr_status", true_false, {}},
    {"no_rt", 0x39, 5, 1, ro, "usr_status", true_false, {}},
    {"cell_count_err", 0x39, 7, 1, ro, "usr_status", true_false, {}},
    {"en_chg", 0x39, 8, 1, ro, "usr_status", true_false, {}},
    {"SYSTEM_STATUS_REG", 0x39, 0, 16, ro, "whole_register", none, {}},
    {"vbat", 0x3A, 0, 16, ro, "usr_status", none, {"vbat_format"}},
    {"vin", 0x3B, 0, 16, ro, "usr_status", none, {"vin_format"}},
    {"vout", 0x3C, 0, 16, ro, "usr_status", none, {"vout_format"}},
    {"ibat", 0x3D, 0, 16, ro, "usr_status", none, {"ibat_format"}},
    {"iin", 0x3E, 0, 16, ro, "usr_status", none, {"iin_format"}},
    {"die_temp", 0x3F, 0, 16, ro, "usr_status", none, {"die_temp_format"}},
    {"thermistor_voltage", 0x40, 0, 16, ro, "usr_status", own_list, {"NTCS0402E3103FLT"}},
    {"bsr", 0x41, 0, 16, ro, "usr_status", none, {"bsr_format"}},
    {"jeita_region", 0x42, 0, 3, ro, "usr_status", own_list, {}},
    {"JEITA_REGION_REG", 0x42, 0, 16, ro, "whole_register", none, {}},
    {"cell_count", 0x43, 0, 4, ro, "usr_status", own_list, {}},
    {"chem", 0x43, 8, 4, ro, "usr_status", own_list, {}},
    {"CHEM_CELLS_REG", 0x43, 0, 16, ro, "whole_register", none, {}},
    {"icharge_dac", 0x44, 0, 5, ro, "usr_status", none, {"icharge"}},
    {"ICHARGE_DAC_REG", 0x44, 0, 16, ro, "whole_register", none, {}},
    {"vcharge_dac", 0x45, 0, 6, ro, "usr_status", none, {"vcharge_sla", "vcharge_liion", "vcharge_life"}},
    {"VCHARGE_DAC_REG", 0x45, 0, 16, ro, "whole_register", none, {}},
    {"iin_limit_dac", 0x46, 0, 6, ro, "usr_status", none, {"iinlim"}},
    {"IIN_LIMIT_DAC_REG", 0x46, 0, 16, ro, "whole_register", none, {}},
    {"vbat_filt", 0x47, 0, 16, ro, "usr_status", none, {"vbat_format"}},
    {"bsr_charge_current", 0x48, 0, 16, ro, "usr_status", own_list, {"ibat_format"}},
    {"telemetry_valid", 0x4A, 0, 1, ro, "usr_status", true_false, {}},
    {"bsr_questionable", 0x4A, 1, 1, ro, "usr_status", true_false, {}},
    {"TELEMETRY_STATUS_REG", 0x4A, 0, 16, ro, "whole_register", none, {}},
    {"input_undervoltage_dac", 0x4B, 0, 8, ro, "usr_status", none, {"vin_uvcl"}},
    {"INPUT_UNDERVOLTAGE_DAC_REG", 0x4B, 0, 16, ro, "whole_register", none, {}},
};
// clang-format on

struct preset_list {
    // Must equal a row's name exactly; presets_of compares it against row::name and takes the
    // first list that matches.
    std::string_view field;
    // Returned by value from presets_of, so each map_entry gets its own copy of the list.
    std::vector<preset> presets;
};

// The fields with lists of their own, each list in its own order.
const std::vector<preset_list>& preset_lists() {
    // Built once on the first call and kept for the rest of the program; every own_list row in
    // rows has exactly one list here. The order inside a list is kept as written: charger_state
    // runs from the highest bit down, 0x1000 being bit 12 of its 13-bit field. vcharge_setting
    // defaults of 31 and 21 fit its 6-bit field.
    static const std::vector<preset_list> lists = {
        {"telemetry_speed", {{"tel_high_speed", 1}, {"tel_low_speed", 0}}},
        {"arm_ship_mode", {{"arm", ship_mode_arming_code}}},
        {"vcharge_setting",
         {{"vcharge_lion_default", 31},
          {"vcharge_lifepo4_default", 31},
          {"vcharge_sla_default", 21}}},
        {"c_over_x_threshold", {{"c_over_10", 2184}}},
        {"max_cv_time",
         {{"cvtimer_disabled", 0},
          {"30mins", 1800},
          {"1hour_lifepo4_default", 3600},
          {"2hours", 7200},
          {"4hours_liion_default", 14400}}},
        {"max_charge_time", {{"maxchargetime_disable", 0}}},
        {"vabsorb_delta", {{"vabsorb_life_default", 16}, {"vabsorb_sla_default", 21}}},
        {"max_absorb_time",
         {{"absorb_15mins", 900},
          {"absorb_30mins", 1800},
          {"absorb_1hours", 3600},
          {"absorb_90mins", 5400},
          {"absorb_2hours", 7200}}},
        {"charger_state",
         {{"bat_detect_failed_fault", 0x1000},
          {"battery_detection", 0x0800},
          {"equalize_charge", 0x0400},
          {"absorb_charge", 0x0200},
          {"charger_suspended", 0x0100},
          {"precharge", 0x0080},
          {"cc_cv_charge", 0x0040},
          {"ntc_pause", 0x0020},
          {"timer_term", 0x0010},
          {"c_over_x_term", 0x0008},
          {"max_charge_time_fault", 0x0004},
          {"bat_missing_fault", 0x0002},
          {"bat_short_fault", 0x0001}}},
        {"charge_status",
         {{"ilim_reg_active", 0x20},
          {"thermal_reg_active", 0x10},
          {"vin_uvcl_active", 0x08},
          {"iin_limit_active", 0x04},
          {"constant_current", 0x02},
          {"constant_voltage", 0x01},
          {"charger_off", 0}}},
        {"thermistor_voltage", {{"open_thermistor", 21684}}},
        {"jeita_region",
         {{"R7", 7}, {"R6", 6}, {"R5", 5}, {"R4", 4}, {"R3", 3}, {"R2", 2}, {"R1", 1}}},
        {"cell_count", {{"Unknown", 0}}},
        {"chem",
         {{"Tarvic_KP0", 0},
          {"Tarvic_KP3", 1},
          {"Tarvic_KP2", 2},
          {"Tarvic_KP1", 3},
          {"Tarvic_WQ0", 4},
          {"Tarvic_WQ2", 5},
          {"Tarvic_WQ1", 6},
          {"Tarvic_YR1", 8},
          {"Tarvic_YR0", 9}}},
        {"bsr_charge_current", {{"icharge_over_10", 2184}}},
    };
    // Returns a reference to the static vector, so callers must not expect a fresh copy.
    return lists;
}

// The two-point formats, in the map's order: points, units, signed, description.
std::vector<named_format> two_point_formats() {
    // Each point pairs a register code ("0" or "1") with the expression for its real value, so the
    // step per code is the difference between the two. With the constants from base_constants:
    // iinlim gives 1.2/64/37.5/0.01 = 0.05 A at code 0 and 0.1 A at code 1. icharge gives 0.1 A
    // and 0.2 A. vcharge_liion gives 3.8125 V and 3.825 V, a step of 0.0125 V. The final flag is
    // true for the ADC readings except bsr_format.
    return {
        {"iinlim",
         {{{"0", "VREF / 64 / AVCLPROG / RSNSI"}, {"1", "VREF / 64 / AVCLPROG / RSNSI * 2"}},
          "A",
          "Convert from amperes to the iinlim setting.",
          false}},
        {"vcharge_liion",
         {{{"0", "3.8125"}, {"1", "3.8125 + 0.0125"}},
          "V",
          "Convert from volts to the vcharge_liion setting.",
          false}},
        {"vcharge_life",
         {{{"0", "3.4125"}, {"1", "3.4125 + 0.0125"}},
          "V",
          "Convert from volts to the vcharge_life setting.",
          false}},
        {"vabsorb_life_delta",
         {{{"0", "0"}, {"1", "0.0125"}},
          "V",
          "Convert the vabsorb_delta setting to Volts for LiFePO4 cells.",
          false}},
        {"vcharge_sla",
         {{{"0", "6"}, {"1", "6 + 1. / 35"}},
          "V",
          "Convert from volts to the vcharge_sla setting.",
          false}},
        {"vabsorb_sla_delta",
         {{{"0", "0"}, {"1", "1. / 35"}},
          "V",
          "Convert the vabsorb_delta setting to Volts for SLA cells.",
          false}},
        {"vequalize_sla_delta",
         {{{"0", "0"}, {"1", "1. / 35"}},
          "V",
          "Convert the v_equalize_delta setting to Volts for SLA cells.",
          false}},
        {"vin_uvcl",
         {{{"0", "VREF / 256 * VINDIV"}, {"1", "VREF / 256 * VINDIV * 2"}},
          "V",
          "Convert from volts to the vin_uvcl setting.",
          false}},
        {"icharge",
         {{{"0", "VREF / 32 / AVPROG / RSNSB"}, {"1", "VREF / 32 / AVPROG / RSNSB * 2"}},
          "A",
          "Convert from amperes to the charge_current_setting.",
          false}},
        {"vbat_format",
         {{{"0", "0"}, {"1", "BATDIV / ADCGAIN"}},
          "V",
          "Convert from volts to the per-cell vbat ADC reading.",
          true}},
        {"ibat_format",
         {{{"0", "0"}, {"1", "1 / RSNSB / AVPROG / ADCGAIN"}},
          "A",
          "Convert from amperes to the ibat ADC reading.",
          true}},
        {"vout_format",
         {{{"0", "0"}, {"1", "VOUTDIV / ADCGAIN"}},
          "V",
          "Convert from volts to the vout ADC reading.",
          true}},
        {"vin_format",
         {{{"0", "0"}, {"1", "VINDIV / ADCGAIN"}},
          "V",
          "Convert from volts to the vin ADC reading.",
          true}},
        {"iin_format",
         {{{"0", "0"}, {"1", "1 / RSNSI / AVCLPROG / ADCGAIN"}},
          "A",
          "Convert from amperes to the iin ADC reading.",
          true}},
        {"bsr_format",
         {{{"0", "0"}, {"1", "RSNSB * AVPROG * BATDIV / 65536"}},
          "Ω",
          "Convert from Ω to the per-cell bsr ADC reading.",
          false}},
        {"die_temp_format",
         {{{"0", "-264.4"}, {"1", "-264.4 + 1 / 46.557"}},
          "°C",
          "Convert from °C to the die_temp ADC reading.",
          true}},
    };
}

// One point of the thermistor curve; thermistor_format turns each point into a format point, and
// base_constants turns it into a named resistance constant. Both read the same table, so an
// expression never names a constant the map lacks.
struct thermistor_point {
    std::string_view celsius;     // the real expression
    std::string_view resistance;  // the constant of the thermistor's resistance there
    // Added to base_constants under the resistance name, so the thermistor expressions evaluate
    // with this value by default.
    double ohms;                  // that constant's default value
};

// The NTCS0402E3103FLT curve, rising in temperature. Each resistance constant is named by its
// temperature; m stands for minus.
constexpr thermistor_point thermistor_curve[] = {
    {"-40", "Rm40", 214063.67}, {"-34", "Rm34", 152840.3}, {"-28", "Rm28", 110480.73},
    {"-21", "Rm21", 76798.02},  {"-14", "Rm14", 54214.99}, {"-6", "Rm6", 37075.65},
    {"4", "R4", 23649.71},      {"33", "R33", 7400.97},    {"44", "R44", 5001.22},
    {"53", "R53", 3693.55},     {"62", "R62", 2768.21},    {"70", "R70", 2167.17},
    {"78", "R78", 1714.08},     {"86", "R86", 1368.87},    {"94", "R94", 1103.18},
    {"102", "R102", 896.73},    {"110", "R110", 734.86},   {"118", "R118", 606.86},
    {"126", "R126", 504.8},     {"134", "R134", 422.81},   {"142", "R142", 356.45},
    {"150", "R150", 302.36},
};

// Builds the multi-point thermistor format, one point per curve entry. In each point the ADC
// expression comes first and the Celsius value second, matching the code-then-real order of the
// two-point formats. With the default constants the -40 point gives 214063.67 / 224063.67 * 18191
// * 1.2, about 20855 counts. The 150 point gives 302.36 / 10302.36 * 21829.2, about 641 counts, so
// the readings fall as temperature rises.
named_format thermistor_format() {
    // Starts with no points; the loop below fills them in the curve's rising-temperature order.
    format_record record{{}, "°C", "Convert from °C to the thermistor ADC reading.", true};
    for (const thermistor_point& point : thermistor_curve) {
        // Copied into a std::string so that it can be joined with the literals by operator+, which
        // std::string_view does not offer.
        const std::string r(point.resistance);
        record.points.emplace_back(
            "(" + r + " + RNTCSER) / (" + r + " + RNTCSER + RNTCBIAS) * ADCGAIN * VREF",
            std::string(point.celsius));
    }
    // This name is the format string that the thermistor rows (limits, jeita_t1 to jeita_t6,
    // thermistor_voltage) list in rows.
    return {"NTCS0402E3103FLT", record};
}

// Lists the two-point formats first and the thermistor format last. Both base_map and the cached
// lookup in base_format use this order.
std::vector<named_format> base_formats() {
    std::vector<named_format> formats = two_point_formats();
    formats.push_back(thermistor_format());
    return formats;
}

// Returns a row's presets by value: empty for none, and the shared true/false pair for true_false.
// For own_list, it searches preset_lists() by name, and the first list with that name wins. Throws
// std::logic_error when an own_list row has no list, which stops base_map rather than leaving the
// entry without presets.
std::vector<preset> presets_of(const row& r) {
    switch (r.presets) {
        case presets_kind::none:
            return {};
        case presets_kind::true_false:
            return true_false_presets();
        case presets_kind::own_list:
            // Falls through to the name search below instead of returning here.
            break;
    }
    for (const preset_list& list : preset_lists()) {
        if (list.field == r.name) {
            return list.presets;
        }
    }
    throw std::logic_error("no preset list for " + std::string(r.name));
}

// Copies one row into a map_entry field by field, looking up its presets. It keeps only the
// non-empty format names and makes the first of them the active format. For example,
// vcharge_setting gets three allowed formats with vcharge_liion active, while a true_false alert
// bit gets none and keeps the default active_format. The help text is not set here; base_map adds
// it afterwards.
map_entry entry_of(const row& r) {
    map_entry entry;
    entry.name = r.name;
    entry.command_code = r.code;
    entry.size = r.size;
    entry.offset = r.offset;
    // Only rw rows are writable; every ro row (timers, status, alerts, ADC readings) is read-only.
    entry.writable = r.acc == access::rw;
    entry.presets = presets_of(r);
    for (std::string_view format : r.formats) {
        if (!format.empty()) {
            entry.allowed_formats.emplace_back(format);
        }
    }
    // Guarded because front() on an empty vector is undefined, and most bit fields list no format.
    if (!entry.allowed_formats.empty()) {
        entry.active_format = entry.allowed_formats.front();
    }
    entry.category = r.category;
    return entry;
}

// The map's storage order: by command code, within a code from the highest offset down, the
// whole register last.
bool stored_before(const map_entry& a, const map_entry& b) {
    if (a.command_code != b.command_code) {
        return a.command_code < b.command_code;
    }
    if (is_whole_register(a) != is_whole_register(b)) {
        // If only one of the two is a whole register, a comes first exactly when b is the whole
        // one. Both directions then agree, and the whole register sorts after every field of its
        // code.
        return is_whole_register(b);
    }
    // Highest bit offset first. Two entries at the same offset compare equal, so stable_sort keeps
    // their table order.
    return a.offset > b.offset;
}

}  // namespace

// Builds the eleven fixed circuit constants and then the 22 thermistor resistances, 33 in all.
// These are the names that the format expressions refer to.
std::vector<named_constant> base_constants() {
    std::vector<named_constant> constants = {
        {"RSNSI", 0.01},        // input-current sense resistor, CLP to CLN (ohms)
        {"RSNSB", 0.01},        // battery-current sense resistor, CSP to CSN (ohms)
        {"RNTCBIAS", 10000.0},  // thermistor bias resistor (ohms)
        {"RNTCSER", 0.0},       // resistor in series with the thermistor (ohms)
        {"VINDIV", 30.0},       // input-voltage divider ratio
        {"VOUTDIV", 30.0696},   // output-voltage divider ratio
        {"BATDIV", 3.5},        // per-cell battery-voltage divider ratio
        {"AVPROG", 37.5},       // charge-current amplifier gain
        {"AVCLPROG", 37.5},     // input-current amplifier gain
        {"ADCGAIN", 18191.0},   // A/D converter span (counts per volt)
        {"VREF", 1.2},          // reference voltage (volts)
    };
    // Appended after the fixed constants; each resistance name, such as Rm40 or R150, matches a
    // name used in a thermistor_format expression.
    for (const thermistor_point& point : thermistor_curve) {
        constants.push_back({std::string(point.resistance), point.ohms});
    }
    return constants;
}

// Looks up one base format by name. The formats are built once, on the first call, into a
// function-local static, and the returned reference stays valid for the rest of the program.
// Searches by name with a projection; if two formats shared a name, the first would win. Throws
// std::out_of_range for an unknown name instead of returning a null or empty result.
const named_format& base_format(std::string_view format_name) {
    static const std::vector<named_format> formats = base_formats();
    const auto found = std::ranges::find(formats, format_name, &named_format::name);
    if (found == formats.end()) {
        throw std::out_of_range("no base-map format " + std::string(format_name));
    }
    return *found;
}

// Builds a complete base map on each call: names, formats, constants, then one entry per table row
// with its help text. The entries are then sorted into storage order. Each call returns a new,
// independent map_data.
map_data base_map() {
    map_data map;
    map.module_name = "Tarvic_BASE";
    map.chip_name = "Tarvic-BASE";
    // Must be set before the loop, because compose_help receives map.formats for every entry.
    map.formats = base_formats();
    map.constants = base_constants();
    for (const row& r : rows) {
        // Presets and formats come from entry_of; the help text is filled in next, using the
        // entry's name to fetch its description and preset notes.
        map_entry entry = entry_of(r);
        entry.help = compose_help(entry, base_description(entry.name), map.formats,
                                  base_preset_notes(entry.name));
        map.entries.push_back(std::move(entry));
    }
    // Sorting happens after the help is composed, so the help does not depend on storage order. A
    // stable sort keeps the table order for entries that compare equal.
    std::stable_sort(map.entries.begin(), map.entries.end(), stored_before);
    return map;
}

}  // namespace tarvic::maps

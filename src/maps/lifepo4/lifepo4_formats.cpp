// Constants and point-table formats of the LiFePO4 map. Battery voltage, battery resistance and
// charge-voltage values are per cell; the battery's value is the value times cell_count.

#include "maps/lifepo4/lifepo4_family.h"

namespace tarvic::maps::lifepo4 {

std::vector<named_constant> constants() {
    return {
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
        // Thermistor resistance (ohms) at the temperature in the name; m stands for minus.
        {"Rm40", 214063.67},
        {"Rm34", 152840.3},
        {"Rm28", 110480.73},
        {"Rm21", 76798.02},
        {"Rm14", 54214.99},
        {"Rm6", 37075.65},
        {"R4", 23649.71},
        {"R33", 7400.97},
        {"R44", 5001.22},
        {"R53", 3693.55},
        {"R62", 2768.21},
        {"R70", 2167.17},
        {"R78", 1714.08},
        {"R86", 1368.87},
        {"R94", 1103.18},
        {"R102", 896.73},
        {"R110", 734.86},
        {"R118", 606.86},
        {"R126", 504.8},
        {"R134", 422.81},
        {"R142", 356.45},
        {"R150", 302.36},
    };
}

namespace {

// The raw thermistor reading at the resistance constant `r`.
std::string ntc_reading(const std::string& r) {
    return "(" + r + " + RNTCSER) / (" + r + " + RNTCSER + RNTCBIAS) * ADCGAIN * VREF";
}

format_record thermistor_curve() {
    const std::vector<std::pair<std::string, std::string>> curve = {
        {"Rm40", "-40"}, {"Rm34", "-34"}, {"Rm28", "-28"}, {"Rm21", "-21"}, {"Rm14", "-14"},
        {"Rm6", "-6"},   {"R4", "4"},     {"R33", "33"},   {"R44", "44"},   {"R53", "53"},
        {"R62", "62"},   {"R70", "70"},   {"R78", "78"},   {"R86", "86"},   {"R94", "94"},
        {"R102", "102"}, {"R110", "110"}, {"R118", "118"}, {"R126", "126"}, {"R134", "134"},
        {"R142", "142"}, {"R150", "150"},
    };
    format_record record{{}, "°C", "Convert from °C to the thermistor ADC reading.", true};
    for (const auto& [resistance, celsius] : curve) {
        record.points.emplace_back(ntc_reading(resistance), celsius);
    }
    return record;
}

}  // namespace

std::vector<named_format> formats() {
    return {
        {"iinlim",
         {{{"0", "VREF / 64 / AVCLPROG / RSNSI"}, {"1", "VREF / 64 / AVCLPROG / RSNSI * 2"}},
          "A",
          "Convert from amperes to the iinlim setting.",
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
        {"NTCS0402E3103FLT", thermistor_curve()},
    };
}

}  // namespace tarvic::maps::lifepo4

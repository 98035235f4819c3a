// Formats of the lead-acid map: nine LiFePO4 formats kept, the four per-cell ones replaced by
// per-unit ones in their places, and the equalize adder's format added after the absorb adder's.

#include "maps/lead_acid/lead_acid_family.h"

namespace tarvic::maps::lead_acid {

// Each replacement overwrites the found element, so it keeps that element's place in the list but
// takes a new name. Rows naming the old formats must be patched too; the vbat and bsr rows here
// now name vbat_sla_format and bsr_format_sla. In vcharge_sla, 0 maps to 6V and 1 to 6 + 1/35V.
// That is a step of about 28.571mV, so 21 gives 6.6V per unit.
std::vector<named_format> formats() {
    // Starts from the full LiFePO4 format list.
    auto list = lifepo4::formats();
    *find_named(list, "vcharge_life") = {"vcharge_sla",
                                         {{{"0", "6"}, {"1", "6 + 1. / 35"}},
                                          "V",
                                          "Convert from volts to the vcharge_sla setting.",
                                          false}};
    *find_named(list, "vabsorb_life_delta") = {
        "vabsorb_sla_delta",
        {{{"0", "0"}, {"1", "1. / 35"}},
         "V",
         "Convert the vabsorb_delta setting to Volts for SLA cells.",
         false}};
    // This must come after the vabsorb replacement, because it looks up the new name
    // vabsorb_sla_delta. Each find_named call searches again, so the insert leaves no stale
    // iterator in use.
    list.insert(find_named(list, "vabsorb_sla_delta") + 1,
                {"vequalize_sla_delta",
                 {{{"0", "0"}, {"1", "1. / 35"}},
                  "V",
                  "Convert the v_equalize_delta setting to Volts for SLA cells.",
                  false}});
    *find_named(list, "vbat_format") = {
        "vbat_sla_format",
        {{{"0", "0"}, {"1", "BATDIV / ADCGAIN * 2"}},
         "V",
         "Convert from volts to the vbat ADC reading. To get the total battery voltage multiply "
         "this value by 1, 2, 3 or 4 representing a 6V, 12V 18V or 24V battery respectively as "
         "set by the CELLS0/CELLS1 pins.",
         true}};
    *find_named(list, "bsr_format") = {
        "bsr_format_sla",
        {{{"0", "0"}, {"1", "RSNSB * AVPROG * BATDIV / 65536 * 2"}},
         "Ω",
         "Convert from Ω to the bsr ADC reading. To get the total battery impedance multiply this "
         "value by 1, 2, 3 or 4 representing a 6V, 12V, 18V or 24V battery respectively as set "
         "by the CELLS0/CELLS1 pins.",
         false}};
    // The list keeps the LiFePO4 order, with the equalize format right after vabsorb_sla_delta.
    return list;
}

}  // namespace tarvic::maps::lead_acid

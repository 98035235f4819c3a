// Formats of the lead-acid map: nine LiFePO4 formats kept, the four per-cell ones replaced by
// per-unit ones in their places, and the equalize adder's format added after the absorb adder's.
// The charge-voltage and adder formats are the base map's SLA ones; only the battery-voltage and
// battery-resistance ones are the family's own.

#include "maps/base_map.h"
#include "maps/lead_acid/lead_acid_family.h"

namespace tarvic::maps::lead_acid {

std::vector<named_format> formats() {
    auto list = lifepo4::formats();
    *find_named(list, "vcharge_life") = base_format("vcharge_sla");
    *find_named(list, "vabsorb_life_delta") = base_format("vabsorb_sla_delta");
    list.insert(find_named(list, "vabsorb_sla_delta") + 1, base_format("vequalize_sla_delta"));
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
    return list;
}

}  // namespace tarvic::maps::lead_acid

/*
 * Builds a chip object whose word read, word write and word-list read all go through the given
 * link. The lambdas capture the shared link pointer, so the link lives as long as the chip does.
 * The chip also takes the link's transaction lock, which it can hold across a read-modify-write.
 */
#include "browser/chip_on_link.h"

#include "engine/tarvic.h"
#include "link/smbus_tramlet_interface.h"

namespace tarvic {

namespace {

// A failed word read becomes a value that carries its error, so one bad code does not spoil the
// rest of the list.
value word_value(const word_or_error& word) {
    if (const auto* failed = std::get_if<error_ptr>(&word)) {
        return value(*failed);
    }
    return value(std::get<int>(word));
}

}  // namespace

std::unique_ptr<Tarvic> chip_on_link(std::shared_ptr<map_module> module,
                                     std::shared_ptr<SMBus_Tramlet_interface> link) {
    auto chip = std::make_unique<Tarvic>(
        std::move(module),
        [link](int addr, int code) { return value(link->read_word(addr, code)); },
        [link](int addr, int code, std::uint16_t word) { link->write_word(addr, code, word); },
        false,
        [link](int addr, const std::set<int>& codes) {
            // The set is passed on as a vector in ascending code order; the answer is keyed by
            // code.
            std::map<int, value> words;
            for (const auto& [code, word] :
                 link->read_word_list(addr, std::vector<int>(codes.begin(), codes.end()))) {
                words.emplace(code, word_value(word));
            }
            return words;
        });
    // Each call hands the chip a lock on the link's recursive mutex, held for as long as the chip
    // keeps the returned lock.
    chip->set_transaction_lock(
        [link] { return std::unique_lock<std::recursive_mutex>(link->transaction_lock()); });
    return chip;
}

}  // namespace tarvic

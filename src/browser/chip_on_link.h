#pragma once
// The chip object that a program builds on the board link: its three bus operations are the
// link's word read, word write and word-list read, and it holds the link's transaction lock across
// a read-modify-write.

#include <memory>

namespace tarvic {

class SMBus_Tramlet_interface;
class Tarvic;
class map_module;

std::unique_ptr<Tarvic> chip_on_link(std::shared_ptr<map_module> module,
                                     std::shared_ptr<SMBus_Tramlet_interface> link);

}  // namespace tarvic

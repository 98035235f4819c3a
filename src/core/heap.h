#pragma once
// How the program's heap serves large blocks.

namespace tarvic {

// Large blocks (the console's text as it grows, a window's backing store, a logger run's buffers)
// come from the system for each request and go back to it when freed. By default the C library
// of Linux, once one such block has been freed, serves later ones from its heap, where they leave
// holes that stay resident as they grow and shrink: a program left open all day would keep its
// highest mark for ever. Elsewhere this does nothing. Call it first in main().
void return_large_blocks_to_the_system();

}  // namespace tarvic

#pragma once
// How the program's heap gives memory back to the system: with the C library of Linux, that is;
// elsewhere both calls do nothing.

namespace tarvic {

// Large blocks (the console's text as it grows, a window's backing store, a logger run's buffers)
// come from the system for each request and go back to it when freed. By default the C library
// of Linux, once one such block has been freed, serves later ones from its heap, where they leave
// holes that stay resident as they grow and shrink: a program left open all day would keep its
// highest mark for ever. Call it first in main().
void return_large_blocks_to_the_system();

// Hands back to the system the memory freed among what is still in use, as at the end of a pass of
// the start-up loop: the C library keeps freed memory that no longer lies at the end of its heap
// for later use, and over many passes resident memory would grow in steps of such holes.
void return_freed_memory();

}  // namespace tarvic

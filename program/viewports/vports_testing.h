// Hooks for the tests of the viewport manager; the program never includes
// this header.
#pragma once

// The next allocation of the module fails as if the heap were full.
void vports_fail_next_allocation();

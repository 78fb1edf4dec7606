#pragma once

// Hands the heap's free memory back to the system a moment after a screen goes. A page that
// closes frees what it held, but the allocator keeps the freed pages for the next allocation, so
// without this a desk that opens and closes pages all day keeps the most it ever used. Calls that
// come close together give one trim, once the desk has been quiet for a moment.
namespace heap {

void trimSoon();

} // namespace heap

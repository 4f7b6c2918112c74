#pragma once

namespace Tessora {

// Process-wide allocator settings for programs that load record graphs.
class HeapTuning
{
public:
    // Loading a record graph allocates thousands of small objects and
    // freeing it returns them all at once. By default glibc then hands the
    // top of the heap back to the system (and blocks above 128 KiB go back
    // as soon as they are freed), and the next load faults the same pages in
    // again, which costs as much as the loading itself. Keeping freed memory
    // for reuse, up to a few tens of megabytes, avoids that.
    static void keepFreedMemory();
};

} // namespace Tessora

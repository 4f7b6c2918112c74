#include "HeapTuning.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Tessora {

void HeapTuning::keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
}

} // namespace Tessora

#include "core/utils/heap_trim.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillora {

void HeapTrim::releaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    // Other C libraries give back freed memory themselves.
}

}  // namespace quillora

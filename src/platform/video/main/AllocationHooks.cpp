// The video process's allocator: the system's own, with every refusal noted (see
// AllocationWatch). The program's definitions stand before the C library's for every library it
// loads, FFmpeg's included. Left out of sanitizer builds, whose runtime has its own allocator.
#include "platform/video/AllocationWatch.h"

#include <cerrno>
#include <cstddef>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *memory, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void *__libc_valloc(size_t size);
void *__libc_pvalloc(size_t size);

namespace {
void *noted(void *memory, size_t size)
{
    if (!memory && size > 0)
        AllocationWatch::noteRefused();
    return memory;
}
}

void *malloc(size_t size) { return noted(__libc_malloc(size), size); }
void *calloc(size_t count, size_t size) { return noted(__libc_calloc(count, size), count * size); }
void *realloc(void *memory, size_t size) { return noted(__libc_realloc(memory, size), size); }
void *memalign(size_t alignment, size_t size) { return noted(__libc_memalign(alignment, size), size); }
void *aligned_alloc(size_t alignment, size_t size) { return noted(__libc_memalign(alignment, size), size); }
void *valloc(size_t size) { return noted(__libc_valloc(size), size); }
void *pvalloc(size_t size) { return noted(__libc_pvalloc(size), size); }

int posix_memalign(void **memory, size_t alignment, size_t size)
{
    // What the C library asks of an alignment.
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;
    void *got = noted(__libc_memalign(alignment, size), size);
    if (!got && size > 0)
        return ENOMEM;
    *memory = got;
    return 0;
}
}

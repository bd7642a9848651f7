// Arbitrary files through the video gate, handed over in pieces of arbitrary sizes: it never
// reads what has not come, never lets a reader have more than has come, and never takes back
// what it has let a reader have unless it refuses the file.
#include "net/Mp4Gate.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte sets the size of the pieces, the second whether the length is declared.
    const qint64 piece = 1 + data[0] * 37;
    const bool declared = data[1] & 1;
    const char *file = reinterpret_cast<const char *>(data + 2);
    const qint64 length = qint64(size - 2);
    Mp4Gate gate;
    qint64 released = 0;
    for (qint64 received = 0; received < length;) {
        received = std::min(length, received + piece);
        const bool complete = received == length;
        gate.advance(received, declared || complete ? length : -1, complete, [&](qint64 pos, char *into, qint64 n) {
            if (pos < 0 || n < 0 || pos + n > received)
                abort(); // read what had not come
            memcpy(into, file + pos, size_t(n));
            return true;
        });
        if (gate.released() > received)
            abort();
        if (gate.verdict() == Mp4Gate::Verdict::Refused)
            return 0;
        if (gate.released() < released)
            abort();
        released = gate.released();
    }
    char view[64];
    const qint64 n = std::min<qint64>(released, sizeof view);
    memcpy(view, file, size_t(n));
    Mp4Gate::patch(gate.skips(), 0, view, n);
    return 0;
}

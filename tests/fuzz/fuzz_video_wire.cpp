// What a video process sends, as the app reads it: any bytes read as a message or as nothing, and
// a picture or a piece of sound said to fit its slot lies inside it (checked by touching every byte
// of it).
#include "platform/player/wire/VideoWire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<VideoWire::Message> message = VideoWire::read(reinterpret_cast<const char *>(data), size);
    if (!message)
        return 0;
    if (VideoWire::write(*message).size() != size)
        __builtin_trap();
    static const VideoWire::Slots slots{64, 48, 3, 4};
    if (const auto *sound = std::get_if<VideoWire::Sound>(&*message)) {
        static std::vector<std::vector<char>> memory(slots.soundCount, std::vector<char>(VideoWire::SoundSlotBytes));
        if (slots.holds(*sound)) {
            std::vector<char> pcm(sound->bytes);
            std::memcpy(pcm.data(), memory[sound->slot].data(), pcm.size());
        }
    }
    if (const auto *picture = std::get_if<VideoWire::Picture>(&*message)) {
        // Each slot on its own, so that reading past one is reading past its memory.
        static std::vector<std::vector<char>> memory(slots.count, std::vector<char>(slots.slotBytes()));
        if (slots.holds(*picture)) {
            const char *from = memory[picture->slot].data();
            std::vector<char> line(size_t(picture->width) * 4);
            // The sanitizer stops on any byte outside the slots' memory.
            for (int y = 0; y < picture->height; ++y)
                std::memcpy(line.data(), from + size_t(y) * size_t(picture->stride), line.size());
        }
    }
    return 0;
}

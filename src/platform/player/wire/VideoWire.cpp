/*
 * Turns each message into bytes and back. `write` puts the kind's index in `Message` as a 32-bit
 * number, then the kind's fields in order, through the same `fields` lists that reading uses, so
 * both directions agree. `read` refuses a null or oversized buffer, finds the alternative whose
 * index matches by recursing over the variant, reads its fields, and keeps the message only when
 * every byte was used and its values pass `sensible`. `Slots::holds` checks a picture or sound
 * against the shared memory's layout, which `makeSharedMemory` creates.
 */
#include "platform/player/wire/VideoWire.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <type_traits>
#include <unistd.h>

namespace VideoWire {

namespace {

// Fields one after another in the machine's own order: both ends are the same program's build.
class Out
{
public:
    template<typename T> Out &operator<<(T value)
    {
        static_assert(std::is_integral_v<T>);
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + sizeof(T));
        std::memcpy(m_bytes.data() + at, &value, sizeof(T));
        return *this;
    }
    // Moves the bytes out, so the Out is empty afterwards.
    std::vector<char> take() { return std::move(m_bytes); }

private:
    std::vector<char> m_bytes;
};

class In
{
public:
    In(const char *bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}
    template<typename T> In &operator>>(T &value)
    {
        static_assert(std::is_integral_v<T>);
        // m_at only grows after this check, so it never passes m_size and the subtraction cannot
        // wrap; a short field keeps its old value, and m_short stays set, so whole() refuses the
        // message even if later, smaller fields fit.
        if (m_size - m_at < sizeof(T)) {
            m_short = true;
            return *this;
        }
        std::memcpy(&value, m_bytes + m_at, sizeof(T));
        m_at += sizeof(T);
        return *this;
    }
    // Every byte read, and none missing.
    bool whole() const { return !m_short && m_at == m_size; }

private:
    const char *m_bytes;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_short = false;
};

// Each kind's number on the wire is its place in `Message`, and its fields in order.
template<typename Io> void fields(Io &io, Came &m) { io(m.received, m.length, m.state, m.aheadFrom, m.aheadTo); }
template<typename Io> void fields(Io &io, Released &m) { io(m.slot); }
template<typename Io> void fields(Io &io, SoundReleased &m) { io(m.slot); }
template<typename Io> void fields(Io &io, Seek &m) { io(m.positionMs, m.generation); }
template<typename Io> void fields(Io &io, Behind &m) { io(m.positionMs, m.generation); }
template<typename Io> void fields(Io &io, Hello &m) { io(m.version); }
template<typename Io> void fields(Io &io, Opened &m) { io(m.width, m.height, m.durationMs, m.sound); }
template<typename Io> void fields(Io &io, Picture &m) { io(m.slot, m.width, m.height, m.stride, m.positionMs); }
template<typename Io> void fields(Io &io, Sound &m) { io(m.slot, m.bytes, m.positionMs); }
template<typename Io> void fields(Io &io, Status &m)
{
    io(m.positionMs, m.awaiting, m.pictures, m.peakKb, m.generation, m.decoded, m.wantedAt);
}
template<typename Io> void fields(Io &io, Sought &m) { io(m.generation, m.positionMs); }
template<typename Io> void fields(Io &io, Ended &m) { io(m.peakKb, m.cut); }
template<typename Io> void fields(Io &io, Failed &m) { io(m.reason, m.peakKb); }
template<typename Io> void fields(Io &io, SoundLost &) { io(); }

// Whether the values read make sense for their kind.
bool sensible(const Came &m)
{
    // && binds tighter than ||: either there is no second part (both 0), or it starts past
    // `received` and ends within the file. For example, received 1000 and length 5000 accept
    // 3000..5000 but refuse 1000..5000.
    const bool ahead = m.aheadFrom == 0 && m.aheadTo == 0
                       || (m.aheadFrom > m.received && m.aheadTo >= m.aheadFrom && m.aheadTo <= m.length);
    return m.received >= 0 && m.length >= m.received && m.state <= Came::Failed && ahead;
}
bool sensible(const Opened &m)
{
    const bool sized = m.width > 0 && m.height > 0;
    // 0 × 0 is the one size allowed that is not positive.
    const bool unsaid = m.width == 0 && m.height == 0;
    return (sized || unsaid) && m.durationMs >= 0 && m.sound <= Opened::Undecodable;
}
bool sensible(const Seek &m) { return m.positionMs >= 0 && m.generation > 0; }
bool sensible(const Picture &m) { return m.positionMs >= 0; }
bool sensible(const Sound &m) { return m.positionMs >= 0; }
bool sensible(const Status &m) { return m.positionMs >= 0 && m.awaiting <= 1 && m.peakKb >= 0 && m.wantedAt >= -1; }
bool sensible(const Sought &m) { return m.generation > 0 && m.positionMs >= 0; }
bool sensible(const Failed &m) { return (m.reason == Failed::Unreadable || m.reason == Failed::OutOfMemory) && m.peakKb >= 0; }
bool sensible(const Ended &m) { return m.peakKb >= 0 && m.cut <= 1; }
bool sensible(const Behind &m) { return m.positionMs >= 0; }
// Kinds with no rule of their own, such as Released or Hello, pass as read.
template<typename T> bool sensible(const T &) { return true; }

template<std::size_t I = 0> std::optional<Message> readKind(uint32_t kind, In &in)
{
    if constexpr (I < std::variant_size_v<Message>) {
        // Kind 9 is tried against indices 0 to 8 and is read as Status; a kind past the last
        // alternative gives nothing.
        if (kind != I)
            return readKind<I + 1>(kind, in);
        std::variant_alternative_t<I, Message> m;
        // The fold reads the fields left to right, in the order `fields` lists them.
        auto io = [&in](auto &...value) { (in >> ... >> value); };
        fields(io, m);
        if (!in.whole() || !sensible(m))
            return std::nullopt;
        return Message(m);
    } else {
        return std::nullopt;
    }
}

}

std::vector<char> write(const Message &message)
{
    Out out;
    // A Seek (index 3) becomes 4 + 8 + 4 = 16 bytes, with no padding between fields.
    out << uint32_t(message.index());
    // `m` is a copy because `fields` takes a non-const reference, while `message` is const.
    std::visit([&out](auto m) {
        auto io = [&out](auto &...value) { (out << ... << value); };
        fields(io, m);
    }, message);
    return out.take();
}

std::optional<Message> read(const char *bytes, std::size_t size)
{
    // With fewer than four bytes, `kind` stays 0 and In is marked short, so the Came read that
    // follows is refused by whole().
    if (!bytes || size > MaxMessageBytes)
        return std::nullopt;
    In in(bytes, size);
    uint32_t kind = 0;
    in >> kind;
    return readKind(kind, in);
}

bool fromApp(const Message &message)
{
    return std::holds_alternative<Came>(message) || std::holds_alternative<Released>(message)
           || std::holds_alternative<SoundReleased>(message) || std::holds_alternative<Seek>(message)
           || std::holds_alternative<Behind>(message);
}

bool Slots::holds(const Sound &s) const
{
    // Whole frames: `bytes` must be a multiple of BytesPerFrame (4).
    return s.slot < soundCount && s.bytes > 0 && s.bytes <= SoundSlotBytes && s.bytes % SoundFormat::BytesPerFrame == 0;
}

bool Slots::holds(const Picture &p) const
{
    if (p.slot >= count || p.width <= 0 || p.height <= 0 || p.width > boxWidth || p.height > boxHeight)
        return false;
    // The sides are at most the box's, so none of this overflows.
    const std::size_t line = std::size_t(p.width) * 4;
    if (p.stride < 0 || std::size_t(p.stride) < line)
        return false;
    // The last line needs only `line` bytes, not a full stride. For example, width 100, stride 512
    // and height 10 need 512 × 9 + 400 = 5008 bytes.
    return std::size_t(p.stride) * std::size_t(p.height - 1) + line <= slotBytes();
}

int makeSharedMemory(std::size_t bytes)
{
    const int memory = ::memfd_create("qiyu-video-slots", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0)
        return -1;
    // The seals come after the size is set; F_SEAL_SEAL stops any later seal change.
    if (::ftruncate(memory, off_t(bytes)) != 0 || ::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        // close may overwrite errno, so the first error is kept for the caller.
        const int error = errno;
        ::close(memory);
        errno = error;
        return -1;
    }
    return memory;
}

}

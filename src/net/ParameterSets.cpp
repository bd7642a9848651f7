/*
 * Reads the coded picture size, chroma format and bit depth from an H.264 or H.265 sequence
 * parameter set without decoding anything else. The NAL payload is first unescaped into a bounded
 * buffer. A Bits reader then walks the syntax elements in stream order, skipping fields it does
 * not need but must pass over. Any read past the end, or any value outside the checked ranges,
 * makes the parse give nullopt. Picture::bytes turns the result into the memory one decoded
 * picture needs.
 */
#include "net/ParameterSets.h"

#include <QByteArray>

namespace {

// A parameter set is a few hundred bytes; its picture size comes early. More than this is not read.
constexpr qsizetype kMostRead = 8192;

// The payload without the 3s that keep start codes out of it.
QByteArray unescaped(QByteArrayView nal, qsizetype headerBytes)
{
    QByteArray out;
    // At most kMostRead bytes of input are scanned, so a long NAL unit costs no more than this.
    const qsizetype end = qMin(nal.size(), kMostRead);
    out.reserve(end);
    int zeros = 0;
    for (qsizetype i = headerBytes; i < end; ++i) {
        const quint8 b = quint8(nal[i]);
        // After two zero bytes, a 3 is the emulation-prevention byte and is dropped. For example,
        // 00 00 03 01 becomes 00 00 01.
        if (zeros >= 2 && b == 3) {
            // Counting restarts after a dropped 3, so 00 00 03 03 keeps the second 3.
            zeros = 0;
            continue;
        }
        out.append(char(b));
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}

// Reads bits most significant first; once past the end every read fails and `ok` is false.
class Bits
{
public:
    // Only a reference to the data is kept, so the array must outlive the reader; h264 and hevc
    // declare rbsp before bits for this reason.
    explicit Bits(const QByteArray &data) : m_data(data) {}
    bool ok() const { return m_ok; }

    quint32 u(int count)
    {
        quint32 v = 0;
        for (int i = 0; i < count; ++i) {
            if (m_at >= m_data.size() * 8) {
                m_ok = false;
                return 0;
            }
            // Bit m_at lies in byte m_at/8, counted from the top bit. For example, m_at = 10 reads
            // bit 5 of byte 1.
            v = v << 1 | ((quint8(m_data[m_at / 8]) >> (7 - m_at % 8)) & 1);
            ++m_at;
        }
        return v;
    }
    void skip(int count)
    {
        // Bits are read 32 at a time because u returns a quint32. For example, skip(96) makes
        // three u(32) calls and then u(0).
        for (; count > 32; count -= 32)
            u(32);
        u(count);
    }
    // Exp-Golomb; values past 32 bits fail.
    quint32 ue()
    {
        int zeros = 0;
        // Leading zeros are counted until a 1 bit, then that many bits are read. For example,
        // 00101 has two zeros and then 01, giving 4 - 1 + 1 = 4.
        while (m_ok && u(1) == 0) {
            if (++zeros > 31) {
                m_ok = false;
                return 0;
            }
        }
        // A read that ran out inside the zero run yields 0, with ok() false.
        if (!m_ok)
            return 0;
        return quint32((quint64(1) << zeros) - 1 + u(zeros));
    }
    qint32 se()
    {
        const quint32 v = ue();
        // Odd codes map to positive values and even ones to negative: 1 gives 1, 2 gives -1, 3
        // gives 2, and 0 gives 0.
        return v & 1 ? qint32((v + 1) / 2) : -qint32(v / 2);
    }

private:
    const QByteArray &m_data;
    qint64 m_at = 0;
    bool m_ok = true;
};

// One scaling list of an H.264 parameter set: only its length in bits matters here.
bool skipScalingList(Bits &bits, int size)
{
    int last = 8;
    int next = 8;
    for (int i = 0; i < size; ++i) {
        if (next != 0) {
            // Each delta must fit in a signed byte; next wraps modulo 256.
            const qint32 delta = bits.se();
            if (delta < -128 || delta > 127)
                return false;
            next = (last + delta + 256) % 256;
        }
        // A next value of 0 at the first entry ends the list after a single delta.
        if (i == 0 && next == 0)
            break;
        last = next == 0 ? last : next;
    }
    return bits.ok();
}

bool isHighProfile(quint32 profile)
{
    switch (profile) {
    // These profile values are the ones whose parameter sets carry the chroma format, bit depth
    // and scaling-list fields read below.
    case 100: case 110: case 122: case 244: case 44: case 83: case 86:
    case 118: case 128: case 138: case 139: case 134: case 135: case 144:
        return true;
    default:
        return false;
    }
}

}

qint64 ParameterSets::Picture::bytes() const
{
    // Samples per pixel: luma, and chroma by its format.
    const qint64 pixels = qint64(width) * height;
    // The factor counts half-samples per pixel: 2 for monochrome, 3 for 4:2:0, 4 for 4:2:2 and 6
    // for 4:4:4.
    const qint64 halves = chromaFormat == 0 ? 2 : chromaFormat == 1 ? 3 : chromaFormat == 2 ? 4 : 6;
    // Depths above 8 take two bytes per sample. For example, 1920x1088 at 4:2:0 and 8 bits gives
    // 2,088,960 * 3 / 2 = 3,133,440 bytes.
    return pixels * halves / 2 * (bitDepth > 8 ? 2 : 1);
}

// The type is the low 5 bits of the single header byte; an empty unit gives -1.
int ParameterSets::h264Type(QByteArrayView nal) { return nal.isEmpty() ? -1 : quint8(nal[0]) & 0x1f; }

// The type is bits 1 to 6 of the first of two header bytes; a unit under 2 bytes gives -1.
int ParameterSets::hevcType(QByteArrayView nal) { return nal.size() < 2 ? -1 : (quint8(nal[0]) >> 1) & 0x3f; }

std::optional<ParameterSets::Picture> ParameterSets::h264(QByteArrayView nal)
{
    if (h264Type(nal) != H264SequenceParameters)
        return std::nullopt;
    // Unescaping starts after the one-byte header, so the first bit read is the profile.
    const QByteArray rbsp = unescaped(nal, 1);
    Bits bits(rbsp);
    Picture picture;
    const quint32 profile = bits.u(8);
    bits.skip(16); // constraint flags, level
    // The parameter set id must be at most 31.
    if (bits.ue() > 31)
        return std::nullopt;
    if (isHighProfile(profile)) {
        picture.chromaFormat = int(bits.ue());
        if (picture.chromaFormat > 3)
            return std::nullopt;
        if (picture.chromaFormat == 3)
            bits.skip(1); // separate colour planes
        const quint32 lumaDepth = bits.ue() + 8;
        const quint32 chromaDepth = bits.ue() + 8;
        if (lumaDepth > 14 || chromaDepth > 14)
            return std::nullopt;
        // Luma and chroma depths are each limited to 14, and the larger one is kept.
        picture.bitDepth = int(qMax(lumaDepth, chromaDepth));
        bits.skip(1); // transform bypass
        if (bits.u(1)) {
            // The first 6 lists are 4x4 (16 entries) and the rest 8x8 (64); 4:4:4 has 12 lists
            // instead of 8.
            const int lists = picture.chromaFormat == 3 ? 12 : 8;
            for (int i = 0; i < lists; ++i)
                if (bits.u(1) && !skipScalingList(bits, i < 6 ? 16 : 64))
                    return std::nullopt;
        }
    }
    if (bits.ue() > 12) // log2 of the largest frame number, less 4
        return std::nullopt;
    const quint32 orderType = bits.ue();
    // Type 0 carries one more log2 value, type 1 a cycle of offsets, and type 2 nothing; any other
    // type is refused.
    if (orderType == 0) {
        if (bits.ue() > 12)
            return std::nullopt;
    } else if (orderType == 1) {
        bits.skip(1);
        bits.se();
        bits.se();
        const quint32 cycle = bits.ue();
        if (cycle > 255)
            return std::nullopt;
        // The loop also stops once the reader runs out, so a huge cycle cannot spin on failed
        // reads.
        for (quint32 i = 0; i < cycle && bits.ok(); ++i)
            bits.se();
    } else if (orderType != 2) {
        return std::nullopt;
    }
    // This skips the reference frame count and the single gaps flag.
    bits.ue(); // reference frames
    bits.skip(1);
    const quint32 widthInBlocks = bits.ue() + 1;
    const quint32 heightInUnits = bits.ue() + 1;
    const bool framesOnly = bits.u(1);
    // The size is taken only if every read before it succeeded; each count is limited to 0xffff.
    if (!bits.ok() || widthInBlocks > 0xffff || heightInUnits > 0xffff)
        return std::nullopt;
    picture.width = int(widthInBlocks * 16);
    // Height units are pairs of fields when the stream is not frames only. For example, 34 units
    // interlaced give 34 * 16 * 2 = 1088 rows; no cropping is applied.
    picture.height = int(heightInUnits * 16 * (framesOnly ? 1 : 2));
    return picture;
}

std::optional<ParameterSets::Picture> ParameterSets::hevc(QByteArrayView nal)
{
    if (hevcType(nal) != HevcSequenceParameters)
        return std::nullopt;
    const QByteArray rbsp = unescaped(nal, 2);
    Bits bits(rbsp);
    Picture picture;
    // The first 8 bits hold a 4-bit id, a 3-bit sub-layer count less 1, and a 1-bit flag.
    bits.skip(4); // video parameter set
    const int subLayers = int(bits.u(3)) + 1;
    if (subLayers > 7)
        return std::nullopt;
    bits.skip(1);
    // Profile, tier and level: the general part, then what each lower layer says it carries.
    bits.skip(88 + 8);
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (int i = 0; i < subLayers - 1; ++i) {
        profilePresent[i] = bits.u(1);
        levelPresent[i] = bits.u(1);
    }
    // When there are sub-layers, the flag pairs are padded to 8 entries of 2 bits. For example, 3
    // sub-layers read 2 pairs and skip 2 * (8 - 2) = 12 bits.
    if (subLayers > 1)
        bits.skip(2 * (8 - (subLayers - 1)));
    for (int i = 0; i < subLayers - 1; ++i) {
        if (profilePresent[i])
            bits.skip(88);
        if (levelPresent[i])
            bits.skip(8);
    }
    // The parameter set id must be at most 15.
    if (bits.ue() > 15)
        return std::nullopt;
    picture.chromaFormat = int(bits.ue());
    if (picture.chromaFormat > 3)
        return std::nullopt;
    if (picture.chromaFormat == 3)
        bits.skip(1);
    // H.265 gives the size in luma samples directly, with no block arithmetic.
    const quint32 width = bits.ue();
    const quint32 height = bits.ue();
    // The four cropping offsets are read only to pass them, so the size stays uncropped.
    if (bits.u(1))
        for (int i = 0; i < 4; ++i)
            bits.ue(); // conformance window
    const quint32 lumaDepth = bits.ue() + 8;
    const quint32 chromaDepth = bits.ue() + 8;
    // Zero sizes, sizes over 0xffff, depths over 16 and any failed read all give nothing.
    if (!bits.ok() || width == 0 || height == 0 || width > 0xffff || height > 0xffff || lumaDepth > 16
        || chromaDepth > 16)
        return std::nullopt;
    picture.width = int(width);
    picture.height = int(height);
    picture.bitDepth = int(qMax(lumaDepth, chromaDepth));
    return picture;
}

#pragma once
// MP4 files for the video tests, made or changed box by box: a one-track H.264 or H.265 file
// built from the parameter sets and samples a test gives, and small operations on a real file
// (find a box by its path, rename it, zero its content). Header only.

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

namespace Mp4Boxes {

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}
inline QByteArray be16(quint16 v) { return be32(v).right(2); }
inline quint32 readBe32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
           | quint32(quint8(b[at + 3]));
}

inline QByteArray box(const char *type, const QByteArray &payload)
{
    return be32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}
// The identity transform of a movie or track header.
inline QByteArray identityMatrix()
{
    return be32(0x00010000) + be32(0) + be32(0) + be32(0) + be32(0x00010000) + be32(0) + be32(0) + be32(0) + be32(0x40000000);
}
inline QByteArray fullBox(const char *type, quint32 versionAndFlags, const QByteArray &payload)
{
    return box(type, be32(versionAndFlags) + payload);
}

// Where the children of a box of this type start, counted from its start; nothing for a box
// that holds no boxes.
inline std::optional<qsizetype> childrenAt(const QByteArray &type)
{
    static const QList<QByteArray> containers = {"moov", "trak", "mdia", "minf", "stbl", "dinf", "edts", "udta", "wave"};
    if (containers.contains(type))
        return 8;
    if (type == "stsd" || type == "dref")
        return 16;
    if (type == "avc1" || type == "avc3" || type == "hvc1" || type == "hev1" || type == "mp4v")
        return 86;
    if (type == "mp4a")
        return 36;
    return std::nullopt;
}

// The start of every box whose path of types from the top is `path` ("moov/trak/mdia/hdlr"),
// in file order, within [from, to) of `file`.
inline QList<qsizetype> find(const QByteArray &file, const QByteArray &path, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0)
        to = file.size();
    const QList<QByteArray> types = path.split('/');
    QList<qsizetype> found;
    for (qsizetype at = from; at + 8 <= to;) {
        const qsizetype size = readBe32(file, at);
        const QByteArray type = file.mid(at + 4, 4);
        if (size < 8 || at + size > to)
            break;
        if (type == types.front()) {
            if (types.size() == 1) {
                found.append(at);
            } else if (const auto inner = childrenAt(type)) {
                const QByteArray rest = path.mid(path.indexOf('/') + 1);
                found.append(find(file, rest, at + *inner, at + size));
            }
        }
        at += size;
    }
    return found;
}

// The boxes around `at`, outermost first.
inline QList<qsizetype> around(const QByteArray &file, qsizetype at, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0)
        to = file.size();
    for (qsizetype box = from; box + 8 <= to;) {
        const qsizetype size = readBe32(file, box);
        if (size < 8)
            break;
        if (box < at && at < box + size) {
            const auto inner = childrenAt(file.mid(box + 4, 4));
            return QList<qsizetype>{box} + (inner ? around(file, at, box + *inner, box + size) : QList<qsizetype>{});
        }
        box += size;
    }
    return {};
}

// The box at `at` replaced by `with`: the boxes around it and the chunk offsets past it (of a
// file whose index comes first) move by the difference.
inline void replace(QByteArray &file, qsizetype at, const QByteArray &with)
{
    const qsizetype old = readBe32(file, at);
    const qint64 delta = with.size() - old;
    for (qsizetype box : around(file, at))
        file.replace(box, 4, be32(quint32(readBe32(file, box) + delta)));
    file.replace(at, old, with);
    for (qsizetype stco : find(file, "moov/trak/mdia/minf/stbl/stco"))
        for (quint32 i = 0; i < readBe32(file, stco + 12); ++i) {
            const qsizetype entry = stco + 16 + 4 * i;
            if (readBe32(file, entry) > quint32(at))
                file.replace(entry, 4, be32(quint32(readBe32(file, entry) + delta)));
        }
}

inline void rename(QByteArray &file, qsizetype boxAt, const char *type) { file.replace(boxAt + 4, 4, type, 4); }

// The box's content, everything after its header, as zeros.
inline void zeroContent(QByteArray &file, qsizetype boxAt)
{
    const qsizetype size = readBe32(file, boxAt);
    for (qsizetype i = boxAt + 8; i < boxAt + size; ++i)
        file[i] = 0;
}

// The track box whose handler is `handler` ("vide", "soun").
inline qsizetype track(const QByteArray &file, const char *handler)
{
    for (qsizetype trak : find(file, "moov/trak"))
        for (qsizetype mdia : find(file, "mdia", trak + 8, trak + readBe32(file, trak)))
            for (qsizetype h : find(file, "hdlr", mdia + 8, mdia + readBe32(file, mdia)))
                if (file.mid(h + 16, 4) == handler)
                    return trak;
    return -1;
}

// Where each sample of the track at `trak` lies: (offset, size), in order. Reads stsz, stco and
// stsc as written by common encoders.
inline QList<QPair<qint64, qint64>> samplePlaces(const QByteArray &file, qsizetype trak)
{
    const qsizetype end = trak + readBe32(file, trak);
    const auto table = [&](const char *name) { return find(file, QByteArray("mdia/minf/stbl/") + name, trak + 8, end).value(0, -1); };
    const qsizetype stsz = table("stsz"), stco = table("stco"), stsc = table("stsc");
    QList<QPair<qint64, qint64>> places;
    if (stsz < 0 || stco < 0 || stsc < 0)
        return places;
    const quint32 count = readBe32(file, stsz + 16), fixed = readBe32(file, stsz + 12);
    const quint32 chunks = readBe32(file, stco + 12), runs = readBe32(file, stsc + 12);
    quint32 sample = 0;
    for (quint32 chunk = 0, run = 0; chunk < chunks && sample < count; ++chunk) {
        while (run + 1 < runs && chunk + 1 == readBe32(file, stsc + 16 + 12 * (run + 1)))
            ++run;
        qint64 at = readBe32(file, stco + 16 + 4 * chunk);
        for (quint32 j = 0; j < readBe32(file, stsc + 20 + 12 * run) && sample < count; ++j, ++sample) {
            const qint64 size = fixed ? fixed : readBe32(file, stsz + 20 + 4 * sample);
            places.append({at, size});
            at += size;
        }
    }
    return places;
}

// Bits written most significant first, with Exp-Golomb codes, for parameter sets.
class BitWriter
{
public:
    void bits(quint64 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit(i < 64 ? int(value >> i) & 1 : 0); // runs of zeros may be longer than a number
    }
    void bit(int b)
    {
        m_byte = quint8(m_byte << 1 | b);
        if (++m_count == 8) {
            m_out.append(char(m_byte));
            m_count = 0;
            m_byte = 0;
        }
    }
    void ue(quint32 value)
    {
        const quint64 v = quint64(value) + 1;
        int length = 0;
        while ((v >> length) > 1)
            ++length;
        bits(0, length);
        bits(v, length + 1);
    }
    void se(qint32 value) { ue(value > 0 ? quint32(2 * value - 1) : quint32(-2 * qint64(value))); }
    // The stop bit and zeros to the byte's end.
    QByteArray finish()
    {
        bit(1);
        while (m_count)
            bit(0);
        return m_out;
    }

private:
    QByteArray m_out;
    quint8 m_byte = 0;
    int m_count = 0;
};

// Emulation prevention: a 3 after every two zeros that a byte of 0–3 follows.
inline QByteArray escaped(const QByteArray &rbsp)
{
    QByteArray out;
    int zeros = 0;
    for (char c : rbsp) {
        if (zeros >= 2 && quint8(c) <= 3) {
            out.append('\x03');
            zeros = 0;
        }
        out.append(c);
        zeros = c == 0 ? zeros + 1 : 0;
    }
    return out;
}

// An H.264 sequence parameter set NAL (header byte included) for a picture of width × height,
// coded in 16-pixel blocks. A High profile (100 and up) writes its chroma format and bit depth.
struct H264Sps
{
    int width = 480;
    int height = 272;
    int profile = 66;
    int chromaFormat = 1;
    int bitDepth = 8;
    bool frameMbsOnly = true;
    QByteArray nal() const
    {
        BitWriter w;
        w.bits(profile, 8);
        w.bits(0, 8); // constraint flags
        w.bits(40, 8); // level
        w.ue(0); // id
        if (profile >= 100) {
            w.ue(chromaFormat);
            if (chromaFormat == 3)
                w.bit(0);
            w.ue(bitDepth - 8);
            w.ue(bitDepth - 8);
            w.bit(0); // transform bypass
            w.bit(1); // scaling matrices present: one list written, the rest not
            w.bit(1);
            for (int i = 0; i < 16; ++i)
                w.se(i == 0 ? 8 : 0);
            for (int i = 1; i < (chromaFormat == 3 ? 12 : 8); ++i)
                w.bit(0);
        }
        w.ue(0); // log2 max frame num - 4
        w.ue(1); // picture order count type 1
        w.bit(0);
        w.se(-1);
        w.se(2);
        w.ue(2);
        w.se(1);
        w.se(-3);
        w.ue(1); // reference frames
        w.bit(0);
        w.ue(quint32(width / 16 - 1));
        w.ue(quint32(height / 16 / (frameMbsOnly ? 1 : 2) - 1));
        w.bit(frameMbsOnly);
        if (!frameMbsOnly)
            w.bit(0);
        w.bit(1); // direct 8x8
        w.bit(0); // cropping
        w.bit(0); // VUI
        return QByteArray(1, char(0x67)) + escaped(w.finish());
    }
};

// An H.265 sequence parameter set NAL (both header bytes included).
struct HevcSps
{
    int width = 480;
    int height = 272;
    int subLayers = 1;
    int chromaFormat = 1;
    int bitDepth = 8;
    QByteArray nal() const
    {
        BitWriter w;
        w.bits(0, 4); // video parameter set
        w.bits(quint64(subLayers - 1), 3);
        w.bit(1);
        // Profile, tier and level: the general part, then each lower layer's flags and levels.
        w.bits(0, 2);
        w.bit(0);
        w.bits(1, 5);
        w.bits(0x60000000, 32);
        w.bits(0x9, 4);
        w.bits(0, 43);
        w.bit(0);
        w.bits(93, 8);
        for (int i = 0; i < subLayers - 1; ++i) {
            w.bit(i % 2); // profile present
            w.bit(1); // level present
        }
        if (subLayers > 1)
            for (int i = subLayers - 1; i < 8; ++i)
                w.bits(0, 2);
        for (int i = 0; i < subLayers - 1; ++i) {
            if (i % 2)
                w.bits(0, 88);
            w.bits(90, 8);
        }
        w.ue(0); // id
        w.ue(quint32(chromaFormat));
        if (chromaFormat == 3)
            w.bit(0);
        w.ue(quint32(width));
        w.ue(quint32(height));
        w.bit(1); // conformance window
        w.ue(0);
        w.ue(2);
        w.ue(0);
        w.ue(4);
        w.ue(quint32(bitDepth - 8));
        w.ue(quint32(bitDepth - 8));
        w.ue(4);
        return QByteArray("\x42\x01", 2) + escaped(w.finish());
    }
};

// A sample of NAL units, each after its length in `lengthSize` bytes.
inline QByteArray sample(const QList<QByteArray> &nals, int lengthSize = 4)
{
    QByteArray out;
    for (const QByteArray &nal : nals)
        out += be32(quint32(nal.size())).right(lengthSize) + nal;
    return out;
}

// A sound track of one sample of `sampleBytes` bytes at `offset` (AAC unless told otherwise).
struct SoundTrack
{
    QByteArray codec = "mp4a";
    int version = 0;
    int objectType = 0x40; // the stream descriptor's decoder: AAC
    quint32 tick = 1024;   // each sample's duration
    qint64 offset = 0;
    quint32 sampleBytes = 10;
    QByteArray entryExtra;

    QByteArray esds() const
    {
        // Elementary stream descriptor (3) holding a decoder configuration (4).
        const QByteArray config = QByteArray(1, char(objectType)) + QByteArray(1, char(0x15)) + QByteArray(11, '\0');
        const QByteArray decoder = QByteArray(1, char(4)) + QByteArray(1, char(config.size())) + config;
        const QByteArray stream = be16(1) + QByteArray(1, '\0') + decoder;
        return fullBox("esds", 0, QByteArray(1, char(3)) + QByteArray(1, char(stream.size())) + stream);
    }
    QByteArray bytes() const
    {
        QByteArray e(6, '\0');
        e += be16(1);
        e += be16(quint16(version)) + be16(0) + be32(0) + be16(1) + be16(16) + be16(0) + be16(0) + be32(44100u << 16);
        if (version == 1)
            e += QByteArray(16, '\0');
        if (version == 2)
            e += QByteArray(36, '\0');
        const QByteArray entry = box(codec.constData(), e + (codec == "mp4a" ? esds() : QByteArray()) + entryExtra);
        const QByteArray stbl = box("stbl", fullBox("stsd", 0, be32(1) + entry)
                                                + fullBox("stts", 0, be32(1) + be32(1) + be32(tick))
                                                + fullBox("stsc", 0, be32(1) + be32(1) + be32(1) + be32(1))
                                                + fullBox("stsz", 0, be32(0) + be32(1) + be32(sampleBytes))
                                                + fullBox("stco", 0, be32(1) + be32(quint32(offset))));
        const QByteArray dinf = box("dinf", fullBox("dref", 0, be32(1) + fullBox("url ", 1, {})));
        const QByteArray minf = box("minf", fullBox("smhd", 0, be32(0)) + dinf + stbl);
        const QByteArray hdlr = fullBox("hdlr", 0, be32(0) + QByteArray("soun") + QByteArray(12, '\0') + QByteArray("sound\0", 6));
        const QByteArray mdhd = fullBox("mdhd", 0, be32(0) + be32(0) + be32(44100) + be32(tick) + be16(0x55c4) + be16(0));
        const QByteArray tkhd = fullBox("tkhd", 3, be32(0) + be32(0) + be32(2) + be32(0) + be32(40) + QByteArray(16, '\0')
                                                       + identityMatrix() + be32(0) + be32(0));
        return box("trak", tkhd + box("mdia", mdhd + hdlr + minf));
    }
};

// A movie of one picture track: its sample entry built from the parameter sets, each sample in a
// chunk of its own after the index (the index at the front, as a news video has it).
struct Movie
{
    QByteArray codec = "avc1"; // or "avc3", "hvc1", "hev1", or any other entry's type
    int width = 480;
    int height = 272;
    int depth = 0x18;
    QList<QByteArray> parameterSets = {H264Sps{}.nal(), QByteArray("\x68\xce\x38\x80", 4)};
    int lengthSize = 4;
    QList<QByteArray> samples = {sample({QByteArray("\x65\x88\x84\x00\x33", 5)})};
    QByteArray entryExtra;   // further boxes inside the sample entry
    QByteArray trackExtra;   // further boxes inside the track
    QByteArray movieExtra;   // further boxes inside the movie box
    QByteArray afterMovie;   // boxes between the movie box and the media data
    QByteArray handler = "vide";
    bool selfContained = true;

    QByteArray configuration() const
    {
        if (codec == "hvc1" || codec == "hev1") {
            QByteArray c(22, '\0');
            c[0] = 1;
            c[21] = char(0xfc | (lengthSize - 1));
            c.append(char(parameterSets.size()));
            for (const QByteArray &nal : parameterSets)
                c += QByteArray(1, char((quint8(nal[0]) >> 1) & 0x3f)) + be16(1) + be16(quint16(nal.size())) + nal;
            return box("hvcC", c);
        }
        QByteArray c;
        c += char(1);
        c += char(66);
        c += char(0);
        c += char(40);
        c += char(0xfc | (lengthSize - 1));
        QList<QByteArray> sps, pps;
        for (const QByteArray &nal : parameterSets)
            ((quint8(nal[0]) & 0x1f) == 8 ? pps : sps).append(nal);
        c += char(0xe0 | sps.size());
        for (const QByteArray &nal : sps)
            c += be16(quint16(nal.size())) + nal;
        c += char(pps.size());
        for (const QByteArray &nal : pps)
            c += be16(quint16(nal.size())) + nal;
        return box("avcC", c);
    }
    QByteArray sampleEntry() const
    {
        QByteArray e(6, '\0');
        e += be16(1); // data reference
        e += QByteArray(16, '\0');
        e += be16(quint16(width)) + be16(quint16(height));
        e += be32(0x00480000) + be32(0x00480000) + be32(0) + be16(1);
        e += QByteArray(32, '\0');
        e += be16(quint16(depth)) + be16(0xffff);
        const bool known = codec == "avc1" || codec == "avc3" || codec == "hvc1" || codec == "hev1";
        return box(codec.constData(), e + (known ? configuration() : QByteArray()) + entryExtra);
    }
    QByteArray bytes() const
    {
        const QByteArray ftyp = box("ftyp", QByteArray("isom") + be32(512) + "isomiso2avc1mp41");
        // The index's size does not depend on the offsets written in it.
        const auto movie = [&](quint32 firstSample) {
            QByteArray stsz = be32(0) + be32(quint32(samples.size()));
            QByteArray stco = be32(quint32(samples.size()));
            quint32 at = firstSample;
            for (const QByteArray &s : samples) {
                stsz += be32(quint32(s.size()));
                stco += be32(at);
                at += quint32(s.size());
            }
            const QByteArray stbl = box("stbl", fullBox("stsd", 0, be32(1) + sampleEntry())
                                                    + fullBox("stts", 0, be32(1) + be32(quint32(samples.size())) + be32(1000))
                                                    + fullBox("stsc", 0, be32(1) + be32(1) + be32(1) + be32(1))
                                                    + fullBox("stsz", 0, stsz) + fullBox("stco", 0, stco));
            const QByteArray dinf = box("dinf", fullBox("dref", 0, be32(1) + fullBox("url ", selfContained ? 1 : 0, {})));
            const QByteArray minf = box("minf", fullBox("vmhd", 1, QByteArray(8, '\0')) + dinf + stbl);
            const QByteArray hdlr = fullBox("hdlr", 0, be32(0) + handler + QByteArray(12, '\0') + QByteArray("pictures\0", 9));
            const QByteArray mdhd = fullBox("mdhd", 0, be32(0) + be32(0) + be32(25000) + be32(quint32(samples.size()) * 1000)
                                                            + be16(0x55c4) + be16(0));
            const QByteArray tkhd = fullBox("tkhd", 3, be32(0) + be32(0) + be32(1) + be32(0) + be32(quint32(samples.size()) * 40)
                                                           + QByteArray(16, '\0') + identityMatrix()
                                                           + be32(quint32(width) << 16) + be32(quint32(height) << 16));
            const QByteArray trak = box("trak", tkhd + box("mdia", mdhd + hdlr + minf) + trackExtra);
            const QByteArray mvhd = fullBox("mvhd", 0, be32(0) + be32(0) + be32(1000) + be32(quint32(samples.size()) * 40)
                                                           + be32(0x00010000) + be16(0x0100) + QByteArray(10, '\0') + identityMatrix()
                                                           + QByteArray(24, '\0') + be32(2));
            return box("moov", mvhd + trak + movieExtra);
        };
        const qsizetype head = ftyp.size() + movie(0).size() + afterMovie.size() + 8;
        QByteArray media;
        for (const QByteArray &s : samples)
            media += s;
        return ftyp + movie(quint32(head)) + afterMovie + box("mdat", media);
    }
};

}

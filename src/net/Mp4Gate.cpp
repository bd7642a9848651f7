/*
 * Vets an MP4 or QuickTime file while it downloads and tells how many leading bytes may go to the
 * player. Each advance() call hands over the bytes received so far. walk() steps over the
 * top-level boxes and, once the whole movie box has arrived, IndexReader checks its tracks,
 * records where each picture sample lies and lists the type fields of boxes to show as "skip".
 * vetSamples() then reads the picture samples in file order and checks their parameter sets. A
 * refused gate stays refused and releases nothing; otherwise released() stops at the first byte
 * not yet walked or vetted.
 */
#include "net/Mp4Gate.h"

#include "net/ParameterSets.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

// Packs four characters big-endian into the same value be32 reads from a box's type field, so a
// parsed type compares directly with tag("moov").
constexpr quint32 tag(const char (&name)[5])
{
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 | quint32(quint8(name[2])) << 8
           | quint32(quint8(name[3]));
}

// A sample description's configuration box is a few hundred bytes; a larger one is no video's.
constexpr qint64 kMostConfiguration = 1 << 20;
// The first box names the file's brands: a few dozen bytes.
constexpr qint64 kMostFileType = 4096;
// Sample descriptions of one track.
constexpr quint32 kMostEntries = 64;

// Big-endian reads at a byte offset, with no bounds check of their own.
quint16 be16(const QByteArray &b, qint64 at) { return qFromBigEndian<quint16>(b.constData() + at); }
quint32 be32(const QByteArray &b, qint64 at) { return qFromBigEndian<quint32>(b.constData() + at); }
quint64 be64(const QByteArray &b, qint64 at) { return qFromBigEndian<quint64>(b.constData() + at); }

// One box in the buffer read: `size` covers header and payload, and `header` is 8, or 16 when a
// 64-bit size follows the type.
struct Box
{
    quint32 type = 0;
    qint64 at = 0;     // start, in the buffer read
    qint64 header = 8;
    qint64 size = 0;
    qint64 payload() const { return at + header; }
    qint64 end() const { return at + size; }
};

// Empty when the NAL unit is no sequence parameter set, or one announcing a picture that plays
// (then `largest` grows to it); else why it does not play.
QString vetNal(QByteArrayView nal, bool hevc, QSize *largest = nullptr)
{
    // Only a sequence parameter set is checked; any other NAL unit, picture parameter sets
    // included, gives empty at once.
    const bool sequence = hevc ? ParameterSets::hevcType(nal) == ParameterSets::HevcSequenceParameters
                               : ParameterSets::h264Type(nal) == ParameterSets::H264SequenceParameters;
    if (!sequence)
        return {};
    const auto picture = hevc ? ParameterSets::hevc(nal) : ParameterSets::h264(nal);
    if (!picture)
        return QStringLiteral("a parameter set that does not read");
    // Sides are compared whatever the orientation: 1080 × 1920 is checked as long side 1920
    // against LongSide and short side 1080 against ShortSide.
    const int longer = std::max(picture->width, picture->height);
    const int shorter = std::min(picture->width, picture->height);
    if (longer > Mp4Gate::LongSide || shorter > Mp4Gate::ShortSide)
        return QStringLiteral("a picture of %1 × %2").arg(picture->width).arg(picture->height);
    if (picture->bytes() > Mp4Gate::PictureBytes)
        return QStringLiteral("a picture of %1 bytes").arg(picture->bytes());
    // `largest` keeps the picture with the most pixels; the products are taken in 64 bits so large
    // sides cannot overflow them.
    if (largest && qint64(picture->width) * picture->height > qint64(largest->width()) * largest->height())
        *largest = QSize(picture->width, picture->height);
    return {};
}

}

// The index (the movie box): the picture samples to read before the player may, and where.
struct Mp4Gate::Index
{
    // What one sample description of a picture track tells of its samples.
    struct Entry
    {
        bool hevc = false;
        // Set from the configuration's low two bits plus one, so always 1 to 4.
        int lengthSize = 4; // bytes before each NAL unit
    };
    struct Sample
    {
        qint64 offset = 0;
        qint64 size = 0;
        // Index into the list shared by all tracks, not into this track's descriptions alone.
        quint32 entry = 0; // into `entries`
    };
    std::vector<Entry> entries;
    // Filled track by track, then sorted by offset once the movie box is read.
    std::vector<Sample> samples; // picture samples, by their place in the file
    qint64 end = 0;              // where the last picture sample ends
};

namespace {

// Reads the movie box: the tracks and their tables, the parameter sets of their descriptions.
// Boxes the player does not need are listed to be shown to it as free space.
class IndexReader
{
public:
    // `box` is the whole movie box, its header `header` bytes, found at `base` in the file.
    IndexReader(const QByteArray &box, qint64 header, qint64 base, Mp4Gate::Index &index, std::vector<qint64> &skips)
        : m_b(box), m_header(header), m_base(base), m_index(index), m_skips(skips)
    {
    }

    // Empty when the index is one the gate can vouch for; else why not.
    QString read()
    {
        // The movie box starts at 0 in its own buffer and fills it.
        Box movie;
        movie.header = m_header;
        movie.size = m_b.size();
        // An index that reads but holds no picture samples, such as sound only, still fails.
        if (readMovie(movie) && m_index.samples.empty())
            fail(QStringLiteral("no pictures"));
        return m_why;
    }
    QSize largestPicture() const { return m_largest; }

private:
    // Only the first reason is kept, and the result is always false, so `check || fail(...)`
    // yields the check's own result.
    bool fail(const QString &why)
    {
        if (m_why.isEmpty())
            m_why = why;
        return false;
    }
    // Records the file offset of the box's type field, 4 bytes past its start and shifted by
    // `base`; Mp4Gate::patch later overwrites those 4 bytes with "skip".
    void skip(const Box &box) { m_skips.push_back(m_base + box.at + 4); }

    // Each child box within [begin, end), as the player walks them: a size of 0 runs to the end,
    // 1 takes the size that follows; fewer than 8 bytes left over are not a box.
    template<typename Each>
    bool children(qint64 begin, qint64 end, Each each)
    {
        // Fewer than 8 bytes left before `end` stop the walk without error.
        for (qint64 at = begin; end - at >= 8;) {
            Box box;
            box.at = at;
            qint64 size = be32(m_b, at);
            box.type = be32(m_b, at + 4);
            if (size == 1) {
                if (end - at < 16)
                    return fail(QStringLiteral("a box cut short"));
                // The 64-bit size is compared as unsigned before the cast, so a value beyond the
                // qint64 range cannot turn negative.
                const quint64 large = be64(m_b, at + 8);
                if (large > quint64(end - at))
                    return fail(QStringLiteral("a box larger than its parent"));
                size = qint64(large);
                box.header = 16;
            } else if (size == 0) {
                // A box at 100 with a size of 0 in a parent ending at 300 is 200 bytes long.
                size = end - at;
            }
            // Checks that the header fits in the box and the box in its parent; a 32-bit size of
            // 4, for example, fails here.
            if (size < box.header || size > end - at)
                return fail(QStringLiteral("a box of a wrong size"));
            box.size = size;
            // A false from the callback stops the walk and is passed up, with its reason already
            // recorded.
            if (!each(box))
                return false;
            at += size;
        }
        return true;
    }
    // Keeps `box` in `slot`, where a box of its type may stand only once.
    bool keepOnce(std::optional<Box> &slot, const Box &box)
    {
        if (slot)
            return fail(QStringLiteral("a box given twice"));
        slot = box;
        return true;
    }
    // Full boxes: version and flags, then the content.
    static quint32 versionAndFlags(const QByteArray &b, const Box &box) { return be32(b, box.payload()); }
    // Counts payload bytes after the header, the version and flags of a full box included: an stsd
    // needs 8, 4 of version/flags and a 4-byte count.
    bool atLeast(const Box &box, qint64 payloadBytes)
    {
        return box.size - box.header >= payloadBytes || fail(QStringLiteral("a table cut short"));
    }

    // Tracks are read in order, and the first one that fails ends the walk. Every child other than
    // mvhd, trak, cmov and mvex is hidden from the player, and exactly one mvhd is required.
    bool readMovie(const Box &movie)
    {
        int headers = 0;
        const bool read = children(movie.payload(), movie.end(), [&](const Box &box) {
            switch (box.type) {
            case tag("mvhd"): ++headers; return true;
            case tag("trak"): return readTrack(box);
            case tag("cmov"): return fail(QStringLiteral("a compressed index"));
            case tag("mvex"): return fail(QStringLiteral("a fragmented file"));
            default: skip(box); return true;
            }
        });
        if (!read)
            return false;
        return headers == 1 || fail(QStringLiteral("no movie header"));
    }

    // The one box of `type` among the children, or none; more than one fails.
    std::optional<Box> only(const Box &parent, quint32 type)
    {
        // A second box of `type` fails through keepOnce, which records a reason, and nothing is
        // returned; readTrack tells this apart from plain absence by looking at m_why.
        std::optional<Box> found;
        const bool read = children(parent.payload(), parent.end(),
                                   [&](const Box &box) { return box.type != type || keepOnce(found, box); });
        return read ? found : std::nullopt;
    }

    // A track of pictures or sound is read; any other track the player does not see.
    bool readTrack(const Box &track)
    {
        const auto media = only(track, tag("mdia"));
        const auto handler = media ? only(*media, tag("hdlr")) : std::nullopt;
        // Stops here if either lookup found a duplicate box.
        if (!m_why.isEmpty())
            return false;
        // A missing mdia or hdlr only hides the track. A hdlr with fewer than 12 payload bytes
        // fails the read instead, because atLeast records a reason before the skip.
        if (!handler || !atLeast(*handler, 12)) {
            skip(track);
            return m_why.isEmpty();
        }
        // The handler type follows version/flags and a 4-byte field, 8 bytes into the payload.
        const quint32 kind = be32(m_b, handler->payload() + 8);
        if (kind != tag("vide") && kind != tag("soun")) {
            skip(track);
            return true;
        }
        const bool pictures = kind == tag("vide");
        int headers = 0;
        std::optional<Box> editList;
        // Inside the track only tkhd, mdia and the single elst of edts stay visible; every other
        // child, and every other box inside edts, is hidden.
        if (!children(track.payload(), track.end(), [&](const Box &box) {
                if (box.type == tag("tkhd"))
                    ++headers;
                else if (box.type == tag("edts"))
                    return children(box.payload(), box.end(), [&](const Box &edit) {
                        if (edit.type == tag("elst"))
                            return keepOnce(editList, edit);
                        skip(edit);
                        return true;
                    });
                else if (box.type != tag("mdia"))
                    skip(box);
                return true;
            }))
            return false;
        // The player builds its index of the track's samples anew for each edit.
        m_edits = 1;
        if (editList) {
            if (!atLeast(*editList, 8))
                return false;
            // The entry count sits after version/flags. A list with 0 entries still counts as 1,
            // and the value multiplies this track's samples toward the Samples cap.
            m_edits = std::max<qint64>(1, be32(m_b, editList->payload() + 4));
        }
        if (headers != 1)
            return fail(QStringLiteral("a track without its header"));

        std::optional<Box> info;
        int mediaHeaders = 0;
        // mdia must hold one mdhd and one minf; its hdlr stays visible and anything else in it is
        // hidden.
        if (!children(media->payload(), media->end(), [&](const Box &box) {
                if (box.type == tag("mdhd")) {
                    ++mediaHeaders;
                } else if (box.type == tag("minf")) {
                    return keepOnce(info, box);
                } else if (box.type != tag("hdlr")) {
                    skip(box);
                }
                return true;
            }))
            return false;
        if (mediaHeaders != 1 || !info)
            return fail(QStringLiteral("a track without its media"));

        std::optional<Box> tables;
        // Only vmhd, smhd, dinf and stbl stay visible, and a second stbl fails.
        if (!children(info->payload(), info->end(), [&](const Box &box) {
                switch (box.type) {
                case tag("vmhd"):
                case tag("smhd"):
                    return true;
                case tag("dinf"):
                    return readDataInformation(box);
                case tag("stbl"):
                    return keepOnce(tables, box);
                default: // the data handler among them, which would name the track's kind anew
                    skip(box);
                    return true;
                }
            }))
            return false;
        if (!tables)
            return fail(QStringLiteral("a track without its tables"));
        return readTables(*tables, pictures);
    }

    // Every data reference must say that the media is in this file.
    bool readDataInformation(const Box &dinf)
    {
        // Boxes other than dref are hidden. Within a dref, every entry needs at least 4 payload
        // bytes with flag bit 1 set, and the entries walked must equal the count in its header, so
        // an extra or a missing entry fails.
        return children(dinf.payload(), dinf.end(), [&](const Box &box) {
            if (box.type != tag("dref")) {
                skip(box);
                return true;
            }
            if (!atLeast(box, 8))
                return false;
            const quint32 count = be32(m_b, box.payload() + 4);
            quint32 seen = 0;
            if (!children(box.payload() + 8, box.end(), [&](const Box &entry) {
                    ++seen;
                    if (entry.size - entry.header < 4 || !(versionAndFlags(m_b, entry) & 1))
                        return fail(QStringLiteral("media kept in another file"));
                    return true;
                }))
                return false;
            return seen == count || fail(QStringLiteral("data references miscounted"));
        });
    }

    struct Tables
    {
        std::optional<Box> stsd, stts, stsc, stsz, stz2, stco, co64;
    };

    bool readTables(const Box &stbl, bool pictures)
    {
        Tables t;
        const auto once = [this](std::optional<Box> &slot, const Box &box) { return keepOnce(slot, box); };
        // Each table may appear once. ctts and stss stay visible unchecked, and anything else in
        // stbl is hidden.
        if (!children(stbl.payload(), stbl.end(), [&](const Box &box) {
                switch (box.type) {
                case tag("stsd"): return once(t.stsd, box);
                case tag("stts"): return once(t.stts, box);
                case tag("stsc"): return once(t.stsc, box);
                case tag("stsz"): return once(t.stsz, box);
                case tag("stz2"): return once(t.stz2, box);
                case tag("stco"): return once(t.stco, box);
                case tag("co64"): return once(t.co64, box);
                case tag("ctts"):
                case tag("stss"):
                    return true;
                default:
                    skip(box);
                    return true;
                }
            }))
            return false;
        // stsd, stts and stsc are required, together with exactly one of stsz/stz2 and exactly one
        // of stco/co64.
        if (!t.stsd || !t.stts || !t.stsc || !(t.stsz || t.stz2) || !(t.stco || t.co64) || (t.stsz && t.stz2)
            || (t.stco && t.co64))
            return fail(QStringLiteral("a track without its tables"));

        // This track's descriptions are appended after those of earlier tracks; this base turns
        // the table's 1-based indices into places in the shared list.
        const size_t firstEntry = m_index.entries.size();
        quint32 entries = 0;
        if (!readDescriptions(*t.stsd, pictures, entries))
            return false;

        // Sizes of the samples.
        const Box &sizes = t.stsz ? *t.stsz : *t.stz2;
        if (!atLeast(sizes, 12))
            return false;
        // Both size tables keep the sample count at payload+8. stsz keeps a fixed size at
        // payload+4, where 0 means one size per sample; stz2 keeps its field width in the byte
        // just before the count.
        const quint32 count = be32(m_b, sizes.payload() + 8);
        qint64 fixedSize = 0;
        int fieldBits = 32;
        if (t.stsz) {
            fixedSize = be32(m_b, sizes.payload() + 4);
        } else {
            fieldBits = quint8(m_b[sizes.payload() + 7]);
            if (fieldBits != 4 && fieldBits != 8 && fieldBits != 16)
                return fail(QStringLiteral("a size table of a wrong kind"));
        }
        // The cap counts samples times edits over every track read so far, so 1000 samples under 3
        // edits add 3000.
        m_samples += qint64(count) * m_edits;
        if (m_samples > Mp4Gate::Samples)
            return fail(QStringLiteral("too many samples"));
        // A per-sample table must hold `count` fields rounded up to whole bytes: 3 samples of 4
        // bits need 12 + 2 bytes.
        if (fixedSize == 0 && !atLeast(sizes, 12 + (qint64(count) * fieldBits + 7) / 8))
            return false;
        // In a 4-bit table sample 0 is the high nibble of the first byte, sample 1 its low nibble
        // and sample 2 the high nibble of the next byte. The 32-bit case is reached only by a
        // per-sample stsz.
        const auto sizeOf = [&](quint32 i) -> qint64 {
            if (fixedSize)
                return fixedSize;
            const qint64 at = sizes.payload() + 12;
            switch (fieldBits) {
            case 4: return (quint8(m_b[at + i / 2]) >> (i % 2 ? 0 : 4)) & 0xf;
            case 8: return quint8(m_b[at + i]);
            case 16: return be16(m_b, at + 2 * qint64(i));
            default: return be32(m_b, at + 4 * qint64(i));
            }
        };
        // With a fixed size one check covers every sample, and none is made when the count is 0.
        for (quint32 i = 0; i < (fixedSize ? qMin<quint32>(count, 1) : count); ++i)
            if (sizeOf(i) > Mp4Gate::SampleBytes)
                return fail(QStringLiteral("a sample too large"));

        // Where the chunks start.
        const Box &offsets = t.stco ? *t.stco : *t.co64;
        const int offsetBytes = t.stco ? 4 : 8;
        if (!atLeast(offsets, 8))
            return false;
        const quint32 chunks = be32(m_b, offsets.payload() + 4);
        // The chunk count sits after version/flags, followed by one offset of 4 or 8 bytes per
        // chunk.
        if (!atLeast(offsets, 8 + qint64(chunks) * offsetBytes))
            return false;

        // Which samples each chunk holds: the first chunks strictly in order, each with a sample
        // and a description, as the player takes the table only then without changing it.
        if (!atLeast(*t.stsc, 8))
            return false;
        // Each run is 12 bytes: first chunk (1-based), samples per chunk and description index.
        const quint32 runs = be32(m_b, t.stsc->payload() + 4);
        if (!atLeast(*t.stsc, 8 + qint64(runs) * 12))
            return false;
        const auto run = [&](quint32 i, int field) { return be32(m_b, t.stsc->payload() + 8 + qint64(i) * 12 + field * 4); };
        for (quint32 i = 0; i < runs; ++i) {
            // Each run's first chunk must be at least its own 1-based position and above the
            // previous run's first chunk. Its sample count must be at least 1, and its description
            // index must lie between 1 and this track's description count.
            if (run(i, 0) < i + 1 || (i > 0 && run(i, 0) <= run(i - 1, 0)) || run(i, 1) < 1 || run(i, 2) < 1
                || run(i, 2) > entries)
                return fail(QStringLiteral("a chunk table out of order"));
        }
        // Chunks holding samples with no run to place them fail.
        if (chunks > 0 && runs == 0 && count > 0)
            return fail(QStringLiteral("a chunk table out of order"));

        // Sound samples are neither placed nor vetted; only their timing is checked.
        if (!pictures)
            return readSoundTiming(*t.stts);

        // The picture samples' places, walked as the player builds its own index of them.
        quint32 sample = 0;
        quint32 current = 0;
        // Chunks are walked until all `count` samples are placed. Extra chunks are ignored, and
        // samples beyond the last chunk stay unplaced.
        for (quint32 chunk = 0; chunk < chunks && sample < count; ++chunk) {
            const qint64 at = offsetBytes == 4 ? qint64(be32(m_b, offsets.payload() + 8 + qint64(chunk) * 4))
                                               : qint64(be64(m_b, offsets.payload() + 8 + qint64(chunk) * 8));
            // A 64-bit offset with its top bit set reads as negative here and fails.
            if (at < 0)
                return fail(QStringLiteral("a chunk past any file"));
            // A run takes over only at the chunk its first-chunk number names: with runs starting
            // at chunks 1 and 3, 0-based chunks 0 and 1 use the first run and chunk 2 the second.
            while (current + 1 < runs && chunk + 1 == run(current + 1, 0))
                ++current;
            qint64 offset = at;
            for (quint32 j = 0; j < run(current, 1) && sample < count; ++j, ++sample) {
                const qint64 size = sizeOf(sample);
                // The next sample's end must stay within the qint64 range.
                if (offset > std::numeric_limits<qint64>::max() - size)
                    return fail(QStringLiteral("a chunk past any file"));
                // The table's description index is 1-based, hence the -1.
                m_index.samples.push_back({offset, size, quint32(firstEntry + run(current, 2) - 1)});
                offset += size;
                m_index.end = std::max(m_index.end, offset);
            }
        }
        return true;
    }

    // Sound whose timing says one sample a tick is read by the player in whole chunks, of any
    // size: none of the kinds that play is timed so.
    bool readSoundTiming(const Box &stts)
    {
        if (!atLeast(stts, 8))
            return false;
        // The entry count sits after version/flags, and each entry is 8 bytes: a sample count,
        // then a delta.
        const quint32 entries = be32(m_b, stts.payload() + 4);
        if (!atLeast(stts, 8 + qint64(entries) * 8))
            return false;
        // The first entry's delta sits at payload+12, after the entry count and that entry's
        // sample count.
        if (entries == 1 && be32(m_b, stts.payload() + 12) == 1)
            return fail(QStringLiteral("sound read in chunks"));
        return true;
    }

    bool readDescriptions(const Box &stsd, bool pictures, quint32 &entries)
    {
        if (!atLeast(stsd, 8))
            return false;
        // The top byte of version/flags is the version, and only 0 is taken.
        if (versionAndFlags(m_b, stsd) >> 24 != 0)
            return fail(QStringLiteral("sample descriptions of another version"));
        entries = be32(m_b, stsd.payload() + 4);
        if (entries < 1 || entries > kMostEntries)
            return fail(QStringLiteral("sample descriptions miscounted"));
        // The player reads exactly this many, each by its 32-bit size alone.
        qint64 at = stsd.payload() + 8;
        quint32 first = 0;
        for (quint32 i = 0; i < entries; ++i) {
            // Each description needs 16 bytes for its header before its own size is trusted.
            if (stsd.end() - at < 16)
                return fail(QStringLiteral("sample descriptions cut short"));
            Box entry;
            entry.at = at;
            entry.size = be32(m_b, at);
            entry.type = be32(m_b, at + 4);
            if (entry.size < 16 || entry.size > stsd.end() - at)
                return fail(QStringLiteral("a sample description of a wrong size"));
            // Descriptions of another kind than the first the player would skip, and give their
            // samples to the first's decoder.
            if (i == 0)
                first = entry.type;
            else if (entry.type != first)
                return fail(QStringLiteral("samples of two kinds in one track"));
            // Each description goes to the picture or sound reader by the track's handler kind.
            if (!(pictures ? readPictureEntry(entry) : readSoundEntry(entry)))
                return false;
            at = entry.end();
        }
        return true;
    }

    bool readPictureEntry(const Box &entry)
    {
        const bool avc = entry.type == tag("avc1") || entry.type == tag("avc3");
        const bool hevc = entry.type == tag("hvc1") || entry.type == tag("hev1");
        if (!avc && !hevc)
            return fail(QStringLiteral("pictures of a kind that does not play"));
        // The fixed part: size and depth; a depth of up to 8 bits would make the player read a
        // colour table from where the boxes start.
        constexpr qint64 boxesAt = 86;
        // Descriptions shorter than the 86-byte fixed part fail before any field in it is read.
        if (entry.size < boxesAt)
            return fail(QStringLiteral("a sample description cut short"));
        if (be16(m_b, entry.at + 82) != 0x18)
            return fail(QStringLiteral("pictures of another depth"));
        // Width and height sit at 32 and 34 in the entry and face the same side limits as the
        // parameter sets read below.
        const int width = be16(m_b, entry.at + 32);
        const int height = be16(m_b, entry.at + 34);
        if (std::max(width, height) > Mp4Gate::LongSide || std::min(width, height) > Mp4Gate::ShortSide)
            return fail(QStringLiteral("a picture of %1 × %2").arg(width).arg(height));

        const quint32 wanted = avc ? tag("avcC") : tag("hvcC");
        std::optional<Box> configuration;
        // Children start after the fixed part. The matching configuration box, pasp, btrt and colr
        // stay visible, and a second configuration box fails.
        if (!children(entry.at + boxesAt, entry.end(), [&](const Box &box) {
                if (box.type == wanted) {
                    return keepOnce(configuration, box);
                } else if (box.type != tag("pasp") && box.type != tag("btrt") && box.type != tag("colr")) {
                    skip(box);
                }
                return true;
            }))
            return false;
        // A missing configuration and one larger than kMostConfiguration fail with the same
        // reason.
        if (!configuration || configuration->size > kMostConfiguration)
            return fail(QStringLiteral("pictures without their configuration"));
        Mp4Gate::Index::Entry picture;
        picture.hevc = hevc;
        if (!(hevc ? readHevcConfiguration(*configuration, picture) : readAvcConfiguration(*configuration, picture)))
            return false;
        // Entries are pushed in description order, so the track's base plus its 1-based index
        // minus one finds them.
        m_index.entries.push_back(picture);
        return true;
    }

    // NAL units each after a 16-bit length, `count` of them from `at`; each parameter set is read.
    bool readParameterSets(qint64 &at, qint64 end, int count, bool hevc)
    {
        // `at` moves past every unit read, so the caller continues from where the sets end. Each
        // unit goes to vetNal, which also grows m_largest.
        for (int i = 0; i < count; ++i) {
            if (end - at < 2)
                return fail(QStringLiteral("a configuration cut short"));
            const qint64 size = be16(m_b, at);
            at += 2;
            if (size > end - at)
                return fail(QStringLiteral("a configuration cut short"));
            const QString why = vetNal(QByteArrayView(m_b.constData() + at, size), hevc, &m_largest);
            if (!why.isEmpty())
                return fail(why);
            at += size;
        }
        return true;
    }

    bool readAvcConfiguration(const Box &box, Mp4Gate::Index::Entry &entry)
    {
        const qint64 at0 = box.payload();
        // The version byte must be 1, and 7 payload bytes cover the fixed fields up to the first
        // set length.
        if (!atLeast(box, 7) || quint8(m_b[at0]) != 1)
            return fail(QStringLiteral("a configuration of another version"));
        entry.lengthSize = (quint8(m_b[at0 + 4]) & 3) + 1;
        qint64 at = at0 + 6;
        // The low 5 bits of byte 5 count the sequence parameter sets, so at most 31. The picture
        // parameter set count that follows takes one full byte.
        if (!readParameterSets(at, box.end(), quint8(m_b[at0 + 5]) & 0x1f, false))
            return false;
        if (box.end() - at < 1)
            return fail(QStringLiteral("a configuration cut short"));
        const int pictureSets = quint8(m_b[at]);
        ++at;
        // Any bytes after the picture parameter sets are not read.
        return readParameterSets(at, box.end(), pictureSets, false);
    }

    bool readHevcConfiguration(const Box &box, Mp4Gate::Index::Entry &entry)
    {
        const qint64 at0 = box.payload();
        // The fixed part is 23 bytes, and the version byte must be 1.
        if (!atLeast(box, 23) || quint8(m_b[at0]) != 1)
            return fail(QStringLiteral("a configuration of another version"));
        entry.lengthSize = (quint8(m_b[at0 + 21]) & 3) + 1;
        const int arrays = quint8(m_b[at0 + 22]);
        qint64 at = at0 + 23;
        // Each array is a 1-byte type field, a 16-bit count and that many length-prefixed units.
        // Every unit passes through vetNal, whatever the array's type.
        for (int i = 0; i < arrays; ++i) {
            if (box.end() - at < 3)
                return fail(QStringLiteral("a configuration cut short"));
            const int count = be16(m_b, at + 1);
            at += 3;
            if (!readParameterSets(at, box.end(), count, true))
                return false;
        }
        return true;
    }

    bool readSoundEntry(const Box &entry)
    {
        const bool aac = entry.type == tag("mp4a");
        // Only mp4a and .mp3 descriptions are taken.
        if (!aac && entry.type != tag(".mp3"))
            return fail(QStringLiteral("sound of a kind that does not play"));
        if (entry.size < 36)
            return fail(QStringLiteral("a sample description cut short"));
        // The version at offset 16 fixes where the child boxes begin: 36, 52 or 72 bytes in for
        // versions 0, 1 and 2; any other version fails.
        const int version = be16(m_b, entry.at + 16);
        const qint64 boxesAt = version == 0 ? 36 : version == 1 ? 52 : version == 2 ? 72 : -1;
        if (boxesAt < 0 || entry.size < boxesAt)
            return fail(QStringLiteral("sound described in another version"));
        // For mp4a, esds is read whether it stands directly in the entry or inside wave, and chan
        // and btrt stay visible; anything else is hidden. For .mp3 every child is hidden.
        return children(entry.at + boxesAt, entry.end(), [&](const Box &box) {
            if (aac && box.type == tag("esds"))
                return readElementaryStream(box);
            if (aac && box.type == tag("wave"))
                return children(box.payload(), box.end(), [&](const Box &inner) {
                    if (inner.type == tag("esds"))
                        return readElementaryStream(inner);
                    skip(inner);
                    return true;
                });
            if (!aac || (box.type != tag("chan") && box.type != tag("btrt")))
                skip(box);
            return true;
        });
    }

    // The stream descriptor may name the decoder anew: only AAC and MP3 pass.
    bool readElementaryStream(const Box &esds)
    {
        // Starts past the 4 bytes of version and flags.
        qint64 at = esds.payload() + 4;
        const qint64 end = esds.end();
        // A descriptor: its tag, then its length in up to four bytes of seven bits.
        const auto descriptor = [&](int &tagRead) {
            if (at >= end)
                return false;
            tagRead = quint8(m_b[at++]);
            for (int i = 0; i < 4; ++i) {
                if (at >= end)
                    return false;
                if (!(quint8(m_b[at++]) & 0x80))
                    break;
            }
            return true;
        };
        int tagRead = 0;
        // Anything cut short or shaped otherwise passes; only a readable decoder byte outside the
        // list fails.
        if (!descriptor(tagRead))
            return true; // nothing that names a decoder
        // Tag 3 is followed by a 2-byte id and a flags byte whose top three bits add, in order, 2
        // bytes, a string led by its length, and 2 more bytes.
        if (tagRead == 3) {
            if (end - at < 3)
                return true;
            const int flags = quint8(m_b[at + 2]);
            at += 3;
            if (flags & 0x80)
                at += 2;
            if (flags & 0x40) {
                if (at >= end)
                    return true;
                at += 1 + quint8(m_b[at]);
            }
            if (flags & 0x20)
                at += 2;
        } else {
            // After any other first tag, two bytes are stepped over before the next descriptor.
            at += 2;
        }
        // The next descriptor must carry tag 4 and have at least one byte after its header, else
        // the stream passes.
        if (!descriptor(tagRead) || tagRead != 4 || at >= end)
            return true;
        switch (quint8(m_b[at])) {
        case 0x40: case 0x66: case 0x67: case 0x68: case 0x69: case 0x6b:
            return true;
        default:
            return fail(QStringLiteral("sound of a kind that does not play"));
        }
    }

    // The movie box buffer; every Box offset in this reader is into it.
    const QByteArray &m_b;
    const qint64 m_header;
    // The file offset of the buffer's first byte, used only to turn skip positions into file
    // offsets.
    const qint64 m_base;
    Mp4Gate::Index &m_index;
    // Shared with the gate, which sorts it once the read ends.
    std::vector<qint64> &m_skips;
    QString m_why;
    // Compared with Mp4Gate::Samples after each track.
    qint64 m_samples = 0; // index entries the player makes, over all tracks
    qint64 m_edits = 1;   // of the track being read
    // The largest picture, by area, over every sequence parameter set of every description.
    QSize m_largest;
};

}

Mp4Gate::Mp4Gate() = default;

Mp4Gate::~Mp4Gate() = default;

void Mp4Gate::refuse(const QString &why)
{
    // Only the first refusal's reason is kept; later calls change nothing.
    if (m_verdict == Verdict::Refused)
        return;
    m_verdict = Verdict::Refused;
    m_refusal = why;
}

qint64 Mp4Gate::released() const
{
    // Only a playable gate releases bytes. With 5000 bytes received, the next unwalked box at 3000
    // and the first unvetted sample at 2000, the result is 2000; once every box is walked and
    // every sample vetted, all 5000 go.
    if (m_verdict != Verdict::Playable)
        return 0;
    qint64 limit = m_available;
    // Until the walk ends, bytes from the next box header onward are held back.
    if (!m_walked)
        limit = std::min(limit, m_next);
    if (m_vetted < m_index->samples.size())
        limit = std::min(limit, m_index->samples[m_vetted].offset);
    return limit;
}

void Mp4Gate::patch(const std::vector<qint64> &skips, qint64 pos, char *data, qint64 size)
{
    static const char free[] = "skip";
    // `skips` must be sorted. Starting at pos - 3 catches a type field that begins up to 3 bytes
    // before pos: with a field at 100 and pos 102, bytes 102 and 103 take the last two letters of
    // "skip".
    auto it = std::lower_bound(skips.begin(), skips.end(), pos - 3);
    for (; it != skips.end() && *it < pos + size; ++it)
        for (int i = 0; i < 4; ++i)
            if (*it + i >= pos && *it + i < pos + size)
                data[*it + i - pos] = free[i];
}

// `received` is how many leading bytes are on hand, `length` the file size or negative when
// unknown, and `complete` whether the download has ended. `read` copies bytes at an offset and
// returns false when it cannot. Call this again as bytes arrive; the walk and the vetting resume
// where they stopped.
void Mp4Gate::advance(qint64 received, qint64 length, bool complete, const Reader &read)
{
    if (m_verdict == Verdict::Refused)
        return;
    m_available = received;
    walk(received, length, complete, read);
    if (m_verdict == Verdict::Refused)
        return;
    // A finished file whose walk never reached a movie box is refused.
    if (complete && !m_sawIndex) {
        refuse(QStringLiteral("no index"));
        return;
    }
    if (!m_sawIndex)
        return;
    // The end is the stated length, else the received size once complete, else -1. While it is -1
    // the check that the last picture sample fits waits.
    const qint64 end = length >= 0 ? length : (complete ? received : -1);
    if (end >= 0 && m_index->end > end) {
        refuse(QStringLiteral("pictures past the end of the file"));
        return;
    }
    // Playable is set on each call once the index has passed; vetting may still refuse within this
    // same call.
    m_verdict = Verdict::Playable;
    vetSamples(received, read);
}

void Mp4Gate::walk(qint64 received, qint64 length, bool complete, const Reader &read)
{
    const qint64 end = length >= 0 ? length : (complete ? received : -1);
    while (!m_walked) {
        // With a known end, fewer than 8 bytes after the last box finish the walk.
        if (end >= 0 && end - m_next < 8) {
            m_walked = true; // fewer than 8 bytes left over are not a box
            return;
        }
        // Waits until a whole 8-byte header has arrived.
        if (received - m_next < 8)
            return;
        char head[16];
        if (!read(m_next, head, 8)) {
            refuse(QStringLiteral("unreadable"));
            return;
        }
        const quint32 type = qFromBigEndian<quint32>(head + 4);
        qint64 header = 8;
        quint64 size = qFromBigEndian<quint32>(head);
        if (size == 1) {
            // A 64-bit size needs 16 header bytes. A finished download without them is refused;
            // otherwise the walk waits.
            if (received - m_next < 16) {
                if (complete)
                    refuse(QStringLiteral("a box cut short"));
                return;
            }
            if (!read(m_next + 8, head + 8, 8)) {
                refuse(QStringLiteral("unreadable"));
                return;
            }
            size = qFromBigEndian<quint64>(head + 8);
            header = 16;
        }
        const bool toTheEnd = size == 0;
        // The box at offset 0 must be ftyp.
        if (m_next == 0 && type != tag("ftyp")) {
            refuse(QStringLiteral("not an MP4 or QuickTime file"));
            return;
        }
        // Rejects a size smaller than its own header, or one that would push m_next beyond the
        // qint64 range.
        if (!toTheEnd && (size < quint64(header) || size > quint64(std::numeric_limits<qint64>::max() - m_next))) {
            refuse(QStringLiteral("a box of a wrong size"));
            return;
        }
        if (!toTheEnd && end >= 0 && m_next + qint64(size) > end) {
            refuse(QStringLiteral("a box past the end of the file"));
            return;
        }
        // A box running to the end takes the known remaining length.
        if (toTheEnd && end >= 0)
            size = quint64(end - m_next);

        if (type == tag("ftyp") && m_next == 0) {
            if (size > quint64(kMostFileType)) {
                refuse(QStringLiteral("a file type box too large"));
                return;
            }
        } else if (type == tag("moov") && !m_sawIndex) {
            // m_walked stays false here, so a later call with a known end reads the box.
            if (toTheEnd && end < 0)
                return; // its end is known once the file is complete
            if (size > quint64(IndexBytes)) {
                refuse(QStringLiteral("an index too large"));
                return;
            }
            // m_next still points at the movie box, so released() holds it back until it has fully
            // arrived and been read.
            if (received < m_next + qint64(size))
                return; // the whole index first
            QByteArray box(qsizetype(size), Qt::Uninitialized);
            if (!read(m_next, box.data(), box.size())) {
                refuse(QStringLiteral("unreadable"));
                return;
            }
            // The index's skips are appended to those of earlier top-level boxes and then sorted
            // together; the samples are sorted by offset so vetting can go in file order.
            m_index = std::make_unique<Index>();
            IndexReader reader(box, header, m_next, *m_index, m_skips);
            const QString why = reader.read();
            if (!why.isEmpty()) {
                refuse(why);
                return;
            }
            m_pictureSize = reader.largestPicture();
            m_sawIndex = true;
            std::sort(m_skips.begin(), m_skips.end());
            std::sort(m_index->samples.begin(), m_index->samples.end(),
                      [](const Index::Sample &a, const Index::Sample &b) { return a.offset < b.offset; });
        } else if (type != tag("mdat")) {
            m_skips.push_back(m_next + 4);
            std::sort(m_skips.begin(), m_skips.end());
        }
        // A last box running to an unknown end ends the walk, and every byte after it counts as
        // walked.
        if (toTheEnd && end < 0) {
            m_walked = true; // the last box, running to an end not known yet
            return;
        }
        m_next += qint64(size);
    }
}

void Mp4Gate::vetSamples(qint64 available, const Reader &read)
{
    QByteArray bytes;
    // Stops at the first sample not fully received; later samples wait even if they have arrived.
    while (m_vetted < m_index->samples.size()) {
        const Index::Sample &sample = m_index->samples[m_vetted];
        if (sample.offset + sample.size > available)
            return;
        bytes.resize(sample.size);
        if (!read(sample.offset, bytes.data(), sample.size)) {
            refuse(QStringLiteral("unreadable"));
            return;
        }
        patch(m_skips, sample.offset, bytes.data(), sample.size); // read as the player will read it
        const Index::Entry &entry = m_index->entries[sample.entry];
        // A sample shaped as an H.264 configuration is taken by the decoder for one, with
        // parameter sets of its own.
        if (!entry.hevc && bytes.size() >= 9 && bytes[0] == 1 && bytes[2] == 0 && (quint8(bytes[4]) & 0xfc) == 0xfc) {
            refuse(QStringLiteral("a sample shaped as a configuration"));
            return;
        }
        // Each unit is a big-endian length of lengthSize bytes, followed by that many bytes: with
        // lengthSize 4 and bytes 00 00 00 05, the next five bytes form one unit. Trailing bytes
        // shorter than a length prefix are ignored.
        for (qint64 at = 0; bytes.size() - at >= entry.lengthSize;) {
            qint64 size = 0;
            for (int i = 0; i < entry.lengthSize; ++i)
                size = size << 8 | quint8(bytes[at + i]);
            at += entry.lengthSize;
            // A length running past the end of the sample refuses.
            if (size > bytes.size() - at) {
                refuse(QStringLiteral("a sample's NAL units do not add up"));
                return;
            }
            // Parameter sets inside samples face the same limits, without changing the largest
            // picture.
            const QString why = vetNal(QByteArrayView(bytes.constData() + at, size), entry.hevc);
            if (!why.isEmpty()) {
                refuse(why + QStringLiteral(" in a sample"));
                return;
            }
            at += size;
        }
        // m_vetted moves on only after every unit of the sample passes, so released() moves up to
        // the next sample's start one sample at a time.
        ++m_vetted;
    }
}

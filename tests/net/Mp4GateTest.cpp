// What the player may read of a fetched video: only MP4 and QuickTime files whose index the gate
// has read, with H.264 or H.265 pictures that play and AAC or MP3 sound; picture samples only
// once the gate has read their parameter sets; boxes the player needs not shown to it as free
// space. Everything else is refused as soon as it shows.
#include "net/Mp4Gate.h"
#include "net/ParameterSets.h"
#include "support/Mp4Boxes.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

using namespace Mp4Boxes;

namespace {

using Verdict = Mp4Gate::Verdict;

QByteArray fixture(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
QByteArray clip(const char *name) { return fixture(QStringLiteral(QIYU_TEST_FIXTURES_DIR "/video/") + QLatin1String(name)); }
QByteArray newsVideo()
{
    return fixture(QStringLiteral(QIYU_TEST_FIXTURES_DIR "/../../demo/content/video/night-ferry.mp4"));
}

// A gate fed a file as it comes.
struct Feed
{
    explicit Feed(QByteArray bytes, bool lengthKnown = true) : file(std::move(bytes)), declared(lengthKnown) {}

    void to(qint64 received, bool complete = false)
    {
        gate.advance(received, declared || complete ? file.size() : -1, complete,
                     [this, received](qint64 pos, char *into, qint64 size) {
                         EXPECT_LE(pos + size, received) << "the gate read what had not come";
                         if (pos < 0 || pos + size > received)
                             return false;
                         memcpy(into, file.constData() + pos, size_t(size));
                         return true;
                     });
        EXPECT_LE(gate.released(), received);
    }
    void all() { to(file.size(), true); }
    // What the player reads of it.
    QByteArray seen() const
    {
        QByteArray view = file.left(gate.released());
        Mp4Gate::patch(gate.skips(), 0, view.data(), view.size());
        return view;
    }

    QByteArray file;
    bool declared;
    Mp4Gate gate;
};

Verdict verdictOf(const QByteArray &file, QString *why = nullptr, QSize *picture = nullptr)
{
    Feed feed(file);
    feed.all();
    if (why)
        *why = feed.gate.refusal();
    if (picture)
        *picture = feed.gate.pictureSize();
    return feed.gate.verdict();
}

// The movie's sample description changed in place by `change` (at the entry's start).
QByteArray withEntry(Movie movie, const std::function<void(QByteArray &, qsizetype)> &change)
{
    QByteArray file = movie.bytes();
    change(file, find(file, "moov/trak/mdia/minf/stbl/stsd/" + movie.codec).value(0));
    return file;
}

}

// Other kinds of file are refused from their first bytes, before the rest has come.
TEST(Mp4Gate, FilesOfOtherKindsAreRefusedFromTheirFirstBytes)
{
    const struct {
        const char *name;
        QByteArray start;
    } cases[] = {
        {"gzip", QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10)},
        {"a streamed playlist", "#EXTM3U\n#EXT-X-VERSION:3\n"},
        {"a session description", "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\n"},
        {"Matroska", QByteArray("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\xf7\x81", 12)},
        {"an MPEG transport stream", QByteArray("\x47\x40\x00\x10\x00\x00\xb0\x0d\x00\x01\xc1\x00", 12)},
        {"AVI", QByteArray("RIFF\x10\x00\x00\x00" "AVI LIST", 16)},
        {"a web page", "<!DOCTYPE html><html>"},
        {"QuickTime without its file type", box("moov", QByteArray(16, '\0'))},
        {"a file type box larger than any", be32(1 << 20) + "ftypisom"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Feed feed(c.start + QByteArray(1 << 16, 'x'));
        feed.to(c.start.size());
        EXPECT_EQ(feed.gate.verdict(), Verdict::Refused);
        EXPECT_EQ(feed.gate.released(), 0);
    }
    // The real files of other kinds.
    EXPECT_EQ(verdictOf(clip("night-ferry.mkv")), Verdict::Refused);
}

// The picture's size is what its parameter sets say (as a decoder reads them, in whole blocks),
// bounded either way round and by the bytes one picture takes.
TEST(Mp4Gate, PicturesAreMeasuredByTheirParameterSets)
{
    const auto h264 = [](H264Sps sps) {
        Movie m;
        m.width = std::min(sps.width, 3840);
        m.height = std::min(sps.height, 2160);
        m.parameterSets = {sps.nal(), QByteArray("\x68\xce\x38\x80", 4)};
        return m.bytes();
    };
    const auto hevc = [](HevcSps sps, const char *codec = "hvc1") {
        Movie m;
        m.codec = codec;
        m.width = 480;
        m.height = 272;
        m.parameterSets = {sps.nal()};
        m.samples = {sample({QByteArray("\x26\x01\xaf\x00", 4)})};
        return m.bytes();
    };
    const struct {
        const char *name;
        QByteArray file;
        Verdict verdict;
        QSize picture;  // when it plays
        QString refusal; // part of why not
    } cases[] = {
        {"480 × 272", h264({480, 272}), Verdict::Playable, {480, 272}, {}},
        {"3840 × 2160 in High", h264({3840, 2160, 100}), Verdict::Playable, {3840, 2160}, {}},
        {"2160 × 3840", h264({2160, 3840, 100}), Verdict::Playable, {2160, 3840}, {}},
        {"one block too wide", h264({3856, 2160}), Verdict::Refused, {}, QStringLiteral("3856 × 2160")},
        {"upright, one block too wide", h264({2176, 3840}), Verdict::Refused, {}, QStringLiteral("2176 × 3840")},
        {"8192 × 8192", h264({8192, 8192}), Verdict::Refused, {}, QStringLiteral("8192 × 8192")},
        {"fields: 1920 × 1088", h264({1920, 1088, 100, 1, 8, false}), Verdict::Playable, {1920, 1088}, {}},
        {"fields: their height counts twice", h264({3840, 4320, 100, 1, 8, false}), Verdict::Refused, {},
         QStringLiteral("3840 × 4320")},
        {"3840 × 2160 in 4:2:0 at 10 bits", h264({3840, 2160, 110, 1, 10}), Verdict::Playable, {3840, 2160}, {}},
        {"3840 × 2160 in 4:4:4 at 10 bits", h264({3840, 2160, 244, 3, 10}), Verdict::Refused, {}, QStringLiteral("bytes")},
        {"1920 × 1088 in 4:4:4 at 8 bits", h264({1920, 1088, 244, 3, 8}), Verdict::Playable, {1920, 1088}, {}},
        {"H.265 480 × 272", hevc({480, 272}), Verdict::Playable, {480, 272}, {}},
        {"H.265 with three layers", hevc({480, 272, 3}), Verdict::Playable, {480, 272}, {}},
        {"H.265 3840 × 2160 at 10 bits", hevc({3840, 2160, 1, 1, 10}, "hev1"), Verdict::Playable, {3840, 2160}, {}},
        {"H.265 4096 × 2160", hevc({4096, 2160}), Verdict::Refused, {}, QStringLiteral("4096 × 2160")},
        {"H.265 4:4:4 at 10 bits", hevc({3840, 2160, 2, 3, 10}), Verdict::Refused, {}, QStringLiteral("bytes")},
        {"a parameter set cut short", [] {
             Movie m;
             m.parameterSets = {H264Sps{}.nal().left(5)};
             return m.bytes();
         }(), Verdict::Refused, {}, QStringLiteral("does not read")},
        {"a description larger than its parameter sets", withEntry(Movie{}, [](QByteArray &f, qsizetype entry) {
             f.replace(entry + 32, 4, be16(8192) + be16(8192));
         }), Verdict::Refused, {}, QStringLiteral("8192 × 8192")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        QSize picture;
        EXPECT_EQ(verdictOf(c.file, &why, &picture), c.verdict) << why.toStdString();
        if (c.verdict == Verdict::Playable)
            EXPECT_EQ(picture, c.picture);
        else
            EXPECT_TRUE(why.contains(c.refusal)) << why.toStdString();
    }
}

// Parameter sets inside the samples count as those of the index: the player reads a picture
// sample only once all of it has come and been read, and a sample naming a larger picture
// refuses the file before the player has seen it.
TEST(Mp4Gate, PictureSamplesAreReadBeforeThePlayerMayReadThem)
{
    const QByteArray slice("\x65\x88\x84\x00\x33", 5);
    const struct {
        const char *name;
        bool hevc;
    } kinds[] = {{"H.264", false}, {"H.265", true}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        Movie m;
        QByteArray small, large;
        if (kind.hevc) {
            m.codec = "hev1";
            small = HevcSps{480, 272}.nal();
            large = HevcSps{8192, 8192}.nal();
            m.parameterSets = {small};
        } else {
            m.codec = "avc3";
            small = H264Sps{480, 272}.nal();
            large = H264Sps{8192, 8192}.nal();
        }
        m.samples = {sample({small, slice}), sample({slice, slice}), sample({large, slice})};
        const QByteArray file = m.bytes();
        const qsizetype third = file.size() - m.samples[2].size();

        Feed feed(file);
        feed.to(third - 1); // the second sample but its last byte
        EXPECT_EQ(feed.gate.verdict(), Verdict::Playable);
        EXPECT_EQ(feed.gate.released(), third - m.samples[1].size());
        feed.to(third);
        EXPECT_EQ(feed.gate.released(), third);
        feed.to(file.size() - 1); // all of the third but its last byte
        EXPECT_EQ(feed.gate.verdict(), Verdict::Playable);
        EXPECT_EQ(feed.gate.released(), third);
        feed.to(file.size());
        EXPECT_EQ(feed.gate.verdict(), Verdict::Refused);
        EXPECT_TRUE(feed.gate.refusal().contains(QStringLiteral("8192 × 8192 in a sample"))) << feed.gate.refusal().toStdString();
        EXPECT_EQ(feed.gate.released(), 0);
    }

    // Samples whose units do not add up, or that a decoder would take for a configuration of
    // its own, are refused as they come.
    Movie broken;
    broken.samples = {sample({slice}), sample({slice}) + "\x00\x00\x01", QByteArray("\x00\x00\x00\x09", 4) + slice};
    QString why;
    EXPECT_EQ(verdictOf(broken.bytes(), &why), Verdict::Refused);
    EXPECT_TRUE(why.contains(QStringLiteral("do not add up"))) << why.toStdString();
    Movie shaped;
    shaped.samples = {QByteArray("\x01\x42\x00\x1e\xff\xe1\x00\x05", 8) + slice};
    EXPECT_EQ(verdictOf(shaped.bytes(), &why), Verdict::Refused);
    EXPECT_TRUE(why.contains(QStringLiteral("configuration"))) << why.toStdString();
    // Two-byte lengths are read as two bytes.
    Movie twoBytes;
    twoBytes.lengthSize = 2;
    twoBytes.samples = {sample({slice, H264Sps{8192, 8192}.nal()}, 2)};
    EXPECT_EQ(verdictOf(twoBytes.bytes(), &why), Verdict::Refused);
    EXPECT_TRUE(why.contains(QStringLiteral("in a sample"))) << why.toStdString();
}

// Metadata, cover pictures, other tracks and unknown boxes are there for the player as free
// space of the same size: it skips them, and nothing else of the file changes.
TEST(Mp4Gate, BoxesThePlayerNeedsNotAreShownAsFreeSpace)
{
    Movie m;
    const QByteArray cover = box("covr", box("data", be32(14) + be32(0) + QByteArray("\x89PNG\r\n\x1a\n", 8)));
    m.movieExtra = box("udta", fullBox("meta", 0, box("ilst", cover))) + [] {
        Movie other; // a metadata track whose samples a decoder would take for PNG pictures
        other.handler = "meta";
        other.codec = "png ";
        const QByteArray file = other.bytes();
        const qsizetype trak = find(file, "moov/trak").value(0);
        return file.mid(trak, readBe32(file, trak));
    }();
    m.trackExtra = box("udta", box("\xa9nam", "title")) + box("tref", box("chap", be32(2)));
    m.entryExtra = box("pasp", be32(1) + be32(1)) + box("esds", QByteArray(20, 'e'));
    m.afterMovie = box("free", QByteArray(8, '\0')) + box("uuid", QByteArray(16, 'u')) + box("meta", QByteArray(8, '\0'));
    Feed feed(m.bytes());
    feed.all();
    ASSERT_EQ(feed.gate.verdict(), Verdict::Playable) << feed.gate.refusal().toStdString();
    const QByteArray seen = feed.seen();
    ASSERT_EQ(seen.size(), feed.file.size());

    const auto childTypes = [&seen](qsizetype parent, qsizetype from) {
        QList<QByteArray> types;
        for (qsizetype at = parent + from; at < parent + qsizetype(readBe32(seen, parent));) {
            types.append(seen.mid(at + 4, 4));
            at += readBe32(seen, at);
        }
        return types;
    };
    QList<QByteArray> top;
    for (qsizetype at = 0; at < seen.size(); at += readBe32(seen, at))
        top.append(seen.mid(at + 4, 4));
    EXPECT_EQ(top, (QList<QByteArray>{"ftyp", "moov", "skip", "skip", "skip", "mdat"}));
    const qsizetype moov = find(seen, "moov").value(0);
    EXPECT_EQ(childTypes(moov, 8), (QList<QByteArray>{"mvhd", "trak", "skip", "skip"}));
    const qsizetype trak = find(seen, "moov/trak").value(0);
    EXPECT_EQ(childTypes(trak, 8), (QList<QByteArray>{"tkhd", "mdia", "skip", "skip"}));
    const qsizetype entry = find(seen, "moov/trak/mdia/minf/stbl/stsd/avc1").value(0);
    EXPECT_EQ(childTypes(entry, 86), (QList<QByteArray>{"avcC", "pasp", "skip"}));

    // Only type names differ, four bytes each.
    int differing = 0;
    for (qsizetype i = 0; i < seen.size(); ++i)
        differing += seen[i] != feed.file[i];
    EXPECT_LE(differing, 4 * 9);
    // Read from anywhere, in pieces, the file reads the same.
    for (qsizetype at : {qsizetype(0), moov + 2, moov + 9, entry + 100}) {
        QByteArray piece = feed.file.mid(at, 37);
        Mp4Gate::patch(feed.gate.skips(), at, piece.data(), piece.size());
        EXPECT_EQ(piece, seen.mid(at, 37)) << at;
    }
}

// An index the gate cannot vouch for refuses the file: the player would build from it what the
// gate has not read, or take the media from elsewhere.
TEST(Mp4Gate, IndexesItCannotVouchForAreRefused)
{
    const auto changed = [](Movie m, const std::function<void(QByteArray &)> &change) {
        QByteArray file = m.bytes();
        change(file);
        return file;
    };
    const auto withSound = [](SoundTrack sound) {
        Movie m;
        m.movieExtra = sound.bytes();
        return m.bytes();
    };
    const auto table = [](QByteArray &f, const char *name) {
        return find(f, QByteArray("moov/trak/mdia/minf/stbl/") + name).value(0);
    };
    Movie external;
    external.selfContained = false;
    Movie otherKind;
    otherKind.codec = "mp4v";
    Movie shallow;
    shallow.depth = 8;
    Movie noPictures;
    noPictures.handler = "text";
    Movie twoKinds = [] {
        Movie m;
        m.entryExtra = {};
        return m;
    }();
    SoundTrack pcm;
    pcm.codec = "lpcm";
    SoundTrack jpegSound;
    jpegSound.objectType = 0x6c;
    SoundTrack tickBySample;
    tickBySample.tick = 1;

    const struct {
        const char *name;
        QByteArray file;
        QString refusal;
    } cases[] = {
        {"a compressed index", changed(Movie{}, [](QByteArray &f) { rename(f, find(f, "moov/mvhd").value(0), "cmov"); }),
         QStringLiteral("compressed")},
        {"a fragmented file", changed(Movie{}, [](QByteArray &f) { rename(f, find(f, "moov/mvhd").value(0), "mvex"); }),
         QStringLiteral("fragmented")},
        {"no movie header", changed(Movie{}, [](QByteArray &f) { rename(f, find(f, "moov/mvhd").value(0), "xxxx"); }),
         QStringLiteral("movie header")},
        {"media kept in another file", external.bytes(), QStringLiteral("another file")},
        {"pictures of another kind", otherKind.bytes(), QStringLiteral("does not play")},
        {"pictures of a palette's depth", shallow.bytes(), QStringLiteral("depth")},
        {"no picture configuration", changed(Movie{}, [](QByteArray &f) {
             rename(f, find(f, "moov/trak/mdia/minf/stbl/stsd/avc1/avcC").value(0), "xxxx");
         }), QStringLiteral("configuration")},
        {"no pictures at all", noPictures.bytes(), QStringLiteral("no pictures")},
        {"samples in two kinds", changed(twoKinds, [&](QByteArray &f) {
             // A second description of another kind, the description box grown to hold it.
             const qsizetype stsd = table(f, "stsd");
             const qsizetype entry = stsd + 16;
             const QByteArray second = f.mid(entry, readBe32(f, entry)).replace(4, 4, "avc3");
             f.replace(stsd + 12, 4, be32(2));
             f.insert(entry + readBe32(f, entry), second);
             for (qsizetype parent : {find(f, "moov").value(0), find(f, "moov/trak").value(0),
                                      find(f, "moov/trak/mdia").value(0), find(f, "moov/trak/mdia/minf").value(0),
                                      find(f, "moov/trak/mdia/minf/stbl").value(0), stsd})
                 f.replace(parent, 4, be32(readBe32(f, parent) + quint32(second.size())));
         }), QStringLiteral("two kinds")},
        {"a chunk table out of order", changed(Movie{}, [&](QByteArray &f) { f.replace(table(f, "stsc") + 16, 4, be32(0)); }),
         QStringLiteral("out of order")},
        {"a chunk naming a description that is not there",
         changed(Movie{}, [&](QByteArray &f) { f.replace(table(f, "stsc") + 24, 4, be32(2)); }), QStringLiteral("out of order")},
        {"a sample of 40 MB", changed(Movie{}, [&](QByteArray &f) { f.replace(table(f, "stsz") + 20, 4, be32(40 << 20)); }),
         QStringLiteral("too large")},
        {"two million and one samples of one size", changed(Movie{}, [&](QByteArray &f) {
             f.replace(table(f, "stsz") + 12, 8, be32(5) + be32(2000001));
         }), QStringLiteral("too many")},
        {"a hundred thousand and one edits of twenty samples", [] {
             Movie m;
             m.samples = QList<QByteArray>(20, sample({QByteArray("\x65\x88\x84\x00\x33", 5)}));
             QByteArray edits = be32(100001);
             for (int i = 0; i < 100001; ++i)
                 edits += be32(40) + be32(0) + be32(0x00010000);
             m.trackExtra = box("edts", fullBox("elst", 0, edits));
             return m.bytes();
         }(), QStringLiteral("too many")},
        {"pictures past the end of the file",
         changed(Movie{}, [&](QByteArray &f) { f.replace(table(f, "stco") + 16, 4, be32(quint32(f.size()))); }),
         QStringLiteral("past the end")},
        {"a size table given twice", changed(Movie{}, [&](QByteArray &f) { rename(f, table(f, "stco"), "stsz"); }),
         QStringLiteral("twice")},
        {"sample descriptions of version 1",
         changed(Movie{}, [&](QByteArray &f) { f[table(f, "stsd") + 8] = 1; }), QStringLiteral("version")},
        {"a box larger than its parent", changed(Movie{}, [](QByteArray &f) {
             const qsizetype tkhd = find(f, "moov/trak/tkhd").value(0);
             f.replace(tkhd, 4, be32(1 << 20));
         }), QStringLiteral("size")},
        {"sound of another kind", withSound(pcm), QStringLiteral("sound of a kind")},
        {"sound whose descriptor names pictures", withSound(jpegSound), QStringLiteral("sound of a kind")},
        {"sound a tick a sample", withSound(tickBySample), QStringLiteral("chunks")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_EQ(verdictOf(c.file, &why), Verdict::Refused);
        EXPECT_TRUE(why.contains(c.refusal)) << why.toStdString();
    }

    // AAC and MP3 sound of any of the three versions plays beside the pictures.
    for (SoundTrack sound : {SoundTrack{}, SoundTrack{"mp4a", 1}, SoundTrack{"mp4a", 2}, SoundTrack{".mp3"}}) {
        SCOPED_TRACE(sound.codec.toStdString() + " version " + std::to_string(sound.version));
        QString why;
        EXPECT_EQ(verdictOf(withSound(sound), &why), Verdict::Playable) << why.toStdString();
    }

    // An index too large is refused from its header, before the rest has come.
    Feed large(box("ftyp", "isom" + be32(0)) + be32(quint32(Mp4Gate::IndexBytes + 8)) + "moov" + QByteArray(64, '\0'));
    large.to(large.file.size());
    EXPECT_EQ(large.gate.verdict(), Verdict::Refused);
}

// The index may come after the media or in a last box that runs to an end not known yet: the
// player may read nothing before the gate has read the index, and then all that is there.
TEST(Mp4Gate, TheIndexIsReadWhereverItStands)
{
    Movie m;
    m.samples = {sample({QByteArray("\x65\x88\x84\x00\x33", 5)}), sample({QByteArray("\x41\x9a\x02", 3)})};
    const QByteArray front = m.bytes();
    const qsizetype moov = find(front, "moov").value(0);
    const qsizetype moovSize = readBe32(front, moov);
    const qsizetype mdat = find(front, "mdat").value(0);
    // The same movie with the media first: its chunks moved back by the index's size.
    QByteArray back = front.left(moov) + front.mid(mdat) + front.mid(moov, moovSize);
    const qsizetype stco = find(back, "moov/trak/mdia/minf/stbl/stco").value(0);
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = stco + 16 + 4 * i;
        back.replace(at, 4, be32(readBe32(back, at) - quint32(moovSize)));
    }
    Feed later(back, false);
    later.to(back.size() - moovSize);
    EXPECT_EQ(later.gate.verdict(), Verdict::Undecided);
    EXPECT_EQ(later.gate.released(), 0);
    later.to(back.size() - 1);
    EXPECT_EQ(later.gate.released(), 0);
    later.all();
    EXPECT_EQ(later.gate.verdict(), Verdict::Playable) << later.gate.refusal().toStdString();
    EXPECT_EQ(later.seen(), back);

    // The media last, in a box running to the end: released as it comes, all of it at the end.
    QByteArray open = front;
    open.replace(mdat, 4, be32(0));
    Feed coming(open, false);
    coming.to(mdat + 8 + m.samples[0].size() + 1);
    EXPECT_EQ(coming.gate.verdict(), Verdict::Playable) << coming.gate.refusal().toStdString();
    EXPECT_EQ(coming.gate.released(), mdat + 8 + m.samples[0].size());
    coming.all();
    EXPECT_EQ(coming.seen(), open);

    // Cut short before its index is whole: refused once nothing more comes.
    Feed cut(front.left(moov + 20), false);
    cut.all();
    EXPECT_EQ(cut.gate.verdict(), Verdict::Refused);
}

// Real clips, in pieces of any size as the network hands them over: the news video, the largest
// picture that plays and an H.265 video play; their parameter sets read as their pictures'.
TEST(Mp4Gate, RealClipsReadAsTheirPictures)
{
    const struct {
        const char *name;
        QByteArray file;
        Verdict verdict;
        QSize picture;
    } cases[] = {
        {"the news video", newsVideo(), Verdict::Playable, {480, 272}},
        {"3840 × 2160", clip("picture-3840x2160.mp4"), Verdict::Playable, {3840, 2160}},
        {"H.265", clip("night-ferry-hevc.mp4"), Verdict::Playable, {480, 272}},
        {"8192 × 8192", clip("picture-8192.mp4"), Verdict::Refused, {}},
        {"fragmented", clip("night-ferry-fragmented.mp4"), Verdict::Refused, {}},
    };
    QRandomGenerator pieces(11);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.isEmpty());
        Feed feed(c.file);
        qint64 released = 0;
        for (qint64 at = 0; at < c.file.size() && feed.gate.verdict() != Verdict::Refused;) {
            at = std::min<qint64>(c.file.size(), at + 1 + pieces.bounded(4000));
            feed.to(at, at == c.file.size());
            EXPECT_GE(feed.gate.released(), feed.gate.verdict() == Verdict::Refused ? 0 : released);
            released = feed.gate.released();
        }
        EXPECT_EQ(feed.gate.verdict(), c.verdict) << feed.gate.refusal().toStdString();
        if (c.verdict == Verdict::Playable) {
            EXPECT_EQ(feed.gate.pictureSize(), c.picture);
            EXPECT_EQ(feed.gate.released(), c.file.size());
        }
    }
}

// Parameter sets as a decoder reads them: scaling lists, field coding and layers in between
// do not move the size read after them; a set cut short reads as nothing.
TEST(ParameterSets, ReadThePictureADecoderWouldMake)
{
    using ParameterSets::Picture;
    const struct {
        const char *name;
        QByteArray nal;
        bool hevc;
        std::optional<Picture> picture;
    } cases[] = {
        {"baseline", H264Sps{480, 272}.nal(), false, Picture{480, 272, 1, 8}},
        {"High, with a scaling list", H264Sps{1920, 1088, 100}.nal(), false, Picture{1920, 1088, 1, 8}},
        {"High 4:4:4 at 10 bits", H264Sps{1280, 720, 244, 3, 10}.nal(), false, Picture{1280, 720, 3, 10}},
        {"fields", H264Sps{720, 576, 77, 1, 8, false}.nal(), false, Picture{720, 576, 1, 8}},
        {"cut short", H264Sps{480, 272}.nal().left(6), false, std::nullopt},
        {"not a parameter set", QByteArray("\x65\x88\x84", 3), false, std::nullopt},
        {"H.265", HevcSps{1920, 1080}.nal(), true, Picture{1920, 1080, 1, 8}},
        {"H.265 with seven layers", HevcSps{640, 360, 7}.nal(), true, Picture{640, 360, 1, 8}},
        {"H.265 4:2:2 at 12 bits", HevcSps{640, 360, 1, 2, 12}.nal(), true, Picture{640, 360, 2, 12}},
        {"H.265 cut short", HevcSps{640, 360}.nal().left(14), true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = c.hevc ? ParameterSets::hevc(c.nal) : ParameterSets::h264(c.nal);
        ASSERT_EQ(read.has_value(), c.picture.has_value());
        if (!read)
            continue;
        EXPECT_EQ(read->width, c.picture->width);
        EXPECT_EQ(read->height, c.picture->height);
        EXPECT_EQ(read->chromaFormat, c.picture->chromaFormat);
        EXPECT_EQ(read->bitDepth, c.picture->bitDepth);
    }
    // Bytes of a decoded picture: 4:2:0 at 8 bits is one and a half bytes a pixel.
    EXPECT_EQ((Picture{3840, 2160, 1, 8}.bytes()), 3840LL * 2160 * 3 / 2);
    EXPECT_EQ((Picture{3840, 2160, 3, 10}.bytes()), 3840LL * 2160 * 3 * 2);
}

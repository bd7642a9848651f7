#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// What a video player may read of a fetched video: only an MP4 or QuickTime file, identified
// from its own bytes, whose pictures are H.264 or H.265 no larger than 3840 × 2160 either way
// round, and whose sound is AAC or MP3. A media library left to itself tries every format it
// knows on whatever it is given (some inflate their input whole, some read playlists and open
// the addresses they name) and decodes a picture of any size; here nothing reaches it that has
// not been read first.
//
// The gate reads the file as it arrives: the box structure, the whole index (every track, its
// sample descriptions and its tables), and every picture sample before the player may read it,
// so that no parameter set inside a sample announces a larger picture than the index did. Boxes
// the player has no need of (metadata, cover pictures, tracks other than pictures and sound,
// anything unknown) are shown to it renamed as free space, so that it skips them. What the
// gate cannot vouch for — another format, a compressed or fragmented index, media kept in
// another file, tables that contradict each other, bounds passed — refuses the file.
//
// The gate runs on the thread that writes the download; the bytes it has released stay as they
// are, so a reader may read them on another thread.
class Mp4Gate
{
public:
    // The largest picture that plays, either way round, and the most bytes one decoded picture
    // may take: that of 3840 × 2160 in 4:2:0 at more than 8 bits (a phone's HDR video), not more
    // chroma at that depth, whose decoding takes the app near half a gigabyte.
    static constexpr int LongSide = 3840;
    static constexpr int ShortSide = 2160;
    static constexpr qint64 PictureBytes = qint64(LongSide) * ShortSide * 3 / 2 * 2;
    // What the player builds from the index stays small: the index box, one sample, and the
    // samples of all tracks together, each counted once for every edit of its track (the player
    // makes an entry of its index for each sample of each edit).
    static constexpr qint64 IndexBytes = 32LL << 20;
    static constexpr qint64 SampleBytes = 32LL << 20;
    static constexpr qint64 Samples = 2'000'000;

    enum class Verdict { Undecided, Playable, Refused };

    // Reads `size` bytes at `pos` of what has been received; false when it cannot.
    using Reader = std::function<bool(qint64 pos, char *into, qint64 size)>;

    Mp4Gate();
    ~Mp4Gate();

    // More has come: the first `received` bytes can be read; `length` is the file's whole length
    // when known (else -1); `complete` once nothing more will come.
    void advance(qint64 received, qint64 length, bool complete, const Reader &read);

    Verdict verdict() const { return m_verdict; }
    // Why the file was refused, in a developer's words (for tests; never shown).
    QString refusal() const { return m_refusal; }
    // How many bytes from the start the player may read.
    qint64 released() const;
    // The largest picture the file's index announces.
    QSize pictureSize() const { return m_pictureSize; }

    // Where a box stands that the player is to see as free space: the places of the type names
    // to rename, in order. Places below `released()` do not change any more.
    const std::vector<qint64> &skips() const { return m_skips; }
    // `data`, read at `pos`, as the player is to see it: the boxes at `skips` renamed.
    static void patch(const std::vector<qint64> &skips, qint64 pos, char *data, qint64 size);

    Mp4Gate(const Mp4Gate &) = delete;
    Mp4Gate &operator=(const Mp4Gate &) = delete;

    struct Index; // what the index box says of the picture samples

private:
    void walk(qint64 received, qint64 length, bool complete, const Reader &read);
    void vetSamples(qint64 available, const Reader &read);
    void refuse(const QString &why);

    Verdict m_verdict = Verdict::Undecided;
    QString m_refusal;
    qint64 m_available = 0;   // bytes received
    qint64 m_next = 0;        // where the next top-level box starts
    bool m_walked = false;    // every top-level box is known
    bool m_sawIndex = false;
    std::unique_ptr<Index> m_index;
    size_t m_vetted = 0;      // picture samples read, in the order of their place in the file
    std::vector<qint64> m_skips; // where a box type the player is to see as free space stands
    QSize m_pictureSize;
};

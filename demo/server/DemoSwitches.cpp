#include "server/DemoSwitches.h"

#include "server/DemoContent.h"
#include "server/StandInServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QStringList>
#include <QJsonArray>
#include <QJsonObject>

namespace DemoSwitches {

namespace {
QString refusalKey(const QString &operation) { return QStringLiteral("refuse.") + operation; }
}

// Overwrites whatever count was left before.
void refuseNext(DemoContent &content, const QString &operation, int times)
{
    content.setState(refusalKey(operation), times);
}

// The count goes down by one on each call while it is positive: after refuseNext(content, "view",
// 2), two calls return true and the third returns false.
bool takeRefusal(DemoContent &content, const QString &operation)
{
    const int left = content.state(refusalKey(operation)).toInt();
    if (left <= 0)
        return false;
    content.setState(refusalKey(operation), left - 1);
    return true;
}

QJsonValue withBase(const QJsonValue &value, const QString &base)
{
    switch (value.type()) {
    case QJsonValue::String:
        // This version looks for double braces, "{{base}}".
        return value.toString().replace(QStringLiteral("{{base}}"), base);
    case QJsonValue::Array: {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(withBase(v, base));
        return out;
    }
    case QJsonValue::Object: {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), withBase(it.value(), base));
        return out;
    }
    default:
        return value;
    }
}

namespace {

// Bits in deflate order: values least significant bit first, Huffman codes given bit by bit.
class BitWriter
{
public:
    // The value goes out low bit first, as deflate's header fields and extra bits need.
    void put(quint32 value, int bits)
    {
        for (int i = 0; i < bits; ++i)
            bit((value >> i) & 1u);
    }
    void bit(quint32 b)
    {
        // Bits fill each byte starting at its least significant bit.
        m_byte |= quint8(b << m_used);
        if (++m_used == 8)
            flush();
    }
    // The rest of a partly filled byte is padded with zero bits.
    void alignToByte()
    {
        if (m_used > 0)
            flush();
    }
    QByteArray &bytes() { return m_out; }

private:
    void flush()
    {
        m_out.append(char(m_byte));
        m_byte = 0;
        m_used = 0;
    }
    QByteArray m_out;
    quint8 m_byte = 0;
    int m_used = 0;
};

// The CRC-32 of `n` zero bytes, by squaring the zero-byte operator (as zlib's crc32_combine).
quint32 crcOfZeros(quint64 n)
{
    // Multiplies a 32x32 matrix over GF(2), one column per entry, by a vector: the columns for the
    // vector's set bits are XORed together.
    const auto times = [](const quint32 *mat, quint32 vec) {
        quint32 sum = 0;
        for (; vec; vec >>= 1, ++mat)
            if (vec & 1)
                sum ^= *mat;
        return sum;
    };
    const auto square = [&](quint32 *sq, const quint32 *mat) {
        for (int i = 0; i < 32; ++i)
            sq[i] = times(mat, mat[i]);
    };
    // odd starts as the operator for one zero bit, as crc32_combine sets it up; two squarings turn
    // it into the four-bit operator.
    quint32 odd[32], even[32];
    odd[0] = 0xedb88320u;
    for (int i = 1; i < 32; ++i)
        odd[i] = 1u << (i - 1);
    square(even, odd); // two zero bits
    square(odd, even); // four
    // Inside the loop the first squaring gives the eight-bit (one byte) operator, and each later
    // one doubles it, applied wherever n has a set bit. With n = 0 the loop is skipped and the
    // result is 0, the CRC of nothing.
    quint32 crc = 0xffffffffu;
    while (n) {
        square(even, odd);
        if (n & 1)
            crc = times(even, crc);
        n >>= 1;
        if (!n)
            break;
        square(odd, even);
        if (n & 1)
            crc = times(odd, crc);
        n >>= 1;
    }
    return crc ^ 0xffffffffu;
}

void appendLittle32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

}

QByteArray gzipOfZeros(qint64 bytes)
{
    // The output is one literal zero plus whole 258-byte matches, so the size is rounded down to 1
    // + 258k: 1000 asks for 3 matches and gives 775 bytes, and anything up to 258 gives a single
    // byte.
    const qint64 matches = qMax<qint64>(0, (bytes - 1) / 258);
    const quint64 total = quint64(1 + 258 * matches);
    // A fixed ten-byte gzip header with no name or timestamp.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    BitWriter w;
    // A stored block with the one literal zero the matches copy from.
    w.put(0, 1);
    w.put(0, 2);
    w.alignToByte();
    // LEN 1, then NLEN as its ones' complement, then the one zero byte.
    w.put(1, 16);
    w.put(0xfffe, 16);
    w.put(0, 8);
    // A dynamic block whose codes hold just end-of-block (256) and length 258 (285), one bit
    // each, and distance 1 (code 0).
    w.put(0, 1);
    // BTYPE 2 marks a dynamic Huffman block.
    w.put(2, 2);
    // Declares 286 literal/length codes, one distance code and 18 code-length codes.
    w.put(286 - 257, 5);  // HLIT
    w.put(1 - 1, 5);      // HDIST
    w.put(18 - 4, 4);     // HCLEN: up to code-length symbol 1 in the permuted order
    static const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    // Only code-length symbols 1 and 18 get length 1; by canonical order symbol 1 becomes code "0"
    // and symbol 18 becomes code "1".
    for (int symbol : order)
        w.put(symbol == 18 || symbol == 1 ? 1 : 0, 3);
    // Code-length codes: symbol 1 is "0", symbol 18 (a run of zeros, 7 extra bits) is "1".
    const auto zeros = [&w](int run) {
        // Symbol 18 stands for a run of 11 to 138 zeros, with n - 11 in seven extra bits; 256 is
        // sent as 138 + 118, and 28 as one run.
        while (run > 0) {
            const int n = qMin(run, 138);
            w.bit(1);
            w.put(quint32(n - 11), 7);
            run -= n;
        }
    };
    zeros(256);  // literals 0..255 unused
    // With only 256 and 285 at length 1, canonical order gives end-of-block "0" and length 258
    // "1"; the single distance code gets "0".
    w.bit(0);    // 256: length 1
    zeros(28);   // 257..284 unused
    w.bit(0);    // 285: length 1
    w.bit(0);    // distance code 0: length 1
    // Each match costs two bits and copies 258 bytes from one byte back, which lengthens the run
    // of zeros.
    for (qint64 i = 0; i < matches; ++i) {
        w.bit(1); // length 258
        w.bit(0); // distance 1
    }
    w.bit(0); // end of block
    // The final, empty stored block.
    w.put(1, 1);
    w.put(0, 2);
    w.alignToByte();
    w.put(0, 16);
    w.put(0xffff, 16);
    out += w.bytes();
    // The gzip trailer: the CRC-32 of the inflated bytes, then their size mod 2^32, both
    // little-endian.
    appendLittle32(out, crcOfZeros(total));
    appendLittle32(out, quint32(total & 0xffffffffu));
    return out;
}

// Six objects, each with every key set to one of the wrong values, and then three entries that are
// not objects, nine entries in all.
QJsonArray junkEntries(const QStringList &keys)
{
    const QJsonValue wrong[] = {QJsonValue(), QJsonValue(12.5), QJsonArray{1, 2}, QJsonObject{{"x", 1}},
                                QJsonValue(QString()), QJsonValue(true)};
    QJsonArray out;
    for (const QJsonValue &value : wrong) {
        QJsonObject entry;
        for (const QString &key : keys)
            entry.insert(key, value);
        out.append(entry);
    }
    out.append(QJsonValue());
    out.append(7);
    out.append(QStringLiteral("entry"));
    return out;
}

// Copies of entry with idKey set to "1" up to the count; a count of zero or less gives an empty
// list.
QJsonArray manyEntries(const QJsonObject &entry, const QString &idKey, int count)
{
    QJsonArray out;
    for (int i = 1; i <= count; ++i) {
        QJsonObject e = entry;
        e.insert(idKey, QString::number(i));
        out.append(e);
    }
    return out;
}

namespace {

// How many text members named in `keys` `value` holds.
qsizetype countTexts(const QJsonValue &value, const QStringList &keys)
{
    // A string member whose key is listed counts once; any other member is searched below it.
    // Strings sitting directly in arrays never count.
    qsizetype n = 0;
    if (value.isArray())
        for (const QJsonValue &v : value.toArray())
            n += countTexts(v, keys);
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            n += it.value().isString() && keys.contains(it.key()) ? 1 : countTexts(it.value(), keys);
    }
    return n;
}

QJsonValue swollen(const QJsonValue &value, const QStringList &keys, const QString &run)
{
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(swollen(v, keys, run));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out = value.toObject();
    for (auto it = out.begin(); it != out.end(); ++it)
        it.value() = it.value().isString() && keys.contains(it.key()) ? QJsonValue(it.value().toString() + run)
                                                                      : swollen(it.value(), keys, run);
    return out;
}

}

QByteArray swollenTexts(const QByteArray &body, const QStringList &keys, qint64 budgetBytes, qsizetype maxChars)
{
    // A body that isn't JSON becomes a null root with no texts, so it comes back unchanged.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue root = doc.isObject() ? QJsonValue(doc.object()) : doc.isArray() ? QJsonValue(doc.array()) : QJsonValue();
    const qsizetype count = countTexts(root, keys);
    if (count == 0)
        return body;
    // Three bytes a character in UTF-8.
    const qsizetype each = qMin<qsizetype>(maxChars, qMax<qint64>(0, budgetBytes - body.size()) / 3 / count);
    const QJsonValue out = swollen(root, keys, QString(each, QChar(0x6c50))); // 汐
    // The result is written out compactly even when nothing was added, so its bytes may differ
    // from the body.
    return out.isObject() ? QJsonDocument(out.toObject()).toJson(QJsonDocument::Compact)
                          : QJsonDocument(out.toArray()).toJson(QJsonDocument::Compact);
}

// Lists <content>/<folder> itself and serves each file at /demo/<folder>/<name>; a file that can't
// be read answers with an empty body but still carries the image type.
void servePictures(StandInServer &server, DemoContent &content, const QString &folder)
{
    const QDir dir(content.dir() + u'/' + folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QString relative = folder + u'/' + name;
        const QByteArray type = name.endsWith(QLatin1String(".png")) ? "image/png" : "image/jpeg";
        server.onPath(QStringLiteral("/demo/") + relative, [&content, relative, type](const RecordedRequest &) {
            return StandInReply::raw(content.rawFile(relative), type);
        });
    }
}

}

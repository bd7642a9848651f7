#pragma once

#include <QByteArrayView>

#include <optional>

// The picture an H.264 or H.265 sequence parameter set announces, read as a decoder reads it:
// the coded size (before any cropping), the chroma format and the bit depth. A decoder
// allocates its pictures from these, so they are known before a single picture is decoded.
namespace ParameterSets {

struct Picture
{
    int width = 0;
    int height = 0;
    int chromaFormat = 1; // 0 monochrome, 1 4:2:0, 2 4:2:2, 3 4:4:4
    int bitDepth = 8;     // the larger of luma and chroma

    // Bytes one decoded picture takes.
    qint64 bytes() const;
};

// The NAL unit's type, from its header (H.264: one byte, H.265: two).
int h264Type(QByteArrayView nal);
int hevcType(QByteArrayView nal);
constexpr int H264SequenceParameters = 7;
constexpr int HevcSequenceParameters = 33;

// A sequence parameter set NAL unit (header included, emulation prevention still in); nothing
// when it ends early or holds values no decoder takes.
std::optional<Picture> h264(QByteArrayView nal);
std::optional<Picture> hevc(QByteArrayView nal);

}

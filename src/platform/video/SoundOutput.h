#pragma once

#include <QtGlobal>

#include <memory>

class QAudioSink;
class QIODevice;

// The sound device, fed as the pictures' clock asks (16-bit stereo at 48 kHz). Where there is no
// device, or Qt's media back end lacks its parts, there is none and the video plays silent.
class SoundOutput
{
public:
    // How much sound the device holds ahead, in milliseconds.
    static constexpr int BufferMs = 100;

    // Whether there is a sound device to play to; looked at once.
    static bool available();

    SoundOutput();
    ~SoundOutput();

    bool isOpen() const { return m_device != nullptr; }
    qint64 room() const;
    void write(const char *data, qint64 size);

private:
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_device = nullptr;
};

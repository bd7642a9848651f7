#include "platform/video/SoundOutput.h"

#include "platform/media/MediaBackend.h"
#include "platform/video/PlaybackQueue.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace {

QAudioFormat format()
{
    QAudioFormat f;
    f.setSampleRate(SoundFormat::Rate);
    f.setChannelCount(SoundFormat::Channels);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

}

bool SoundOutput::available()
{
    // Qt stops the program listing the devices of a back end that does not load.
    static const bool there = MediaBackend::missingParts().isEmpty() && !QMediaDevices::defaultAudioOutput().isNull();
    return there;
}

SoundOutput::SoundOutput()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format()))
        return;
    m_sink = std::make_unique<QAudioSink>(device, format());
    // A short buffer: the device starts with the first sound, which is fed just before its time.
    m_sink->setBufferSize(qsizetype(SoundFormat::Rate) * SoundFormat::BytesPerFrame * BufferMs / 1000);
    m_device = m_sink->start();
}

SoundOutput::~SoundOutput()
{
    if (m_sink)
        m_sink->stop();
}

qint64 SoundOutput::room() const { return m_sink && m_device ? m_sink->bytesFree() : 0; }

void SoundOutput::write(const char *data, qint64 size)
{
    if (m_device)
        m_device->write(data, size);
}
